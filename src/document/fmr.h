#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "pc/dos.h"

// The FMR document file: a 36-byte header, then the information, text, story and picture
// sections that the header places. Little-endian words and longs, no magic number.

constexpr std::size_t fmr_header_size = 36;

struct FmrHeader {
  uint32_t version = 0;
  uint32_t info_offset = 0;
  uint32_t info_length = 0;
  uint32_t text_offset = 0;
  uint32_t text_length = 0;
  uint32_t story_offset = 0;
  uint32_t story_length = 0;
  uint32_t picture_offset = 0;
  uint32_t picture_length = 0;
};

// Loads the document file `path` (a DOS name) into `doc`: all or nothing, lists in file order.
// On failure the document is left empty, as after doc_init.
bool doc_load(const std::string& path, Document* doc);
// Writes `doc` to `path` in the canonical layout (sections back to back after the header).
// Sets each story's text_offset. A partly written file stays on disk after a failure.
bool doc_save(const std::string& path, Document* doc);

// The same on a file that is already open (read from, or written to, its start).
bool doc_load_file(pc::File& file, Document& doc);
bool doc_save_file(pc::File& file, Document& doc);
bool doc_read_info_file(pc::File& file, std::vector<uint8_t>& block, int16_t* length);

// The header of an open file; false when it is shorter than 36 bytes.
bool fmr_read_header(pc::File& file, FmrHeader& header);
