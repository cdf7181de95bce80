// The sweep surface: the profile moves with the path and turns about the
// work plane's normal by the angle through which the path's tangent,
// projected into the work plane, has turned since the path's start. The
// path's spans are each cut into four and every patch is built from the
// points, derivatives and twists of the sweep at its corners.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/views.h"
#include "modelling/geomobj/geom_objects.h"
#include "modelling/profile_surfaces.h"

namespace zor::modelling {
namespace {

using geomobj::kEps;
using geomobj::Matrix4Obj;
using V3 = geomobj::PointObj;
constexpr double kDblEps = 2.220446049250313e-16;

using Points = std::vector<Point3d>;

V3 v3(const double p[3]) { return {p[0], p[1], p[2]}; }
V3 v3(const Point3d& p) { return {p.x, p.y, p.z}; }

// The work plane by its normal axis: 2 z (XY and any other view), 1 y
// (XZ), 0 x (YZ).
int normal_axis(int view) { return view == 1 ? 1 : view == 2 ? 0 : 2; }

double component(const V3& a, int axis) { return axis == 0 ? a.x : axis == 1 ? a.y : a.z; }

V3 project(V3 a, int axis) {
  if (axis == 0) a.x = 0;
  else if (axis == 1) a.y = 0;
  else a.z = 0;
  return a;
}

double plane_angle(const V3& a, const V3& b, int axis) {
  const double c = std::clamp(a.Dot(b) / (a.Length() * b.Length()), -1.0, 1.0);
  const double angle = std::acos(c);
  return component(a.Cross(b), axis) < 0 ? -angle : angle;
}

// The turn (c, s) about the normal axis with the translation t and the
// weight w (1 for points, 0 for derivatives) as a row-vector matrix.
Matrix4Obj plane_rotation(double c, double s, const V3& t, double w, int axis) {
  if (axis == 2) return Matrix4Obj({c, s, 0, 0, -s, c, 0, 0, 0, 0, w, 0, t.x, t.y, t.z, w});
  if (axis == 1) return Matrix4Obj({c, 0, -s, 0, 0, w, 0, 0, s, 0, c, 0, t.x, t.y, t.z, w});
  return Matrix4Obj({w, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, t.x, t.y, t.z, w});
}

enum Kind { kPoint = 0, kAlongProfile = 1, kAlongPath = 2, kTwist = 3 };

class Sweep {
 public:
  Sweep(const Points& P, const Points& R, int axis) : P_(P), R_(R), axis_(axis) {
    const int spans = (static_cast<int>(R.size()) - 1) / 3;
    t0_ = {1, 0, 0};
    for (int k = 0; k < spans - 1; ++k) {
      const V3 d = project((v3(R[3 * k + 1]) - v3(R[3 * k])) * 3.0, axis);
      if (d.Length() >= kEps) {
        t0_ = d;
        break;
      }
    }
    last_ = t0_;
  }

  // SweepEval: the surface point or derivative of the patch of profile
  // span j and path span i at the local parameters (a, b).
  V3 eval(int j, int i, Kind kind, double a, double b) {
    double Rb[3], R1[3], R2[3];
    bezier_point_d2(b, &R_[i], Rb, R1, R2);
    V3 T = project(v3(R1), axis_);
    if (T.Length() < kEps) T = last_;
    else last_ = T;
    const double theta = plane_angle(t0_, T, axis_);
    Matrix4Obj M;
    if (kind == kPoint || kind == kAlongProfile) {
      M = plane_rotation(std::cos(theta), std::sin(theta), v3(Rb), 1, axis_);
    } else {
      V3 ref = t0_;
      double c = std::cos(theta), s = std::sin(theta);
      const bool flat = std::fabs(theta) <= kDblEps || std::fabs(theta - M_PI) <= kDblEps;
      if (flat) {
        // sin is 0 there: measure from T0 turned by -π/4 and turn back.
        ref = t0_.Transform(plane_rotation(std::cos(-M_PI / 4), std::sin(-M_PI / 4), {}, 1, axis_));
        c = std::cos(M_PI / 4);
        s = std::sin(M_PI / 4);
      }
      const V3 dT = project(v3(R2), axis_);
      const double lr = ref.Length(), lt = T.Length();
      const double dc = ref.Dot(dT) / (lr * lt) - dT.Dot(T) * T.Dot(ref) / (lr * lt * lt * lt);
      const double ds = -(c / s) * dc;
      M = plane_rotation(dc, ds, v3(R1), 0, axis_);
      if (flat) M = plane_rotation(std::cos(-M_PI / 4), std::sin(-M_PI / 4), {}, 1, axis_).Product(M);
    }
    V3 q[4];
    for (int k = 0; k < 4; ++k) q[k] = v3(P_[j + k]).Transform(M);
    const double u = 1 - a;
    if (kind == kPoint || kind == kAlongPath)
      return q[0] * (u * u * u) + q[1] * (3 * a * u * u) + q[2] * (3 * a * a * u) + q[3] * (a * a * a);
    return ((q[1] - q[0]) * (u * u) + (q[2] - q[1]) * (2 * a * u) + (q[3] - q[2]) * (a * a)) * 3.0;
  }

 private:
  const Points& P_;
  const Points& R_;
  int axis_;
  V3 t0_, last_;
};

Point3d pt(V3 v) { return {v.x, v.y, v.z}; }

// SweepControlNet: P and R translated by -R[0], one bicubic patch per
// (path span, profile span); along the path a patch takes its start
// derivative's direction from the end of the previous path span.
void sweep_control_net(Points& net, Points P, Points R, int axis) {
  const V3 r0 = v3(R[0]);
  for (auto* pts : {&P, &R})
    for (Point3d& p : *pts) p = pt(v3(p) - r0);
  const int nP = static_cast<int>(P.size()), nR = static_cast<int>(R.size());
  Sweep sw(P, R, axis);
  auto N = [&net, nR](int row, int col) -> Point3d& { return net[static_cast<size_t>(row) * nR + col]; };
  for (int i = 0; i < nR - 1; i += 3)
    for (int j = 0; j < nP - 1; j += 3) {
      V3 S[2][2], Sa[2][2], Sb[2][2], Sab[2][2];
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
          S[a][b] = sw.eval(j, i, kPoint, a, b);
          Sa[a][b] = sw.eval(j, i, kAlongProfile, a, b);
          Sb[a][b] = sw.eval(j, i, kAlongPath, a, b);
          Sab[a][b] = sw.eval(j, i, kTwist, a, b);
        }
      if (i > 0)
        for (int a = 0; a < 2; ++a) {
          const V3 prev = sw.eval(j, i - 3, kAlongPath, a, 1);
          const double lp = prev.Length();
          if (lp >= kEps) Sb[a][0] = prev * (Sb[a][0].Length() / lp);
        }
      auto put = [&](int r, int c, V3 v) { N(j + r, i + c) = pt(v); };
      put(0, 0, S[0][0]), put(0, 3, S[0][1]), put(3, 0, S[1][0]), put(3, 3, S[1][1]);
      put(1, 0, S[0][0] + Sa[0][0] * (1 / 3.0)), put(2, 0, S[1][0] - Sa[1][0] * (1 / 3.0));
      put(1, 3, S[0][1] + Sa[0][1] * (1 / 3.0)), put(2, 3, S[1][1] - Sa[1][1] * (1 / 3.0));
      put(0, 1, S[0][0] + Sb[0][0] * (1 / 3.0)), put(0, 2, S[0][1] - Sb[0][1] * (1 / 3.0));
      put(3, 1, S[1][0] + Sb[1][0] * (1 / 3.0)), put(3, 2, S[1][1] - Sb[1][1] * (1 / 3.0));
      auto g = [&](int r, int c) { return v3(N(j + r, i + c)); };
      put(1, 1, g(0, 1) + g(1, 0) - g(0, 0) + Sab[0][0] * (1 / 9.0));
      put(1, 2, g(0, 2) + g(1, 3) - g(0, 3) - Sab[0][1] * (1 / 9.0));
      put(2, 1, g(2, 0) + g(3, 1) - g(3, 0) - Sab[1][0] * (1 / 9.0));
      put(2, 2, g(2, 3) + g(3, 2) - g(3, 3) + Sab[1][1] * (1 / 9.0));
    }
  for (Point3d& p : net) p = pt(v3(p) + r0);
}

// Every span of the spline cut into four spans of equal parameter length.
Points refine_by_four(const CurveRecord* g) {
  Points r{g->points[0]};
  for (int s = 0; s + 3 < g->count; s += 3)
    for (int k = 0; k < 4; ++k) {
      double p0[3], d0[3], p1[3], d1[3];
      const double a = k * 0.25, b = (k + 1) * 0.25, h = 0.25 / 3;
      bezier_point_d1(a, &g->points[s], p0, d0);
      bezier_point_d1(b, &g->points[s], p1, d1);
      r.push_back({p0[0] + h * d0[0], p0[1] + h * d0[1], p0[2] + h * d0[2]});
      r.push_back({p1[0] - h * d1[0], p1[1] - h * d1[1], p1[2] - h * d1[2]});
      r.push_back({p1[0], p1[1], p1[2]});
    }
  return r;
}

}  // namespace
}  // namespace zor::modelling

using namespace zor::modelling;

extern "C" Obj3D* SweepSurface(Obj3D* profile, Obj3D* path) {
  return surface_of_two_splines(profile, path, false, 4, [](const CurveRecord& p, const CurveRecord& g) {
    const Points R = refine_by_four(&g);
    Points net(static_cast<size_t>(p.count) * R.size());
    sweep_control_net(net, Points(p.points, p.points + p.count), R, normal_axis(GetWorkView()));
    return bezier_net_surface(p.count, static_cast<int>(R.size()), net.data());
  });
}
