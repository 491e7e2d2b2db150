#include "host/render/render.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/render/cp437.h"
#include "host/render/font.h"
#include "host/shot/shot.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

using render::Rgb;

struct Screen {
  pc::Machine machine{pc::MachineConfig{}};
  pc::MachineScope scope{machine};

  void cell(int col, int row, uint8_t ch, uint8_t attr) {
    uint8_t* p = machine.display_memory() + machine.text_base() + (row * 80 + col) * 2;
    p[0] = ch;
    p[1] = attr;
  }
  void hide_cursor() { pc::video_set_cursor_shape(0x20, 0); }
};

const Rgb& colour(int n) { return render::pc_palette()[n]; }

// The first lit pixel of a glyph, as (x, y) in its cell.
std::pair<int, int> first_ink(uint8_t code) {
  const uint8_t* g = render::cp437_glyph(code);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      if (g[y] & (0x80 >> x)) return {x, y};
  return {-1, -1};
}

TEST(Render, TextCellShowsGlyphInItsColours) {
  Screen s;
  s.hide_cursor();
  s.cell(5, 2, 'A', 0x1E);  // yellow on blue
  render::Image img = render::render_screen(s.machine);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 400);
  const uint8_t* g = render::cp437_glyph('A');
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = g[y] & (0x80 >> x);
      lit += on;
      EXPECT_EQ(img.at(5 * 8 + x, 2 * 16 + y), on ? colour(14) : colour(1)) << x << "," << y;
    }
  }
  EXPECT_GT(lit, 10);
  // A neighbouring cell keeps the cleared screen's light grey on black blank.
  EXPECT_EQ(img.at(6 * 8 + 3, 2 * 16 + 8), colour(0));
}

TEST(Render, BlinkBitGivesBlinkOrBrightBackground) {
  Screen s;
  s.hide_cursor();
  s.cell(0, 0, 0xDB, 0x9F);  // full block: every pixel is foreground
  s.cell(1, 0, ' ', 0x9F);   // space: every pixel is background
  s.machine.video().blink = true;
  render::Image on = render::render_screen(s.machine);
  EXPECT_EQ(on.at(3, 3), colour(15)) << "blinking text is shown in its visible phase";
  EXPECT_EQ(on.at(8 + 3, 3), colour(1));
  s.machine.video().blink = false;
  render::Image off = render::render_screen(s.machine);
  EXPECT_EQ(off.at(8 + 3, 3), colour(9));
}

TEST(Render, MonochromeModes) {
  Screen s;
  pc::video_set_mode(7);
  s.hide_cursor();
  s.cell(0, 0, ' ', 0x70);   // reverse
  s.cell(1, 0, 0xDB, 0x07);  // normal
  s.cell(2, 0, 0xDB, 0x0F);  // bright
  s.cell(3, 0, ' ', 0x01);   // underline
  s.cell(4, 0, 0xDB, 0x00);  // invisible
  render::Image img = render::render_screen(s.machine);
  EXPECT_EQ(img.at(2, 2), render::mono_normal);
  EXPECT_EQ(img.at(8 + 2, 2), render::mono_normal);
  EXPECT_EQ(img.at(16 + 2, 2), render::mono_bright);
  EXPECT_EQ(img.at(24 + 2, 14), render::mono_normal);
  EXPECT_EQ(img.at(24 + 2, 8), colour(0));
  EXPECT_EQ(img.at(32 + 2, 8), colour(0));

  pc::video_set_mode(2);
  s.hide_cursor();
  s.cell(0, 0, ' ', 0x40);  // red background as a grey
  render::Image grey = render::render_screen(s.machine);
  Rgb c = grey.at(2, 2);
  EXPECT_EQ(c.r, c.g);
  EXPECT_EQ(c.g, c.b);
  EXPECT_EQ(c, render::grey_of(colour(4)));
}

struct CursorCase {
  uint8_t start, end;
  int first, last;  // scan lines of the 16-line cell, -1 for hidden
};

class CursorShape : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorShape, DrawnByItsShape) {
  const CursorCase& c = GetParam();
  Screen s;
  pc::video_set_cursor_shape(c.start, c.end);
  s.machine.bios_data()[0x50] = 10;  // column
  s.machine.bios_data()[0x51] = 4;   // row
  s.cell(10, 4, ' ', 0x07);
  render::Image img = render::render_screen(s.machine);
  for (int line = 0; line < 16; ++line) {
    bool cursor = line >= c.first && line <= c.last;
    EXPECT_EQ(img.at(10 * 8 + 4, 4 * 16 + line), cursor ? colour(7) : colour(0)) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Render, CursorShape,
                         ::testing::Values(CursorCase{6, 7, 12, 15}, CursorCase{0, 7, 0, 15},
                                           CursorCase{0x20, 0, -1, -1},
                                           CursorCase{0x1F, 0, -1, -1}),
                         [](const auto& info) { return "Shape" + std::to_string(info.index); });

// Double-line box pieces: which sides of the cell a double line reaches.
struct BoxCase {
  uint8_t code;
  bool top, bottom, left, right;
};

class BoxDrawing : public ::testing::TestWithParam<BoxCase> {};

int runs(const std::vector<bool>& bits) {
  int n = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) n += bits[i] && (i == 0 || !bits[i - 1]);
  return n;
}

TEST_P(BoxDrawing, DoubleLinesReachTheRightEdges) {
  const BoxCase& c = GetParam();
  const uint8_t* g = render::cp437_glyph(c.code);
  std::vector<bool> top, bottom, left, right;
  for (int x = 0; x < 8; ++x) {
    top.push_back(g[0] & (0x80 >> x));
    bottom.push_back(g[15] & (0x80 >> x));
  }
  for (int y = 0; y < 16; ++y) {
    left.push_back(g[y] & 0x80);
    right.push_back(g[y] & 0x01);
  }
  EXPECT_EQ(runs(top), c.top ? 2 : 0);
  EXPECT_EQ(runs(bottom), c.bottom ? 2 : 0);
  EXPECT_EQ(runs(left), c.left ? 2 : 0);
  EXPECT_EQ(runs(right), c.right ? 2 : 0);
  if (c.top && c.bottom) {
    EXPECT_EQ(g[0], g[15]) << "vertical lines run straight through";
  }
}

INSTANTIATE_TEST_SUITE_P(Render, BoxDrawing,
                         ::testing::Values(BoxCase{0xB9, true, true, true, false},
                                           BoxCase{0xBA, true, true, false, false},
                                           BoxCase{0xBB, false, true, true, false},
                                           BoxCase{0xBC, true, false, true, false},
                                           BoxCase{0xC8, true, false, false, true},
                                           BoxCase{0xC9, false, true, false, true},
                                           BoxCase{0xCC, true, true, false, true},
                                           BoxCase{0xCD, false, false, true, true}));

TEST(Render, FontHasEveryPrintableCharacter) {
  for (int code = 1; code < 256; ++code) {
    if (code == 0x20 || code == 0xFF) continue;  // the two blanks
    EXPECT_NE(first_ink(static_cast<uint8_t>(code)).first, -1) << "code " << code;
  }
  EXPECT_EQ(first_ink(0).first, -1);
  EXPECT_EQ(first_ink(' ').first, -1);
}

TEST(Render, CgaPageReadsTwoBanksInPaperColour) {
  Screen s;
  pc::video_set_mode(6);
  s.machine.video().colour_select = 0x0E;
  uint8_t* mem = s.machine.display_memory();
  mem[0x8000 + 0x2000 + 0] = 0x80;             // y 1: bank 1, row 0, x 0
  mem[0x8000 + 80 * 1 + 2] = 0x01;             // y 2: bank 0, row 1, x 23
  mem[0x8000 + 0x2000 + 80 * 99 + 79] = 0x01;  // y 199, x 639
  render::Image img = render::render_screen(s.machine);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 200);
  EXPECT_EQ(img.at(0, 1), colour(14));
  EXPECT_EQ(img.at(23, 2), colour(14));
  EXPECT_EQ(img.at(639, 199), colour(14));
  EXPECT_EQ(img.at(0, 0), colour(0));
  EXPECT_EQ(img.at(1, 1), colour(0));
  EXPECT_EQ(img.at(22, 2), colour(0));
  EXPECT_EQ(img.at(23, 3), colour(0));
}

TEST(Render, HerculesPageReadsFourBanks) {
  Screen s;
  s.machine.video().hercules_graphics = true;
  uint8_t* mem = s.machine.display_memory();
  mem[0x2000 * 3 + 90 * 2 + 1] = 0x40;    // y 11 (bank 3, row 2), x 9
  mem[0x2000 * 3 + 90 * 86 + 89] = 0x01;  // y 347, x 719
  render::Image img = render::render_screen(s.machine);
  ASSERT_EQ(img.width, 720);
  ASSERT_EQ(img.height, 348);
  EXPECT_EQ(img.at(9, 11), render::hercules_lit);
  EXPECT_EQ(img.at(719, 347), render::hercules_lit);
  EXPECT_EQ(img.at(8, 11), colour(0));
  EXPECT_EQ(img.at(9, 10), colour(0));
  EXPECT_EQ(img.at(9, 12), colour(0));
}

TEST(Render, PbmMarksInkBlack) {
  Screen s;
  pc::video_set_mode(6);
  uint8_t* mem = s.machine.display_memory();
  mem[0x8000 + 0x2000] = 0xF0;  // y 1: left four pixels paper
  std::vector<uint8_t> pbm = render::pbm_shot(s.machine);
  const std::string header = "P4\n640 200\n";
  ASSERT_EQ(pbm.size(), header.size() + 80 * 200);
  EXPECT_EQ(std::string(pbm.begin(), pbm.begin() + header.size()), header);
  const uint8_t* rows = pbm.data() + header.size();
  EXPECT_EQ(rows[0], 0xFF);   // y 0: all ink
  EXPECT_EQ(rows[80], 0x0F);  // y 1: paper is white (0) in the PBM
  EXPECT_EQ(rows[80 + 1], 0xFF);

  s.machine.video().hercules_graphics = true;
  mem[0x2000 * 2 + 90] = 0x81;  // y 6
  pbm = render::pbm_shot(s.machine);
  const std::string herc = "P4\n720 348\n";
  ASSERT_EQ(pbm.size(), herc.size() + 90 * 348);
  EXPECT_EQ(pbm[herc.size() + 6 * 90], 0x7E);

  pc::video_set_mode(3);
  EXPECT_TRUE(render::pbm_shot(s.machine).empty());
}

TEST(Render, TextShotIsUtf8AndAttributesHex) {
  Screen s;
  s.cell(0, 0, 0xC9, 0x1F);
  s.cell(1, 0, 0xCD, 0x1F);
  s.cell(2, 0, 'x', 0xA0);
  s.cell(3, 0, 0, 0x07);
  s.cell(79, 24, 0xE1, 0x70);
  std::string txt = render::text_shot(s.machine);
  std::istringstream lines(txt);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    if (n == 0) {
      EXPECT_EQ(line.substr(0, 8), "\u2554\u2550x ");
    }
    if (n == 24) {
      EXPECT_EQ(line.substr(line.size() - 2), "\u00DF");
    }
    ++n;
  }
  EXPECT_EQ(n, 25);
  EXPECT_EQ(txt.back(), '\n');
  std::string attr = render::attr_shot(s.machine);
  ASSERT_EQ(attr.size(), 25u * 161);
  EXPECT_EQ(attr.substr(0, 10), "1F1FA00707");
  EXPECT_EQ(attr.substr(24 * 161 + 158, 3), "70\n");
}

TEST(Render, WriteShotWritesFilesForTheMode) {
  test_support::TempDir dir;
  Screen s;
  ASSERT_TRUE(render::write_shot(s.machine, dir.path() / "shots", "menu"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots/menu.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shots/menu.attr"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "shots/menu.pbm"));
  std::ifstream png(dir.path() / "shots/menu.png", std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  pc::video_set_mode(6);
  ASSERT_TRUE(render::write_shot(s.machine, dir.path(), "page"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "page.pbm"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "page.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "page.txt"));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "page.pbm"), 11u + 16000);
}

// A shot in a shared folder: a link of a shot's name is replaced, never followed, and a second
// name of another file is replaced, never written into; nothing is left beside the shots.
TEST(Render, AShotReplacesALinkOrASecondNameAndNeverWritesThroughIt) {
  namespace fs = std::filesystem;
  test_support::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  std::ofstream(dir.path() / "CANARY") << "canary";
  std::ofstream(dir.path() / "OTHER") << "other";
  fs::create_symlink(dir.path() / "CANARY", out / "menu.png");
  fs::create_symlink(dir.path() / "NEW", out / "menu.attr");  // dangling
  fs::create_hard_link(dir.path() / "OTHER", out / "menu.txt");
  Screen s;
  ASSERT_TRUE(render::write_shot(s.machine, out, "menu"));
  const auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(text(dir.path() / "CANARY"), "canary");
  EXPECT_EQ(text(dir.path() / "OTHER"), "other");
  EXPECT_FALSE(fs::exists(dir.path() / "NEW"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(out)) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(e.path()))) << e.path();
    EXPECT_EQ(fs::hard_link_count(e.path()), 1u) << e.path();
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"menu.attr", "menu.png", "menu.txt"}));
  EXPECT_EQ(text(out / "menu.txt"), render::text_shot(s.machine));
}

// A picture of `width` x `height` pixels in `colours` colours, each pixel's from a mix of its
// place.
render::Image picture(int width, int height, int colours) {
  render::Image img{width, height,
                    std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int i = 0; i < width * height; ++i) {
    const int c = (i * 7 + i / width * 3) % colours;
    img.pixels[i * 3] = static_cast<uint8_t>(c * 15);
    img.pixels[i * 3 + 1] = static_cast<uint8_t>(255 - c);
    img.pixels[i * 3 + 2] = static_cast<uint8_t>(c * 5 % 256);
  }
  return img;
}

std::optional<render::Image> read_png(const std::filesystem::path& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  render::Image img{static_cast<int>(png.width), static_cast<int>(png.height),
                    std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) return std::nullopt;
  return img;
}

TEST(Render, PngShotsKeepEveryPixelWhateverTheEncoding) {
  test_support::TempDir dir;
  Screen s;
  s.cell(0, 0, 'A', 0x1F);
  s.cell(1, 0, 0xDB, 0x4E);
  const struct {
    const char* what;
    render::Image image;
  } pictures[] = {
      {"a text screen", render::render_screen(s.machine)},
      {"two colours, an odd width", picture(13, 5, 2)},
      {"three colours", picture(641, 3, 3)},
      {"sixteen colours", picture(27, 9, 16)},
      {"seventeen colours: RGB", picture(19, 4, 17)},
  };
  const render::PngEncoding encodings[] = {{}, {false, 6, true}, {true, 9, true}};
  for (const auto& p : pictures) {
    for (const auto& e : encodings) {
      SCOPED_TRACE(std::string(p.what) + (e.palette ? ", palette" : ", RGB") + " level " +
                   std::to_string(e.level));
      const auto file = dir.path() / "shot.png";
      ASSERT_TRUE(render::write_png(p.image, file, e));
      const auto back = read_png(file);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->width, p.image.width);
      EXPECT_EQ(back->height, p.image.height);
      EXPECT_EQ(back->pixels, p.image.pixels);
    }
  }
}

TEST(Render, SignatureFollowsTheScreen) {
  Screen s;
  uint64_t a = render::screen_signature(s.machine);
  EXPECT_EQ(a, render::screen_signature(s.machine));
  s.cell(40, 12, 'Q', 0x07);
  uint64_t b = render::screen_signature(s.machine);
  EXPECT_NE(a, b);
  s.machine.video().blink = false;
  EXPECT_NE(b, render::screen_signature(s.machine));
}

TEST(Render, Cp437MapsToUnicode) {
  EXPECT_EQ(render::cp437_to_unicode('A'), U'A');
  EXPECT_EQ(render::cp437_to_unicode(0xBA), U'\u2551');
  EXPECT_EQ(render::cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(render::cp437_to_unicode(0x00), U' ');
  std::string s;
  render::append_cp437_utf8(s, 0xCD);
  EXPECT_EQ(s, "\xE2\x95\x90");
}

TEST(Render, RowsChangedAreTheRowsThatDiffer) {
  render::Image a{4, 6, std::vector<uint8_t>(4 * 6 * 3, 0)};
  render::Image b = a;
  EXPECT_EQ(render::rows_changed(a, b).first, render::rows_changed(a, b).second)
      << "equal pictures";
  b.pixels[(2 * 4 + 1) * 3] = 9;      // row 2
  b.pixels[(4 * 4 + 3) * 3 + 2] = 9;  // row 4
  EXPECT_EQ(render::rows_changed(a, b), (std::pair{2, 5}));
  render::Image taller{4, 7, std::vector<uint8_t>(4 * 7 * 3, 0)};
  EXPECT_EQ(render::rows_changed(a, taller), (std::pair{0, 7})) << "another size: every row";
}

}  // namespace
