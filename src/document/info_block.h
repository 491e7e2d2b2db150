#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The information block (InfoBlock) of a document, held as the bytes stored in the file, and
// the one reader of its fields that every user goes through.
//
// The block points into itself: strings and tables are found through offsets stored in its
// fixed part. Every read is checked against the block's length: a field whose word lies beyond
// the block reads as absent (0, empty), a string whose offset lies outside the block or that
// has no terminator within it reads as empty, and a table that would reach past the block is
// cut to the entries that lie wholly within it. A sound block reads exactly as stored.

// Offsets of the fixed part's fields.
namespace info_field {
constexpr std::size_t kind = 2;
constexpr std::size_t lesson_number = 4;
constexpr std::size_t file_name_slot = 6;
constexpr std::size_t overlay_name = 12;
constexpr std::size_t title = 18;
constexpr std::size_t summary = 22;
constexpr std::size_t key_count = 26;
constexpr std::size_t label_width = 28;
constexpr std::size_t target_width = 30;
constexpr std::size_t key_table = 32;
constexpr std::size_t animation_count = 38;
constexpr std::size_t animation_list = 40;
constexpr std::size_t keyword_width = 44;
constexpr std::size_t keyword_count = 46;
constexpr std::size_t keywords = 48;  // the keyword slots start here, right after the fixed part
}  // namespace info_field
constexpr std::size_t info_fixed_size = 48;
constexpr std::size_t key_entry_size = 8;

// Kinds of document.
constexpr int16_t kind_lesson = 1;  // 0 is a lesson as well
constexpr int16_t kind_illustration = 2;

// The stored word at `offset`, or nothing when it does not lie wholly within the block.
std::optional<uint16_t> info_word(const std::vector<uint8_t>& block, std::size_t offset);
// The zero-terminated string at `offset`; empty when the offset lies outside the block or the
// string has no terminator within it.
std::string info_string_at(const std::vector<uint8_t>& block, std::size_t offset);

int16_t info_kind(const std::vector<uint8_t>& block);           // 0 when absent
int16_t info_lesson_number(const std::vector<uint8_t>& block);  // 0 when absent
std::string info_title(const std::vector<uint8_t>& block);
std::string info_summary(const std::vector<uint8_t>& block);
std::string info_overlay_name(const std::vector<uint8_t>& block);  // empty: no overlay

// The key table: function key n opens entry n - 1. Count and widths as stored (a negative count
// is no entries); the entries list holds those that lie within the block.
struct InfoKey {
  std::string label;   // shown in the key legend
  std::string target;  // name of the document the key opens
  uint16_t word2 = 0;  // the entry's two words the system does not read, kept for writers
  uint16_t word6 = 0;
};
uint16_t info_label_width(const std::vector<uint8_t>& block);
uint16_t info_target_width(const std::vector<uint8_t>& block);
std::vector<InfoKey> info_keys(const std::vector<uint8_t>& block);

// Animation names, in order; the list ends early at a name that runs past the block.
std::vector<std::string> info_animation_names(const std::vector<uint8_t>& block);

// Keywords: keyword count slots of keyword width + 1 bytes from offset 48, each read as the
// zero-terminated string that starts there.
uint16_t info_keyword_width(const std::vector<uint8_t>& block);
std::vector<std::string> info_keywords(const std::vector<uint8_t>& block);

// Every field at once, as an authoring tool edits them. info_build lays a block out the way
// the system's tools write it: the fixed part, the keyword slots, the key table, then the
// title, summary, overlay name, each key's label and target, and the animation names.
struct InfoFields {
  int16_t kind = kind_lesson;
  int16_t lesson_number = 0;
  std::string title;
  std::string summary;
  std::string overlay_name;
  std::vector<InfoKey> keys;
  std::vector<std::string> animation_names;
  std::vector<std::string> keywords;
  // The fixed part as stored; only the bytes the system does not read are taken from it.
  std::vector<uint8_t> fixed = std::vector<uint8_t>(info_fixed_size, 0);
};
// True for the bytes of the fixed part that the system does not read (and info_build keeps).
bool info_byte_unread(std::size_t offset);
InfoFields info_fields(const std::vector<uint8_t>& block);
// The block for `fields`; nothing when it would not fit the 32767 bytes a block may hold or a
// string holds a zero byte.
std::optional<std::vector<uint8_t>> info_build(const InfoFields& fields);

// Reads the header and the information section of the document file `path` (a DOS name).
// `block` receives a copy of the block, or stays empty when the file's info_length is 0 or
// less; `length`, when given, the low word of info_length. False when the header cannot be
// read or the block was not read whole (the block is then empty).
bool doc_read_info(const std::string& path, std::vector<uint8_t>& block, int16_t* length = nullptr);
