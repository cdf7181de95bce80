// The walk that projects a polyline onto a surface and the refinement of
// its chords.
#include "modelling/polyline_projection.h"

#include <algorithm>
#include <cmath>

#include "kernel/giassert.h"
#include "kernel/point_projection_uv.h"
#include "kernel/xform3.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "modelling/nextdisc.h"

namespace zor::modelling {
namespace {

constexpr const char* gi_assert_unit = "PROJCRV";
constexpr double kEps = 1.1920928955078125e-7;
constexpr double kSmallestStep = 2.384185791015625e-7;
// How often ChooseWalkStep may halve a step before it gives up.
constexpr int kTries = 8;

using Node = ProjectionNode;

Vector3 surface_point(const SurfaceData* s, double u, double v) {
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  return Vector3(P);
}

double dist_to(const SurfaceData* s, double u, double v, const double P[3]) {
  return (surface_point(s, u, v) - Vector3(P)).length();
}

// The node between p and q: the polyline point at the middle parameter
// projected from the middle of their parameters.
Node middle_node(const SurfaceData* s, const Point3d* points, int n, const Node& p, const Node& q) {
  Node m;
  m.t = (p.t + q.t) / 2;
  double P[3];
  PolylinePointAt(points, n, m.t, P);
  // If the seed between the neighbours fails, the search over the whole surface supplies another.
  if (!ProjectPointToSurfaceUV(s, P, (p.u + q.u) / 2, (p.v + q.v) / 2, &m.u, &m.v)) {
    double u0, v0;
    FindStartParam(s, P, &u0, &v0);
    ProjectPointToSurfaceUV(s, P, u0, v0, &m.u, &m.v);
  }
  // The node keeps the surface point, not the polyline point, so the refinement measures how well
  // chords follow the surface.
  m.P = surface_point(s, m.u, m.v);
  return m;
}

}  // namespace

// Inserts nodes until the chords follow the surface within tol, in two passes: first each node
// against the line through its neighbours, then each leg against its own middle. Legs shorter than
// 0.001 in t are not split, which bounds the work: a leg of length 1 is halved at most ten times.
void RefineProjectionNodes(std::vector<ProjectionNode>& nodes, double tol, const MiddleNode& middle) {
  // Two nodes give no triple to test, so a middle one is added first, unless it has the parameters
  // of the first node.
  if (nodes.size() == 2) {
    Node m = middle(nodes[0], nodes[1]);
    if (!(m.u == nodes[0].u && m.v == nodes[0].v)) nodes.insert(nodes.begin() + 1, m);
  }
  size_t a = 0;
  while (a + 2 < nodes.size()) {
    const Node &A = nodes[a], &B = nodes[a + 1], &C = nodes[a + 2];
    Vector3 AC = C.P - A.P;
    // Neighbours that almost coincide define no line, so that triple is passed over as well.
    if (AC.dot(AC) < kEps || DistPointLine(A.P, AC, B.P) < tol) {
      ++a;
      continue;
    }
    // The longer of the two legs is split. The index a stays where it is, so the new triple is
    // tested next.
    const size_t first = (C.P - B.P).length() >= (B.P - A.P).length() ? a + 1 : a;
    GI_CHECK(nodes[first + 1].t > nodes[first].t, "defect");
    if (nodes[first + 1].t - nodes[first].t < 0.001) {
      ++a;
      continue;
    }
    // Computed before the insert, which may move the vector's storage and leave A, B and C
    // dangling.
    Node m = middle(nodes[first], nodes[first + 1]);
    nodes.insert(nodes.begin() + first + 1, m);
  }
  // The test above sees a node's distance from its neighbours' chord, not
  // a chord's own sag: a long leg beside a short one (where a walk crossed
  // a seam) can bow away from the surface unseen. Such legs are split at
  // their surface middle too.
  for (size_t i = 0; i + 1 < nodes.size();) {
    const Node &A = nodes[i], &B = nodes[i + 1];
    if (B.t - A.t < 0.001) {
      ++i;
      continue;
    }
    Node m = middle(A, B);
    Vector3 mid = A.P + B.P;
    mid *= 0.5;
    if ((m.P - mid).length() <= tol) {
      ++i;
      continue;
    }
    // The index stays, so the first half is tested before the walk moves on.
    nodes.insert(nodes.begin() + i + 1, m);
  }
}

void PolylinePointAt(const Point3d* points, int n, double t, double out[3]) {
  GI_CHECK(points, "zero ptr");
  GI_CHECK(0.0 <= t && t <= n - 1, "invalid t");
  if (!points || n < 1) return;
  t = std::clamp(t, 0.0, double(n - 1));
  const int k = static_cast<int>(t);
  // A whole t is a vertex. At t = 2.25 the weights are 0.75 for vertex 2 and 0.25 for vertex 3. At
  // the last vertex there is no successor, hence the other branch.
  if (t < n - 1) {
    const Point3d &a = points[k], &b = points[k + 1];
    const double f = t - k, g = k + 1 - t;
    out[0] = b.x * f + a.x * g, out[1] = b.y * f + a.y * g, out[2] = b.z * f + a.z * g;
  } else {
    out[0] = points[k].x, out[1] = points[k].y, out[2] = points[k].z;
  }
}

// Largest sampling steps for a surface, finer where its curves have more points. A curve of 7
// points gives 1 / (7 / 3), about 0.43. Spline surfaces keep the default of 0.5, and
// FindStartParam shortens that by their knot borders.
void SampleStepLimits(const SurfaceData* s, double* du_max, double* dv_max) {
  GI_CHECK(s, "zero ptr");
  *du_max = *dv_max = 0.5;
  if (!s) return;
  auto thirds = [](const CurveRecord* c) { return c ? c->count / 3.0 : 1.0; };
  switch (s->kind) {
    case kSurfRuled:
      *du_max = 1.0 / std::max(thirds(s->h.ruled.first), thirds(s->h.ruled.second));
      *dv_max = 1.0;
      break;
    case kSurfRevolution:
      *du_max = 1.0 / thirds(s->h.revolution.curve);
      *dv_max = 0.25;
      break;
    case kSurfSweep:
      *du_max = 1.0 / thirds(s->h.sweep.curves[0]);
      *dv_max = 1.0 / thirds(s->h.sweep.curves[1]);
      break;
    default:
      break;
  }
}

// Samples the whole parameter rectangle and returns the sample nearest to P as a seed, not as a
// projection. A later sample wins a tie.
void FindStartParam(const SurfaceData* s, const double P[3], double* u, double* v) {
  double du_max, dv_max;
  SampleStepLimits(s, &du_max, &dv_max);
  double bu = 0, bv = 0, best = dist_to(s, 0, 0, P);
  for (double a = 0;;) {
    // Makes the last sample fall exactly on the end of the range, which the equality test below
    // needs to stop.
    a = std::min(a, s->u_range);
    for (double b = 0;;) {
      b = std::min(b, s->v_range);
      const double d = dist_to(s, a, b, P);
      if (d <= best) best = d, bu = a, bv = b;
      // At most a third of the distance between the borders around b. A step that is not positive
      // ends the loop, which would otherwise not advance.
      const double step = std::min(dv_max, (NextDiscontinuityV(s, b) - PrevDiscontinuityV(s, b)) / 3);
      if (b == s->v_range || !(step > 0)) break;
      b += step;
    }
    const double step = std::min(du_max, (NextDiscontinuityU(s, a) - PrevDiscontinuityU(s, a)) / 3);
    if (a == s->u_range || !(step > 0)) break;
    a += step;
  }
  *u = bu;
  *v = bv;
}

// Projects the polyline point at t from the seed, then from a searched one if that fails. The
// result is the kernel's status, with 0 for failure.
int ProjectPolyPoint(const SurfaceData* s, const Point3d* points, int n, double t, double u0, double v0, double* u,
                     double* v) {
  GI_CHECK(s && points && u && v, "ProjectPolyPoint:zero ptr");
  if (!s || !points || !u || !v) return 0;
  GI_CHECK(0.0 <= t && t <= n - 1, "ProjectPolyPoint:invalid t");
  GI_CHECK(0.0 <= u0 && u0 <= s->u_range, "ProjectPolyPoint:invalid u");
  GI_CHECK(0.0 <= v0 && v0 <= s->v_range, "ProjectPolyPoint:invalid v");
  double P[3];
  PolylinePointAt(points, n, t, P);
  if (int r = ProjectPointToSurfaceUV(s, P, u0, v0, u, v)) return r;
  FindStartParam(s, P, &u0, &v0);
  return ProjectPointToSurfaceUV(s, P, u0, v0, u, v);
}

// Measures a parameter change in border intervals instead of raw units, so that the walk step
// adapts to the surface. With borders at whole numbers, going from 0.5 to 1.25 gives 0.5 + 0.25 =
// 0.75.
double ParamJump(const SurfaceData* s, double a, double b, int dir) {
  auto next = [&](double x) { return dir == 0 ? NextDiscontinuityU(s, x) : NextDiscontinuityV(s, x); };
  auto prev = [&](double x) { return dir == 0 ? PrevDiscontinuityU(s, x) : PrevDiscontinuityV(s, x); };
  const double nx = next(a), pv = prev(a), nx2 = next(nx), pv2 = prev(pv);
  // Beyond the second border either way the exact amount does not matter; 2.0 is well above the
  // limit that halves a step.
  if (b < pv2 || b > nx2) return 2.0;
  double inner, outer = 0, span = 0;
  if (b > nx) {
    inner = nx - a, outer = b - nx, span = nx2 - nx;
  } else if (b < pv) {
    inner = a - pv, outer = pv - b, span = pv - pv2;
  } else {
    inner = std::fabs(b - a);
  }
  double r = nx - pv > 0 ? inner / (nx - pv) : 0.0;
  if (span > 0) r += outer / span;
  return r;
}

// Probes a step and adapts it: halved and tried again above a jump of 0.2, doubled up to 1 when
// both jumps are below 0.1. From dt = 1, jumps of 0.5, 0.25 and 0.12 lead to 0.25. In ended, 1
// means the step was probed as returned, and 2 that it grew and the caller has to project again.
double ChooseWalkStep(double t, int n, double dt, const std::function<void(double, double*, double*)>& probe,
                      int* ended) {
  *ended = 0;
  for (int k = 0; k < kTries; ++k) {
    if (t + dt > n - 1) dt = n - 1 - t;
    const double before = dt;
    double ju = 0, jv = 0;
    probe(t + dt, &ju, &jv);
    // At the smallest step a large jump is accepted as it is, since further halving would not
    // remove it.
    if ((ju > 0.2 || jv > 0.2) && dt > kSmallestStep) dt *= 0.5;
    if (ju < 0.1 && jv < 0.1) dt = std::min(2 * dt, 1.0);
    if (std::fabs(dt - before) < kEps) {
      *ended = 1;
      return dt;
    }
    if (dt > before) {
      if (t + dt > n - 1) dt = n - 1 - t;
      *ended = 2;
      return dt;
    }
  }
  // Reached when all the tries were halved; ended is still 0.
  return 0.01;
}

// Walks along the polyline from t = 0, seeding each projection with the last accepted parameters,
// then refines and thins the nodes. The first node takes u0 and v0 unprojected, so they must
// already belong to the first point. With fewer than two distinct nodes the output is empty.
void ProjectPolyline(const SurfaceData* s, const Point3d* points, int n, double u0, double v0,
                     ProjectedPolyline& out) {
  out.clear();
  GI_CHECK(s, "ProjectPolyline:zero ptr");
  if (!s || !points || n < 1) return;
  GI_CHECK(0.0 <= u0 && u0 <= s->u_range, "ProjectPolyline:invalid u");
  GI_CHECK(0.0 <= v0 && v0 <= s->v_range, "ProjectPolyline:invalid u");
  std::vector<Node> nodes{{surface_point(s, u0, v0), u0, v0, 0.0}};
  double t = 0, dt = 1.0, up = u0, vp = v0;
  while (t < n - 1) {
    double u2 = up, v2 = vp;
    auto probe = [&](double tt, double* ju, double* jv) {
      ProjectPolyPoint(s, points, n, tt, up, vp, &u2, &v2);
      GI_CHECK(0.0 <= u2 && u2 <= s->u_range, "invalid u");
      GI_CHECK(0.0 <= v2 && v2 <= s->v_range, "invalid u");
      *ju = ParamJump(s, up, u2, 0);
      *jv = ParamJump(s, vp, v2, 1);
    };
    int ended = 0;
    dt = ChooseWalkStep(t, n, dt, probe, &ended);
    // A grown step is projected at its new length.
    if (ended == 2) ProjectPolyPoint(s, points, n, std::min(t + dt, double(n - 1)), up, vp, &u2, &v2);
    if (ended) GI_CHECK(kEps <= dt && dt <= 1.0, "invalid dt");
    // A step that reaches or passes a vertex is cut back to it, so that corners of the polyline
    // are projected: from t = 0.75 with dt = 0.5 the walk stops at 1. The parameters were found
    // for another t and are computed again.
    if (std::floor(t) != std::floor(t + dt)) {
      t = std::min(std::floor(t) + 1, double(n - 1));
      ProjectPolyPoint(s, points, n, t, up, vp, &u2, &v2);
    } else {
      t += dt;
    }
    GI_CHECK(nodes.back().t < t, "defect");
    // A step that leaves the parameters unchanged adds no node, as it would make a chord of zero
    // length.
    if (!(u2 == nodes.back().u && v2 == nodes.back().v)) nodes.push_back({surface_point(s, u2, v2), u2, v2, t});
    up = u2, vp = v2;
    if (!(dt > 0)) break;
  }
  if (nodes.size() >= 2)
    RefineProjectionNodes(nodes, zor::model::global_tolerance(),
                          [&](const Node& p, const Node& q) { return middle_node(s, points, n, p, q); });
  const Node* last = nullptr;
  for (const Node& nd : nodes) {
    // Compared with the last node kept, not the last one seen, so a slow drift is still recorded
    // once it exceeds kEps.
    if (last && std::fabs(nd.u - last->u) <= kEps && std::fabs(nd.v - last->v) <= kEps) continue;
    double p[3];
    nd.P.get(p);
    out.points.push_back({p[0], p[1], p[2]});
    out.u.push_back(nd.u);
    out.v.push_back(nd.v);
    last = &nd;
  }
  if (out.count() < 2) {
    out.clear();
    return;
  }
  SimplifyProjection(s, out, 0.1 * zor::model::global_tolerance(), 0.01);
}

// Projects the vertices from i0 to i1, both included. The output runs in that direction, so its
// first point belongs to i0 and to the seed u0, v0.
void ProjectPolylineRange(const SurfaceData* s, const Point3d* points, int i0, int i1, double u0, double v0,
                          ProjectedPolyline& out) {
  out.clear();
  GI_CHECK(s, "zero ptr");
  if (!s || !points) return;
  GI_CHECK(0.0 <= u0 && u0 <= s->u_range, "invalid u");
  GI_CHECK(0.0 <= v0 && v0 <= s->v_range, "invalid u");
  GI_CHECK(i0 != i1, "empty segment");
  if (i0 < i1) {
    ProjectPolyline(s, points + i0, i1 - i0 + 1, u0, v0, out);
    return;
  }
  // For i0 = 5 and i1 = 2 the copy holds vertices 2 to 5 and is reversed to 5, 4, 3, 2, because
  // ProjectPolyline walks only forwards.
  std::vector<Point3d> back(points + i1, points + i0 + 1);
  std::reverse(back.begin(), back.end());
  ProjectPolyline(s, back.data(), static_cast<int>(back.size()), u0, v0, out);
}

}  // namespace zor::modelling
