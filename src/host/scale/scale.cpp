#include "host/scale/scale.h"

#include <algorithm>

namespace scale {

std::optional<ScaleMode> scale_mode_named(std::string_view name) {
  if (name == "aspect") return ScaleMode::aspect;
  if (name == "integer") return ScaleMode::integer;
  if (name == "stretch") return ScaleMode::stretch;
  return std::nullopt;
}

namespace {

Placement centred(int width, int height, int area_width, int area_height) {
  return {(area_width - width) / 2, (area_height - height) / 2, width, height};
}

Placement aspect_placement(int area_width, int area_height) {
  if (area_width * 3 > area_height * 4)
    return centred(area_height * 4 / 3, area_height, area_width, area_height);
  return centred(area_width, area_width * 3 / 4, area_width, area_height);
}

}  // namespace

Placement place_picture(int picture_width, int picture_height, int area_width, int area_height,
                        ScaleMode mode) {
  if (area_width <= 0 || area_height <= 0 || picture_width <= 0 || picture_height <= 0) return {};
  switch (mode) {
    case ScaleMode::stretch:
      return {0, 0, area_width, area_height};
    case ScaleMode::aspect:
      return aspect_placement(area_width, area_height);
    case ScaleMode::integer:
      break;
  }
  // The height a 4:3 picture of this width has, over the rendered height: the ideal number of
  // output rows per screen row for each output column per screen column.
  const int num = picture_width * 3, den = picture_height * 4;
  for (int across = area_width / picture_width; across >= 1; --across) {
    int down = std::max(1, (2 * across * num + den) / (2 * den));  // rounded to the nearest
    if (down * picture_height <= area_height)
      return centred(across * picture_width, down * picture_height, area_width, area_height);
  }
  if (area_width >= picture_width && area_height >= picture_height)
    return centred(picture_width, picture_height, area_width, area_height);
  return aspect_placement(area_width, area_height);
}

Scaler::Axis Scaler::make_axis(int source, int out) {
  // Output pixel i covers [i * source, (i + 1) * source) in units where one source pixel is
  // `out` long; the overlap with each source pixel is its weight.
  Axis a;
  a.first.resize(static_cast<std::size_t>(out));
  a.start.resize(static_cast<std::size_t>(out) + 1);
  for (int i = 0; i < out; ++i) {
    const long begin = static_cast<long>(i) * source, end = begin + source;
    const int first = static_cast<int>(begin / out);
    const int last = static_cast<int>((end - 1) / out);
    a.first[static_cast<std::size_t>(i)] = first;
    a.start[static_cast<std::size_t>(i)] = static_cast<int>(a.weight.size());
    for (int j = first; j <= last; ++j) {
      const long lo = std::max(begin, static_cast<long>(j) * out);
      const long hi = std::min(end, static_cast<long>(j + 1) * out);
      a.weight.push_back(static_cast<int>(hi - lo));
    }
  }
  a.start[static_cast<std::size_t>(out)] = static_cast<int>(a.weight.size());
  return a;
}

Scaler::Scaler(int source_width, int source_height, int width, int height)
    : source_width_(source_width),
      source_height_(source_height),
      width_(width),
      height_(height),
      across_(make_axis(source_width, width)),
      down_(make_axis(source_height, height)) {}

std::pair<int, int> Scaler::rows_reached(int source_first, int source_last) const {
  if (source_first >= source_last || height_ == 0) return {0, 0};
  // The output rows whose footprint [y * sh, (y + 1) * sh) meets [first * h, last * h).
  const long sh = source_height_, h = height_;
  int first = static_cast<int>(source_first * h / sh);
  int last = static_cast<int>((source_last * h + sh - 1) / sh);
  return {std::clamp(first, 0, height_), std::clamp(last, 0, height_)};
}

namespace {

// Rounded division by a fixed divisor as a multiplication: exact for every numerator below
// 2^48 / divisor, which holds for the sums here (at most 256 times a divisor under 2^20).
struct Divider {
  explicit Divider(uint32_t d) : m(((uint64_t{1} << 48) + d - 1) / d), half(d / 2) {}
  uint32_t operator()(uint32_t n) const {
    return static_cast<uint32_t>((static_cast<uint64_t>(n) + half) * m >> 48);
  }
  uint64_t m;
  uint32_t half;
};

}  // namespace

void Scaler::scale_rows(const render::Image& source, int first, int last, uint32_t* out,
                        int pitch) const {
  first = std::max(first, 0);
  last = std::min(last, height_);
  if (first >= last || width_ == 0) return;
  const auto uz = [](int v) { return static_cast<std::size_t>(v); };
  // The source rows these output rows cover, each scaled across once: per output column and
  // channel the sum of weight times value (the weights across add up to source_width_).
  const int row_first = down_.first[uz(first)];
  const int row_last =
      down_.first[uz(last - 1)] + (down_.start[uz(last)] - down_.start[uz(last - 1)]);  // exclusive
  const std::size_t row_words = uz(width_) * 3;
  std::vector<uint32_t> across(uz(row_last - row_first) * row_words);
  for (int sy = row_first; sy < row_last; ++sy) {
    const uint8_t* src = &source.pixels[uz(sy) * uz(source_width_) * 3];
    uint32_t* dst = &across[uz(sy - row_first) * row_words];
    for (int x = 0; x < width_; ++x) {
      const int* w = &across_.weight[uz(across_.start[uz(x)])];
      const int taps = across_.start[uz(x) + 1] - across_.start[uz(x)];
      const uint8_t* p = src + uz(across_.first[uz(x)]) * 3;
      uint32_t r = 0, g = 0, b = 0;
      for (int t = 0; t < taps; ++t, p += 3) {
        const auto wt = static_cast<uint32_t>(w[t]);
        r += wt * p[0];
        g += wt * p[1];
        b += wt * p[2];
      }
      dst[uz(x) * 3] = r;
      dst[uz(x) * 3 + 1] = g;
      dst[uz(x) * 3 + 2] = b;
    }
  }
  // An output row inside one source row is that row's sums over the width alone; most rows
  // are such at the usual scales, and equal to the row above them.
  const Divider by_width(static_cast<uint32_t>(source_width_));
  const Divider by_area(static_cast<uint32_t>(source_width_) *
                        static_cast<uint32_t>(source_height_));
  const uint32_t* previous = nullptr;
  int previous_row = -1;
  for (int y = first; y < last; ++y) {
    const int* w = &down_.weight[uz(down_.start[uz(y)])];
    const int taps = down_.start[uz(y) + 1] - down_.start[uz(y)];
    const int top = down_.first[uz(y)];
    const uint32_t* rows = &across[uz(top - row_first) * row_words];
    uint32_t* line = out + uz(y - first) * uz(pitch);
    if (taps == 1) {
      if (previous && previous_row == top) {
        std::copy(previous, previous + width_, line);
        continue;
      }
      for (int x = 0; x < width_; ++x) {
        const uint32_t* p = rows + uz(x) * 3;
        line[x] = by_width(p[0]) << 16 | by_width(p[1]) << 8 | by_width(p[2]);
      }
      previous = line;
      previous_row = top;
      continue;
    }
    if (taps == 2) {  // a boundary between two source rows: the common case of mixing
      const auto w0 = static_cast<uint32_t>(w[0]), w1 = static_cast<uint32_t>(w[1]);
      const uint32_t* p = rows;
      const uint32_t* q = rows + row_words;
      for (int x = 0; x < width_; ++x, p += 3, q += 3) {
        line[x] = by_area(w0 * p[0] + w1 * q[0]) << 16 | by_area(w0 * p[1] + w1 * q[1]) << 8 |
                  by_area(w0 * p[2] + w1 * q[2]);
      }
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      const uint32_t* p = rows + uz(x) * 3;
      for (int t = 0; t < taps; ++t, p += row_words) {
        const auto wt = static_cast<uint32_t>(w[t]);
        r += wt * p[0];
        g += wt * p[1];
        b += wt * p[2];
      }
      line[x] = by_area(r) << 16 | by_area(g) << 8 | by_area(b);
    }
  }
}

std::vector<uint32_t> Scaler::scale(const render::Image& source) const {
  std::vector<uint32_t> out(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  scale_rows(source, 0, height_, out.data(), width_);
  return out;
}

render::Image picture_as_shown(const render::Image& screen, int across) {
  const int width = across * screen.width, height = width * 3 / 4;
  const std::vector<uint32_t> words =
      Scaler(screen.width, screen.height, width, height).scale(screen);
  render::Image out;
  out.width = width;
  out.height = height;
  out.pixels.reserve(words.size() * 3);
  for (uint32_t w : words) {
    out.pixels.push_back(static_cast<uint8_t>(w >> 16));
    out.pixels.push_back(static_cast<uint8_t>(w >> 8));
    out.pixels.push_back(static_cast<uint8_t>(w));
  }
  return out;
}

}  // namespace scale
