// The curves panel's operations on splines and projected curves.
#include "modelling/curve_commands.h"

#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/smooth_spline.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_approximation.h"
#include "modelling/curve_projection.h"
#include "modelling/direction_projection.h"
#include "modelling/line_commands.h"
#include "modelling/modelling_input.h"
#include "modelling/curve_on_surface.h"
#include "modelling/section_through_line.h"
#include "modelling/surface_intersection_command.h"

using namespace zor::model;
using namespace zor::modelling;

// The result is a new entity beside the chain, which stays the caller's to keep or delete. The
// conversion makes a spline record first, and bezier_spline_through_points then reworks that
// record in place, so the extent is updated only after it.
Obj3D* zor::modelling::spline_through(Obj3D* chain) {
  const CurveRecord* c = CurveOf(chain);
  const PointChain* pc = ChainOf(chain);
  // A point chain is counted by its own points, other curves by their record. Null comes back for
  // fewer than two points, and also for a null chain, which SplineThroughPointSet can pass on from
  // ChainPointSet untested.
  if (!chain || (pc ? pc->count : c ? c->count : 0) < 2) return nullptr;
  Obj3D* spline = Obj3D_PolylineToSpline(chain);
  if (!spline) return nullptr;
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, CurveOf(spline));
  Obj3D_UpdateExtent(spline);
  return spline;
}

namespace {

constexpr int kPromptSplinePoint = 144;
constexpr int kPromptCurve = 3;
constexpr int kPromptSurface = 8;
constexpr int kPromptSelect = 9;
constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr uint32_t kSurfaceOrShell = kTypeSurface | kTypeShell;
// pick_entity takes the kType masks above, select_group takes kSel masks such as this one; the two
// sets are not interchangeable.
constexpr int kSelCurves = kSelLines | kSelSplines;
constexpr double kFineTolerance = 1e-4;

// On false the entity has not been committed and still belongs to the caller, who has to delete
// it. A null entity is turned down before a step is opened.
bool commit_in_new_step(Obj3D* e) {
  if (!e || !Undo_NewStep()) return false;
  Undo_CommitEntity(e, 0);
  return true;
}

// A projected piece as it is kept: smoothed at the fine tolerance, or the
// polyline of its points when the tolerance is already that fine.
Obj3D* keep_piece(Obj3D* chain) {
  if (global_tolerance() > kFineTolerance) {
    // The scope object must live through the call: the return value is worked out before it is
    // destroyed. With a global tolerance of 0.01 the piece is tessellated at 0.0001.
    const ToleranceScope fine(kFineTolerance);
    return Obj3D_TessellateCurve(chain);
  }
  return Obj3D_ChainToPolyline(chain);
}

}  // namespace

extern "C" {

// The chain and the markers grow and shrink together, one marker per chain point. After each
// change the preview is rebuilt from the whole chain, and the last preview is itself the spline
// that gets committed.
int SplineThroughPoints() {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return 0;
  std::vector<Obj3D*> markers;
  Obj3D* preview = nullptr;
  int status;
  for (;;) {
    double p[3];
    status = request_point(kPromptSplinePoint, p);
    if (status == kStatusPoint) {
      Obj3D* marker = create_marker_point(p);
      if (!marker || !Obj3D_ChainAddPoint(chain, p[0], p[1], p[2])) break;
      markers.push_back(marker);
      enable_undo(1);
    } else if (status == kStatusTakeBack) {
      // With no points left there is nothing to take back, and markers.back() on an empty vector
      // would be undefined.
      if (ChainOf(chain)->count == 0) continue;
      Obj3D_ChainRemoveLast(chain);
      Obj3D_Delete(markers.back());
      markers.pop_back();
      if (ChainOf(chain)->count == 0) enable_undo(0);
    } else {
      break;
    }
    if (preview) Obj3D_Delete(preview);
    // Null while the chain has fewer than two points, so taking back from two points to one
    // removes the preview and leaves nothing to commit.
    preview = spline_through(chain);
    if (preview) zor_display_entity(preview);
    RedrawView();
  }
  enable_undo(0);
  if (status == kStatusEsc || !preview || ChainOf(chain)->count < 2) return 0;
  const bool committed = commit_in_new_step(preview);
  DiscardPendingAndRedraw();
  // A cancelled status still commits the preview but reports 0.
  return committed && status != kStatusCancelled ? 1 : 0;
}

int SplineThroughPointSet() {
  Obj3D* chain = ChainPointSet();
  Obj3D* spline = spline_through(chain);
  // The chain was only input for the spline, so it goes whether or not one was made.
  if (chain) Obj3D_Delete(chain);
  if (!spline) return 0;
  if (!commit_in_new_step(spline)) {
    Obj3D_Delete(spline);
    return 0;
  }
  return 1;
}

int ProjectCurveCommand(int variant) {
  PickResult curve, target;
  if (pick_entity(kPromptCurve, kCurveTypes, &curve) != kStatusPoint) return 0;
  if (pick_entity(kPromptSurface, kSurfaceOrShell, &target) != kStatusPoint) return 0;
  EntListNode* pieces;
  {
    // The switch is held in its own block so that it covers the projection alone and is gone
    // before the pieces are smoothed and committed.
    const ProjectionSwitch nearest(&ProjectionState::nearest, variant ? 1 : 0);
    pieces = ProjectEntity(target.entity, curve.entity, kProjectPlain);
  }
  Undo_NewStep();
  for (EntListNode* n = pieces; n; n = n->next) {
    Obj3D* kept = keep_piece(n->entity);
    // A piece that can't be kept ends the loop; those committed before it stay in the step.
    if (!kept) break;
    Obj3D_Delete(n->entity);
    // Cleared so that the list holds no pointer to a deleted entity when EntList_Free receives it.
    n->entity = nullptr;
    Obj3D_UpdateExtent(kept);
    Undo_CommitEntity(kept, 0);
  }
  Undo_DropEmptyStep();
  EntList_Free(&pieces);
  return 1;
}

int CurveToPointChain() {
  PickResult curve;
  if (pick_entity(kPromptCurve, kCurveTypes, &curve) != kStatusPoint) return 0;
  // The picked curve stays in the model beside the new one. The command returns 1 once a curve was
  // picked, even if no new curve came of it.
  if (Obj3D* smooth = Obj3D_TessellateCurve(curve.entity)) {
    Obj3D_UpdateExtent(smooth);
    if (!commit_in_new_step(smooth)) Obj3D_Delete(smooth);
  }
  return 1;
}

int ApproximateCurves() {
  EntListNode* curves = nullptr;
  if (select_group(kPromptSelect, kSelCurves, &curves) != kStatusPoint) return 0;
  int result = 1;
  Undo_NewStep();
  for (EntListNode* c = curves; c; c = c->next) {
    if (esc_pressed()) {
      // Esc changes the result to 0 but takes nothing back: curves approximated so far stay
      // committed in the shared step. A curve that can't be approximated also ends the loop, with
      // the result still 1.
      result = 0;
      break;
    }
    Obj3D* spline = ApproximateCurve(c->entity);
    if (!spline) break;
    Obj3D_UpdateExtent(spline);
    Undo_CommitEntity(spline, 0);
  }
  Undo_DropEmptyStep();
  deselect_group(&curves);
  return result;
}

int ProjectCurveFitted() {
  PickResult curve, surface;
  if (pick_entity(kPromptCurve, kCurveTypes, &curve) != kStatusPoint) return 0;
  if (pick_entity(kPromptSurface, kTypeSurface, &surface) != kStatusPoint) return 0;
  EntListNode* result = giProjectCurveEntity(surface.entity, curve.entity);
  Undo_NewStep();
  commit_result_curves(result);
  Undo_DropEmptyStep();
  EntList_Free(&result);
  return 1;
}

int ProjectCurvesAlongView() {
  double normal[3];
  // Read once before the selections, so that all pairs are projected along the same direction.
  GetWorkViewNormal(normal);
  EntListNode *curves = nullptr, *targets = nullptr;
  if (select_group(kPromptCurve, kSelCurves, &curves) != kStatusPoint) return 0;
  if (select_group(kPromptSurface, kSelSurfaces | kSelShells, &targets) != kStatusPoint) {
    // The first selection is already held here and must be released when the second is abandoned.
    deselect_group(&curves);
    return 0;
  }
  Undo_NewStep();
  // Each curve meets each target: 3 curves and 2 targets make 6 projections, all in one undo step,
  // which is dropped if none yields a curve.
  for (EntListNode* c = curves; c; c = c->next)
    for (EntListNode* t = targets; t; t = t->next) {
      EntListNode* result = ProjectCurveAlongDirection(t->entity, c->entity, normal);
      commit_result_curves(result);
      EntList_Free(&result);
    }
  Undo_DropEmptyStep();
  deselect_group(&targets);
  deselect_group(&curves);
  return 1;
}

int SectionsThroughLines() {
  double normal[3];
  GetWorkViewNormal(normal);
  EntListNode *lines = nullptr, *targets = nullptr;
  if (select_group(kPromptSelect, kSelLines, &lines) != kStatusPoint) return 0;
  if (select_group(kPromptSelect, kSelSurfaces | kSelShells, &targets) != kStatusPoint) {
    deselect_group(&lines);
    return 0;
  }
  Undo_NewStep();
  for (EntListNode* l = lines; l; l = l->next) {
    // The chord from start to end gives the plane's direction in the work
    // plane, also for a polyline that bends.
    double p0[3], p1[3];
    Obj3D_EvalPoint(l->entity, 0.0, p0, nullptr, nullptr);
    Obj3D_EvalPoint(l->entity, 1.0, p1, nullptr, nullptr);
    // Not normalised: a line from (1, 2, 0) to (4, 6, 0) gives (3, 4, 0). The plane is handed over
    // as the start point, this chord and the view normal.
    const double chord[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    for (EntListNode* t = targets; t; t = t->next) {
      EntListNode* result = SectionThroughLine(t->entity, p0, chord, normal);
      commit_result_curves(result);
      EntList_Free(&result);
    }
  }
  Undo_DropEmptyStep();
  deselect_group(&targets);
  deselect_group(&lines);
  return 1;
}

}  // extern "C"
