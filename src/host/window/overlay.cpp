#include "host/window/overlay.h"

#include <algorithm>

#include "host/keys/key_help.h"
#include "host/render/cp437.h"
#include "host/render/font.h"

namespace window {
namespace {

using render::Rgb;

constexpr Rgb notice_ground{0x20, 0x20, 0x20};
constexpr Rgb list_ground{0x00, 0x00, 0x55};
constexpr Rgb text_colour{0xFF, 0xFF, 0xFF};
constexpr Rgb key_colour{0xFF, 0xFF, 0x55};
constexpr Rgb heading_colour{0x55, 0xFF, 0xFF};
constexpr Rgb border_colour{0xAA, 0xAA, 0xAA};

constexpr int glyph_width = render::cell_width;
constexpr int glyph_height = render::cell_height;
constexpr int notice_line = 60;  // characters a notice line is sized for
constexpr int notice_lines = 4;  // at most; the rest of a longer text is left out
constexpr int key_column = 16;   // the key names' column in the key list
constexpr int key_text_width = 60;

// One line of a panel: code page 437 text, its first `accent_columns` in `accent`.
struct Line {
  std::string text;
  int accent_columns = 0;
  Rgb accent = text_colour;
};

void fill(render::Image& image, int x, int y, int w, int h, Rgb c) {
  for (int row = std::max(0, y); row < std::min(image.height, y + h); ++row) {
    for (int col = std::max(0, x); col < std::min(image.width, x + w); ++col) {
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(row) * image.width + col) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
}

void draw_glyph(render::Image& image, int x, int y, uint8_t code, int scale, Rgb c) {
  const uint8_t* glyph = render::cp437_glyph(code);
  for (int line = 0; line < glyph_height; ++line) {
    for (int bit = 0; bit < glyph_width; ++bit) {
      if (glyph[line] & (0x80 >> bit))
        fill(image, x + bit * scale, y + line * scale, scale, scale, c);
    }
  }
}

// The lines on a ground with a border: half a character cell of room above and below the text,
// one cell left and right, all at `scale`.
render::Image draw_panel(const std::vector<Line>& lines, int columns, int scale, Rgb ground) {
  render::Image image;
  image.width = (columns + 2) * glyph_width * scale;
  image.height = (static_cast<int>(lines.size()) * glyph_height + glyph_height) * scale;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0);
  fill(image, 0, 0, image.width, image.height, border_colour);
  fill(image, scale, scale, image.width - 2 * scale, image.height - 2 * scale, ground);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const Line& line = lines[row];
    const int y = (static_cast<int>(row) * glyph_height + glyph_height / 2) * scale;
    for (std::size_t col = 0; col < line.text.size(); ++col) {
      const int x = (static_cast<int>(col) + 1) * glyph_width * scale;
      const Rgb c = static_cast<int>(col) < line.accent_columns ? line.accent : text_colour;
      draw_glyph(image, x, y, static_cast<uint8_t>(line.text[col]), scale, c);
    }
  }
  return image;
}

// Text wrapped into lines of at most `width` characters at its blanks; a longer word is cut.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> out;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    while (line.size() > width) {
      out.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

int columns_of(const std::vector<Line>& lines) {
  std::size_t columns = 0;
  for (const Line& l : lines) columns = std::max(columns, l.text.size());
  return static_cast<int>(columns);
}

std::vector<Line> key_list() {
  std::vector<Line> lines;
  auto section = [&lines](const char* heading, std::span<const hostkeys::KeyHelp> keys) {
    lines.push_back({heading, static_cast<int>(std::string(heading).size()), heading_colour});
    for (const auto& k : keys) {
      const std::vector<std::string> text = wrap(render::cp437_from_utf8(k.does), key_text_width);
      for (std::size_t i = 0; i < text.size(); ++i) {
        std::string name = i == 0 ? render::cp437_from_utf8(k.keys) : std::string();
        name.resize(key_column, ' ');
        lines.push_back({name + text[i], key_column, key_colour});
      }
    }
  };
  section("Keys of Fore Mentor", hostkeys::program_keys());
  lines.push_back({});
  section("Keys of the window", hostkeys::window_keys());
  lines.push_back({});
  lines.push_back({"Any key closes this list."});
  return lines;
}

}  // namespace

Panel notice_panel(const std::string& text, const scale::Placement& picture) {
  const int scale = std::clamp(std::min(picture.width / ((notice_line + 2) * glyph_width),
                                        picture.height / (glyph_height * 12)),
                               1, 4);
  const int width =
      std::max(8, picture.width / (glyph_width * scale) - 4);  // a cell of room to each side
  std::vector<Line> lines;
  for (const std::string& l :
       wrap(render::cp437_from_utf8(text), static_cast<std::size_t>(width))) {
    if (lines.size() == notice_lines) break;
    lines.push_back({l});
  }
  Panel p;
  p.image = draw_panel(lines, columns_of(lines), scale, notice_ground);
  p.x = picture.x + (picture.width - p.image.width) / 2;
  p.y = picture.y + picture.height - p.image.height - glyph_height / 2 * scale;
  return p;
}

std::vector<std::string> key_list_lines() {
  std::vector<std::string> out;
  for (const Line& l : key_list()) out.push_back(l.text);
  return out;
}

Panel keys_panel(const scale::Placement& picture) {
  const std::vector<Line> lines = key_list();
  const int columns = columns_of(lines);
  const int cell_w = (columns + 2) * glyph_width;
  const int cell_h = (static_cast<int>(lines.size()) + 1) * glyph_height;
  const int scale = std::max(1, std::min(picture.width / cell_w, picture.height / cell_h));
  Panel p;
  p.image = draw_panel(lines, columns, scale, list_ground);
  p.x = picture.x + (picture.width - p.image.width) / 2;
  p.y = picture.y + std::max(0, (picture.height - p.image.height) / 2);
  return p;
}

void paste(const Panel& panel, std::vector<uint32_t>& picture, int width, int height) {
  const render::Image& im = panel.image;
  for (int row = std::max(0, -panel.y); row < im.height && panel.y + row < height; ++row) {
    for (int col = std::max(0, -panel.x); col < im.width && panel.x + col < width; ++col) {
      const render::Rgb c = im.at(col, row);
      picture[static_cast<std::size_t>(panel.y + row) * width + panel.x + col] =
          static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
    }
  }
}

}  // namespace window
