#pragma once
#include <string>

// What `fmrtool preview` runs on its virtual PC: one document of the home, shown as the
// tutorial shows it (the lesson viewer with its key legend, overlay and animations, or the
// illustration viewer), until ESC.
namespace fmrtool {

// Thrown out of a wait of the program when the document changed: the preview shows it again,
// at the page it was on.
struct DocumentChanged {};

// Runs on the current machine; `name` is the document's file name (NAME.FMR), found on either
// side of the home as the tutorial finds it.
void preview_main(const std::string& name);

}  // namespace fmrtool
