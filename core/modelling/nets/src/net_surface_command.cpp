// The net surface command of the surfaces panel: x-curves and y-curves
// picked (or y-curves laid across the x-curves), the Bezier surface
// through their net committed.
#include "modelling/net_surface_command.h"

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/net_surface.h"
#include "modelling/surface_isolines.h"
#include "modelling/surfaces_from_curves.h"
#include "modelling/zvmsurf.h"

namespace {

// Runs the interactive net surface command: it collects x-curves and y-curves as spline copies,
// has the Bezier grid computed from them, and stores, commits and draws the surface. When fewer
// than two y-curves are picked, it asks for a count and lays y-curves across the x-curves, by a
// method that the reparametrisation switch selects. The two entity lists carry the curves between
// these steps, and the command frees them before it looks at the result.
constexpr int kPromptXCurves = 17;
constexpr int kPromptYCurves = 18;
constexpr int kAltEndSelection = 71;
constexpr int kMsgListClosed = 334;
constexpr int kDialogYCount = 306;
constexpr int kErrNoMemory = 201;
constexpr int kErrNoNet = 513;
constexpr uint32_t kCurveMask = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;

// The surfaces panel's switch: splines re-parametrised by arc length.
int& reparam_mode() {
  static int mode = 1;
  return mode;
}

// A spline copy of a picked curve in the colour of the next surface, not
// pickable, drawn, marked as a net curve.
Obj3D* net_copy(Obj3D* curve) {
  const uint32_t t = curve->type & kTypeBits;
  // Curves that are not splines are converted, since the net reader accepts nothing else.
  Obj3D* copy = t == kTypeSpline ? Obj3D_CopyCurve(curve) : Obj3D_PolylineToSpline(curve);
  if (!copy) return nullptr;
  {
    zor::model::DisplayLock lock;
    copy->colour = PeekSurfaceColor();
  }
  Obj3D_SetFlags(copy, kStateClearBits | kStatePickable);
  zor_display_entity(copy);
  if (CurveRecord* r = CurveOf(copy)) r->carried = 1.0;
  return copy;
}

int ask_count(int* n) { return zor::modelling::edit_int_in_range(kDialogYCount, n, 2, 64); }

}  // namespace

extern "C" {

int GetSplineReparamMode() { return reparam_mode(); }

int SetSplineReparamMode(int mode) {
  const int old = reparam_mode();
  // Stored as 0 or 1; the old value is returned so that a caller can put it back.
  reparam_mode() = mode ? 1 : 0;
  return old;
}

// Returns the number of list entries, the closing repeat included, or 0 on cancel or failure.
// After a cancel the curves already picked stay in the list, so the caller has to free it.
int SelectNetCurves(EntListNode** list, int prompt) {
  using namespace zor::modelling;
  int count = 0;
  Obj3D* first = nullptr;
  Obj3D* first_copy = nullptr;
  for (;;) {
    PickResult r;
    const int status = pick_entity(prompt, kCurveMask, &r, false);
    if (status < 0) return 0;
    if (status != kStatusPoint) {
      const int answer = zor_get_alternative_u(kAltEndSelection);
      if (answer < 0) return 0;
      if (answer == kStatusPoint) return count;
      continue;
    }
    if (first && r.entity == first) {
      // The first curve again closes the list.
      zor_message_wait(kMsgListClosed);
      // The same copy is appended, not a new one, because the net reader recognises a closed list
      // by its shared record. Picking A, B, C, A makes three copies and returns 4.
      if (!EntList_Append(list, first_copy)) {
        EntList_Free(list);
        return 0;
      }
      return count + 1;
    }
    const double t = r.u;
    if (!ConfirmCurveDirection(r.entity, t)) return 0;
    Obj3D* copy = net_copy(r.entity);
    if (!copy) return 0;
    if (!first) first = r.entity, first_copy = copy;
    if (!EntList_Append(list, copy)) {
      EntList_Free(list);
      return 0;
    }
    ++count;
  }
}

// Each new curve takes one point from every x-curve, at the same fraction of its spans. With 3
// spans and n = 3 the parameters are 0, 1.5 and 3. If x_curves repeats its first curve, the new
// curve ends where it began. On failure the splines made so far stay in y_curves.
int MakeEqualStepYCurves(EntListNode* x_curves, EntListNode** y_curves, int n) {
  for (int k = 0; k < n; ++k) {
    Obj3D* chain = Obj3D_CreateChain();
    if (!chain) return 0;
    for (EntListNode* node = x_curves; node; node = node->next) {
      const CurveRecord* c = CurveOf(node->entity);
      const int spans = zor::model::span_count(c);
      // As doubles: whole-number steps would lay neighbouring y-curves on
      // the same x parameter.
      const double t = n > 1 ? double(spans) * k / (n - 1) : 0.0;
      double p[3] = {0, 0, 0};
      if (c) curve_eval(c, t, p);
      if (Obj3D_ChainAddPoint(chain, p[0], p[1], p[2]) < 1) {
        Obj3D_Delete(chain);
        return 0;
      }
    }
    Obj3D* spline = Obj3D_PolylineToSpline(chain);
    Obj3D_Delete(chain);
    if (!spline) return 0;
    CurveRecord* rec = CurveOf(spline);
    bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, rec);
    {
      zor::model::DisplayLock lock;
      spline->colour = PeekSurfaceColor();
    }
    zor_display_entity(spline);
    rec->carried = 1.0;
    // Prepending leaves the list running from the far end of the x-curves back to their start.
    if (!EntList_Prepend(y_curves, spline)) return 0;
  }
  return 1;
}

int NetSurfaceCommand() {
  Obj3D* surface = Obj3D_CreateSurface();
  if (!surface) return 0;
  SurfaceOf(surface)->kind = kSurfBezierGrid;
  EntListNode* xs = nullptr;
  EntListNode* ys = nullptr;
  if (SelectNetCurves(&xs, kPromptXCurves) < 2) {
    EntList_Free(&xs);
    return 0;
  }
  if (SelectNetCurves(&ys, kPromptYCurves) < 2) {
    // ys is filled and counted again below, so this relies on the freed list being left empty.
    EntList_Free(&ys);
    int n = 2;
    if (ask_count(&n) >= 1) {
      if (GetSplineReparamMode())
        make_v_lines(xs, &ys, n);
      else
        MakeEqualStepYCurves(xs, &ys, n);
    }
    // One test covers both a cancelled dialog and y-curves that could not be made.
    if (EntList_Count(ys) < 2) {
      EntList_Free(&xs);
      EntList_Free(&ys);
      return 0;
    }
  }
  int nu = 0, nv = 0;
  double* points = nullptr;
  const int r = giSurfaceFromCurveNet(xs, ys, &nu, &nv, &points);
  EntList_Free(&xs);
  EntList_Free(&ys);
  // A result of -2 means Esc was pressed, so it ends the command without a message.
  if (r != 1) {
    if (r == 0) zor::model::error_message(kErrNoMemory);
    if (r == -1) zor::model::error_message(kErrNoNet);
    return 0;
  }
  if (!zor::modelling::SetBezierNetSurface(surface, nu, nv, points)) return 0;
  Obj3D_Commit(surface);
  zor_display_entity(surface);
  return 1;
}

}  // extern "C"
