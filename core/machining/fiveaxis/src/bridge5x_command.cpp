// Case 7 of the 5-axis menu: a smooth cubic bridge between the ends of two
// curves, optionally through a point, adjusted in a follow-up dialog and
// joined with the two curves.
#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "fiveaxis/bridge_curve.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "modelling/curve_edit.h"

namespace zor::fiveaxis {
namespace {

namespace w = bridge_words;
namespace e = ebridge_words;

constexpr int kPromptCurve = 3, kPromptThrough = 1;
enum PickedCurves { kDeletePicked = 0, kHidePicked = 1 };

struct CurveEnd {
  Obj3D* curve = nullptr;
  Point3d at, outward;
};

// The end of the picked curve nearer the pick, its derivative turned away
// from the curve.
CurveEnd end_of(const PickResult& r) {
  const double t = r.u <= 0.5 ? 0.0 : 1.0;
  double P[3], D[3], D2[3];
  Obj3D_EvalPoint(r.entity, t, P, D, D2);
  const double s = t == 0.0 ? -1.0 : 1.0;
  return {r.entity, {P[0], P[1], P[2]}, {s * D[0], s * D[1], s * D[2]}};
}

double tolerance() {
  double t = 0;
  ZorGetTolerance(&t);
  return t;
}

// The control points as one spline entity (pending); null when it cannot be made.
Obj3D* bridge_entity(const BridgeEnds& ends, double k1, double k2, const Point3d* through) {
  std::vector<Point3d> points;
  if (bridge_control_points(ends, k1, k2, through, tolerance(), points) != 0) return nullptr;
  Obj3D* e = Obj3D_PolylineFromPoints(&points[0].x, int(points.size()));
  if (!e) return nullptr;
  Obj3D_SetType(e, kTypeSpline);
  model::update_extent(e);
  return e;
}

// The bridge adjusted in the follow-up dialog until accepted: null when
// the user ends the command there.
Obj3D* adjusted_bridge(const BridgeEnds& ends, double& k1, double& k2) {
  for (Obj3D* shown = bridge_entity(ends, k1, k2, nullptr);;) {
    if (!shown) return nullptr;
    model::display_entity(shown);
    const Mill5xDialogParams a = run_dialog_5x(Dialog5x::EBridge);
    model::erase_entity(shown);
    Obj3D_Delete(shown);
    shown = nullptr;
    if (a.answer() != 1 && a.answer() != kAnswerApply) return nullptr;
    k1 = a.get_double(e::kK1), k2 = a.get_double(e::kK2);
    shown = bridge_entity(ends, k1, k2, nullptr);
    if (a.answer() == 1) return shown;
  }
}

void remove_picked(Obj3D* curve, int how) {
  if (how == kDeletePicked) {
    model::erase_entity(curve);
    Undo_RemoveEntity(curve);
  } else if (how == kHidePicked) {
    model::erase_entity(curve);
    curve->state &= ~uint32_t(kStateVisible);
  }
}

// The bridge kept by itself, or joined with copies of the two curves.
bool keep_bridge(Obj3D* bridge, const CurveEnd& c1, const CurveEnd& c2, const Mill5xDialogParams& d) {
  if (d.get_int(w::kJoin) == 0) {
    Undo_CommitEntity(bridge, 0);
    return true;
  }
  Obj3D* a = Obj3D_Copy(c1.curve);
  Obj3D* b = Obj3D_Copy(c2.curve);
  Obj3D* first = a ? JoinCurves(a, bridge) : nullptr;
  Obj3D* joined = first && b ? JoinCurves(first, b) : nullptr;
  if (!joined) {
    for (Obj3D* left : {first ? first : bridge, first ? nullptr : a, b})
      if (left) Obj3D_Delete(left);
    return false;
  }
  model::update_extent(joined);
  remove_picked(c1.curve, d.get_int(w::kPicked));
  if (c2.curve != c1.curve) remove_picked(c2.curve, d.get_int(w::kPicked));
  Undo_CommitEntity(joined, 0);
  return true;
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xBridge() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Bridge);
  if (d.answer() == 0) return 0;
  PickResult r1, r2;
  if (pick_entity_5x(kPromptCurve, kCurveMask5x, r1) != Pick5x::Picked) return 0;
  if (pick_entity_5x(kPromptCurve, kCurveMask5x, r2) != Pick5x::Picked) return 0;
  const CurveEnd c1 = end_of(r1), c2 = end_of(r2);
  const BridgeEnds ends{c1.at, c1.outward, c2.at, c2.outward};
  const double eps = tolerance();
  if (std::hypot(c1.at.x - c2.at.x, c1.at.y - c2.at.y, c1.at.z - c2.at.z) <= eps)
    return show_5x_message(kBridgeEndsMeet), 0;
  Point3d M;
  bool through = false;
  if (d.get_int(w::kThrough)) {
    PickResult p;
    const Pick5x got = pick_entity_5x(kPromptThrough, kTypePoint, p);
    if (got == Pick5x::Ended) return 0;
    Point3d same;
    through = got == Pick5x::Picked && curve_ends(p.entity, M, same);
    std::vector<Point3d> check;
    if (through && bridge_control_points(ends, 0, 0, &M, eps, check) == kBridgeThroughAtEnd)
      return show_5x_message(kBridgeThroughAtEnd), 0;
  }
  double k1 = d.get_double(w::kK1), k2 = d.get_double(w::kK2);
  Undo_NewStep();
  Obj3D* bridge = nullptr;
  if (!through && d.get_int(w::kAdjust))
    bridge = adjusted_bridge(ends, k1, k2);
  else
    bridge = bridge_entity(ends, k1, k2, through ? &M : nullptr);
  if (bridge && !keep_bridge(bridge, c1, c2, d)) zor_error_message(201);
  Undo_DropEmptyStep();
  zor::model::redraw_view();
  return 0;
}

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xBridge", reinterpret_cast<void*>(&Mill5xBridge)), true);
}  // namespace
