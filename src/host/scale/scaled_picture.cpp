#include "host/scale/scaled_picture.h"

namespace scale {

std::optional<ScaledPicture::Change> ScaledPicture::update(const pc::Machine& m) {
  const uint64_t signature = render::screen_signature(m);
  if (shown_any_ && signature == signature_) return std::nullopt;
  render::Image image = render::render_screen(m);
  signature_ = signature;
  int first = 0, last = image.height;
  if (shown_any_) {
    std::tie(first, last) = render::rows_changed(screen_, image);
    if (first == last) return std::nullopt;  // the same picture
  }
  screen_ = std::move(image);
  shown_any_ = true;
  if (auto change = relayout()) return change;  // a screen of another size
  if (!scaler_) return Change{};
  auto [top, bottom] = scaler_->rows_reached(first, last);
  const std::size_t width = static_cast<std::size_t>(placement_.width);
  if (top < bottom)
    scaler_->scale_rows(screen_, top, bottom, pixels_.data() + top * width, placement_.width);
  return Change{false, top, bottom};
}

std::optional<ScaledPicture::Change> ScaledPicture::fit(int area_width, int area_height) {
  area_width_ = area_width;
  area_height_ = area_height;
  return relayout();
}

std::optional<ScaledPicture::Change> ScaledPicture::relayout() {
  if (!shown_any_) return std::nullopt;
  const Placement p =
      place_picture(screen_.width, screen_.height, area_width_, area_height_, mode_);
  const bool same = p == placement_ && scaler_ && scaler_->source_width() == screen_.width &&
                    scaler_->source_height() == screen_.height;
  if (same) return std::nullopt;
  placement_ = p;
  scaler_.reset();
  pixels_.clear();
  if (p.width <= 0 || p.height <= 0) return Change{true, 0, 0};
  scaler_.emplace(screen_.width, screen_.height, p.width, p.height);
  pixels_ = scaler_->scale(screen_);
  return Change{true, 0, p.height};
}

}  // namespace scale
