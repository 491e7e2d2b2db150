#include "tools/fmrtool/bitmap.h"

#include <png.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "raster/packed_row.h"

namespace fmrtool {

namespace {

// The largest picture a page can show, with room to spare; guards against absurd headers.
constexpr int largest_side = 4096;

bool read_all(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// PBM header tokens: numbers separated by blanks and # comments.
class PbmCursor {
 public:
  explicit PbmCursor(const std::vector<uint8_t>& b) : b_(b) {}
  void skip() {
    while (pos_ < b_.size()) {
      if (b_[pos_] == '#') {
        while (pos_ < b_.size() && b_[pos_] != '\n') ++pos_;
      } else if (std::isspace(b_[pos_])) {
        ++pos_;
      } else {
        break;
      }
    }
  }
  bool number(int& n) {
    skip();
    if (pos_ >= b_.size() || !std::isdigit(b_[pos_])) return false;
    long v = 0;
    while (pos_ < b_.size() && std::isdigit(b_[pos_])) {
      v = v * 10 + (b_[pos_++] - '0');
      if (v > largest_side) return false;
    }
    n = static_cast<int>(v);
    return true;
  }
  std::size_t pos_ = 0;
  const std::vector<uint8_t>& b_;
};

bool read_pbm(const std::vector<uint8_t>& b, Bitmap& out, std::string& error) {
  if (b.size() < 2 || b[0] != 'P' || (b[1] != '1' && b[1] != '4')) {
    error = "not a PBM image (P1 or P4)";
    return false;
  }
  PbmCursor c(b);
  c.pos_ = 2;
  if (!c.number(out.width) || !c.number(out.height) || out.width == 0 || out.height == 0) {
    error = "bad PBM size (1 to 4096 pixels each way)";
    return false;
  }
  out.ink.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  if (b[1] == '4') {
    ++c.pos_;  // the single blank after the height
    const std::size_t stride = (static_cast<std::size_t>(out.width) + 7) / 8;
    if (b.size() < c.pos_ + stride * out.height) {
      error = "PBM image data cut short";
      return false;
    }
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        const uint8_t byte = b[c.pos_ + y * stride + x / 8];
        out.ink[static_cast<std::size_t>(y) * out.width + x] = (byte >> (7 - x % 8)) & 1;
      }
    }
    return true;
  }
  for (auto& pixel : out.ink) {
    c.skip();
    if (c.pos_ >= b.size() || (b[c.pos_] != '0' && b[c.pos_] != '1')) {
      error = "PBM image data cut short or not 0 and 1";
      return false;
    }
    pixel = b[c.pos_++] == '1';
  }
  return true;
}

bool read_png(const std::filesystem::path& file, Bitmap& out, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.string().c_str())) {
    error = std::string("not a readable PNG image: ") + image.message;
    return false;
  }
  image.format = PNG_FORMAT_GA;
  if (image.width == 0 || image.height == 0 || image.width > largest_side ||
      image.height > largest_side) {
    png_image_free(&image);
    error = "PNG image size out of range (1 to 4096 pixels each way)";
    return false;
  }
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("PNG image data unreadable: ") + image.message;
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.ink.resize(static_cast<std::size_t>(out.width) * out.height);
  for (std::size_t i = 0; i < out.ink.size(); ++i) {
    const uint8_t grey = pixels[2 * i], alpha = pixels[2 * i + 1];
    out.ink[i] = alpha >= 128 && grey < 128;
  }
  return true;
}

std::vector<uint8_t> display_row(const Bitmap& bitmap, int y, std::size_t row_bytes) {
  std::vector<uint8_t> row(row_bytes, 0xFF);
  for (int x = 0; x < bitmap.width && static_cast<std::size_t>(x / 8) < row_bytes; ++x) {
    if (bitmap.at(x, y)) row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
  }
  return row;
}

}  // namespace

bool bitmap_read(const std::filesystem::path& file, Bitmap& out, std::string& error) {
  std::string ext = file.extension().string();
  for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".png") return read_png(file, out, error);
  std::vector<uint8_t> bytes;
  if (!read_all(file, bytes)) {
    error = "cannot read the image file";
    return false;
  }
  return read_pbm(bytes, out, error);
}

std::vector<uint8_t> bitmap_pbm(const Bitmap& bitmap) {
  const std::string head =
      "P4\n" + std::to_string(bitmap.width) + " " + std::to_string(bitmap.height) + "\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 7) / 8;
  for (int y = 0; y < bitmap.height; ++y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < bitmap.width; ++x) {
      if (bitmap.at(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<uint8_t> bitmap_pack(const Bitmap& bitmap, std::size_t row_bytes) {
  std::vector<uint8_t> out;
  if (row_bytes == 0) return out;
  std::vector<uint8_t> packed(packed_row_max(row_bytes));
  for (int y = 0; y < bitmap.height; ++y) {
    const auto row = display_row(bitmap, y, row_bytes);
    const std::size_t n = packed_row_encode(row.data(), row.size(), packed.data());
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

bool bitmap_unpack(const std::vector<uint8_t>& image, std::size_t row_bytes, int rows, int width,
                   Bitmap& out) {
  if (row_bytes == 0 || rows <= 0 || width <= 0 ||
      static_cast<std::size_t>(width) > row_bytes * 8 ||
      static_cast<std::size_t>(width) + 8 <= row_bytes * 8) {
    return false;
  }
  out.width = width;
  out.height = rows;
  out.ink.assign(static_cast<std::size_t>(width) * rows, 0);
  std::size_t at = 0;
  std::vector<uint8_t> row(row_bytes);
  for (int y = 0; y < rows; ++y) {
    // Runs must end exactly at the row's end.
    std::size_t produced = 0;
    while (produced < row_bytes) {
      if (at >= image.size()) return false;
      const uint8_t c = image[at++];
      if (c & 0x80) {
        const auto length = static_cast<std::size_t>(1 - static_cast<int8_t>(c));  // 2 .. 129
        if (at >= image.size() || produced + length > row_bytes) return false;
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(produced),
                  row.begin() + static_cast<std::ptrdiff_t>(produced + length), image[at++]);
        produced += length;
      } else {
        const std::size_t length = std::size_t{c} + 1;
        if (at + length > image.size() || produced + length > row_bytes) return false;
        std::copy(image.begin() + static_cast<std::ptrdiff_t>(at),
                  image.begin() + static_cast<std::ptrdiff_t>(at + length),
                  row.begin() + static_cast<std::ptrdiff_t>(produced));
        at += length;
        produced += length;
      }
    }
    for (std::size_t x = 0; x < row_bytes * 8; ++x) {
      const bool paper = (row[x / 8] >> (7 - x % 8)) & 1;
      if (x >= static_cast<std::size_t>(width)) {
        if (!paper) return false;
      } else {
        out.ink[static_cast<std::size_t>(y) * width + x] = !paper;
      }
    }
  }
  return at == image.size();
}

}  // namespace fmrtool
