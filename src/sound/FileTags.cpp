/*
 * Puts title, album, track and program name into encoded sound through TagLib, in two ways.
 * WriteFileTags edits a finished file in place through a copy of the caller's descriptor, with the
 * tag kind chosen by format. The two functions ending in TagBytes render ID3 tags in memory and
 * leave placing them to the caller. Both ways share the Fill helpers, and both do nothing when
 * there is nothing to tag.
 */
#include "sound/FileTags.h"

#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/RunTimeError.h"

namespace melotar {
namespace {

TagLib::String Utf8(const std::string& text) { return {text, TagLib::String::UTF8}; }

// "3/12", "3", or nothing.
std::string TrackText(const SoundTags& tags) {
  if (tags.trackNumber.empty()) return {};
  return tags.trackTotal.empty() ? tags.trackNumber : tags.trackNumber + "/" + tags.trackTotal;
}

// A track total alone does not count, since TrackText gives nothing without a track number.
bool HasAny(const SoundTags& tags) {
  return !tags.title.empty() || !tags.album.empty() || !tags.trackNumber.empty() || !tags.software.empty();
}

// Latin-1 keeps the first 256 code points; every other character is "?"
// (ID3v1 writes each character's low byte).
TagLib::String Latin1(const std::string& text) {
  TagLib::String wide = Utf8(text);
  for (auto& c : wide) {
    // For example 233 (e acute) stays, while 321 (L with stroke) would shrink to its low byte 65
    // and read as "A".
    if (static_cast<unsigned>(c) > 0xFF) c = L'?';
  }
  return wide;
}

void SetText(TagLib::ID3v2::Tag& tag, const char* frameId, const std::string& value) {
  if (value.empty()) return;
  auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(frameId, TagLib::String::UTF8);
  frame->setText(Utf8(value));
  tag.addFrame(frame.release());  // the tag owns its frames
}

void FillId3v2(TagLib::ID3v2::Tag& tag, const SoundTags& tags) {
  SetText(tag, "TIT2", tags.title);
  SetText(tag, "TALB", tags.album);
  SetText(tag, "TRCK", TrackText(tags));
  SetText(tag, "TSSE", tags.software);
}

void FillId3v1(TagLib::ID3v1::Tag& tag, const SoundTags& tags) {
  tag.setTitle(Latin1(tags.title));
  tag.setAlbum(Latin1(tags.album));
  if (!tags.trackNumber.empty()) {
    // std::stoi throws on text that does not start with a number, so a track number that is set
    // must be numeric.
    const int track = std::stoi(tags.trackNumber);
    // Track 300 would wrap to 44 in one byte, so it is stored as 0, which ID3v1 reads as no track.
    tag.setTrack(track <= 255 ? static_cast<unsigned>(track) : 0);  // one byte holds it
  }
}

// The program goes where the stream writers put it: SOFTWARE, or for Opus
// ENCODER.
void FillComments(TagLib::Ogg::XiphComment& comment, const SoundTags& tags, const char* softwareField = "SOFTWARE") {
  const std::pair<const char*, const std::string*> fields[] = {{"TITLE", &tags.title},
                                                               {"ALBUM", &tags.album},
                                                               {"TRACKNUMBER", &tags.trackNumber},
                                                               {"TRACKTOTAL", &tags.trackTotal},
                                                               {softwareField, &tags.software}};
  for (const auto& [field, value] : fields) {
    // The last argument replaces values already under that field, so tagging a file again leaves
    // one value and not two.
    if (!value->empty()) comment.addField(field, Utf8(*value), true);
  }
}

bool SaveTags(TagLib::IOStream& stream, EncodedFormat format, const SoundTags& tags) {
  switch (format) {
    case EncodedFormat::Mp3: {
      TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
      if (!file.isValid()) return false;
      FillId3v2(*file.ID3v2Tag(true), tags);
      FillId3v1(*file.ID3v1Tag(true), tags);
      // StripOthers removes tag kinds not listed here, such as APE. Version 2.4 is needed because
      // SetText builds UTF-8 frames, which 2.3 does not allow.
      return file.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                       TagLib::ID3v2::v4);
    }
    case EncodedFormat::Flac: {
      TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
      if (!file.isValid()) return false;
      FillComments(*file.xiphComment(true), tags);
      return file.save();
    }
    case EncodedFormat::OggVorbis: {
      TagLib::Ogg::Vorbis::File file(&stream, false);
      if (!file.isValid()) return false;
      FillComments(*file.tag(), tags);
      return file.save();
    }
    case EncodedFormat::Opus: {
      TagLib::Ogg::Opus::File file(&stream, false);
      if (!file.isValid()) return false;
      FillComments(*file.tag(), tags, "ENCODER");
      return file.save();
    }
  }
  return false;
}

// The size is passed along because tags hold zero bytes, at which a plain C string would end.
std::string Bytes(const TagLib::ByteVector& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

void WriteFileTags(int fd, EncodedFormat format, const SoundTags& tags, const std::string& name) {
  if (!HasAny(tags)) return;
  // TagLib closes the descriptor it is given; the caller keeps its own.
  const int copy = ::dup(fd);
  if (copy < 0) throwFromErrno(errno, name);
  bool saved = false;
  {
    // The copy shares its file position with fd, so the caller's position moves with TagLib's
    // seeks. The inner block ends the stream before the result is judged.
    TagLib::FileStream stream(copy, false);
    if (!stream.isOpen()) {
      ::close(copy);
      throwFromErrno(errno, name);
    }
    // Cleared so that a number left by some earlier call is not taken for the cause. A file TagLib
    // finds invalid may set no errno, and is then reported as a device I/O error.
    errno = 0;
    saved = SaveTags(stream, format, tags);
  }
  if (!saved) {
    if (errno != 0) throwFromErrno(errno, name);
    throw RunTimeError(err::kDeviceIoError, name);
  }
}

std::string Id3v2TagBytes(const SoundTags& tags) {
  if (!HasAny(tags)) return {};
  TagLib::ID3v2::Tag tag;
  FillId3v2(tag, tags);
  return Bytes(tag.render(TagLib::ID3v2::v4));
}

std::string Id3v1TagBytes(const SoundTags& tags) {
  // An ID3v1 tag is a fixed block of 128 bytes even when its fields are blank, so only this test
  // makes empty tags give an empty string.
  if (!HasAny(tags)) return {};
  TagLib::ID3v1::Tag tag;
  FillId3v1(tag, tags);
  return Bytes(tag.render());
}

}  // namespace melotar
