// Finishing the branches of a surface pair: clipping to the trimmed
// regions, polylines, and joining the curves of all pairs end to end.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "kernel/giassert.h"
#include "kernel/trimpoly.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "modelling/polyline_join.h"
#include "modelling/surface_intersection.h"

namespace {

constexpr const char* gi_assert_unit = "surface_intersection";
// Curves meeting at an angle below this leave the joint the same way.
constexpr double kFoldBack = 0.017444444444444446;  // 3.14 / 180

// The trimming polygon of a trimmed surface, or null when it is not
// trimmed or has no loops (then the other surface alone clips).
std::unique_ptr<TrimPolygon> trim_polygon(Obj3D* e) {
  if (!(e->type & kTypeTrimmed)) return nullptr;
  const SurfaceData* s = SurfaceOf(e);
  int loops = 0;
  // The polygon is given its number of loops up front, so this pass and the filling pass must skip
  // the same entries.
  for (EntListNode* n = s->curves; n; n = n->next)
    if (CurveOf(n->entity)) ++loops;
  if (loops == 0) return nullptr;
  auto poly = std::make_unique<TrimPolygon>(loops);
  int i = 0;
  for (EntListNode* n = s->curves; n; n = n->next)
    if (const CurveRecord* c = CurveOf(n->entity)) poly->add_loop(i++, &c->points[0].x, c->count);
  return poly;
}

// The point of a branch at polyline parameter t.
void InterpolateTracePoint(TracePoint* point, const std::vector<double>& xyz, const std::vector<double>& uvA,
                           const std::vector<double>& uvB, double t) {
  // At t = 2.25 the result is 0.75 of point 2 plus 0.25 of point 3. At a whole t the next point is
  // not read, which matters at the last point, where there is none.
  const int k = int(t);
  const double f = t - k;
  for (int c = 0; c < 3; ++c) point->P[c] = (1 - f) * xyz[3 * k + c] + (f > 0 ? f * xyz[3 * k + 3 + c] : 0);
  for (int c = 0; c < 2; ++c) {
    point->p[c] = (1 - f) * uvA[3 * k + c] + (f > 0 ? f * uvA[3 * k + 3 + c] : 0);
    point->p[2 + c] = (1 - f) * uvB[3 * k + c] + (f > 0 ? f * uvB[3 * k + 3 + c] : 0);
  }
}

// Copies the stretch from t0 to t1 into a new list owned by the caller: 1.3 to 4 gives points at
// 1.3, 2, 3 and 4. The loop stops short of t1, so a whole t1 is not added twice.
TraceList* clipped_piece(const std::vector<double>& xyz, const std::vector<double>& uvA,
                         const std::vector<double>& uvB, double t0, double t1) {
  auto piece = std::make_unique<TraceList>();
  auto add = [&](double t) {
    void* block = zor::model::model_malloc(sizeof(TracePoint));
    if (!block) return false;
    TracePoint* n = new (block) TracePoint;
    InterpolateTracePoint(n, xyz, uvA, uvB, t);
    piece->link(n, 0);
    return true;
  };
  bool ok = add(t0);
  for (int k = int(t0) + 1; ok && k < t1; ++k) ok = add(k);
  // Without memory for the whole piece it is left out.
  if (!ok || !add(t1)) return nullptr;
  return piece.release();
}

// One curve's end: its point and the direction into the curve.
struct CurveEnd {
  double P[3], dir[3];
};

// Needs at least two points, which JoinIntersectionCurves checks before calling.
CurveEnd curve_end(const CurveRecord* c, bool last) {
  const Point3d& a = c->points[last ? c->count - 1 : 0];
  const Point3d& b = c->points[last ? c->count - 2 : 1];
  return {{a.x, a.y, a.z}, {b.x - a.x, b.y - a.y, b.z - a.z}};
}

double angle_between(const double* a, const double* b) {
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // A doubled end point has no direction; the zero angle falls below kFoldBack, so such an end is
  // not joined.
  if (la == 0 || lb == 0) return 0;
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  return std::acos(std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0));
}

}  // namespace

void ClipIntersectionByTrims(Obj3D* a, Obj3D* b, TraceCollector& collector) {
  std::unique_ptr<TrimPolygon> pa = trim_polygon(a), pb = trim_polygon(b);
  if (!pa && !pb) return;
  std::vector<TraceList*> pieces;
  for (TraceList* branch : collector.branches) {
    std::vector<double> xyz, uvA, uvB;
    for (const TracePoint* n = branch->first; n; n = n->next) {
      xyz.insert(xyz.end(), {n->P[0], n->P[1], n->P[2]});
      uvA.insert(uvA.end(), {n->p[0], n->p[1], 0});
      uvB.insert(uvB.end(), {n->p[2], n->p[3], 0});
    }
    const int n = branch->count;
    // With two trimmed surfaces both polygons split the same branch, each in its own parameters,
    // and the intersection is gathered in pa, so pa is the one read below.
    TrimPolygon* result = pa ? pa.get() : pb.get();
    if (pa) pa->split(uvA.data(), n);
    if (pb) pb->split(uvB.data(), n);
    if (pa && pb) pa->intersect(*pb);
    // Breaks come in pairs of entry and exit along the branch: 0, 2.5, 4, 7 gives the pieces 0 to
    // 2.5 and 4 to 7.
    for (int k = 0; k + 1 < result->break_count(); k += 2)
      if (TraceList* piece = clipped_piece(xyz, uvA, uvB, result->break_value(k), result->break_value(k + 1)))
        pieces.push_back(piece);
  }
  // The pieces are copies, so the old branches can be cleared before the new ones move in.
  collector.clear();
  collector.branches = pieces;
}

// A null result covers bad input, distant boxes, a cancelled trace and surfaces that do not cross.
// If memory runs out while the lines are made, those already listed are still returned.
EntListNode* IntersectSurfacePair(Obj3D* a, Obj3D* b) {
  if (!a || !b) {
    GI_FAIL("zero ptr");
    return nullptr;
  }
  if (!SurfaceOf(a) || !SurfaceOf(b)) {
    GI_FAIL("not a surface");
    return nullptr;
  }
  if (!SurfaceBoxesNear(a, b, zor::model::global_tolerance())) return nullptr;
  TraceCollector collector;
  if (!TraceSurfaceIntersection(a, b, collector)) return nullptr;
  if (!collector.branches.empty() && ((a->type | b->type) & kTypeTrimmed)) ClipIntersectionByTrims(a, b, collector);
  EntListNode* result = nullptr;
  for (const TraceList* branch : collector.branches) {
    std::vector<double> pts;
    for (const TracePoint* n = branch->first; n; n = n->next) pts.insert(pts.end(), {n->P[0], n->P[1], n->P[2]});
    Obj3D* line = Obj3D_PolylineFromPoints(pts.data(), branch->count);
    if (!line) break;
    if (!EntList_Prepend(&result, line)) {
      Obj3D_Delete(line);
      break;
    }
  }
  return result;
}

// Each curve in turn absorbs the later curves that meet one of its ends within the tolerance.
void JoinIntersectionCurves(EntListNode** list) {
  const double tol = zor::model::global_tolerance();
  for (EntListNode* na = *list; na; na = na->next) {
    EntListNode* prev = na;
    for (EntListNode* nb = na->next; nb;) {
      const CurveRecord* ca = CurveOf(na->entity);
      const CurveRecord* cb = CurveOf(nb->entity);
      if (!ca || !cb || ca->count < 2 || cb->count < 2) {
        GI_FAIL("too few points");
        prev = nb;
        nb = nb->next;
        continue;
      }
      bool matched = false;
      bool a_last = false, b_last = false;
      for (int pair = 0; pair < 4 && !matched; ++pair) {
        // The pairs run first-first, last-first, first-last, last-last, and the first match wins.
        a_last = pair == 1 || pair == 3;
        b_last = pair >= 2;
        const CurveEnd ea = curve_end(ca, a_last), eb = curve_end(cb, b_last);
        const double d[3] = {ea.P[0] - eb.P[0], ea.P[1] - eb.P[1], ea.P[2] - eb.P[2]};
        // Both directions point into their curves, so a smooth continuation gives an angle near
        // 180 degrees and curves doubling back over each other give one near 0, which is refused.
        matched = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= tol &&
                  angle_between(ea.dir, eb.dir) >= kFoldBack;
      }
      Obj3D* joined = matched ? zor::modelling::join_polylines(na->entity, a_last, nb->entity, b_last) : nullptr;
      if (!joined) {
        // No join (or no memory for one): both curves stay as they are.
        prev = nb;
        nb = nb->next;
        continue;
      }
      na->entity = joined;
      // The joined curve stands for both, so the absorbed node leaves the list and is freed.
      prev->next = nb->next;
      zor::model::model_free(nb);
      // The joined curve has new ends, so the search restarts behind it. In the list A, C, B,
      // where C meets only B, A first passes C, joins B, and then finds C.
      prev = na;
      nb = na->next;
    }
  }
}

EntListNode* IntersectSurfaceEntities(Obj3D* a, Obj3D* b) {
  zor::model::ToleranceScope scope;
  // A coarser tolerance is capped at 0.1 for the tracing and the joining alike: 0.5 becomes 0.1,
  // while 0.02 stays.
  if (zor::model::global_tolerance() > 0.1) zor::model::set_global_tolerance(0.1);
  if (!a || !b) {
    GI_FAIL("zero ptr");
    return nullptr;
  }
  auto members = [](Obj3D* e, std::vector<Obj3D*>& out) {
    if (const ShellData* sh = ShellOf(e)) {
      out.assign(sh->members, sh->members + sh->count);
      return true;
    }
    if (SurfaceOf(e)) {
      out = {e};
      return true;
    }
    return false;
  };
  std::vector<Obj3D*> sa, sb;
  if (!members(a, sa) || !members(b, sb)) {
    GI_FAIL("not a surface");
    return nullptr;
  }
  EntListNode* result = nullptr;
  // Points at the null link that ends the list, so each pair's curves are appended in order
  // without walking from the head.
  EntListNode** tail = &result;
  for (Obj3D* x : sa)
    for (Obj3D* y : sb) {
      *tail = IntersectSurfacePair(x, y);
      while (*tail) tail = &(*tail)->next;
    }
  // Joining waits for all pairs, because a curve that crosses from one shell member to the next
  // arrives as pieces from different pairs.
  if (result) JoinIntersectionCurves(&result);
  return result;
}
