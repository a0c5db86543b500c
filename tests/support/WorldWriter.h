#pragma once
// Writes small ZZT and Super ZZT worlds for tests, byte by byte from the
// published layout: a header with the world's name, then per board its size,
// title, run-length encoded tiles (empty floor, an object tile under each
// object), board information, the player and the objects with programs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace melotar::testing {

struct ObjectSpec {
  int x = 1;
  int y = 1;
  std::string program;         // CR-separated lines
  std::optional<int> boundTo;  // stored as a negative length instead of a program
};

struct BoardSpec {
  std::string title;
  std::vector<ObjectSpec> objects;
  std::string message;  // ZZT only
  std::uint8_t northExit = 0;
};

enum class WorldFormat { Zzt, SuperZzt };

class WorldWriter {
 public:
  static constexpr std::uint8_t kObjectElement = 36;

  explicit WorldWriter(WorldFormat format) : format_(format) {}

  std::string write(const std::string& worldName, const std::vector<BoardSpec>& boards) const {
    const bool zzt = format_ == WorldFormat::Zzt;
    std::string out(zzt ? 512 : 1024, '\0');
    put16(out, 0, zzt ? -1 : -2);
    put16(out, 2, static_cast<int>(boards.size()) - 1);
    putString(out, zzt ? 29 : 27, worldName);
    for (const BoardSpec& board : boards) out += boardBytes(board);
    return out;
  }

  // The file offset of each board's size field in `write`'s result.
  std::vector<std::size_t> boardOffsets(const std::vector<BoardSpec>& boards) const {
    std::vector<std::size_t> offsets;
    std::size_t at = format_ == WorldFormat::Zzt ? 512 : 1024;
    for (const BoardSpec& board : boards) {
      offsets.push_back(at);
      at += boardBytes(board).size();
    }
    return offsets;
  }

 private:
  static void put16(std::string& out, std::size_t at, int value) {
    out[at] = static_cast<char>(value & 0xff);
    out[at + 1] = static_cast<char>((value >> 8) & 0xff);
  }
  static void append16(std::string& out, int value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
  }
  static void putString(std::string& out, std::size_t at, const std::string& text) {
    out[at] = static_cast<char>(text.size());
    out.replace(at + 1, text.size(), text);
  }
  static void appendString(std::string& out, const std::string& text, std::size_t room) {
    out += static_cast<char>(text.size());
    out += text;
    out.append(room - text.size(), '\0');
  }

  std::string boardBytes(const BoardSpec& board) const {
    const bool zzt = format_ == WorldFormat::Zzt;
    const int width = zzt ? 60 : 96;
    const int height = zzt ? 25 : 80;
    std::string body;
    appendString(body, board.title, zzt ? 50 : 60);
    // Tiles: empty (element 0) except an object under each object.
    std::vector<std::uint8_t> elements(static_cast<std::size_t>(width * height), 0);
    for (const ObjectSpec& object : board.objects)
      elements[static_cast<std::size_t>((object.y - 1) * width + object.x - 1)] = kObjectElement;
    for (std::size_t i = 0; i < elements.size();) {
      std::size_t run = 1;
      while (i + run < elements.size() && elements[i + run] == elements[i] && run < 255) ++run;
      body += static_cast<char>(run);
      body += static_cast<char>(elements[i]);
      body += static_cast<char>(elements[i] == kObjectElement ? 0x0f : 0x00);
      i += run;
    }
    // Board information.
    body += '\x01';         // max shots
    if (zzt) body += '\0';  // dark
    body += static_cast<char>(board.northExit);
    body.append(3, '\0');  // south, west, east
    body += '\0';          // restart on zap
    if (zzt) appendString(body, board.message, 58);
    body += '\x02';                  // enter x
    body += '\x03';                  // enter y
    if (!zzt) body.append(4, '\0');  // camera x, y
    append16(body, 0);               // time limit
    body.append(zzt ? 16 : 14, '\0');
    // Status elements: the player, then the objects.
    append16(body, static_cast<int>(board.objects.size()));
    appendStat(body, ObjectSpec{1, 1, "", std::nullopt});
    for (const ObjectSpec& object : board.objects) appendStat(body, object);
    std::string out;
    append16(out, static_cast<int>(body.size()));
    return out + body;
  }

  void appendStat(std::string& out, const ObjectSpec& object) const {
    out += static_cast<char>(object.x);
    out += static_cast<char>(object.y);
    append16(out, 0);     // step x
    append16(out, 0);     // step y
    append16(out, 3);     // cycle
    out.append(3, '\0');  // parameters
    append16(out, -1);    // follower
    append16(out, -1);    // leader
    out.append(2, '\0');  // under element and colour
    out.append(4, '\0');  // program pointer
    append16(out, 0);     // current instruction
    append16(out, object.boundTo ? -*object.boundTo : static_cast<int>(object.program.size()));
    if (format_ == WorldFormat::Zzt) out.append(8, '\0');
    if (!object.boundTo) out += object.program;
  }

  WorldFormat format_;
};

}  // namespace melotar::testing
