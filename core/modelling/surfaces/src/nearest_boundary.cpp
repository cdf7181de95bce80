// The nearest boundary point of a surface: edge searches for an untrimmed
// surface, a scan of every trimming loop for sign changes of the distance
// derivative, refined by Newton and secant steps, for a trimmed one.
#include "modelling/nearest_boundary.h"

#include <cmath>

#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "modelling/trim_loops.h"

using namespace zor::model;

namespace {

constexpr double kEps = 1.1920928955078125e-07;
// A distance derivative smaller than this counts as zero, so the sample itself is a candidate.
constexpr double kFlat = 1.1920928955078125e-06;
// Bracket width in loop parameter at which refine stops, and how close to a bracket end a step may
// land before it is accepted as the root.
constexpr double kBracket = 5.960464477539062e-07;
constexpr int kMaxRefine = 100;
constexpr int kErrSearchStopped = 202;
constexpr int kPromptSurface = 8, kPromptPoint = 212;

double distance_at(const SurfaceData* s, double u, double v, const double P[3]) {
  SurfacePointRecord r;
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  return len(P3(r.S) - P3(P));
}

// The parameter point of the loop at t.
void loop_param(const Point3d* loop, int n, double t, double* u, double* v) {
  // Besides giving the last vertex, this keeps i + 1 below inside the array.
  if (t >= n - 1) {
    *u = loop[n - 1].x, *v = loop[n - 1].y;
    return;
  }
  // The whole part of t picks the segment and the rest the place on it: 2.25 is a quarter of the
  // way from vertex 2 to vertex 3.
  const int i = static_cast<int>(t);
  *u = loop[i].x + (t - i) * (loop[i + 1].x - loop[i].x);
  *v = loop[i].y + (t - i) * (loop[i + 1].y - loop[i].y);
}

struct Best {
  double u, v, d;
};

// Searches one trimming loop. The best point is held by reference, so a later loop has to beat
// what the earlier ones found.
struct LoopSearch {
  const SurfaceData* s;
  const Point3d* loop;
  int n;
  const double* P;
  Best& best;

  double dist(double t) const {
    const LoopPointRecord r = EvalLoopOnSurface(t, loop, n, s);
    return len(P3(r.C) - P3(P));
  }
  // Zero where the distance to P is stationary along the loop; a sign change between two samples
  // brackets such a place.
  double g(double t) const { return LoopDistDeriv(t, loop, s, n, P); }
  // The loop point at t becomes the best when strictly nearer.
  void offer(double t) {
    const double d = dist(t);
    if (d < best.d) {
      loop_param(loop, n, t, &best.u, &best.v);
      best.d = d;
    }
  }
  // The root of g in [a, b] (signs differ): Newton steps, secant ones when
  // Newton leaves the bracket. -1 when Esc was pressed.
  int refine(double a, double b, double* root) const {
    double H = b - a;
    for (int steps = 0; std::fabs(H) > kBracket && steps < kMaxRefine; ++steps) {
      if (esc_pressed()) return -1;
      const double ga = g(a), gb = g(b);
      double d = -ga / LoopDistDeriv2(a, loop, s, n, P);
      // Written as a negation so that a NaN from a zero second derivative is also replaced. With H
      // = 0.4, ga = -2 and gb = 6 the secant step is 0.4 * 2 / 8 = 0.1.
      if (!(d >= 0 && d <= H)) d = -H * ga / (gb - ga);
      if (d > H - kBracket || d < kBracket) {
        *root = a + d;
        return 1;
      }
      const double x = a + d;
      // The end whose sign x shares is replaced, so the root stays between a and b.
      if (g(x) * gb >= 0)
        b = x;
      else
        a = x;
      H = b - a;
    }
    *root = a;
    return 1;
  }
  // 0 when Esc ends the search.
  int scan() {
    // The loop parameter runs from 0 to T, one unit per segment. Both ends are offered first,
    // since the minimum may be there without a sign change.
    const double T = n - 1, h = T * ParamStep();
    offer(0);
    offer(T);
    if (!(h > 0) || h > T) return 1;
    for (double t0 = 0; t0 + h <= T;) {
      if (esc_pressed()) return 0;
      const double t1 = t0 + h, g0 = g(t0), g1 = g(t1);
      // A sample that sits on a stationary point gives a product of about zero, which the sign
      // test below can miss.
      if (std::fabs(g0) < kFlat) offer(t0);
      if (std::fabs(g1) < kFlat) offer(t1);
      if (g0 * g1 < 0) {
        double root = t0;
        if (refine(t0, t1, &root) < 0) return 0;
        offer(root);
        t0 = root;
      }
      t0 += h;
      if (std::fabs(t0 - T) < kEps) break;
      // The last window is pulled back to end at T. With T = 1 and h = 0.3 the windows start at 0,
      // 0.3, 0.6 and 0.7; after that t0 reaches T and the loop ends.
      if (t0 + h > T) t0 = T - h;
    }
    return 1;
  }
};

}  // namespace

extern "C" {

// Surface point and its first two derivatives along the loop, by the chain rule. The loop is
// straight between vertices in the parameter plane, so u and v have no second derivatives to add.
// Needs at least two points, as the end case reads loop[n - 2].
LoopPointRecord EvalLoopOnSurface(double t, const Point3d* loop, int n, const SurfaceData* s) {
  double u, v, du, dv;
  if (t >= n - 1) {
    u = loop[n - 1].x, v = loop[n - 1].y;
    du = loop[n - 1].x - loop[n - 2].x, dv = loop[n - 1].y - loop[n - 2].y;
  } else {
    // At an inner vertex the segment that starts there supplies the derivatives.
    const int i = t <= 0 ? 0 : static_cast<int>(t);
    du = loop[i + 1].x - loop[i].x, dv = loop[i + 1].y - loop[i].y;
    u = loop[i].x + (t - i) * du, v = loop[i].y + (t - i) * dv;
  }
  SurfacePointRecord r;
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  LoopPointRecord out{};
  out.t = t;
  put(out.C, P3(r.S));
  put(out.C1, du * P3(r.Su) + dv * P3(r.Sv));
  put(out.C2, (du * du) * P3(r.Suu) + (dv * dv) * P3(r.Svv) + (2 * du * dv) * P3(r.Suv));
  return out;
}

// Half the derivative of the squared distance to P, which avoids the square root and has the same
// zeros.
double LoopDistDeriv(double t, const Point3d* loop, const SurfaceData* s, int n, const double P[3]) {
  const LoopPointRecord r = EvalLoopOnSurface(t, loop, n, s);
  return vec3_dot(P3(r.C1), P3(r.C) - P3(P));
}

// Derivative of LoopDistDeriv by the product rule; refine divides by it for its Newton step.
double LoopDistDeriv2(double t, const Point3d* loop, const SurfaceData* s, int n, const double P[3]) {
  const LoopPointRecord r = EvalLoopOnSurface(t, loop, n, s);
  return vec3_dot(P3(r.C2), P3(r.C) - P3(P)) + vec3_dot(P3(r.C1), P3(r.C1));
}

// Returns 1 with the nearest boundary parameters, or 0 without surface data or when Esc stops the
// search; u and v are then not written.
int NearestBoundaryParam(Obj3D* surface, const double P[3], double* u, double* v) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  Best best{0, 0, distance_at(s, 0, 0, P)};
  if (!(surface->type & kTypeTrimmed)) {
    // The edge visited later wins a tie.
    auto take = [&](double cu, double cv) {
      const double d = distance_at(s, cu, cv, P);
      if (d <= best.d) best = {cu, cv, d};
    };
    for (double eu : {0.0, s->u_range}) take(eu, NearestVOnIsoU(s, P, eu));
    for (double ev : {0.0, s->v_range}) take(NearestUOnIsoV(s, P, ev), ev);
    *u = best.u, *v = best.v;
    return 1;
  }
  Point3d* loop = nullptr;
  int n = 0;
  EntListNode* node = CopyLoopPoints(s, nullptr, &loop, &n);
  // The corner (0, 0) need not lie on a trimming loop, so the first loop point replaces it as the
  // distance to beat.
  if (node && n > 0) best = {loop[0].x, loop[0].y, distance_at(s, loop[0].x, loop[0].y, P)};
  while (node) {
    if (n >= 2) {
      if (esc_pressed()) {
        model_free(loop);
        return 0;
      }
      LoopSearch search{s, loop, n, P, best};
      if (!search.scan()) {
        model_free(loop);
        return 0;
      }
    }
    // Each copied loop is freed before the next is fetched, and on the Esc paths above as well.
    model_free(loop);
    loop = nullptr;
    // The first call passed null as the node to begin, so a null next must end the walk and not be
    // passed on.
    node = node->next ? CopyLoopPoints(s, node->next, &loop, &n) : nullptr;
  }
  *u = best.u, *v = best.v;
  return 1;
}

double DistanceToSurfaceBoundary(Obj3D* surface, const double P[3]) {
  double u = 0, v = 0;
  if (NearestBoundaryParam(surface, P, &u, &v) != 1) {
    error_message(kErrSearchStopped);
    // Stands in for a distance when the search gave no result.
    return 10000.0;
  }
  return distance_at(SurfaceOf(surface), u, v, P);
}

int NearestBoundaryPointCommand() {
  using namespace zor::modelling;
  PickResult pick;
  if (pick_entity(kPromptSurface, kTypeSurface, &pick, false) < 1) return 0;
  double P[3];
  if (request_point(kPromptPoint, P) < 1) return 0;
  create_marker_point(P);
  double u = 0, v = 0;
  if (NearestBoundaryParam(pick.entity, P, &u, &v) != 1) {
    error_message(kErrSearchStopped);
    return 0;
  }
  // The search returns parameters only, so the point itself is evaluated here.
  const SurfaceData* s = SurfaceOf(pick.entity);
  SurfacePointRecord r;
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  Obj3D* point = Obj3D_CreatePoint(r.S[0], r.S[1], r.S[2]);
  if (!point) return 0;
  // Its own undo step, like every other point a command commits.
  Undo_CommitEntity(point, 1);
  zor_display_entity(point);
  ClearPendingList();
  return 1;
}

}  // extern "C"
