#include "raster/packed_row.h"

#include <algorithm>
#include <cstring>

namespace {

// Literal runs longer than 128 bytes go out in pieces (only rows wider than a screen have them).
inline uint8_t* put_literal(uint8_t* out, const uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    std::size_t piece = std::min<std::size_t>(length, 128);
    *out++ = static_cast<uint8_t>(piece - 1);
    std::memcpy(out, bytes, piece);
    out += piece;
    bytes += piece;
    length -= piece;
  }
  return out;
}

inline uint8_t* put_repeat(uint8_t* out, uint8_t value, std::size_t count) {
  while (count > 128) {
    *out++ = 0x81;  // 128 times
    *out++ = value;
    count -= 128;
  }
  if (count == 1) {
    *out++ = 0x00;
  } else {
    *out++ = static_cast<uint8_t>(1 - static_cast<int>(count));
  }
  *out++ = value;
  return out;
}

}  // namespace

std::size_t packed_row_encode(const uint8_t* row, std::size_t n, uint8_t* out) {
  if (n == 0) return 0;
  uint8_t* const start = out;
  std::size_t literal_start = 0;  // first byte of the open literal run
  std::size_t literal = 1;        // its length
  uint8_t v = row[0];             // the last byte seen
  std::size_t k = 1;              // equal bytes ending at it
  bool repeat = false;
  for (std::size_t i = 1; i < n; ++i) {
    uint8_t b = row[i];
    if (repeat) {
      if (b == v) {
        ++k;
        continue;
      }
      out = put_repeat(out, v, k);
      repeat = false;
      literal_start = i;
      literal = 1;
      v = b;
      k = 1;
      continue;
    }
    if (b == v) {
      ++k;
    } else {
      v = b;
      k = 1;
    }
    if (k == 3) {
      // The last two bytes of the literal run and this one start a repeat run.
      if (literal > 2) out = put_literal(out, row + literal_start, literal - 2);
      repeat = true;
    } else {
      ++literal;
    }
  }
  out = repeat ? put_repeat(out, v, k) : put_literal(out, row + literal_start, literal);
  return static_cast<std::size_t>(out - start);
}

std::size_t packed_row_decode(const uint8_t* in, std::size_t length, uint8_t* row, std::size_t n) {
  std::size_t used = 0;
  std::size_t produced = 0;
  while (produced < n && used < length) {
    uint8_t c = in[used++];
    std::size_t room = n - produced;
    if (c & 0x80) {
      if (used == length) break;
      std::size_t run = 257u - c;  // 1 - c as 8 bits: 0xFF twice ... 0x81 128 times, 0x80 129
      std::memset(row + produced, in[used++], std::min(run, room));
      produced += std::min(run, room);
    } else {
      std::size_t run = std::min<std::size_t>(c + 1u, length - used);
      std::memcpy(row + produced, in + used, std::min(run, room));
      used += run;  // consumed whole even where the row is cut
      produced += std::min(run, room);
    }
  }
  if (produced < n) std::memset(row + produced, 0xFF, n - produced);
  return used;
}
