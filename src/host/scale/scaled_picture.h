#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/render/render.h"
#include "host/scale/scale.h"
#include "pc/machine.h"

// The machine's screen as a host shows it: rendered, placed in the host's drawing area and
// scaled, and kept, so that a change of the screen scales again only the rows it reaches. The
// window and the browser's page hand its rows to their own surfaces.
namespace scale {

class ScaledPicture {
 public:
  // What a host sends again: with `relaid` the picture has a new place or size (its surface is
  // made anew and all of it sent), otherwise the scaled rows [top, bottom).
  struct Change {
    bool relaid = false;
    int top = 0, bottom = 0;
  };

  explicit ScaledPicture(ScaleMode mode) : mode_(mode) {}

  // Renders the screen when it changed since the last look; nothing when the picture is as it
  // was.
  std::optional<Change> update(const pc::Machine& m);
  // Places the picture in a drawing area of this size; nothing when its place and size stay.
  std::optional<Change> fit(int area_width, int area_height);

  bool shows_anything() const { return shown_any_; }
  const Placement& placement() const { return placement_; }
  // Scaled row y as 0x00RRGGBB words, placement().width of them; the rows follow each other.
  const uint32_t* row(int y) const {
    return pixels_.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(placement_.width);
  }

 private:
  std::optional<Change> relayout();

  ScaleMode mode_;
  int area_width_ = 0, area_height_ = 0;
  render::Image screen_;  // the rendered screen the picture shows
  uint64_t signature_ = 0;
  bool shown_any_ = false;
  Placement placement_;
  std::optional<Scaler> scaler_;
  std::vector<uint32_t> pixels_;
};

}  // namespace scale
