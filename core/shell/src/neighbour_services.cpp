#include "neighbour_services.h"
#include "model/opengl_display.h"

#include <atomic>

#include "registry_values.h"
#include "shell/command_table.h"
#include "base/entry_table.h"

namespace zor::shell {
namespace {

// Shift + right button; the left-button bit never counts.
constexpr int kDefaultPopupBinding = 20;
std::atomic<int> g_popup_binding{kDefaultPopupBinding};

}  // namespace

int popup_binding() { return g_popup_binding; }
void set_popup_binding(int code) { g_popup_binding = code & ~1; }

}  // namespace zor::shell

using zor::shell::call_if_registered;
using zor::shell::entry;

// The side panels, the docked edit window, the progress and modeless
// windows, the OpenGL context and the shaded display are reached through
// the core's entry table; a service nobody registered has nothing to lay
// out, show or save, so its call does nothing, and a question to it gets
// the answer "none" (no button added, no width, nothing picked).
extern "C" {

int AddPanelButton(const char* panel, unsigned id, int strip, int image) {
  auto f = entry<int(const char*, unsigned, int, int)>("AddPanelButton");
  return f ? f(panel, id, strip, image) : 0;
}
// The fixed buttons of the main panels come first; the table's own last.
void InitPanelButtons() {
  call_if_registered("InitPanelButtons");
  RegisterTableButtons();
}
void RestoreSidePanels(int mode) { call_if_registered("RestoreSidePanels", mode); }
void SaveAndClosePanels(int free_buttons) { call_if_registered("SaveAndClosePanels", free_buttons); }
void LayoutSidePanels() { call_if_registered("LayoutSidePanels"); }
void PlaceEditWindow() { call_if_registered("PlaceEditWindow"); }
int GetEditWindowWidth() {
  auto f = entry<int()>("GetEditWindowWidth");
  return f ? f() : 0;
}
void FocusNextPanel(HWND window) { call_if_registered("FocusNextPanel", window); }
void PanelStackMessage(int action, int side) { call_if_registered("PanelStackMessage", action, side); }
void AptEditorCommand(int action) { call_if_registered("AptEditorCommand", action); }
void OpenGLContextMessage() { CreateGLContext(); }
void SaveWindowState() { call_if_registered("SaveWindowState"); }
void ReadCursorSize() { call_if_registered("ReadCursorSize"); }
// 0: nothing under the cursor was picked.
int PopupPick3D(int x, int y, int* message, int flags[9]) {
  if (auto f = entry<int(int, int, int*, int*)>("PopupPick3D")) return f(x, y, message, flags);
  if (message) *message = 0;
  return 0;
}
void PopupCancel3D() { call_if_registered("PopupCancel3D"); }

// The mouse bindings are read from the registry; the popup binding loses
// its left-button bit, so the left button can never open the popup menu.
void RegisterCtlClasses() {
  if (auto v = zor::shell::read_registry_int(nullptr, "CTLPOPMENU")) zor::shell::set_popup_binding(*v);
}

}  // extern "C"
