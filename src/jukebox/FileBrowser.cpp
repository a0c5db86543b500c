#include "jukebox/FileBrowser.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/AsciiText.h"
#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "jukebox/Commands.h"
#include "jukebox/Widgets.h"
#include "platform/DirectoryListing.h"
#include "platform/FileAccess.h"
#include "terminal/Keys.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldFileNames.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

// Placement of the entries: 14 to a column, columns 12 cells wide from screen
// row 5, column 8. Four columns fit the black listing area (columns 7 to 57);
// a longer list scrolls by whole columns.
constexpr int kEntriesPerColumn = 14;
constexpr std::size_t kColumnWidthCols = 12;
constexpr int kFirstEntryRow = 5;
constexpr int kFirstEntryCol = 8;
constexpr int kVisibleColumns = 4;

// Text rows of the browser's messages (screen row = text row + 3).
constexpr int kHelpTextRow = 17;
constexpr int kInfoTextRow = 18;
constexpr int kCountTextRow = 19;
// The count row's text is padded to this many cells, over an older count.
constexpr std::size_t kCountRowCells = 46;

// Colours: directory 14 on 0 (highlight on 1); file 7 on 0, highlighted 15 on 1.
constexpr int kDirectoryFg = 14;
constexpr int kFileFg = 7;
constexpr int kFileHighlightFg = 15;
constexpr int kNormalBg = 0;
constexpr int kHighlightBg = 1;

bool endsWithTunIgnoringCase(const std::string& name) {
  constexpr std::string_view kExtension = ".tun";
  if (name.size() < kExtension.size()) return false;
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (asciiLower(name[name.size() - kExtension.size() + i]) != kExtension[i]) return false;
  }
  return true;
}

bool isDirectoryEntry(const std::string& entry) { return !entry.empty() && entry.back() == kDirectoryMark; }

// What the information row calls a file beside the TUN files.
std::string_view kindOfFile(const std::string& name) {
  const std::string extension = asciiLowerCase(fs::path(name).extension().string());
  if (extension == ".zzt") return "ZZT world";
  if (extension == ".szt") return "Super ZZT world";
  if (extension == ".sav") return "saved game";
  if (extension == ".zip") return "ZIP archive";
  return "JUKEBOX file";
}

bool isListedFile(const std::string& name) {
  return endsWithTunIgnoringCase(name) || world::IsWorldFileName(name) || world::IsArchiveFileName(name);
}

class FileBrowser {
 public:
  FileBrowser(TextScreen& screen, Terminal& terminal, std::string archive)
      : screen_(screen), terminal_(terminal), archive_(std::move(archive)) {}

  std::string run() {
    open();
    list();
    for (;;) {
      // The first pass draws the highlight at once; later passes wait for a
      // key or a click.
      terminal_.present(screen_);
      const std::optional<InputEvent> event =
          selected_ == -1 ? terminal_.waitEvent(std::chrono::milliseconds(0)) : waitForInput();
      if (selected_ == -1) {
        selected_ = 1;
        previous_ = 2;
      } else {
        previous_ = selected_;
      }
      std::string key;
      if (event && event->kind == InputEvent::Kind::Key) {
        key = event->key;
      } else if (event) {
        key = clicked(event->mouse);
      }
      std::string chosen;
      switch (handleKey(key, chosen)) {
        case Outcome::Stay: break;
        case Outcome::Relist: list(); continue;
        case Outcome::Return: finish(); return chosen;
      }
      if (selected_ != previous_) showSelection();
    }
  }

  // The archive member the last run chose, if it chose one.
  const std::optional<world::ArchivePath>& chosenMember() const { return chosenMember_; }

 private:
  enum class Outcome { Stay, Relist, Return };

  InputEvent waitForInput() {
    constexpr std::chrono::milliseconds kWaitSlice{1000};
    for (;;) {
      if (auto event = terminal_.waitEvent(kWaitSlice)) return *std::move(event);
    }
  }

  // The entry shown at a cell, 0 where none is.
  int entryAt(int row, int col) const {
    const int shownRow = row - kFirstEntryRow;
    const int shownCol = col - kFirstEntryCol;
    if (shownRow < 0 || shownRow >= kEntriesPerColumn || shownCol < 0) return 0;
    const int column = shownCol / static_cast<int>(kColumnWidthCols);
    if (column >= kVisibleColumns) return 0;
    const int k = (firstColumn_ + column) * kEntriesPerColumn + shownRow + 1;
    return k <= count() ? k : 0;
  }

  // A click on an entry highlights it, a double click opens it as Enter does;
  // the wheel moves a column at a time, scrolling a long list. The key the
  // click stands for, "" when it only moved the highlight or did nothing.
  std::string clicked(const MouseClick& click) {
    if (click.button == MouseClick::Button::WheelUp) return std::string(keys::kLeft);
    if (click.button == MouseClick::Button::WheelDown) return std::string(keys::kRight);
    const int k = entryAt(click.row, click.col);
    if (k == 0) return {};
    selected_ = k;
    return click.doubleClick ? std::string(keys::kEnter) : std::string();
  }

  void open() {
    screen_.copyToPage(1);
    screen_.setCursorVisible(false);
    screen_.setCursorShape(CursorShape::Block);
    DrawBox(screen_, 3, 5, 22, 60, 7, "File Selection");
    ShowTextRow(screen_, kHelpTextRow, "Select a file and press enter, or ESC to cancel.");
  }

  void finish() {
    screen_.restoreFromPage(1);
    screen_.setCursorVisible(false);
    screen_.setCursorShape(CursorShape::Underline);
    entries_.clear();
  }

  void list() {
    if (!archive_.empty()) {
      listArchive();
      return;
    }
    std::error_code listingError;
    entries_ = ListBrowserEntries(".", tunCount_, &listingError);
    otherFiles_ = count() - tunCount_;
    for (const std::string& e : entries_) {
      if (isDirectoryEntry(e)) --otherFiles_;
    }
    // An unreadable directory would otherwise look empty.
    if (listingError && notice_.empty()) {
      notice_ =
          "Can't list this directory: " + std::string(standardMessage(errorNumberFromErrno(listingError.value())));
    }
    firstColumn_ = 0;
    selected_ = -1;
    drawListing();
  }

  // A ZIP archive opened like a folder: ".." leads back to the folder that
  // holds it, then every world inside, whatever folder it stands in there.
  void listArchive() {
    std::vector<std::string> problems;
    archiveMembers_ = world::ListArchiveWorlds(archive_, &problems);
    entries_.assign(1, std::string("..") + kDirectoryMark);
    for (const world::ArchiveMember& member : archiveMembers_) entries_.push_back(member.name);
    if (!problems.empty() && notice_.empty())
      notice_ = FitName("In ", fileNameForScreen(archive_), ": " + problems.front());
    tunCount_ = -1;
    countText_ =
        FitName(std::to_string(archiveMembers_.size()) + (archiveMembers_.size() == 1 ? " world in " : " worlds in "),
                fileNameForScreen(archive_), "");
    firstColumn_ = 0;
    selected_ = -1;
    drawListing();
  }

  void drawListing() {
    DrawBox(screen_, 5, 7, 19, 58, 0, "");
    screen_.setColor(7, 0);
    for (int k = 1; k <= count(); ++k) drawEntry(k, false);
  }

  int count() const { return static_cast<int>(entries_.size()); }
  const std::string& entry(int k) const { return entries_[static_cast<std::size_t>(k - 1)]; }

  void drawEntry(int k, bool highlighted) {
    if (k < 1 || k > count()) return;
    const int column = (k - 1) / kEntriesPerColumn - firstColumn_;
    if (column < 0 || column >= kVisibleColumns) return;
    const int row = (k - 1) % kEntriesPerColumn;
    const bool directory = isDirectoryEntry(entry(k));
    const int fg = directory ? kDirectoryFg : (highlighted ? kFileHighlightFg : kFileFg);
    screen_.setColor(fg, highlighted ? kHighlightBg : kNormalBg);
    screen_.locate(kFirstEntryRow + row, kFirstEntryCol + static_cast<int>(kColumnWidthCols) * column);
    // A name longer than the column is cut, its last cell a "~" as in short
    // DOS names, so that columns never overlap; the information row shows the
    // whole name.
    const std::string text = fileNameForScreen(entry(k));
    const std::size_t shownLength = isDirectoryEntry(text) ? text.size() - 1 : text.size();
    if (shownLength > kColumnWidthCols) {
      screen_.print(std::string_view(text).substr(0, kColumnWidthCols - 1));
      screen_.print("~");
    } else {
      screen_.print(text);
    }
  }

  // Scrolls by whole columns so that the selected entry's column is shown.
  void scrollToSelection() {
    const int column = (selected_ - 1) / kEntriesPerColumn;
    int first = firstColumn_;
    if (column < first) first = column;
    if (column >= first + kVisibleColumns) first = column - kVisibleColumns + 1;
    if (first != firstColumn_) {
      firstColumn_ = first;
      drawListing();
    }
  }

  // Inside the box and blanked to its edge; a name too long for the row is
  // cut, never what follows it (the size, the question).
  void showInfoRow(const std::string& text) { ShowBoxTextRow(screen_, kInfoTextRow, text); }
  void showInfoRow(std::string_view before, const std::string& name, std::string_view after) {
    showInfoRow(FitName(before, fileNameForScreen(name), after));
  }

  void showSelection() {
    selected_ = std::clamp(selected_, 1, count());
    scrollToSelection();
    drawEntry(previous_, false);
    drawEntry(selected_, true);
    const std::string& e = entry(selected_);
    if (!notice_.empty()) {
      showInfoRow(notice_);
      notice_.clear();
    } else if (isDirectoryEntry(e)) {
      showInfoRow("", e.substr(0, e.size() - 1), ": directory");
    } else if (!archive_.empty()) {
      const world::ArchiveMember& member = archiveMembers_[static_cast<std::size_t>(selected_ - 2)];
      showInfoRow("", e, ": " + std::string(kindOfFile(e)) + ", " + std::to_string(member.sizeBytes) + " bytes.");
    } else {
      std::error_code ec;
      const auto sizeBytes = fs::file_size(e, ec);
      showInfoRow(
          "", e,
          ec ? ": size unknown" : ": " + std::string(kindOfFile(e)) + ", " + std::to_string(sizeBytes) + " bytes.");
    }
    if (!countText_.empty()) {
      ShowBoxTextRow(screen_, kCountTextRow, countText_);
      countText_.clear();
    }
    if (tunCount_ != -1) {
      // Worlds and archives are counted only where there are any, so a folder
      // of TUN files shows the count as it always has.
      // (" TUNs" after any count is the DOS program's row; the worlds take their number.)
      const std::string others =
          otherFiles_ > 0 ? ", " + std::to_string(otherFiles_) + (otherFiles_ == 1 ? " world/ZIP" : " worlds/ZIPs")
                          : "";
      std::string text = (tunCount_ == 0 ? std::string("No") : std::to_string(tunCount_)) + " TUNs" + others;
      text.resize(std::max<std::size_t>(text.size(), kCountRowCells), ' ');
      ShowTextRow(screen_, kCountTextRow, text);
      tunCount_ = -1;
    }
  }

  Outcome handleKey(const std::string& key, std::string& chosen) {
    if (key == keys::kUp) {
      --selected_;
    } else if (key == keys::kDown) {
      ++selected_;
    } else if (key == keys::kLeft) {
      selected_ -= kEntriesPerColumn;
    } else if (key == keys::kRight) {
      selected_ += kEntriesPerColumn;
    } else if (key == keys::kDelete) {
      return deleteSelected();
    } else if (key == "\r" || key == "\n") {
      const std::string e = entry(std::clamp(selected_, 1, count()));
      if (!archive_.empty()) {
        if (isDirectoryEntry(e)) {
          archive_.clear();
          return Outcome::Relist;
        }
        // A member is named inside its archive, never joined to a path on
        // disk: an absolute name or ".." names no file there, and of two
        // members of one name this one plays.
        const world::ArchiveMember& member = archiveMembers_[static_cast<std::size_t>(selected_ - 2)];
        chosen = archive_ + "/" + member.name;
        chosenMember_ = world::ArchivePath{archive_, member.name, member.place};
        return Outcome::Return;
      }
      if (isDirectoryEntry(e)) {
        enterDirectory(e.substr(0, e.size() - 1));
        return Outcome::Relist;
      }
      // Only a regular file is a collection: a FIFO, a device or a link to
      // one is named and the browser goes on.
      if (OpenRegularFile(e, FileAccess::Read).notRegular) {
        showInfoRow("Can't read ", e, ": not a regular file");
        return Outcome::Stay;
      }
      if (world::IsArchiveFileName(e)) {
        archive_ = e;
        return Outcome::Relist;
      }
      chosen = e;
      return Outcome::Return;
    } else if (key == "\x1b") {
      chosen.clear();
      return Outcome::Return;
    }
    return Outcome::Stay;
  }

  Outcome deleteSelected() {
    const std::string e = entry(std::clamp(selected_, 1, count()));
    if (isDirectoryEntry(e)) {
      showInfoRow("Can't delete directory");
      return Outcome::Stay;
    }
    // A world or an archive is never deleted by the player, nor a world
    // inside an archive.
    if (!archive_.empty() || !endsWithTunIgnoringCase(e)) {
      showInfoRow("Only TUN files are deleted here, not ", e, "");
      return Outcome::Stay;
    }
    showInfoRow("Delete file ", e, " (y/N)?");
    terminal_.present(screen_);
    if (UpperCaseKey(terminal_.waitKey()) != "Y") {
      showInfoRow("Not deleted");
      return Outcome::Stay;
    }
    if (IsReadOnlyFile(e)) {
      showInfoRow("Can't delete ", e, ": read-only");
      return Outcome::Stay;
    }
    std::error_code ec;
    if (!fs::remove(e, ec) || ec) {
      const int number = ec ? errorNumberFromErrno(ec.value()) : err::kFileNotFound;
      showInfoRow("Can't delete ", e, ": " + std::string(standardMessage(number)));
      return Outcome::Stay;
    }
    return Outcome::Relist;
  }

  void enterDirectory(const std::string& name) {
    std::error_code ec;
    fs::current_path(name, ec);
    if (ec) {
      notice_ = FitName("Can't enter ", fileNameForScreen(name),
                        ": " + std::string(standardMessage(errorNumberFromErrno(ec.value()))));
    }
  }

  TextScreen& screen_;
  Terminal& terminal_;
  std::vector<std::string> entries_;
  int tunCount_ = 0;
  int selected_ = -1;
  int previous_ = 0;
  int firstColumn_ = 0;
  std::string notice_;   // shown once on the information row instead of the entry's details
  int otherFiles_ = 0;   // worlds and archives of the listing
  std::string archive_;  // the ZIP file being shown as a folder, or ""
  std::vector<world::ArchiveMember> archiveMembers_;
  std::string countText_;                           // shown once on the count row instead of the TUN count
  std::optional<world::ArchivePath> chosenMember_;  // the archive member chosen, if one was
};

}  // namespace

std::vector<std::string> ListBrowserEntries(const std::string& directory, int& tunCount,
                                            std::error_code* listingError) {
  // Any entry that is not a directory counts by its name, links that cannot
  // be followed included.
  const DirectoryListing listing =
      ListDirectory(directory, [](const std::string& name, bool) { return isListedFile(name); });
  if (listingError) *listingError = listing.error;

  std::vector<std::string> entries;
  entries.reserve(1 + listing.directories.size() + listing.files.size());
  entries.push_back(std::string("..") + kDirectoryMark);
  for (const auto& d : listing.directories) entries.push_back(d + kDirectoryMark);
  tunCount = 0;
  for (const auto& f : listing.files) {
    entries.push_back(f);
    if (endsWithTunIgnoringCase(f)) ++tunCount;
  }
  return entries;
}

bool IsReadOnlyFile(const std::string& name) {
  const FileLook look = LookAtFile(name);
  return look.status.kind != FileKind::Missing && !look.status.anyWriteBit;
}

std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive) {
  FileBrowser browser(screen, terminal, archive);
  return browser.run();
}

std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive,
                       std::optional<world::ArchivePath>& member) {
  FileBrowser browser(screen, terminal, archive);
  std::string chosen = browser.run();
  member = browser.chosenMember();
  return chosen;
}

}  // namespace melotar
