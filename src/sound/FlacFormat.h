#pragma once
// The parts of a FLAC stream that the encoder writes itself around the
// frames libFLAC encodes: the checksums, a frame's coded number, and the
// STREAMINFO and VORBIS_COMMENT metadata blocks.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace melotar {

using FlacBytes = std::vector<std::uint8_t>;

// A frame header's CRC-8 (polynomial x^8 + x^2 + x + 1, from 0).
std::uint8_t FlacCrc8(std::span<const std::uint8_t> bytes);
// A frame's CRC-16 (polynomial x^16 + x^15 + x^2 + 1, from 0), high bit first.
std::uint16_t FlacCrc16(std::span<const std::uint8_t> bytes);

// The most frames a fixed-blocksize stream can number (31 bits).
inline constexpr std::uint64_t kMostFlacFrameNumbers = 0x80000000u;

// Appends `number` as a frame header codes it: UTF-8's scheme widened to
// 36 bits, 1 to 7 bytes.
void AppendFlacCodedNumber(std::uint64_t number, FlacBytes& out);

// Appends `frame`, a whole fixed-blocksize frame, with its frame number
// replaced by `number` (below kMostFlacFrameNumbers) and both checksums
// computed anew; the coded number may take more or fewer bytes than before.
// Throws std::invalid_argument when `frame` is not such a frame.
void AppendRenumberedFlacFrame(std::span<const std::uint8_t> frame, std::uint64_t number, FlacBytes& out);

// STREAMINFO's fields for 16-bit mono. Zero frame sizes, total and MD5 are
// the format's "unknown".
struct FlacStreamInfo {
  unsigned blockSamples = 4096;
  std::uint32_t minFrameBytes = 0;
  std::uint32_t maxFrameBytes = 0;
  int sampleRateHz = 48000;
  std::uint64_t totalSamples = 0;
  std::array<std::uint8_t, 16> md5{};
};

// The size of STREAMINFO's block header and body, and where its body
// starts in a stream: after "fLaC" and the block header.
inline constexpr std::size_t kFlacStreamInfoBodyBytes = 34;
inline constexpr std::size_t kFlacStreamInfoBodyOffset = 8;

// A metadata block's four-byte header and body.
FlacBytes FlacStreamInfoBlock(const FlacStreamInfo& info, bool lastBlock);
FlacBytes FlacStreamInfoBody(const FlacStreamInfo& info);
// A VORBIS_COMMENT block of "name=value" comments, in the order given.
FlacBytes FlacVorbisCommentBlock(const std::string& vendor, const std::vector<std::string>& comments, bool lastBlock);

}  // namespace melotar
