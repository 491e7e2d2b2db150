#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cells/screen_cells.h"
#include "host/terminal/frame.h"
#include "host/terminal/frame_writer.h"
#include "host/terminal/mosaic.h"
#include "host/terminal/pixel_pictures.h"
#include "host/terminal/styles.h"
#include "pc/machine.h"

// The machine's screen as a terminal shows it, as bytes to send it: a text screen as its
// characters in their colours, a graphics page as the characters of its text and a mosaic of
// its pictures, centred in the terminal, with a status line below it where there is room. Knows
// nothing of the terminal device itself; the terminal host sends what it gives.
namespace term {

// How pictures are drawn: as characters, or as images where the terminal shows them.
struct PictureOptions {
  std::optional<PixelProtocol> pixels;    // none: the block and sextant mosaic
  int cell_width = 10, cell_height = 20;  // the terminal's cell in pixels, for sixel images
};

class TerminalView {
 public:
  explicit TerminalView(ColourDepth depth, const PictureOptions& pictures = {});

  // The terminal's size in cells; the next update draws the whole screen.
  void resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Only ASCII is sent (a terminal whose character set is not UTF-8).
  void set_ascii(bool ascii) {
    ascii_ = ascii;
    writer_.forget();
  }
  // The list of the keys (the tutorial's and the terminal's) over the screen, or not.
  void show_key_list(bool shown) {
    key_list_ = shown;
    changed_ = true;
  }
  bool key_list_shown() const { return key_list_; }
  // The list's lines, as shown and as the linear reading prints them.
  static std::vector<std::string> key_list_lines();
  // The terminal is too small for the screen: it shows how to go on instead.
  bool too_small() const;
  // The next update draws the whole screen (the terminal's contents are not known).
  void redraw() { writer_.forget(); }

  // Lines for the person at the terminal, shown below the picture where there is a row to
  // spare: a lasting one (where the prints went) only there, a passing one (a diskette put in)
  // on the picture's last row where there is none, until it is taken away. Empty for none.
  void set_lasting_notice(const std::string& text);
  void set_passing_notice(const std::string& text);

  // The bytes that make the terminal show the screen as it is now; empty when the terminal
  // shows it already. `m` is the current machine (the font is read from its home drive).
  std::string update(const pc::Machine& m);

  // The bytes that take away what the terminal keeps beyond its cells (kitty's images), for the
  // end of the run.
  std::string farewell() { return pixels_ ? pixels_->take_away() : std::string(); }

  // The frame the terminal shows (after update).
  const std::optional<Frame>& shown() const { return writer_.shown(); }

 private:
  Frame compose(const pc::Machine& m);
  void place_screen(const pc::Machine& m, const cells::CellScreen& s, Frame& f);
  std::string with_images(const pc::Machine& m, const Frame& f);
  void place_too_small(Frame& f) const;
  void place_key_list(Frame& f) const;
  TermCell page_cell(const cells::CellScreen& s, int column, int row);

  ColourDepth depth_;
  int columns_ = 80, rows_ = 25;
  std::string lasting_notice_;
  std::string passing_notice_;
  FrameWriter writer_;
  Mosaic mosaic_;
  std::optional<cells::GlyphFont> font_;
  const std::vector<MosaicCell>* mosaic_cells_ = nullptr;
  std::unique_ptr<PixelPictures> pixels_;
  std::optional<cells::CellScreen> page_;  // the graphics page last composed
  PagePlacement placement_;
  std::vector<CellBox> boxes_;  // where the page's images go
  std::chrono::steady_clock::time_point images_sent_{};
  uint64_t shown_signature_ = 0;
  bool changed_ = true;
  bool ascii_ = false;
  bool key_list_ = false;  // something besides the machine's screen changed what is shown
};

}  // namespace term
