// Renders a tmux pane capture (`tmux capture-pane -e -p`: UTF-8 text with SGR
// colour sequences) into a PNG picture of the cells. Glyphs come from a
// monospaced TrueType font through FreeType; the block and box-drawing
// characters of code page 437 are drawn as exact cell shapes so that boxes,
// bars and shades join without gaps.
//
//   screenshot-png FONT.ttf COLUMNS ROWS < capture.txt > picture.png
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Both cell sizes are even, so half blocks split a cell exactly and the shade patterns, which
// repeat every two pixels, run on unbroken into the next cell.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kFontPixels = 16;
// Pixel rows from the top of a cell down to the baseline, which leaves 5 of the 20 rows for
// descenders.
constexpr int kBaseline = 15;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The defaults are what shows wherever the capture has fewer lines or shorter lines than the grid.
struct Cell {
  char32_t glyph = U' ';
  Rgb fg{0xaa, 0xaa, 0xaa};
  Rgb bg{0, 0, 0};
};

// The sixteen colours of the colour text screen, in ANSI order (black, red,
// green, yellow, blue, magenta, cyan, white, then the bright ones).
constexpr std::array<Rgb, 16> kAnsi16 = {{{0x00, 0x00, 0x00},
                                          {0xaa, 0x00, 0x00},
                                          {0x00, 0xaa, 0x00},
                                          {0xaa, 0x55, 0x00},
                                          {0x00, 0x00, 0xaa},
                                          {0xaa, 0x00, 0xaa},
                                          {0x00, 0xaa, 0xaa},
                                          {0xaa, 0xaa, 0xaa},
                                          {0x55, 0x55, 0x55},
                                          {0xff, 0x55, 0x55},
                                          {0x55, 0xff, 0x55},
                                          {0xff, 0xff, 0x55},
                                          {0x55, 0x55, 0xff},
                                          {0xff, 0x55, 0xff},
                                          {0x55, 0xff, 0xff},
                                          {0xff, 0xff, 0xff}}};

// Maps indexes 0 to 15 to the table above, 16 to 231 to a 6 by 6 by 6 colour cube and the rest to
// a grey ramp. Index 208 gives i = 192, whose base-6 digits are 5, 2 and 0, hence the colour 255,
// 135, 0.
Rgb Xterm256(int index) {
  if (index < 16) return kAnsi16[static_cast<std::size_t>(index)];
  if (index < 232) {
    static constexpr std::array<std::uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return {kLevels[static_cast<std::size_t>(i / 36)], kLevels[static_cast<std::size_t>(i / 6 % 6)],
            kLevels[static_cast<std::size_t>(i % 6)]};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

// The drawing state that escape sequences change and characters are stamped with. It carries over
// from one line to the next until a sequence alters it.
struct Pen {
  Rgb fg = kAnsi16[7];
  Rgb bg = kAnsi16[0];
  int fgIndex = 7;  // for bold brightening of the first eight colours
  bool bold = false;
  bool reverse = false;
};

// Applies the parameters from left to right, so the order counts: 0;1;31 resets, then sets bold,
// then red, while 1;31;0 ends with the defaults. An empty list is a reset, and codes not handled
// here leave the pen as it is.
void ApplySgr(Pen& pen, const std::vector<int>& params) {
  if (params.empty()) {
    pen = Pen{};
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      pen = Pen{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.fgIndex = p - 30;
      pen.fg = kAnsi16[static_cast<std::size_t>(p - 30)];
    } else if (p >= 90 && p <= 97) {
      // An index of -1 marks a colour that bold must not change. The bright colours are already
      // the upper half of the table.
      pen.fgIndex = -1;
      pen.fg = kAnsi16[static_cast<std::size_t>(p - 90 + 8)];
    } else if (p == 39) {
      pen.fgIndex = 7;
      pen.fg = kAnsi16[7];
    } else if (p >= 40 && p <= 47) {
      pen.bg = kAnsi16[static_cast<std::size_t>(p - 40)];
    } else if (p >= 100 && p <= 107) {
      pen.bg = kAnsi16[static_cast<std::size_t>(p - 100 + 8)];
    } else if (p == 49) {
      // Extended colours take their operands from the same list, and i must move past them.
      // Otherwise the last number of 38;5;1 would be read again as a code of its own and switch
      // bold on.
      pen.bg = kAnsi16[0];
    } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
      Rgb colour;
      if (params[i + 1] == 5 && i + 2 < params.size()) {
        colour = Xterm256(params[i + 2]);
        i += 2;
      } else if (params[i + 1] == 2 && i + 4 < params.size()) {
        colour = {static_cast<std::uint8_t>(params[i + 2]), static_cast<std::uint8_t>(params[i + 3]),
                  static_cast<std::uint8_t>(params[i + 4])};
        i += 4;
      } else {
        continue;
      }
      if (p == 38) {
        pen.fg = colour;
        pen.fgIndex = -1;
      } else {
        pen.bg = colour;
      }
    }
  }
}

// Walks the text once, handling an escape sequence, a line end or one UTF-8 character per turn.
// Escape sequences change only the pen and take up no column. Lines beyond the requested rows are
// not read.
std::vector<std::vector<Cell>> ParseCapture(const std::string& text, int columns, int rows) {
  std::vector<std::vector<Cell>> grid(static_cast<std::size_t>(rows),
                                      std::vector<Cell>(static_cast<std::size_t>(columns)));
  Pen pen;
  int row = 0;
  int column = 0;
  std::size_t i = 0;
  while (i < text.size() && row < rows) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> params;
      int value = 0;
      bool any = false;
      // A semicolon closes a parameter, and one with no digits counts as 0, so ";1" gives 0 and 1.
      // The last parameter has no semicolon after it and is added after the loop.
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) {
        if (text[j] == ';') {
          params.push_back(any ? value : 0);
          value = 0;
          any = false;
        } else {
          value = value * 10 + (text[j] - '0');
          any = true;
        }
        ++j;
      }
      if (any) params.push_back(value);
      // Only sequences ending in "m" set colours; others are skipped without effect. The step to j
      // + 1 passes the final letter, which would otherwise be drawn as text.
      if (j < text.size() && text[j] == 'm') ApplySgr(pen, params);
      i = j + 1;
      continue;
    }
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    // The lead byte tells the length and gives the top bits, and each following byte adds six
    // more. For E2 94 80 the value goes from 2 to 0x94 to 0x2500, the horizontal box line. The
    // bound in the loop stops a character cut off at the end of the text from reading past it.
    char32_t codePoint = byte;
    int length = 1;
    if (byte >= 0xf0) {
      codePoint = byte & 0x07;
      length = 4;
    } else if (byte >= 0xe0) {
      codePoint = byte & 0x0f;
      length = 3;
    } else if (byte >= 0xc0) {
      codePoint = byte & 0x1f;
      length = 2;
    }
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
    }
    i += static_cast<std::size_t>(length);
    // Characters past the last column are consumed but not stored, so a long line cannot spill
    // into the next row.
    if (column < columns) {
      Cell& cell = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      Rgb fg = pen.fg;
      // Brightening works on a copy, so the plain colour returns when bold is switched off. It
      // comes before the reverse swap, which means that bold reversed text gets the bright colour
      // as its background.
      if (pen.bold && pen.fgIndex >= 0 && pen.fgIndex < 8) fg = kAnsi16[static_cast<std::size_t>(pen.fgIndex + 8)];
      cell.glyph = codePoint;
      cell.fg = pen.reverse ? pen.bg : fg;
      cell.bg = pen.reverse ? fg : pen.bg;
    }
    ++column;
  }
  return grid;
}

// A picture stored row after row, with pixel (x, y) at y * width + x. Both drawing methods clip to
// the edges, so callers may pass positions partly outside.
class Image {
 public:
  Image(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}
  // The right and bottom limits are excluded, so fills that share a limit meet without a gap or an
  // overlap.
  void fill(int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
        pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
  }
  // Mixes by coverage from 0 (keep the old colour) to 255 (take the new one). At coverage 128, 170
  // over black gives 170 * 128 / 255 = 85.
  void blend(int x, int y, Rgb colour, int coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    Rgb& p = pixels_[static_cast<std::size_t>(y * width_ + x)];
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>((a * (255 - coverage) + b * coverage) / 255);
    };
    p = {mix(p.r, colour.r), mix(p.g, colour.g), mix(p.b, colour.b)};
  }
  std::string png() const;

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// Writes one PNG chunk: length, type, data and checksum, with numbers high byte first. The length
// counts the data alone, while the checksum also covers the four type letters, which is why the
// two are joined first.
void AppendChunk(std::string& out, const char* type, const std::string& data) {
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
  };
  be32(static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  be32(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// Builds the whole file in memory. Each pixel row is a filter byte followed by three bytes a
// pixel, so a picture of 80 columns is 800 pixels wide and takes 2401 raw bytes a row.
std::string Image::png() const {
  std::string raw;
  for (int y = 0; y < height_; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < width_; ++x) {
      const Rgb& p = pixels_[static_cast<std::size_t>(y * width_ + x)];
      raw.push_back(static_cast<char>(p.r));
      raw.push_back(static_cast<char>(p.g));
      raw.push_back(static_cast<char>(p.b));
    }
  }
  // The bound is only the largest size possible. compress2 puts the true length in size, and
  // without the resize the image chunk would carry unused bytes after the compressed data.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  compressed.resize(size);
  std::string header;
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>((v >> shift) & 0xff));
  };
  be32(static_cast<std::uint32_t>(width_));
  be32(static_cast<std::uint32_t>(height_));
  // The explicit length is needed because the zero bytes would otherwise end the string early.
  // With width and height this makes the 13 bytes of the header chunk.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string out = "\x89PNG\r\n\x1a\n";
  AppendChunk(out, "IHDR", header);
  AppendChunk(out, "IDAT", compressed);
  AppendChunk(out, "IEND", "");
  return out;
}

// Lines of a box-drawing character: weight left, right, up, down (0 none,
// 1 single, 2 double), for those of code page 437.
const std::map<char32_t, std::array<int, 4>>& BoxLines() {
  // Built on the first call and shared afterwards. As an example of the order, {0, 2, 1, 1} has no
  // left arm, a double right arm and single arms up and down.
  static const std::map<char32_t, std::array<int, 4>> lines = {
      {U'─', {1, 1, 0, 0}}, {U'│', {0, 0, 1, 1}}, {U'┌', {0, 1, 0, 1}}, {U'┐', {1, 0, 0, 1}}, {U'└', {0, 1, 1, 0}},
      {U'┘', {1, 0, 1, 0}}, {U'├', {0, 1, 1, 1}}, {U'┤', {1, 0, 1, 1}}, {U'┬', {1, 1, 0, 1}}, {U'┴', {1, 1, 1, 0}},
      {U'┼', {1, 1, 1, 1}}, {U'═', {2, 2, 0, 0}}, {U'║', {0, 0, 2, 2}}, {U'╔', {0, 2, 0, 2}}, {U'╗', {2, 0, 0, 2}},
      {U'╚', {0, 2, 2, 0}}, {U'╝', {2, 0, 2, 0}}, {U'╠', {0, 2, 2, 2}}, {U'╣', {2, 0, 2, 2}}, {U'╦', {2, 2, 0, 2}},
      {U'╩', {2, 2, 2, 0}}, {U'╬', {2, 2, 2, 2}}, {U'╒', {0, 2, 0, 1}}, {U'╓', {0, 1, 0, 2}}, {U'╕', {2, 0, 0, 1}},
      {U'╖', {1, 0, 0, 2}}, {U'╘', {0, 2, 1, 0}}, {U'╙', {0, 1, 2, 0}}, {U'╛', {2, 0, 1, 0}}, {U'╜', {1, 0, 2, 0}},
      {U'╞', {0, 2, 1, 1}}, {U'╟', {0, 1, 2, 2}}, {U'╡', {2, 0, 1, 1}}, {U'╢', {1, 0, 2, 2}}, {U'╤', {2, 2, 0, 1}},
      {U'╥', {1, 1, 0, 2}}, {U'╧', {2, 2, 1, 0}}, {U'╨', {1, 1, 2, 0}}, {U'╪', {2, 2, 1, 1}}, {U'╫', {1, 1, 2, 2}},
  };
  return lines;
}

// Draws up to four arms, each from a cell edge to the middle, so equal arms of neighbouring cells
// meet at the border. In cell pixels, a single upright covers columns 4 and 5 and a double one
// columns 2 and 6; level lines use rows 9 and 10, or rows 7 and 11.
void DrawBox(Image& image, int x, int y, const std::array<int, 4>& w, Rgb colour) {
  const int cx = x + kCellWidth / 2 - 1;
  const int cy = y + kCellHeight / 2 - 1;
  // A single line is 2 px wide through the middle; a double line two such
  // lines 4 px apart.
  auto horizontal = [&](int x0, int x1, int weight) {
    if (weight == 1) image.fill(x0, cy, x1, cy + 2, colour);
    if (weight == 2) {
      image.fill(x0, cy - 2, x1, cy - 1, colour);
      image.fill(x0, cy + 2, x1, cy + 3, colour);
    }
  };
  auto vertical = [&](int y0, int y1, int weight) {
    if (weight == 1) image.fill(cx, y0, cx + 2, y1, colour);
    if (weight == 2) {
      image.fill(cx - 2, y0, cx - 1, y1, colour);
      image.fill(cx + 2, y0, cx + 3, y1, colour);
    }
  };
  // How far the arms run across the middle depends on the lines they cross. The left arm ends on
  // column 5 at a single upright, but goes on to column 6 at a double one to touch its farther
  // stroke.
  const int reachX = (w[2] == 2 || w[3] == 2) ? 3 : 2;
  const int reachY = (w[0] == 2 || w[1] == 2) ? 3 : 2;
  horizontal(x, cx + reachX, w[0]);
  horizontal(cx - reachX + 2, x + kCellWidth, w[1]);
  vertical(y, cy + reachY, w[2]);
  vertical(cy - reachY + 2, y + kCellHeight, w[3]);
}

// Returns true when the glyph was drawn here; false tells main to take it from the font.
bool DrawShape(Image& image, int x, int y, char32_t glyph, Rgb fg) {
  switch (glyph) {
    case U'█': image.fill(x, y, x + kCellWidth, y + kCellHeight, fg); return true;
    case U'▀': image.fill(x, y, x + kCellWidth, y + kCellHeight / 2, fg); return true;
    case U'▄': image.fill(x, y + kCellHeight / 2, x + kCellWidth, y + kCellHeight, fg); return true;
    case U'▌': image.fill(x, y, x + kCellWidth / 2, y + kCellHeight, fg); return true;
    case U'▐': image.fill(x + kCellWidth / 2, y, x + kCellWidth, y + kCellHeight, fg); return true;
    case U'░':
    case U'▒':
    case U'▓': {
      // The shades as dot patterns of a quarter, a half and three quarters.
      for (int py = 0; py < kCellHeight; ++py)
        for (int px = 0; px < kCellWidth; ++px) {
          // The tests keep one, two or three pixels of every 2 by 2 square. Pixels that are off
          // keep the background already painted.
          const bool on = glyph == U'░'   ? (px % 2 == 0 && py % 2 == 0)
                          : glyph == U'▒' ? ((px + py) % 2 == 0)
                                          : !(px % 2 == 1 && py % 2 == 1);
          if (on) image.fill(x + px, y + py, x + px + 1, y + py + 1, fg);
        }
      return true;
    }
    default: break;
  }
  const auto& lines = BoxLines();
  if (const auto it = lines.find(glyph); it != lines.end()) {
    DrawBox(image, x, y, it->second, fg);
    return true;
  }
  return false;
}

}  // namespace

// Parses the capture into cells, paints them one by one and writes the finished PNG. The picture
// goes to standard output, so messages must go to standard error. The exit code is 2 for a wrong
// argument count and 1 for a font that does not load.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: screenshot-png FONT.ttf COLUMNS ROWS < capture > picture.png\n");
    return 2;
  }
  const int columns = std::stoi(argv[2]);
  const int rows = std::stoi(argv[3]);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string capture((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const auto grid = ParseCapture(capture, columns, rows);

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
    std::fprintf(stderr, "screenshot-png: cannot load font %s\n", argv[1]);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, kFontPixels);

  Image image(columns * kCellWidth, rows * kCellHeight);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const int x = column * kCellWidth;
      const int y = row * kCellHeight;
      // The background must come first, because blend mixes the glyph's edges with the colour
      // already there.
      image.fill(x, y, x + kCellWidth, y + kCellHeight, cell.bg);
      // Shapes are tried before the font, whose own versions might not fill the cell. A character
      // the font cannot load leaves just its background.
      if (cell.glyph == U' ' || DrawShape(image, x, y, cell.glyph, cell.fg)) continue;
      if (FT_Load_Char(face, cell.glyph, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      // The advance is in 64ths of a pixel, hence the shift by 6. Centring an advance of 8 in the
      // 10-pixel cell adds 1 pixel on the left.
      const int left = x + slot->bitmap_left + (kCellWidth - static_cast<int>(slot->advance.x >> 6)) / 2;
      // bitmap_top is the height of the bitmap's top edge above the baseline, so a glyph 11 pixels
      // tall above it starts at row 4 of the cell.
      const int top = y + kBaseline - slot->bitmap_top;
      // Bitmap rows lie pitch bytes apart, which can be more than the width. Each byte is a
      // coverage from 0 to 255, the range blend expects.
      for (unsigned by = 0; by < slot->bitmap.rows; ++by)
        for (unsigned bx = 0; bx < slot->bitmap.width; ++bx)
          image.blend(left + static_cast<int>(bx), top + static_cast<int>(by), cell.fg,
                      slot->bitmap.buffer[by * static_cast<unsigned>(slot->bitmap.pitch) + bx]);
    }
  }
  const std::string png = image.png();
  std::fwrite(png.data(), 1, png.size(), stdout);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
