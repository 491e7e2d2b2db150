#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"

// The plain-text source form of a document (docs/fmr-source.md): what `fmrtool compile` reads
// and `fmrtool decompile` writes.
namespace fmrtool {

// The source lines that wrote a document's elements, in the document's order.
struct SourceLines {
  std::vector<int> stories, pictures, keys, keywords, animations;
  std::map<std::string, int> fields;          // "kind", "lesson", "title", "summary", "overlay"
  std::map<int, int> pages;                   // page -> its first frame or picture line
  std::vector<std::filesystem::path> images;  // the files the pictures are made from
};

// Builds the document that `source` describes; image files are found relative to its folder.
// False with "FILE:LINE: what is wrong" in `error`. `lines`, when given, hears where each
// element was written.
bool source_compile(const std::filesystem::path& source, Document& doc, std::string& error,
                    SourceLines* lines = nullptr);

// A file that decompiling writes beside the source.
struct OutputFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The source of `doc`, whose picture files are named `stem`-N.pbm (or .bin), returned in
// `files`. Compiling the result gives the document back exactly.
std::string source_decompile(const Document& doc, const std::string& stem,
                             std::vector<OutputFile>& files);

// A story text as the source form's text lines, emphasis marked with '*' (without the "| ").
std::vector<std::string> text_to_lines(const uint8_t* text);

}  // namespace fmrtool
