#include "host/browser/browser_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include "host/printer/sheet_upright.h"
#include "host/render/cp437.h"
#include "host/scale/scale.h"
#include "pc/diskette_swap.h"

// The page's side, in JavaScript: the page script gives the module an object `fmPage` that
// draws, waits and offers files (src/host/browser/page/fore-mentor-page.js).
// clang-format off
EM_JS(void, js_layout, (int x, int y, int width, int height), {
  Module.fmPage.layout(x, y, width, height);
});
EM_JS(void, js_draw, (const uint8_t* rgba, int x, int y, int width, int height), {
  Module.fmPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), x, y, width, height);
});
EM_ASYNC_JS(void, js_wait, (int milliseconds), {
  await Module.fmPage.wait(milliseconds);
});
EM_ASYNC_JS(void, js_yield, (), {
  await Module.fmPage.yieldTurn();
});
EM_JS(void, js_screenshot, (const uint8_t* rgb, int width, int height), {
  Module.fmPage.screenshot(HEAPU8.slice(rgb, rgb + width * height * 3), width, height);
});
EM_JS(void, js_sheet, (const uint8_t* dots, int width, int height, double dpi, int turned), {
  Module.fmPage.sheet(HEAPU8.slice(dots, dots + width * height), width, height, dpi, turned !== 0);
});
EM_JS(void, js_job_done, (int pages), {
  Module.fmPage.jobDone(pages);
});
EM_JS(void, js_printing, (double bytes, int sheets), {
  Module.fmPage.printing(bytes, sheets);
});
EM_JS(void, js_notice, (const char* text), {
  Module.fmPage.notice(UTF8ToString(text));
});
EM_JS(void, js_settings_kept, (const char* text), {
  Module.fmPage.settingsKept(UTF8ToString(text));
});
EM_JS(void, js_reading, (const char* json, int columns, int rows), {
  Module.fmPage.reading(UTF8ToString(json), columns, rows);
});
EM_JS(void, js_disk_prompt, (int waiting), {
  Module.fmPage.diskPrompt(waiting !== 0);
});
EM_JS(void, js_ended, (int status), {
  Module.fmPage.ended(status);
});
EM_JS(void, js_idle, (double keys_typed), {
  Module.fmPage.idle(keys_typed);
});
EM_JS(int, js_canvas_width, (), {
  return Module.fmPage.canvasWidth();
});
EM_JS(int, js_canvas_height, (), {
  return Module.fmPage.canvasHeight();
});
// clang-format on

namespace browser {
namespace {

// A busy program polls often; the canvas needs refreshing only at a monitor's pace then, and
// the browser its turn about as often, so that the page answers while the program works.
constexpr std::chrono::milliseconds busy_frame{16};
constexpr std::chrono::milliseconds busy_turn{16};
// How often the page hears how far a print job has come.
constexpr std::chrono::milliseconds print_report{100};
// While the program is busy drawing (an animation), the screen is read for the page's text
// layer at most this often; whenever it waits for a key, at once.
constexpr std::chrono::milliseconds busy_reading{500};
// The BIOS keyboard buffer holds fifteen keystrokes: queued keys go in as many at a time, once
// the program has read the keys before them (as the headless runner types a script's line).
constexpr int bios_buffer_keys = 15;
// Polls in a row with nothing happening between them that make a polling program idle (as the
// headless runner counts them).
constexpr int idle_polls = 100;

BrowserHost* the_host = nullptr;

// Idle as the headless runner sees it: waiting for a key, or polling with nothing happening.
bool idle_wait(const pc::Machine& m, pc::WaitKind why) {
  return why == pc::WaitKind::key_read ||
         (why == pc::WaitKind::key_poll && m.quiet_polls() >= idle_polls);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

BrowserHost* page_host() { return the_host; }
void set_page_host(BrowserHost* host) { the_host = host; }
void page_ended(int status) { js_ended(status); }

BrowserHost::BrowserHost(PageOptions options)
    : options_(std::move(options)), picture_(options_.scale) {
  if (auto kept = read_file(options_.kept_settings)) kept_settings_text_ = *kept;
  resize(js_canvas_width(), js_canvas_height());
}

bool BrowserHost::key(std::string_view dom_code, hostkeys::Modifiers mods) {
  auto k = hostkeys::key_for_dom_code(dom_code);
  if (!k) return false;
  Input in{Input::Kind::key};
  in.key = *k;
  in.mods = mods;
  queue_.push_back(in);
  return true;
}

bool BrowserHost::character(char32_t c) {
  bool typed = c < 0x80 ? hostkeys::keystroke_for_char(static_cast<char>(c)).has_value()
                        : render::unicode_to_cp437(c).has_value();
  if (!typed) return false;
  Input in{Input::Kind::character};
  in.character = c;
  queue_.push_back(in);
  return true;
}

void BrowserHost::command(Command c) {
  Input in{Input::Kind::command};
  in.command = c;
  queue_.push_back(in);
}

void BrowserHost::resize(int width, int height) {
  area_width_ = std::max(width, 0);
  area_height_ = std::max(height, 0);
  area_changed_ = true;
}

void BrowserHost::deliver(pc::Machine& m) {
  if (area_changed_) {
    area_changed_ = false;
    layout();
  }
  int typed = 0;
  while (!queue_.empty()) {
    const Input in = queue_.front();
    if (in.kind != Input::Kind::command) {
      if (typed == bios_buffer_keys || (typed == 0 && !m.keyboard_empty())) return;
      ++typed;
      ++keys_typed_;
    }
    queue_.pop_front();
    carry_out(m, in);
  }
}

void BrowserHost::report_idle(const pc::Machine& m, pc::WaitKind why) {
  if (!idle_wait(m, why) || !queue_.empty() || !m.keyboard_empty() || reported_idle_ == keys_typed_)
    return;
  reported_idle_ = keys_typed_;
  js_idle(static_cast<double>(keys_typed_));
}

void BrowserHost::carry_out(pc::Machine& m, const Input& in) {
  switch (in.kind) {
    case Input::Kind::key:
      if (auto k = hostkeys::pc_keystroke(in.key, in.mods, m.numlock())) {
        m.type_key(k->character, k->scan);
        settings_checked_ = false;
      }
      return;
    case Input::Kind::character:
      if (in.character < 0x80) {
        if (auto k = hostkeys::keystroke_for_char(static_cast<char>(in.character)))
          m.type_key(k->character, k->scan);
      } else if (auto code = render::unicode_to_cp437(in.character)) {
        m.type_key(*code, 0);
      }
      settings_checked_ = false;
      return;
    case Input::Kind::command:
      break;
  }
  switch (in.command) {
    case Command::screenshot: {
      // In its true proportions, as the window's screenshot: 4:3 at the canvas's scale.
      const render::Image screen = render::render_screen(m);
      const int across = std::max(2, picture_.placement().width / std::max(1, screen.width));
      const render::Image image = scale::picture_as_shown(screen, across);
      js_screenshot(image.pixels.data(), image.width, image.height);
      return;
    }
    case Command::next_diskette_a:
    case Command::next_diskette_b:
      next_diskette(m, in.command == Command::next_diskette_a ? 0 : 1);
      return;
    case Command::toggle_numlock:
      m.set_numlock(!m.numlock());
      js_notice(m.numlock() ? "NUM-LOCK on: the keypad types digits"
                            : "NUM-LOCK off: the keypad moves the cursor");
      return;
    case Command::close:
      m.request_close();
      return;
  }
}

void BrowserHost::next_diskette(pc::Machine& m, int drive) {
  // The page's notices are sentences: "Drive A: diskette 2 of 2, illus".
  std::string text = pc::next_diskette(m, drive);
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  js_notice(text.c_str());
}

bool BrowserHost::layout() {
  auto change = picture_.fit(area_width_, area_height_);
  if (!change) return false;
  show(*change);
  return true;
}

void BrowserHost::show(const scale::ScaledPicture::Change& change) {
  const scale::Placement& p = picture_.placement();
  if (change.relaid) js_layout(p.x, p.y, p.width, p.height);
  if (change.top >= change.bottom) return;
  // 0x00RRGGBB words to the canvas's R, G, B, A bytes (WebAssembly is little-endian).
  const std::size_t count = static_cast<std::size_t>(p.width) * (change.bottom - change.top);
  canvas_rows_.resize(count);
  const uint32_t* from = picture_.row(change.top);
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t w = from[i];
    canvas_rows_[i] = 0xFF000000u | (w & 0xFFu) << 16 | (w & 0xFF00u) | (w >> 16 & 0xFFu);
  }
  js_draw(reinterpret_cast<const uint8_t*>(canvas_rows_.data()), p.x, p.y + change.top, p.width,
          change.bottom - change.top);
  ++frames_;
}

void BrowserHost::present(const pc::Machine& m) {
  last_present_ = std::chrono::steady_clock::now();
  if (auto change = picture_.update(m)) {
    show(*change);
    reading_due_ = true;
  }
}

void BrowserHost::report_reading(const pc::Machine& m) {
  reading_due_ = false;
  last_reading_ = std::chrono::steady_clock::now();
  // The page font is looked for on each graphics screen until found: the diskette that holds it
  // may be back in the drive.
  if (!font_ && m.screen_kind() != pc::ScreenKind::text) font_ = cells::load_home_font(m);
  const cells::CellScreen screen = cells::read_cells(m, font_ ? &*font_ : nullptr);
  cells::ScreenReading reading = cells::read_screen(screen);
  if (reading == reading_ && screen.columns == reading_columns_) return;
  reading_ = std::move(reading);
  reading_columns_ = screen.columns;
  js_reading(cells::reading_json(reading_).c_str(), screen.columns, screen.rows);
}

void BrowserHost::pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) {
  auto now = std::chrono::steady_clock::now();
  if (budget.count() > 0 || now - last_present_ >= busy_frame) present(m);
  deliver(m);
  // On the way out after a close request the program runs to its end at once: the page may be
  // being unloaded, and gives no further turns.
  if (m.close_requested()) return;
  if (printed_bytes_ != reported_bytes_ && now - last_report_ >= print_report) report_printing();
  if (budget.count() == 0) {
    if (now - last_yield_ < busy_turn) return;
    js_yield();
    last_yield_ = std::chrono::steady_clock::now();
    deliver(m);
    return;
  }
  if (why == pc::WaitKind::key_read) {
    if (!m.keyboard_empty()) return;
    if (!settings_checked_) {
      settings_checked_ = true;
      keep_settings();
    }
    if (printed_bytes_ != reported_bytes_) report_printing();
  }
  report_disk_prompt(m, why);
  if (reading_due_ && m.keyboard_empty() &&
      (idle_wait(m, why) || now - last_reading_ >= busy_reading))
    report_reading(m);
  report_idle(m, why);
  // Nothing but a key can end a blocking key read, so that waits for the page's next input
  // however long it takes: an idle program wakes for nothing.
  const bool until_input = why == pc::WaitKind::key_read;
  if (queue_.empty() && !area_changed_)
    js_wait(until_input ? -1 : static_cast<int>(budget.count()));
  last_yield_ = std::chrono::steady_clock::now();
  deliver(m);
}

void BrowserHost::report_printing() {
  reported_bytes_ = printed_bytes_;
  last_report_ = std::chrono::steady_clock::now();
  js_printing(static_cast<double>(printed_bytes_), sheets_);
}

void BrowserHost::keep_settings() {
  auto text = read_file(options_.settings_file);
  if (!text || *text == kept_settings_text_ || options_.kept_settings.empty()) return;
  std::ofstream out(options_.kept_settings, std::ios::binary | std::ios::trunc);
  out << *text;
  if (!out.flush()) return;
  kept_settings_text_ = *text;
  js_settings_kept(text->c_str());
}

void BrowserHost::report_disk_prompt(const pc::Machine& m, pc::WaitKind why) {
  // A key awaited after a file was not found on a diskette, as the window tells it; once a key
  // has been read, or the program waits for time, it is at work again.
  bool prompt = disk_prompt_;
  if (why == pc::WaitKind::key_read)
    prompt = m.diskette_lookup_failed();
  else if (why == pc::WaitKind::delay || !m.diskette_lookup_failed())
    prompt = false;
  if (prompt == disk_prompt_) return;
  disk_prompt_ = prompt;
  js_disk_prompt(prompt ? 1 : 0);
}

void BrowserHost::sheet(const host::PrintedPage& page) {
  ++sheets_;
  const host::UprightSheet up = host::upright_sheet(page);
  js_sheet(up.dots.data(), up.width, up.height, up.dpi, up.turned ? 1 : 0);
  report_printing();
}

void BrowserHost::notice(const std::string& text) { js_notice(text.c_str()); }

void BrowserHost::job_done(int pages) {
  report_printing();
  js_job_done(pages);
  sheets_ = 0;
}

}  // namespace browser
