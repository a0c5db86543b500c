#include "sound/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>

#include "common/RunTimeError.h"

namespace melotar {

namespace {
SNDFILE* asFile(void* file) { return static_cast<SNDFILE*>(file); }

SF_INFO infoFor(int sampleRate, SoundFileFormat format) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = (format == SoundFileFormat::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  return info;
}
}  // namespace

SoundFileWriter::SoundFileWriter(const std::filesystem::path& path, int sampleRate, SoundFileFormat format) {
  SF_INFO info = infoFor(sampleRate, format);
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  settle(format, path.string());
}

SoundFileWriter::SoundFileWriter(int descriptor, int sampleRate, SoundFileFormat format) {
  SF_INFO info = infoFor(sampleRate, format);
  file_ = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
  settle(format, "sound file");
}

void SoundFileWriter::settle(SoundFileFormat format, const std::string& where) {
  if (!file_) throw RunTimeError(err::kPathFileAccessError, where);
  // A WAV file written while a program plays must stay readable if the
  // program is ended by a signal before it can close the file: keep the
  // header's lengths true after every write.
  if (format == SoundFileFormat::Wav) sf_command(asFile(file_), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter() {
  if (file_) sf_close(asFile(file_));
}

void SoundFileWriter::write(std::span<const std::int16_t> samples) {
  sf_count_t count = static_cast<sf_count_t>(samples.size());
  // The library writes through the system, so errno says why a write fell
  // short: a full disk is called a full disk.
  errno = 0;
  if (sf_write_short(asFile(file_), samples.data(), count) != count) {
    if (errno != 0) throwFromErrno(errno, "sound file");
    throw RunTimeError(err::kDeviceIoError, "sound file");
  }
}

void writeSoundFile(const std::filesystem::path& path, std::span<const std::int16_t> samples, int sampleRate,
                    SoundFileFormat format) {
  SoundFileWriter writer(path, sampleRate, format);
  writer.write(samples);
}

SoundFileContents readSoundFile(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw RunTimeError(err::kFileNotFound, path.string());
  SoundFileContents contents;
  contents.sampleRate = info.samplerate;
  contents.channels = info.channels;
  // Read to the end, block by block: a stream's header may not say how long
  // it is (FLAC or WAV written to a pipe).
  std::vector<std::int16_t> block(4096 * static_cast<std::size_t>(std::max(info.channels, 1)));
  sf_count_t got = 0;
  while ((got = sf_read_short(file, block.data(), static_cast<sf_count_t>(block.size()))) > 0)
    contents.samples.insert(contents.samples.end(), block.begin(), block.begin() + got);
  sf_close(file);
  return contents;
}

}  // namespace melotar
