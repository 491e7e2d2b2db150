#pragma once
#include <string>

// The starting point `fmrtool new` writes: a document source with every field filled in and
// explained, and a drawing in the library's style for its picture.
namespace fmrtool {

enum class TemplateKind { lesson, illustration };

struct Template {
  std::string source;   // NAME.fms
  std::string drawing;  // name.svg, which the source's picture names
};

// The template for a document called `name` (a DOS name without extension, upper case) whose
// drawing is `drawing_file`; a lesson is numbered `number`.
Template make_template(TemplateKind kind, const std::string& name, const std::string& drawing_file,
                       int number);

}  // namespace fmrtool
