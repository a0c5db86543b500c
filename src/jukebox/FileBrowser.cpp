#include "jukebox/FileBrowser.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/AsciiText.h"
#include "common/Cp437.h"
#include "common/RunTimeError.h"
#include "jukebox/BrowserColumns.h"
#include "jukebox/Commands.h"
#include "jukebox/KeyHelp.h"
#include "jukebox/Widgets.h"
#include "jukebox/WorldLook.h"
#include "platform/FileAccess.h"
#include "terminal/Keys.h"
#include "world/ArchiveWorlds.h"
#include "world/WorldFileNames.h"

namespace melotar {
namespace {

namespace fs = std::filesystem;

constexpr int kEntriesPerColumn = BrowserColumns::kEntriesPerColumn;

// Text rows of the browser's messages (screen row = text row + 3).
constexpr int kHelpTextRow = 17;
constexpr int kInfoTextRow = 18;
constexpr int kCountTextRow = 19;
// The count row's text is padded to this many cells, over an older count.
constexpr std::size_t kCountRowCells = 46;

// Letters typed within this pause of each other make one name to jump to:
// a wait for a key that gives up after it starts a new one.
constexpr std::chrono::milliseconds kWaitSlice{1000};

bool IsJumpKey(const std::string& key, bool typing) {
  if (key.size() != 1 || key == "?") return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return (c > ' ' && c < 0x7f) || (c == ' ' && typing);
}

class FileBrowser {
 public:
  FileBrowser(TextScreen& screen, Terminal& terminal, BrowserPlace& place)
      : screen_(screen), terminal_(terminal), place_(place), columns_(screen) {}

  std::string run() {
    open();
    notice_ = std::exchange(place_.notice, {});
    firstSelection_ = place_.selected;
    list();
    for (;;) {
      // The first pass draws the highlight at once; later passes wait for a
      // key or a click.
      terminal_.present(screen_);
      const std::optional<InputEvent> event =
          selected_ == -1 ? terminal_.waitEvent(std::chrono::milliseconds(0)) : waitForInput();
      if (selected_ == -1) {
        selected_ = std::max(1, columns_.indexOf(std::exchange(firstSelection_, {})));
        previous_ = selected_ == 1 ? 2 : 1;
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

 private:
  enum class Outcome { Stay, Relist, Return };

  // Waits for a key or a click; a pause of a wait slice ends a typed name.
  InputEvent waitForInput() {
    for (;;) {
      if (auto event = terminal_.waitEvent(kWaitSlice)) return *std::move(event);
      typed_.clear();
    }
  }

  // A click on an entry highlights it, a double click opens it as Enter does;
  // the wheel moves a column at a time, scrolling a long list. The key the
  // click stands for, "" when it only moved the highlight or did nothing.
  std::string clicked(const MouseClick& click) {
    if (helpShown_) return std::string(keys::kEsc);  // any click closes the help box
    if (click.button == MouseClick::Button::WheelUp) return std::string(keys::kLeft);
    if (click.button == MouseClick::Button::WheelDown) return std::string(keys::kRight);
    const int k = columns_.entryAt(click.row, click.col);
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
  }

  bool inArchive() const { return !place_.archive.empty(); }

  void list() {
    looks_.clear();
    typed_.clear();
    selected_ = -1;
    if (inArchive()) {
      listArchive();
    } else {
      listDirectory();
    }
    columns_.draw();
  }

  void listDirectory() {
    std::error_code listingError;
    columns_.setEntries(ListBrowserEntries(".", tunCount_, &listingError));
    otherFiles_ = count() - tunCount_;
    for (int k = 1; k <= count(); ++k) {
      if (IsDirectoryEntry(entry(k))) --otherFiles_;
    }
    // An unreadable directory would otherwise look empty.
    if (listingError && notice_.empty()) {
      notice_ =
          "Can't list this directory: " + std::string(standardMessage(errorNumberFromErrno(listingError.value())));
    }
  }

  // A folder of a ZIP archive listed like a directory: ".." climbs to the
  // folder above, and from the archive's top to the directory that holds it.
  void listArchive() {
    std::vector<std::string> problems;
    if (!archiveRead_) {
      archiveMembers_ = ListPlaceMembers(place_, insideBytes_, problems);
      archiveRead_ = true;
    }
    ArchiveFolder folder = ListArchiveFolder(archiveMembers_, place_.folder);
    columns_.setEntries(std::move(folder.entries));
    entryMembers_ = std::move(folder.members);
    if (!problems.empty() && notice_.empty()) {
      notice_ = FitName("In ", fileNameForScreen(ArchiveShownPath(place_)), ": " + problems.front());
    }
    tunCount_ = -1;
    countText_ = ArchiveCountText(folder.worldsBelow, ArchiveShownPath(place_), place_.folder);
  }

  int count() const { return columns_.count(); }
  const std::string& entry(int k) const { return columns_.entry(k); }

  // Inside the box and blanked to its edge; a name too long for the row is
  // cut, never what follows it (the size, the question).
  void showInfoRow(const std::string& text) { ShowBoxTextRow(screen_, kInfoTextRow, text); }
  void showInfoRow(std::string_view before, const std::string& name, std::string_view after) {
    showInfoRow(FitName(before, fileNameForScreen(name), after));
  }

  const world::ArchiveMember& memberOf(int k) const {
    return archiveMembers_[entryMembers_[static_cast<std::size_t>(k - 1)]];
  }

  // What the player would find in a world entry, looked at once a listing.
  const WorldLook& lookAt(int k) {
    if (!inArchive()) return looks_.ofFile(entry(k));
    return place_.inside ? looks_.ofMemberIn(insideBytes_, memberOf(k)) : looks_.ofMember(place_.archive, memberOf(k));
  }

  void showSelection() {
    selected_ = std::clamp(selected_, 1, count());
    columns_.scrollTo(selected_);
    columns_.drawEntry(previous_, false);
    columns_.drawEntry(selected_, true);
    const std::string& e = entry(selected_);
    if (!notice_.empty()) {
      showInfoRow(notice_);
      notice_.clear();
    } else if (IsDirectoryEntry(e)) {
      showInfoRow("", EntryName(e), ": directory");
    } else {
      showInfoRow("", e,
                  inArchive()
                      ? MemberDetails(memberOf(selected_), world::IsArchiveFileName(e) ? nullptr : &lookAt(selected_))
                      : FileDetails(e, looks_));
    }
    if (!countText_.empty()) {
      ShowBoxTextRow(screen_, kCountTextRow, countText_);
      countText_.clear();
    }
    if (tunCount_ != -1) {
      std::string text = TunCountText(tunCount_, otherFiles_);
      text.resize(std::max<std::size_t>(text.size(), kCountRowCells), ' ');
      ShowTextRow(screen_, kCountTextRow, text);
      tunCount_ = -1;
    }
  }

  void showHelp() {
    helpShown_ = true;
    DrawBrowserKeyHelp(screen_);
  }

  void closeHelp() {
    helpShown_ = false;
    columns_.draw();
    previous_ = 0;
    showSelection();
  }

  Outcome handleKey(const std::string& key, std::string& chosen) {
    if (key.empty()) return Outcome::Stay;
    if (helpShown_) {
      closeHelp();
      return Outcome::Stay;
    }
    if (IsJumpKey(key, !typed_.empty())) {
      if (const int k = columns_.jumpTo(typed_, key)) selected_ = k;
      return Outcome::Stay;
    }
    typed_.clear();
    if (key == keys::kUp) {
      --selected_;
    } else if (key == keys::kDown) {
      ++selected_;
    } else if (key == keys::kLeft) {
      selected_ -= kEntriesPerColumn;
    } else if (key == keys::kRight) {
      selected_ += kEntriesPerColumn;
    } else if (key == keys::kPgUp) {
      selected_ -= BrowserColumns::kEntriesPerPage;
    } else if (key == keys::kPgDn) {
      selected_ += BrowserColumns::kEntriesPerPage;
    } else if (key == keys::kHome) {
      selected_ = 1;
    } else if (key == keys::kEnd) {
      selected_ = count();
    } else if (key == keys::kDelete) {
      return deleteSelected();
    } else if (key == keys::kEnter || key == keys::kCtrlEnter) {
      return openSelected(chosen);
    } else if (key == keys::kEsc) {
      chosen.clear();
      return Outcome::Return;
    } else if (IsKeyHelpKey(key)) {
      showHelp();
    }
    return Outcome::Stay;
  }

  Outcome openSelected(std::string& chosen) {
    selected_ = std::clamp(selected_, 1, count());
    const std::string e = entry(selected_);
    if (IsDirectoryEntry(e)) return enter(EntryName(e));
    // Only a regular file is a collection: a FIFO, a device or a link to
    // one is named and the browser goes on.
    if (!inArchive() && OpenRegularFile(e, FileAccess::Read).notRegular) {
      showInfoRow("Can't read ", e, ": not a regular file");
      return Outcome::Stay;
    }
    if (!inArchive() && world::IsArchiveFileName(e)) {
      place_ = BrowserPlace{e, {}, {}, {}, {}, {}, {}};
      archiveRead_ = false;
      return Outcome::Relist;
    }
    if (inArchive() && world::IsArchiveFileName(e)) {
      if (place_.inside) {
        showInfoRow("", e, ": ZIPs are opened one level deep");
        return Outcome::Stay;
      }
      EnterInnerArchive(place_, memberOf(selected_));
      archiveRead_ = false;
      return Outcome::Relist;
    }
    if (inArchive() || world::IsWorldFileName(e)) {
      // A world that the player would find nothing in is not opened.
      if (const std::string refusal = WorldRefusal(fileNameForScreen(e), lookAt(selected_)); !refusal.empty()) {
        showInfoRow(refusal);
        return Outcome::Stay;
      }
    }
    place_.selected = e;
    place_.member.reset();
    chosen = e;
    if (inArchive()) {
      // A member is named inside its archive, never joined to a path on
      // disk: it is read by its place there, and the name is only shown.
      place_.member = ChosenWorld(place_, memberOf(selected_));
      chosen = ChosenWorldName(place_, memberOf(selected_));
    }
    return Outcome::Return;
  }

  // Into a directory or a folder of the archive, or up out of one; the
  // listing then highlights the folder (or the archive) that was left.
  Outcome enter(const std::string& name) {
    if (inArchive()) {
      if (name != "..") {
        place_.folder += name + "/";
        return Outcome::Relist;
      }
      // From an archive's top, its members are read again for where ".." leads.
      if (place_.folder.empty()) archiveRead_ = false;
      firstSelection_ = ClimbOneFolder(place_);
      return Outcome::Relist;
    }
    std::error_code ec;
    fs::current_path(name, ec);
    if (ec) {
      notice_ = FitName("Can't enter ", fileNameForScreen(name),
                        ": " + std::string(standardMessage(errorNumberFromErrno(ec.value()))));
    }
    return Outcome::Relist;
  }

  Outcome deleteSelected() {
    const std::string e = entry(std::clamp(selected_, 1, count()));
    if (IsDirectoryEntry(e)) {
      showInfoRow("Can't delete directory");
      return Outcome::Stay;
    }
    // A world or an archive is never deleted by the player, nor a world
    // inside an archive.
    if (inArchive() || !IsTunFileName(e)) {
      showInfoRow("Only TUN files are deleted here, not ", e, "");
      return Outcome::Stay;
    }
    showInfoRow("Delete file ", e, " (y/N)?");
    terminal_.present(screen_);
    if (UpperCaseKey(terminal_.waitKey()) != "Y") {
      showInfoRow("Not deleted");
      return Outcome::Stay;
    }
    if (const std::string problem = DeleteTunFile(e); !problem.empty()) {
      showInfoRow("Can't delete ", e, ": " + problem);
      return Outcome::Stay;
    }
    return Outcome::Relist;
  }

  TextScreen& screen_;
  Terminal& terminal_;
  BrowserPlace& place_;
  BrowserColumns columns_;
  int tunCount_ = 0;
  int selected_ = -1;
  int previous_ = 0;
  std::string firstSelection_;  // the entry the next listing highlights first
  std::string notice_;          // shown once on the information row instead of the entry's details
  int otherFiles_ = 0;          // worlds and archives of the listing
  bool archiveRead_ = false;    // archiveMembers_ hold the members of place_.archive
  std::vector<world::ArchiveMember> archiveMembers_;
  std::string insideBytes_;                // the ZIP inside the archive being shown, when one is
  std::vector<std::size_t> entryMembers_;  // per entry of an archive folder, its member
  WorldLooks looks_;
  std::string countText_;  // shown once on the count row instead of the TUN count
  std::string typed_;      // the letters typed so far of a name to jump to, in lower case
  bool helpShown_ = false;
};

}  // namespace

std::string ChooseFile(TextScreen& screen, Terminal& terminal, BrowserPlace& place) {
  FileBrowser browser(screen, terminal, place);
  return browser.run();
}

std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive) {
  BrowserPlace place{archive, {}, {}, {}, {}, {}, {}};
  return ChooseFile(screen, terminal, place);
}

std::string ChooseFile(TextScreen& screen, Terminal& terminal, const std::string& archive,
                       std::optional<world::ArchivePath>& member) {
  BrowserPlace place{archive, {}, {}, {}, {}, {}, {}};
  std::string chosen = ChooseFile(screen, terminal, place);
  member = place.member;
  return chosen;
}

}  // namespace melotar
