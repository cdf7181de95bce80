// Milling between two boundaries: passes along the boundaries (one after
// the other, or one spiral) or across them, spaced by the profile tables
// so that the step-over is kept on every profile.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "mesh/pass_tables.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/session.h"
#include "model/smooth_spline.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "strategies/between_boundaries.h"
#include "strategies/mesh_contour.h"
#include "strategies/mesh_passes.h"
#include "strategies/mesh_strategy_run.h"
#include "strategies/profile_tables.h"
#include "strategies/strategy_commands.h"
#include "run_scopes.h"
#include "toolpath/stock_block.h"

namespace zor::strategies {
namespace {

// Turns two picked boundaries into passes over the model, placed by one blend parameter that is 0
// on the first boundary and 1 on the second. The entry points choose a layout, and the shared
// strategy runner gets a dialog callback and a pass callback that work on one run record. The pass
// callback picks both boundaries, builds the profile tables for the layout, then loops: emit a
// pass, ask the tables for the next blend, stop after the pass at 1. The tables must therefore
// exist before the first step is asked for and last until the loop ends.
constexpr int kKindBetween = 0;
constexpr int kPromptBoundary = 281;
constexpr int kBoundaryMask = kTypePoint | kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr int kPickPoint = 1;
constexpr int kBoundaryContact = 1;
// A fraction of the way between the boundaries, not a length: each fallback step advances the
// blend by 3 percent.
constexpr double kNoProfileStep = 0.03;

// The boundary kind and its switch, offered again by the next pick.
struct BoundaryChoice {
  int kind = 0;
  int flag = 0;
};
BoundaryChoice& boundary_choice() { return zor::model::session().state<BoundaryChoice>(); }

// A boundary: a picked point entity stays the model's; anything else was
// made here.
struct Boundary {
  Obj3D* entity = nullptr;
  bool owned = false;
  ~Boundary() {
    if (owned) Obj3D_Delete(entity);
  }
};

enum Layout { kAcross = 0, kAlong = 1, kSpiral = 2 };  // cases 7, 8, 9

// Lives on the stack of RunBetween for the whole run; the dialog writes the line count and the
// measuring switch, and the pass callback reads them later through the same context pointer.
struct BetweenRun {
  int variant = 0;
  int aux_lines = 10;
  int trix_xy = 0;
};

int BetweenDialog(StockBlock* block, void* context) {
  auto& run = *static_cast<BetweenRun*>(context);
  const auto dialog = shell::entry<int(StockBlock*, int*, int*, int)>("Mill2BDialog");
  if (!dialog) {
    model::unanswered("Mill2BDialog");
    return 0;
  }
  return dialog(block, &run.aux_lines, &run.trix_xy, run.variant);
}

// The flattened boundary of a picked curve: the contact line or a copy,
// made a curve, at z = 0, rebuilt by length.
Obj3D* CurveBoundary(Obj3D* picked, int kind) {
  OwnedEntity copy(kind == kBoundaryContact ? MeshContourFromCurve(picked, 0)
                                                                 : Obj3D_CopyCurve(picked));
  if (!copy) return nullptr;
  if (!(copy->type & kTypeSpline)) copy.reset(Obj3D_PolylineToSpline(copy.get()));
  if (!copy || !CurveOf(copy.get())) return nullptr;
  {
    // The lock covers only the edit of the points and is released before the rebuilt boundary is
    // displayed.
    model::DisplayLock lock;
    CurveRecord* c = CurveOf(copy.get());
    for (int i = 0; i < c->count; ++i) c->points[i].z = 0.0;
  }
  Obj3D* boundary = ReparamBoundaryByLength(copy.get());
  if (boundary) zor_display_entity(boundary);
  return boundary;
}

bool PickBoundaryCurve(double accuracy, Boundary* out) {
  const auto pick = shell::entry<int(int, int, PickResult*)>("PickEntity");
  if (!pick) {
    model::unanswered("PickEntity");
    return false;
  }
  PickResult r;
  if (pick(kPromptBoundary, kBoundaryMask, &r) != kPickPoint || !r.entity) return false;
  Obj3D* e = r.entity;
  if (PointOf(e)) {
    out->entity = e;
    return true;
  }
  // A curve whose extent in plan is below the accuracy is replaced by a point at the middle of its
  // box, with no question about direction or kind. Extents of 0.03 by 0.04 give a diagonal of
  // 0.05, so with an accuracy of 0.1 it becomes a point.
  if (std::hypot(e->ext_max[0] - e->ext_min[0], e->ext_max[1] - e->ext_min[1]) < accuracy) {
    out->entity = Obj3D_CreatePoint((e->ext_min[0] + e->ext_max[0]) / 2, (e->ext_min[1] + e->ext_max[1]) / 2, 0.0);
    out->owned = true;
    return out->entity != nullptr;
  }
  if (ConfirmCurveDirection(e, r.u) != 1) return false;
  const auto dialog = shell::entry<int(int*, int*, int)>("BoundaryTypeDialog");
  if (!dialog) {
    model::unanswered("BoundaryTypeDialog");
    return false;
  }
  if (dialog(&boundary_choice().kind, &boundary_choice().flag, 1) != 1) return false;
  out->entity = CurveBoundary(e, boundary_choice().kind);
  out->owned = true;
  return out->entity != nullptr;
}

int PointCount(Obj3D* b) {
  if (PointOf(b)) return 1;
  const CurveRecord* c = CurveOf(b);
  return c ? c->count : 1;
}

// The next pass parameter: where the step is reached on every profile.
double NextParameter(double w, double step) {
  double next = 0.0;
  // A step that does not advance (a step of 0) would repeat the pass
  // for ever: it advances as a profile without a position does.
  if (!mesh::LowestProfileHeight(w, &next, step) || !(next > w)) next = w + kNoProfileStep;
  return std::min(next, 1.0);
}

// A pass along the boundaries from the blend w to the blend wn (at the
// end), smoothed through its points and run over the model.
int AlongPass(Obj3D* b1, Obj3D* b2, int n, double w, double wn, bool reversed, int* first) {
  std::vector<MeshPoint> pts;
  for (int i = 0; i < n; ++i) {
    // The blend itself moves along the pass: from w = 0.4 to wn = 0.8 with n = 5, point 2 has s =
    // 0.5 and ws = 0.6, so it lies 60 percent of the way from b1 to b2.
    const double s = static_cast<double>(i) / (n - 1), ws = w + (wn - w) * s;
    const MeshPoint p = BoundaryPointAt(b1, s), q = BoundaryPointAt(b2, s);
    pts.push_back(MeshPoint{p.x + ws * (q.x - p.x), p.y + ws * (q.y - p.y), 0.0});
  }
  if (reversed) std::reverse(pts.begin(), pts.end());
  OwnedEntity line(
      Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(pts.data()), static_cast<int>(pts.size())));
  if (!line) return 0;
  OwnedEntity curve(Obj3D_PolylineToSpline(line.get()));
  if (!curve) return 0;
  bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, CurveOf(curve.get()));
  MeshPassArgs args;
  // Only lent to the runner: the curve is deleted when this function returns.
  args.drawn = curve.get();
  return RunMeshPasses(kPassModeRun, first, kPassDrawn, args);
}

int EndPass(int* first) { return RunMeshPasses(kPassModeNewPass, first, kPassSegment, MeshPassArgs{}); }

}  // namespace

int BetweenPassesAlong(Obj3D* b1, Obj3D* b2, double step, int hatch_type, bool spiral) {
  // Two points count as one each, so the floor of 2 keeps the division in AlongPass valid.
  const int n = std::max({PointCount(b1), PointCount(b2), 2});
  int first = 1;
  double w = 0.0, wn = 0.0;
  for (int k = 0;; ++k) {
    // Each turn starts at the blend where the last one ended and is never reversed. The first and
    // last turns are level: with steps to 0.4, 0.8 and 1 the turns run 0-0, 0-0.4, 0.4-0.8, 0.8-1
    // and 1-1, so both boundaries are followed in full.
    if (spiral) {
      if (!AlongPass(b1, b2, n, w, wn, false, &first)) return 0;
      if (w >= 1.0) return 1;
      w = wn;
      wn = NextParameter(w, step);
      continue;
    }
    // Hatch type 0 is zig-zag, turning every second pass; type 1 keeps one direction and closes
    // each pass.
    const bool reversed = hatch_type == 0 && k % 2 == 1;
    if (!AlongPass(b1, b2, n, w, w, reversed, &first)) return 0;
    if (hatch_type == 1 && !EndPass(&first)) return 0;
    if (w >= 1.0) return 1;
    w = NextParameter(w, step);
  }
}

int BetweenPassesAcross(Obj3D* b1, Obj3D* b2, double step, int hatch_type) {
  int first = 1;
  double w = 0.0;
  for (int k = 0;; ++k) {
    const MeshPoint a = BoundaryPointAt(b1, w), b = BoundaryPointAt(b2, w);
    MeshPassArgs args;
    // In zig-zag the even passes, the first included, run from b2 to b1; one-way passes run from
    // b1 to b2.
    const bool backwards = hatch_type == 0 && k % 2 == 0;
    args.p1 = backwards ? b : a;
    args.p2 = backwards ? a : b;
    args.p1.z = args.p2.z = 0.0;
    if (!RunMeshPasses(kPassModeRun, &first, kPassSegment, args)) return 0;
    if (hatch_type == 1 && !EndPass(&first)) return 0;
    if (w >= 1.0) return 1;
    w = NextParameter(w, step);
  }
}

namespace {

struct TablesScope {
  ~TablesScope() { mesh::FreeProfileTables(); }
};

int BetweenPasses(MeshRun& mesh_run, void* context) {
  const auto& run = *static_cast<BetweenRun*>(context);
  const StockBlock& block = mesh_run.block;
  Boundary b1, b2;
  if (!PickBoundaryCurve(block.accuracy, &b1) || !PickBoundaryCurve(block.accuracy, &b2)) return 0;
  // Declared after the boundaries, so the tables are freed before them, and before the builds, so
  // a failed build is cleaned up too.
  TablesScope tables;
  const int measure = run.trix_xy ? kStepInPlan : kStepOnSurface;
  if (run.variant == kAcross) {
    const int N = std::max(PointCount(b1.entity), PointCount(b2.entity));
    // The profiles run crosswise to the passes, because the step is measured from pass to pass:
    // passes across the boundaries need profiles along them, and the other two layouts the
    // reverse.
    if (!BuildProfileTablesAlong(b1.entity, b2.entity, run.aux_lines, N, measure)) return 0;
    return BetweenPassesAcross(b1.entity, b2.entity, block.step, block.hatch_type);
  }
  if (!BuildProfileTablesAcross(b1.entity, b2.entity, run.aux_lines, measure)) return 0;
  return BetweenPassesAlong(b1.entity, b2.entity, block.step, block.hatch_type, run.variant == kSpiral);
}

int RunBetween(const char* name, int variant) {
  BetweenRun run;
  run.variant = variant;
  MeshStrategy s{name, kKindBetween, BetweenDialog, &run, BetweenPasses};
  return RunMeshStrategy(s);
}

}  // namespace
}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int MillBetween2B() { return RunBetween("MillBetween2B", kSpiral); }
int MillBetween2B2() { return RunBetween("MillBetween2B2", kAlong); }
int MillBetween2B3() { return RunBetween("MillBetween2B3", kAcross); }

}  // extern "C"
