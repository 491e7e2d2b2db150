// The content build's own tools: the page font from a console font, and stroke files from
// animation paths.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string bin = std::string(FM_BINARY_DIR) + "/src/tools";

int run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A PSF2 font of 128 glyphs: glyph g has every row equal to g, so a glyph's origin shows in the
// output. Its Unicode table maps glyph g to code point g, except that glyph 100 stands for the
// right arrow (U+2192), glyph 120 for both 'x' and 'd', and glyph 122 carries the down arrow
// (U+2193) only inside a sequence.
std::vector<uint8_t> psf2_font() {
  std::vector<uint8_t> b;
  put32(b, 0x864AB572u);
  put32(b, 0);    // version
  put32(b, 32);   // header size
  put32(b, 1);    // flags: a Unicode table follows
  put32(b, 128);  // glyphs
  put32(b, 8);    // bytes a glyph
  put32(b, 8);    // height
  put32(b, 8);    // width
  for (int g = 0; g < 128; ++g)
    for (int r = 0; r < 8; ++r) b.push_back(static_cast<uint8_t>(g));
  for (int g = 0; g < 128; ++g) {
    if (g == 100) {
      b.insert(b.end(), {0xE2, 0x86, 0x92});  // U+2192 in UTF-8
    } else if (g == 120) {
      b.insert(b.end(), {'x', 'd'});
    } else if (g == 122) {
      b.insert(b.end(), {'z', 0xFE, 0xE2, 0x86, 0x93});  // a sequence holding U+2193 is no mapping
    } else {
      b.push_back(static_cast<uint8_t>(g));
    }
    b.push_back(0xFF);
  }
  return b;
}

TEST(FontGen, InvertsIntoEightPlanesByUnicode) {
  test_support::TempDir dir;
  write_file(dir.path() / "in.psf", psf2_font());
  ASSERT_EQ(run(bin + "/fontgen/fm-fontgen " + (dir.path() / "in.psf").string() + " " +
                (dir.path() / "out.fnt").string()),
            0);
  const auto fnt = read_file(dir.path() / "out.fnt");
  ASSERT_EQ(fnt.size(), 1024u);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(fnt[r * 128 + 'A'], static_cast<uint8_t>(~'A')) << "row " << r;
    EXPECT_EQ(fnt[r * 128 + 'd'], static_cast<uint8_t>(~120)) << "'d' comes from its mapping";
    EXPECT_EQ(fnt[r * 128 + 2], static_cast<uint8_t>(~100)) << "code 2 is the right arrow";
    EXPECT_EQ(fnt[r * 128 + 4], 0xFF) << "the down arrow has no glyph of its own";
    EXPECT_EQ(fnt[r * 128 + 0], 0xFF) << "code 0 ends a text and stays blank (paper)";
    EXPECT_EQ(fnt[r * 128 + 10], 0xFF) << "code 10 ends a line and stays blank";
  }
}

TEST(FontGen, RefusesFontsItCannotUse) {
  test_support::TempDir dir;
  auto font = psf2_font();
  font[24] = 16;  // 16 pixels high
  write_file(dir.path() / "tall.psf", font);
  write_file(dir.path() / "junk.psf", {1, 2, 3, 4});
  EXPECT_EQ(run(bin + "/fontgen/fm-fontgen " + (dir.path() / "tall.psf").string() + " " +
                (dir.path() / "a.fnt").string()),
            1);
  EXPECT_EQ(run(bin + "/fontgen/fm-fontgen " + (dir.path() / "junk.psf").string() + " " +
                (dir.path() / "b.fnt").string()),
            1);
  EXPECT_FALSE(fs::exists(dir.path() / "a.fnt"));
}

struct StrokeCase {
  const char* name;
  const char* path;
  std::vector<uint8_t> expected;  // the whole stroke file
};

class Strokes : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(Strokes, PathBecomesStrokeFile) {
  test_support::TempDir dir;
  const StrokeCase& c = GetParam();
  std::ofstream(dir.path() / "in.path") << c.path;
  ASSERT_EQ(run(bin + "/strokes/fm-strokes " + (dir.path() / "in.path").string() + " " +
                (dir.path() / "out.stk").string()),
            0);
  EXPECT_EQ(read_file(dir.path() / "out.stk"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Strokes,
    ::testing::Values(
        // A point: one stroke; x is stored in units of two pixels.
        StrokeCase{"point", "M 4 -3\n", {1, 0, 0, 0, 2, 0xFD, 1, 1}},
        // A vertical line of 2-pixel strokes down three pixels, one stroke a new position.
        StrokeCase{"line", "size 2\nM 0 0\nL 0 3\n", {4, 0, 0, 0, 0, 0, 2, 1, 0, 1,
                                                      2, 1, 0, 2, 2, 1, 0, 3, 2, 1}},
        // Horizontal strokes that erase; a comment and a blank line are skipped.
        StrokeCase{"paper", "# erase\nhorizontal\n\npaper\nM -2 1\n", {1, 0, 1, 0, 0xFF, 1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrokesErrors, RefusesBadPaths) {
  test_support::TempDir dir;
  std::ofstream(dir.path() / "far.path") << "M 300 0\n";   // beyond a signed byte of 2 pixels
  std::ofstream(dir.path() / "word.path") << "M 1 two\n";  // not a number
  std::ofstream(dir.path() / "verb.path") << "Z\n";        // unknown command
  for (const char* name : {"far", "word", "verb"}) {
    EXPECT_EQ(
        run(bin + "/strokes/fm-strokes " + (dir.path() / (std::string(name) + ".path")).string() +
            " " + (dir.path() / "out.stk").string()),
        1)
        << name;
  }
}

}  // namespace
