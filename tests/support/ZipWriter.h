#pragma once
// Writes ZIP archives for tests with libarchive, members deflated; with
// `utf8` the names are stored as UTF-8 and flagged so, as Python, Java,
// 7-Zip and Windows write them.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace melotar::testing {

struct ZipMember {
  std::string name;
  std::string bytes;
};

inline void WriteZip(const std::filesystem::path& path, const std::vector<ZipMember>& members, bool utf8 = false) {
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_set_options(zip, "zip:compression=deflate");
  if (utf8) archive_write_set_options(zip, "zip:hdrcharset=UTF-8");
  ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
  for (const ZipMember& member : members) {
    archive_entry* entry = archive_entry_new();
    if (utf8) {
      archive_entry_set_pathname_utf8(entry, member.name.c_str());
    } else {
      archive_entry_set_pathname(entry, member.name.c_str());
    }
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
    ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(zip, member.bytes.data(), member.bytes.size()),
              static_cast<la_ssize_t>(member.bytes.size()));
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
}

}  // namespace melotar::testing
