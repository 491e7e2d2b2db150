#include "host/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <tuple>

#include "host/files/output_folder.h"
#include "host/keys/pc_keys.h"
#include "host/render/cp437.h"
#include "host/shot/shot.h"
#include "host/text/printable.h"
#include "host/window/desktop.h"
#include "host/window/keys.h"
#include "host/window/overlay.h"
#include "pc/diskette_swap.h"

namespace window {
namespace {

constexpr const char* program_name = "Fore Mentor";
// A busy program polls often; the picture needs refreshing only at a monitor's pace then.
constexpr std::chrono::milliseconds busy_frame{16};
constexpr std::chrono::milliseconds busy_events{4};
// A click that brings the window to the front is not a RETURN.
constexpr std::chrono::milliseconds focus_click{250};
// The mouse types a cursor key for each this much of the window's height it moves: a long,
// deliberate stroke, which no nudge of the hand while reading adds up to.
constexpr int mouse_steps_per_height = 4;
// How long the window stays to say why the settings were not saved.
constexpr std::chrono::milliseconds farewell_time{4000};

// The window's first size: the largest 4:3 size in steps of 320 x 240 that leaves some of the
// desktop free, at least 640 x 480.
std::pair<int, int> first_size() {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int k = 2;
  while ((k + 1) * 320 <= usable.w * 85 / 100 && (k + 1) * 240 <= usable.h * 85 / 100) ++k;
  return {k * 320, k * 240};
}

// The diskettes in the drives, as the title shows them: "A: 1 of 2 (lesson)".
std::string diskette_state(const pc::Machine& m) {
  std::string out;
  const pc::DisketteDrive* drives[] = {&m.config().floppy_a, &m.config().floppy_b};
  for (int drive = 0; drive < 2; ++drive) {
    const pc::DisketteDrive& d = *drives[drive];
    if (d.diskettes.empty()) continue;
    out += std::string(out.empty() ? "" : ", ") + static_cast<char>('A' + drive) + ": " +
           std::to_string(d.inserted + 1) + " of " + std::to_string(d.diskettes.size()) + " (" +
           pc::diskette_name(d.diskettes[d.inserted]) + ")";
  }
  return out;
}

SDL_Texture* panel_texture(SDL_Renderer* renderer, const Panel& p) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STATIC,
                                     p.image.width, p.image.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, p.image.pixels.data(), p.image.width * 3);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

}  // namespace

WindowHost::WindowHost(const WindowOptions& options) : options_(options), picture_(options.scale) {
  if (!options.home.empty()) home_.hold(options.home, home_failure_);
}

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions& options, std::string& error) {
  // Without a Wayland display SDL's try at one only has libwayland complain on the terminal
  // (about XDG_RUNTIME_DIR): X is the one to try then.
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that draw nowhere; only a user who asks for one
  // by SDL_VIDEODRIVER gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if (!std::getenv("SDL_VIDEODRIVER") && (name == "offscreen" || name == "dummy")) {
    error = "SDL has only its " + name + " video driver";
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<WindowHost> host(new WindowHost(options));
  auto [width, height] = first_size();
  if (options.width > 0 && options.height > 0) {
    width = options.width;
    height = options.height;
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  host->window_ = SDL_CreateWindow(program_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
  if (host->window_) host->renderer_ = SDL_CreateRenderer(host->window_, -1, 0);
  if (!host->window_ || !host->renderer_) {
    error = SDL_GetError();
    return nullptr;  // the destructor closes what was opened
  }
  SDL_SetWindowMinimumSize(host->window_, 320, 240);
  if (options.fullscreen) host->toggle_fullscreen();
  if (const char* log = std::getenv("FM_FRAME_LOG"); log && *log)
    host->frame_log_ = std::make_unique<std::ofstream>(log);
  SDL_StartTextInput();
  host->title_ = program_name;
  return host;
}

WindowHost::~WindowHost() {
  for (Overlay* o : {&notice_overlay_, &keys_overlay_})
    if (o->texture) SDL_DestroyTexture(o->texture);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

std::string WindowHost::title() const { return title_; }

std::string WindowHost::notice_shown() const {
  if (!passing_.empty()) return passing_;
  return at_disk_prompt_ ? diskette_hint : "";
}

void WindowHost::notice(const std::string& text) {
  passing_notice(text);
  draw();
}

void WindowHost::passing_notice(const std::string& text) {
  passing_ = text;
  passing_until_ = std::chrono::steady_clock::now() + notice_time;
}

void WindowHost::ended(const pc::Machine& m) {
  if (m.close_answer() != pc::CloseAnswer::diskette_missing) return;
  const std::string text =
      "Closing without saving the settings: the diskette they are kept on is not in its drive";
  std::cerr << "fore-mentor: " << text << "\n";
  passing_notice(text);
  draw();
  const auto until = std::chrono::steady_clock::now() + farewell_time;
  // The window answers meanwhile (it is drawn again when uncovered); a key or a second close
  // ends the wait at once.
  for (auto now = std::chrono::steady_clock::now(); now < until;
       now = std::chrono::steady_clock::now()) {
    SDL_Event e;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (!SDL_WaitEventTimeout(&e, static_cast<int>(left.count()) + 1)) continue;
    if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN) return;
    if (e.type == SDL_WINDOWEVENT) draw();
  }
}

void WindowHost::log(const char* what) {
  if (!frame_log_) return;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  opened_)
                .count();
  *frame_log_ << what << ' ' << us << std::endl;
}

bool WindowHost::layout() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  auto change = picture_.fit(w, h);
  if (!change) {
    // A texture that could not be made is tried again.
    if (texture_ || !picture_.shows_anything()) return false;
    change = scale::ScaledPicture::Change{true, 0, picture_.placement().height};
  }
  show(*change);
  return true;
}

void WindowHost::show(const scale::ScaledPicture::Change& change) {
  const scale::Placement& p = picture_.placement();
  if (change.relaid) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (p.width <= 0 || p.height <= 0) return;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 p.width, p.height);
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  if (!texture_ || change.top >= change.bottom) return;
  SDL_Rect band{0, change.top, p.width, change.bottom - change.top};
  SDL_UpdateTexture(texture_, &band, picture_.row(change.top), p.width * 4);
}

void WindowHost::present(const pc::Machine& m) {
  last_present_ = std::chrono::steady_clock::now();
  auto change = picture_.update(m);
  if (!change) return;
  picture_changed_ = input_now();
  show(*change);
  layout();  // the drawable's size as it is now: the first picture, or a change no event told of
  draw();
}

void WindowHost::update_overlays() {
  const std::string wanted[] = {notice_shown(), keys_shown_ ? "keys" : ""};
  Overlay* overlays[] = {&notice_overlay_, &keys_overlay_};
  for (int i = 0; i < 2; ++i) {
    Overlay& o = *overlays[i];
    if (o.shows == wanted[i] && o.made_for == picture_.placement()) continue;
    if (o.texture) SDL_DestroyTexture(o.texture);
    o = Overlay{wanted[i], picture_.placement()};
    if (o.shows.empty() || picture_.placement().width <= 0) continue;
    const Panel panel =
        i == 0 ? notice_panel(o.shows, picture_.placement()) : keys_panel(picture_.placement());
    o.texture = panel_texture(renderer_, panel);
    o.x = panel.x;
    o.y = panel.y;
    o.width = panel.image.width;
    o.height = panel.image.height;
  }
}

void WindowHost::draw() {
  update_overlays();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    SDL_Rect dest{picture_.placement().x, picture_.placement().y, picture_.placement().width,
                  picture_.placement().height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }
  for (const Overlay* o : {&notice_overlay_, &keys_overlay_}) {
    if (!o->texture) continue;
    SDL_Rect dest{o->x, o->y, o->width, o->height};
    SDL_RenderCopy(renderer_, o->texture, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
  ++frames_;
  log("frame");
}

void WindowHost::refresh(const pc::Machine& m, pc::WaitKind why) {
  const auto now = std::chrono::steady_clock::now();
  const std::string before = notice_shown();
  if (!passing_.empty() && now >= passing_until_) passing_.clear();
  // A key awaited after a file was not found on a diskette: a disk prompt. Once a key has been
  // read, or the program waits for time, it is at work again.
  if (why == pc::WaitKind::key_read) {
    at_disk_prompt_ = m.diskette_lookup_failed();
  } else if (why == pc::WaitKind::delay || !m.diskette_lookup_failed()) {
    at_disk_prompt_ = false;
  }
  if (notice_shown() != before) draw();
  const std::string disks = diskette_state(m);
  // A diskette folder's name may hold any character.
  const std::string title =
      host::printable(disks.empty() ? program_name : program_name + std::string(" - ") + disks);
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
}

void WindowHost::pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) {
  auto now = std::chrono::steady_clock::now();
  if (budget.count() > 0 || now - last_present_ >= busy_frame) {
    present(m);
    refresh(m, why);
  }
  // A busy program polls the keyboard between its steps; asking the display server each time
  // would slow it, and a key a few milliseconds later is not noticed.
  if (budget.count() == 0 && now - last_events_ < busy_events) return;
  last_events_ = now;
  SDL_Event e;
  bool got = budget.count() > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(budget.count())) != 0
                                : SDL_PollEvent(&e) != 0;
  while (got) {
    handle(m, e);
    got = SDL_PollEvent(&e) != 0;
  }
}

void WindowHost::type(pc::Machine& m, uint8_t character, uint8_t scan) {
  m.type_key(character, scan);
  log("key");
}

void WindowHost::handle(pc::Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing is leaving: the program goes out in its own order, saving what it saves.
      m.request_close();
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focus_gained_ = input_now();
          break;
        case SDL_WINDOWEVENT_ENTER:
          // The first movement over the window is measured from wherever the pointer was
          // last seen, anywhere on the desktop: not a movement of the user's.
          skip_motion_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          layout();
          draw();
          break;
        default:
          break;
      }
      return;
    case SDL_KEYDOWN:
      key_down(m, e);
      return;
    case SDL_TEXTINPUT:
      text_input(m, e.text.text);
      return;
    case SDL_MOUSEMOTION:
      if (skip_motion_ && !fullscreen_) {
        skip_motion_ = false;
        return;
      }
      if (options_.mouse_keys) mouse_motion(m, e.motion.xrel, e.motion.yrel);
      return;
    case SDL_MOUSEBUTTONDOWN:
      mouse_button(m, e.button);
      return;
    case SDL_MOUSEWHEEL:
      mouse_wheel(m, e.wheel);
      return;
    default:
      return;
  }
}

void WindowHost::key_down(pc::Machine& m, const SDL_Event& e) {
  swallow_text_ = false;
  const SDL_Keysym& k = e.key.keysym;
  if (keys_shown_) {
    // Any key closes the list of keys, and does nothing else; Shift, Ctrl and Alt alone are
    // not keys yet.
    if (k.scancode >= SDL_SCANCODE_LCTRL && k.scancode <= SDL_SCANCODE_RGUI) return;
    keys_shown_ = false;
    swallow_text_ = true;
    draw();
    return;
  }
  KeyPress press = translate_key(k, m.numlock());
  const bool repeat = e.key.repeat != 0;
  switch (press.host) {
    case HostKey::none:
      break;
    case HostKey::toggle_fullscreen:
      if (!repeat) toggle_fullscreen();
      return;
    case HostKey::key_list:
      if (!repeat) {
        keys_shown_ = true;
        draw();
      }
      return;
    case HostKey::next_diskette_a:
    case HostKey::next_diskette_b:
      if (!repeat) next_diskette(m, press.host == HostKey::next_diskette_a ? 0 : 1);
      return;
    case HostKey::screenshot:
      if (!repeat) screenshot(m);
      return;
    case HostKey::quit:
      throw pc::PowerOff{pc::exit_status::ended};
  }
  if (press.numlock) {
    if (!repeat) m.set_numlock(!m.numlock());
    return;
  }
  if (press.key) type(m, press.key->character, press.key->scan);
  swallow_text_ = press.swallow_text;
}

void WindowHost::text_input(pc::Machine& m, const char* text) {
  if (swallow_text_) {
    swallow_text_ = false;
    return;
  }
  for (char32_t c : render::decode_utf8(text)) {
    if (c < 0x80) {
      if (auto k = hostkeys::keystroke_for_char(static_cast<char>(c)))
        type(m, k->character, k->scan);
    } else if (auto code = render::unicode_to_cp437(c)) {
      type(m, *code, 0);  // as the code page 437 character that shows it
    }
  }
}

std::chrono::steady_clock::time_point WindowHost::input_now() const {
  return options_.input_clock ? options_.input_clock() : std::chrono::steady_clock::now();
}

void WindowHost::mouse_motion(pc::Machine& m, int dx, int dy) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  mouse_.set_step(h / mouse_steps_per_height);
  for (MouseKey k : mouse_.move(dx, dy, input_now())) {
    static constexpr uint8_t scan[] = {72, 80, 75, 77};  // up, down, left, right
    type(m, 0, scan[static_cast<int>(k)]);
    last_mouse_key_ = input_now();
  }
}

void WindowHost::mouse_button(pc::Machine& m, const SDL_MouseButtonEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  const auto now = input_now();
  if (now - focus_gained_ < focus_click) return;
  if (keys_shown_) {  // a click closes the list of keys, as a key does
    keys_shown_ = false;
    draw();
    return;
  }
  if (!options_.mouse_keys) return;
  // A click is RETURN on whatever is highlighted: only on a picture that has stood still, with
  // every key typed dealt with, so that what it chooses has been in view first, never a
  // highlight that has only just moved.
  const auto still_since = std::max(picture_changed_, last_mouse_key_);
  if (now - still_since < options_.click_settle || !m.keyboard_empty()) return;
  if (e.button == SDL_BUTTON_LEFT) type(m, 13, 0x1C);
  if (e.button == SDL_BUTTON_RIGHT) type(m, 27, 0x01);
}

void WindowHost::mouse_wheel(pc::Machine& m, const SDL_MouseWheelEvent& e) {
  if (!options_.mouse_keys || e.which == SDL_TOUCH_MOUSEID) return;
  int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
  if (notches != 0) last_mouse_key_ = input_now();
  for (; notches > 0; --notches) type(m, 0, 72);  // away from the user: Up
  for (; notches < 0; ++notches) type(m, 0, 80);  // towards: Down
}

void WindowHost::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  if (fullscreen_ && !window_manager_does_fullscreen(window_)) {
    // Nobody would carry the request out: the window covers the display by itself, without
    // its frame, and takes its place and size back afterwards.
    SDL_GetWindowPosition(window_, &before_fullscreen_.x, &before_fullscreen_.y);
    SDL_GetWindowSize(window_, &before_fullscreen_.w, &before_fullscreen_.h);
    SDL_Rect display{0, 0, 0, 0};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    covering_display_ = true;
  } else if (!fullscreen_ && covering_display_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, before_fullscreen_.w, before_fullscreen_.h);
    SDL_SetWindowPosition(window_, before_fullscreen_.x, before_fullscreen_.y);
    covering_display_ = false;
  } else {
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  // In fullscreen the pointer cannot leave the picture: the mouse moves without bounds there.
  if (options_.mouse_keys) SDL_SetRelativeMouseMode(fullscreen_ ? SDL_TRUE : SDL_FALSE);
  skip_motion_ = true;  // the pointer comes back where it was, not moved by the user
  layout();
  draw();
}

void WindowHost::screenshot(const pc::Machine& m) {
  const std::filesystem::path& dir = options_.screenshots;
  std::string why = home_failure_;
  host::OutputFolder folder;
  std::string name;
  FILE* file = nullptr;
  if (why.empty() && folder.open(dir, home_.is_open() ? &home_ : nullptr, why)) {
    // The first number free: a file of the name, whoever made it, stays as it is.
    bool taken = true;
    for (int n = 1; n < 100000 && file == nullptr && taken; ++n) {
      std::string number = std::to_string(n);
      number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
      name = "screenshot-" + number + ".png";
      file = folder.create(name, why, taken);
    }
    if (file == nullptr && taken) why = dir.string() + " holds no room for another screenshot";
  }
  const render::Image screen = render::render_screen(m);
  const int across = std::max(2, picture_.placement().width / std::max(1, screen.width));
  if (file != nullptr) {
    if (render::write_png(scale::picture_as_shown(screen, across), file)) {
      passing_notice("screenshot " + folder.path(name).string());
      std::cerr << "fore-mentor: screenshot " << folder.path(name).string() << "\n";
      draw();
      return;
    }
    folder.remove(name);  // never a partial picture
    why = "cannot write " + folder.path(name).string();
  }
  passing_notice("no screenshot: " + why);
  std::cerr << "fore-mentor: no screenshot: " << why << "\n";
  draw();
}

void WindowHost::next_diskette(pc::Machine& m, int drive) {
  passing_notice(pc::next_diskette(m, drive));
  refresh(m, pc::WaitKind::key_poll);
  draw();
}

}  // namespace window
