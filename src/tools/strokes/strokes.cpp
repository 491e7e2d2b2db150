// fm-strokes: turns an animation path (text) into the stroke data file a lesson's first page
// draws progressively.
//
//   fm-strokes PATH.txt OUT
//
// The path text holds one command a line ('#' starts a comment); coordinates are page pixels
// relative to the animation's origin (given in anima.dat), y growing downwards:
//   horizontal | vertical   orientation of the strokes (default vertical)
//   size N                  length of each stroke: pixels down for vertical strokes, units of
//                           two pixels across for horizontal ones (default 1)
//   ink | paper             draw or erase with the strokes that follow (default ink)
//   M x y                   move the pen
//   L x y                   straight line to (x, y)
//   Q cx cy x y             quadratic curve
//   C ax ay bx by x y       cubic curve
// Each line or curve is walked in steps of about one pixel and one stroke is written wherever
// the pen reaches a new position, so the figure grows along the path as it is played.
// Output: stroke count (16-bit), orientation byte, a spare byte, then 4 bytes a stroke:
// dx (units of 2 pixels), dy (pixels), length, ink. Offsets must fit signed bytes.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Stroke {
  int dx, dy, length, ink;
};

struct Builder {
  std::vector<Stroke> strokes;
  int size = 1;
  int ink = 1;
  double x = 0, y = 0;
  int last_dx = 1 << 20, last_dy = 1 << 20;
  std::string error;

  void plot(double px, double py) {
    const int dx = static_cast<int>(std::lround(px / 2.0));
    const int dy = static_cast<int>(std::lround(py));
    if (dx == last_dx && dy == last_dy) return;
    last_dx = dx;
    last_dy = dy;
    if (dx < -128 || dx > 127 || dy < -128 || dy > 127) {
      if (error.empty()) error = "a point lies too far from the origin for a stroke offset";
      return;
    }
    strokes.push_back({dx, dy, size, ink});
  }

  template <typename F>
  void walk(F point, double length_estimate) {
    const int steps = std::max(1, static_cast<int>(std::ceil(length_estimate * 2)));
    for (int i = 1; i <= steps; ++i) {
      double px = 0, py = 0;
      point(static_cast<double>(i) / steps, px, py);
      plot(px, py);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fm-strokes PATH.txt OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "fm-strokes: cannot read " << argv[1] << "\n";
    return 1;
  }
  Builder b;
  int orientation = 0;
  std::string line;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    std::cerr << argv[1] << ":" << line_no << ": " << why << "\n";
    return 1;
  };
  while (std::getline(in, line)) {
    ++line_no;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd)) continue;
    std::vector<double> v;
    double d = 0;
    while (words >> d) v.push_back(d);
    if (!words.eof()) return fail("a coordinate is not a number");
    auto need = [&](std::size_t n) { return v.size() == n; };
    if (cmd == "horizontal" && need(0))
      orientation = 1;
    else if (cmd == "vertical" && need(0))
      orientation = 0;
    else if (cmd == "ink" && need(0))
      b.ink = 1;
    else if (cmd == "paper" && need(0))
      b.ink = 0;
    else if (cmd == "size" && need(1) && v[0] >= 1 && v[0] <= 127)
      b.size = static_cast<int>(v[0]);
    else if (cmd == "M" && need(2)) {
      b.x = v[0];
      b.y = v[1];
      b.plot(b.x, b.y);
    } else if (cmd == "L" && need(2)) {
      const double x0 = b.x, y0 = b.y;
      b.walk(
          [&](double t, double& px, double& py) {
            px = x0 + (v[0] - x0) * t;
            py = y0 + (v[1] - y0) * t;
          },
          std::hypot(v[0] - x0, v[1] - y0));
      b.x = v[0];
      b.y = v[1];
    } else if (cmd == "Q" && need(4)) {
      const double x0 = b.x, y0 = b.y;
      b.walk(
          [&](double t, double& px, double& py) {
            const double u = 1 - t;
            px = u * u * x0 + 2 * u * t * v[0] + t * t * v[2];
            py = u * u * y0 + 2 * u * t * v[1] + t * t * v[3];
          },
          std::hypot(v[0] - x0, v[1] - y0) + std::hypot(v[2] - v[0], v[3] - v[1]));
      b.x = v[2];
      b.y = v[3];
    } else if (cmd == "C" && need(6)) {
      const double x0 = b.x, y0 = b.y;
      b.walk(
          [&](double t, double& px, double& py) {
            const double u = 1 - t;
            px = u * u * u * x0 + 3 * u * u * t * v[0] + 3 * u * t * t * v[2] + t * t * t * v[4];
            py = u * u * u * y0 + 3 * u * u * t * v[1] + 3 * u * t * t * v[3] + t * t * t * v[5];
          },
          std::hypot(v[0] - x0, v[1] - y0) + std::hypot(v[2] - v[0], v[3] - v[1]) +
              std::hypot(v[4] - v[2], v[5] - v[3]));
      b.x = v[4];
      b.y = v[5];
    } else {
      return fail("unknown command or wrong number of values: " + cmd);
    }
    if (!b.error.empty()) return fail(b.error);
  }
  if (b.strokes.size() > 32767) return fail("too many strokes");

  std::vector<std::uint8_t> out;
  const auto count = static_cast<std::uint16_t>(b.strokes.size());
  out.push_back(count & 0xFF);
  out.push_back(count >> 8);
  out.push_back(static_cast<std::uint8_t>(orientation));
  out.push_back(0);
  for (const Stroke& s : b.strokes) {
    out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(s.dx)));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(s.dy)));
    out.push_back(static_cast<std::uint8_t>(s.length));
    out.push_back(static_cast<std::uint8_t>(s.ink));
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::cerr << "fm-strokes: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
