#pragma once
// The screen: the layer's windows shown to a person and used with mouse
// and keyboard. The layer stays the one owner of windows and paints
// everything itself; a display backend (SDL2) only shows the composed
// pixels in one desktop window and hands back the person's input, which
// becomes the usual window messages of the thread that owns the window.
// Headless (no screen open) nothing of this runs and windows keep their
// headless look: no frames, one pixel per dialog unit, controls that keep
// their values without painting them.
#include <cstdint>
#include <string>

#include "platform/gdi.h"
#include "platform/window.h"

namespace plat::screen {

// Whether windows look as on a screen: frames, captions and menu bars
// around top-level windows, dialog units from the dialog font, controls
// that paint themselves. On while a screen is open; tests of pictures
// switch it on by themselves. Set it before the windows are made.
bool look();
void set_look(bool on);

// Sizes of the look, in pixels.
int caption_height();
int menu_bar_height();
int border_width(DWORD style);

// Opens the display with the desktop window showing the top-level window
// main (its frame is the desktop window's own) and every window over it;
// false with the reason when no display can be opened (no video driver,
// no X server). Switches the look on. The SDL video driver is SDL's choice
// unless SDL_VIDEODRIVER names one ("x11", "offscreen").
bool open(HWND main, std::string* why = nullptr);
// Closes the display (also at process exit).
void close();
bool is_open();
// The desktop window was closed by the person: the main window got
// WM_CLOSE. (The host looks at this to end a run that waits for a person.)
bool close_requested();

// Something on the screen changed: the display composes afresh. Returns
// the change's number.
uint64_t changed();
// Waits until the display has shown change number n (or a later one);
// false after timeout_ms or when no screen is open.
bool wait_shown(uint64_t n, int timeout_ms);

// A person's input as the display backend reports it.
struct InputEvent {
  enum class Kind { Move, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Text, Leave };
  Kind kind = Kind::Move;
  uint32_t time_ms = 0;  // milliseconds, for double clicks
  int x = 0, y = 0;      // desktop pixels (the pointer, for every kind)
  int button = 0;        // 1 left, 2 middle, 3 right
  int wheel = 0;         // notches, positive away from the person
  int key = 0;           // virtual key
  std::string text;      // UTF-8 typed text
};

// Queues input as if the person had given it (the display thread takes it
// with the backend's own input); nothing while no screen is open.
void inject(const InputEvent& event);

// The pictures as the screen shows them: a window with its visible
// children in z-order (top-level windows with their frame, caption and
// menu bar), and the desktop: every visible top-level window over the
// workspace colour, the area of the main window.
gdi::Image window_picture(HWND hwnd);
gdi::Image desktop_picture();
// The last picture the display showed (empty while no screen is open).
gdi::Image shown_picture();

}  // namespace plat::screen
