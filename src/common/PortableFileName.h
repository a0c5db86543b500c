#pragma once
// File names that travel: the names the programs make (a song's file, a
// world's TUN file) are valid on FAT, exFAT and NTFS as well as here, so they
// copy onto a portable player's stick unchanged. One name (no folder) at a
// time: the characters those file systems refuse and control bytes become
// "_", a leading dot (a hidden file, "..") or dash (an option) becomes "_",
// no name ends in a dot or a blank, a DOS device name (CON, NUL, COM1, ...,
// also with an extension) gets "_" after its stem, and at most 255 bytes are
// kept, cut between UTF-8 sequences.
#include <cstddef>
#include <string>
#include <string_view>

namespace melotar {

inline constexpr std::size_t kMostFileNameBytes = 255;

// The characters of `text` as they may stand in a name: each of
// `: * ? " < > | \ /` and each control byte as "_". Nothing else changes, so
// a part of a name stays the length it was.
std::string PortableNameCharacters(std::string_view text);

// `name` as one portable file name, at most `mostBytes` long; never empty
// ("_" then).
std::string PortableFileName(std::string_view name, std::size_t mostBytes = kMostFileNameBytes);

// Whether `name`'s stem (before its first dot) is a DOS device name, in any
// case: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9.
bool IsDeviceName(std::string_view name);

}  // namespace melotar
