#include "host/shot/shot.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "host/files/output_folder.h"
#include "host/png/png_file.h"
#include "host/render/screen_text.h"

namespace render {
namespace {

// Writes the bytes into `file` and closes it; whether they all reached it.
bool write_bytes(FILE* file, const void* data, std::size_t size) {
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

namespace {

// A picture of at most 16 colours as PNG stores it: its palette, and each row's palette indices
// packed `bits` to a pixel, the leftmost pixel in the high bits.
struct IndexedImage {
  std::vector<std::array<uint8_t, 3>> palette;
  int bits = 0;
  std::size_t row_bytes = 0;
  std::vector<uint8_t> rows;
};

std::optional<IndexedImage> indexed(const Image& image) {
  constexpr std::size_t most = 16;
  IndexedImage out;
  std::array<uint32_t, most> colours{};
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.pixels.size() < pixels * 3) return std::nullopt;
  // Each pixel's index, a byte each, and the colours in the order they appear.
  std::vector<uint8_t> index(pixels);
  uint32_t last = 0xFFFFFFFF;  // no colour: the first pixel is looked up
  uint8_t last_index = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &image.pixels[i * 3];
    const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    if (colour != last) {
      std::size_t k = 0;
      while (k < out.palette.size() && colours[k] != colour) ++k;
      if (k == out.palette.size()) {
        if (k == most) return std::nullopt;
        colours[k] = colour;
        out.palette.push_back({p[0], p[1], p[2]});
      }
      last = colour;
      last_index = static_cast<uint8_t>(k);
    }
    index[i] = last_index;
  }
  const std::size_t n = out.palette.size();
  out.bits = n <= 2 ? 1 : n <= 4 ? 2 : 4;
  out.row_bytes = (static_cast<std::size_t>(image.width) * out.bits + 7) / 8;
  out.rows.assign(out.row_bytes * image.height, 0);
  const int per_byte = 8 / out.bits;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* from = &index[static_cast<std::size_t>(y) * image.width];
    uint8_t* to = &out.rows[out.row_bytes * y];
    int x = 0;
    for (; x + per_byte <= image.width; x += per_byte) {
      unsigned byte = 0;
      for (int k = 0; k < per_byte; ++k) byte = (byte << out.bits) | from[x + k];
      *to++ = static_cast<uint8_t>(byte);
    }
    if (x < image.width) {
      unsigned byte = 0;
      int filled = 0;
      for (; x < image.width; ++x, filled += out.bits) byte = (byte << out.bits) | from[x];
      *to = static_cast<uint8_t>(byte << (8 - filled));
    }
  }
  return out;
}

}  // namespace

bool write_png(const Image& image, std::FILE* file, const PngEncoding& encoding) {
  const std::optional<IndexedImage> pal = encoding.palette ? indexed(image) : std::nullopt;
  host::PngForm form;
  form.width = image.width;
  form.height = image.height;
  form.bits = pal ? pal->bits : 8;
  form.colour = pal ? host::PngForm::Colour::palette : host::PngForm::Colour::rgb;
  if (pal) form.palette = pal->palette;
  form.level = encoding.level;
  form.filters = encoding.filters ? 1 : 0;
  struct Rows {
    const uint8_t* first;
    std::size_t row_bytes;
  } rows{pal ? pal->rows.data() : image.pixels.data(),
         pal ? pal->row_bytes : static_cast<std::size_t>(image.width) * 3};
  host::FileSink sink{file};
  const bool encoded = host::png_write(
      sink, form,
      [](void* context, int y) {
        const auto* r = static_cast<const Rows*>(context);
        return r->first + r->row_bytes * static_cast<std::size_t>(y);
      },
      &rows);
  return sink.close() && encoded;
}

bool write_png(const Image& image, const std::filesystem::path& file, const PngEncoding& encoding) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  if (write_png(image, f, encoding)) return true;
  std::remove(file.c_str());  // never a partial image
  return false;
}

bool write_shot(const pc::Machine& m, const std::filesystem::path& dir, const std::string& name) {
  // Each file is made new in the open folder and put in its name's place: a link or another
  // file's second name there (--out may be a shared folder) is replaced, never written through.
  host::OutputFolder folder;
  std::string why;
  if (!folder.open(dir, nullptr, why)) return false;
  const auto bytes = [](const auto& data) {
    return [&data](FILE* file) { return write_bytes(file, data.data(), data.size()); };
  };
  bool ok = true;
  if (m.screen_kind() == pc::ScreenKind::text) {
    const std::string txt = text_shot(m), attr = attr_shot(m);
    ok &= folder.write_replacing(name + ".txt", bytes(txt), why);
    ok &= folder.write_replacing(name + ".attr", bytes(attr), why);
  } else {
    const std::vector<uint8_t> pbm = pbm_shot(m);
    ok &= folder.write_replacing(name + ".pbm", bytes(pbm), why);
  }
  const Image image = render_screen(m);
  ok &= folder.write_replacing(
      name + ".png", [&image](FILE* file) { return write_png(image, file); }, why);
  return ok;
}

}  // namespace render
