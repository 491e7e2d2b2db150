#pragma once
// Small lesson and illustration documents for the tests, written through the document writer
// onto the current machine's drives.
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"

namespace fixture {

// An information block with the fields the library and the viewer read.
inline InfoFields info(int16_t kind, int16_t number, std::string title = {},
                       std::vector<std::string> keywords = {}) {
  InfoFields f;
  f.kind = kind;
  f.lesson_number = number;
  f.title = std::move(title);
  f.keywords = std::move(keywords);
  return f;
}

// Writes a document to the DOS name `name`: one story per page text, each in a frame of its own
// page (page i + 1 for text i). No pages gives a document with an information block only.
inline bool write_document(const std::string& name, const InfoFields& fields,
                           const std::vector<std::string>& pages = {}) {
  Document doc;
  doc_init(doc);
  auto block = info_build(fields);
  if (!block) return false;
  doc.info = *block;
  doc.info_length = static_cast<int16_t>(block->size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Rect r;
    rect_set(r, 2, 2, 60, 6);
    Story* s = story_push(doc, r, static_cast<uint16_t>(i + 1));
    if (s == nullptr) return false;
    story_set_text(*s, pages[i]);
  }
  return doc_save(name, &doc);
}

}  // namespace fixture
