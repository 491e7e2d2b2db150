#include "host/terminal/terminal_view.h"

#include <algorithm>

#include "host/keys/key_help.h"
#include "host/render/cp437.h"
#include "host/terminal/ascii_frame.h"

namespace term {
namespace {

constexpr int least_columns = 80;
// The screen's 25 rows fit in 24: one row the screen leaves empty is left out (see fold_row).
constexpr int least_rows = 24;
constexpr render::Rgb ink{0, 0, 0};
// Images are sent again at most this often while a picture moves (the lesson's animation).
constexpr std::chrono::milliseconds image_interval{100};

// The first and last columns (or rows) of a screen that hold anything but blank cells.
struct Extent {
  int first = -1, last = -1;
};

void extents(const cells::CellScreen& s, Extent& across, Extent& down) {
  for (int row = 0; row < s.rows; ++row) {
    for (int column = 0; column < s.columns; ++column) {
      const cells::Cell& c = s.at(column, row);
      if (!c.picture && !c.inverse && c.code == ' ') continue;
      if (across.first < 0 || column < across.first) across.first = column;
      across.last = std::max(across.last, column);
      if (down.first < 0) down.first = row;
      down.last = row;
    }
  }
}

// Where a view of `size` cells starts on a screen of `whole` cells so that it shows the part
// that holds something, centred on it.
int view_start(int whole, int size, const Extent& used) {
  if (size >= whole || used.first < 0) return std::max(0, (whole - size) / 2);
  const int centre = (used.first + used.last + 1) / 2;
  return std::clamp(centre - size / 2, 0, whole - size);
}

// Writes UTF-8 text from `column` on, one cell a code point, up to column `end`. Control
// characters (a folder's name may hold any) show as "?", so that no text can steer the terminal.
void put_text(Frame& f, int column, int end, int row, const std::string& text, const Style& style) {
  std::size_t i = 0;
  end = std::min(end, f.columns);
  while (i < text.size() && column < end) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t code = c;
    int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (more) code = c & (0x3F >> more);
    for (int k = 0; k < more && i + 1 < text.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(text[++i]) & 0x3F);
    ++i;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) code = U'?';
    if (column >= 0) f.at(column, row) = TermCell{code, style};
    ++column;
  }
}

// Whether a screen row shows nothing but blanks and frame lines, so that a terminal one row
// short may leave it out.
bool empty_row(const cells::CellScreen& s, int row) {
  for (int column = 0; column < s.columns; ++column) {
    const cells::Cell& c = s.at(column, row);
    const bool blank = c.code == ' ' || c.code == 0 || c.code == 0xFF;
    if (s.kind == pc::ScreenKind::text) {
      if (!blank && !(c.code >= 0xB0 && c.code <= 0xDF)) return false;
    } else if (c.picture || c.inverse || !blank) {
      return false;
    }
  }
  return true;
}

// On a terminal one row short of the screen, the first row to show: the top row is left out
// where it is empty (a page's margin above its heading), else the bottom one where it is (a
// frame's last line), else the top one, so that the key legend and any notice on the bottom
// row stay in sight; the cursor is kept in sight before all.
int fold_row(const cells::CellScreen& s) {
  if (s.kind == pc::ScreenKind::text && s.cursor_visible) {
    if (s.cursor_row == 0) return 0;
    if (s.cursor_row == s.rows - 1) return 1;
  }
  if (empty_row(s, 0)) return 1;
  if (empty_row(s, s.rows - 1)) return 0;
  return 1;
}

// Text cut to `width` characters by taking out its middle ("printed 3 pages to /home/…/x.pdf").
std::string fitted(const std::string& text, int width) {
  const std::u32string all = render::decode_utf8(text);
  if (static_cast<int>(all.size()) <= width || width < 3) return text;
  const auto head = static_cast<std::size_t>((width - 1) / 2);
  const auto tail = static_cast<std::size_t>(width - 1) - head;
  std::string out;
  for (std::size_t i = 0; i < head; ++i) render::append_utf8(out, all[i]);
  render::append_utf8(out, U'\u2026');
  for (std::size_t i = all.size() - tail; i < all.size(); ++i) render::append_utf8(out, all[i]);
  return out;
}

}  // namespace

TerminalView::TerminalView(ColourDepth depth, const PictureOptions& pictures) : depth_(depth) {
  if (pictures.pixels)
    pixels_ = std::make_unique<PixelPictures>(*pictures.pixels, pictures.cell_width,
                                              pictures.cell_height);
}

void TerminalView::resize(int columns, int rows) {
  columns_ = std::max(1, columns);
  rows_ = std::max(1, rows);
  writer_.forget();
}

bool TerminalView::too_small() const { return columns_ < least_columns || rows_ < least_rows; }

void TerminalView::set_lasting_notice(const std::string& text) {
  if (text == lasting_notice_) return;
  lasting_notice_ = text;
  changed_ = true;
}

void TerminalView::set_passing_notice(const std::string& text) {
  if (text == passing_notice_) return;
  passing_notice_ = text;
  changed_ = true;
}

std::string TerminalView::update(const pc::Machine& m) {
  const uint64_t signature = render::screen_signature(m);
  if (!changed_ && writer_.shown() && signature == shown_signature_) return {};
  // A graphics page without the font yet: it is looked for again with each new page, since the
  // diskette that holds it may be back in the drive.
  if (!font_ && m.screen_kind() != pc::ScreenKind::text && signature != shown_signature_)
    font_ = cells::load_home_font(m);
  shown_signature_ = signature;
  changed_ = false;
  Frame f = compose(m);
  if (key_list_ && !too_small()) place_key_list(f);
  if (ascii_) make_ascii(f);
  if (pixels_) return with_images(m, f);
  return writer_.update(f);
}

std::string TerminalView::with_images(const pc::Machine& m, const Frame& f) {
  const bool whole =
      !writer_.shown() || writer_.shown()->columns != f.columns || writer_.shown()->rows != f.rows;
  const std::vector<CellBox>& boxes = boxes_;
  render::Image page;
  if (page_) page = render::render_screen(m);
  if (!whole && !pixels_->differs(boxes, page, placement_)) return writer_.update(f);
  const auto now = std::chrono::steady_clock::now();
  if (!whole && !boxes.empty() && !pixels_->shown().empty() &&
      now - images_sent_ < image_interval) {
    changed_ = true;  // the pictures are sent again at the next update
    return writer_.update(f);
  }
  images_sent_ = now;
  // The old images go first: sixel ones by their cells written again.
  if (pixels_->protocol() == PixelProtocol::sixel)
    for (const auto& b : pixels_->shown()) writer_.forget_cells(b.column, b.row, b.columns, b.rows);
  std::string out = pixels_->take_away();
  out += writer_.update(f);
  if (!boxes.empty()) out += pixels_->draw(boxes, page, placement_);
  return out;
}

Frame TerminalView::compose(const pc::Machine& m) {
  Frame f(columns_, rows_);
  if (too_small()) {
    page_.reset();
    place_too_small(f);
    return f;
  }
  cells::CellScreen s = cells::read_cells(m, font_ ? &*font_ : nullptr);
  if (s.kind != pc::ScreenKind::text) mosaic_cells_ = &mosaic_.draw(s);
  place_screen(m, s, f);
  boxes_.clear();
  if (s.kind == pc::ScreenKind::text) {
    page_.reset();
    return f;
  }
  if (pixels_) {
    boxes_ = PixelPictures::boxes_of(s, placement_);
    for (auto& b : boxes_) {
      // A sixel image down to the last row would scroll the screen: the pictures' cells on it
      // stay characters.
      if (pixels_->protocol() == PixelProtocol::sixel) b.rows = std::min(b.rows, rows_ - 1 - b.row);
      for (int row = b.row; row < b.row + b.rows; ++row)
        for (int column = b.column; column < b.column + b.columns; ++column)
          if (s.at(placement_.first_column + column - placement_.left,
                   placement_.first_row + row - placement_.top)
                  .picture)
            f.at(column, row) = {U' ', colours_style(ink, s.paper, depth_)};  // under an image
    }
    std::erase_if(boxes_, [](const CellBox& b) { return b.rows <= 0; });
  }
  page_ = std::move(s);
  return f;
}

TermCell TerminalView::page_cell(const cells::CellScreen& s, int column, int row) {
  const cells::Cell& c = s.at(column, row);
  if (!c.picture) {
    // Inverted text (emphasis, a key name) is reverse video, as a terminal says it.
    Style style = colours_style(ink, s.paper, depth_);
    if (c.inverse) style.reverse = !style.reverse;
    return {s.shown(c), style};
  }
  const MosaicCell& mc = (*mosaic_cells_)[static_cast<std::size_t>(row * s.columns + column)];
  if (mc.foreground_ink == mc.background_ink) {
    const render::Rgb all = mc.background_ink ? ink : s.paper;
    return {U' ', colours_style(ink, all, depth_)};
  }
  return {mc.character, colours_style(mc.foreground_ink ? ink : s.paper,
                                      mc.background_ink ? ink : s.paper, depth_)};
}

void TerminalView::place_screen(const pc::Machine& m, const cells::CellScreen& s, Frame& f) {
  // The status line takes the row below the picture where there is one to spare, else the
  // picture's last row.
  const bool spare_row = rows_ > s.rows;
  const std::string& notice = !passing_notice_.empty() ? passing_notice_
                              : spare_row              ? lasting_notice_
                                                       : passing_notice_;
  const bool notice_below = !notice.empty() && spare_row;
  const int room = notice_below ? rows_ - 1 : rows_;
  const int shown_columns = std::min(s.columns, columns_);
  const int shown_rows = std::min(s.rows, room);
  Extent across, down;
  if (shown_columns < s.columns || shown_rows < s.rows) extents(s, across, down);
  const int first_column = view_start(s.columns, shown_columns, across);
  const int first_row =
      shown_rows == s.rows - 1 ? fold_row(s) : view_start(s.rows, shown_rows, down);
  const int left = (columns_ - shown_columns) / 2;
  const int top = (room - shown_rows) / 2;
  placement_ = {left, top, first_column, first_row, shown_columns, shown_rows};

  for (int row = 0; row < shown_rows; ++row) {
    for (int column = 0; column < shown_columns; ++column) {
      const int sc = first_column + column, sr = first_row + row;
      TermCell& out = f.at(left + column, top + row);
      if (s.kind == pc::ScreenKind::text) {
        const cells::Cell& c = s.at(sc, sr);
        out = {render::cp437_to_unicode(c.code), text_style(m, c.attribute, depth_)};
      } else {
        out = page_cell(s, sc, sr);
      }
    }
  }
  if (s.kind == pc::ScreenKind::text && s.cursor_visible) {
    const int column = s.cursor_column - first_column, row = s.cursor_row - first_row;
    if (column >= 0 && row >= 0 && column < shown_columns && row < shown_rows) {
      f.cursor_visible = true;
      f.cursor_column = left + column;
      f.cursor_row = top + row;
      const pc::VideoState& v = m.video();
      // A cursor over half the cell or more is a block (the program's input lines).
      const int lines = (v.cursor_end & 0x1F) - (v.cursor_start & 0x1F) + 1;
      const int cell = ((v.cursor_end & 0x1F) > 7 || v.mode == 7) ? 14 : 8;
      f.cursor_shape = 2 * lines >= cell ? CursorShape::block : CursorShape::underline;
    }
  }
  if (!notice.empty()) {
    // The notice takes the picture's width, or more of the terminal's where it is longer; what
    // still does not fit loses its middle, so that a file's name at its end stays whole.
    const int row = notice_below ? top + shown_rows : rows_ - 1;
    Style style;
    style.reverse = true;
    const int length = static_cast<int>(render::decode_utf8(notice).size());
    const int width = std::clamp(length + 2, shown_columns, columns_);
    const int start = std::clamp(left, 0, columns_ - width);
    for (int column = start; column < start + width; ++column)
      f.at(column, row) = TermCell{U' ', style};
    put_text(f, start + 1, start + width - 1, row, fitted(notice, width - 2), style);
  }
}

std::vector<std::string> TerminalView::key_list_lines() {
  // The terminal's own first: on a small terminal the tutorial's are the ones cut short.
  std::vector<std::string> lines{"Keys (any key closes this list)", "", "The terminal's:"};
  auto add = [&](std::span<const hostkeys::KeyHelp> keys) {
    for (const auto& k : keys) lines.push_back(std::string(k.keys) + ": " + k.does);
  };
  add(hostkeys::terminal_keys());
  lines.push_back("");
  lines.push_back("The tutorial's:");
  add(hostkeys::program_keys());
  return lines;
}

void TerminalView::place_key_list(Frame& f) const {
  // The lines wrapped to a box centred over the screen; what does not fit is left out.
  const int width = std::min(columns_ - 2, 78), inner = width - 4;
  std::vector<std::string> lines;
  for (const std::string& line : key_list_lines()) {
    std::u32string rest = render::decode_utf8(line);
    if (rest.empty()) lines.push_back("");
    while (!rest.empty()) {
      std::size_t cut = rest.size() <= static_cast<std::size_t>(inner)
                            ? rest.size()
                            : rest.rfind(U' ', static_cast<std::size_t>(inner));
      if (cut == std::u32string::npos || cut == 0) cut = static_cast<std::size_t>(inner);
      std::string piece;
      for (std::size_t i = 0; i < cut; ++i) render::append_utf8(piece, rest[i]);
      lines.push_back(piece);
      rest = cut < rest.size() ? U"    " + rest.substr(cut + (rest[cut] == U' ' ? 1 : 0)) : U"";
    }
  }
  const int height = std::min(static_cast<int>(lines.size()) + 2, rows_);
  const int left = (columns_ - width) / 2, top = (rows_ - height) / 2;
  Style box;
  box.reverse = true;
  for (int row = top; row < top + height; ++row)
    for (int column = left; column < left + width; ++column) f.at(column, row) = {U' ', box};
  for (int i = 0; i + 2 < height; ++i)
    put_text(f, left + 2, left + width - 2, top + 1 + i, lines[static_cast<std::size_t>(i)], box);
  f.cursor_visible = false;
}

void TerminalView::place_too_small(Frame& f) const {
  const std::string lines[] = {
      "Fore Mentor needs a terminal",
      "of at least " + std::to_string(least_columns) + " x " + std::to_string(least_rows) +
          " characters;",
      "this one is " + std::to_string(columns_) + " x " + std::to_string(rows_) + ".",
      "Make it larger to go on,",
      "or press Ctrl+C to quit.",
  };
  const int count = static_cast<int>(std::size(lines));
  const int top = std::max(0, (rows_ - count) / 2);
  for (int i = 0; i < count && top + i < rows_; ++i) {
    const int width = static_cast<int>(lines[i].size());
    put_text(f, std::max(0, (columns_ - width) / 2), columns_, top + i, lines[i], Style{});
  }
}

}  // namespace term
