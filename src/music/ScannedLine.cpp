#include "music/ScannedLine.h"

#include <algorithm>

namespace melotar {

ScannedLine::ScannedLine(std::initializer_list<std::string_view> markers, std::size_t keptBytes)
    : keptBytes_(keptBytes) {
  for (std::string_view marker : markers) {
    markers_.push_back({marker, false, {}});
    longestMarker_ = std::max(longestMarker_, marker.size());
  }
}

void ScannedLine::add(std::string_view piece) {
  lengthBytes_ += static_cast<std::int64_t>(piece.size());
  if (head_.size() < keptBytes_) head_.append(piece.substr(0, keptBytes_ - head_.size()));
  // Markers found in an earlier piece take this one's start as theirs.
  for (Marker& marker : markers_) {
    if (marker.found && marker.after.size() < keptBytes_) {
      marker.after.append(piece.substr(0, keptBytes_ - marker.after.size()));
    }
  }
  // A marker may begin in the bytes kept from the piece before; one found
  // there ends in this piece, so its after-text starts in it.
  std::string joined;
  std::string_view window = piece;
  if (!tail_.empty()) {
    joined = tail_;
    joined.append(piece.substr(0, std::min(piece.size(), longestMarker_ - 1)));
    for (Marker& marker : markers_) {
      if (marker.found) continue;
      const std::size_t at = joined.find(marker.text);
      if (at == std::string::npos) continue;
      marker.found = true;
      const std::size_t afterInPiece = at + marker.text.size() - tail_.size();
      marker.after = std::string(piece.substr(afterInPiece, keptBytes_));
    }
  }
  for (Marker& marker : markers_) {
    if (marker.found) continue;
    const std::size_t at = window.find(marker.text);
    if (at == std::string_view::npos) continue;
    marker.found = true;
    marker.after = std::string(window.substr(at + marker.text.size(), keptBytes_));
  }
  const std::size_t keep = longestMarker_ - 1;
  if (piece.size() >= keep) {
    tail_.assign(piece.substr(piece.size() - keep));
  } else {
    tail_.append(piece);
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
  }
}

const ScannedLine::Marker* ScannedLine::find(std::string_view marker) const {
  for (const Marker& candidate : markers_) {
    if (candidate.text == marker) return &candidate;
  }
  return nullptr;
}

bool ScannedLine::holds(std::string_view marker) const {
  const Marker* found = find(marker);
  return found != nullptr && found->found;
}

std::string ScannedLine::wordAfter(std::string_view marker) const {
  const Marker* found = find(marker);
  if (found == nullptr || !found->found) return {};
  std::string_view rest = found->after;
  const std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  return std::string(rest.substr(0, rest.find(' ')));
}

std::string_view ScannedLine::withoutFirst(std::size_t count) const {
  return count >= head_.size() ? std::string_view{} : std::string_view(head_).substr(count);
}

}  // namespace melotar
