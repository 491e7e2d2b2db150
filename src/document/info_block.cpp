#include "document/info_block.h"

#include <algorithm>
#include <cstring>

#include "document/fmr.h"

namespace {

using Block = std::vector<uint8_t>;

int16_t signed_word(const Block& block, std::size_t offset) {
  return static_cast<int16_t>(info_word(block, offset).value_or(0));
}

// The string whose offset is stored in the word at `field`; empty when the word is missing.
std::string string_field(const Block& block, std::size_t field) {
  const auto offset = info_word(block, field);
  if (!offset) return {};
  return info_string_at(block, *offset);
}

// Whether a terminated string starts at `offset`; its length in `length`.
bool terminated_at(const Block& block, std::size_t offset, std::size_t& length) {
  if (offset >= block.size()) return false;
  const auto begin = block.begin() + static_cast<std::ptrdiff_t>(offset);
  const auto zero = std::find(begin, block.end(), 0);
  if (zero == block.end()) return false;
  length = static_cast<std::size_t>(zero - begin);
  return true;
}

// How many entries of `width` bytes from `offset` lie wholly within the block, at most `count`.
std::size_t entries_within(const Block& block, std::size_t offset, int count, std::size_t width) {
  if (count <= 0 || offset > block.size() || width == 0) return 0;
  return std::min(static_cast<std::size_t>(count), (block.size() - offset) / width);
}

void put_word(Block& block, std::size_t offset, uint16_t value) {
  block[offset] = static_cast<uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::optional<uint16_t> info_word(const Block& block, std::size_t offset) {
  if (offset > block.size() || block.size() - offset < 2) return std::nullopt;
  return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

std::string info_string_at(const Block& block, std::size_t offset) {
  std::size_t length = 0;
  if (!terminated_at(block, offset, length)) return {};
  return std::string(reinterpret_cast<const char*>(block.data() + offset), length);
}

int16_t info_kind(const Block& block) { return signed_word(block, info_field::kind); }
int16_t info_lesson_number(const Block& block) {
  return signed_word(block, info_field::lesson_number);
}
std::string info_title(const Block& block) { return string_field(block, info_field::title); }
std::string info_summary(const Block& block) { return string_field(block, info_field::summary); }
std::string info_overlay_name(const Block& block) {
  return string_field(block, info_field::overlay_name);
}

uint16_t info_label_width(const Block& block) {
  return info_word(block, info_field::label_width).value_or(0);
}
uint16_t info_target_width(const Block& block) {
  return info_word(block, info_field::target_width).value_or(0);
}
uint16_t info_keyword_width(const Block& block) {
  return info_word(block, info_field::keyword_width).value_or(0);
}

std::vector<InfoKey> info_keys(const Block& block) {
  std::vector<InfoKey> keys;
  const auto table = info_word(block, info_field::key_table);
  if (!table) return keys;
  const std::size_t count =
      entries_within(block, *table, signed_word(block, info_field::key_count), key_entry_size);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = *table + i * key_entry_size;
    InfoKey key;
    key.label = info_string_at(block, *info_word(block, entry));
    key.word2 = *info_word(block, entry + 2);
    key.target = info_string_at(block, *info_word(block, entry + 4));
    key.word6 = *info_word(block, entry + 6);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::vector<std::string> info_animation_names(const Block& block) {
  std::vector<std::string> names;
  const auto list = info_word(block, info_field::animation_list);
  const int count = signed_word(block, info_field::animation_count);
  if (!list) return names;
  std::size_t offset = *list;
  for (int i = 0; i < count; ++i) {
    std::size_t length = 0;
    if (!terminated_at(block, offset, length)) break;
    names.emplace_back(reinterpret_cast<const char*>(block.data() + offset), length);
    offset += length + 1;
  }
  return names;
}

std::vector<std::string> info_keywords(const Block& block) {
  std::vector<std::string> words;
  const std::size_t slot = std::size_t{info_keyword_width(block)} + 1;
  const std::size_t count = entries_within(block, info_field::keywords,
                                           signed_word(block, info_field::keyword_count), slot);
  for (std::size_t i = 0; i < count; ++i) {
    words.push_back(info_string_at(block, info_field::keywords + i * slot));
  }
  return words;
}

bool info_byte_unread(std::size_t offset) {
  return offset < 2 || (offset >= 6 && offset < 12) || (offset >= 14 && offset < 18) ||
         (offset >= 20 && offset < 22) || (offset >= 24 && offset < 26) ||
         (offset >= 34 && offset < 38) || (offset >= 42 && offset < 44);
}

InfoFields info_fields(const Block& block) {
  InfoFields fields;
  fields.kind = info_kind(block);
  fields.lesson_number = info_lesson_number(block);
  fields.title = info_title(block);
  fields.summary = info_summary(block);
  fields.overlay_name = info_overlay_name(block);
  fields.keys = info_keys(block);
  fields.animation_names = info_animation_names(block);
  fields.keywords = info_keywords(block);
  for (std::size_t i = 0; i < info_fixed_size && i < block.size(); ++i) {
    if (info_byte_unread(i)) fields.fixed[i] = block[i];
  }
  return fields;
}

std::optional<Block> info_build(const InfoFields& fields) {
  constexpr std::size_t limit = 0x7FFF;
  auto holds_zero = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  std::size_t keyword_width = 0;
  for (const auto& k : fields.keywords) {
    if (holds_zero(k)) return std::nullopt;
    keyword_width = std::max(keyword_width, k.size());
  }
  std::size_t label_width = 0, target_width = 0;
  for (const auto& key : fields.keys) {
    if (holds_zero(key.label) || holds_zero(key.target)) return std::nullopt;
    label_width = std::max(label_width, key.label.size());
    target_width = std::max(target_width, key.target.size());
  }
  for (const auto& a : fields.animation_names) {
    if (holds_zero(a)) return std::nullopt;
  }
  if (holds_zero(fields.title) || holds_zero(fields.summary) || holds_zero(fields.overlay_name)) {
    return std::nullopt;
  }
  if (keyword_width >= limit || fields.keywords.size() > limit || fields.keys.size() > limit ||
      fields.animation_names.size() > limit) {
    return std::nullopt;
  }

  Block block(info_fixed_size, 0);
  for (std::size_t i = 0; i < info_fixed_size && i < fields.fixed.size(); ++i) {
    if (info_byte_unread(i)) block[i] = fields.fixed[i];
  }
  for (const auto& k : fields.keywords) {
    const std::size_t at = block.size();
    block.resize(at + keyword_width + 1, 0);
    std::memcpy(block.data() + at, k.data(), k.size());
    if (block.size() > limit) return std::nullopt;
  }
  const std::size_t table = block.size();
  block.resize(table + key_entry_size * fields.keys.size(), 0);
  if (block.size() > limit) return std::nullopt;
  auto append = [&](const std::string& s) -> std::optional<uint16_t> {
    const std::size_t at = block.size();
    if (at + s.size() + 1 > limit) return std::nullopt;
    block.insert(block.end(), s.begin(), s.end());
    block.push_back(0);
    return static_cast<uint16_t>(at);
  };
  const auto title = append(fields.title);
  const auto summary = append(fields.summary);
  const auto overlay = append(fields.overlay_name);
  if (!title || !summary || !overlay) return std::nullopt;
  for (std::size_t i = 0; i < fields.keys.size(); ++i) {
    const auto label = append(fields.keys[i].label);
    const auto target = append(fields.keys[i].target);
    if (!label || !target) return std::nullopt;
    const std::size_t entry = table + i * key_entry_size;
    put_word(block, entry, *label);
    put_word(block, entry + 2, fields.keys[i].word2);
    put_word(block, entry + 4, *target);
    put_word(block, entry + 6, fields.keys[i].word6);
  }
  const std::size_t animations = block.size();
  for (const auto& a : fields.animation_names) {
    if (!append(a)) return std::nullopt;
  }

  put_word(block, info_field::kind, static_cast<uint16_t>(fields.kind));
  put_word(block, info_field::lesson_number, static_cast<uint16_t>(fields.lesson_number));
  put_word(block, info_field::overlay_name, *overlay);
  put_word(block, info_field::title, *title);
  put_word(block, info_field::summary, *summary);
  put_word(block, info_field::key_count, static_cast<uint16_t>(fields.keys.size()));
  put_word(block, info_field::label_width, static_cast<uint16_t>(label_width));
  put_word(block, info_field::target_width, static_cast<uint16_t>(target_width));
  put_word(block, info_field::key_table, static_cast<uint16_t>(table));
  put_word(block, info_field::animation_count,
           static_cast<uint16_t>(fields.animation_names.size()));
  put_word(block, info_field::animation_list, static_cast<uint16_t>(animations));
  put_word(block, info_field::keyword_width, static_cast<uint16_t>(keyword_width));
  put_word(block, info_field::keyword_count, static_cast<uint16_t>(fields.keywords.size()));
  return block;
}

bool doc_read_info(const std::string& path, std::vector<uint8_t>& block, int16_t* length) {
  block.clear();
  if (length != nullptr) *length = 0;
  if (path.empty()) return false;
  auto file = pc::dos_open(path, pc::OpenMode::read);
  if (!file) return false;
  return doc_read_info_file(*file, block, length);
}
