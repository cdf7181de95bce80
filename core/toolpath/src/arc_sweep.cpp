// Sweep, length and curve of an ARCSLP line.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolpath/program_lines.h"

namespace zor::toolpath {
namespace {

constexpr double kTinySweep = 1.0 / (1 << 23);

struct DrawnArc {
  Point3 end, centre;
  int plane = kPlaneXY;
  int direction = 1;
};

// End, centre, plane and direction as drawn: NC scale and lathe mapping,
// then the origin offset on end and centre.
DrawnArc drawn_arc(const AptProgram& p, const ProgramLine& line) {
  DrawnArc a{DrawnPoint(p, line), {line.i, line.j, line.k}, line.plane, line.direction};
  if (p.kindOfProgram == ProgramKind::Nc) {
    double s = p.nc.scale;
    Point3 c{line.i * s, line.j * s, line.k * s};
    if (p.nc.lathe()) {
      c = {c.z, p.nc.coor ? -c.x : c.x, 0.0};
      a.plane = kPlaneXY;
      if (!p.nc.coor) a.direction = -a.direction;
    }
    a.centre = {c.x + p.origin.x, c.y + p.origin.y, c.z + p.origin.z};
    return a;
  }
  a.centre = {a.centre.x + p.origin.x, a.centre.y + p.origin.y, a.centre.z + p.origin.z};
  return a;
}

// (u, v, w) of a point in the plane's pair: XY (x, y), ZX (x, z), YZ (y, z).
struct Uvw {
  double u, v, w;
};
Uvw to_uvw(int plane, Point3 q) {
  switch (plane) {
    case kPlaneZX: return {q.x, q.z, q.y};
    case kPlaneYZ: return {q.y, q.z, q.x};
    default: return {q.x, q.y, q.z};
  }
}
Point3 from_uvw(int plane, Uvw q) {
  switch (plane) {
    case kPlaneZX: return {q.u, q.w, q.v};
    case kPlaneYZ: return {q.w, q.u, q.v};
    default: return {q.u, q.v, q.w};
  }
}

// Composite cubic Bezier control points of the arc, rotating by -sweep.
void build_curve(int plane, Uvw s, Uvw e, Uvw c, double sweep, RunEntity* curve) {
  curve->form = EntityForm::Curve;
  curve->points.clear();
  if (std::fabs(sweep) < kTinySweep) {
    Point3 q = from_uvw(plane, s);
    curve->points = {q, q};
    return;
  }
  int n = std::min(12, std::abs(static_cast<int>(sweep * 6.0 / std::numbers::pi)) + 1);
  double phi = -sweep / n;
  double a = std::fabs(phi);
  double k = std::copysign((std::sqrt(std::sin(a) * std::sin(a) + 6.0 * (1.0 - std::cos(a))) - std::sin(a)) / 3.0, phi);
  double cs = std::cos(phi), sn = std::sin(phi);
  double ru = s.u - c.u, rv = s.v - c.v;
  int steps = 3 * n;
  int step = 0;
  auto w_at = [&](int i) { return s.w + (e.w - s.w) * i / steps; };
  curve->points.push_back(from_uvw(plane, s));
  for (int part = 0; part < n; ++part) {
    double qu = ru * cs - rv * sn, qv = ru * sn + rv * cs;
    // Tangent handles: the radius vector turned a quarter turn, scaled by k.
    Uvw p1{c.u + ru - k * rv, c.v + rv + k * ru, w_at(++step)};
    Uvw p2{c.u + qu + k * qv, c.v + qv - k * qu, w_at(++step)};
    Uvw p3{c.u + qu, c.v + qv, w_at(++step)};
    curve->points.push_back(from_uvw(plane, p1));
    curve->points.push_back(from_uvw(plane, p2));
    curve->points.push_back(from_uvw(plane, p3));
    ru = qu;
    rv = qv;
  }
  curve->points.back() = from_uvw(plane, e);
}

}  // namespace

ArcResult ArcSweep(const AptProgram& p, const ProgramLine& line, Point3 start, RunEntity* curve) {
  DrawnArc arc = drawn_arc(p, line);
  Uvw s = to_uvw(arc.plane, start), e = to_uvw(arc.plane, arc.end), c = to_uvw(arc.plane, arc.centre);
  double a = std::fabs(std::atan2(e.v - c.v, e.u - c.u) - std::atan2(s.v - c.v, s.u - c.u));
  if (a < 0.001) a = 0.0;
  // +1 turns clockwise: a positive sweep is a clockwise (negative) rotation.
  double candidates[2] = {arc.direction * a, arc.direction * (2.0 * std::numbers::pi - a)};
  double best = candidates[0], best_distance = 0.0;
  for (int n = 0; n < 2; ++n) {
    double turn = -candidates[n];
    double ru = s.u - c.u, rv = s.v - c.v;
    double u = c.u + ru * std::cos(turn) - rv * std::sin(turn);
    double v = c.v + ru * std::sin(turn) + rv * std::cos(turn);
    double d = std::hypot(u - e.u, v - e.v);
    if (n == 0 || d < best_distance) {
      best = candidates[n];
      best_distance = d;
    }
  }
  ArcResult r;
  r.sweep = best;
  r.length = std::fabs(best) * std::hypot(s.u - c.u, s.v - c.v);
  if (curve != nullptr) build_curve(arc.plane, s, e, c, best, curve);
  return r;
}

}  // namespace zor::toolpath
