// The surface intersection against OpenCASCADE's GeomAPI_IntSS on a table
// of pairs: planes, a cylinder and a hemisphere, small closed loops on a
// 6 x 6 sheet, wavy sheets crossing in many branches, near-tangent pairs
// and a rational sheet with a double knot. Every vertex and every segment
// midpoint lies within the tolerance of both surfaces, every point of the
// reference lies within twice the tolerance of the traced curves, the
// curves make as many chains as the reference's, and no branch repeats
// another.
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "intersection_occt.h"
#include "model/eval_services.h"
#include "modelling/surface_intersection.h"

namespace {

using namespace intersection_test;
using zor::model::ToleranceScope;

class SurfaceIntersectionOcct : public zor::model::test::ModelTest {};

SplineNet plane_at(double x0, double y0, double z0, double ax, double ay, double az, double bx, double by,
                   double bz) {
  const double o[] = {x0, y0, z0}, a[] = {ax, ay, az}, b[] = {bx, by, bz};
  return plane(o, a, b);
}

// A bicubic sheet over [0, 6]^2 of 12 x 12 spans, flat at z = 0 but for
// one raised pole per dimple; a plane at z = kDimpleCut crosses each dimple
// in a closed loop of about the diameter asked for.
constexpr double kDimpleCut = 0.1;
SplineNet dimpled_sheet(const std::vector<std::array<double, 3>>& dimples) {  // pole i, pole j, diameter
  SplineNet n = wavy(12, 0, 0, 0, 0, 0);
  for (size_t k = 0; k < n.poles.size(); k += 3) n.poles[k] *= 0.5, n.poles[k + 1] *= 0.5;
  // Near its peak a uniform cubic basis function is 2/3 - t² + t³/2 (t in
  // knot spans); the poles lie 6/14 apart, about the span's length here.
  for (const auto& d : dimples) {
    const double t = d[2] / 2 / (6.0 / 14), basis = 2.0 / 3 - t * t + t * t * t / 2;
    n.poles[3 * (int(d[0]) * n.nv + int(d[1])) + 2] = kDimpleCut / (2.0 / 3 * basis);
  }
  return n;
}

// A rational bicubic sheet over [-2, 2]^2 with a double knot in u.
SplineNet rational_double_knot() {
  SplineNet n;
  n.du = n.dv = 3;
  n.nu = 6, n.nv = 5;
  n.ku = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
  n.kv = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  for (int i = 0; i < n.nu; ++i)
    for (int j = 0; j < n.nv; ++j) {
      const double x = -2 + 4.0 * i / (n.nu - 1), y = -2 + 4.0 * j / (n.nv - 1);
      n.add(x, y, 0.6 * std::sin(1.3 * x) * std::cos(0.9 * y) + 0.1 * x, 0.7 + 0.15 * ((i * 3 + j * 5) % 6));
    }
  return n;
}

double point_segment(const double* X, const double* a, const double* b) {
  double d[3], w[3];
  for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k], w[k] = X[k] - a[k];
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
  t = std::clamp(t, 0.0, 1.0);
  double s = 0;
  for (int k = 0; k < 3; ++k) s += (w[k] - t * d[k]) * (w[k] - t * d[k]);
  return std::sqrt(s);
}

// Number of chains that curves given by their end points make when ends
// within `gap` are joined (a closed curve is one chain by itself).
int chain_count(const std::vector<std::array<gp_Pnt, 2>>& ends, double gap) {
  const int n = int(ends.size());
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (const gp_Pnt& p : ends[i])
        for (const gp_Pnt& q : ends[j])
          if (p.Distance(q) < gap) parent[root(i)] = root(j);
  int count = 0;
  for (int i = 0; i < n; ++i) count += root(i) == i;
  return count;
}

double surface_distance(const gp_Pnt& P, const Handle(Geom_Surface) & s) {
  GeomAPI_ProjectPointOnSurf proj(P, s);
  return proj.NbPoints() > 0 ? proj.LowerDistance() : 1e9;
}

struct Pair {
  std::string name;
  SplineNet a, b;
  std::vector<double> tolerances;
  // The number of separate curves where the reference misses some (it
  // finds only the largest of the small loops), else -1: as many as the
  // reference's.
  int curves = -1;
  std::vector<double> loops;  // sizes across of the closed loops, smallest first
};

void check_pair(const Pair& k, double tol) {
  SCOPED_TRACE(k.name + " at " + std::to_string(tol));
  TraceCollector c;
  {
    ToleranceScope scope(tol);
    ASSERT_EQ(TraceSurfaceIntersection(make_surface(k.a), make_surface(k.b), c), 1);
  }
  Handle(Geom_BSplineSurface) sa = occt_surface(k.a), sb = occt_surface(k.b);
  GeomAPI_IntSS inter(sa, sb, 1e-7);
  ASSERT_TRUE(inter.IsDone());
  std::vector<Handle(Geom_Curve)> lines;
  for (int i = 1; i <= inter.NbLines(); ++i) lines.push_back(inter.Line(i));
  ASSERT_FALSE(lines.empty());
  ASSERT_FALSE(c.branches.empty());
  // On both surfaces: the vertices and the segments' midpoints.
  double worst_vertex = 0, worst_midpoint = 0;
  for (const TraceList* br : c.branches)
    for (const TracePoint* n = br->first; n; n = n->next) {
      const gp_Pnt P(n->P[0], n->P[1], n->P[2]);
      worst_vertex = std::max({worst_vertex, surface_distance(P, sa), surface_distance(P, sb)});
      if (!n->next) continue;
      const gp_Pnt M = P.Translated(gp_Vec(P, gp_Pnt(n->next->P[0], n->next->P[1], n->next->P[2])) * 0.5);
      worst_midpoint = std::max({worst_midpoint, surface_distance(M, sa), surface_distance(M, sb)});
    }
  EXPECT_LT(worst_vertex, tol);
  EXPECT_LT(worst_midpoint, tol);
  // The reference is covered.
  double worst_reference = 0;
  for (const auto& l : lines)
    for (int i = 0; i <= 200; ++i) {
      const gp_Pnt Q = l->Value(l->FirstParameter() + (l->LastParameter() - l->FirstParameter()) * i / 200);
      const double X[3] = {Q.X(), Q.Y(), Q.Z()};
      double best = 1e9;
      for (const TraceList* br : c.branches) {
        best = std::min(best, Q.Distance(gp_Pnt(br->first->P[0], br->first->P[1], br->first->P[2])));
        for (const TracePoint* n = br->first; n && n->next; n = n->next)
          best = std::min(best, point_segment(X, n->P, n->next->P));
      }
      worst_reference = std::max(worst_reference, best);
    }
  EXPECT_LT(worst_reference, 2 * tol);
  // No branch repeats a stretch of another (a spurious loop or a piece
  // traced twice): at most the points where two branches meet lie on both.
  for (size_t i = 0; i < c.branches.size(); ++i) {
    int shared = 0;
    for (const TracePoint* n = c.branches[i]->first; n; n = n->next)
      for (size_t j = 0; j < c.branches.size(); ++j) {
        if (j == i) continue;
        bool on = false;
        for (const TracePoint* m = c.branches[j]->first; m && m->next && !on; m = m->next)
          on = point_segment(n->P, m->P, m->next->P) < 0.1 * tol;
        shared += on;
      }
    EXPECT_LE(shared, 2) << "branch " << i << " of " << c.branches[i]->count << " points";
  }
  // As many separate curves as the reference's.
  std::vector<std::array<gp_Pnt, 2>> ours, theirs;
  for (const TraceList* br : c.branches)
    ours.push_back({gp_Pnt(br->first->P[0], br->first->P[1], br->first->P[2]),
                    gp_Pnt(br->last->P[0], br->last->P[1], br->last->P[2])});
  for (const auto& l : lines) theirs.push_back({l->Value(l->FirstParameter()), l->Value(l->LastParameter())});
  EXPECT_EQ(chain_count(ours, 2 * tol), k.curves >= 0 ? k.curves : chain_count(theirs, 2 * tol));
  // The closed loops, by their size across, where the case names them.
  std::vector<double> loops;
  for (const TraceList* br : c.branches) {
    if (br->count < 3 || !gp_Pnt(br->first->P[0], br->first->P[1], br->first->P[2])
                              .IsEqual(gp_Pnt(br->last->P[0], br->last->P[1], br->last->P[2]), 1e-12))
      continue;
    double across = 0;
    for (const TracePoint* p = br->first; p; p = p->next)
      for (const TracePoint* q = p->next; q; q = q->next)
        across = std::max(across, gp_Pnt(p->P[0], p->P[1], p->P[2]).Distance(gp_Pnt(q->P[0], q->P[1], q->P[2])));
    loops.push_back(across);
  }
  std::sort(loops.begin(), loops.end());
  if (!k.loops.empty()) {
    ASSERT_EQ(loops.size(), k.loops.size());
    for (size_t i = 0; i < loops.size(); ++i) EXPECT_NEAR(loops[i], k.loops[i], 0.05 * k.loops[i]);
  }
}

TEST_F(SurfaceIntersectionOcct, MatchesGeomApiIntSS) {
  const double tilt = std::tan(0.11 * 3.141592653589793 / 180);
  const std::vector<Pair> pairs = {
      {"plane x plane", plane_at(-2, -2, 0, 4, 0, 0, 0, 4, 0), plane_at(0.3, -3, -1, 0, 6, 0, 0, 0, 2), {0.01}, -1, {}},
      {"cylinder x plane", cylinder(1, -1, 1), plane_at(-2, -2, 0.2, 4, 0, 0, 0, 4, 0), {0.01}, -1, {}},
      {"hemisphere x plane", hemisphere(1), plane_at(-2, -2, 0.5, 4, 0, 0, 0, 4, 0), {0.01}, -1, {}},
      {"hemisphere x cylinder", hemisphere(1.5), cylinder(0.6, 0, 2), {0.01}, -1, {}},
      {"wavy x wavy", wavy(4, 2, 0.7, 0.5, 0, 0), wavy(4, 1.5, 0.4, 0.8, 1.0, 0.3), {0.01}, -1, {}},
      {"small loops on a 6 x 6 sheet",
       dimpled_sheet({{4, 4, 0.05}, {4, 10, 0.12}, {10, 4, 0.39}, {10, 10, 0.74}}),
       plane_at(0, 0, kDimpleCut, 6, 0, 0, 0, 6, 0),
       {0.01, 0.001},
       4,
       {0.05, 0.12, 0.39, 0.75}},
      {"many branches", wavy(6, 0.5, 2.5, 2.0, 0, 0), wavy(6, 0.5, 1.8, 2.7, 0.7, 0.05), {0.05, 0.01, 0.001}, -1, {}},
      {"planes 0.11 degrees apart", plane_at(-2, -2, 0, 4, 0, 0, 0, 4, 0),
       plane_at(-2, -2, -2.1 * tilt, 4, 0, 4 * tilt, 0, 4, 0), {0.01}, -1, {}},
      {"cylinder x plane near its side", cylinder(1, -1, 1), plane_at(0.995, -3, -1, 0, 6, 0, 0, 0, 2), {0.01}, -1, {}},
      {"rational, double knot x wavy", rational_double_knot(), wavy(4, 0.5, 1.1, 0.9, 0.3, 0), {0.01}, -1, {}},
  };
  for (const Pair& k : pairs)
    for (double tol : k.tolerances) check_pair(k, tol);
}

}  // namespace
