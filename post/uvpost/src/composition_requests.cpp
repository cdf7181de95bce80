// What the composition does between two showings of its dialog: the picks
// and drawing requests that need the graphic window.
#include <cstdio>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "modelling/curve_equal_points.h"
#include "shell/param_dialogs.h"
#include "toolpath/toolpath_confirm.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/operation_technology.h"
#include "uvpost/technology_settings.h"
#include "uvpost/composition_requests.h"

namespace uvpost {
namespace {

constexpr int kPickPrompt = 26;
constexpr int kNameMessage = 68;

// A point picked and confirmed: in the 3D mode a knot of the model (x, y,
// z); in the 2D mode a point of the drawing, confirmed on it (x, y; z
// kept). false when none was given.
bool pick_confirmed(double p[3]) {
  double x = p[0], y = p[1], z = p[2];
  if (!IsMode2D()) {
    if (zor_get_knot_3d(kPickPrompt, &x, &y, &z) <= 0) return false;
    p[0] = x, p[1] = y, p[2] = z;
    return true;
  }
  if (PickProgramPoint(kPickPrompt, &x, &y, &z, false) <= 0) return false;
  auto confirm = zor::shell::entry<int(double, double)>("select_point");
  if (confirm && confirm(x, y) <= 0) return false;
  p[0] = x, p[1] = y;
  if (auto redraw = zor::shell::entry<int()>("RedrawViewport_2D")) redraw();
  return true;
}

void pick_start_point() {
  if (pick_confirmed(settings().start_point)) ModeStgWrite();
}

// The point of the command just added (or of none): its block takes it and
// its name is asked again.
void pick_command_point() {
  Composition& c = composition();
  ProgOperation* op = c.command_operation >= 0 && c.command_operation < CountOperations()
                          ? &program().operations[static_cast<size_t>(c.command_operation)]
                          : nullptr;
  if (op) LoadOperationParams(*op);
  double* point = &operation_values()[kCommandPoint];
  if (pick_confirmed(point)) ModeStgWrite();
  if (!op) return;
  StoreOperationParams(*op);
  char name[256];
  std::snprintf(name, sizeof name, "%s", op->name.c_str());
  if (zor_edit_params(0, kNameMessage, name) == 1) op->name = std::string(name).substr(0, 79);
  c.command_operation = -1;
}

// The stock block from the extents of objects picked in the drawing.
void take_stock_block() {
  if (!IsMode2D()) return;
  auto block = zor::shell::entry<int(double*, double*, double*, double*)>("Get_2D_Block");
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!block || block(&x0, &x1, &y0, &y1) <= 0) return;
  TechnologySettings& s = settings();
  s.block_size[0] = x1 - x0, s.block_size[1] = y1 - y0;
  s.block_origin[0] = x0, s.block_origin[1] = y0;
  s.block_origin_mode = 0;
}

// The sketch of the drawing becomes the card's picture.
void take_drawing_sketch() {
  if (!IsMode2D()) return;
  auto sketch = zor::shell::entry<const char*()>("Form_eskiz2d");
  if (!sketch) return;
  if (const char* file = sketch(); file && *file) settings().drawing_name = file;
}

// The toolpath of the operation editing asked to show; a macro cycle runs
// instead.
int show_operation() {
  Composition& c = composition();
  const int index = c.shown_operation;
  c.shown_operation = -1;
  if (index < 0 || index >= CountOperations()) return 0;
  const ProgOperation& op = program().operations[static_cast<size_t>(index)];
  if (op.type == OP_MACRO) return RunMacroOperation(c.selected_row);
  const std::string path = ToolpathPathByNumber(op.number, 999);
  if (IsMode2D()) {
    if (auto confirm = zor::shell::entry<int(int, const char*, int)>("Confirm_toolpathUp"))
      confirm(260, path.c_str(), op.number);
  } else {
    ConfirmToolpath3D(path.c_str(), 0);
  }
  return 1;
}

}  // namespace

int RunCompositionRequest(int code) {
  switch (code) {
    case 4: pick_command_point(); return 1;
    case 5: pick_start_point(); return 1;
    case 7: return show_operation();
    case 8: take_drawing_sketch(); return 1;
    case 9: take_stock_block(); return 1;
    default: return 0;
  }
}

}  // namespace uvpost
