#include "sound/FlacFormat.h"

#include <stdexcept>

namespace melotar {
namespace {

// The checksums' byte-at-a-time tables, high bit first.
constexpr std::array<std::uint8_t, 256> kCrc8Table = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1;
    table[byte] = static_cast<std::uint8_t>(crc);
  }
  return table;
}();

constexpr std::array<std::uint16_t, 256> kCrc16Table = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1;
    table[byte] = static_cast<std::uint16_t>(crc);
  }
  return table;
}();

// How many bytes a coded number takes, from its first byte; 0 for a byte
// that cannot start one.
std::size_t codedNumberBytes(std::uint8_t first) {
  if (first < 0x80) return 1;
  for (std::size_t bytes = 2; bytes <= 7; ++bytes) {
    const auto lead = static_cast<std::uint8_t>(0xFF00u >> bytes);
    const auto mask = static_cast<std::uint8_t>(0xFF80u >> bytes);
    if ((first & mask) == lead) return bytes;
  }
  return 0;
}

// The bytes after the coded number that the block size code (high nibble of
// the frame's third byte) and sample rate code (low nibble) ask for.
std::size_t headerExtraBytes(std::uint8_t codes) {
  const unsigned blockSizeCode = codes >> 4;
  const unsigned rateCode = codes & 0x0F;
  if (blockSizeCode == 0 || rateCode == 15) return SIZE_MAX;
  std::size_t extra = 0;
  if (blockSizeCode == 6) extra += 1;
  if (blockSizeCode == 7) extra += 2;
  if (rateCode == 12) extra += 1;
  if (rateCode == 13 || rateCode == 14) extra += 2;
  return extra;
}

// a * b modulo the CRC-16 polynomial, in GF(2)[x].
unsigned crc16Multiply(unsigned a, unsigned b) {
  unsigned product = 0;
  for (int bit = 15; bit >= 0; --bit) {
    product = ((product & 0x8000) != 0 ? (product << 1) ^ 0x8005 : product << 1) & 0xFFFF;
    if ((b >> bit & 1) != 0) product ^= a;
  }
  return product;
}

// What `bytes` bytes of zeros do to a CRC-16 register: multiply it by
// x^(8 * bytes) modulo the polynomial. Squaring gives that in a few steps
// however long the frame.
unsigned crc16AfterZeros(unsigned crc, std::size_t bytes) {
  unsigned power = 0x100;  // x^8: one zero byte
  for (; bytes != 0; bytes >>= 1) {
    if ((bytes & 1) != 0) crc = crc16Multiply(crc, power);
    power = crc16Multiply(power, power);
  }
  return crc;
}

void appendBigEndian(std::uint64_t value, int bytes, FlacBytes& out) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendLittleEndian32(std::uint32_t value, FlacBytes& out) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendBlockHeader(unsigned type, std::size_t bodyBytes, bool lastBlock, FlacBytes& out) {
  out.push_back(static_cast<std::uint8_t>((lastBlock ? 0x80u : 0u) | type));
  appendBigEndian(bodyBytes, 3, out);
}

constexpr unsigned kStreamInfoType = 0;
constexpr unsigned kVorbisCommentType = 4;
// Sync code and a fixed block size: a frame's first two bytes.
constexpr std::uint8_t kSyncHigh = 0xFF;
constexpr std::uint8_t kSyncFixedBlocks = 0xF8;
// Sync code, codes byte and channels byte before the coded number.
constexpr std::size_t kCodedNumberOffset = 4;

}  // namespace

std::uint8_t FlacCrc8(std::span<const std::uint8_t> bytes) {
  std::uint8_t crc = 0;
  for (const std::uint8_t byte : bytes) crc = kCrc8Table[crc ^ byte];
  return crc;
}

std::uint16_t FlacCrc16(std::span<const std::uint8_t> bytes) {
  unsigned crc = 0;
  for (const std::uint8_t byte : bytes) crc = ((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]) & 0xFFFF;
  return static_cast<std::uint16_t>(crc);
}

void AppendFlacCodedNumber(std::uint64_t number, FlacBytes& out) {
  if (number < 0x80) {
    out.push_back(static_cast<std::uint8_t>(number));
    return;
  }
  // Each byte after the first carries 6 bits; the first has 7 - bytes.
  int bytes = 2;
  while (bytes < 7 && number >= (std::uint64_t{1} << (5 * bytes + 1))) ++bytes;
  const auto lead = static_cast<std::uint8_t>(0xFF00u >> bytes);
  out.push_back(static_cast<std::uint8_t>(lead | (number >> (6 * (bytes - 1)))));
  for (int i = bytes - 2; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(0x80 | ((number >> (6 * i)) & 0x3F)));
}

void AppendRenumberedFlacFrame(std::span<const std::uint8_t> frame, std::uint64_t number, FlacBytes& out) {
  if (number >= kMostFlacFrameNumbers) throw std::invalid_argument("FLAC frame number out of range");
  if (frame.size() <= kCodedNumberOffset || frame[0] != kSyncHigh || frame[1] != kSyncFixedBlocks)
    throw std::invalid_argument("not a fixed-blocksize FLAC frame");
  const std::size_t numberBytes = codedNumberBytes(frame[kCodedNumberOffset]);
  const std::size_t extraBytes = headerExtraBytes(frame[2]);
  // A fixed-blocksize frame numbers its frames in at most 31 bits (6 bytes).
  if (numberBytes == 0 || numberBytes > 6 || extraBytes == SIZE_MAX)
    throw std::invalid_argument("not a fixed-blocksize FLAC frame header");
  const std::size_t crc8At = kCodedNumberOffset + numberBytes + extraBytes;
  if (frame.size() < crc8At + 1 + 2 || FlacCrc8(frame.first(crc8At)) != frame[crc8At])
    throw std::invalid_argument("damaged FLAC frame header");

  const std::size_t start = out.size();
  out.insert(out.end(), frame.begin(), frame.begin() + kCodedNumberOffset);
  AppendFlacCodedNumber(number, out);
  out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(kCodedNumberOffset + numberBytes),
             frame.begin() + static_cast<std::ptrdiff_t>(crc8At));
  out.push_back(FlacCrc8(std::span(out).subspan(start)));
  const std::size_t newHeaderBytes = out.size() - start;
  out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(crc8At + 1), frame.end() - 2);
  // The CRC-16 is linear in the register it starts the body with, so the
  // old one is mended by what the header's change does after the body,
  // without going over the body's bytes again.
  const std::size_t bodyBytes = frame.size() - 2 - (crc8At + 1);
  const unsigned oldCrc = static_cast<unsigned>(frame[frame.size() - 2]) << 8 | frame[frame.size() - 1];
  const unsigned headerChange =
      FlacCrc16(frame.first(crc8At + 1)) ^ FlacCrc16(std::span(out).subspan(start, newHeaderBytes));
  appendBigEndian(oldCrc ^ crc16AfterZeros(headerChange, bodyBytes), 2, out);
}

FlacBytes FlacStreamInfoBody(const FlacStreamInfo& info) {
  FlacBytes body;
  body.reserve(kFlacStreamInfoBodyBytes);
  appendBigEndian(info.blockSamples, 2, body);  // least block size
  appendBigEndian(info.blockSamples, 2, body);  // most block size
  appendBigEndian(info.minFrameBytes, 3, body);
  appendBigEndian(info.maxFrameBytes, 3, body);
  constexpr std::uint64_t kChannelsLessOne = 0;
  constexpr std::uint64_t kBitsLessOne = 15;
  const std::uint64_t packed = static_cast<std::uint64_t>(info.sampleRateHz) << 44 | kChannelsLessOne << 41 |
                               kBitsLessOne << 36 | (info.totalSamples & 0xFFFFFFFFFull);
  appendBigEndian(packed, 8, body);
  body.insert(body.end(), info.md5.begin(), info.md5.end());
  return body;
}

FlacBytes FlacStreamInfoBlock(const FlacStreamInfo& info, bool lastBlock) {
  FlacBytes block;
  appendBlockHeader(kStreamInfoType, kFlacStreamInfoBodyBytes, lastBlock, block);
  const FlacBytes body = FlacStreamInfoBody(info);
  block.insert(block.end(), body.begin(), body.end());
  return block;
}

FlacBytes FlacVorbisCommentBlock(const std::string& vendor, const std::vector<std::string>& comments, bool lastBlock) {
  std::size_t bodyBytes = 4 + vendor.size() + 4;
  for (const std::string& comment : comments) bodyBytes += 4 + comment.size();
  FlacBytes block;
  block.reserve(4 + bodyBytes);
  appendBlockHeader(kVorbisCommentType, bodyBytes, lastBlock, block);
  appendLittleEndian32(static_cast<std::uint32_t>(vendor.size()), block);
  block.insert(block.end(), vendor.begin(), vendor.end());
  appendLittleEndian32(static_cast<std::uint32_t>(comments.size()), block);
  for (const std::string& comment : comments) {
    appendLittleEndian32(static_cast<std::uint32_t>(comment.size()), block);
    block.insert(block.end(), comment.begin(), comment.end());
  }
  return block;
}

}  // namespace melotar
