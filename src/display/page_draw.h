#pragma once
#include <cstdint>

#include "document/document.h"

// Breaking story text into the lines of its frames and drawing a document's pages, in page
// coordinates through the raster primitives. Frames and pictures stand on 8 x 8 cells.

// Sets line_height to 8 and copies the current display state into the document's snapshot.
void doc_bind_display(Document& doc);

// Fills every line slot of `frame` from `text`, of which `count` characters remain to be
// placed, and answers the characters consumed. Lines break after the last space or hyphen
// within the frame's width; a line feed ends a line; a word too long for the width ends the
// frame's share of the text. A null text leaves every row empty.
uint16_t frame_layout(const uint8_t* text, uint16_t count, TextFrame& frame);

// Lays the story's text out through all its frames in flow order.
void story_layout(Story& story);

// Draws the laid-out lines of `frame`: plain runs ink on paper, emphasised runs paper on an ink
// bar. Answers the rows processed.
int frame_draw(const Document& doc, const TextFrame& frame);

// Draws page `page` (from 1) of the document: every story is laid out anew, the page area is set
// to paper first when `clear` is set, and the pictures and frames that stand on the page are
// drawn in ascending order of 3 x left + top of their cell rectangles (equal keys in list order:
// pictures before frames).
void page_draw(Document& doc, uint16_t page, bool clear);
