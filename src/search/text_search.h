#pragma once
#include <cstdint>
#include <string_view>

#include "common/app_state.h"
#include "common/rect.h"
#include "document/document.h"
#include "library/catalogue.h"

// The text search through all lessons of the catalogue, in catalogue order. Its state lives in
// app_state: search_text (none while no search is active), search_restart, search_lesson_index,
// search_occurrence, and the result found_page, highlight_rect, highlight_active and
// start_at_first_page, which the lesson viewer reads.

// The " Search For Text " window: asks for a text and searches until something was found and
// viewed, or ESC.
void search_text_dialog(app_state& state);

// Starts a new search for `text` and shows its first occurrence in the lesson viewer (1), or
// reports that the text could not be located (0).
int search_start(app_state& state, std::string_view text);

// The lesson of the next occurrence, with found_page, highlight_rect, highlight_active = 1 and
// start_at_first_page = 0 set; null when there is none (and from then on until a new search) or
// no search is active.
CatalogueEntry* search_next(app_state& state);

// As search_next, but tells the user when an active search has no further occurrence.
CatalogueEntry* search_next_reporting(app_state& state);

// The quick test: the offset of the first match in the file's text section, read as one block
// with the stories' terminators, or -1 (also for a file that cannot be read).
int file_has_text(const char* name, std::string_view search);

// The n-th occurrence (from 1) of `search` in the document laid out as the page drawer lays it
// out, the frames taken in reading order (lowest page, then smallest top + left) and occurrences
// counted without overlap: its offset from the start of `frame`'s text, or -1.
int occurrence_find(Document* doc, std::string_view search, TextFrame** frame, int n);

// The page and the cells of an occurrence of `length` characters at `offset` in the frame's
// text: its first line only, never past the last character shown there. False when the offset
// lies beyond the frame's lines.
bool occurrence_place(const TextFrame& frame, int offset, int length, int16_t& page, Rect& rect);
