#pragma once
// Bytes as the engines read them: from a file a program opened (platform's
// FileBytes, CollectionFile, WorldFile) or from a block of memory
// (MemoryByteSource, MemoryCollection). The engines never open a file
// themselves, so they run wherever bytes can be had.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace melotar {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads the next bytes in order; 0 at the end. Throws RunTimeError on failure.
  virtual std::size_t read(std::span<char> into) = 0;
  // Reads bytes at an absolute offset without moving the sequential position;
  // 0 at or past the end.
  virtual std::size_t readAt(std::uint64_t offset, std::span<char> into) = 0;
};

// The sequential reads over a block of memory that the caller keeps alive.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(std::span<char> into) override;
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override;

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// One append at the end of a collection's bytes.
class ByteAppend {
 public:
  virtual ~ByteAppend() = default;
  // How many bytes there were when the append began: where it writes.
  virtual std::uint64_t sizeBytes() const = 0;
  // Writes `bytes` there, all or nothing: on failure a partial write is taken
  // back and RunTimeError raised.
  virtual void write(std::string_view bytes) = 0;
};

// The bytes a song collection is played from, under the name the player
// shows and errors give.
class CollectionBytes : public ByteSource {
 public:
  virtual const std::string& name() const = 0;
  // Begins an append at the end of the bytes as they now are under their
  // name; nullptr when the name now holds other bytes than the ones being
  // read (the file replaced, or a link or a FIFO put in its place). Throws
  // RunTimeError when the bytes cannot be written.
  virtual std::unique_ptr<ByteAppend> beginAppend() = 0;
};

// A collection held in memory (one made of a world, or handed over by a
// page): read only, so beginAppend raises RunTimeError 70 (permission denied).
class MemoryCollection : public CollectionBytes {
 public:
  MemoryCollection(std::string bytes, std::string name) : bytes_(std::move(bytes)), name_(std::move(name)) {}
  std::size_t read(std::span<char> into) override;
  std::size_t readAt(std::uint64_t offset, std::span<char> into) override;
  const std::string& name() const override { return name_; }
  std::unique_ptr<ByteAppend> beginAppend() override;

 private:
  std::string bytes_;
  std::string name_;
  std::size_t pos_ = 0;
};

}  // namespace melotar
