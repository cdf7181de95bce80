#include "model/curve_surface_intersection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "platform/crt_random.h"

namespace {

constexpr int kStarts = 200;
constexpr double kConverged = 0.0001;  // squared distance
constexpr double kMergeSquared = 0.5;  // at the tolerance 0.05
constexpr double kReferenceTolerance = 0.05;
constexpr int kMaxIterations = 100;
constexpr int kPolishSteps = 3;
constexpr int kMessageSearching = 129;

struct Start {
  double u, v, t, d2;
};

struct Search {
  const SurfaceData* s;
  const CurveRecord* c;
  double m;  // spans of the curve
};

double random_fraction() { return plat::crt_rand() / 32767.0; }

double dist2(const double a[3], const double b[3]) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

double det3(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - b[0] * (a[1] * c[2] - a[2] * c[1]) + c[0] * (a[1] * b[2] - a[2] * b[1]);
}

// After a step that left a patch the parameter stops at the border it
// crossed, so Newton does not jump over a neighbouring patch's root.
double patch_limit(double old_value, double value) {
  const double old_index = std::floor(old_value) + 1, index = std::floor(value) + 1;
  if (index > old_index) return old_index;
  if (index < old_index) return (old_index - 1) - 1e-6;
  return value;
}

// Newton from one start: 1 and the surface point when it converged, 0 when
// it stalled, -1 when Esc ended the search.
int newton(const Search& q, Start st, double S[3]) {
  const double ue = q.s->u_range, ve = q.s->v_range;
  double u = std::clamp(st.u, 0.0, ue), v = std::clamp(st.v, 0.0, ve), t = std::clamp(st.t, 0.0, q.m);
  double previous = 0;
  int polish = 0;
  for (int it = 0; it < kMaxIterations; ++it) {
    if (zor::model::esc_pressed()) return -1;
    double Su[3], Sv[3], C[3], Ct[3];
    GeomQuery(q.s, u, v, S, Su, Sv, nullptr, nullptr, nullptr);
    curve_eval_d1(q.c, t, C, Ct);
    const double D[3] = {S[0] - C[0], S[1] - C[1], S[2] - C[2]};
    const double d2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    // Within reach the hit is taken; a few more steps put it on the true
    // crossing, which a shallow crossing would otherwise miss along the
    // curve by more than the reach.
    if (d2 <= kConverged && (++polish > kPolishSteps || d2 < 1e-24)) return 1;
    if (it > 0 && previous <= d2 * 1.00000001) return polish > 0 ? 1 : 0;
    previous = d2;
    const double mC[3] = {-Ct[0], -Ct[1], -Ct[2]}, rhs[3] = {-D[0], -D[1], -D[2]};
    const double det = det3(Su, Sv, mC);
    if (std::fabs(det) < 1e-13) return polish > 0 ? 1 : 0;
    const double nu = u + det3(rhs, Sv, mC) / det, nv = v + det3(Su, rhs, mC) / det;
    t = std::clamp(t + det3(Su, Sv, rhs) / det, 0.0, q.m);
    u = std::clamp(patch_limit(u, std::clamp(nu, 0.0, ue)), 0.0, ue);
    v = std::clamp(patch_limit(v, std::clamp(nv, 0.0, ve)), 0.0, ve);
  }
  return 0;
}

EntListNode* search(const Search& q) {
  std::vector<Start> starts(kStarts);
  for (Start& st : starts) {
    st.u = random_fraction() * q.s->u_range;
    st.v = random_fraction() * q.s->v_range;
    st.t = random_fraction() * q.m;
    double S[3], C[3];
    GeomQuery(q.s, st.u, st.v, S, nullptr, nullptr, nullptr, nullptr, nullptr);
    curve_eval(q.c, st.t, C);
    st.d2 = dist2(S, C);
  }
  // Nearest first; of equal ones the later.
  std::vector<int> order(starts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return starts[a].d2 < starts[b].d2 || (starts[a].d2 == starts[b].d2 && a > b);
  });
  const double scale = zor::model::global_tolerance() / kReferenceTolerance;
  const double merge = kMergeSquared * scale * scale;
  std::vector<std::array<double, 3>> found;
  EntListNode* result = nullptr;
  Undo_NewStep();
  for (int k : order) {
    const Start& st = starts[k];
    double S[3];
    const int r = newton(q, st, S);
    if (r < 0) break;
    if (r == 0) continue;
    bool repeated = false;
    for (const auto& f : found) repeated = repeated || dist2(f.data(), S) < merge;
    if (repeated) continue;
    found.push_back({S[0], S[1], S[2]});
    Obj3D* p = Obj3D_CreatePoint(S[0], S[1], S[2]);
    if (!p) break;
    Undo_CommitEntity(p, 0);
    EntList_Prepend(&result, p);
  }
  Undo_DropEmptyStep();
  return result;
}

}  // namespace

extern "C" {

EntListNode* IntersectCurveSurface(Obj3D* surface, Obj3D* curve) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s || !curve) return nullptr;
  // Lines and polylines are followed as the straight splines they are.
  const uint32_t kind = curve->type & 0xffff;
  Obj3D* work = kind == kTypeLine || kind == kTypePolyline ? Obj3D_PolylineToSpline(curve) : nullptr;
  const CurveRecord* c = CurveOf(work ? work : curve);
  if (!c || !(curve->type & (kTypeSpline | kTypeLine | kTypePolyline)) || c->count < 4) {
    if (work) Obj3D_Delete(work);
    return nullptr;
  }
  zor::model::status_message(kMessageSearching);
  const Search q{s, c, static_cast<double>((c->count - 1) / 3)};
  EntListNode* result = search(q);
  zor::model::status_message(0);
  if (work) Obj3D_Delete(work);
  return result;
}

}  // extern "C"
