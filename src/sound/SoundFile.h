#pragma once
// 16-bit mono sound files through libsndfile: a streaming writer for the WAV
// speaker and a one-call writer for offline rendering.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace melotar {

enum class SoundFileFormat { Wav, Flac };

class SoundFileWriter {
 public:
  // Throws RunTimeError 75 when the file cannot be created.
  SoundFileWriter(const std::filesystem::path& path, int sampleRate, SoundFileFormat format = SoundFileFormat::Wav);
  // Writes to an open file from its start, which stays the caller's to close.
  SoundFileWriter(int descriptor, int sampleRate, SoundFileFormat format = SoundFileFormat::Wav);
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Throws RunTimeError 57 when the write fails.
  void write(std::span<const std::int16_t> samples);

 private:
  void settle(SoundFileFormat format, const std::string& where);
  void* file_ = nullptr;  // SNDFILE*
};

void writeSoundFile(const std::filesystem::path& path, std::span<const std::int16_t> samples, int sampleRate,
                    SoundFileFormat format = SoundFileFormat::Wav);

// Reads a sound file back to its end (for tests and checks), also one whose
// header leaves its length unknown.
struct SoundFileContents {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};
SoundFileContents readSoundFile(const std::filesystem::path& path);

}  // namespace melotar
