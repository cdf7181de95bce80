// The candidates of the lead-in and lead-out constructions.
#include "lib2d/lead_geometry2d.h"

#include <algorithm>
#include <cmath>

#include "lib2d/geometry2d.h"
#include "../solvers/solver_math2d.h"

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kPi = 3.141592653589793;

using namespace zor2d::solver;

// Positive angles turn counter-clockwise: (1, 0) by 90 degrees gives (0, 1).
Point2D rotate(const Point2D& v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
Point2D dir(double angle) { return {std::cos(angle), std::sin(angle)}; }

LeadPart2D line(const Point2D& s, const Point2D& e) {
  return {kElemLine, s, {(s.x + e.x) / 2, (s.y + e.y) / 2}, e, {}, 0};
}

// The arc about c from s turning through `angle` radians (positive
// counter-clockwise).
LeadPart2D arc(const Point2D& c, const Point2D& s, double angle) {
  // The middle point, at half the angle, tells which way round the arc runs. With c = (0, 0), s =
  // (10, 0) and 90 degrees, m is about (7.07, 7.07) and e is (0, 10).
  const Point2D v = sub(s, c);
  return {kElemArc, s, add(c, rotate(v, angle / 2)), add(c, rotate(v, angle)), c, len(v)};
}

// Foot of q on the line through p along t.
Point2D foot(const Point2D& p, const Point2D& t, const Point2D& q) {
  Point2D f;
  pl(p.x, p.y, p.x + t.x, p.y + t.y, q.x, q.y, &f.x, &f.y);
  return f;
}

// Two candidates, each the other's mirror lead.
std::vector<LeadCandidate2D> paired(const std::vector<LeadPart2D> built[2]) {
  std::vector<LeadCandidate2D> out;
  for (int i = 0; i < 2; ++i) {
    LeadCandidate2D c;
    c.lead = built[i], c.partner = built[1 - i];
    // A side without a lead is dropped, but a kept candidate can still have an empty partner, so
    // users must test the partner before taking its front.
    if (!c.lead.empty()) out.push_back(c);
  }
  return out;
}

// Parts shorter than the tolerance are left out: they would make no
// element.
void push_line(std::vector<LeadPart2D>* v, const Point2D& s, const Point2D& e, double tol) {
  if (len(sub(e, s)) >= tol) v->push_back(line(s, e));
}

LeadCandidate2D single(const LeadPart2D& part) {
  LeadCandidate2D c;
  c.lead.push_back(part);
  return c;
}

}  // namespace

// The candidates are offered in list order. The sign of l only settles which line of a pair comes
// first, since both p + n*l and p - n*l are added. With n1 = (0, 1), w = (3, -5) and a = 10, l
// becomes -10 and the first line goes down, toward the cursor.
std::vector<LeadCandidate2D> lead_normal_lines(const LeadFrame2D& f, double a) {
  std::vector<LeadCandidate2D> out;
  if (a < f.tol) return out;
  const Point2D n1 = lead_normal(f.t1), n2 = lead_normal(f.t2);
  double l = a;
  if (dot(n1, f.w) < 0) l = -l;
  out.push_back(single(line(f.p, add(f.p, mul(n1, l)))));
  out.push_back(single(line(f.p, sub(f.p, mul(n1, l)))));
  if (dot(n2, f.w) > 0) l = -l;
  out.push_back(single(line(f.p, add(f.p, mul(n2, l)))));
  out.push_back(single(line(f.p, sub(f.p, mul(n2, l)))));
  return out;
}

std::vector<LeadCandidate2D> lead_inclined_lines(const LeadFrame2D& f, double a, double d) {
  std::vector<LeadCandidate2D> out;
  if (a < f.tol) return out;
  // The line is turned from its base direction by 90 - d degrees: d = 90 keeps it on the base, d =
  // 60 turns it 30 degrees to either side.
  const double g = (90 - d) * kDegree;
  const Point2D n1 = lead_normal(f.t1), n2 = lead_normal(f.t2);
  const Point2D bases[4] = {n1, mul(n1, -1), n2, mul(n2, -1)};
  double c = a;
  // i / 2 picks the base and the parity of i picks the turn, so i = 5 is n2 turned by -g. The
  // partner takes the opposite turn about the same base.
  for (int i = 0; i < 8; ++i) {
    const Point2D& b = bases[i / 2];
    // The sign of c is tested only where the bases pass to a new normal and holds for the next
    // four candidates.
    if (i == 0 && dot(n1, f.w) < 0) c = -c;
    if (i == 4 && dot(n2, f.w) > 0) c = -c;
    const double beta = std::atan2(b.y, b.x);
    const double turn = i % 2 == 0 ? g : -g;
    LeadCandidate2D cand = single(line(f.p, add(f.p, mul(dir(beta + turn), c))));
    cand.partner.push_back(line(f.p, add(f.p, mul(dir(beta - turn), c))));
    out.push_back(cand);
  }
  return out;
}

// One lead runs forward along t1 and the other backward along t2. For p = (0, 0), both tangents
// (1, 0) and b = 5, they end at (5, 0) and (-5, 0). The tangents are kept in the candidate because
// lead_tangent_normals builds on them.
std::vector<LeadCandidate2D> lead_tangent_lines(const LeadFrame2D& f, double b) {
  std::vector<LeadCandidate2D> out;
  if (b < f.tol) return out;
  LeadCandidate2D one = single(line(f.p, add(f.p, mul(f.t1, b))));
  one.partner.push_back(line(f.p, sub(f.p, mul(f.t2, b))));
  one.t = f.t1, one.t_partner = f.t2;
  LeadCandidate2D two = single(line(f.p, sub(f.p, mul(f.t2, b))));
  two.partner.push_back(line(f.p, add(f.p, mul(f.t1, b))));
  two.t = f.t2, two.t_partner = f.t1;
  out.push_back(one);
  out.push_back(two);
  return out;
}

// Each line starts at distance a beside the accepted line and finishes at its far end e, so the
// two join there. With t = (1, 0), e = (5, 0) and a = 10 the starts are (5, -10), then (5, 10).
// The accepted lead must hold a part.
std::vector<LeadCandidate2D> lead_tangent_normals(const LeadCandidate2D& accepted, double a) {
  std::vector<LeadCandidate2D> out;
  const Point2D e = accepted.lead.front().e;
  const Point2D ep = accepted.partner.empty() ? e : accepted.partner.front().e;
  const Point2D side{accepted.t.y, -accepted.t.x}, side_p{accepted.t_partner.y, -accepted.t_partner.x};
  for (const double sign : {1.0, -1.0}) {
    LeadCandidate2D c = single(line(add(e, mul(side, sign * a)), e));
    if (!accepted.partner.empty()) c.partner.push_back(line(add(ep, mul(side_p, sign * a)), ep));
    out.push_back(c);
  }
  return out;
}

std::vector<LeadCandidate2D> lead_tangent_arcs(const LeadFrame2D& f, double r, double d) {
  std::vector<LeadCandidate2D> out;
  if (std::fabs(r) < kEps || std::fabs(d) < kEps) return out;
  const double turn = d * kDegree;
  const Point2D n1 = lead_normal(f.t1), n2 = lead_normal(f.t2);
  struct Row {
    Point2D centre;
    double sense;
    Point2D partner_centre;
    double partner_sense;
  };
  // The rows cover both sides of the contour and both turning senses; each partner uses the other
  // normal with the opposite sense. With p = (0, 0), both normals (0, 1), r = 10 and d = 90, the
  // first arc ends at (10, 10) and its partner at (-10, 10).
  const Row rows[4] = {{add(f.p, mul(n1, r)), 1, add(f.p, mul(n2, r)), -1},
                       {sub(f.p, mul(n1, r)), -1, sub(f.p, mul(n2, r)), 1},
                       {sub(f.p, mul(n2, r)), 1, sub(f.p, mul(n1, r)), -1},
                       {add(f.p, mul(n2, r)), -1, add(f.p, mul(n1, r)), 1}};
  for (const Row& row : rows) {
    LeadCandidate2D c = single(arc(row.centre, f.p, row.sense * turn));
    c.partner.push_back(arc(row.partner_centre, f.p, row.partner_sense * turn));
    out.push_back(c);
  }
  return out;
}

std::vector<LeadCandidate2D> lead_radial_lines(const LeadCandidate2D& accepted, double a) {
  std::vector<LeadCandidate2D> out;
  if (a < kEps) return out;
  auto radial = [a](const LeadPart2D& arc_part, double sign) {
    const Point2D e = arc_part.e;
    // c - e is as long as the radius, so the factor a / r makes the line a long. For c = (0, 10),
    // e = (10, 10) and a = 4 it starts at (6, 10) inside the arc, or at (14, 10) outside for the
    // negative sign.
    return line(add(e, mul(sub(arc_part.c, e), sign * a / arc_part.r)), e);
  };
  for (const double sign : {1.0, -1.0}) {
    LeadCandidate2D c = single(radial(accepted.lead.front(), sign));
    if (!accepted.partner.empty()) c.partner.push_back(radial(accepted.partner.front(), sign));
    out.push_back(c);
  }
  return out;
}

namespace {

// The first element toward a point: the line to the foot of `target` on the
// tangent through P, or the arc about `centre` through the angle.
bool first_toward(const LeadFrame2D& f, const Point2D& t, const Point2D& centre, double angle,
                  std::vector<LeadPart2D>* parts, Point2D* end) {
  *end = f.p;
  // An arc about the centre touches the tangent at P only when the centre lies square to it. With
  // p = (0, 0) and t = (1, 0), centre (0, 8) gives the arc, while (5, 8) gives a line to (5, 0).
  // When no part is made, *end stays at P and the callers go on from there.
  if (std::fabs(dot(sub(f.p, centre), t)) >= f.tol) {
    const Point2D ft = foot(f.p, t, centre);
    if (len(sub(ft, f.p)) >= kEps) parts->push_back(line(f.p, ft)), *end = ft;
  } else if (std::fabs(angle) >= kEps) {
    parts->push_back(arc(centre, f.p, angle));
    *end = parts->back().e;
  }
  return !parts->empty();
}

}  // namespace

std::vector<LeadCandidate2D> lead_arcs_to_point(const LeadFrame2D& f, const Point2D& q, double r, double d,
                                                double a) {
  std::vector<LeadCandidate2D> out;
  const double pq = len(sub(q, f.p));
  if (r < f.tol || pq < f.tol) return out;
  if (a < f.tol) a = r;
  // The point at distance r from P toward q serves as the centre for the first element.
  const Point2D k = add(f.p, mul(sub(q, f.p), r / pq));
  std::vector<LeadPart2D> built[2];
  const Point2D ts[2] = {f.t1, f.t2};
  for (int i = 0; i < 2; ++i) {
    Point2D e;
    first_toward(f, ts[i], k, (i == 0 ? d : -d) * kDegree, &built[i], &e);
    const double ke = len(sub(k, e));
    // From e the lead goes a toward k, then on to q. After an arc e is r away from k, so the
    // default a = r puts g on k itself. The test also keeps a / ke from dividing by nearly zero.
    const Point2D g = ke < f.tol ? k : add(e, mul(sub(k, e), a / ke));
    push_line(&built[i], e, g, f.tol);
    push_line(&built[i], g, q, f.tol);
  }
  return paired(built);
}

// Here q itself is the centre, so an arc has the radius |q - P|, and r only decides whether there
// are candidates at all. The last line runs from the first element's end to q.
std::vector<LeadCandidate2D> lead_to_point(const LeadFrame2D& f, const Point2D& q, double r, double d) {
  std::vector<LeadCandidate2D> out;
  if (r < kEps) return out;
  std::vector<LeadPart2D> built[2];
  const Point2D ts[2] = {f.t1, f.t2};
  for (int i = 0; i < 2; ++i) {
    Point2D e;
    first_toward(f, ts[i], q, (i == 0 ? d : -d) * kDegree, &built[i], &e);
    push_line(&built[i], e, q, f.tol);
  }
  return paired(built);
}

namespace {

// One candidate of kind 5 on the side of (t, n); false when no lead
// exists (message 815).
bool arc_tangent_lead(const LeadFrame2D& f, const Point2D& q, double a, double r, const Point2D& t, const Point2D& n,
                      double sign_limit, std::vector<LeadPart2D>* parts) {
  // k is the centre of a circle of radius r touching the contour at P, placed on the side of the
  // normal where q lies.
  Point2D k = sub(f.p, mul(n, r));
  if (dot(n, sub(q, f.p)) > 0) k = add(f.p, mul(n, r));
  const double kq = len(sub(k, q));
  if (kq + r < std::fabs(a)) return false;
  // b is the angle between q-to-k and the radius at which the arc must end for the next line to be
  // tangent to it and pass q at distance a. The clamp keeps the ratio within the domain of asin.
  const double b = std::asin(std::clamp((r - a) / kq, -1.0, 1.0)) + kPi / 2;
  const Point2D pk = sub(f.p, k), qk = sub(k, q);
  // The difference of two atan2 results can pass half a turn, so it is brought back to -pi..pi
  // before its sign and size are used.
  double tt = std::atan2(pk.y, pk.x) - std::atan2(qk.y, qk.x);
  while (tt > kPi) tt -= 2 * kPi;
  while (tt < -kPi) tt += 2 * kPi;
  // s is the sweep still needed from P. With P = (0, 0), k = (0, 5), q = (13, 5) and r = 5, tt is
  // 90 degrees. For a = 0, b is about 112.6 and the arc turns 22.6; for a = 5, b is 90, s is 0 and
  // a straight line to the foot of q replaces the arc.
  double s = b - std::fabs(tt);
  if (s <= 0 || std::fabs(b) <= kEps) {
    const Point2D st = foot(f.p, t, q);
    push_line(parts, f.p, st, kEps);
    if (a > f.tol) push_line(parts, st, q, kEps);
    return true;
  }
  // The limits -kEps and kEps make the two tangents turn opposite ways when tt is practically 0,
  // so the pair stays mirrored.
  if (tt < sign_limit) s = -s;
  parts->push_back(arc(k, f.p, s));
  const Point2D e = parts->back().e;
  // Moving q by a along the arc's end radius gives the end of the tangent line; the closing part
  // from there to q is then a long and square to it.
  const Point2D st = a > f.tol ? add(q, mul(sub(e, k), a / r)) : q;
  push_line(parts, e, st, kEps);
  if (a > f.tol) push_line(parts, st, q, kEps);
  return true;
}

}  // namespace

std::vector<LeadCandidate2D> lead_arc_tangent_to_point(const LeadFrame2D& f, const Point2D& q, double a, double* r,
                                                       int* message) {
  std::vector<LeadCandidate2D> out;
  *message = 0;
  if (*r < f.tol) return out;
  const double d = len(sub(f.p, q));
  // The radius is cut to a third of the distance and handed back through r, where the caller sees
  // the change. With d = 12, a = 0 and r = 7, 12 < 14 gives r = 4.
  if (d + a < 2 * *r) {
    *message = 271;
    *r = d * 0.3333333333333333;
  }
  if (d < f.tol) return out;
  std::vector<LeadPart2D> built[2];
  const Point2D ts[2] = {f.t1, f.t2};
  const double limits[2] = {-kEps, kEps};
  for (int i = 0; i < 2; ++i) {
    // If either side has no lead, both are discarded, and 815 replaces a 271 set above.
    if (!arc_tangent_lead(f, q, a, *r, ts[i], lead_normal(ts[i]), limits[i], &built[i])) {
      *message = 815;
      return {};
    }
  }
  return paired(built);
}
