#pragma once
#include <cstdint>
#include <vector>

#include "host/printer/printer_sheets.h"

// Which way up a printed sheet is read. The program prints a screen a quarter turn round, so
// that its width runs down the paper: such a sheet reads sideways, and is shown and printed
// turned back, its right edge at the top.
namespace host {

// Where the dots of a sheet are, in dots; empty (right < left) on a blank sheet.
struct InkBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};

InkBox ink_box(const PrintedPage& sheet);

// Whether what is printed is taller than it is wide, in inches.
bool reads_sideways(const InkBox& box, const PaperGeometry& paper);
bool sheet_reads_sideways(const PrintedPage& sheet);

// A sheet as a person holds it to read it: turned when it reads sideways, and at square dots
// (the coarser axis repeated up to the finer one's resolution), so that a picture viewer shows
// it at its true proportions.
struct UprightSheet {
  int width = 0, height = 0;
  double dpi = 0;
  bool turned = false;
  std::vector<uint8_t> dots;  // width * height, row by row; 1 where a dot is printed
};
UprightSheet upright_sheet(const PrintedPage& sheet);

}  // namespace host
