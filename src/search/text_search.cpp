#include "search/text_search.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/page_draw.h"
#include "document/fmr.h"
#include "library/file_location.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "screen/input_line.h"
#include "screen/message_box.h"
#include "screen/text_window.h"
#include "search/text_match.h"
#include "viewer/lesson_viewer.h"

namespace {

constexpr int field_width = 32;
constexpr int16_t unvisited_limit = 32767;  // the reading-order search starts from here

const char not_located_text[] =
    "  This word or phrase could not\n  be located in the Fore Mentor\n  tutorial.";
const char no_further_text[] =
    "  No further occurrences of this\n  word or phrase could be located\n  in the Fore Mentor "
    "tutorial.\n";

// A laid-out frame and the end of its story's text, its terminating zero included: a match
// that starts in the frame may run on into the story's later frames, but no further.
struct FrameText {
  TextFrame* frame;
  const uint8_t* story_end;
};

const uint8_t* story_text_end(const Story& story) {
  if (story.text.empty()) return nullptr;
  const auto zero = std::find(story.text.begin(), story.text.end(), uint8_t{0});
  return story.text.data() + (zero == story.text.end()
                                  ? story.text.size()
                                  : static_cast<std::size_t>(zero - story.text.begin() + 1));
}

int16_t reading_key(const TextFrame& frame) {
  return static_cast<int16_t>(frame.rect.top + frame.rect.left);
}

// The quick test on an open file whose text section lies at `offset`, `length` bytes long.
int section_has_text(pc::File& file, uint32_t offset, uint32_t length, std::string_view search) {
  // A damaged header is refused before anything is allocated for it.
  if (static_cast<int64_t>(offset) + length > file.length()) return -1;
  std::vector<uint8_t> section(length);
  if (!file.seek(offset, SEEK_SET)) return -1;
  if (file.read(section.data(), length) != length) return -1;
  return text_match(section, static_cast<int>(length), search);
}

// The quick test on an open file, its text section found through its header.
int open_file_has_text(pc::File& file, std::string_view search) {
  FmrHeader header;
  if (!fmr_read_header(file, header)) return -1;
  // The section is as long as the low word of its length says.
  return section_has_text(file, header.text_offset, header.text_length & 0xFFFF, search);
}

// The entry's file, opened where the search finds it. On the fixed disk a file that opens in the
// current directory is where locate_file would find it first, so it is not looked for again.
std::unique_ptr<pc::File> open_entry(app_state& state, const CatalogueEntry& entry) {
  if (state.drive_config == drive_fixed_disk) {
    if (auto file = pc::dos_open(entry.file_name, pc::OpenMode::read)) return file;
  }
  // Not tested: the quick test simply fails when the file is absent.
  locate_file(state, entry.file_name.c_str(), wanted_either);
  return pc::dos_open(entry.file_name, pc::OpenMode::read);
}

// The quick test on an entry's open file: its text section read where the catalogue scan found
// it while the file is as the scan read it, so that the header is not read again.
int entry_has_text(const CatalogueEntry& entry, pc::File& file, std::string_view search) {
  if (entry.file_stamp && file.stamp() == entry.file_stamp) {
    return section_has_text(file, entry.text_offset, entry.text_length, search);
  }
  return open_file_has_text(file, search);
}

}  // namespace

void search_text_dialog(app_state& state) {
  Rect rect;
  rect_set(rect, 5, 5, 57, 11);
  static const char title[] = " Search For Text ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return;
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
  pc::con_goto(1, 2);
  pc::con_put_string(
      " Enter the text to be searched for then press the\n RETURN key to begin searching for "
      "the text.  Press\n the ESC key to return to the Main Menu.");
  pc::con_goto(3, 6);
  pc::con_put_string(" Search for: ");
  pc::con_text_attr(static_cast<uint8_t>(state.attr_highlight));
  pc::con_printf(" %*s ", field_width, "");

  std::string text;
  for (;;) {
    pc::con_text_attr(static_cast<uint8_t>(state.attr_highlight));
    pc::con_goto(17, 6);
    if (line_input(state, text, field_width) == 1) break;
    if (search_start(state, text) == 1) break;
  }
  window_close(state, std::move(window));
}

int search_start(app_state& state, std::string_view text) {
  viewer_search_hook(search_next_reporting);
  state.search_restart = 1;
  state.search_text.emplace(text);
  if (CatalogueEntry* entry = search_next(state)) {
    view_lesson(state, entry);
    return 1;
  }
  Rect rect;
  rect_set(rect, 23, 12, 57, 15);
  message_box(state, rect, not_located_text);
  return 0;
}

CatalogueEntry* search_next(app_state& state) {
  if (!state.search_text) return nullptr;
  const std::string& text = *state.search_text;
  state.highlight_active = 0;
  if (state.search_restart == 1) {
    state.search_lesson_index = 0;
    state.search_occurrence = 0;
    state.search_restart = 0;
  }
  const LessonCatalogue* catalogue = state.lesson_catalogue.get();
  const int count = catalogue == nullptr ? 0 : static_cast<int>(catalogue->size());
  CatalogueEntry* found = nullptr;
  while (found == nullptr && state.search_lesson_index >= 0 && state.search_lesson_index < count) {
    CatalogueEntry* entry = (*catalogue)[static_cast<std::size_t>(state.search_lesson_index)].get();
    std::unique_ptr<pc::File> file = entry ? open_entry(state, *entry) : nullptr;
    if (file != nullptr) {
      const bool has_text = entry_has_text(*entry, *file, text) != -1;
      file.reset();
      if (has_text) {
        Document doc;
        doc_init(doc);
        if (doc_load(entry->file_name, &doc)) {
          doc_bind_display(doc);
          ++state.search_occurrence;
          TextFrame* frame = nullptr;
          const int offset = occurrence_find(&doc, text, &frame, state.search_occurrence);
          if (offset == -1) {
            state.search_occurrence = 0;
          } else if (occurrence_place(*frame, offset, static_cast<int>(text.size()),
                                      state.found_page, state.highlight_rect)) {
            found = entry;
            state.start_at_first_page = 0;
            state.highlight_active = 1;
          }
        }
        doc_free(doc);
      }
    }
    if (found == nullptr) {
      state.search_occurrence = 0;
      ++state.search_lesson_index;
    }
  }
  return found;
}

CatalogueEntry* search_next_reporting(app_state& state) {
  if (!state.search_text) return nullptr;
  CatalogueEntry* entry = search_next(state);
  if (entry == nullptr) {
    Rect rect;
    rect_set(rect, 22, 12, 58, 15);
    message_box(state, rect, no_further_text);
  }
  return entry;
}

int file_has_text(const char* name, std::string_view search) {
  if (name == nullptr) return -1;
  std::unique_ptr<pc::File> file = pc::dos_open(name, pc::OpenMode::read);
  if (!file) return -1;
  return open_file_has_text(*file, search);
}

int occurrence_find(Document* doc, std::string_view search, TextFrame** frame, int n) {
  if (frame != nullptr) *frame = nullptr;
  if (doc == nullptr || search.empty()) return -1;
  // The page drawer's own layout, so that the found cells agree with the drawn page.
  std::vector<FrameText> frames;
  for (auto& story : doc->stories) {
    story_layout(*story);
    const uint8_t* end = story_text_end(*story);
    for (auto& f : story->frames) frames.push_back({f.get(), end});
  }

  // Reading order: lowest page (unsigned), then smallest top + left (signed), then list order.
  // Nothing at or beyond page 32767 with a key of 32767 is ever chosen.
  std::erase_if(frames, [](const FrameText& f) {
    return f.frame->page > unvisited_limit ||
           (f.frame->page == unvisited_limit && reading_key(*f.frame) >= unvisited_limit);
  });
  std::stable_sort(frames.begin(), frames.end(), [](const FrameText& a, const FrameText& b) {
    if (a.frame->page != b.frame->page) return a.frame->page < b.frame->page;
    return reading_key(*a.frame) < reading_key(*b.frame);
  });

  const int length = static_cast<int>(search.size());
  int found = 0;
  for (const FrameText& f : frames) {
    const TextFrame& tf = *f.frame;
    if (tf.lines.empty() || tf.lines.front().start == nullptr || f.story_end == nullptr) continue;
    const uint8_t* text = tf.lines.front().start;
    int remaining = 0;
    for (const LineSlot& slot : tf.lines) remaining += slot.advance;
    int offset = 0;
    int r = text_match({text, static_cast<std::size_t>(f.story_end - text)}, remaining, search);
    while (r != -1) {
      if (++found == n) {
        if (frame != nullptr) *frame = f.frame;
        return offset + r;
      }
      // Occurrences do not overlap: the next one starts after this one's end.
      const int step = r + length;
      text += step;
      offset += step;
      remaining -= step;
      r = text_match({text, static_cast<std::size_t>(f.story_end - text)}, remaining, search);
    }
  }
  return -1;
}

bool occurrence_place(const TextFrame& frame, int offset, int length, int16_t& page, Rect& rect) {
  // The running total is 16-bit and compared unsigned, as the line slots count.
  uint16_t before = 0;
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const LineSlot& slot = frame.lines[i];
    if (static_cast<uint16_t>(before + slot.advance) > static_cast<uint16_t>(offset)) {
      const int c = offset - before;
      page = static_cast<int16_t>(frame.page);
      rect.top = static_cast<int16_t>(frame.rect.top + static_cast<int>(i));
      rect.bottom = static_cast<int16_t>(rect.top + 1);
      rect.left = static_cast<int16_t>(frame.rect.left + c);
      rect.right = slot.shown > c + length ? static_cast<int16_t>(rect.left + length)
                                           : static_cast<int16_t>(frame.rect.left + slot.shown);
      return true;
    }
    before = static_cast<uint16_t>(before + slot.advance);
  }
  return false;
}
