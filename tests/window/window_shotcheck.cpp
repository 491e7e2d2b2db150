// window_shotcheck CAPTURE.xwd|CAPTURE.ppm SCREEN.png MODE [--notice TEXT | --keys] [--expected
// OUT.png]
//
// Compares a capture of the whole window (xwd's dump of it, or a binary PPM of the browser
// page's canvas, which the page's host fills as the window does) with the headless runner's PNG
// of the same screen, placed and scaled as the window does in MODE (aspect, integer, stretch):
// black around the picture, and the picture exactly as it should be. In integer mode, and
// wherever the scale is whole, the picture is the headless PNG with each pixel repeated: that
// is checked with a nearest-neighbour scale of its own here, independent of the window's
// scaler. At other scales the window's own scaler is the reference (its arithmetic is tested
// apart), so the comparison is exact there too. With --notice or --keys the window must show
// that panel over the picture as well (the window's own panels: their drawing is the window's).
//
// window_shotcheck --screenshot SHOT.png SCREEN.png: SHOT is the window's Ctrl+F5 screenshot of
// SCREEN: 4:3 at a whole multiple (at least 2) of its width, as the window's scaler draws it.
// window_shotcheck --png CAPTURE.xwd OUT.png: the capture as a PNG, to look at.
//
// Exit status: 0 equal, 1 different, 2 a file is missing or unreadable.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/scale/scale.h"
#include "host/shot/shot.h"
#include "host/window/overlay.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t big_endian(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

// The channel of `pixel` under `mask`, as 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  uint32_t max = mask >> shift, v = (pixel & mask) >> shift;
  return (v * 255 + max / 2) / max;
}

// An X window dump: a TrueColor ZPixmap of 24 or 32 bits a pixel, as xwd writes one.
std::optional<Picture> read_xwd(const std::string& path, std::string& error) {
  auto bytes = read_bytes(path);
  if (!bytes || bytes->size() < 100) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  const std::string& b = *bytes;
  auto field = [&](int n) { return big_endian(b, static_cast<std::size_t>(n) * 4); };
  const uint32_t header_size = field(0), version = field(1), format = field(2);
  const uint32_t width = field(4), height = field(5), byte_order = field(7);
  const uint32_t bits_per_pixel = field(11), bytes_per_line = field(12);
  const uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
  if (version != 7 || format != 2 || (bits_per_pixel != 32 && bits_per_pixel != 24)) {
    error = path + ": not a 24- or 32-bit ZPixmap window dump";
    return std::nullopt;
  }
  const std::size_t data = header_size + static_cast<std::size_t>(colours) * 12;
  if (b.size() < data + static_cast<std::size_t>(bytes_per_line) * height) {
    error = path + ": the dump is cut short";
    return std::nullopt;
  }
  Picture p;
  p.width = static_cast<int>(width);
  p.height = static_cast<int>(height);
  const std::size_t step = bits_per_pixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + x * step;
      uint32_t v = 0;
      for (std::size_t i = 0; i < step; ++i) {
        auto byte = static_cast<uint32_t>(static_cast<uint8_t>(b[at + i]));
        v |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (step - 1 - i));
      }
      p.pixels.push_back(channel(v, red) << 16 | channel(v, green) << 8 | channel(v, blue));
    }
  }
  return p;
}

// A binary PPM (P6) of 8-bit channels, as the browser tests write the page's canvas.
std::optional<Picture> read_ppm(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  if (!in || magic != "P6" || max != 255 || width <= 0 || height <= 0) {
    error = path + ": not a binary PPM of 8-bit channels";
    return std::nullopt;
  }
  Picture p;
  p.width = width;
  p.height = height;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
    error = path + ": the picture is cut short";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    p.pixels.push_back(static_cast<uint32_t>(rgb[i]) << 16 |
                       static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  return p;
}

// An xwd dump of the window, or a PPM of the browser page's canvas (by its name).
std::optional<Picture> read_capture(const std::string& path, std::string& error) {
  const bool ppm = path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0;
  return ppm ? read_ppm(path, error) : read_xwd(path, error);
}

std::optional<render::Image> read_png(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path + ": " + image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  render::Image out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

// The window as it should look: black, and the screen at its place.
Picture expected_window(const render::Image& screen, int width, int height, scale::ScaleMode mode) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  scale::Placement at = scale::place_picture(screen.width, screen.height, width, height, mode);
  std::vector<uint32_t> picture;
  if (at.width % screen.width == 0 && at.height % screen.height == 0) {
    const int sx = at.width / screen.width, sy = at.height / screen.height;
    for (int y = 0; y < at.height; ++y)
      for (int x = 0; x < at.width; ++x) {
        render::Rgb c = screen.at(x / sx, y / sy);
        picture.push_back(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
      }
  } else {
    picture = scale::Scaler(screen.width, screen.height, at.width, at.height).scale(screen);
  }
  for (int y = 0; y < at.height; ++y)
    for (int x = 0; x < at.width; ++x) {
      const int wx = at.x + x, wy = at.y + y;
      if (wx >= 0 && wx < width && wy >= 0 && wy < height)
        p.pixels[static_cast<std::size_t>(wy) * width + wx] =
            picture[static_cast<std::size_t>(y) * at.width + x];
    }
  return p;
}

render::Image as_image(const Picture& p) {
  render::Image out;
  out.width = p.width;
  out.height = p.height;
  for (uint32_t v : p.pixels) {
    out.pixels.push_back(static_cast<uint8_t>(v >> 16));
    out.pixels.push_back(static_cast<uint8_t>(v >> 8));
    out.pixels.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

Picture as_picture(const render::Image& im) {
  Picture p;
  p.width = im.width;
  p.height = im.height;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const render::Rgb c = im.at(x, y);
      p.pixels.push_back(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
    }
  return p;
}

// Where `got` differs from `expected` (of the same size), or nothing when it does not.
std::optional<std::string> difference(const Picture& got, const Picture& expected) {
  if (got.width != expected.width || got.height != expected.height) {
    return "the size is " + std::to_string(got.width) + " x " + std::to_string(got.height) +
           ", not " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
  }
  long differ = 0;
  int first_x = -1, first_y = -1;
  int left = got.width, top = got.height, right = -1, bottom = -1;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * got.width + x;
      if (got.pixels[i] == expected.pixels[i]) continue;
      if (differ++ == 0) {
        first_x = x;
        first_y = y;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (differ == 0) return std::nullopt;
  const std::size_t i = static_cast<std::size_t>(first_y) * got.width + first_x;
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "%ld pixel(s) differ in %d,%d..%d,%d; first at %d,%d: expected %06X, got %06X",
                differ, left, top, right, bottom, first_x, first_y, expected.pixels[i],
                got.pixels[i]);
  return std::string(buf);
}

int usage() {
  std::cerr << "usage: window_shotcheck CAPTURE.xwd|CAPTURE.ppm SCREEN.png aspect|integer|stretch\n"
               "                        [--notice TEXT | --keys] [--expected OUT.png]\n"
               "       window_shotcheck --screenshot SHOT.png SCREEN.png\n"
               "       window_shotcheck --png CAPTURE.xwd OUT.png\n";
  return 2;
}

// A Ctrl+F5 screenshot of SCREEN: 4:3 at a whole multiple of at least 2 of its width, and the
// window's scaler's picture at that size.
int check_screenshot(const std::string& shot_file, const std::string& screen_file) {
  std::string error;
  auto shot = read_png(shot_file, error);
  auto screen = shot ? read_png(screen_file, error) : std::nullopt;
  if (!shot || !screen) {
    std::cerr << "window_shotcheck: " << error << "\n";
    return 2;
  }
  const int across = shot->width / screen->width;
  if (across < 2 || shot->width != across * screen->width || shot->height * 4 != shot->width * 3) {
    std::cout << "the screenshot is " << shot->width << " x " << shot->height << ": not 4:3 at "
              << "a whole multiple (2 or more) of the screen's width " << screen->width << "\n";
    return 1;
  }
  if (auto d =
          difference(as_picture(*shot), as_picture(scale::picture_as_shown(*screen, across)))) {
    std::cout << *d << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (args.size() == 3 && args[0] == "--screenshot") return check_screenshot(args[1], args[2]);
  if (args.size() == 3 && args[0] == "--png") {
    auto captured = read_xwd(args[1], error);
    if (!captured || !render::write_png(as_image(*captured), args[2])) {
      std::cerr << "window_shotcheck: " << (captured ? "cannot write " + args[2] : error) << "\n";
      return 2;
    }
    return 0;
  }
  if (args.size() < 3) return usage();
  auto mode = scale::scale_mode_named(args[2]);
  if (!mode) {
    std::cerr << "window_shotcheck: no scale mode " << args[2] << "\n";
    return 2;
  }
  std::optional<std::string> notice, expected_out;
  bool keys = false;
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--keys") {
      keys = true;
    } else if (args[i] == "--notice" && i + 1 < args.size()) {
      notice = args[++i];
    } else if (args[i] == "--expected" && i + 1 < args.size()) {
      expected_out = args[++i];
    } else {
      return usage();
    }
  }
  auto captured = read_capture(args[0], error);
  auto screen = captured ? read_png(args[1], error) : std::nullopt;
  if (!captured || !screen) {
    std::cerr << "window_shotcheck: " << error << "\n";
    return 2;
  }
  Picture expected = expected_window(*screen, captured->width, captured->height, *mode);
  const scale::Placement at =
      scale::place_picture(screen->width, screen->height, captured->width, captured->height, *mode);
  if (notice)
    window::paste(window::notice_panel(*notice, at), expected.pixels, expected.width,
                  expected.height);
  if (keys) window::paste(window::keys_panel(at), expected.pixels, expected.width, expected.height);
  auto d = difference(*captured, expected);
  if (!d) return 0;
  if (expected_out) render::write_png(as_image(expected), *expected_out);
  std::cout << *d << "\n";
  return 1;
}
