#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One-bit images for document pictures: read from PBM or PNG, written as PBM, packed into and
// unpacked from the packed rows a document stores.
namespace fmrtool {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // one byte a pixel, row by row: 1 ink, 0 paper

  bool at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
};

// Reads a PBM (P1 or P4) or, by its extension .png, a PNG thresholded at half brightness
// (transparent is paper). False with a reason in `error`.
bool bitmap_read(const std::filesystem::path& file, Bitmap& out, std::string& error);
// A binary PBM (P4): 1 bits are ink.
std::vector<uint8_t> bitmap_pbm(const Bitmap& bitmap);

// The display bytes of the bitmap, `row_bytes` a row (1 bits paper, padding paper), each row
// packed as the system packs saved images.
std::vector<uint8_t> bitmap_pack(const Bitmap& bitmap, std::size_t row_bytes);

// Unpacks `rows` packed rows of `row_bytes` display bytes into a bitmap `width` pixels wide.
// False unless every run ends exactly at its row's end, the rows use every byte of `image`,
// and the padding bits beyond `width` are paper: only then packing the bitmap gives back
// `image` (the caller checks that too).
bool bitmap_unpack(const std::vector<uint8_t>& image, std::size_t row_bytes, int rows, int width,
                   Bitmap& out);

}  // namespace fmrtool
