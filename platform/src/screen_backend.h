#pragma once
// The display backend behind the screen: it shows the composed pixels in
// one desktop window and reports the person's input. The backend is used
// from the display thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/gdi.h"
#include "screen_input.h"

namespace plat::screen {

struct BackendEvents {
  std::vector<InputEvent> input;
  bool quit = false;      // the person closed the desktop window
  int width = 0;          // the desktop window took this size (0: unchanged)
  int height = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the desktop window; false with the reason.
  virtual bool open(const std::string& title, int width, int height, std::string* why) = 0;
  virtual void close() = 0;
  // Shows the pixels (rows from the top, COLORREF), the desktop window
  // taking their size first when it differs.
  virtual void present(const COLORREF* pixels, int width, int height) = 0;
  virtual void set_title(const std::string& title) = 0;
  // The cursor shape: the IDC_ number (32512 arrow, 32513 I-beam ...).
  virtual void set_cursor(int shape) = 0;
  virtual void set_clipboard(const std::string& text) = 0;
  // Waits up to timeout_ms for input, then takes everything queued.
  virtual BackendEvents wait(int timeout_ms) = 0;
  // Input made by the program itself (a recorded session), queued as if
  // the person had given it.
  virtual void inject(const InputEvent& event) = 0;
  // Ends a wait at once (from any thread): something is to be shown.
  virtual void wake() = 0;
};

// The SDL2 backend (in the media library).
std::unique_ptr<Backend> make_sdl_backend();

// The virtual key of an SDL scancode (0 for keys the system does not use);
// the media library exports it for its test.
ZORMEDIA_API int virtual_key_from_scancode(int scancode);

}  // namespace plat::screen
