#pragma once
#include <filesystem>
#include <ostream>
#include <string>

#include "tools/fmrtool/source_form.h"

namespace fmrtool {

// Checks a program home folder (standard.fnt, LESSON/, ILLUS/) as the program will use it:
// every problem keyword carried, every file the program looks up present on the side it looks
// there, every function-key target present and of a kind its key opens, every animation and its
// stroke file present, titles and summaries that fit the related-pattern list, every story
// placed entirely by its frames, every picture and stroke inside the page and clear of text,
// and a key to every lesson a document's text names ("Lesson 5", "Lessons 1 and 9").
// Each problem is one line on `out`, naming the source file when `sources` (the content folder
// the home was built from) holds it, else the file in the home. Answers the number of problems.
int lint_home(const std::filesystem::path& home, const std::filesystem::path& sources,
              std::ostream& out);

// The problems of one document of a home, `name` (NAME.FMR on either side), compiled from
// `source`: each named by the source's line that wrote what it is about ("grip.fms:12: ...").
// Problems of the rest of the home are not reported. Answers the number of problems.
int lint_document(const std::filesystem::path& home, const std::string& name,
                  const std::filesystem::path& source, const SourceLines& lines, std::ostream& out);

}  // namespace fmrtool
