#pragma once
// A person's input as the display backend reports it, and its translation
// into the window messages of the layer: the deepest visible, enabled
// window under the pointer gets the mouse (the capture wins), the focus of
// the active window's thread gets the keys; frames are moved and sized,
// menu bars opened, and a click on a window a modal dialog disabled is
// told to it as WM_SETCURSOR with HTERROR.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace plat::screen {

// A message for a window's thread (posted; the translation never waits).
struct Delivery {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  bool operator==(const Delivery&) const = default;
};

// Layer requests carried out in a window's own thread (window_impl.h).
constexpr UINT kMoveRequest = 0x03F0;     // lp: new top-left (x, y) in screen pixels
constexpr UINT kSizeRequest = 0x03F1;     // wp: edge (WMSZ_*), lp: pointer (x, y); kSizeTo sets the size
constexpr UINT kSizeTo = 0x03F2;          // wp: width, lp: height (the desktop window was resized)
constexpr UINT kMenuBarRequest = 0x03F3;  // wp: item to open (-1: the keyboard chooses), lp: 1 by keyboard
constexpr UINT kCloseRequest = 0x03F4;    // the close box: WM_SYSCOMMAND SC_CLOSE

class Translator {
 public:
  // The messages one event becomes (in order).
  ZORPLATFORM_API std::vector<Delivery> translate(const InputEvent& e);
  // Posts them to the windows' threads.
  ZORPLATFORM_API void deliver(const InputEvent& e);

  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr int kDoubleClickDistance = 4;

 private:
  std::vector<Delivery> mouse(const InputEvent& e);
  std::vector<Delivery> key(const InputEvent& e);
  std::vector<Delivery> text(const InputEvent& e);
  WPARAM mouse_keys() const;

  bool buttons_[4] = {false, false, false, false};
  bool shift_ = false, ctrl_ = false, alt_ = false;
  bool alt_alone_ = false;  // Alt pressed and released without another key: the menu bar
  // The last button press, for double clicks.
  HWND last_window_ = nullptr;
  int last_button_ = 0;
  uint32_t last_time_ = 0;
  int last_x_ = 0, last_y_ = 0;
  bool last_was_double_ = false;
  // A frame dragged with the mouse: caption (move) or an edge (size).
  HWND drag_window_ = nullptr;
  int drag_hit_ = 0;
  POINT drag_offset_{0, 0};
  HWND hover_ = nullptr;
};

// The window that gets the keys: the focus of the active window's thread
// when it lies in the active window, else the active window.
HWND key_target();
// The active window: the top of the stack among the visible, enabled
// top-level windows with a caption or the desktop's main window.
HWND active_window();

}  // namespace plat::screen
