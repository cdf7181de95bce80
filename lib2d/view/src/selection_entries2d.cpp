// The exports of selection, snapping, the viewport, the 2D parameters, the
// calculator and the dialog help in the core's entry table, and the wiring
// of the journal, the hot keys and the redraw to them.
#include "lib2d/draw2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/param2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/temp_previews2d.h"
#include "lib2d/view2d.h"
#include "lib2d/core_link.h"
#include "shell/command_handlers.h"
#include "shell/entity_input.h"
#include "lib2d/messages2d.h"

namespace {

// Fits gr_point to the three-argument marker hook by fixing its second argument at 1, the same
// value the previews use for temporary points.
void marker(int colour, double x, double y) { gr_point(colour, 1, x, y); }
void param_dialog() { Param2dDialog(); }
// Measures the temporary points or, without them, starts from the highlight shape. It returns 0
// and leaves the four values as they came when there is nothing to measure, so a caller must test
// the result before using the box.
int construction_extents(double* xmin, double* ymin, double* xmax, double* ymax) {
  // The box grows from the detail's extents the autoscale gives as
  // (x, y, width, height) pairs; a fresh box starts empty here.
  double x = *xmin, y = *ymin, w = 0, h = 0;
  // Kind 0 means that no highlight shape is set; with no temporary point either, there is no point
  // to start the box from.
  if (!FirstTempPoint2D() && CurrentHighlightShape2D().kind == 0) return 0;
  const TempPoint2D* p = FirstTempPoint2D();
  // The start must be a real point of the construction. Starting at the incoming minimum would
  // stretch the box to a corner that belongs to neither source.
  if (p) x = p->x, y = p->y;
  else x = CurrentHighlightShape2D().x[0], y = CurrentHighlightShape2D().y[0];
  // The call may move x and y as well as set w and h, so the maximum is formed from the values
  // after it: x 10, y 20, w 5, h 3 gives the box 10, 20 to 15, 23.
  if (!TempPointsExtents2D(&x, &y, &w, &h)) return 0;
  *xmin = x, *ymin = y, *xmax = x + w, *ymax = y + h;
  return 1;
}
// Gives the hook a plain one-argument function that records the new element in the undo journal.
// The step stays open until the close_step hook ends it.
void created(Element2D* e) { Undo_createE(e); }
// A rectangle of the window by two clicks, the prompt in the status bar.
int window_rect(int prompt, int* x1, int* y1, int* x2, int* y2) {
  // The prompt has to be in the status bar before the next call starts taking the clicks.
  message2d(prompt);
  double a = 0, b = 0, c = 0, d = 0;
  const int status = GetWindowRect2Points(&a, &b, &c, &d);
  // Status 1 alone fills the corners; with another status the caller's integers keep their old
  // values. The cast cuts the fraction towards zero, so 12.9 becomes 12 and -12.9 becomes -12.
  if (status == 1) *x1 = static_cast<int>(a), *y1 = static_cast<int>(b), *x2 = static_cast<int>(c), *y2 = static_cast<int>(d);
  return status;
}

}  // namespace

// Fills three hook tables with plain assignments, so a second call ends in the same state. Code
// that goes through a hook depends on this having run first; registration calls it as its last
// step.
void WireSelection2D() {
  InteractionHooks2D& h = interaction_hooks2d();
  h.select_objects = SelectObjects2D;
  // Picking and selecting share one function, so a change to SelectObjects2D reaches both hooks.
  h.pick_objects = SelectObjects2D;
  h.set_current_selection = SetCurrentSelection2D;
  h.param_dialog = param_dialog;
  h.window_rect = window_rect;
  h.construction_extents = construction_extents;
  RedrawHooks2D& r = redraw_hooks2d();
  r.highlights = RedrawHighlights2D;
  r.highlight_shape = DrawHighlightShape2D;
  r.selection_marks = RedrawSelectionMarks2D;
  r.mark_points = RedrawMarkPoints2D;
  r.direction_mark = DrawDirectionMark2D;
  // Temporary point code reaches the screen and the journal through this table: created adds an
  // element to the open undo step, and close_step ends that step.
  TempPointDrawHooks2D& t = temp_point_draw_hooks2d();
  t.marker = marker;
  t.contour = DrawContour2D;
  t.created = created;
  t.close_step = Undo_closeStep;
}

// Publishes the functions by name, then wires the hooks. The cast to void* drops the signature, so
// the compiler cannot notice when a parameter list changes here and a caller that looks the
// function up by name still uses the old one. Change both sides together.
void Zor2DRegisterSelectionEntries() {
  struct Entry {
    const char* name;
    void* function;
  };
  const Entry entries[] = {
      {"GetProperty2D", reinterpret_cast<void*>(&GetProperty2D)},
      {"SetProperty2D", reinterpret_cast<void*>(&SetProperty2D)},
      {"Get_Zor_path2D", reinterpret_cast<void*>(&Get_Zor_path2D)},
      {"LevelGetGroup", reinterpret_cast<void*>(&LevelGetGroup)},
      {"set_entities_level2D", reinterpret_cast<void*>(&set_entities_level2D)},
      {"copy_entities_level2D", reinterpret_cast<void*>(&copy_entities_level2D)},
      {"LevelDeselectGroup", reinterpret_cast<void*>(&LevelDeselectGroup)},
      {"zor_point_on_curve", reinterpret_cast<void*>(&zor_point_on_curve)},
      {"zor_center", reinterpret_cast<void*>(&zor_center)},
      {"zor_midlpoint", reinterpret_cast<void*>(&zor_midlpoint)},
      {"zor_find_marker", reinterpret_cast<void*>(&zor_find_marker)},
      {"zor_cross_point", reinterpret_cast<void*>(&zor_cross_point)},
      {"request_locator_2D", reinterpret_cast<void*>(&request_locator_2D)},
      {"zor_confirm_object", reinterpret_cast<void*>(&zor_confirm_object)},
      {"confirm_group_list", reinterpret_cast<void*>(&confirm_group_list)},
      {"UpdateSelectedGroup", reinterpret_cast<void*>(&UpdateSelectedGroup)},
      {"inverse_entity_state", reinterpret_cast<void*>(&inverse_entity_state)},
      {"make_group_list", reinterpret_cast<void*>(&make_group_list)},
      {"pick_point", reinterpret_cast<void*>(&pick_point)},
      {"select_point", reinterpret_cast<void*>(&select_point)},
      {"set_start_point2D", reinterpret_cast<void*>(&set_start_point2D)},
      {"MoveViewport_2D", reinterpret_cast<void*>(&MoveViewport_2D)},
      {"ScaleViewport_2D", reinterpret_cast<void*>(&ScaleViewport_2D)},
      {"RedrawViewport_2D", reinterpret_cast<void*>(&RedrawViewport_2D)},
      {"SetCenterScene_2D", reinterpret_cast<void*>(&SetCenterScene_2D)},
      {"RotateViewport_2D", reinterpret_cast<void*>(&RotateViewport_2D)},
      {"zor_resize_window_2D", reinterpret_cast<void*>(&zor_resize_window_2D)},
      {"MainMenu2D", reinterpret_cast<void*>(&MainMenu2D)},
      {"EndCommand2D", reinterpret_cast<void*>(&EndCommand2D)},
      {"GetParam2dfromIni", reinterpret_cast<void*>(&GetParam2dfromIni)},
      {"Zor_calc_tab", reinterpret_cast<void*>(&Zor_calc_tab)},
      {"calculator_v", reinterpret_cast<void*>(&calculator_v)},
      {"ShowHelpPic2d", reinterpret_cast<void*>(&ShowHelpPic2d)},
  };
  // The table is a local array, but its names are string literals and its functions have static
  // lifetime, so both pointers stay valid after this function returns.
  for (const Entry& e : entries) ZorRegisterEntry(e.name, e.function);
  WireSelection2D();
}
