#include "world/Provenance.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <utility>

#include "common/AsciiText.h"
#include "common/ByteSource.h"
#include "common/TunMarkers.h"
#include "world/ArchiveWorlds.h"

namespace melotar::world {

namespace {

// Records the TUN text and, per virtual line, the lines written while the
// scan handled it. The scan writes nothing for a line it skips; for a kept
// line it writes the song markers it needs and then the music line, so the
// last line written in a virtual line's turn is its music. With `use`, each
// kept line is handed over as it is found and neither the lines nor the
// text are held.
class KeptLineRecorder : public TextSink, public ExtractionObserver {
 public:
  KeptLineRecorder(ScannedMusic& scanned, ScanKeeps keeps, const std::function<void(KeptLine&)>& use,
                   const std::function<void()>& heartbeat)
      : scanned_(scanned), keeps_(keeps), use_(use), heartbeat_(heartbeat) {}

  void write(std::string_view text) override {
    if (text == tun::kLineEnd) {
      recent_[lines_ % recent_.size()].swap(line_);
      line_.clear();
      ++lines_;
    } else {
      line_.append(text);
    }
    if (!use_) scanned_.tun.append(text);
  }

  void lineStarted(const ExtractionProgress& progress) override {
    beat();
    finishVirtualLine(lines_);
    virtualLine_ = progress.virtualLine;
    lineOffset_ = progress.bytesRead;
    linesAtStart_ = lines_;
  }

  // After the scan; its closing lines are no part of the last virtual line.
  void finish(std::size_t closingLines) { finishVirtualLine(lines_ - closingLines); }

  // The last lines written: enough to find a virtual line's music behind
  // the closing lines, without a record of every line of the text.
  static constexpr std::size_t kRecentLines = 4;

 private:
  void finishVirtualLine(std::size_t linesNow) {
    if (virtualLine_ == 0 || linesNow <= linesAtStart_) return;
    const bool songStarts = linesNow - linesAtStart_ >= 2;  // a song start marker came first
    if (songStarts) ++song_;
    if (keeps_ == ScanKeeps::FirstLineOfEachSong && !songStarts) return;
    KeptLine line;
    line.virtualLine = virtualLine_;
    line.offset = lineOffset_;
    line.song = song_;
    line.music = recent_[(linesNow - 1) % recent_.size()];
    if (use_) {
      use_(line);
    } else {
      scanned_.lines.push_back(std::move(line));
    }
  }

  // The clock is looked at every kLinesPerLook lines, the heartbeat called
  // when kHeartbeatEvery has passed since it last was.
  void beat() {
    if (!heartbeat_ || linesSinceLook_++ % kLinesPerLook != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (beaten_ && now - lastBeat_ < kHeartbeatEvery) return;
    beaten_ = true;
    lastBeat_ = now;
    heartbeat_();
  }
  static constexpr std::size_t kLinesPerLook = 1024;

  ScannedMusic& scanned_;
  ScanKeeps keeps_;
  const std::function<void(KeptLine&)>& use_;
  const std::function<void()>& heartbeat_;
  std::size_t linesSinceLook_ = 0;
  bool beaten_ = false;
  std::chrono::steady_clock::time_point lastBeat_;
  std::size_t lines_ = 0;  // the text's lines written so far
  std::string line_;       // the line being written
  std::array<std::string, kRecentLines> recent_{};
  std::int64_t virtualLine_ = 0;
  std::uint64_t lineOffset_ = 0;
  std::size_t linesAtStart_ = 0;
  std::int64_t song_ = 0;
};

static_assert(tun::kClosingLines.size() < KeptLineRecorder::kRecentLines);

}  // namespace

ScannedMusic ScanMusic(std::string_view worldBytes, const ExtractionSettings& settings, ScanKeeps keeps,
                       const std::function<void()>& heartbeat) {
  ScannedMusic scanned;
  const std::function<void(KeptLine&)> none;
  KeptLineRecorder recorder(scanned, keeps, none, heartbeat);
  MemoryByteSource source(worldBytes);
  scanned.result = ExtractMusic(source, recorder, settings, &recorder);
  recorder.finish(tun::kClosingLines.size());
  return scanned;
}

std::string_view ObjectName(std::string_view program) {
  if (program.empty() || program.front() != '@') return {};
  std::string_view name = program.substr(1);
  name = name.substr(0, name.find('\r'));
  return trimBlanks(name);
}

namespace {

// Finds the sources of many offsets: the board by a binary search over the
// boards (in file order), the program by one over that board's programs,
// listed once per board. Lines come in file order, so each board's list is
// made once, and placing a world's lines takes time in proportion to them
// and its boards, not their product.
class LineFinder {
 public:
  explicit LineFinder(const World& world) : world_(world) {}

  std::optional<LineSource> find(std::uint64_t offset) {
    const auto after = std::upper_bound(world_.boards.begin(), world_.boards.end(), offset,
                                        [](std::uint64_t at, const Board& board) { return at < board.offset; });
    if (after == world_.boards.begin()) return std::nullopt;
    const Board& board = *std::prev(after);
    // A doubtful board names nothing: its songs are named by the world.
    if (board.doubtful || offset >= board.offset + 2 + board.sizeBytes) return std::nullopt;
    LineSource source;
    source.board = board.number;
    source.boardTitle = board.title;
    if (const StatusElement* stat = programHolding(board, offset)) {
      source.statusElement = stat->index;
      source.x = stat->x;
      source.y = stat->y;
      source.objectName = ObjectName(board.programOf(*stat));
    }
    return source;
  }

 private:
  const StatusElement* programHolding(const Board& board, std::uint64_t offset) {
    if (&board != programsOf_) {
      programsOf_ = &board;
      programs_.clear();
      for (const StatusElement& stat : board.statusElements) {
        if (stat.programLength > 0) programs_.push_back(&stat);
      }
    }
    const auto after =
        std::upper_bound(programs_.begin(), programs_.end(), offset,
                         [](std::uint64_t at, const StatusElement* stat) { return at < stat->programOffset; });
    if (after == programs_.begin()) return nullptr;
    const StatusElement* stat = *std::prev(after);
    const bool inside = offset < stat->programOffset + static_cast<std::uint64_t>(stat->programLength);
    return inside ? stat : nullptr;
  }

  const World& world_;
  const Board* programsOf_ = nullptr;
  std::vector<const StatusElement*> programs_;  // with programs, in file order
};

}  // namespace

void ForEachPlacedLine(const World& world, std::vector<KeptLine>& lines,
                       const std::function<void(KeptLine& line, const std::optional<LineSource>& source)>& use) {
  LineFinder finder(world);
  for (KeptLine& line : lines) use(line, finder.find(line.offset));
}

ExtractionResult ScanAndPlaceLines(
    const World& world, std::string_view worldBytes, const ExtractionSettings& settings,
    const std::function<void(KeptLine& line, const std::optional<LineSource>& source)>& use) {
  LineFinder finder(world);
  const std::function<void(KeptLine&)> place = [&](KeptLine& line) { use(line, finder.find(line.offset)); };
  ScannedMusic scanned;
  const std::function<void()> noHeartbeat;
  KeptLineRecorder recorder(scanned, ScanKeeps::EveryLine, place, noHeartbeat);
  MemoryByteSource source(worldBytes);
  scanned.result = ExtractMusic(source, recorder, settings, &recorder);
  recorder.finish(tun::kClosingLines.size());
  return scanned.result;
}

std::optional<LineSource> FindLineSource(const World& world, std::uint64_t offset) {
  return LineFinder(world).find(offset);
}

std::vector<PlacedLine> PlaceLines(const World& world, const std::vector<KeptLine>& lines) {
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  LineFinder finder(world);
  for (const KeptLine& line : lines) placed.push_back(PlacedLine{line, finder.find(line.offset)});
  return placed;
}

std::vector<PlacedLine> PlaceLines(const World& world, std::vector<KeptLine>&& lines) {
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  LineFinder finder(world);
  for (KeptLine& line : lines) {
    const std::uint64_t offset = line.offset;
    placed.push_back(PlacedLine{std::move(line), finder.find(offset)});
  }
  lines.clear();
  return placed;
}

}  // namespace melotar::world
