// The 2D commands run on the current work plane's drawing from the 3D
// mode, the redraw entry and the machining contours of a whole detail.
#include "lib2d/plane_detail2d.h"

#include <cmath>
#include <cstring>

#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/exchange/core_objects.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/mode2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "base/shell_state.h"
#include "model/entity_data.h"
#include "model/work_planes.h"

namespace {

// Set by enter_plane_detail and cleared by leave_plane_detail; while it is null,
// leave_plane_detail and convert_created_object do nothing.
struct PlaneRun {
  Obj3D* plane = nullptr;
};
PlaneRun& run() {
  return session_context2d().parts.get<PlaneRun>();
}

// Stores the corner first, then width and height, the order in which enter_plane_detail and
// Draw_2D hand the window back to SetWorldWindow2D.
void window_to_detail(Detail* d) {
  const View2D& v = view2d();
  if (!d) return;
  d->window[0] = v.xmin, d->window[1] = v.ymin, d->window[2] = v.width, d->window[3] = v.height;
}

// Runs as the journal's to_plane hook during the flush; nodes without a record are skipped.
void to_plane(ObjectList2D* step) {
  for (ObjectList2D* n = step; n; n = n->next)
    if (n->ref) convert_created_object(n->ref);
}

}  // namespace

int enter_plane_detail() {
  if (IsMode2D() != 0) return 0;
  Obj3D* plane = GetCurrentPlane();
  const PlaneData* p = PlaneOf(plane);
  if (!p || !p->detail) return 0;
  // Remembered only after every check has passed, so a return of 0 leaves the run untouched and
  // needs no leave_plane_detail.
  run().plane = plane;
  auto* d = static_cast<Detail*>(p->detail);
  set_current_detail(d);
  zor2d::take_core_plane_frame(plane, d);
  const double tolerance = get_Zor_epsilon_2d();
  // The second, far tolerance is five times the first: 0.01 gives 0.05.
  set_engine_tolerances_2d(tolerance, 5 * tolerance);
  // A window without width or height would show nothing, so such a detail keeps the view as it
  // stands.
  if (std::fabs(d->window[2]) > 0 && std::fabs(d->window[3]) > 0) {
    std::memcpy(settings2d().window, d->window, sizeof d->window);
    SetWorldWindow2D(d->window[0], d->window[1], d->window[2], d->window[3]);
  }
  return 1;
}

void* leave_plane_detail() {
  Obj3D* plane = run().plane;
  Detail* d = current_detail();
  if (!plane || IsMode2D() != 0) return nullptr;
  zor2d::take_core_plane_frame(plane, nullptr);
  // The hook is set just around the flush, which must come while run().plane still holds the
  // plane, since convert_created_object reads it, and before the purge frees deleted objects.
  interaction_hooks2d().to_plane = to_plane;
  Undo_flushJournalToPlane();
  interaction_hooks2d().to_plane = nullptr;
  DisplayPlaneEntities(plane);
  if (d) purge_deleted_entities(d);
  window_to_detail(d);
  set_current_detail(nullptr);
  run().plane = nullptr;
  return d;
}

void convert_created_object(ObjectRef2D* record) {
  if (!record || !run().plane) return;
  if (record->kind == kCreatedElement) {
    auto* e = static_cast<Element2D*>(record->object);
    // A contour member gets no twin of its own here; a contour is converted whole through its own
    // record below.
    if (!e || e->contour_count > 0) return;
    zor2d::begin_core_conversion(run().plane);
    zor2d::convert_element_to_core(e, run().plane);
    zor2d::end_core_conversion();
  } else if (record->kind == kCreatedContour) {
    zor2d::begin_core_conversion(run().plane);
    zor2d::convert_contour_to_core(static_cast<Contour2D*>(record->object), run().plane);
    zor2d::end_core_conversion();
  }
}

extern "C" {

void Draw_2D(void* detail) {
  auto* d = static_cast<Detail*>(detail);
  set_current_detail(d);
  TakeGraphicWindowRect2D();
  InitView2D();
  if (d && std::fabs(d->window[2]) > 0 && std::fabs(d->window[3]) > 0) {
    std::memcpy(settings2d().window, d->window, sizeof d->window);
    SetWorldWindow2D(d->window[0], d->window[1], d->window[2], d->window[3]);
  }
  // Keeps a later Begin_2D in the pure 2D mode from reading the default detail file.
  mode2d_state().first_entry_done = true;
  RedrawDetail();
  ResetDrawTools2D();
}

BCnt* all_2D_to_BCnts_and_free(void* detail, BCnt** contours, BCnt** points) {
  set_current_detail(static_cast<Detail*>(detail));
  ObjectList2D* list = nullptr;
  ListContours2D(&list);
  zor2d::BuildBCnts(list, 0, 0);
  Undo_freeStep(&list);
  // The builder's list is taken after each build, so contours and markers come out as separate
  // chains.
  if (contours) *contours = zor2d::TakeBCntBuilderList();
  zor2d::BuildPointMarkerChain();
  BCnt* marks = zor2d::TakeBCntBuilderList();
  // The same chain as the return value, not a second copy.
  if (points) *points = marks;
  return marks;
}

int M2D_3DMill(int) {
  // In a 2D mode the command runs on the detail already current, without entering or leaving a
  // plane.
  if (IsMode2D() != 0) return zor::shell::call_entry("M2D_Utils", 1);
  if (!enter_plane_detail()) return 0;
  const int result = zor::shell::call_entry("M2D_Utils", 1);
  // Runs whatever the result was, so created objects still get their twins and no detail stays
  // current.
  leave_plane_detail();
  return result;
}

}  // extern "C"

void Zor2DRegisterPlaneEntries() {
  ZorRegisterEntry("Draw_2D", reinterpret_cast<void*>(&Draw_2D));
  ZorRegisterEntry("all_2D_to_BCnts_and_free", reinterpret_cast<void*>(&all_2D_to_BCnts_and_free));
  ZorRegisterEntry("M2D_3DMill", reinterpret_cast<void*>(&M2D_3DMill));
}
