#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/render/render.h"

// How the window fits the rendered screen into its drawable area, and the scaler that makes the
// picture of that size. Nothing here needs a display, so the tests and the real-window checks
// use the very same arithmetic as the window.
namespace scale {

enum class ScaleMode {
  aspect,   // the largest 4:3 picture that fits, as the monitors of the day showed every mode
  integer,  // whole multiples of the rendered pixels, as near 4:3 as whole numbers allow
  stretch,  // the whole drawable area
};

std::optional<ScaleMode> scale_mode_named(std::string_view name);

// Where the picture goes in the drawable area (pixels); the rest is black.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// The place of a `picture_width` x `picture_height` screen in an `area_width` x `area_height`
// drawable. Every screen is meant for a 4:3 monitor: the 640 x 200 page's pixels come out 2.4
// times as tall as wide, the 640 x 400 text screen's 1.2 times. In integer mode the picture
// is a whole multiple across and down; when even one times does not fit, it falls back to the
// aspect placement.
Placement place_picture(int picture_width, int picture_height, int area_width, int area_height,
                        ScaleMode mode);

// Scales a rendered screen to a fixed size by area sampling: each output pixel is the average of
// the screen pixels it covers. At a whole scale every output pixel covers one screen pixel, so
// the result is exactly the nearest-neighbour picture; at other scales only the output pixels
// on a boundary between two screen pixels mix them (the sharp-bilinear look: no blur, no
// uneven pixel widths).
class Scaler {
 public:
  Scaler(int source_width, int source_height, int width, int height);

  int source_width() const { return source_width_; }
  int source_height() const { return source_height_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The output rows [first, last) that screen rows [source_first, source_last) reach.
  std::pair<int, int> rows_reached(int source_first, int source_last) const;

  // Writes output rows [first, last) of `source` (source_width x source_height) as 0x00RRGGBB
  // words into `out`, `pitch` words a row, row `first` at out[0].
  void scale_rows(const render::Image& source, int first, int last, uint32_t* out, int pitch) const;

  // The whole picture, 0x00RRGGBB words, row by row.
  std::vector<uint32_t> scale(const render::Image& source) const;

 private:
  // One axis: the source pixels each output pixel covers, and how much of each.
  struct Axis {
    std::vector<int> first;   // first source pixel of output pixel i
    std::vector<int> start;   // where its weights begin in `weight`
    std::vector<int> weight;  // coverage of each source pixel, summing to the source length
  };
  static Axis make_axis(int source, int out);

  int source_width_, source_height_, width_, height_;
  Axis across_, down_;
};

// The screen as the window shows it in its true proportions, for a screenshot: 4:3 at `across`
// times the screen's width (across x width by three quarters of that), through the window's
// scaler.
render::Image picture_as_shown(const render::Image& screen, int across);

}  // namespace scale
