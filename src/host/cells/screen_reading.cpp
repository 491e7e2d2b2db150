/*
 * Picks a reader for a screen of cells by its kind, and turns the resulting ScreenReading into
 * plain lines or JSON. Both outputs walk the parts and their items in stored order, so the order
 * the reader chose is the order heard. The lines add spoken prefixes such as "Menu: ", while the
 * JSON gives the bare title, flags and role for its consumer to word. Nothing here keeps state
 * between calls.
 */
#include "host/cells/screen_reading.h"

#include <cstdio>

#include "host/cells/reading_parts.h"

namespace cells {
namespace {

// Only quotes, backslashes and bytes below 0x20 are escaped; other bytes pass unchanged, so UTF-8
// text stays UTF-8 and must already be valid.
void append_json_string(std::string& out, const std::string& text) {
  out += '"';
  for (const char ch : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
    // control codes below.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  out += '"';
}

void append_rect(std::string& out, const CellRect& r) {
  out += "{\"column\":" + std::to_string(r.column) + ",\"row\":" + std::to_string(r.row) +
         ",\"columns\":" + std::to_string(r.columns) + ",\"rows\":" + std::to_string(r.rows) + "}";
}

void append_item(std::string& out, const ReadingItem& i) {
  out += "{\"kind\":\"";
  out += kind_name(i.kind);
  out += "\",\"text\":";
  append_json_string(out, i.text);
  out += i.chosen ? ",\"chosen\":true" : ",\"chosen\":false";
  out += ",\"keys\":[";
  for (std::size_t k = 0; k < i.keys.size(); ++k) {
    out += k ? ",{\"key\":" : "{\"key\":";
    append_json_string(out, i.keys[k].key);
    out += ",\"label\":";
    append_json_string(out, i.keys[k].label);
    out += '}';
  }
  out += "],\"labels\":[";
  for (std::size_t k = 0; k < i.labels.size(); ++k) {
    if (k) out += ',';
    append_json_string(out, i.labels[k]);
  }
  out += "],\"where\":";
  append_rect(out, i.where);
  out += '}';
}

// The line that opens a part: what it is, and its title.
std::string part_heading(const ScreenReading& r, const ReadingPart& p) {
  // Tested first, so a part behind is announced as such even if it is also active or has no title.
  if (p.behind) return "Behind: " + p.title;
  // An empty result means no heading line; only an active message is announced without a title.
  if (p.title.empty()) return p.active && r.role == ScreenRole::message ? "Message" : "";
  if (p.active && r.role == ScreenRole::menu) return "Menu: " + p.title;
  if (p.active && r.role == ScreenRole::message) return "Message: " + p.title;
  return p.title;
}

}  // namespace

// The first pass looks in active parts only, so their chosen row wins over one in an earlier
// inactive part; the second takes the first anywhere. The pointer leads into `parts` and lasts
// only while they are unchanged.
const ReadingItem* ScreenReading::chosen() const {
  for (int pass = 0; pass < 2; ++pass)
    for (const ReadingPart& p : parts) {
      if (pass == 0 && !p.active) continue;
      for (const ReadingItem& i : p.items)
        if (i.chosen) return &i;
    }
  return nullptr;
}

ScreenReading read_screen(const CellScreen& s) {
  if (s.kind == pc::ScreenKind::text) return detail::read_text_screen(s);
  return detail::read_page(s);
}

std::string item_line(const ReadingItem& item) {
  switch (item.kind) {
    case ReadingItem::Kind::menu_row:
      return (item.chosen ? "> " : "  ") + item.text;
    case ReadingItem::Kind::picture:
      return "Picture: " + item.text;
    case ReadingItem::Kind::keys: {
      std::string out = "Keys:";
      // A key without a label stands alone: F1 with "Help" and F2 with none give "Keys: F1 Help,
      // F2".
      for (std::size_t k = 0; k < item.keys.size(); ++k)
        out += (k ? ", " : " ") + item.keys[k].key +
               (item.keys[k].label.empty() ? "" : " " + item.keys[k].label);
      return out;
    }
    default:
      return item.text;
  }
}

std::vector<std::string> reading_lines(const ScreenReading& r) {
  std::vector<std::string> out;
  for (const ReadingPart& p : r.parts) {
    if (std::string heading = part_heading(r, p); !heading.empty()) out.push_back(heading);
    for (const ReadingItem& i : p.items) out.push_back(item_line(i));
  }
  return out;
}

std::string reading_json(const ScreenReading& r) {
  std::string out = "{\"role\":\"";
  out += role_name(r.role);
  out += "\",\"title\":";
  append_json_string(out, r.title);
  // Always written, as null when there is no focus.
  out += ",\"focus\":";
  out += r.focus ? "{\"column\":" + std::to_string(r.focus->first) +
                       ",\"row\":" + std::to_string(r.focus->second) + "}"
                 : "null";
  out += ",\"parts\":[";
  for (std::size_t p = 0; p < r.parts.size(); ++p) {
    const ReadingPart& part = r.parts[p];
    out += p ? ",{\"title\":" : "{\"title\":";
    append_json_string(out, part.title);
    out += part.active ? ",\"active\":true" : ",\"active\":false";
    out += part.behind ? ",\"behind\":true" : ",\"behind\":false";
    out += ",\"where\":";
    append_rect(out, part.where);
    out += ",\"items\":[";
    for (std::size_t i = 0; i < part.items.size(); ++i) {
      if (i) out += ',';
      append_item(out, part.items[i]);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

const char* role_name(ScreenRole role) {
  switch (role) {
    case ScreenRole::menu:
      return "menu";
    case ScreenRole::message:
      return "message";
    case ScreenRole::page:
      return "page";
    default:
      return "text";
  }
}

// These names go into the JSON unescaped, so they must hold no quotes or backslashes; a kind
// without a case here reads as "line".
const char* kind_name(ReadingItem::Kind kind) {
  switch (kind) {
    case ReadingItem::Kind::heading:
      return "heading";
    case ReadingItem::Kind::paragraph:
      return "paragraph";
    case ReadingItem::Kind::menu_row:
      return "menu_row";
    case ReadingItem::Kind::picture:
      return "picture";
    case ReadingItem::Kind::keys:
      return "keys";
    default:
      return "line";
  }
}

}  // namespace cells
