#pragma once
#include <cstdint>

// A rectangle of cells or pixels: four signed 16-bit words, bottom and right exclusive.
// The same record holds text-screen cells, page cells and page pixels; each user says which.
struct Rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

// Fills a rectangle, horizontal value first.
inline void rect_set(Rect& r, int left, int top, int right, int bottom) {
  r.top = static_cast<int16_t>(top);
  r.left = static_cast<int16_t>(left);
  r.bottom = static_cast<int16_t>(bottom);
  r.right = static_cast<int16_t>(right);
}

inline bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
