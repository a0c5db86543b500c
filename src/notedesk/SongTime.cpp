/*
 * Plays one song through the line player onto a tone output that only keeps time, then turns the
 * tick at which the last sound ends into seconds. Each line gets its own player, while the one
 * timing output runs on across all lines.
 */
#include "notedesk/SongTime.h"

#include <optional>

#include "common/RunTimeError.h"
#include "music/LinePlayer.h"
#include "music/SongData.h"
#include "sound/TimerClock.h"
#include "sound/TimingToneOutput.h"

namespace melotar::notedesk {
namespace {

class NoStriker : public NoteStriker {
 public:
  void strike(std::string_view) override {}
};

}  // namespace

double NotedeskSongSeconds(ByteSource& collection, int songNumber) {
  TimingToneOutput timing;
  NoStriker striker;
  std::optional<MusicLinePlayer> player;
  bool refused = false;
  const auto play = [&](const auto& action) {
    try {
      action();
    } catch (const RunTimeError& error) {
      if (error.number() != err::kIllegalFunctionCall) throw;
      refused = true;
    }
  };
  ForEachSongLineInPieces(
      collection, songNumber,
      [&](std::string_view piece) {
        if (!player) player.emplace(timing, striker);
        // After a refusal the line's remaining pieces are dropped unplayed.
        if (!refused) play([&] { player->feed(piece); });
      },
      [&] {
        // A line that brought no piece has no player yet, and finish needs one.
        if (!player) player.emplace(timing, striker);
        if (!refused) play([&] { player->finish(); });
        player.reset();
        refused = false;
      });
  timing.runUntilIdle();
  return static_cast<double>(timing.soundEndTick()) * kPlaybackTickSeconds;
}

}  // namespace melotar::notedesk
