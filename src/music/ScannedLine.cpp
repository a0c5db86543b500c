/*
 * Scans a line for a fixed set of markers and answers questions about it in one of two states,
 * told apart by whether kept_ is set. scanInPlace leaves the text with the caller and records
 * offsets into whole_, while add first moves to owned strings through keepOwnCopy and then extends
 * them piece by piece. head and afterText hide the difference, so the other queries work alike in
 * both states. restart must come between two lines read by add, or the second would continue the
 * first.
 */
#include "music/ScannedLine.h"

#include <algorithm>
#include <stdexcept>

namespace melotar {

// Marker texts are stored as views, so the characters behind them must outlive this object.
ScannedLine::ScannedLine(std::initializer_list<std::string_view> markers, std::size_t keptBytes)
    : keptBytes_(keptBytes) {
  if (markers.size() > kMostMarkers) throw std::invalid_argument("ScannedLine: too many markers");
  for (std::string_view marker : markers) {
    markers_[markerCount_++].text = marker;
    longestMarker_ = std::max(longestMarker_, marker.size());
    // Compares with the marker before, so equality carries along the list. An empty marker is in
    // every line, so it must switch off the first-byte shortcut.
    if (marker.empty() || (markerCount_ > 1 && marker.front() != firstByte_)) firstBytesShared_ = false;
    if (!marker.empty()) firstByte_ = marker.front();
  }
}

void ScannedLine::restart() {
  kept_.reset();
  whole_ = {};
  lengthBytes_ = 0;
  // With nothing found, all flags are already false. Old afterAt values may stay, since they are
  // read for found markers only.
  if (foundCount_ == 0) return;
  foundCount_ = 0;
  for (std::size_t k = 0; k < markerCount_; ++k) markers_[k].found = false;
}

void ScannedLine::scanInPlace(std::string_view line) {
  restart();
  whole_ = line;
  lengthBytes_ = static_cast<std::int64_t>(line.size());
  // The usual case, a line without the byte every marker begins with.
  if (firstBytesShared_ && line.find(firstByte_) == std::string_view::npos) return;
  // Markers mostly share their first byte: where it first stands is looked
  // up once, and a line without it (a music line) costs one search.
  char firstByte = 0;
  std::size_t firstByteAt = std::string_view::npos;
  bool firstByteKnown = false;
  for (std::size_t k = 0; k < markerCount_; ++k) {
    Marker& marker = markers_[k];
    std::size_t at = 0;
    if (!marker.text.empty()) {
      if (!firstByteKnown || marker.text.front() != firstByte) {
        firstByte = marker.text.front();
        firstByteAt = line.find(firstByte);
        firstByteKnown = true;
      }
      // No marker can start before its first byte does, so the search begins there.
      at = firstByteAt == std::string_view::npos ? firstByteAt : line.find(marker.text, firstByteAt);
    }
    if (at == std::string_view::npos) continue;
    marker.found = true;
    marker.afterAt = at + marker.text.size();
    ++foundCount_;
  }
}

void ScannedLine::keepOwnCopy() {
  if (kept_) return;
  kept_ = std::make_unique<Kept>();
  for (std::size_t k = 0; k < markerCount_; ++k) {
    if (markers_[k].found) kept_->after[k] = std::string(whole_.substr(markers_[k].afterAt, keptBytes_));
  }
  kept_->head = std::string(whole_.substr(0, keptBytes_));
  // longestMarker_ starts at 1, so the subtraction cannot wrap. A longest marker of 5 bytes keeps
  // 4.
  kept_->tail = std::string(whole_.substr(whole_.size() - std::min(whole_.size(), longestMarker_ - 1)));
  whole_ = {};
}

// Earlier finds are extended before the new searches; the other way round, a marker found in this
// piece would get its following text twice.
void ScannedLine::add(std::string_view piece) {
  keepOwnCopy();
  Kept& kept = *kept_;
  lengthBytes_ += static_cast<std::int64_t>(piece.size());
  if (kept.head.size() < keptBytes_) kept.head.append(piece.substr(0, keptBytes_ - kept.head.size()));
  // Markers found in an earlier piece take this one's start as theirs.
  for (std::size_t k = 0; k < markerCount_; ++k) {
    std::string& after = kept.after[k];
    if (markers_[k].found && after.size() < keptBytes_) after.append(piece.substr(0, keptBytes_ - after.size()));
  }
  // A marker may begin in the bytes kept from the piece before; one found
  // there ends in this piece, so its after-text starts in it.
  if (!kept.tail.empty()) {
    // With "$SONG" as longest marker, tail "ab$S" and piece "ONG 7" join to "ab$SONG ". The match
    // at 2 gives 2 + 5 - 4 = 3, so the after-text is " 7".
    std::string joined = kept.tail;
    joined.append(piece.substr(0, std::min(piece.size(), longestMarker_ - 1)));
    for (std::size_t k = 0; k < markerCount_; ++k) {
      Marker& marker = markers_[k];
      if (marker.found) continue;
      const std::size_t at = joined.find(marker.text);
      if (at == std::string::npos) continue;
      marker.found = true;
      ++foundCount_;
      const std::size_t afterInPiece = at + marker.text.size() - kept.tail.size();
      kept.after[k] = std::string(piece.substr(afterInPiece, keptBytes_));
    }
  }
  // Runs after the joined search, so an occurrence across the boundary wins over a later one.
  for (std::size_t k = 0; k < markerCount_; ++k) {
    Marker& marker = markers_[k];
    if (marker.found) continue;
    const std::size_t at = piece.find(marker.text);
    if (at == std::string_view::npos) continue;
    marker.found = true;
    ++foundCount_;
    kept.after[k] = std::string(piece.substr(at + marker.text.size(), keptBytes_));
  }
  const std::size_t keep = longestMarker_ - 1;
  if (piece.size() >= keep) {
    kept.tail.assign(piece.substr(piece.size() - keep));
  } else {
    // Short pieces add up, so a marker spread over several is still found: with 4 bytes kept,
    // "ab$S" and "O" give "b$SO".
    kept.tail.append(piece);
    if (kept.tail.size() > keep) kept.tail.erase(0, kept.tail.size() - keep);
  }
}

const ScannedLine::Marker* ScannedLine::find(std::string_view marker) const {
  // Callers ask with the very texts they gave: the same address is the same marker.
  for (std::size_t k = 0; k < markerCount_; ++k) {
    const std::string_view text = markers_[k].text;
    if (text.data() == marker.data() && text.size() == marker.size()) return &markers_[k];
  }
  for (std::size_t k = 0; k < markerCount_; ++k) {
    if (markers_[k].text == marker) return &markers_[k];
  }
  return nullptr;
}

// Valid only for a marker that was found; wordAfter checks this first.
std::string_view ScannedLine::afterText(std::size_t markerIndex) const {
  if (kept_) return kept_->after[markerIndex];
  return whole_.substr(markers_[markerIndex].afterAt, keptBytes_);
}

bool ScannedLine::holds(std::string_view marker) const {
  const Marker* found = find(marker);
  return found != nullptr && found->found;
}

// Leading blanks use up kept bytes too: with 4 kept, "  123 x" gives "12".
std::string ScannedLine::wordAfter(std::string_view marker) const {
  const Marker* found = find(marker);
  if (found == nullptr || !found->found) return {};
  std::string_view rest = afterText(static_cast<std::size_t>(found - markers_.data()));
  const std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  return std::string(rest.substr(0, rest.find(' ')));
}

std::string_view ScannedLine::head() const {
  if (kept_) return kept_->head;
  return whole_.substr(0, keptBytes_);
}

// Counts past the kept start give an empty view, where substr alone would throw.
std::string_view ScannedLine::withoutFirst(std::size_t count) const {
  const std::string_view kept = head();
  return count >= kept.size() ? std::string_view{} : kept.substr(count);
}

}  // namespace melotar
