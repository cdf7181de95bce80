#include "neighbour_services.h"

#include <atomic>

#include "registry_values.h"
#include "shell/command_table.h"

namespace zor::shell {
namespace {

// Shift + right button; the left-button bit never counts.
constexpr int kDefaultPopupBinding = 20;
std::atomic<int> g_popup_binding{kDefaultPopupBinding};

}  // namespace

int popup_binding() { return g_popup_binding; }
void set_popup_binding(int code) { g_popup_binding = code & ~1; }

}  // namespace zor::shell

#define ZOR_WEAK extern "C" __attribute__((weak))

ZOR_WEAK int AddPanelButton(const char*, unsigned, int, int) { return 0; }
// The fixed buttons of the main panels come first; the table's own last.
ZOR_WEAK void InitPanelButtons() { RegisterTableButtons(); }
ZOR_WEAK void RestoreSidePanels(int) {}
ZOR_WEAK void SaveAndClosePanels(int) {}
ZOR_WEAK void LayoutSidePanels() {}
ZOR_WEAK void PlaceEditWindow() {}
ZOR_WEAK int GetEditWindowWidth() { return 0; }
ZOR_WEAK void FocusNextPanel(HWND) {}
ZOR_WEAK void PanelStackMessage(int, int) {}
ZOR_WEAK void AptEditorCommand(int) {}
ZOR_WEAK void OpenGLContextMessage() {}
ZOR_WEAK void SaveWindowState() {}
ZOR_WEAK void ReadCursorSize() {}
// No model or detail is kept yet, so nothing can be lost by closing.
ZOR_WEAK int ConfirmCloseDocument() { return 1; }
ZOR_WEAK void InitLevel() {}
ZOR_WEAK void CreateBasePlanes() {}
ZOR_WEAK void ShadingOn() {}
ZOR_WEAK void ClearModelChanged() {}
ZOR_WEAK int SaveModelAfterCrash() { return 0; }
ZOR_WEAK int PopupPick3D(int, int, int* message, int*) {
  if (message) *message = 0;
  return 0;
}
ZOR_WEAK void PopupCancel3D() {}

// The mouse bindings are read from the registry; the popup binding loses
// its left-button bit, so the left button can never open the popup menu.
ZOR_WEAK void RegisterCtlClasses() {
  if (auto v = zor::shell::read_registry_int(nullptr, "CTLPOPMENU")) zor::shell::set_popup_binding(*v);
}
