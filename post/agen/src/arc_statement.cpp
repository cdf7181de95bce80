#include "arc_statement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uvpost/toolpath_technology.h"

namespace agen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Three points lie in a plane of the machine when their third coordinates
// agree this closely (the toolpath file keeps eight digits).
constexpr double kFlat = 1e-5;
// An arc record's ends may lie this far off its circle.
constexpr double kOnCircle = 1e-3;

// A point's coordinates in a plane's axis pair (u, v) and across it (w).
struct InPlane {
  double u, v, w;
};

InPlane in_plane(ArcPlane p, const Point3& q) {
  switch (p) {
    case ArcPlane::ZX: return {q.z, q.x, q.y};
    case ArcPlane::YZ: return {q.y, q.z, q.x};
    default: return {q.x, q.y, q.z};
  }
}

Point3 from_plane(ArcPlane p, double u, double v, double w) {
  switch (p) {
    case ArcPlane::ZX: return {v, w, u};
    case ArcPlane::YZ: return {w, u, v};
    default: return {u, v, w};
  }
}

const char* plane_name(ArcPlane p) {
  switch (p) {
    case ArcPlane::ZX: return "ZX";
    case ArcPlane::YZ: return "YZ";
    default: return "XY";
  }
}

// One ARCSLP from start to end about the centre (u, v) of the plane.
std::string arc_to(ArcPlane plane, bool clockwise, const Point3& end, double cu, double cv) {
  AptArc arc;
  arc.plane = plane;
  arc.clockwise = clockwise;
  arc.end = end;
  const InPlane e = in_plane(plane, end);
  arc.centre = from_plane(plane, cu, cv, e.w);
  arc.radius = std::hypot(e.u - cu, e.v - cv);
  return ArcStatement(arc);
}

// The arc in a plane of the machine, as one statement or two half circles.
std::string plane_arc(ArcPlane plane, bool clockwise, const Point3& start, const Point3& end, double cu,
                      double cv) {
  const InPlane s = in_plane(plane, start), e = in_plane(plane, end);
  if (std::hypot(e.u - s.u, e.v - s.v) >= kSamePoint) return arc_to(plane, clockwise, end, cu, cv);
  const Point3 half = from_plane(plane, 2 * cu - s.u, 2 * cv - s.v, (s.w + e.w) / 2);
  return arc_to(plane, clockwise, half, cu, cv) + arc_to(plane, clockwise, end, cu, cv);
}

Point3 sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// An arc in a plane the machine's arcs do not take: straight moves that
// stay within kChordTolerance of it. false when the points give no circle.
bool chord_moves(const Point3& a, const Point3& b, const Point3& c, std::string* out) {
  const Point3 u = sub(b, a), v = sub(c, a), w = cross(u, v);
  const double ww = dot(w, w);
  if (ww < 1e-18) return false;
  const Point3 vw = cross(v, w), wu = cross(w, u);
  const double uu = dot(u, u), vv = dot(v, v);
  const Point3 centre{a.x + (uu * vw.x + vv * wu.x) / (2 * ww), a.y + (uu * vw.y + vv * wu.y) / (2 * ww),
                      a.z + (uu * vw.z + vv * wu.z) / (2 * ww)};
  const Point3 ra = sub(a, centre);
  const double r = std::sqrt(dot(ra, ra));
  // a, b, c run counter-clockwise about w: angles from a in that sense.
  const double wl = std::sqrt(ww);
  const Point3 e1{ra.x / r, ra.y / r, ra.z / r};
  const Point3 n{w.x / wl, w.y / wl, w.z / wl};
  const Point3 e2 = cross(n, e1);
  const Point3 rc = sub(c, centre);
  double total = std::atan2(dot(rc, e2), dot(rc, e1));
  if (total <= 0) total += 2 * kPi;
  const double step = r > kChordTolerance ? 2 * std::acos(1 - kChordTolerance / r) : kPi / 2;
  const int count = std::max(1, static_cast<int>(std::ceil(total / std::min(step, kPi / 2))));
  for (int i = 1; i < count; ++i) {
    const double t = total * i / count, cs = std::cos(t) * r, sn = std::sin(t) * r;
    *out += "GOTO/ " +
            point_text({centre.x + cs * e1.x + sn * e2.x, centre.y + cs * e1.y + sn * e2.y,
                        centre.z + cs * e1.z + sn * e2.z}) +
            "\n";
  }
  *out += "GOTO/ " + point_text(c) + "\n";
  return true;
}

}  // namespace

std::string apt_number(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string point_text(const Point3& p) { return apt_number(p.x) + ", " + apt_number(p.y) + ", " + apt_number(p.z); }

std::string ArcStatement(const AptArc& arc) {
  const InPlane c = in_plane(arc.plane, arc.centre);
  return std::string("ARCSLP/") + plane_name(arc.plane) + "," + (arc.clockwise ? "CLW" : "CCLW") + ", " +
         point_text(arc.end) + ", " + apt_number(c.u) + ", " + apt_number(c.v) + ", " + apt_number(arc.radius) +
         "\n";
}

bool ArcThroughPoints(const Point3& start, const Point3& mid, const Point3& end, std::string* statements) {
  for (ArcPlane plane : {ArcPlane::XY, ArcPlane::ZX, ArcPlane::YZ}) {
    const InPlane s = in_plane(plane, start), m = in_plane(plane, mid), e = in_plane(plane, end);
    if (std::fabs(s.w - m.w) >= kFlat || std::fabs(m.w - e.w) >= kFlat) continue;
    double cu = 0, cv = 0, r = 0;
    int direction = 0;
    if (!uvpost::CircleThrough3Points(s.u, s.v, m.u, m.v, e.u, e.v, &cu, &cv, &r, &direction)) return false;
    *statements += plane_arc(plane, direction < 0, start, end, cu, cv);
    return true;
  }
  return chord_moves(start, mid, end, statements);
}

bool ArcAboutCentre(const Point3& start, const Point3& end, double cx, double cy, double r, bool clockwise,
                    std::string* statements) {
  if (std::fabs(std::hypot(start.x - cx, start.y - cy) - r) > kOnCircle ||
      std::fabs(std::hypot(end.x - cx, end.y - cy) - r) > kOnCircle)
    return false;
  *statements += plane_arc(ArcPlane::XY, clockwise, start, end, cx, cy);
  return true;
}

}  // namespace agen
