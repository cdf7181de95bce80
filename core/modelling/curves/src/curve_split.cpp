// A curve divided into two curves at a parameter: at the point nearest to
// a point, at the closest approach of another curve, or at a point the
// person gives.
#include <cmath>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/curve_intersect.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/spline_nearest.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr double kSnap = 1.0 / (1 << 23);
constexpr int kPromptCurve = 280;
constexpr int kPromptDivider = 281;
constexpr int kPromptPoint = 517;
constexpr int kQuestionDivision = 284;
constexpr int kErrSameCurve = 315;
constexpr uint32_t kCurveOrPoint = uint32_t{kMaskCurves} | kTypePoint;

// The spline form of a curve: its own record, or that of a temporary
// spline (returned in *temp, the caller deletes it) of a line, polyline or
// point chain.
const CurveRecord* spline_form(Obj3D* e, Obj3D** temp) {
  *temp = nullptr;
  if ((e->type & kTypeBits) == kTypeSpline) return CurveOf(e);
  *temp = Obj3D_PolylineToSpline(e);
  return CurveOf(*temp);
}


bool add(Obj3D* chain, Point3d p) { return Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) == 1; }

// Adds the span m of r from local parameter s0 to s1: its start and, for
// a spline, the two tangent points of the sub-span. The end goes to *end.
bool add_span(Obj3D* chain, const CurveRecord* r, int m, double s0, double s1, bool spline, Point3d* end) {
  Point3d A, dA, B, dB;
  bezier_point_d1(s0, r->points + 3 * m, &A.x, &dA.x);
  bezier_point_d1(s1, r->points + 3 * m, &B.x, &dB.x);
  const double h = (s1 - s0) / 3;
  *end = B;
  return add(chain, A) && (!spline || (add(chain, A + h * dA) && add(chain, B - h * dB)));
}

// The part of the chain's points, with the source's type word (a point
// chain gives a polyline) and surface.
Obj3D* make_part(Obj3D* chain, Obj3D* source) {
  Obj3D* part = Obj3D_ChainToPolyline(chain);
  Obj3D_Delete(chain);
  if (!part) return nullptr;
  uint32_t type = source->type;
  if (type & kTypeChain) type = (type & ~kTypeBits) | kTypePolyline;
  Obj3D_SetType(part, type);
  if (const CurveRecord* c = CurveOf(source); c && (type & kTypeOnSurface) && c->carrier)
    Obj3D_AttachToSurface(part, c->carrier);
  Obj3D_UpdateExtent(part);
  return part;
}

// The part of E gathered in chain, closed by its end point B; null (and the
// chain freed) when a span or the end could not be added.
Obj3D* finish_part(Obj3D* chain, bool ok, const Point3d& B, Obj3D* E) {
  if (!ok || !add(chain, B)) {
    Obj3D_Delete(chain);
    return nullptr;
  }
  return make_part(chain, E);
}

Obj3D* first_part(Obj3D* E, const CurveRecord* r, double t) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  const bool spline = E->type & kTypeSpline;
  const int whole = static_cast<int>(std::floor(t));
  Point3d B{};
  bool ok = true;
  for (int m = 0; ok && m <= whole && m < span_count(r); ++m) {
    const double s = m < whole ? 1.0 : t - m;
    if (std::fabs(s) < kSnap) continue;
    ok = add_span(chain, r, m, 0.0, s, spline, &B);
  }
  return finish_part(chain, ok, B, E);
}

Obj3D* second_part(Obj3D* E, const CurveRecord* r, double t) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  const bool spline = E->type & kTypeSpline;
  const int whole = static_cast<int>(std::floor(t));
  Point3d B{};
  bool ok = true;
  for (int m = whole; ok && m < span_count(r); ++m) ok = add_span(chain, r, m, m == whole ? t - m : 0.0, 1.0, spline, &B);
  return finish_part(chain, ok, B, E);
}

// Where on r (span units) the divider lies: the nearest point to a point,
// else the closest approach of the divider's spline form.
bool division_parameter(const CurveRecord* r, Obj3D* X, double* t) {
  if ((X->type & kTypeBits) == kTypePoint) {
    const PointNode* p = PointOf(X);
    double dSq = 0;
    NearestPointOnSpline(&p->point.x, r, 0, span_count(r), &dSq, t);
    return true;
  }
  Obj3D* temp = nullptr;
  const CurveRecord* rx = spline_form(X, &temp);
  double distance = 0, tx = 0;
  const bool ok = rx && IntersectCurves(r, 0, span_count(r), rx, 0, span_count(rx), &distance, t, &tx) == 1;
  if (temp) Obj3D_Delete(temp);
  return ok;
}

Obj3D* pick_divider(Obj3D* E, int mode) {
  if (mode == 1) {
    double q[3];
    if (request_point(kPromptPoint, q) != kStatusPoint) return nullptr;
    Obj3D* X = Obj3D_NewPoint(q[0], q[1], q[2]);
    if (X) zor_display_entity(X);
    return X;
  }
  for (;;) {
    PickResult r;
    if (pick_entity(kPromptDivider, kCurveOrPoint, &r) != kStatusPoint || !r.entity) return nullptr;
    if (r.entity != E) return r.entity;
    error_message(kErrSameCurve);
  }
}

// Shows a marker at each candidate (normalised parameters of E) and lets
// the person choose: the chosen candidate's index, or -1.
int choose_candidate(Obj3D* E, const std::vector<double>& candidates) {
  EntListNode* markers = nullptr;
  bool ok = true;
  for (size_t i = candidates.size(); ok && i-- > 0;) {
    double p[3];
    Obj3D_EvalPoint(E, candidates[i], p, nullptr, nullptr);
    Obj3D* m = create_marker_point(p);
    ok = m && EntList_Prepend(&markers, m);
    if (m && !ok) Obj3D_Delete(m);
  }
  int index = -1;
  if (ok && !ChooseFromEntListIndex(markers, kQuestionDivision, &index)) index = -1;
  for (EntListNode* n = markers; n; n = n->next) {
    erase_entity(n->entity);
    Obj3D_Delete(n->entity);
  }
  EntList_Free(&markers);
  return index;
}

}  // namespace

extern "C" {

double SnapToSpanJoint(double t) {
  const double below = std::floor(t);
  if (t - below < kSnap) return below;
  if (below + 1 - t < kSnap) return below + 1;
  return t;
}

int SplitCurve(Obj3D* E, double t, Obj3D** first, Obj3D** second) {
  if (!E) return 0;
  Obj3D_DeleteTwin2D(E);
  Obj3D* temp = nullptr;
  const CurveRecord* r = spline_form(E, &temp);
  if (!r) return 0;
  const int k = span_count(r);
  Obj3D* a = t > 0 ? first_part(E, r, t) : nullptr;
  Obj3D* b = t < k ? second_part(E, r, t) : nullptr;
  if (temp) Obj3D_Delete(temp);
  if ((t > 0 && !a) || (t < k && !b)) {
    if (a) Obj3D_Delete(a);
    if (b) Obj3D_Delete(b);
    return 0;
  }
  *first = a;
  *second = b;
  return 1;
}

int DivideCurve(Obj3D* E, Obj3D* X, Obj3D** first, Obj3D** second) {
  if (!E || !X || E == X) return 0;
  Obj3D* temp = nullptr;
  const CurveRecord* r = spline_form(E, &temp);
  double t = 0;
  bool ok = r && division_parameter(r, X, &t);
  if (temp) Obj3D_Delete(temp);
  Obj3D *a = nullptr, *b = nullptr;
  ok = ok && SplitCurve(E, SnapToSpanJoint(t), &a, &b) == 1;
  if (!ok) return 0;
  Obj3D_Delete(E);
  if (a) Obj3D_Commit(a);
  if (b) Obj3D_Commit(b);
  *first = a;
  *second = b;
  return 1;
}

int DivideCurveCommand(int mode) {
  PickResult pick;
  if (pick_entity(kPromptCurve, kMaskCurves, &pick) != kStatusPoint || !pick.entity) return 0;
  Obj3D* E = pick.entity;
  Obj3D* X = pick_divider(E, mode);
  if (!X) return 0;
  Obj3D* temp = nullptr;
  const CurveRecord* r = spline_form(E, &temp);
  double t = 0;
  const bool found = r && division_parameter(r, X, &t);
  const int k = r ? span_count(r) : 0;
  if (temp) Obj3D_Delete(temp);
  if (!found || k < 1) return 0;
  const std::vector<double> candidates{SnapToSpanJoint(t) / k};
  const int chosen = choose_candidate(E, candidates);
  if (chosen < 0) return 0;
  Obj3D *a = nullptr, *b = nullptr;
  if (SplitCurve(E, SnapToSpanJoint(candidates[chosen] * k), &a, &b) != 1) return 0;
  Undo_NewStep();
  Undo_RemoveEntity(E);
  if (a) Undo_CommitEntity(a, 0);
  if (b) Undo_CommitEntity(b, 0);
  return 1;
}

}  // extern "C"
