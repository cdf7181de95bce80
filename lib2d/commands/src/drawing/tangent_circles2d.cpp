// The circles tangent to three points, lines or arcs. Every object states
// its tangency as an equation in the candidate's centre X and radius r: a
// line n·X − d = ±r, a point or circle |X − c|² = (r ± rc)². Lines are
// linear already and two circle equations differ by a linear one, so two
// linear equations leave a line of solutions in (x, y, r) on which one
// circle equation is a quadratic. Every sign combination is solved, a sign
// that only changes a zero radius once.
#include <cmath>

#include "lib2d/drawing_commands2d.h"
#include "lib2d/settings2d.h"
#include "../solvers/solver_math2d.h"

namespace {

using namespace zor2d::solver;

struct Object {
  int kind = 0;  // 0 point, 1 line, 2 arc
  Point2D a{}, b{};  // a line's ends
  Point2D s{}, m{}, e{};  // an arc's start, middle, end
  Point2D c{};  // centre (a point: the point)
  double r = 0;
  Point2D n{};  // a line's unit normal
  double d = 0; // n·X on the line
};

bool object_of(const Element2D* el, Object* o) {
  if (!el) return false;
  if (el->type == kElemMarker) {
    o->kind = 0, o->c = {el->start->x, el->start->y};
    return true;
  }
  if (el->type == kElemLine) {
    o->kind = 1, o->a = {el->start->x, el->start->y}, o->b = {el->end->x, el->end->y};
    const Point2D t = sub(o->b, o->a);
    const double l = len(t);
    if (l < kEps) return false;
    o->n = {-t.y / l, t.x / l};
    o->d = dot(o->n, o->a);
    return true;
  }
  if (el->type == kElemArc) {
    const ArcData2D& g = el->geom.arc;
    o->kind = 2, o->s = {el->start->x, el->start->y}, o->e = {el->end->x, el->end->y};
    o->m = {g.inner_x, g.inner_y}, o->c = {g.cx, g.cy}, o->r = g.r;
    return g.r >= kEps;
  }
  return false;
}

// One linear equation row · (x, y, r) = rhs.
struct Row {
  double v[3];
  double rhs;
};

// The linear row of an object with a sign, for a line; the circle terms
// of the squared equation |X|² − r² + bx·x + by·y + br·r + k = 0 for a
// point or circle.
struct Quad {
  double bx, by, br, k;
};
Quad quad_of(const Object& o, int sign) {
  const double rs = sign * o.r;
  return {-2 * o.c.x, -2 * o.c.y, -2 * rs, o.c.x * o.c.x + o.c.y * o.c.y - rs * rs};
}
Row line_row(const Object& o, int sign) { return {{o.n.x, o.n.y, -double(sign)}, o.d}; }
Row difference_row(const Quad& p, const Quad& q) {
  return {{p.bx - q.bx, p.by - q.by, p.br - q.br}, q.k - p.k};
}

double det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solutions (x, y, r) of two linear rows and the circle equation q.
int solve_rows_and_circle(const Row& p, const Row& q, const Quad& circle, double out[2][3]) {
  const double v[3] = {p.v[1] * q.v[2] - p.v[2] * q.v[1], p.v[2] * q.v[0] - p.v[0] * q.v[2],
                       p.v[0] * q.v[1] - p.v[1] * q.v[0]};
  const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (vv < 1e-24) return 0;
  // The point of the solution line nearest the origin: u0 = A^T (A A^T)^-1 b.
  const double pp = p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2];
  const double pq = p.v[0] * q.v[0] + p.v[1] * q.v[1] + p.v[2] * q.v[2];
  const double qq = q.v[0] * q.v[0] + q.v[1] * q.v[1] + q.v[2] * q.v[2];
  const double det = pp * qq - pq * pq;
  const double l1 = (qq * p.rhs - pq * q.rhs) / det, l2 = (pp * q.rhs - pq * p.rhs) / det;
  double u0[3];
  for (int i = 0; i < 3; ++i) u0[i] = l1 * p.v[i] + l2 * q.v[i];
  // |X|² − r² + bx x + by y + br r + k along u0 + t v.
  const double a = v[0] * v[0] + v[1] * v[1] - v[2] * v[2];
  const double b = 2 * (u0[0] * v[0] + u0[1] * v[1] - u0[2] * v[2]) + circle.bx * v[0] + circle.by * v[1] +
                   circle.br * v[2];
  const double c = u0[0] * u0[0] + u0[1] * u0[1] - u0[2] * u0[2] + circle.bx * u0[0] + circle.by * u0[1] +
                   circle.br * u0[2] + circle.k;
  double t[2];
  const int n = solve_quadratic(a, b, c, t);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = u0[j] + t[i] * v[j];
  return n;
}

// The candidates (x, y, r) of one sign combination.
int solve_signs(const Object o[3], const int sign[3], double out[2][3]) {
  int lines[3], circles[3], nl = 0, nc = 0;
  for (int i = 0; i < 3; ++i) (o[i].kind == 1 ? lines[nl++] : circles[nc++]) = i;
  if (nc == 0) {
    Row r[3];
    for (int i = 0; i < 3; ++i) r[i] = line_row(o[i], sign[i]);
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = r[i].v[j];
    const double d = det3(m);
    if (std::fabs(d) < 1e-12) return 0;
    for (int k = 0; k < 3; ++k) {
      double mk[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? r[i].rhs : m[i][j];
      out[0][k] = det3(mk) / d;
    }
    return 1;
  }
  Row rows[2];
  int nr = 0;
  for (int i = 0; i < nl; ++i) rows[nr++] = line_row(o[lines[i]], sign[lines[i]]);
  const Quad first = quad_of(o[circles[0]], sign[circles[0]]);
  for (int i = 1; i < nc; ++i) rows[nr++] = difference_row(first, quad_of(o[circles[i]], sign[circles[i]]));
  return solve_rows_and_circle(rows[0], rows[1], first, out);
}

// The tangency equations of a candidate (x, y, r): a line's signed
// distance, a circle's squared distance, each 0 when it touches.
void residuals(const Object o[3], const int sign[3], const double u[3], double f[3], double jac[3][3]) {
  for (int i = 0; i < 3; ++i) {
    if (o[i].kind == 1) {
      f[i] = o[i].n.x * u[0] + o[i].n.y * u[1] - o[i].d - sign[i] * u[2];
      jac[i][0] = o[i].n.x, jac[i][1] = o[i].n.y, jac[i][2] = -sign[i];
    } else {
      const double dx = u[0] - o[i].c.x, dy = u[1] - o[i].c.y, rr = u[2] + sign[i] * o[i].r;
      f[i] = dx * dx + dy * dy - rr * rr;
      jac[i][0] = 2 * dx, jac[i][1] = 2 * dy, jac[i][2] = -2 * rr;
    }
  }
}

// The largest distance error of a candidate against its objects.
double touch_error(const Object o[3], const int sign[3], const double u[3]) {
  double worst = 0;
  for (int i = 0; i < 3; ++i) {
    const double off = o[i].kind == 1
                           ? std::fabs(o[i].n.x * u[0] + o[i].n.y * u[1] - o[i].d - sign[i] * u[2])
                           : std::fabs(std::hypot(u[0] - o[i].c.x, u[1] - o[i].c.y) - std::fabs(u[2] + sign[i] * o[i].r));
    worst = std::fmax(worst, off);
  }
  return worst;
}

// Newton steps on the three equations while they bring the candidate
// closer; false when it does not touch its objects after all (a root of
// a nearly degenerate quadratic). A circle touching a line at a given
// point is a double root, which the steps cannot sharpen: it is kept as
// found when close enough.
bool polish(const Object o[3], const int sign[3], double u[3]) {
  double error = touch_error(o, sign, u);
  for (int step = 0; step < 4 && error > 0; ++step) {
    double f[3], jac[3][3];
    residuals(o, sign, u, f, jac);
    const double d = det3(jac);
    if (std::fabs(d) < 1e-300) break;
    double next[3];
    for (int k = 0; k < 3; ++k) {
      double m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = j == k ? f[i] : jac[i][j];
      next[k] = u[k] - det3(m) / d;
    }
    const double next_error = touch_error(o, sign, next);
    if (!(next_error < error)) break;
    for (int k = 0; k < 3; ++k) u[k] = next[k];
    error = next_error;
  }
  const double scale = 1 + std::fabs(u[0]) + std::fabs(u[1]) + std::fabs(u[2]);
  return error <= 1e-6 * scale;
}

// The tangency point of the candidate circle (centre x, radius r) on an
// object; false when it has none (a circle concentric with the candidate).
bool touch_point(const Object& o, const Point2D& x, double r, Point2D* t) {
  if (o.kind == 0) {
    *t = o.c;
    return true;
  }
  if (o.kind == 1) {
    *t = along(x, o.n, o.d - dot(o.n, x));
    return true;
  }
  const Point2D v = sub(x, o.c);
  const double l = len(v);
  if (l < kEps) return false;
  const Point2D near = along(o.c, v, o.r / l), far = along(o.c, v, -o.r / l);
  *t = std::fabs(dist(near, x) - r) <= std::fabs(dist(far, x) - r) ? near : far;
  return true;
}

bool within(const Object& o, const Point2D& t) {
  if (o.kind == 1) return PointWithinSegment2D(o.a, o.b, t);
  if (o.kind == 2) return PointWithinArc2D(o.s, o.m, o.e, t);
  return true;
}

// Two coincident tangency points make the arc run from the first to the
// other through an invented middle point.
void mend_coincident(TangentCircle2D* k, double tol) {
  const bool c12 = near_both(k->p1, k->p2, tol), c13 = near_both(k->p1, k->p3, tol),
             c23 = near_both(k->p2, k->p3, tol);
  if (!c12 && !c13 && !c23) return;
  const Point2D second = dist(k->p1, k->p2) > kEps ? k->p2 : k->p3;
  k->p2 = second;
  k->p3 = ArcMidPoint2D(k->c, k->p1, second, k->r);
  k->flag = 1;
}

int solve_all(int unrestricted, const Element2D* const elements[3], bool mend, TangentCircles2D* out) {
  out->clear();
  Object o[3];
  for (int i = 0; i < 3; ++i)
    if (!object_of(elements[i], &o[i])) return 0;
  const double tol = get_Zor_epsilon_2d();
  for (int combo = 0; combo < 8; ++combo) {
    int sign[3];
    bool skip = false;
    for (int i = 0; i < 3; ++i) {
      sign[i] = (combo >> i) & 1 ? -1 : 1;
      if (sign[i] < 0 && o[i].kind == 0) skip = true;
    }
    if (skip) continue;
    double sol[2][3];
    const int n = solve_signs(o, sign, sol);
    for (int s = 0; s < n; ++s) {
      if (!polish(o, sign, sol[s])) continue;
      TangentCircle2D k;
      k.c = {sol[s][0], sol[s][1]}, k.r = sol[s][2];
      if (!(k.r >= tol) || !std::isfinite(k.c.x) || !std::isfinite(k.c.y)) continue;
      Point2D* t[3] = {&k.p1, &k.p2, &k.p3};
      bool ok = true;
      for (int i = 0; i < 3 && ok; ++i)
        ok = touch_point(o[i], k.c, k.r, t[i]) && (unrestricted || within(o[i], *t[i]));
      if (!ok) continue;
      if (mend) mend_coincident(&k, tol);
      out->insert(out->begin(), k);
    }
  }
  return 1;
}

bool kinds_are(const Element2D* const e[3], bool line0, bool line1, bool line2) {
  const bool want[3] = {line0, line1, line2};
  for (int i = 0; i < 3; ++i) {
    if (!e[i]) return false;
    const bool is_line = e[i]->type == kElemLine;
    const bool is_round = e[i]->type == kElemMarker || e[i]->type == kElemArc;
    if (want[i] ? !is_line : !is_round) return false;
  }
  return true;
}

}  // namespace

int CirclesTangent3Lines2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out) {
  if (!kinds_are(objects, true, true, true)) return out->clear(), 0;
  return solve_all(unrestricted, objects, false, out);
}

int CirclesTangent2Lines2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out) {
  if (!kinds_are(objects, true, true, false)) return out->clear(), 0;
  return solve_all(unrestricted, objects, true, out);
}

int CirclesTangent1Line2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out) {
  if (!kinds_are(objects, false, false, true)) return out->clear(), 0;
  return solve_all(unrestricted, objects, true, out);
}

int CirclesTangentNoLine2D(int unrestricted, const Element2D* const objects[3], TangentCircles2D* out) {
  if (!kinds_are(objects, false, false, false)) return out->clear(), 0;
  return solve_all(unrestricted, objects, true, out);
}

int ClassifyTangentTriple2D(const Element2D* slots[3], int index[3]) {
  int lines = 0, round = 0;
  for (int i = 0; i < 3; ++i) {
    index[i] = i;
    if (!slots[i]) return 0;
    const int t = slots[i]->type;
    if (t == kElemSpline || t == kElemCircle) return 0;
    (t == kElemLine ? lines : round)++;
  }
  auto move_to_third = [&](bool want_line) {
    for (int i = 0; i < 2; ++i) {
      if ((slots[i]->type == kElemLine) == want_line) {
        std::swap(slots[i], slots[2]);
        std::swap(index[i], index[2]);
        return;
      }
    }
  };
  if (lines == 3) return 2;
  if (lines == 0) return 5;
  if (lines == 2) {
    if (slots[2]->type == kElemLine) move_to_third(false);
    return 3;
  }
  if (slots[2]->type != kElemLine) move_to_third(true);
  return 4;
}

int SolveTangentTriple2D(int kind, int unrestricted, const Element2D* const slots[3], TangentCircles2D* out) {
  switch (kind) {
    case 2: return CirclesTangent3Lines2D(unrestricted, slots, out);
    case 3: return CirclesTangent2Lines2D(unrestricted, slots, out);
    case 4: return CirclesTangent1Line2D(unrestricted, slots, out);
    case 5: return CirclesTangentNoLine2D(unrestricted, slots, out);
    default: out->clear(); return 0;
  }
}
