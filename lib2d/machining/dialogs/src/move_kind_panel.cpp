// The move-kind panel "GR2_TR" of the engraving at picked points: three
// buttons (air, rapid, work) as a radio group beside the graphic window.
#include <atomic>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/operation_dialogs.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"

namespace zor2d {
namespace {

constexpr int kKinds[3] = {1398, 1399, 1400};

struct MoveKindPanel {
  // Clicks in the panel (window thread) and the picks of the command
  // thread meet here.
  std::atomic<int> kind{0};
  std::atomic<HWND> window{nullptr};
  zor::shell::DialogPlace place;
  ModelessDialog descriptor{"GR2_TR", nullptr, -1, nullptr, nullptr};
};
MoveKindPanel& P() {
  return session_context2d().parts.get<MoveKindPanel>();
}

void check_group(HWND dlg) {
  const int k = P().kind.load();
  CheckRadioGroup(dlg, kKinds, 3, k >= 0 && k <= 2 ? k : 0);
}

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      P().place.restore(dlg, zor::shell::FirstPlace::BottomLeft);
      check_group(dlg);
      P().window = dlg;
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == IDOK || id == IDCANCEL) {
        P().window = nullptr;
        return TRUE;
      }
      int k = P().kind.load();
      if (HIWORD(wp) == BN_CLICKED && SetRadioGroupValue(dlg, id, kKinds, 3, &k)) P().kind = k;
      return TRUE;
    }
    case WM_DESTROY:
      P().place.keep(dlg);
      P().window = nullptr;
      return FALSE;
  }
  return FALSE;
}

ModelessDialog* descriptor() {
  MoveKindPanel& p = P();
  p.descriptor.proc = panel_proc;
  p.descriptor.instance = GetResInstance2D() ? GetResInstance2D() : GetResInstance();
  return &p.descriptor;
}

}  // namespace
}  // namespace zor2d

using namespace zor2d;

extern "C" {

void OpenMoveKindPanel(const int* kind) {
  P().kind = kind ? *kind : 0;
  zor::shell::modeless_request(0, descriptor());
}

void CloseMoveKindPanel() { zor::shell::modeless_request(1, descriptor()); }

int SetMoveKind(int kind) {
  P().kind = kind;
  if (HWND w = P().window.load()) check_group(w);
  return 1;
}

int GetMoveKind(int* kind) {
  *kind = P().kind.load();
  return 1;
}

}  // extern "C"
