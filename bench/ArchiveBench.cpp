// Reading a ZIP archive whose members are all damaged but one: the time per
// member stays the same from 500 to 2,000 members (linear in the members,
// damaged ones included), and a world of 1 MB becomes a player's collection
// in well under a second.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "world/ArchiveWorlds.h"
#include "world/WorldMusic.h"

namespace {

namespace fs = std::filesystem;

// A world-like member: object lines with music, 1 KB of them repeated.
std::string MemberBytes(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "@organ\r#play tcdefgab+c-bagfedc\r#play s3cdeqg.x0102\r'rest\r\r\r\r\r";
  text.resize(bytes);
  return text;
}

std::string ArchiveWithDamagedMembers(int damaged) {
  const fs::path path = fs::temp_directory_path() / ("melotar-bench-" + std::to_string(::getpid()) + ".zip");
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_set_options(zip, "zip:compression=deflate");
  archive_write_open_filename(zip, path.c_str());
  const std::string member = MemberBytes(16 * 1024);
  for (int i = 0; i <= damaged; ++i) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, ("W" + std::to_string(i) + ".ZZT").c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.size()));
    archive_write_header(zip, entry);
    archive_write_data(zip, member.data(), member.size());
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every member but the last gets its deflated data garbled after the
  // local header (30 bytes, the name, the extra field): the first time its
  // name is met is in its local header.
  for (int i = 0; i < damaged; ++i) {
    const std::size_t at = bytes.find("W" + std::to_string(i) + ".ZZT") - 30;
    const auto le16 = [&](std::size_t p) {
      return static_cast<std::size_t>(static_cast<unsigned char>(bytes[p]) |
                                      (static_cast<unsigned char>(bytes[p + 1]) << 8));
    };
    const std::size_t data = at + 30 + le16(at + 26) + le16(at + 28);
    for (std::size_t k = 0; k < 40; ++k) bytes[data + 4 + k] = static_cast<char>(bytes[data + 4 + k] ^ 0x5a);
  }
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

void BM_DamagedArchive(benchmark::State& state) {
  const int damaged = static_cast<int>(state.range(0));
  const std::string path = ArchiveWithDamagedMembers(damaged);
  int problems = 0;
  int worlds = 0;
  for (auto _ : state) {
    problems = 0;
    melotar::world::ArchiveVisitor visitor;
    visitor.world = [](const melotar::world::ArchiveMember&, std::string_view) {};
    visitor.problem = [&](const std::string&, const std::string&) { ++problems; };
    worlds = melotar::world::ReadArchiveWorlds(path, visitor);
    benchmark::DoNotOptimize(worlds);
  }
  fs::remove(path);
  if (problems != damaged || worlds != 1) state.SkipWithError("the damaged members were not each reported");
  state.counters["members"] = damaged + 1;
  state.counters["us_per_member"] = benchmark::Counter(
      static_cast<double>(damaged + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DamagedArchive)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PlayerCollectionOfA1MbWorld(benchmark::State& state) {
  const std::string world = MemberBytes(1 << 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(melotar::world::MakePlayerCollection(world, "BIG", "01-31-1999", "13:45:00"));
  }
}
BENCHMARK(BM_PlayerCollectionOfA1MbWorld)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
