#include "host/png/png_file.h"

#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// libpng's errors come back to encode() through its jump; its messages are not printed.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

void sink_write(png_structp png, png_bytep data, png_size_t size) {
  if (!static_cast<FileSink*>(png_get_io_ptr(png))->write(data, size)) png_error(png, "write");
}
void sink_flush(png_structp) {}

int colour_type(PngForm::Colour c) {
  switch (c) {
    case PngForm::Colour::grey:
      return PNG_COLOR_TYPE_GRAY;
    case PngForm::Colour::palette:
      return PNG_COLOR_TYPE_PALETTE;
    case PngForm::Colour::rgb:
      break;
  }
  return PNG_COLOR_TYPE_RGB;
}

// Every call into libpng, where its errors jump back to: no object here has a destructor, so
// the jump leaves nothing behind.
bool encode(png_structp png, png_infop info, FileSink& sink, const PngForm& form,
            const png_color* palette, PngRows rows, void* context) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &sink, sink_write, sink_flush);
  if (form.level >= 0) png_set_compression_level(png, form.level);
  if (form.filters >= 0)
    png_set_filter(png, PNG_FILTER_TYPE_BASE, form.filters ? PNG_ALL_FILTERS : PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(form.width),
               static_cast<png_uint_32>(form.height), form.bits, colour_type(form.colour),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, static_cast<int>(form.palette.size()));
  if (form.dpi_x > 0 && form.dpi_y > 0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(form.dpi_x / 0.0254)),
                 static_cast<png_uint_32>(std::lround(form.dpi_y / 0.0254)), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < form.height; ++y) png_write_row(png, rows(context, y));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool FileSink::write(const void* data, std::size_t size) {
  if (error != 0) return false;
  if (std::fwrite(data, 1, size, file) == size) return true;
  error = errno != 0 ? errno : EIO;
  return false;
}

bool FileSink::close() {
  if (file == nullptr) return error == 0;
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  if (!closed && error == 0) error = errno != 0 ? errno : EIO;
  return error == 0;
}

std::string FileSink::reason() const {
  return error != 0 ? std::strerror(error) : "not enough memory";
}

bool png_write(FileSink& sink, const PngForm& form, PngRows rows, void* context) {
  std::vector<png_color> palette;
  for (const auto& c : form.palette) palette.push_back({c[0], c[1], c[2]});
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok =
      info != nullptr &&
      encode(png, info, sink, form, palette.empty() ? nullptr : palette.data(), rows, context);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok;
}

}  // namespace host
