#include "viewer/animation.h"

#include <algorithm>
#include <new>

#include "display_state/display_state.h"
#include "document/info_block.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/dos.h"
#include "raster/raster.h"

namespace {

constexpr const char* script_name = "anima.dat";
// The two words of a record are read into 80-byte buffers: at most 79 characters each.
constexpr std::size_t word_max = 79;
constexpr unsigned pause_between_ms = 1000;
// The script is read as far as this: room for more than the records it keeps, each two words
// of 79 characters and two numbers, however the file is laid out.
constexpr std::size_t script_most = std::size_t{8} << 20;
constexpr std::size_t script_records_most = 32767;  // the most a list's signed count holds
constexpr int strokes_per_tick = 10;

// Formatted input over the bytes of the script, converting as "%s %s %d %d" does.
class ScriptScanner {
 public:
  explicit ScriptScanner(std::vector<uint8_t> text) : text_(std::move(text)) {}

  bool at_end() const { return pos_ >= text_.size(); }

  // A word: white space skipped, then up to word_max non-blank characters. False at the end.
  bool word(std::string& out) {
    skip_space();
    if (at_end()) return false;
    out.clear();
    while (!at_end() && !is_space(text_[pos_]) && out.size() < word_max) {
      out.push_back(static_cast<char>(text_[pos_++]));
    }
    return true;
  }

  // A decimal integer, kept in 16 bits. On a character that cannot start or continue the
  // number the conversion fails and that character is left to be read again.
  bool integer(int16_t& out) {
    skip_space();
    if (at_end()) return false;
    bool negative = false;
    if (text_[pos_] == '+' || text_[pos_] == '-') {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    if (at_end() || !is_digit(text_[pos_])) return false;
    uint32_t value = 0;
    while (!at_end() && is_digit(text_[pos_])) {
      value = value * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
    }
    out = static_cast<int16_t>(negative ? 0u - value : value);
    return true;
  }

 private:
  static bool is_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
  void skip_space() {
    while (!at_end() && is_space(text_[pos_])) ++pos_;
  }

  std::vector<uint8_t> text_;
  std::size_t pos_ = 0;
};

// Reads on from the end of `data` until it holds `most` bytes or the whole file (of `length`
// bytes); false when the file gives fewer bytes than its length promised.
bool read_up_to(pc::File& file, int64_t length, std::vector<uint8_t>& data, std::size_t most) {
  const auto wanted =
      static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(length), most));
  if (wanted <= data.size()) return true;
  const std::size_t from = data.size();
  data.resize(wanted);
  return file.read(data.data() + from, wanted - from) == wanted - from;
}

// The start of a DOS file: at most `most` bytes, and of stroke data only what its count can
// use. Nothing when it cannot be opened or read; memory that runs out is a file not read.
std::optional<std::vector<uint8_t>> file_read_start(const std::string& name, std::size_t most,
                                                    bool stroke_data) {
  auto file = pc::dos_open(name, pc::OpenMode::read);
  if (!file) return std::nullopt;
  const int64_t length = file->length();
  if (length < 0) return std::nullopt;
  try {
    std::vector<uint8_t> data;
    if (stroke_data) {
      if (!read_up_to(*file, length, data, stroke_header_size)) return std::nullopt;
      if (data.size() == stroke_header_size) {
        const auto count = static_cast<int16_t>(data[0] | (data[1] << 8));
        const auto records = static_cast<std::size_t>(std::max<int16_t>(count, 0));
        most = std::min(most, stroke_header_size + records * stroke_record_size);
      }
    }
    if (!read_up_to(*file, length, data, most)) return std::nullopt;
    return data;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

AnimationEntry* script_find(const AnimationScript& script, const std::string& name) {
  for (const auto& entry : script) {
    if (entry && names_equal(entry->name.c_str(), name.c_str())) return entry.get();
  }
  return nullptr;
}

// Waits until the clock's hundredths differ from `reading`, which then holds the new one.
void wait_for_tick(uint8_t& reading) {
  for (;;) {
    uint8_t now = pc::dos_get_time().hundredths;
    if (now != reading) {
      reading = now;
      return;
    }
  }
}

}  // namespace

int animation_script_read(app_state& state) {
  state.animation_script.reset();
  if (!pc::dos_file_exists(script_name)) return 0;
  auto text = file_read_start(script_name, script_most, false);
  if (!text) return 0;

  try {
    auto script = std::make_shared<AnimationScript>();
    ScriptScanner in(std::move(*text));
    while (!in.at_end() && script->size() < script_records_most) {
      auto entry = std::make_shared<AnimationEntry>();
      // A record that does not convert in full is dropped; reading goes on where it stopped.
      if (in.word(entry->name) && in.word(entry->data_file) && in.integer(entry->x) &&
          in.integer(entry->y)) {
        script->push_back(std::move(entry));
      }
    }
    if (script->empty()) return 0;
    state.animation_script = std::move(script);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;  // no memory for the script: no animations, as without the file
  }
}

void animation_script_free(app_state& state) { state.animation_script.reset(); }

std::unique_ptr<AnimationList> lesson_animations_load(app_state& state,
                                                      const CatalogueEntry& lesson) {
  if (!state.animation_script) return nullptr;
  auto list = std::make_unique<AnimationList>();
  for (const std::string& name : info_animation_names(lesson.info)) {
    AnimationEntry* entry = script_find(*state.animation_script, name);
    if (entry == nullptr) continue;
    if (!locate_file(state, entry->data_file.c_str(), wanted_lesson)) continue;
    auto data = file_read_start(entry->data_file, stroke_file_most, true);
    if (!data) continue;
    entry->data = std::move(data);
    list->push_back(entry);
  }
  if (list->empty()) return nullptr;
  return list;
}

void lesson_animations_free(std::unique_ptr<AnimationList>& list) {
  if (!list) return;
  for (AnimationEntry* entry : *list) {
    if (entry != nullptr) entry->data.reset();
  }
  list.reset();
}

int animations_play(const AnimationList* list) {
  if (list == nullptr) return 0;
  int count = 0;
  for (const AnimationEntry* entry : *list) {
    if (count > 0) pc::dos_delay(pause_between_ms);
    if (entry != nullptr && entry->data) strokes_draw(*entry->data, entry->x, entry->y);
    ++count;
  }
  return count;
}

void strokes_draw(const std::vector<uint8_t>& data, int16_t x, int16_t y) {
  uint8_t reading = pc::dos_get_time().hundredths;
  if (data.size() < stroke_header_size) return;
  auto count = static_cast<int16_t>(data[0] | (data[1] << 8));
  bool horizontal = data[2] != 0;
  // A count beyond the data stops at the last whole record the file holds.
  auto held = static_cast<int>((data.size() - stroke_header_size) / stroke_record_size);
  int strokes = std::min<int>(count, held);
  for (int i = 0; i < strokes; ++i) {
    const uint8_t* s = data.data() + stroke_header_size + i * stroke_record_size;
    auto dx = static_cast<int8_t>(s[0]);
    auto dy = static_cast<int8_t>(s[1]);
    auto length = static_cast<int8_t>(s[2]);
    set_draw_mode(s[3] != 0 ? 1 : 7);
    Rect r;
    auto top = static_cast<int16_t>(y + dy);
    auto left = static_cast<int16_t>(x + 2 * dx);
    if (horizontal) {
      rect_set(r, left, top, static_cast<int16_t>(left + 2 * length),
               static_cast<int16_t>(top + 1));
    } else {
      rect_set(r, left, top, static_cast<int16_t>(left + 2), static_cast<int16_t>(top + length));
    }
    rect_fill(r);
    if ((i + 1) % strokes_per_tick == 0) wait_for_tick(reading);
  }
}
