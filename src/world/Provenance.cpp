#include "world/Provenance.h"

#include "common/AsciiText.h"
#include "common/ByteSource.h"
#include "common/TunMarkers.h"

namespace melotar::world {

namespace {

// Records the TUN text and, per virtual line, the lines written while the
// scan handled it. The scan writes nothing for a line it skips; for a kept
// line it writes the song markers it needs and then the music line, so the
// last line written in a virtual line's turn is its music.
class KeptLineRecorder : public TextSink, public ExtractionObserver {
 public:
  explicit KeptLineRecorder(ScannedMusic& scanned) : scanned_(scanned) {}

  void write(std::string_view text) override {
    scanned_.tun.append(text);
    if (text == tun::kLineEnd) {
      lineEnds_.push_back(scanned_.tun.size() - tun::kLineEnd.size());
      lineStarts_.push_back(nextLineStart_);
      nextLineStart_ = scanned_.tun.size();
    }
  }

  void lineStarted(const ExtractionProgress& progress) override {
    finishVirtualLine(lineEnds_.size());
    virtualLine_ = progress.virtualLine;
    lineOffset_ = progress.bytesRead;
    linesAtStart_ = lineEnds_.size();
  }

  // After the scan; its closing lines are no part of the last virtual line.
  void finish(std::size_t closingLines) { finishVirtualLine(lineEnds_.size() - closingLines); }

 private:
  void finishVirtualLine(std::size_t linesNow) {
    if (virtualLine_ == 0 || linesNow <= linesAtStart_) return;
    if (linesNow - linesAtStart_ >= 2) ++song_;  // a song start marker came first
    const std::size_t music = linesNow - 1;
    KeptLine line;
    line.virtualLine = virtualLine_;
    line.offset = lineOffset_;
    line.song = song_;
    line.music = scanned_.tun.substr(lineStarts_[music], lineEnds_[music] - lineStarts_[music]);
    scanned_.lines.push_back(std::move(line));
  }

  ScannedMusic& scanned_;
  std::vector<std::size_t> lineStarts_;
  std::vector<std::size_t> lineEnds_;
  std::size_t nextLineStart_ = 0;
  std::int64_t virtualLine_ = 0;
  std::uint64_t lineOffset_ = 0;
  std::size_t linesAtStart_ = 0;
  std::int64_t song_ = 0;
};

// "; $SONG ENDS", "; $SONGS END" and "; $EOF" close every file.
constexpr std::size_t kClosingLines = 3;

}  // namespace

ScannedMusic ScanMusic(std::string_view worldBytes, const ExtractionSettings& settings) {
  ScannedMusic scanned;
  KeptLineRecorder recorder(scanned);
  MemoryByteSource source(worldBytes);
  scanned.result = ExtractMusic(source, recorder, settings, &recorder);
  recorder.finish(kClosingLines);
  return scanned;
}

std::string ObjectName(std::string_view program) {
  if (program.empty() || program.front() != '@') return {};
  std::string_view name = program.substr(1);
  name = name.substr(0, name.find('\r'));
  return std::string(trimBlanks(name));
}

std::optional<LineSource> FindLineSource(const World& world, std::uint64_t offset) {
  for (const Board& board : world.boards) {
    if (offset < board.offset || offset >= board.offset + 2 + board.sizeBytes) continue;
    LineSource source;
    source.board = board.number;
    source.boardTitle = board.title;
    for (const StatusElement& stat : board.statusElements) {
      if (stat.programLength <= 0 || offset < stat.programOffset ||
          offset >= stat.programOffset + static_cast<std::uint64_t>(stat.programLength))
        continue;
      source.statusElement = stat.index;
      source.x = stat.x;
      source.y = stat.y;
      source.objectName = ObjectName(stat.program);
      break;
    }
    return source;
  }
  return std::nullopt;
}

std::vector<PlacedLine> PlaceLines(const World& world, const std::vector<KeptLine>& lines) {
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  for (const KeptLine& line : lines) placed.push_back(PlacedLine{line, FindLineSource(world, line.offset)});
  return placed;
}

}  // namespace melotar::world
