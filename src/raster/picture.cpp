#include <algorithm>

#include "document/document.h"
#include "raster/raster.h"

void picture_draw(const Picture& picture) {
  int16_t x = static_cast<int16_t>((picture.rect.left - 1) * 8 + picture.x_offset);
  int16_t y = static_cast<int16_t>((picture.rect.top - 1) * 8 + picture.y_offset);
  // Never more than the image holds, whatever its length field says.
  uint16_t length =
      static_cast<uint16_t>(std::min<std::size_t>(picture.image_length, picture.image.size()));
  picture_draw_image(x, y, picture.row_bytes, picture.image_rect.bottom,
                     picture.image.empty() ? nullptr : picture.image.data(), length);
}
