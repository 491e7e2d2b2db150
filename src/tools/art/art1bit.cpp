// fm-art1bit: turns a square-pixel drawing (a PNG, as rsvg-convert renders the line-art
// sources) into a one-bit picture in the page's pixel proportions (tools/art/art_reduce.h).
//
//   fm-art1bit IN.png OUT.pbm WIDTH [PIXEL-ASPECT]
//
// A drawing WIDTH page pixels wide comes out height * WIDTH / width / PIXEL-ASPECT page rows
// tall. The result is a binary PBM (1 = ink), rows padded to bytes.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/art/art_reduce.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: fm-art1bit IN.png OUT.pbm WIDTH [PIXEL-ASPECT]\n";
    return 2;
  }
  const int width = std::atoi(argv[3]);
  const double aspect = argc == 5 ? std::atof(argv[4]) : art::page_pixel_aspect;
  if (width <= 0 || width > art::most_width || aspect <= 0) {
    std::cerr << "fm-art1bit: width must be 1 to " << art::most_width
              << " and the aspect positive\n";
    return 2;
  }
  art::Rgba drawing;
  if (!art::read_png(argv[1], drawing)) {
    std::cerr << "fm-art1bit: cannot read " << argv[1] << "\n";
    return 1;
  }
  art::Ink picture;
  std::string error;
  if (!art::reduce(drawing, width, aspect, picture, error)) {
    std::cerr << "fm-art1bit: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  const auto bytes = art::pbm(picture);
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::cerr << "fm-art1bit: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
