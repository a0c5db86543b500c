#pragma once
// The TUN file a conversion writes, whole or not at all (WholeFile): an old
// file is replaced only once the conversion is complete, and a failure or an
// interruption leaves it as it was. Failures raise RunTimeError with the
// number a DOS program would have seen.
#include <string>

#include "music/Extractor.h"
#include "platform/WholeFile.h"
#include "platform/WorldFile.h"

namespace melotar {

class TunFile : public TextSink {
 public:
  // Checks the name and creates the temporary file. Refuses with error 55
  // ("file already open") a name that leads to the world itself, by path,
  // hard link or symbolic link; with 52 (bad file name) a FIFO, a device, or
  // a symbolic link that is not the user's; with 70 a file the user may not
  // write; with 75 a directory; with 76 a missing folder.
  TunFile(const std::string& path, const WorldFile& world);

  void write(std::string_view text) override;
  // Writes what is buffered, closes and renames over the name, checking the
  // name again first; a failure here is a failed write.
  void close();

  const std::string& temporaryPath() const { return file_.temporaryPath(); }

 private:
  WholeFile file_;
};

}  // namespace melotar
