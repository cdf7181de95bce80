// The geometric routines of the MIL constructions: oriented lines through
// points and at angles, parallels, intersections of lines and circles,
// and the circle of a radius between two lines.
#include <cmath>

#include "mil_reader.h"

namespace zor2d::mil {

double LineAngle(const Ln& l) { return std::atan2(-l.nx, l.ny); }

Ln LineThrough(const Pt& a, const Pt& b, int* code) {
  const double d = std::hypot(b.x - a.x, b.y - a.y);
  if (!a.valid || !b.valid) return {};
  if (d <= kTol) {
    if (code) *code = kErrSamePoints;
    return {};
  }
  Ln l{-(b.y - a.y) / d, (b.x - a.x) / d, 0, true};
  l.c = l.nx * a.x + l.ny * a.y;
  return l;
}

Ln LineAtAngle(const Pt& p, double radians) {
  if (!p.valid) return {};
  Ln l{-std::sin(radians), std::cos(radians), 0, true};
  l.c = l.nx * p.x + l.ny * p.y;
  return l;
}

Ln LineOffset(const Ln& l, double distance, int side) {
  if (!l.valid) return {};
  return {l.nx, l.ny, l.c + side * distance, true};
}

Pt IntersectLines(const Ln& a, const Ln& b) {
  if (!a.valid || !b.valid) return {};
  const double d = a.nx * b.ny - b.nx * a.ny;
  if (std::fabs(d) <= kTol) return {};
  return {(a.c * b.ny - b.c * a.ny) / d, (a.nx * b.c - b.nx * a.c) / d, true};
}

Pt ProjectOnLine(const Pt& p, const Ln& l) {
  const double n2 = l.nx * l.nx + l.ny * l.ny;
  if (!p.valid || !l.valid || n2 <= kTol) return {};
  const double t = (l.nx * p.x + l.ny * p.y - l.c) / n2;
  return {p.x - t * l.nx, p.y - t * l.ny, true};
}

// Choice +1 is the crossing later along the line's direction.
Pt CrossLineCircle(const Ln& l, const Cr& c, int choice, int* code) {
  if (!l.valid || !c.valid) return {};
  const double n2 = l.nx * l.nx + l.ny * l.ny;
  if (n2 <= kTol) return {};
  const double len = std::sqrt(n2);
  const double t = std::fabs(l.nx * c.cx + l.ny * c.cy - l.c) / len;
  double h = 0;
  if (std::fabs(t - c.r) >= kTol) {
    if (c.r * c.r - t * t < 0) {
      if (code) *code = kErrLineCircle;
      return {};
    }
    h = std::sqrt(c.r * c.r - t * t);
  }
  const Pt foot = ProjectOnLine({c.cx, c.cy, true}, l);
  return {foot.x + choice * h * l.ny / len, foot.y - choice * h * l.nx / len, true};
}

// Choice +1 is the crossing left of the way from the first centre to the second.
Pt IntersectCircles(const Cr& a, const Cr& b, int choice) {
  if (!a.valid || !b.valid) return {};
  const double dx = b.cx - a.cx, dy = b.cy - a.cy;
  const double d = std::hypot(dx, dy);
  if (d <= kTol) return {};
  const double t = (a.r * a.r + d * d - b.r * b.r) / (2 * d);
  const double h2 = a.r * a.r - t * t;
  double h = 0;
  if (std::fabs(h2) >= kTol) {
    if (h2 < 0) return {};
    h = std::sqrt(h2);
  }
  if (std::fabs(a.r + b.r - d) < kTol) choice = 0;
  const double ux = dx / d, uy = dy / d;
  return {a.cx + t * ux - choice * h * uy, a.cy + t * uy + choice * h * ux, true};
}

// Side −1 puts the centre left of a line's direction, +1 right.
Cr CircleTouchingLines(const Ln& a, const Ln& b, double r, int side1, int side2, int* code) {
  if (!a.valid || !b.valid) return {};
  const Ln oa{a.nx, a.ny, a.c - r * side1, true};
  const Ln ob{b.nx, b.ny, b.c - r * side2, true};
  const Pt c = IntersectLines(oa, ob);
  if (!c.valid) {
    if (code) *code = kErrParallel;
    return {};
  }
  return {c.x, c.y, r, true};
}

}  // namespace zor2d::mil
