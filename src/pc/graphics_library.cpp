// Adapter detection and shutdown of the graphics library.
#include "pc/graphics_library.h"

#include "pc/machine_state.h"

namespace pc {

void detect_graph(int& driver, int& mode) {
  driver = current_machine().config().adapter;
  // The highest-resolution mode the library reports for each adapter.
  switch (driver) {
    case 1:  // CGA: CGAHI
      mode = 4;
      break;
    case 2:  // MCGA: MCGAHI
      mode = 5;
      break;
    case 3:  // EGA, EGA 64K: EGAHI
    case 4:
      mode = 1;
      break;
    case 5:  // EGA monochrome: EGAMONOHI
      mode = 3;
      break;
    case 7:  // Hercules: HERCMONOHI
      mode = 0;
      break;
    case 8:  // AT&T 400-line: ATT400HI
      mode = 5;
      break;
    case 9:  // VGA: VGAHI
      mode = 2;
      break;
    default:
      mode = 4;
      break;
  }
}

// The library sets no mode of its own here (the program drives the adapter itself), so there
// is nothing to undo.
void close_graph() {}

}  // namespace pc
