// Pieces of the shells' intersection curves joined end to end and
// committed, one curve per chain of pieces.
#include <vector>

#include "base/command_queries.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/undo.h"
#include "model/views.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/shell_fillet.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// Grows one curve at a time: JoinFilletPieces empties the list into a vector, takes the first
// piece as current and lets join_pass attach whatever touches either end. When a pass adds
// nothing, the curve is committed and the next piece left starts a new one. A used piece becomes
// null in the vector, so none is taken twice.
constexpr double kJoinDistance = 0.5;

void end_points(Obj3D* e, Point3d* p0, Point3d* p1) {
  double a[3], b[3], d[3], dd[3];
  Obj3D_EvalPoint(e, 0, a, d, dd);
  Obj3D_EvalPoint(e, 1, b, d, dd);
  *p0 = P3(a);
  *p1 = P3(b);
}

void commit_curve(Obj3D* e) {
  Obj3D_UpdateExtent(e);
  zor_display_entity(e);
  Undo_CommitEntity(e, 0);
}

// One pass over the pieces; true when a piece was joined.
bool join_pass(Obj3D** current, std::vector<Obj3D*>& pieces, size_t* joins) {
  bool joined_any = false;
  for (size_t j = 0; j < pieces.size(); ++j) {
    if (!pieces[j]) continue;
    Point3d a0, a1, b0, b1;
    end_points(*current, &a0, &a1);
    end_points(pieces[j], &b0, &b1);
    const double gaps[4] = {len(a0 - b0), len(a1 - b0), len(a0 - b1), len(a1 - b1)};
    bool near = false;
    for (double g : gaps) near = near || g <= kJoinDistance;
    if (!near) continue;
    Obj3D* joined;
    {
      ToleranceScope tol(kJoinDistance);
      // The current curve grows during the pass, so a piece skipped earlier may fit now; that is
      // why passes repeat until one joins nothing.
      joined = JoinCurves(*current, pieces[j]);
    }
    if (!joined) continue;
    // gaps[1] runs from the current end to the piece's start; when only another pair of ends met,
    // the result is reversed.
    if (gaps[1] > kJoinDistance) curve_reverse(CurveOf(joined));
    *current = joined;
    pieces[j] = nullptr;
    ++*joins;
    joined_any = true;
  }
  return joined_any;
}

}  // namespace

EntListNode* JoinFilletPieces(EntListNode** list) {
  // The pieces in list order; every one of them, however many.
  std::vector<Obj3D*> pieces;
  while (*list && (*list)->entity) {
    Obj3D* e = (*list)->entity;
    pieces.push_back(e);
    EntList_Remove(list, e);
  }
  if (pieces.empty()) return *list;
  const size_t n = pieces.size();
  Obj3D* current = pieces[0];
  pieces[0] = nullptr;
  size_t joins = 0;
  // n pieces in one chain take n - 1 joins; a single piece skips the loop and is committed below.
  while (joins + 1 < n) {
    // After Esc the current curve and the remaining pieces stay uncommitted.
    if (zor_esc_hit()) return *list;
    if (join_pass(&current, pieces, &joins)) continue;
    commit_curve(current);
    current = nullptr;
    for (Obj3D*& p : pieces) {
      if (p) {
        current = p;
        p = nullptr;
        break;
      }
    }
    if (!current) return *list;
  }
  commit_curve(current);
  return *list;
}

}  // namespace zor::modelling
