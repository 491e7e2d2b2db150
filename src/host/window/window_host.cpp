#include "host/window/window_host.h"

#include <SDL.h>

#include <cstdlib>

#include "host/headless/keyboard_map.h"
#include "host/render/cp437.h"
#include "host/render/render.h"

namespace window {
namespace {

constexpr int window_width = 960;
constexpr int window_height = 720;
// A busy program polls often; the picture needs refreshing only at a monitor's pace then.
constexpr std::chrono::milliseconds busy_frame{16};
constexpr std::chrono::milliseconds busy_events{4};

// Extended keys by SDL scan code: the PC scan code the BIOS gives as the second code.
int extended_scan(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_UP:
      return 72;
    case SDL_SCANCODE_DOWN:
      return 80;
    case SDL_SCANCODE_LEFT:
      return 75;
    case SDL_SCANCODE_RIGHT:
      return 77;
    case SDL_SCANCODE_HOME:
      return 71;
    case SDL_SCANCODE_END:
      return 79;
    case SDL_SCANCODE_PAGEUP:
      return 73;
    case SDL_SCANCODE_PAGEDOWN:
      return 81;
    case SDL_SCANCODE_INSERT:
      return 82;
    case SDL_SCANCODE_DELETE:
      return 83;
    default:
      break;
  }
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return 59 + (s - SDL_SCANCODE_F1);
  return -1;
}

int keypad_digit(SDL_Scancode s) {
  if (s == SDL_SCANCODE_KP_0) return 0;
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return 1 + (s - SDL_SCANCODE_KP_1);
  return -1;
}

// Decodes UTF-8 text input into code points; malformed bytes are skipped.
template <typename F>
void for_each_code_point(const char* text, F f) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    int more = *p < 0x80             ? 0
               : (*p & 0xE0) == 0xC0 ? 1
               : (*p & 0xF0) == 0xE0 ? 2
               : (*p & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (more < 0) {
      ++p;
      continue;
    }
    char32_t c = more == 0 ? *p : *p & (0x3F >> more);
    ++p;
    bool ok = true;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = c << 6 | (*p & 0x3F);
    }
    if (ok) f(c);
  }
}

}  // namespace

void WindowHost::notice(const std::string& text) {
  if (window_) SDL_SetWindowTitle(window_, ("Fore Mentor - " + text).c_str());
}

std::unique_ptr<WindowHost> WindowHost::open(std::string& error) {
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: crisp cells and pixels
  std::unique_ptr<WindowHost> host(new WindowHost());
  host->window_ = SDL_CreateWindow("Fore Mentor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   window_width, window_height, SDL_WINDOW_RESIZABLE);
  if (host->window_) host->renderer_ = SDL_CreateRenderer(host->window_, -1, 0);
  if (!host->window_ || !host->renderer_) {
    error = SDL_GetError();
    return nullptr;  // the destructor closes what was opened
  }
  SDL_StartTextInput();
  return host;
}

WindowHost::~WindowHost() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowHost::present(const pc::Machine& m) {
  last_present_ = std::chrono::steady_clock::now();
  uint64_t signature = render::screen_signature(m);
  if (shown_any_ && signature == shown_signature_) return;
  render::Image image = render::render_screen(m);
  if (!texture_ || texture_width_ != image.width || texture_height_ != image.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 image.width, image.height);
    texture_width_ = image.width;
    texture_height_ = image.height;
  }
  if (!texture_) return;
  SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), image.width * 3);
  shown_signature_ = signature;
  shown_any_ = true;
  draw();
}

void WindowHost::draw() {
  // Every screen fills a 4:3 picture, as on the monitors of the day: the CGA page's pixels
  // come out tall, the text screen's cells as a 4:3 monitor showed them. The rest is black.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect dest{0, 0, w, h};
  if (w * 3 > h * 4) {
    dest.w = h * 4 / 3;
    dest.x = (w - dest.w) / 2;
  } else {
    dest.h = w * 3 / 4;
    dest.y = (h - dest.h) / 2;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void WindowHost::pump(pc::Machine& m, pc::WaitKind, std::chrono::milliseconds budget) {
  auto now = std::chrono::steady_clock::now();
  if (budget.count() > 0 || now - last_present_ >= busy_frame) present(m);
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

void WindowHost::handle(pc::Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw pc::PowerOff{0};
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        draw();
      return;
    case SDL_TEXTINPUT:
      if (skip_keypad_text_) {
        skip_keypad_text_ = false;
        return;
      }
      for_each_code_point(e.text.text, [&m](char32_t c) {
        if (c < 0x80) {
          if (auto k = headless::keystroke_for_char(static_cast<char>(c)))
            m.type_key(k->character, k->scan);
          return;
        }
        // Other characters as the code page 437 character that shows them, if any.
        for (int code = 0x80; code < 0x100; ++code) {
          if (render::cp437_to_unicode(static_cast<uint8_t>(code)) == c) {
            m.type_key(static_cast<uint8_t>(code), 0);
            return;
          }
        }
      });
      return;
    case SDL_KEYDOWN:
      break;
    default:
      return;
  }
  SDL_Scancode s = e.key.keysym.scancode;
  bool host_numlock = (SDL_GetModState() & KMOD_NUM) != 0;
  if (int scan = extended_scan(s); scan >= 0) {
    m.type_extended(static_cast<uint8_t>(scan));
  } else if (int digit = keypad_digit(s); digit >= 0) {
    // The keypad follows the program's NUM-LOCK, not the host's.
    m.type_keypad(digit);
    skip_keypad_text_ = host_numlock;
  } else if (s == SDL_SCANCODE_KP_PERIOD) {
    if (m.numlock()) {
      m.type_key('.', 0x53);
    } else {
      m.type_extended(83);
    }
    skip_keypad_text_ = host_numlock;
  } else if (s == SDL_SCANCODE_NUMLOCKCLEAR) {
    m.set_numlock(!m.numlock());
  } else if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) {
    m.type_key(13, 0x1C);
  } else if (s == SDL_SCANCODE_ESCAPE) {
    m.type_key(27, 0x01);
  } else if (s == SDL_SCANCODE_BACKSPACE) {
    m.type_key(8, 0x0E);
  } else if (s == SDL_SCANCODE_TAB) {
    m.type_key(9, 0x0F);
  } else if (s == SDL_SCANCODE_F11 || s == SDL_SCANCODE_F12) {
    // The diskette drives' doors: the next diskette of A: or B:.
    m.swap_diskette(s == SDL_SCANCODE_F11 ? 0 : 1);
  }
}

}  // namespace window
