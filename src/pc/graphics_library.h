#pragma once

// The two services of the period's graphics library that the program uses.
namespace pc {

// Adapter detection: the adapter number (1 CGA, 2 MCGA, 3 EGA, 7 Hercules, 9 VGA ...) and a
// mode number.
void detect_graph(int& driver, int& mode);
// Leaves no graphics state of the library behind.
void close_graph();

}  // namespace pc
