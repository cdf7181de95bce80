// Circles of a MIL statement that touch three lines or circles: the
// drafting solver proposes every tangent circle, and the side letters and
// the modifier of the statement pick one of them.
#include <cmath>

#include "lib2d/drawing_commands2d.h"
#include "mil_reader.h"

namespace zor2d::mil {

namespace {

// A line or circle as a drafting element the solver reads: a line as its
// stretch between the coordinates −100 and 100, a circle as an arc all
// the way round from angle 0.
struct SolverElement {
  DetailPoint a{}, b{};
  Element2D e{};

  explicit SolverElement(const Ln& l) {
    e.type = kElemLine;
    if (std::fabs(l.nx) > kTol) {
      a.y = -100, b.y = 100;
      a.x = (l.c - l.ny * a.y) / l.nx, b.x = (l.c - l.ny * b.y) / l.nx;
    } else {
      a.x = -100, b.x = 100;
      a.y = (l.c - l.nx * a.x) / l.ny, b.y = (l.c - l.nx * b.x) / l.ny;
    }
    e.start = &a, e.end = &b;
  }
  explicit SolverElement(const Cr& c) {
    e.type = kElemArc;
    a.x = c.cx + c.r, a.y = c.cy;
    b.x = c.cx + c.r * std::cos(6.2769020148), b.y = c.cy + c.r * std::sin(6.2769020148);
    e.geom.arc = {c.cx - c.r, c.cy, c.cx, c.cy, c.r};
    e.start = &a, e.end = &b;
  }
};

int line_code(const Ln& l, double x, double y) {
  const double v = l.nx * x + l.ny * y - l.c;
  return v > kTol ? -1 : v < -kTol ? 1 : 0;
}

int circle_code(const Cr& c, double x, double y, double r) {
  const double d = std::hypot(x - c.cx, y - c.cy);
  if (std::fabs(d - (r + c.r)) < kTol) return -1;
  if (std::fabs(d - std::fabs(r - c.r)) < kTol) return 1;
  return 0;
}

}  // namespace

bool MilReader::circle_three_elements(unsigned set, const CircleItems& it, Cr* out) {
  Ln lines[3];
  Cr circles[3];
  for (int i = 0; i < it.nlines; ++i)
    if (!(lines[i] = line_of(it.lines[i])).valid || std::fabs(lines[i].nx) + std::fabs(lines[i].ny) <= kTol)
      return false;
  for (int i = 0; i < it.ncircles; ++i)
    if (!(circles[i] = circle_of(it.circles[i])).valid || circles[i].r <= kTol) return false;
  std::vector<SolverElement> described;
  described.reserve(3);
  for (int i = 0; i < it.nlines; ++i) described.emplace_back(lines[i]);
  for (int i = 0; i < it.ncircles; ++i) described.emplace_back(circles[i]);
  const Element2D* slots[3] = {&described[0].e, &described[1].e, &described[2].e};
  int index[3];
  TangentCircles2D found;
  if (!SolveTangentTriple2D(ClassifyTangentTriple2D(slots, index), 1, slots, &found)) return false;

  const bool same_normals = set == 3992 && std::fabs(lines[0].nx - lines[1].nx) <= kTol &&
                            std::fabs(lines[0].ny - lines[1].ny) <= kTol;
  const bool same_centres = set == 8072 && std::fabs(circles[0].cx - circles[1].cx) <= kTol &&
                            std::fabs(circles[0].cy - circles[1].cy) <= kTol;
  bool accepted = false;
  for (const TangentCircle2D& k : found) {
    const double x = k.c.x, y = k.c.y, r = k.r;
    bool ok = true;
    for (int i = 0; i < it.nlines && ok; ++i)
      ok = same_normals || line_code(lines[i], x, y) == it.sides[i];
    for (int i = 0; i < it.ncircles && ok; ++i)
      ok = same_centres || circle_code(circles[i], x, y, r) == it.sides[it.nlines + i];
    if (ok && (set == 3992 || set == 8072)) {
      const Ln& l = lines[0];
      const double along = (x - circles[0].cx) * l.ny - (y - circles[0].cy) * l.nx;
      ok = (along < -kTol ? -1 : 1) == it.modifier;
    }
    if (ok && set == 16256) {
      const double cross = (circles[1].cx - circles[0].cx) * (y - circles[0].cy) -
                           (circles[1].cy - circles[0].cy) * (x - circles[0].cx);
      ok = (cross > kTol ? 1 : cross < -kTol ? -1 : 0) == it.modifier;
    }
    if (ok) *out = {x, y, r, true}, accepted = true;
  }
  return accepted;
}

}  // namespace zor2d::mil
