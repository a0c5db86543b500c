// ZIP archives made field by field (tests/world/crafted_zips.py): ZIP64, a
// wrong member count, links, devices and folders named like worlds, data
// descriptors, names that look like paths, duplicates, a false end record
// in the comment, no world, a ZIP inside a ZIP, encryption, an unknown
// method, a wrong checksum, members sharing a local header or lying inside
// another, a member inflating past what deflate could give. What
// `info --json` lists, what it reports, what `extract` writes and the status
// of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "support/TempDirectory.h"
#include "support/WorldWriter.h"
#include "world/ArchiveWorlds.h"

namespace melotar::testing {
namespace {

namespace fs = std::filesystem;

// A world with one named object whose song its title line names.
std::string PianoWorld() {
  BoardSpec hall{"Hall", {ObjectSpec{10, 5, "@piano\r#play cdefgab\r", std::nullopt}}, "", 0};
  return WorldWriter(WorldFormat::Zzt).write("HALL", {hall});
}

// The crafted archives, made once for the tests of this file.
class CraftedArchives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDirectory;
    writeFile(*folder_ / "world.zzt", PianoWorld());
    const std::string command = "python3 '" MELOTAR_SOURCE_DIR "/tests/world/crafted_zips.py' '" +
                                (*folder_ / "world.zzt").string() + "' '" + folder_->path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path zip(const std::string& name) { return *folder_ / (name + ".zip"); }
  static TempDirectory* folder_;
};

TempDirectory* CraftedArchives::folder_ = nullptr;

// The members `info --json` lists as worlds, in order.
std::vector<std::string> WorldsListed(const std::string& json, const std::string& archive) {
  std::vector<std::string> names;
  const std::string start = "{\"file\": \"" + archive + ":";
  for (std::size_t at = json.find(start); at != std::string::npos; at = json.find(start, at + 1)) {
    const std::size_t name = at + start.size();
    const std::size_t end = json.find("\", ", name);
    const std::string member = "\", \"kind\": \"archive member\", \"world\":";
    if (json.compare(end, member.size(), member) == 0) names.push_back(json.substr(name, end - name));
  }
  return names;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CraftedArchives, InfoAndExtractListReportAndEndAsTheArchiveIs) {
  struct Case {
    std::string archive;
    std::vector<std::string> worlds;    // listed by info, in order
    std::vector<std::string> problems;  // each line starts "melotar: ARCHIVE" then this
    std::vector<std::string> written;   // by extract, sorted
  };
  const std::vector<Case> cases = {
      {"plain", {"ONE.ZZT", "sub/TWO.ZZT"}, {}, {"ONE.tun", "TWO.tun"}},
      {"zip64", {"ONE.ZZT", "TWO.ZZT"}, {}, {"ONE.tun", "TWO.tun"}},
      // The end record says one member; the directory holds three.
      {"count", {"A0.ZZT", "A1.ZZT", "A2.ZZT"}, {}, {"A0.tun", "A1.tun", "A2.tun"}},
      {"link", {"ONE.ZZT"}, {":LINK.ZZT: a symbolic link, not read as a world"}, {"ONE.tun"}},
      {"special",
       {"ONE.ZZT"},
       {":DIR.ZZT/: a folder, not read as a world", ":DEV.ZZT: a device, not read as a world"},
       {"ONE.tun"}},
      {"descriptor", {"ONE.ZZT", "TWO.ZZT"}, {}, {"ONE.tun", "TWO.tun"}},
      // libarchive names a member by its local header; the directory's name
      // is told.
      {"localname",
       {"OTHER.ZZT", "TWO.ZZT"},
       {":OTHER.ZZT: the directory names it ONE.ZZT; listed by its local header's name"},
       {"OTHER.tun", "TWO.tun"}},
      // The local header's checksum disagrees with the directory's.
      {"localcrc", {"TWO.ZZT"}, {":ONE.ZZT: ZIP bad CRC"}, {"TWO.tun"}},
      // Shown as held (libarchive writes a backslash as "/"); every output
      // stays in the output folder.
      {"names",
       {"/games/ABS.ZZT", "../UP.ZZT", "C:/DOS/WIN.ZZT", "back/slash.zzt"},
       {},
       {"ABS.tun", "UP.tun", "WIN.tun", "slash.tun"}},
      {"duplicate", {"SAME.ZZT", "SAME.ZZT"}, {}, {"SAME.tun"}},
      {"comment", {"ONE.ZZT"}, {}, {"ONE.tun"}},
      {"noworld", {}, {": no ZZT or Super ZZT world in it"}, {}},
      {"nested", {}, {": no ZZT or Super ZZT world in it (archives inside an archive are not opened)"}, {}},
      {"failures",
       {"ONE.ZZT"},
       {":LOCKED.ZZT: encrypted, not read", ":ODD.ZZT: Unsupported ZIP compression method", ":CRC.ZZT: ZIP bad CRC"},
       {"ONE.tun"}},
      // Four directory entries on one local header: one world, read once.
      // Entries on one local header: read once, and told.
      {"shared", {"ONE.ZZT"}, {":ONE.ZZT: 4 directory entries share its data; read once"}, {"ONE.tun"}},
      {"zip64shared",
       {"ONE.ZZT"},
       {":ONE.ZZT: 3 directory entries share its data; read once",
        ":ONE.ZZT: the directory names it ALIAS.ZZT; listed by its local header's name"},
       {"ONE.tun"}},
      {"overlap", {"OUTER.ZZT"}, {":INSIDE.ZZT: its data lies inside another member's, not read"}, {"OUTER.tun"}},
      // 4 MB from a few dozen bytes of bzip2: past 1,032 times the archive's
      // size the walk stops, the member after it unread.
      {"inflation",
       {"ONE.ZZT"},
       {":BOMB.ZZT: the archive inflates to more than 1032 times its size; the rest is not read"},
       {"ONE.tun"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string archive = zip(c.archive).string();
    const CliRun info = RunCli({"info", "--json", archive});
    EXPECT_EQ(WorldsListed(info.out, archive), c.worlds) << info.out;
    EXPECT_EQ(CountLines(info.err), static_cast<int>(c.problems.size())) << info.err;
    for (const std::string& problem : c.problems)
      EXPECT_NE(info.err.find("melotar: " + archive + problem), std::string::npos) << problem << "\n" << info.err;
    EXPECT_EQ(info.exitCode, c.problems.empty() ? 0 : 1);
    EXPECT_EQ(info.out.find("\\n\""), std::string::npos) << "a message keeps its line end: " << info.out;

    const fs::path out = *folder_ / ("out-" + c.archive);
    fs::create_directory(out);
    const CliRun extract = RunCli({"extract", "-d", out.string(), archive});
    EXPECT_EQ(FilesIn(out), c.written);
    const bool clash = c.archive == "duplicate";
    EXPECT_EQ(extract.exitCode, c.problems.empty() && !clash ? 0 : 1) << extract.err;
    for (const std::string& problem : c.problems)
      EXPECT_NE(extract.err.find("melotar: " + archive + problem), std::string::npos) << extract.err;
  }
  EXPECT_FALSE(fs::exists(folder_->path().parent_path() / "UP.tun"));
  // A failed read tells what libarchive said of the header.
  const CliRun crc = RunCli({"info", zip("localcrc").string()});
  EXPECT_NE(crc.err.find("(Inconsistent CRC32 values)\n"), std::string::npos) << crc.err;
}

// The listing the players browse: names, sizes (data descriptors included)
// and places, without reading any member's data.
TEST_F(CraftedArchives, ListingsGiveEachMembersSizeAndPlace) {
  const std::uint64_t worldBytes = PianoWorld().size();
  struct Case {
    std::string archive;
    std::vector<std::string> names;
    std::vector<std::size_t> places;
  };
  const std::vector<Case> cases = {
      {"descriptor", {"ONE.ZZT", "TWO.ZZT"}, {0, 1}},
      {"zip64", {"ONE.ZZT", "TWO.ZZT"}, {0, 1}},
      {"duplicate", {"SAME.ZZT", "SAME.ZZT"}, {0, 1}},
      {"plain", {"ONE.ZZT", "sub/TWO.ZZT"}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::vector<std::string> problems;
    const std::vector<world::ArchiveMember> members = world::ListArchiveWorlds(zip(c.archive).string(), &problems);
    EXPECT_TRUE(problems.empty());
    std::vector<std::string> names;
    std::vector<std::size_t> places;
    for (const world::ArchiveMember& member : members) {
      names.push_back(member.name);
      places.push_back(member.place);
      EXPECT_EQ(member.sizeBytes, worldBytes) << member.name;
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(places, c.places);
  }
  // Of two members of one name, each read by its place gives its own bytes.
  const std::vector<world::ArchiveMember> same = world::ListArchiveWorlds(zip("duplicate").string(), nullptr);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_NE(world::ReadArchiveWorld(zip("duplicate").string(), same[0]),
            world::ReadArchiveWorld(zip("duplicate").string(), same[1]));
}

}  // namespace
}  // namespace melotar::testing
