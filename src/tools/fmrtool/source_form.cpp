#include "tools/fmrtool/source_form.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "document/info_block.h"
#include "tools/art/svg_raster.h"
#include "tools/fmrtool/bitmap.h"

namespace fmrtool {

namespace {

constexpr uint8_t emphasis_bit = 0x80;
constexpr int source_version = 1;

// ---------------------------------------------------------------- reading

struct Failure {
  std::string what;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// \xNN at s[i] (s[i] is the backslash); the byte, with i moved past it.
uint8_t hex_escape(const std::string& s, std::size_t& i) {
  if (i + 3 >= s.size()) throw Failure{"\\x needs two hex digits"};
  const int hi = hex_digit(s[i + 2]), lo = hex_digit(s[i + 3]);
  if (hi < 0 || lo < 0) throw Failure{"\\x needs two hex digits"};
  i += 4;
  return static_cast<uint8_t>(hi * 16 + lo);
}

void check_printable(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u < 32 || u > 126) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "byte 0x%02X is not printable ASCII; write \\x%02X", u, u);
    throw Failure{buf};
  }
}

// Splits a line into tokens: quoted strings (with escapes) or runs of non-blank characters.
class Tokens {
 public:
  explicit Tokens(const std::string& s) : s_(s) {}
  bool done() {
    skip();
    return pos_ >= s_.size();
  }
  std::string rest() {
    skip();
    std::string r = trim(s_.substr(pos_));
    pos_ = s_.size();
    if (!r.empty() && r[0] == '"') {
      Tokens t(r);
      std::string v = t.next("value");
      if (!t.done()) throw Failure{"text after the closing quote"};
      return v;
    }
    for (char c : r) check_printable(c);
    return r;
  }
  std::string next(const char* what) {
    skip();
    if (pos_ >= s_.size()) throw Failure{std::string("missing ") + what};
    if (s_[pos_] != '"') {
      const std::size_t b = pos_;
      while (pos_ < s_.size() && !is_blank(s_[pos_])) check_printable(s_[pos_++]);
      return s_.substr(b, pos_ - b);
    }
    std::string out;
    std::size_t i = pos_ + 1;
    for (;;) {
      if (i >= s_.size()) throw Failure{"quoted string not closed"};
      const char c = s_[i];
      if (c == '"') {
        ++i;
        break;
      }
      if (c == '\\') {
        if (i + 1 >= s_.size()) throw Failure{"quoted string not closed"};
        const char e = s_[i + 1];
        if (e == '"' || e == '\\') {
          out += e;
          i += 2;
        } else if (e == 'n') {
          out += '\n';
          i += 2;
        } else if (e == 'x') {
          out += static_cast<char>(hex_escape(s_, i));
        } else {
          throw Failure{std::string("unknown escape \\") + e};
        }
        continue;
      }
      check_printable(c);
      out += c;
      ++i;
    }
    if (i < s_.size() && !is_blank(s_[i])) throw Failure{"text right after the closing quote"};
    pos_ = i;
    return out;
  }
  long number(const char* what, long low, long high) {
    const std::string t = next(what);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int base = 10;
    if (t.size() > i + 1 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    if (i >= t.size()) throw Failure{std::string(what) + ": \"" + t + "\" is not a number"};
    long v = 0;
    for (; i < t.size(); ++i) {
      const int d = base == 16 ? hex_digit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
      if (d < 0) throw Failure{std::string(what) + ": \"" + t + "\" is not a number"};
      v = v * base + d;
      if (v > 1000000) break;
    }
    if (negative) v = -v;
    if (v < low || v > high) {
      throw Failure{std::string(what) + " must be " + std::to_string(low) + " to " +
                    std::to_string(high)};
    }
    return v;
  }

 private:
  void skip() {
    while (pos_ < s_.size() && is_blank(s_[pos_])) ++pos_;
  }
  const std::string& s_;
  std::size_t pos_ = 0;
};

// Key-value pairs of a frame or picture line; each key once.
class Pairs {
 public:
  Pairs(Tokens& t, const std::map<std::string, int>& arity) {
    while (!t.done()) {
      const std::string key = t.next("key");
      auto it = arity.find(key);
      if (it == arity.end()) throw Failure{"unknown key \"" + key + "\""};
      if (values_.count(key)) throw Failure{"\"" + key + "\" given twice"};
      auto& v = values_[key];
      for (int i = 0; i < it->second; ++i) v.push_back(t.next(key.c_str()));
    }
  }
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  long number(const std::string& key, long low, long high, int index = 0) const {
    auto it = values_.find(key);
    if (it == values_.end()) throw Failure{"missing \"" + key + "\""};
    Tokens t(it->second[static_cast<std::size_t>(index)]);
    return t.number(key.c_str(), low, high);
  }
  long number_or(const std::string& key, long fallback, long low, long high) const {
    return has(key) ? number(key, low, high) : fallback;
  }
  std::string text(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) throw Failure{"missing \"" + key + "\""};
    return it->second[0];
  }

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

int16_t to16(long v) { return static_cast<int16_t>(v); }
void check16(long v, const char* what) {
  if (v < -32768 || v > 32767) throw Failure{std::string(what) + " lies outside -32768 to 32767"};
}

struct StoryText {
  std::string bytes;
  bool emphasis = false;
  bool joined = false;  // the last text line ended in a continuation
  bool any = false;     // a text line was seen
  int emphasis_line = 0;
};

void add_text_line(StoryText& st, const std::string& content, int line) {
  if (st.any && !st.joined) st.bytes += static_cast<char>(10 | (st.emphasis ? emphasis_bit : 0));
  st.any = true;
  st.joined = false;
  for (std::size_t i = 0; i < content.size();) {
    const char c = content[i];
    if (c == '*') {
      st.emphasis = !st.emphasis;
      if (st.emphasis) st.emphasis_line = line;
      ++i;
      continue;
    }
    uint8_t b = 0;
    if (c == '\\') {
      if (i + 1 == content.size()) {
        st.joined = true;
        break;
      }
      const char e = content[i + 1];
      if (e == '\\' || e == '*') {
        b = static_cast<uint8_t>(e);
        i += 2;
      } else if (e == 'x') {
        b = hex_escape(content, i);
      } else {
        throw Failure{std::string("unknown escape \\") + e + " (text knows \\\\ \\* \\xNN)"};
      }
    } else {
      check_printable(c);
      b = static_cast<uint8_t>(c);
      ++i;
    }
    if (st.emphasis) b |= emphasis_bit;
    if (b == 0) throw Failure{"a text cannot hold the byte 0"};
    st.bytes += static_cast<char>(b);
  }
}

struct Compiler {
  Compiler(std::filesystem::path s, Document& d) : source(std::move(s)), doc(d) {}
  std::filesystem::path source;
  Document& doc;
  InfoFields fields;
  bool info_fields_seen = false;
  bool info_raw = false;
  std::vector<uint8_t> raw;
  Story* story = nullptr;
  StoryText text;
  int story_line = 0;
  SourceLines lines;

  void finish_story() {
    if (story == nullptr) return;
    if (text.emphasis) {
      throw Failure{"emphasis opened on line " + std::to_string(text.emphasis_line) +
                    " is not closed by the end of the story"};
    }
    if (text.bytes.size() + 1 > 0xFFFF) throw Failure{"story text longer than 65534 bytes"};
    story_set_text(*story, text.bytes);
    story->capacity = static_cast<uint16_t>(text.bytes.size() + 1);
    story = nullptr;
  }

  void info_line() {
    if (info_raw) throw Failure{"no information field may go with \"info raw\""};
    info_fields_seen = true;
  }

  // The picture's bitmap: a drawing (SVG, or PNG with a width) reduced as the library's art
  // is, or a one-bit image (PBM, PNG) as it is.
  static Bitmap picture_bitmap(const Pairs& p, const std::filesystem::path& path,
                               const std::string& ext) {
    Bitmap bitmap;
    std::string why;
    if (ext == ".svg" || (ext == ".png" && p.has("width"))) {
      if (!p.has("width")) {
        throw Failure{
            "an SVG picture needs \"width\": how many page pixels wide it comes out "
            "(288 beside a lesson's text, 400 in an illustration)"};
      }
      art::Ink ink;
      if (!art::drawing_picture(path, static_cast<int>(p.number("width", 1, art::most_width)), ink,
                                why)) {
        throw Failure{path.string() + ": " + why};
      }
      bitmap.width = ink.width;
      bitmap.height = ink.height;
      bitmap.ink = std::move(ink.pixels);
      return bitmap;
    }
    if (p.has("width")) throw Failure{"\"width\" goes only with an SVG or PNG drawing"};
    if (!bitmap_read(path, bitmap, why)) throw Failure{path.string() + ": " + why};
    return bitmap;
  }

  void picture(Tokens& t) {
    Pairs p(t, {{"page", 1},
                {"left", 1},
                {"top", 1},
                {"x", 1},
                {"y", 1},
                {"image", 1},
                {"name", 1},
                {"cells", 2},
                {"image-rect", 4},
                {"row-bytes", 1},
                {"width", 1}});
    Rect rect;
    rect.left = to16(p.number("left", -32768, 32767));
    rect.top = to16(p.number("top", -32768, 32767));
    const auto page = static_cast<uint16_t>(p.number("page", 0, 65535));
    const std::filesystem::path file = p.text("image");
    auto pic = picture_new(rect, page);
    pic->x_offset = to16(p.number_or("x", 0, -32768, 32767));
    pic->y_offset = to16(p.number_or("y", 0, -32768, 32767));
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::filesystem::path path = source.parent_path() / file;
    lines.images.push_back(path);
    long width = 0, height = 0;
    if (ext == ".bin") {
      if (!p.has("row-bytes") || !p.has("image-rect")) {
        throw Failure{"an image .bin needs \"row-bytes\" and \"image-rect\""};
      }
      std::ifstream in(path, std::ios::binary);
      if (!in) throw Failure{"cannot read " + path.string()};
      pic->image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (pic->image.empty() || pic->image.size() > 0xFFFF) {
        throw Failure{path.string() + ": image data must be 1 to 65535 bytes"};
      }
      pic->row_bytes = static_cast<uint16_t>(p.number("row-bytes", 0, 65535));
      width = 8L * pic->row_bytes;
    } else {
      if (p.has("row-bytes")) throw Failure{"\"row-bytes\" goes only with an image .bin"};
      const Bitmap bitmap = picture_bitmap(p, path, ext);
      width = bitmap.width;
      height = bitmap.height;
      pic->row_bytes = static_cast<uint16_t>((bitmap.width + 7) / 8);
      pic->image = bitmap_pack(bitmap, pic->row_bytes);
      if (pic->image.size() > 0xFFFF) throw Failure{path.string() + ": image too large to store"};
      rect_set(pic->image_rect, 0, 0, static_cast<int>(width), static_cast<int>(height));
    }
    pic->image_length = static_cast<uint16_t>(pic->image.size());
    if (p.has("image-rect")) {
      pic->image_rect.top = to16(p.number("image-rect", -32768, 32767, 0));
      pic->image_rect.left = to16(p.number("image-rect", -32768, 32767, 1));
      pic->image_rect.bottom = to16(p.number("image-rect", -32768, 32767, 2));
      pic->image_rect.right = to16(p.number("image-rect", -32768, 32767, 3));
      if (ext != ".bin" && pic->image_rect.bottom != height) {
        throw Failure{"image-rect bottom must be the image's height, " + std::to_string(height)};
      }
    }
    if (ext == ".bin") height = pic->image_rect.bottom;
    long cell_w = (width + 7) / 8, cell_h = (height + 7) / 8;
    if (p.has("cells")) {
      cell_w = p.number("cells", -65535, 65535, 0);
      cell_h = p.number("cells", -65535, 65535, 1);
    }
    check16(rect.left + cell_w, "the picture's right cell edge");
    check16(rect.top + cell_h, "the picture's bottom cell edge");
    pic->rect.right = to16(rect.left + cell_w);
    pic->rect.bottom = to16(rect.top + cell_h);
    if (p.has("name")) {
      pic->name = p.text("name");
      if (pic->name.find('\0') != std::string::npos) throw Failure{"a name cannot hold byte 0"};
    } else {
      pic->name = file.stem().string();
      std::transform(pic->name.begin(), pic->name.end(), pic->name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    doc.pictures.push_back(std::move(pic));
  }

  void frame(Tokens& t) {
    if (story == nullptr) throw Failure{"\"frame\" outside a story (write \"story\" first)"};
    Pairs p(t, {{"page", 1}, {"left", 1}, {"top", 1}, {"width", 1}, {"rows", 1}});
    Rect r;
    const long left = p.number("left", -32768, 32767), top = p.number("top", -32768, 32767);
    const long width = p.number("width", -65535, 65535), rows = p.number("rows", 0, 65535);
    check16(left + width, "the frame's right edge");
    check16(top + rows, "the frame's bottom edge");
    rect_set(r, static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
             static_cast<int>(top + rows));
    auto f = frame_new(r, static_cast<uint16_t>(p.number("page", 0, 65535)));
    story->frames.push_back(std::move(f));
  }

  void line(const std::string& raw_line, int number) {
    std::string s = raw_line;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && is_blank(s[b])) ++b;
    if (b == s.size() || s[b] == '#') return;
    if (s[b] == '|') {
      if (story == nullptr) throw Failure{"text line outside a story (write \"story\" first)"};
      std::size_t c = b + 1;
      if (c < s.size() && s[c] == ' ') ++c;
      add_text_line(text, s.substr(c), number);
      return;
    }
    const std::string rest = s.substr(b);
    Tokens t(rest);
    const std::string word = t.next("directive");
    if (number_of_directives++ == 0) {
      if (word != "fmr-source") throw Failure{"the first line must be \"fmr-source 1\""};
      if (t.number("version", source_version, source_version) != source_version) return;
      if (!t.done()) throw Failure{"text after the version"};
      return;
    }
    record_line(word, t, number);
    if (word == "story") {
      if (!t.done()) throw Failure{"text after \"story\""};
      finish_story();
      doc.stories.push_back(story_new());
      story = doc.stories.back().get();
      text = StoryText{};
      return;
    }
    if (word == "frame") return frame(t);
    // Any other directive ends the story's text.
    finish_story();
    if (word == "picture") return picture(t);
    if (word == "kind") {
      info_line();
      const std::string v = t.next("kind");
      if (v == "lesson") {
        fields.kind = kind_lesson;
      } else if (v == "illustration") {
        fields.kind = kind_illustration;
      } else {
        Tokens n(v);
        fields.kind = to16(n.number("kind", -32768, 32767));
      }
    } else if (word == "lesson") {
      info_line();
      fields.lesson_number = to16(t.number("lesson number", -32768, 32767));
    } else if (word == "title") {
      info_line();
      fields.title = t.rest();
    } else if (word == "summary") {
      info_line();
      fields.summary = t.rest();
    } else if (word == "overlay") {
      info_line();
      fields.overlay_name = t.rest();
    } else if (word == "animation") {
      info_line();
      fields.animation_names.push_back(t.rest());
    } else if (word == "keyword") {
      info_line();
      fields.keywords.push_back(t.rest());
    } else if (word == "key") {
      info_line();
      InfoKey key;
      key.label = t.next("key label");
      key.target = t.next("key target");
      if (!t.done()) {
        if (t.next("words") != "words") throw Failure{"after the target only \"words A B\""};
        key.word2 = static_cast<uint16_t>(t.number("word", -32768, 65535));
        key.word6 = static_cast<uint16_t>(t.number("word", -32768, 65535));
      }
      fields.keys.push_back(std::move(key));
    } else if (word == "fixed") {
      info_line();
      const long offset = t.number("offset", 0, static_cast<long>(info_fixed_size) - 1);
      std::size_t at = static_cast<std::size_t>(offset);
      if (t.done()) throw Failure{"\"fixed\" needs bytes"};
      while (!t.done()) {
        const std::string h = t.next("byte");
        if (h.size() != 2 || hex_digit(h[0]) < 0 || hex_digit(h[1]) < 0) {
          throw Failure{"\"" + h + "\" is not a two-digit hex byte"};
        }
        if (at >= info_fixed_size || !info_byte_unread(at)) {
          throw Failure{"byte " + std::to_string(at) +
                        " of the fixed part is read by the system; set it by its own line"};
        }
        fields.fixed[at++] = static_cast<uint8_t>(hex_digit(h[0]) * 16 + hex_digit(h[1]));
      }
    } else if (word == "info") {
      if (t.next("\"raw\"") != "raw" || !t.done()) throw Failure{"write \"info raw\""};
      if (info_fields_seen) throw Failure{"\"info raw\" cannot go with information fields"};
      if (info_raw) throw Failure{"\"info raw\" given twice"};
      info_raw = true;
    } else if (word == "hex") {
      if (!info_raw) throw Failure{"\"hex\" lines follow \"info raw\""};
      while (!t.done()) {
        const std::string h = t.next("byte");
        if (h.size() != 2 || hex_digit(h[0]) < 0 || hex_digit(h[1]) < 0) {
          throw Failure{"\"" + h + "\" is not a two-digit hex byte"};
        }
        raw.push_back(static_cast<uint8_t>(hex_digit(h[0]) * 16 + hex_digit(h[1])));
      }
    } else {
      throw Failure{"unknown directive \"" + word + "\""};
    }
    if (!t.done()) throw Failure{"unexpected text after the value"};
  }

  void finish() {
    finish_story();
    if (number_of_directives == 0)
      throw Failure{"empty source: the first line is \"fmr-source 1\""};
    if (info_raw) {
      if (raw.empty() || raw.size() > 0x7FFF) throw Failure{"\"info raw\" needs 1 to 32767 bytes"};
      doc.info = raw;
    } else if (info_fields_seen) {
      auto block = info_build(fields);
      if (!block) throw Failure{"the information block would exceed 32767 bytes"};
      doc.info = std::move(*block);
    }
    doc.info_length = static_cast<int16_t>(doc.info.size());
  }

  int number_of_directives = 0;

  // Where each element of the document is written, for messages about it.
  void record_line(const std::string& word, const Tokens& t, int number) {
    if (word == "story") lines.stories.push_back(number);
    if (word == "picture") lines.pictures.push_back(number);
    if (word == "key") lines.keys.push_back(number);
    if (word == "keyword") lines.keywords.push_back(number);
    if (word == "animation") lines.animations.push_back(number);
    if (word == "kind" || word == "lesson" || word == "title" || word == "summary" ||
        word == "overlay")
      lines.fields[word] = number;
    if (word == "frame" || word == "picture") {
      Tokens copy = t;
      try {  // a line that is not well formed is reported when it is read
        while (!copy.done()) {
          if (copy.next("key") != "page" || copy.done()) continue;
          const std::string page = copy.next("page");  // Tokens keeps a reference to it
          Tokens n(page);
          lines.pages.emplace(static_cast<int>(n.number("page", 0, 65535)), number);
          break;
        }
      } catch (const Failure&) {
      }
    }
  }
};

// ---------------------------------------------------------------- writing

bool plain_word(const std::string& s) {
  if (s.empty() || s[0] == '"') return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127;
  });
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u == 10) {
      out += "\\n";
    } else if (u < 32 || u > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A value that runs to the end of the line.
std::string value(const std::string& s) {
  const bool plain = !s.empty() && s[0] != '"' && !is_blank(s.front()) && !is_blank(s.back()) &&
                     std::all_of(s.begin(), s.end(), [](char c) {
                       const auto u = static_cast<unsigned char>(c);
                       return u >= 32 && u < 127;
                     });
  return plain ? s : quoted(s);
}

std::string word(const std::string& s) { return plain_word(s) ? s : quoted(s); }

std::string hex_bytes(const uint8_t* p, std::size_t n) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, " %02X", p[i]);
    out += buf;
  }
  return out;
}

void write_info(std::ostringstream& out, const Document& doc) {
  if (doc.info_length <= 0 || doc.info.empty()) {
    out << "# no information block\n";
    return;
  }
  const InfoFields f = info_fields(doc.info);
  const auto rebuilt = info_build(f);
  if (!rebuilt || *rebuilt != doc.info) {
    out << "# the block is kept byte for byte: its layout is not the one the fields give\n"
        << "info raw\n";
    for (std::size_t i = 0; i < doc.info.size(); i += 16) {
      out << "hex" << hex_bytes(doc.info.data() + i, std::min<std::size_t>(16, doc.info.size() - i))
          << "\n";
    }
    return;
  }
  out << "kind ";
  if (f.kind == kind_lesson) {
    out << "lesson\n";
  } else if (f.kind == kind_illustration) {
    out << "illustration\n";
  } else {
    out << f.kind << "\n";
  }
  out << "lesson " << f.lesson_number << "\n";
  if (!f.title.empty()) out << "title " << value(f.title) << "\n";
  if (!f.summary.empty()) out << "summary " << value(f.summary) << "\n";
  if (!f.overlay_name.empty()) out << "overlay " << value(f.overlay_name) << "\n";
  for (const auto& k : f.keys) {
    out << "key " << word(k.label) << " " << word(k.target);
    if (k.word2 != 0 || k.word6 != 0) out << " words " << k.word2 << " " << k.word6;
    out << "\n";
  }
  for (const auto& a : f.animation_names) out << "animation " << value(a) << "\n";
  for (const auto& k : f.keywords) out << "keyword " << value(k) << "\n";
  for (std::size_t i = 0; i < info_fixed_size;) {
    if (!info_byte_unread(i)) {
      ++i;
      continue;
    }
    std::size_t e = i;
    while (e < info_fixed_size && info_byte_unread(e)) ++e;
    if (std::any_of(f.fixed.begin() + static_cast<std::ptrdiff_t>(i),
                    f.fixed.begin() + static_cast<std::ptrdiff_t>(e),
                    [](uint8_t b) { return b; })) {
      out << "fixed " << i << hex_bytes(f.fixed.data() + i, e - i) << "\n";
    }
    i = e;
  }
}

}  // namespace

std::vector<std::string> text_to_lines(const uint8_t* text) {
  std::vector<std::string> lines;
  if (text == nullptr || text[0] == 0) return lines;
  std::string line;
  bool emphasis = false;
  auto end_line = [&] {
    if (!line.empty() && line.back() == ' ') {
      line.pop_back();
      line += "\\x20";
    }
    lines.push_back(line);
    line.clear();
  };
  for (const uint8_t* p = text; *p != 0; ++p) {
    const bool e = (*p & emphasis_bit) != 0;
    const uint8_t c = *p & 0x7F;
    if (e != emphasis) {
      line += '*';
      emphasis = e;
    }
    if (c == 10) {
      end_line();
    } else if (c == '\\' || c == '*') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      line += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      line += buf;
    }
  }
  if (emphasis) line += '*';
  end_line();
  return lines;
}

bool source_compile(const std::filesystem::path& source, Document& doc, std::string& error,
                    SourceLines* lines) {
  doc_init(doc);
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    error = source.string() + ": cannot read the source";
    return false;
  }
  Compiler compiler(source, doc);
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      compiler.line(line, number);
    }
    ++number;
    compiler.finish();
    if (lines != nullptr) *lines = std::move(compiler.lines);
  } catch (const Failure& f) {
    error = source.string() + ":" + std::to_string(number) + ": " + f.what;
    doc_free(doc);
    return false;
  }
  return true;
}

std::string source_decompile(const Document& doc, const std::string& stem,
                             std::vector<OutputFile>& files) {
  std::ostringstream out;
  out << "fmr-source 1\n";
  write_info(out, doc);
  for (const auto& story : doc.stories) {
    out << "\nstory\n";
    for (const auto& f : story->frames) {
      out << "frame page " << f->page << " left " << f->rect.left << " top " << f->rect.top
          << " width " << (f->rect.right - f->rect.left) << " rows "
          << (f->rect.bottom - f->rect.top) << "\n";
    }
    const uint8_t* text = story->text.empty() ? nullptr : story->text.data();
    for (const auto& l : text_to_lines(text)) out << (l.empty() ? "|" : "| " + l) << "\n";
  }
  if (!doc.pictures.empty()) out << "\n";
  int index = 0;
  for (const auto& pic : doc.pictures) {
    ++index;
    const int rows = pic->image_rect.bottom;
    // The bitmap's width: the image rectangle's when it fits the row bytes, else all of them.
    const int right = pic->image_rect.right;
    int width = right > 0 && (right + 7) / 8 == pic->row_bytes ? right : 8 * pic->row_bytes;
    Bitmap bitmap;
    const std::vector<uint8_t> stored(
        pic->image.begin(),
        pic->image.begin() + std::min<std::size_t>(pic->image.size(), pic->image_length));
    constexpr int largest_side = 4096;  // what bitmap_read accepts back
    bool as_bitmap = rows <= largest_side && 8 * pic->row_bytes <= largest_side + 7 &&
                     bitmap_unpack(stored, pic->row_bytes, rows, width, bitmap);
    if (!as_bitmap && width != 8 * pic->row_bytes && rows <= largest_side &&
        8 * pic->row_bytes <= largest_side) {
      width = 8 * pic->row_bytes;
      as_bitmap = bitmap_unpack(stored, pic->row_bytes, rows, width, bitmap);
    }
    as_bitmap = as_bitmap && bitmap_pack(bitmap, pic->row_bytes) == stored;
    OutputFile file;
    file.name = stem + "-" + std::to_string(index) + (as_bitmap ? ".pbm" : ".bin");
    file.bytes = as_bitmap ? bitmap_pbm(bitmap) : stored;
    out << "picture page " << pic->page << " left " << pic->rect.left << " top " << pic->rect.top;
    if (pic->x_offset != 0) out << " x " << pic->x_offset;
    if (pic->y_offset != 0) out << " y " << pic->y_offset;
    out << " image " << word(file.name) << " name " << word(pic->name);
    const long w = as_bitmap ? width : 8L * pic->row_bytes;
    const long h = rows;
    if (!as_bitmap) out << " row-bytes " << pic->row_bytes;
    const Rect& ir = pic->image_rect;
    if (!as_bitmap || ir.top != 0 || ir.left != 0 || ir.right != width) {
      out << " image-rect " << ir.top << " " << ir.left << " " << ir.bottom << " " << ir.right;
    }
    const long cw = pic->rect.right - pic->rect.left, ch = pic->rect.bottom - pic->rect.top;
    if (cw != (w + 7) / 8 || ch != (h + 7) / 8) out << " cells " << cw << " " << ch;
    out << "\n";
    files.push_back(std::move(file));
  }
  return out.str();
}

}  // namespace fmrtool
