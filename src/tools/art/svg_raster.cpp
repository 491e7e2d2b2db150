#include "tools/art/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace art {
namespace {

struct GFree {
  void operator()(GError* e) const { g_error_free(e); }
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
template <typename T>
using Owned = std::unique_ptr<T, GFree>;

// Cairo's pixels are premultiplied native-endian ARGB; a drawing's are straight RGBA, undone as
// cairo does when it writes a PNG (so that the result is the PNG rsvg-convert writes).
void unpremultiply(cairo_surface_t* surface, Rgba& out) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
      const std::uint32_t alpha = pixel >> 24;
      std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4];
      if (alpha == 0) continue;
      const std::uint32_t channel[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>((channel[c] * 255 + alpha / 2) / alpha);
      p[3] = static_cast<std::uint8_t>(alpha);
    }
  }
}

std::string lower_extension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

bool render_svg(const std::filesystem::path& file, int width, Rgba& out, std::string& error) {
  GError* raw_error = nullptr;
  Owned<RsvgHandle> handle(rsvg_handle_new_from_file(file.c_str(), &raw_error));
  Owned<GError> failure(raw_error);
  if (!handle) {
    error = std::string("not a readable SVG drawing: ") +
            (failure ? failure->message : "librsvg cannot read it");
    return false;
  }
  double natural_width = 0, natural_height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &natural_width, &natural_height) ||
      !(natural_width > 0) || !(natural_height > 0)) {
    error =
        "the SVG drawing has no width and height of its own (give its <svg> a width, a "
        "height and a viewBox)";
    return false;
  }
  const double height = std::ceil(natural_height * width / natural_width);
  if (width <= 0 || height > 65536) {
    error = "the drawing is too tall for its width";
    return false;
  }
  out.width = width;
  out.height = static_cast<int>(height);
  Owned<cairo_surface_t> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height));
  Owned<cairo_t> cr(cairo_create(surface.get()));
  // Scaled from the drawing's own size, as rsvg-convert does: the drawing starts at the top
  // left, and the rounding of the height leaves at most part of a pixel row below it.
  const double scale = width / natural_width;
  cairo_scale(cr.get(), scale, scale);
  const RsvgRectangle viewport{0, 0, natural_width, natural_height};
  raw_error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &raw_error);
  failure.reset(raw_error);
  if (!drawn) {
    error = std::string("the SVG drawing cannot be rendered: ") +
            (failure ? failure->message : "librsvg failed");
    return false;
  }
  cairo_surface_flush(surface.get());
  unpremultiply(surface.get(), out);
  return true;
}

bool drawing_picture(const std::filesystem::path& file, int width, Ink& out, std::string& error) {
  if (width <= 0 || width > most_width) {
    error = "the width must be 1 to " + std::to_string(most_width) + " page pixels";
    return false;
  }
  Rgba drawing;
  if (lower_extension(file) == ".svg") {
    if (!render_svg(file, width * oversampling, drawing, error)) return false;
  } else if (!read_png(file.string(), drawing)) {
    error = "not a readable PNG image";
    return false;
  }
  return reduce(drawing, width, page_pixel_aspect, out, error);
}

}  // namespace art
