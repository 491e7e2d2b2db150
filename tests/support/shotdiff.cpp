// shotdiff EXPECTED ACTUAL: compares a scenario's expected file with what the run produced and
// tells where they differ, in the terms of the file: text screens (.txt) and attributes (.attr)
// by row and column, PBM pages by pixel, anything else by byte and line.
// Exit status: 0 equal, 1 different, 2 a file is missing or unreadable.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int shown = 10;  // differences listed before the rest are only counted

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The characters of a UTF-8 line, each kept as its bytes.
std::vector<std::string> utf8_chars(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    auto b = static_cast<unsigned char>(line[i]);
    std::size_t n = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 1;
    n = std::min(n, line.size() - i);
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

std::string code_point(const std::string& ch) {
  if (ch.empty()) return "nothing";
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]) & 0x3F; };
  auto c0 = static_cast<unsigned char>(ch[0]);
  unsigned c = ch.size() == 1   ? c0
               : ch.size() == 2 ? (c0 & 0x1F) << 6 | b(1)
               : ch.size() == 3 ? (c0 & 0x0F) << 12 | b(1) << 6 | b(2)
                                : (c0 & 0x07) << 18 | b(1) << 12 | b(2) << 6 | b(3);
  char buf[32];
  std::snprintf(buf, sizeof buf, "U+%04X", c);
  return "'" + ch + "' " + buf;
}

int diff_text_screen(const std::string& name, const std::string& expected,
                     const std::string& actual) {
  auto e = split_lines(expected), a = split_lines(actual);
  int differ = 0, first_row = -1;
  std::vector<std::string> cells;
  std::size_t rows = std::max(e.size(), a.size());
  for (std::size_t r = 0; r < rows; ++r) {
    auto ec = r < e.size() ? utf8_chars(e[r]) : std::vector<std::string>{};
    auto ac = r < a.size() ? utf8_chars(a[r]) : std::vector<std::string>{};
    std::size_t cols = std::max(ec.size(), ac.size());
    for (std::size_t c = 0; c < cols; ++c) {
      std::string x = c < ec.size() ? ec[c] : "", y = c < ac.size() ? ac[c] : "";
      if (x == y) continue;
      if (differ++ == 0) first_row = static_cast<int>(r);
      if (differ <= shown) {
        cells.push_back("  row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                        ": expected " + code_point(x) + ", actual " + code_point(y));
      }
    }
  }
  if (differ == 0) return 0;
  std::cout << name << ": " << differ << " character cell(s) differ (rows and columns from 1)\n";
  auto row = [](const std::vector<std::string>& v, int r) {
    return r < static_cast<int>(v.size()) ? v[r] : std::string("(no such row)");
  };
  std::cout << "  row " << first_row + 1 << " expected: |" << row(e, first_row) << "|\n";
  std::cout << "  row " << first_row + 1 << " actual:   |" << row(a, first_row) << "|\n";
  for (const auto& c : cells) std::cout << c << "\n";
  if (differ > shown) std::cout << "  ... and " << differ - shown << " more\n";
  return 1;
}

// Attribute rows: two hexadecimal digits a cell, with or without spaces between, any case.
std::vector<std::vector<int>> parse_attrs(const std::string& text) {
  std::vector<std::vector<int>> rows;
  for (const auto& line : split_lines(text)) {
    std::vector<int> row;
    std::string digits;
    for (char ch : line) {
      if (std::isxdigit(static_cast<unsigned char>(ch))) digits += ch;
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
      row.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
    rows.push_back(row);
  }
  return rows;
}

int diff_attrs(const std::string& name, const std::string& expected, const std::string& actual,
               const std::optional<std::string>& actual_text) {
  auto e = parse_attrs(expected), a = parse_attrs(actual);
  std::vector<std::vector<std::string>> chars;
  if (actual_text) {
    for (const auto& line : split_lines(*actual_text)) chars.push_back(utf8_chars(line));
  }
  int differ = 0;
  std::vector<std::string> cells;
  std::size_t rows = std::max(e.size(), a.size());
  for (std::size_t r = 0; r < rows; ++r) {
    const std::vector<int> none;
    const auto& er = r < e.size() ? e[r] : none;
    const auto& ar = r < a.size() ? a[r] : none;
    for (std::size_t c = 0; c < std::max(er.size(), ar.size()); ++c) {
      int x = c < er.size() ? er[c] : -1, y = c < ar.size() ? ar[c] : -1;
      if (x == y) continue;
      if (++differ > shown) continue;
      auto hex = [](int v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02X", v);
        return v < 0 ? std::string("nothing") : std::string(buf);
      };
      std::string line = "  row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                         ": expected " + hex(x) + ", actual " + hex(y);
      if (r < chars.size() && c < chars[r].size()) line += " on " + code_point(chars[r][c]);
      cells.push_back(line);
    }
  }
  if (differ == 0) return 0;
  std::cout << name << ": " << differ << " attribute(s) differ (rows and columns from 1)\n";
  for (const auto& c : cells) std::cout << c << "\n";
  if (differ > shown) std::cout << "  ... and " << differ - shown << " more\n";
  return 1;
}

struct Pbm {
  int width = 0, height = 0;
  std::vector<bool> black;
};

std::optional<Pbm> parse_pbm(const std::string& d) {
  std::size_t at = 0;
  auto token = [&]() -> std::string {
    for (;;) {
      while (at < d.size() && std::isspace(static_cast<unsigned char>(d[at]))) ++at;
      if (at < d.size() && d[at] == '#') {
        while (at < d.size() && d[at] != '\n') ++at;
        continue;
      }
      break;
    }
    std::string t;
    while (at < d.size() && !std::isspace(static_cast<unsigned char>(d[at]))) t += d[at++];
    return t;
  };
  std::string magic = token();
  if (magic != "P4" && magic != "P1") return std::nullopt;
  Pbm p;
  try {
    p.width = std::stoi(token());
    p.height = std::stoi(token());
  } catch (...) {
    return std::nullopt;
  }
  if (p.width <= 0 || p.height <= 0) return std::nullopt;
  p.black.assign(static_cast<std::size_t>(p.width) * p.height, false);
  if (magic == "P4") {
    ++at;  // the one whitespace byte after the height
    std::size_t row_bytes = (p.width + 7) / 8;
    if (d.size() < at + row_bytes * p.height) return std::nullopt;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        p.black[y * p.width + x] =
            static_cast<unsigned char>(d[at + y * row_bytes + x / 8]) & (0x80 >> (x % 8));
  } else {
    std::size_t i = 0;
    for (; at < d.size() && i < p.black.size(); ++at) {
      if (d[at] == '0' || d[at] == '1') p.black[i++] = d[at] == '1';
    }
    if (i < p.black.size()) return std::nullopt;
  }
  return p;
}

int diff_pbm(const std::string& name, const std::string& expected, const std::string& actual) {
  auto e = parse_pbm(expected), a = parse_pbm(actual);
  if (!e || !a) {
    std::cout << name << ": " << (!e ? "the expected" : "the actual")
              << " file is not a PBM image\n";
    return 1;
  }
  if (e->width != a->width || e->height != a->height) {
    std::cout << name << ": expected a " << e->width << " x " << e->height << " page, the run gave "
              << a->width << " x " << a->height << "\n";
    return 1;
  }
  int differ = 0, left = e->width, right = -1, top = e->height, bottom = -1;
  std::vector<std::string> pixels;
  for (int y = 0; y < e->height; ++y) {
    for (int x = 0; x < e->width; ++x) {
      bool x1 = e->black[y * e->width + x], x2 = a->black[y * e->width + x];
      if (x1 == x2) continue;
      ++differ;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
      bottom = std::max(bottom, y);
      if (differ <= shown) {
        pixels.push_back("  x " + std::to_string(x) + ", y " + std::to_string(y) + ": expected " +
                         (x1 ? "ink (black)" : "paper (white)") + ", actual " +
                         (x2 ? "ink (black)" : "paper (white)"));
      }
    }
  }
  if (differ == 0) return 0;
  std::cout << name << ": " << differ << " pixel(s) differ, within x " << left << ".." << right
            << ", y " << top << ".." << bottom << " (from 0, top left)\n";
  for (const auto& p : pixels) std::cout << p << "\n";
  if (differ > shown) std::cout << "  ... and " << differ - shown << " more\n";
  return 1;
}

int diff_bytes(const std::string& name, const std::string& expected, const std::string& actual) {
  if (expected == actual) return 0;
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::cout << name << ": differs at byte " << at << " (expected " << expected.size()
            << " bytes, the run gave " << actual.size() << ")\n";
  auto show = [](const std::string& s, std::size_t at) {
    std::string out;
    for (std::size_t i = at; i < s.size() && i < at + 16; ++i) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(s[i]));
      out += buf;
    }
    return out.empty() ? std::string("(end)") : out;
  };
  std::cout << "  expected from there: " << show(expected, at) << "\n";
  std::cout << "  actual from there:   " << show(actual, at) << "\n";
  int line = 1 + static_cast<int>(std::count(expected.begin(), expected.begin() + at, '\n'));
  auto e = split_lines(expected), a = split_lines(actual);
  if (line <= static_cast<int>(std::max(e.size(), a.size()))) {
    auto get = [](const std::vector<std::string>& v, int l) {
      return l <= static_cast<int>(v.size()) ? v[l - 1] : std::string("(none)");
    };
    std::cout << "  line " << line << " expected: |" << get(e, line) << "|\n";
    std::cout << "  line " << line << " actual:   |" << get(a, line) << "|\n";
  }
  return 1;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: shotdiff EXPECTED ACTUAL [NAME]\n";
    return 2;
  }
  std::string expected_path = argv[1], actual_path = argv[2];
  std::string name = argc == 4 ? argv[3] : actual_path;
  auto expected = read_file(expected_path);
  if (!expected) {
    std::cout << name << ": cannot read the expected file " << expected_path << "\n";
    return 2;
  }
  auto actual = read_file(actual_path);
  if (!actual) {
    std::cout << name << ": the run did not write " << actual_path << "\n";
    return 2;
  }
  if (ends_with(actual_path, ".txt")) return diff_text_screen(name, *expected, *actual);
  if (ends_with(actual_path, ".attr")) {
    auto text = read_file(actual_path.substr(0, actual_path.size() - 5) + ".txt");
    return diff_attrs(name, *expected, *actual, text);
  }
  if (ends_with(actual_path, ".pbm")) return diff_pbm(name, *expected, *actual);
  return diff_bytes(name, *expected, *actual);
}
