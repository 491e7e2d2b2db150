#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/graphics_library.h"
#include "pc/machine.h"

namespace {

uint16_t bda_word(uint16_t offset) {
  return static_cast<uint16_t>(pc::bios_data_read(offset) | (pc::bios_data_read(offset + 1) << 8));
}

TEST(PcVideo, PowerOnState) {
  for (bool hercules : {false, true}) {
    pc::MachineConfig config;
    config.adapter = hercules ? 7 : 9;
    config.numlock = true;
    pc::Machine m(config);
    pc::MachineScope scope(m);
    EXPECT_EQ(m.video().mode, hercules ? 7 : 3);
    EXPECT_EQ(pc::bios_data_read(0x49), hercules ? 7 : 3);
    EXPECT_EQ(bda_word(0x63), hercules ? 0x3B4 : 0x3D4);
    EXPECT_EQ(m.text_base(), hercules ? 0u : 0x8000u);
    EXPECT_EQ(m.display_memory()[m.text_base()], ' ');
    EXPECT_EQ(m.display_memory()[m.text_base() + 1], 0x07);
    EXPECT_EQ(pc::bios_data_read(0x17) & 0x20, 0x20);
    EXPECT_EQ(m.cursor_column(), 0);
    EXPECT_EQ(m.cursor_row(), 0);
    EXPECT_TRUE(m.cursor_visible());
    EXPECT_EQ(m.screen_kind(), pc::ScreenKind::text);
  }
}

struct ModeCase {
  uint8_t mode;
  uint32_t start, length;  // the memory the mode set clears
  bool text;
  uint16_t regen;
  uint8_t mode_control, palette, cursor_start, cursor_end;
  pc::ScreenKind kind;
};

TEST(PcVideo, ModeSetClearsItsMemoryAndFillsTheBiosDataArea) {
  const ModeCase cases[] = {
      {2, 0x8000, 0x4000, true, 0x1000, 0x2D, 0x30, 6, 7, pc::ScreenKind::text},
      {3, 0x8000, 0x4000, true, 0x1000, 0x29, 0x30, 6, 7, pc::ScreenKind::text},
      {6, 0x8000, 0x4000, false, 0x4000, 0x1E, 0x3F, 6, 7, pc::ScreenKind::cga_graphics},
      {7, 0x0000, 0x1000, true, 0x1000, 0x29, 0x30, 11, 12, pc::ScreenKind::text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    pc::Machine m({});
    pc::MachineScope scope(m);
    std::memset(m.display_memory(), 0xAA, pc::display_memory_size);
    pc::bios_data_write(0x50, 5);
    pc::video_set_mode(c.mode);
    for (uint32_t i = 0; i < pc::display_memory_size; ++i) {
      bool inside = i >= c.start && i < c.start + c.length;
      uint8_t want = !inside ? 0xAA : !c.text ? 0 : (i % 2 == 0 ? ' ' : 0x07);
      ASSERT_EQ(m.display_memory()[i], want) << "offset " << i;
    }
    EXPECT_EQ(pc::video_get_mode(), c.mode);
    EXPECT_EQ(pc::bios_data_read(0x49), c.mode);
    EXPECT_EQ(bda_word(0x4A), 80);
    EXPECT_EQ(bda_word(0x4C), c.regen);
    EXPECT_EQ(bda_word(0x50), 0);
    EXPECT_EQ(pc::bios_data_read(0x65), c.mode_control);
    EXPECT_EQ(pc::bios_data_read(0x66), c.palette);
    EXPECT_EQ(pc::bios_data_read(0x61), c.cursor_start);
    EXPECT_EQ(pc::bios_data_read(0x60), c.cursor_end);
    EXPECT_EQ(m.video().colour_select, c.palette);
    EXPECT_TRUE(m.video().blink);
    EXPECT_EQ(m.screen_kind(), c.kind);
  }
}

TEST(PcVideo, HerculesGraphicsNeedsTheConfigurationSwitch) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  pc::port_out(0x3B8, 0x0A);
  EXPECT_EQ(m.screen_kind(), pc::ScreenKind::text);  // graphics not yet allowed
  pc::port_out(0x3BF, 0x01);
  pc::port_out(0x3B8, 0x00);
  pc::port_out(0x3B4, 0x06);
  pc::port_out(0x3B5, 0x57);
  pc::port_out(0x3B8, 0x0A);
  EXPECT_EQ(m.screen_kind(), pc::ScreenKind::hercules_graphics);
  EXPECT_EQ(m.video().crtc[6], 0x57);
  EXPECT_EQ(pc::port_in(0x3B8), 0x0A);
  EXPECT_EQ(pc::port_in(0x3B5), 0x57);
  EXPECT_EQ(pc::port_in(0x3C0), 0xFF);  // not modelled
  pc::port_out(0x3B8, 0x29);            // back to text, blinking
  EXPECT_EQ(m.screen_kind(), pc::ScreenKind::text);
  EXPECT_TRUE(m.video().blink);
  pc::port_out(0x3B8, 0x0A);
  pc::video_set_mode(7);  // a mode set leaves the graphics page
  EXPECT_EQ(m.screen_kind(), pc::ScreenKind::text);
}

TEST(PcVideo, BlinkColourAndPalette) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  pc::video_blink_control(0);
  EXPECT_FALSE(m.video().blink);
  pc::video_blink_control(1);
  EXPECT_TRUE(m.video().blink);
  pc::port_out(0x3D8, 0x09);  // text, display on, blinking off
  EXPECT_FALSE(m.video().blink);
  pc::video_set_mode(6);
  EXPECT_EQ(m.cga_paper_colour(), 15);
  pc::video_colour_select(0, 0x01);
  EXPECT_EQ(m.cga_paper_colour(), 1);
  pc::video_palette_loading(1);
  EXPECT_FALSE(m.video().default_palette_loading);
  pc::video_palette_loading(0);
  EXPECT_TRUE(m.video().default_palette_loading);
}

TEST(PcVideo, CursorShape) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  pc::video_set_cursor_shape(0x1F, 0x00);  // start after end: hidden
  EXPECT_FALSE(m.cursor_visible());
  EXPECT_EQ(pc::bios_data_read(0x61), 0x1F);
  EXPECT_EQ(pc::bios_data_read(0x60), 0x00);
  pc::video_set_cursor_shape(0x00, 0x07);
  EXPECT_TRUE(m.cursor_visible());
  pc::video_set_cursor_shape(0x20, 0x07);
  EXPECT_FALSE(m.cursor_visible());
}

// The characters of row `row` (0-based), columns 0..9.
std::string row_text(pc::Machine& m, int row) {
  std::string s;
  for (int col = 0; col < 10; ++col)
    s += char(m.display_memory()[m.text_base() + 2 * (row * 80 + col)]);
  return s;
}

void fill_rows(pc::Machine& m) {
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      m.display_memory()[m.text_base() + 2 * (row * 80 + col)] = char('A' + row);
}

TEST(PcVideo, ScrollUpAndDownInsideTheWindow) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  fill_rows(m);
  pc::video_scroll_up(1, 0x1E, 1, 2, 3, 5);  // rows 1..3, columns 2..5
  EXPECT_EQ(row_text(m, 0), "AAAAAAAAAA");
  EXPECT_EQ(row_text(m, 1), "BBCCCCBBBB");
  EXPECT_EQ(row_text(m, 2), "CCDDDDCCCC");
  EXPECT_EQ(row_text(m, 3), "DD    DDDD");
  EXPECT_EQ(m.display_memory()[m.text_base() + 2 * (3 * 80 + 2) + 1], 0x1E);
  EXPECT_EQ(row_text(m, 4), "EEEEEEEEEE");

  fill_rows(m);
  pc::video_scroll_down(2, 0x07, 1, 0, 3, 3);
  EXPECT_EQ(row_text(m, 1), "    BBBBBB");
  EXPECT_EQ(row_text(m, 2), "    CCCCCC");
  EXPECT_EQ(row_text(m, 3), "BBBBDDDDDD");

  fill_rows(m);
  pc::video_scroll_up(0, 0x07, 0, 0, 1, 1);  // 0 lines clears the window
  EXPECT_EQ(row_text(m, 0), "  AAAAAAAA");
  EXPECT_EQ(row_text(m, 1), "  BBBBBBBB");
  EXPECT_EQ(row_text(m, 2), "CCCCCCCCCC");
}

pc::MachineConfig virtual_clock() {
  pc::MachineConfig c;
  c.virtual_clock = true;
  return c;
}

TEST(PcClock, HundredthsChangeOnlyWithTheTimerTick) {
  pc::Machine m(virtual_clock());
  pc::MachineScope scope(m);
  pc::DosTime start = pc::dos_get_time();  // the poll moves the virtual clock by 1 ms
  EXPECT_EQ(start.hour, 8);
  EXPECT_EQ(start.minute, 0);
  EXPECT_EQ(start.second, 0);
  EXPECT_EQ(start.hundredths, 0);
  auto tick = [](uint64_t ms) { return ms * 1193182 / 65536000; };
  pc::DosTime previous = start;
  uint64_t previous_ms = m.elapsed_ms();
  int changes = 0;
  for (int i = 0; i < 2000; ++i) {
    pc::DosTime t = pc::dos_get_time();
    uint64_t ms = m.elapsed_ms();
    bool changed = t.hundredths != previous.hundredths || t.second != previous.second;
    EXPECT_EQ(changed, tick(ms) != tick(previous_ms)) << "at " << ms << " ms";
    changes += changed;
    previous = t;
    previous_ms = ms;
  }
  EXPECT_EQ(changes, int(tick(m.elapsed_ms())));
  EXPECT_EQ(previous.second, 1);  // about two seconds of ticks, counted down to whole ticks
}

TEST(PcClock, DelayMovesTheVirtualClock) {
  pc::Machine m(virtual_clock());
  pc::MachineScope scope(m);
  uint64_t before = m.elapsed_ms();
  pc::dos_delay(1000);
  EXPECT_EQ(m.elapsed_ms(), before + 1000);
  pc::DosTime t = pc::dos_get_time();
  // 18 ticks in the first second: 0.98 s.
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 98);
}

struct RecordingHost : pc::Host {
  std::vector<std::pair<pc::WaitKind, std::chrono::milliseconds>> waits;
  int power_off_after = -1;
  void present(const pc::Machine&) override {}
  void pump(pc::Machine&, pc::WaitKind why, std::chrono::milliseconds budget) override {
    waits.emplace_back(why, budget);
    if (power_off_after >= 0 && int(waits.size()) > power_off_after) throw pc::PowerOff{4};
  }
};

TEST(PcIdle, QuietPollsResetOnScreenAndPrinterOutput) {
  pc::Machine m(virtual_clock());
  pc::MachineScope scope(m);
  for (int i = 0; i < 5; ++i) pc::con_key_waiting();
  EXPECT_EQ(m.quiet_polls(), 5);
  m.display_memory()[0x8000 + 500] = 'x';
  pc::con_key_waiting();
  EXPECT_EQ(m.quiet_polls(), 0);
  pc::keyboard_shift_flags();
  EXPECT_EQ(m.quiet_polls(), 1);
  pc::printer_print(0x1B);
  pc::con_key_waiting();
  EXPECT_EQ(m.quiet_polls(), 0);
  pc::con_key_waiting();
  pc::port_out(0x3D8, 0x09);
  pc::con_key_waiting();
  EXPECT_EQ(m.quiet_polls(), 0);
}

TEST(PcIdle, PollBudgetGrowsOnceIdleAndPowerOffPropagates) {
  pc::Machine m(virtual_clock());
  pc::MachineScope scope(m);
  RecordingHost host;
  m.set_host(&host);
  for (int i = 0; i < 101; ++i) pc::con_key_waiting();
  ASSERT_EQ(host.waits.size(), 101u);
  EXPECT_EQ(host.waits[0].first, pc::WaitKind::key_poll);
  EXPECT_EQ(host.waits[98].second.count(), 0);   // 99 quiet polls
  EXPECT_EQ(host.waits[99].second.count(), 10);  // the hundredth
  EXPECT_EQ(m.elapsed_ms(), 101u);               // 1 ms per poll

  host.power_off_after = 0;
  host.waits.clear();
  try {
    pc::con_get_key();
    FAIL() << "the key read did not end";
  } catch (const pc::PowerOff& off) {
    EXPECT_EQ(off.exit_status, 4);
  }
  EXPECT_EQ(host.waits.at(0).first, pc::WaitKind::key_read);
}

TEST(PcPrinter, BytesGoToTheSinkOrAreKept) {
  {
    pc::Machine m({});
    pc::MachineScope scope(m);
    EXPECT_EQ(pc::printer_print('A'), 0x90);
    EXPECT_EQ(pc::printer_status(), 0x90);
    EXPECT_EQ(m.printer_output(), std::vector<uint8_t>{'A'});
  }
  std::vector<uint8_t> sunk;
  pc::MachineConfig c;
  c.printer_sink = [&](uint8_t b) { sunk.push_back(b); };
  pc::Machine m(c);
  pc::MachineScope scope(m);
  pc::printer_print('B');
  EXPECT_EQ(sunk, std::vector<uint8_t>{'B'});
  EXPECT_TRUE(m.printer_output().empty());
}

TEST(PcGraphicsLibrary, DetectionReportsTheConfiguredAdapter) {
  const struct { int adapter, mode; } cases[] = {{9, 2}, {7, 0}, {1, 4}};
  for (const auto& c : cases) {
    pc::MachineConfig config;
    config.adapter = c.adapter;
    pc::Machine m(config);
    pc::MachineScope scope(m);
    int driver = -1, mode = -1;
    pc::detect_graph(driver, mode);
    EXPECT_EQ(driver, c.adapter);
    EXPECT_EQ(mode, c.mode);
  }
}

}  // namespace
