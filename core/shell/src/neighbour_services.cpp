#include "neighbour_services.h"
#include "model/opengl_display.h"
#include "model/session.h"

#include <atomic>

#include "registry_values.h"
#include "shell/command_table.h"
#include "shell/redraw_thread.h"
#include "base/entry_table.h"

namespace zor::shell {
namespace {

// Shift + right button; the left-button bit never counts.
constexpr int kDefaultPopupBinding = 20;
// The mouse binding of the pop-up menu, read by the window thread.
struct PopupBinding {
  std::atomic<int> code{kDefaultPopupBinding};
};
std::atomic<int>& binding() { return zor::model::session().state<PopupBinding>().code; }

}  // namespace

int popup_binding() { return binding(); }
void set_popup_binding(int code) { binding() = code & ~1; }

}  // namespace zor::shell

using zor::shell::call_if_registered;

// The OpenGL context and the shaded display are reached
// through the core's entry table; a service nobody registered has nothing
// to show or save, so its call does nothing.
extern "C" {

void OpenGLContextMessage() { CreateGLContext(); }
void SaveWindowState() { call_if_registered("SaveWindowState"); }
void ReadCursorSize() { call_if_registered("ReadCursorSize"); }

// The mouse bindings are read from the registry at start-up.
void RegisterCtlClasses() { LoadMouseBindings(); }

}  // extern "C"
