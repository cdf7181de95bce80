// The SDL2 display backend: one resizable window whose surface shows the
// composed desktop, SDL's mouse, keyboard and text events as the layer's
// input events, the system cursors and the clipboard.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/window_input.h"
#include "screen_backend.h"

namespace plat::screen {

// Maps a key by its position, as on a US keyboard, and not by the character it types; characters
// come separately as text events. SDL_SCANCODE_C lies 2 after SDL_SCANCODE_A, so it gives 'A' + 2
// = 'C'. A key with no mapping gives 0, which take() drops.
int virtual_key_from_scancode(int scancode) {
  const auto sc = static_cast<SDL_Scancode>(scancode);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers the digit keys 1 to 9 and then 0, so 0 cannot join this range and has its own case
  // below; the keypad digits follow the same order.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    // Left and right modifiers give one code, so the receiver cannot tell the sides apart.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    default: return 0;
  }
}

namespace {

// The window calls read window_ without a lock and belong on the thread that opens and closes the
// backend. inject() and wake() may come from other threads: the first hands events over through a
// locked queue, the second checks window_ under wake_mutex_.
class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override { close(); }

  // On failure SDL is shut down again where it had started, window_ stays null and why, if given,
  // gets the reason.
  bool open(const std::string& title, int width, int height, std::string* why) override {
    // Without this hint SDL would catch SIGINT and SIGTERM itself and turn them into SDL_QUIT
    // events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // By default SDL asks an X11 window manager to switch its compositor off for the window; this
    // keeps it on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The pixels go to the window as they are: no renderer (and no OpenGL
    // of its own) between the composed picture and the screen.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      if (why) *why = SDL_GetError();
      return false;
    }
    // SDL falls back to a screen nobody sees when there is no display; a
    // person could never answer there, so only a driver asked for by name
    // (SDL_VIDEODRIVER=offscreen, for tests) may be one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // An empty SDL_VIDEODRIVER counts as not asked for.
    if (unseen && !(asked && *asked)) {
      if (why) *why = "no display to show the windows on (DISPLAY or WAYLAND_DISPLAY is not set)";
      SDL_Quit();
      return false;
    }
    // An event type of its own lets wake() end a wait without looking like input: take() has no
    // case for it and ignores it.
    wake_ = SDL_RegisterEvents(1);
    // A zero or negative size is raised to one pixel.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          std::max(1, width), std::max(1, height),
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
      if (why) *why = SDL_GetError();
      SDL_Quit();
      return false;
    }
    {
      // wake() may be reading window_ on another thread; until it is set here, wakes do nothing.
      std::lock_guard lk(wake_mutex_);
      window_ = window;
    }
    SDL_StartTextInput();
    return true;
  }

  // Does nothing without a window, so the destructor may call it after an explicit close() or a
  // failed open().
  void close() override {
    if (!window_) return;
    // Cursors must go before SDL_Quit(). An entry may be null if its creation failed, which
    // SDL_FreeCursor() accepts.
    for (auto& [shape, cursor] : cursors_) SDL_FreeCursor(cursor);
    cursors_.clear();
    SDL_StopTextInput();
    SDL_Window* window = nullptr;
    {
      // A wake from another thread after this point would send its X event
      // to a window the server has already destroyed, and Xlib ends the
      // process on that error; wakes stop here, before the window goes.
      std::lock_guard lk(wake_mutex_);
      window = window_;
      window_ = nullptr;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Expects width * height pixels, packed row by row from the top, with red in the low byte of
  // each COLORREF.
  void present(const COLORREF* pixels, int width, int height) override {
    if (!window_ || width < 1 || height < 1) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // The window follows the size of the picture, not the other way round.
    if (w != width || h != height) SDL_SetWindowSize(window_, width, height);
    // Fetched anew for each picture, because a change of window size makes SDL's earlier surface
    // invalid.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    // The surface may not have the asked size yet, so just the part common to both is copied and
    // nothing is read or written past either.
    const int rows = std::min(s->h, height), cols = std::min(s->w, width);
    // The common 32-bit layout is converted with plain shifts; other formats take the slower way
    // through SDL_MapRGB().
    const bool xrgb = s->format->BytesPerPixel == 4 && s->format->Rmask == 0x00FF0000 && s->format->Gmask == 0x0000FF00 &&
                      s->format->Bmask == 0x000000FF;
    for (int y = 0; y < rows; ++y) {
      auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
      // Source rows are width pixels apart, while surface rows are pitch bytes apart and may carry
      // padding.
      const COLORREF* src = pixels + static_cast<size_t>(y) * width;
      if (xrgb) {
        auto* dst = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < cols; ++x) {
          const COLORREF c = src[x];
          // Swaps red and blue and fills the top byte: 0x00332211 (red 0x11, green 0x22, blue
          // 0x33) becomes 0xFF112233.
          dst[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
      } else {
        for (int x = 0; x < cols; ++x) {
          const COLORREF c = src[x];
          const Uint32 v = SDL_MapRGB(s->format, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
          // Copies as many bytes as the format has per pixel, so 2- and 3-byte pixels do not
          // overwrite their neighbour.
          std::memcpy(row + static_cast<ptrdiff_t>(x) * s->format->BytesPerPixel, &v, s->format->BytesPerPixel);
        }
      }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(window_);
  }

  void set_title(const std::string& title) override {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
  }

  // A repeated shape returns at once, so this is cheap to call on each mouse move. Shapes without
  // a case show the arrow.
  void set_cursor(int shape) override {
    if (!window_ || shape == shape_) return;
    shape_ = shape;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (shape) {
      case 32513: id = SDL_SYSTEM_CURSOR_IBEAM; break;
      case 32514: id = SDL_SYSTEM_CURSOR_WAIT; break;
      case 32515: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
      case 32642: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
      case 32643: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
      case 32644: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
      case 32645: id = SDL_SYSTEM_CURSOR_SIZENS; break;
      case 32646: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case 32648: id = SDL_SYSTEM_CURSOR_NO; break;
      case 32649: id = SDL_SYSTEM_CURSOR_HAND; break;
      default: break;
    }
    // The reference points into the map, so a new cursor is stored for later use. A failed
    // creation leaves null there and is tried again when the shape is next chosen.
    SDL_Cursor*& c = cursors_[id];
    if (!c) c = SDL_CreateSystemCursor(id);
    if (c) SDL_SetCursor(c);
  }

  void set_clipboard(const std::string& text) override {
    if (window_) SDL_SetClipboardText(text.c_str());
  }

  // Blocks for the first event up to the timeout, then takes whatever else is queued without
  // waiting. Injected events are collected even when the wait timed out, and follow SDL's own in
  // the result.
  BackendEvents wait(int timeout_ms) override {
    BackendEvents out;
    SDL_Event ev;
    bool any = SDL_WaitEventTimeout(&ev, timeout_ms) != 0;
    while (any) {
      take(ev, out);
      any = SDL_PollEvent(&ev) != 0;
    }
    std::lock_guard lk(injected_mutex_);
    while (!injected_.empty()) {
      out.input.push_back(injected_.front());
      injected_.pop_front();
    }
    return out;
  }

  // The event must be queued before the wake: the other way round, the waiting thread could find
  // the queue empty and go back to sleep. The queue's lock is released first, so the two mutexes
  // are never held together.
  void inject(const InputEvent& event) override {
    {
      std::lock_guard lk(injected_mutex_);
      injected_.push_back(event);
    }
    wake();
  }

  // The push happens under the lock, so close() cannot destroy the window between the check and
  // the push. Without a window nothing is sent, and an injected event stays queued for a later
  // wait().
  void wake() override {
    std::lock_guard lk(wake_mutex_);
    if (!window_) return;
    SDL_Event ev{};
    ev.type = wake_;
    SDL_PushEvent(&ev);
  }

 private:
  static InputEvent pointer_event(InputEvent::Kind kind, uint32_t time, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.time_ms = time;
    e.x = x;
    e.y = y;
    return e;
  }

  // Adds what one SDL event means to out; events without a case are dropped.
  void take(const SDL_Event& ev, BackendEvents& out) {
    switch (ev.type) {
      case SDL_QUIT: out.quit = true; break;
      case SDL_WINDOWEVENT:
        // Only a size the person gave (not one the picture asked for).
        if (ev.window.event == SDL_WINDOWEVENT_RESIZED) {
          // Several resizes within one wait() leave just the last size.
          out.width = ev.window.data1;
          out.height = ev.window.data2;
        } else if (ev.window.event == SDL_WINDOWEVENT_LEAVE) {
          // A leave event has no position, so the last known one is used, as for wheel, key and
          // text events below.
          out.input.push_back(pointer_event(InputEvent::Kind::Leave, ev.window.timestamp, mouse_x_, mouse_y_));
        } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.quit = true;
        }
        break;
      case SDL_MOUSEMOTION:
        mouse_x_ = ev.motion.x;
        mouse_y_ = ev.motion.y;
        out.input.push_back(pointer_event(InputEvent::Kind::Move, ev.motion.timestamp, ev.motion.x, ev.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Buttons are numbered 1 left, 2 middle, 3 right; extra buttons give 0 and are ignored.
        const int button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                         : ev.button.button == SDL_BUTTON_RIGHT ? 3 : 0;
        if (!button) break;
        mouse_x_ = ev.button.x;
        mouse_y_ = ev.button.y;
        InputEvent e = pointer_event(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp,
                                     ev.button.timestamp, ev.button.x, ev.button.y);
        e.button = button;
        out.input.push_back(e);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int notches = ev.wheel.y;
        // With flipped scrolling SDL reports the opposite sign, so -1 becomes 1 here. Purely
        // sideways scrolling has y = 0 and is dropped.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (!notches) break;
        InputEvent e = pointer_event(InputEvent::Kind::Wheel, ev.wheel.timestamp, mouse_x_, mouse_y_);
        e.wheel = notches;
        out.input.push_back(e);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The repeat flag is not looked at, so a held key arrives as a series of KeyDown events.
        const int vk = virtual_key_from_scancode(ev.key.keysym.scancode);
        if (!vk) break;
        InputEvent e = pointer_event(ev.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                                     ev.key.timestamp, mouse_x_, mouse_y_);
        e.key = vk;
        out.input.push_back(e);
        break;
      }
      case SDL_TEXTINPUT: {
        InputEvent e = pointer_event(InputEvent::Kind::Text, ev.text.timestamp, mouse_x_, mouse_y_);
        // SDL delivers UTF-8, and one event may hold several characters.
        e.text = ev.text.text;
        out.input.push_back(e);
        break;
      }
      default: break;
    }
  }

  // Null while closed; changed under wake_mutex_.
  SDL_Window* window_ = nullptr;
  Uint32 wake_ = 0;
  // The last shape asked for, which set_cursor() compares against.
  int shape_ = 0;
  int mouse_x_ = 0, mouse_y_ = 0;
  // Keyed by SDL's cursor, so all shapes shown as the arrow share one entry.
  std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
  std::mutex injected_mutex_;
  std::mutex wake_mutex_;  // orders wakes from other threads before close()
  std::deque<InputEvent> injected_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

}  // namespace plat::screen
