#pragma once
#include <cstddef>
#include <cstdint>

// The packed row format of saved images and document pictures: runs, each led by a control
// byte c read as signed 8-bit; 0 .. 127: the next c + 1 bytes as they stand; -1 .. -128: the
// next byte 1 - c times (2 .. 129).

// The longest packed form of a row of n bytes (n + 1 for the rows of a screen).
constexpr std::size_t packed_row_max(std::size_t n) { return n == 0 ? 0 : n + 1 + (n - 1) / 128; }

// Packs the n bytes of `row` into `out` (room for packed_row_max(n)); answers the bytes
// written. Three or more equal bytes become a repeat run, two stay in a literal run.
std::size_t packed_row_encode(const uint8_t* row, std::size_t n, uint8_t* out);

// Unpacks one row of n bytes from the `length` bytes at `in` and answers the bytes consumed.
// A run reaching past n is cut at n but consumed whole, so the next row starts in step; bytes
// the input does not supply are left paper (0xFF).
std::size_t packed_row_decode(const uint8_t* in, std::size_t length, uint8_t* row, std::size_t n);
