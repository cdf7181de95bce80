// The hot-key commands of the 3D mode: views, zoom, repaint, deletion,
// undo and redo. Codes whose commands are not part of the core answer that
// they are not available.
#include "model/views.h"

#include "model/undo.h"
#include "base/entry_table.h"

namespace {

// The current window doubled: half its width on each side, half its
// height at the bottom and the top.
void zoom_out() {
  ViewWindow w{0, 0, 0, 0};
  GetViewRecord(&w, GetCurrentView());
  const double dx = (w.x2 - w.x1) / 2, dy = (w.y2 - w.y1) / 2;
  ZoomToRect(w.x1 - dx, w.x2 + dx, w.y1 - dy, w.y2 + dy);
}

// The calculator table of the 2D library over the 3D mode's own value and
// expression, which it keeps between calls.
int calculator_table() {
  static double value = 0;
  static char text[256] = "";
  if (auto f = zor::shell::entry<int(double*, char*)>("Zor_calc_tab")) return f(&value, text);
  return zor::shell::command_unavailable("Zor_calc_tab");
}

}  // namespace

extern "C" int M_hot_3D(int code) {
  switch (code) {
    case 1: case 2: case 3: case 4: SelectView(code - 1); return 1;
    case 5: ToggleGrid(); return 1;
    case 8: AutoScale(); return 1;
    case 9: ZoomBack(); return 1;
    case 10: zoom_out(); return 1;
    case 11: RedrawView(); return 1;
    case 19: return DeleteEntitiesCommand();
    case 20:
      view_default();
      if (GetCurrentView() == 3) RegenerateView();
      return 1;
    case 21: return Undo_Undo();
    case 23: return Undo_Redo();
    case 22: return calculator_table();
    case 6: case 7: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
      return zor::shell::command_unavailable("M_hot_3D");
    default: return 0;
  }
}
