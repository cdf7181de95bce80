// Four-axis wire EDM: the leads of both guides, the bridge left on the
// first pass, the approach from the start point through the free region,
// and the work file in which the two guides move in turn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "edm4axis.h"
#include "platform/replace_file.h"

namespace zor2d {
namespace {

// Builds the wire path for the pass pairs and writes it as text. Edm4AxisGenerate sets fine
// tolerances, prepares the blank contour, has the pass functions fill the list and calls
// WriteEdm4AxisPath. For each pair that function makes entry and exit chains, on the first pair
// also marks the bridge and adds the approach, and then writes everything in order. The two guides
// are walked in step, so a change to one chain must keep its element count equal to the other's.
// run.pairs must be filled beforehand and is emptied at the end.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1.1920929e-7;

double acc() { return Edm4Accuracy(); }
double far_tol() { return Edm4Far(); }

// A lead or approach chain under construction: points with their role ids
// (1 ordinary, 2 a mode marker before the move, 3 a move in the free
// region, 0 the start point) and arcs.
struct Chain {
  // The chain owns its elements until take hands them over; whatever has not been taken goes with
  // the destructor.
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  bool failed = false;
  void point(double x, double y, int id) { add(x, y, id, 0, 0, 0, 0); }
  void arc(double x, double y, int id, int dir, double cx, double cy, double r) { add(x, y, id, dir, cx, cy, r); }
  void add(double x, double y, int id, int dir, double cx, double cy, double r) {
    // The first point gets kind 0, an arc 2 and a straight move 1. A failure is remembered in
    // failed, so callers can add a series of points and check once.
    if (AddBCntElement(&last, id, first ? (dir ? 2 : 1) : 0, dir, x, y, 0, cx, cy, r, 0, 0, 0, 0) != 0) {
      failed = true;
      return;
    }
    if (!first) first = last;
  }
  BCntElement* take() {
    BCntElement* f = first;
    first = last = nullptr;
    return f;
  }
  ~Chain() { FreeBCntElements(&first); }
};

// The lead chains of one pass pair.
struct Leads {
  // Owned here, so an early return while leads are being built or written still releases the
  // chains.
  BCntElement* inA = nullptr;
  BCntElement* inB = nullptr;
  BCntElement* outA = nullptr;
  BCntElement* outB = nullptr;
  ~Leads() {
    FreeBCntElements(&inA), FreeBCntElements(&inB), FreeBCntElements(&outA), FreeBCntElements(&outB);
  }
};

// The end of a pass where a lead attaches: side point P, contour point Q,
// tangent point T.
struct LeadEnd {
  double P[2], Q[2], T[2];
};

int finish(Chain& c, BCntElement** out) {
  // out is set on success alone; otherwise the elements stay with c and are freed with it.
  if (c.failed) return kEdm4NoMemory;
  if (c.first != c.last && NormalizeElements(c.first) != 0) return kEdm4Degenerate;
  *out = c.take();
  return 0;
}

double angle_of(double dx, double dy) { return std::atan2(dy, dx); }

int turn_sign(const LeadEnd& e) {
  // The sign tells which way an arc with its centre towards P must turn to run along the tangent.
  // With P (0, 1), Q (0, 0) and T (-1, 0) the cross product is -1 and the result 1, a
  // counterclockwise arc that reaches Q heading along +x.
  const double cross = (e.Q[0] - e.P[0]) * (e.T[1] - e.P[1]) - (e.Q[1] - e.P[1]) * (e.T[0] - e.P[0]);
  return cross > 0 ? -1 : 1;
}

int arc_leads(const Edm4Run& run, bool entry, double R, double angle, double LR, const LeadEnd ends[2],
              BCntElement* out[2]) {
  const double f = far_tol(), ta = acc();
  const double s = std::fabs(angle) * kPi / 180;
  double n[2][2], phi[2];
  for (int i = 0; i < 2; ++i) {
    const double dx = ends[i].P[0] - ends[i].Q[0], dy = ends[i].P[1] - ends[i].Q[1];
    const double d = std::hypot(dx, dy);
    if (d < ta) return kEdm4Degenerate;
    n[i][0] = dx / d, n[i][1] = dy / d;
    // n points from the contour to the arc centre, so phi, its opposite, is the angle of the
    // contour point as seen from that centre.
    phi[i] = angle_of(-dx, -dy);
  }
  // Sines and cosines are compared instead of angles, so directions a full turn apart count as
  // equal. Scaling by R makes the limit a distance.
  const bool differ = R * std::fabs(std::sin(phi[0]) - std::sin(phi[1])) >= 0.00005 ||
                      R * std::fabs(std::cos(phi[0]) - std::cos(phi[1])) >= 0.00005;
  // One decision covers both guides, because an arc lead on one and a straight lead on the other
  // would differ in element count.
  const bool straight = R < f || s < f || run.arcMode == 4 || (run.arcMode == 3 && differ);
  for (int i = 0; i < 2; ++i) {
    const LeadEnd& e = ends[i];
    Chain c;
    if (straight) {
      if (LR < f || e.P[0] > 1e9) {
        // Without a usable lead length the chain is just the contour point, and write_pass then
        // has no lead move to write.
        c.point(e.Q[0], e.Q[1], 1);
      } else if (entry) {
        c.point(e.Q[0] + LR * n[i][0], e.Q[1] + LR * n[i][1], 1);
        c.point(e.Q[0], e.Q[1], 2);
      } else {
        c.point(e.Q[0], e.Q[1], 1);
        c.point(e.Q[0] + LR * n[i][0], e.Q[1] + LR * n[i][1], 2);
      }
    } else {
      // Take an entry with Q (0, 0), n (0, 1), R = 2, 90 degrees and LR = 1. C is (0, 2), phi is
      // -90 degrees, sigma is 1 and V is -180 degrees, so the arc starts at K (-2, 2). The
      // straight part begins at I (-1, 2), on the radius from K towards the centre.
      const double C[2] = {e.Q[0] + R * n[i][0], e.Q[1] + R * n[i][1]};
      const int sigma = entry ? turn_sign(e) : -turn_sign(e);
      const double V = entry ? phi[i] - sigma * s : phi[i] + sigma * s;
      const double K[2] = {C[0] + R * std::cos(V), C[1] + R * std::sin(V)};
      const double I[2] = {K[0] + LR * (C[0] - K[0]) / R, K[1] + LR * (C[1] - K[1]) / R};
      if (entry) {
        if (LR > f) c.point(I[0], I[1], 1);
        // Id 2 asks for a marker before the move to K, which exists only when the straight part
        // does.
        c.point(K[0], K[1], LR > f ? 2 : 1);
        c.arc(e.Q[0], e.Q[1], 1, sigma, C[0], C[1], R);
      } else {
        c.point(e.Q[0], e.Q[1], 1);
        c.arc(K[0], K[1], 1, sigma, C[0], C[1], R);
        if (LR > f) c.point(I[0], I[1], 2);
      }
    }
    if (int r = finish(c, &out[i])) return r;
  }
  return 0;
}

// The tangent from the start circle (radius LR about A) to the lead circle
// (radius R about C); false when none fits.
bool tangent_points(const double A[2], const double C[2], double R, double LR, int sigma, bool external,
                    const double Q[2], double onStart[2], double onLead[2]) {
  double ux = C[0] - A[0], uy = C[1] - A[1];
  const double d = std::hypot(ux, uy);
  if (d < far_tol()) ux = 1, uy = 0;
  else ux /= d, uy /= d;
  // Each kind of tangent needs a minimum distance between the circles. The extra 0.1 keeps the
  // root below away from its limit, and d is above zero from here on.
  if (external ? d <= std::fabs(R - LR) + 0.1 : d <= R + LR + 0.1) return false;
  // c and k are the cosine and sine between the centre line and the direction to the touch points.
  // With R = 2, LR = 1 and centres 5 apart, an inner tangent has c = 0.6, k = 0.8 and a length of
  // 4.
  const double c = external ? (LR - R) / d : (R + LR) / d;
  const double k = std::sqrt(std::max(0.0, 1 - c * c)) * (external ? -sigma : sigma);
  const double vx = c * ux - k * uy, vy = c * uy + k * ux;
  onStart[0] = A[0] + LR * vx, onStart[1] = A[1] + LR * vy;
  // An outer tangent touches both circles on the same side, an inner one on opposite sides.
  const double m = external ? 1.0 : -1.0;
  onLead[0] = C[0] + m * R * vx, onLead[1] = C[1] + m * R * vy;
  const double sx = onLead[0] - onStart[0], sy = onLead[1] - onStart[1];
  if (std::hypot(sx, sy) <= 0.1 || std::hypot(Q[0] - onLead[0], Q[1] - onLead[1]) <= 0.1) return false;
  const double side = sx * (C[1] - onStart[1]) - sy * (C[0] - onStart[0]);
  // The lead centre must lie left of the tangent for a counterclockwise arc and right of it for a
  // clockwise one, or the wire would meet the arc against its direction.
  return sigma > 0 ? side > 0 : side < 0;
}

int tangent_leads(const Edm4Run& run, bool entry, double R, double LR, const LeadEnd ends[2], BCntElement* out[2]) {
  // The sign flips after each pair, so a pass that runs back enters from E and leaves towards S.
  const double* A = entry ? (run.passSign > 0 ? run.S : run.E) : (run.passSign > 0 ? run.E : run.S);
  double C[2][2], onStart[2][2], onLead[2][2];
  int sigma[2];
  for (int i = 0; i < 2; ++i) {
    const LeadEnd& e = ends[i];
    const double dx = e.P[0] - e.Q[0], dy = e.P[1] - e.Q[1], d = std::hypot(dx, dy);
    if (d < acc()) return kEdm4Degenerate;
    C[i][0] = e.Q[0] + R * dx / d, C[i][1] = e.Q[1] + R * dy / d;
    sigma[i] = turn_sign(e);
  }
  bool ok = false;
  // Both guides must accept the same kind of tangent, so one failure sends the pair on to the
  // inner kind.
  for (bool external : {true, false}) {
    ok = true;
    for (int i = 0; i < 2 && ok; ++i)
      ok = tangent_points(A, C[i], R, LR, sigma[i], external, ends[i].Q, onStart[i], onLead[i]);
    if (ok) break;
  }
  // When neither kind fits both guides, plain arc leads of 30 degrees take their place.
  if (!ok) return arc_leads(run, entry, R, entry ? -30 : 30, LR, ends, out);
  for (int i = 0; i < 2; ++i) {
    Chain c;
    if (entry) {
      c.point(A[0], A[1], 1);
      c.point(onStart[i][0], onStart[i][1], 2);
      c.point(onLead[i][0], onLead[i][1], 1);
      c.arc(ends[i].Q[0], ends[i].Q[1], 1, sigma[i], C[i][0], C[i][1], R);
    } else {
      c.point(ends[i].Q[0], ends[i].Q[1], 1);
      c.arc(onLead[i][0], onLead[i][1], 1, -sigma[i], C[i][0], C[i][1], R);
      c.point(onStart[i][0], onStart[i][1], 1);
      c.point(A[0], A[1], 2);
    }
    if (int r = finish(c, &out[i])) return r;
  }
  return 0;
}

LeadEnd end_of(const Edm4Pass& p, bool entry) {
  const BCntElement* q = entry ? p.contour->first : LastElement(p.contour->first);
  LeadEnd e;
  std::copy(entry ? p.pIn : p.pOut, (entry ? p.pIn : p.pOut) + 2, e.P);
  std::copy(entry ? p.tIn : p.tOut, (entry ? p.tIn : p.tOut) + 2, e.T);
  e.Q[0] = q->x, e.Q[1] = q->y;
  return e;
}

int pass_leads(const Edm4Run& run, Edm4PassPair& pair, const Edm4Values& v, Leads* leads) {
  for (Edm4Pass* p : {&pair.a, &pair.b}) {
    if (CountElements(p->contour->first) < 3) return kEdm4Degenerate;
    // The writer reads the ids as signals, so values carried over from the contour are cleared.
    // This must happen before split_bridge sets its 0.
    for (BCntElement* e = p->contour->first; e; e = e->next) e->id = 1;
  }
  const LeadEnd in[2] = {end_of(pair.a, true), end_of(pair.b, true)};
  const LeadEnd out[2] = {end_of(pair.a, false), end_of(pair.b, false)};
  BCntElement* chainsIn[2] = {nullptr, nullptr};
  BCntElement* chainsOut[2] = {nullptr, nullptr};
  int r = run.leadKind == 2 ? tangent_leads(run, true, v.R, v.LR, in, chainsIn)
                            : arc_leads(run, true, v.R, v.alfa, v.LR, in, chainsIn);
  // Stored before the error check, so that a chain finished for one guide is released when the
  // other fails.
  leads->inA = chainsIn[0], leads->inB = chainsIn[1];
  if (r) return r;
  r = run.leadKind == 2 ? tangent_leads(run, false, v.R, v.LR, out, chainsOut)
                        : arc_leads(run, false, v.R, v.exitAngle, v.LR, out, chainsOut);
  leads->outA = chainsOut[0], leads->outB = chainsOut[1];
  return r;
}

// ---- Bridge ----

// Crossings of the circle (cx, cy, rho) with the segment that ends at e,
// the one nearer to e's point first.
int circle_crossings(const BCntElement* e, double cx, double cy, double rho, double out[2][2]) {
  const BCntElement* p = e->prev;
  int n = 0;
  if (e->arcDir == 0) {
    const double dx = e->x - p->x, dy = e->y - p->y;
    const double fx = p->x - cx, fy = p->y - cy;
    const double a = dx * dx + dy * dy, b = 2 * (fx * dx + fy * dy), c = fx * fx + fy * fy - rho * rho;
    const double disc = b * b - 4 * a * c;
    if (a <= 0 || disc < 0) return 0;
    const double sq = std::sqrt(disc);
    // The larger fraction lies nearer to the segment's end, which gives the promised order without
    // sorting.
    for (double t : {(-b + sq) / (2 * a), (-b - sq) / (2 * a)})
      if (t >= 0 && t <= 1) out[n][0] = p->x + t * dx, out[n][1] = p->y + t * dy, ++n;
    return n;
  }
  const double dx = e->cx - cx, dy = e->cy - cy, d = std::hypot(dx, dy);
  if (d < 1e-12 || d > rho + e->radius || d < std::fabs(rho - e->radius)) return 0;
  // a is the distance from the first centre to the chord shared by both circles, and h is half
  // that chord. With rho = 3, radius 4 and centres 5 apart, a is 1.8 and h is 2.4.
  const double a = (rho * rho - e->radius * e->radius + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, rho * rho - a * a));
  const double mx = cx + a * dx / d, my = cy + a * dy / d;
  const double pts[2][2] = {{mx + h * dy / d, my - h * dx / d}, {mx - h * dy / d, my + h * dx / d}};
  for (const auto& q : pts)
    if (PointWithinArc(p->x, p->y, e, q[0], q[1])) out[n][0] = q[0], out[n][1] = q[1], ++n;
  if (n == 2) {
    const double d0 = ArcLengthBetween(out[0][0], out[0][1], e->x, e->y, e);
    const double d1 = ArcLengthBetween(out[1][0], out[1][1], e->x, e->y, e);
    if (d1 < d0) std::swap(out[0], out[1]);
  }
  return n;
}

// Where the circle about the end of the first pass's lead-in crosses the
// pass, walking back from its end.
bool bridge_crossing(const BCntElement* pass, const BCntElement* lead, double rho, double X[2]) {
  const BCntElement* L = LastElement(const_cast<BCntElement*>(lead));
  // After an arc lead, the circle about the arc's centre is widened by rho, so its crossing keeps
  // that distance from the lead arc itself and not just from its end point.
  const bool aboutArc = L->arcDir != 0 && L->prev;
  const double cx = aboutArc ? L->cx : L->x, cy = aboutArc ? L->cy : L->y;
  const double r = aboutArc ? L->radius + rho : rho;
  const double ta = acc();
  for (const BCntElement* e = LastElement(const_cast<BCntElement*>(pass)); e && e->prev; e = e->prev) {
    if (e->cumLength - e->prev->cumLength <= 3 * ta) continue;
    double pts[2][2];
    const int n = circle_crossings(e, cx, cy, r, pts);
    if (n == 0) continue;
    int pick = 0;
    if (aboutArc) {
      pick = -1;
      for (int i = 0; i < n && pick < 0; ++i)
        if (PointWithinArc(L->prev->x, L->prev->y, L, pts[i][0], pts[i][1])) pick = i;
      double q[2][2];
      // No crossing fell within the sweep of the lead arc, so the distance is taken from the arc's
      // start point. If that circle misses the element too, the first crossing is used.
      if (pick < 0 && circle_crossings(e, L->prev->x, L->prev->y, rho, q) > 0) {
        X[0] = q[0][0], X[1] = q[0][1];
        return true;
      }
      if (pick < 0) pick = 0;
    }
    X[0] = pts[pick][0], X[1] = pts[pick][1];
    return true;
  }
  return false;
}

// The first pass stops at a vertex ρ before its lead and marks it (id 0);
// the rest of it is the bridge. Both passes keep equal element counts.
int split_bridge(Edm4PassPair& pair, const BCntElement* leadIn, double rho) {
  const double ta = acc(), f = far_tol();
  double X[2];
  BCnt* a = pair.a.contour;
  BCnt* b = pair.b.contour;
  // No crossing means no bridge; the pass stays whole and this is not an error.
  if (!bridge_crossing(a->first, leadIn, rho, X)) return 0;
  double d = 0, px = 0, py = 0, x = 0;
  BCntElement* hold = nullptr;
  NearestPointOnContour(X[0], X[1], a->first, &d, &px, &py, &x, &hold);
  // A stop at either end of the pass would leave nothing to cut before it or nothing to hold after
  // it.
  if (!(x > ta && x < LastElement(a->first)->cumLength - f)) return 0;
  BCntElement* e = a->first->next;
  int index = 1;
  while (e->next && e->cumLength < x) e = e->next, ++index;
  // A vertex that already lies there is marked as it is, and the element counts do not change.
  if (std::fabs(e->cumLength - x) <= ta) return e->id = 0, 0;
  if (std::fabs(e->prev->cumLength - x) <= ta) return e->prev->id = 0, 0;
  const double segA = e->cumLength - e->prev->cumLength;
  if (segA <= ta) return 0;
  BCntElement* eb = b->first;
  // Both passes were matched element for element, so the same index finds the partner segment. It
  // has to be found before either chain is split.
  for (int i = 0; i < index && eb->next; ++i) eb = eb->next;
  const double segB = eb->cumLength - eb->prev->cumLength;
  // The second guide stops at the same fraction of its segment: x = 11 on a segment from 10 to 14
  // maps to 22 on one from 20 to 28.
  const double xb = eb->prev->cumLength + (x - e->prev->cumLength) / segA * segB;
  BCntElement* va = Edm4SplitIn(e, x);
  if (!va) return kEdm4NoMemory;
  // The mark goes on the first guide alone, because write_pass reads ids from that chain.
  va->id = 0;
  // Near either end of the partner segment a split would leave a sliver, so a zero-length element
  // keeps the counts equal instead.
  BCntElement* vb = xb - eb->prev->cumLength < f ? Edm4InsertZeroAfter(eb->prev)
                    : eb->cumLength - xb < f     ? Edm4InsertZeroAfter(eb)
                                                 : Edm4SplitIn(eb, xb);
  if (!vb) return kEdm4NoMemory;
  a->last = LastElement(a->first), b->last = LastElement(b->first);
  return 0;
}

// ---- Approach through the free region ----

// Fractions along p0 -> p1 where the segment crosses the contour.
void segment_crossings(const double p0[2], const double p1[2], const BCnt* c, std::vector<double>* t) {
  const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
  const double a = dx * dx + dy * dy;
  if (a <= 0) return;
  for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    const BCntElement* p = e->prev;
    if (e->arcDir == 0) {
      const double ex = e->x - p->x, ey = e->y - p->y;
      const double den = dx * ey - dy * ex;
      if (std::fabs(den) < 1e-15) continue;
      // u runs along the approach and v along the contour's segment. From (0, 0) to (10, 0), an
      // edge from (4, -1) to (4, 1) gives den = 20, u = 0.4 and v = 0.5.
      const double u = ((p->x - p0[0]) * ey - (p->y - p0[1]) * ex) / den;
      const double v = ((p->x - p0[0]) * dy - (p->y - p0[1]) * dx) / den;
      // The approach's own ends are left out, since a cut there would make an empty piece.
      if (u > 0 && u < 1 && v >= 0 && v <= 1) t->push_back(u);
      continue;
    }
    const double fx = p0[0] - e->cx, fy = p0[1] - e->cy;
    const double b = 2 * (fx * dx + fy * dy), cc = fx * fx + fy * fy - e->radius * e->radius;
    const double disc = b * b - 4 * a * cc;
    if (disc < 0) continue;
    for (double u : {(-b - std::sqrt(disc)) / (2 * a), (-b + std::sqrt(disc)) / (2 * a)})
      if (u > 0 && u < 1 && PointWithinArc(p->x, p->y, e, p0[0] + u * dx, p0[1] + u * dy)) t->push_back(u);
  }
}

// Whether a piece of the approach lies in the free region: the midpoints
// of its two guides' segments, where long enough, on S's side of C'.
int piece_id(const BCnt* blank, const double a0[2], const double a1[2], const double b0[2], const double b1[2]) {
  const double f = far_tol();
  int tested = 0, inside = 0;
  for (const double* s : {a0, b0}) {
    const double* e = s == a0 ? a1 : b1;
    // The midpoint of a very short piece lies too close to a crossing to tell the sides apart.
    if (std::hypot(e[0] - s[0], e[1] - s[1]) <= 2 * f) continue;
    ++tested;
    inside += PointInContour((s[0] + e[0]) / 2, (s[1] + e[1]) / 2, blank->first) != 0;
  }
  if (tested == 0) return 1;
  // With blank id 0 the free region is outside the blank, otherwise inside. Each tested guide must
  // be in it, so a piece with one guide in the material counts as ordinary.
  const bool free = blank->id == 0 ? inside == 0 : inside == tested;
  return free ? 3 : 1;
}

int approach(const Edm4Run& run, const BCnt* blank, Leads* leads) {
  const double f = far_tol();
  const double F1[2] = {leads->inA->x, leads->inA->y}, F2[2] = {leads->inB->x, leads->inB->y};
  const double d1 = std::hypot(F1[0] - run.S[0], F1[1] - run.S[1]);
  const double d2 = std::hypot(F2[0] - run.S[0], F2[1] - run.S[1]);
  if (d1 < f && d2 < f) return 0;
  std::vector<double> t;
  // Crossings of both guides go into one list, and both chains are cut at every fraction.
  // Crossings at 0.4 on one and 0.7 on the other make three pieces on each, ending at 0.4, 0.7 and
  // 1.
  if (blank && d1 > f) segment_crossings(run.S, F1, blank, &t);
  if (blank && d2 > f) segment_crossings(run.S, F2, blank, &t);
  std::sort(t.begin(), t.end());
  t.push_back(1.0);
  Chain ca, cb;
  ca.point(run.S[0], run.S[1], 0);
  cb.point(run.S[0], run.S[1], 0);
  double pa[2] = {run.S[0], run.S[1]}, pb[2] = {run.S[0], run.S[1]};
  for (double u : t) {
    const double qa[2] = {run.S[0] + u * (F1[0] - run.S[0]), run.S[1] + u * (F1[1] - run.S[1])};
    const double qb[2] = {run.S[0] + u * (F2[0] - run.S[0]), run.S[1] + u * (F2[1] - run.S[1])};
    const int id = blank ? piece_id(blank, pa, qa, pb, qb) : 1;
    ca.point(qa[0], qa[1], id);
    cb.point(qb[0], qb[1], id);
    std::copy(qa, qa + 2, pa), std::copy(qb, qb + 2, pb);
  }
  if (ca.failed || cb.failed) return kEdm4NoMemory;
  for (BCntElement** lead : {&leads->inA, &leads->inB}) {
    Chain& c = lead == &leads->inA ? ca : cb;
    // The approach ends where the lead begins, so its last point replaces the lead's first element
    // and the remainder is hung on behind it.
    BCntElement* rest = (*lead)->next;
    (*lead)->next = nullptr;
    FreeBCntElements(lead);
    c.last->next = rest;
    if (rest) rest->prev = c.last;
    *lead = c.take();
    // The lengths in the lead counted from its old start. write_step takes differences of them and
    // needs one measure along the joined chain.
    MeasureElements(*lead);
  }
  return 0;
}

// ---- Writing ----

struct Writer {
  std::FILE* f;
  const Edm4Run& run;
  const Edm4Values& v;
  bool ok = true;
  // After the first failed write ok stays false and later calls write nothing, so a single check
  // at the end is enough.
  void marker(int code) { ok = ok && std::fprintf(f, "%5d\n", code) > 0; }
  void point(int code, double x, double y, double z, int kind) {
    ok = ok && std::fprintf(f, "%5d\n", code) > 0 && std::fprintf(f, "%15.7e %15.7e %15.7e %3d\n", x, y, z, kind) > 0;
  }
};

bool arcs_alike(const BCntElement* a0, const BCntElement* a1, const BCntElement* b0, const BCntElement* b1) {
  if (!a1->arcDir || !b1->arcDir || a1->radius < 0.001 || b1->radius < 0.001) return false;
  if (!(std::fabs(a1->radius - b1->radius) < 0.00005 || std::fabs(a1->cx - b1->cx) < 0.00005)) return false;
  const double r = std::min(a1->radius, b1->radius);
  const double pairs[2][4] = {{a0->x, a0->y, b0->x, b0->y}, {a1->x, a1->y, b1->x, b1->y}};
  for (const auto& p : pairs) {
    // End directions are compared through sine and cosine times the radius, so angles on both
    // sides of the half turn still match.
    const double u = std::atan2(p[1] - a1->cy, p[0] - a1->cx), w = std::atan2(p[3] - b1->cy, p[2] - b1->cx);
    if (r * std::fabs(std::sin(u) - std::sin(w)) > 0.00005 || r * std::fabs(std::cos(u) - std::cos(w)) > 0.00005)
      return false;
  }
  return true;
}

int chord_count(const BCntElement* e0, const BCntElement* e1, double accur) {
  if (!e1->arcDir || e1->radius <= 0) return 0;
  const double r = e1->radius, l = e1->cumLength - e0->cumLength;
  // beta is the angle whose cosine falls short of 1 by accur / r, and each chord spans about that
  // angle. With r = 10, accur = 0.01 and an arc length of 5, beta * r is about 0.447 and 11 points
  // are put between the ends.
  const double beta = std::acos(std::clamp((r - accur) / r, -1.0, 1.0));
  // A step of zero, or one about as long as the arc, means no points in between.
  if (beta * r <= 0 || !(beta * r < 1.1 * l)) return 0;
  return static_cast<int>(l / (beta * r));
}

void along(const BCntElement* e0, const BCntElement* e1, double t, double q[2]) {
  // This also covers elements of no length, where the division by l below would fail.
  if (t <= acc()) {
    q[0] = e0->x, q[1] = e0->y;
  } else if (e1->arcDir) {
    PointAlongArc(e0->x, e0->y, e1, t, &q[0], &q[1]);
  } else {
    const double l = std::hypot(e1->x - e0->x, e1->y - e0->y);
    q[0] = e0->x + (e1->x - e0->x) * t / l, q[1] = e0->y + (e1->y - e0->y) * t / l;
  }
}

// One step of the wire from (a0, b0) to (a1, b1), the guides in turn.
void write_step(Writer& w, int k, const BCntElement* a0, const BCntElement* a1, const BCntElement* b0,
                const BCntElement* b1) {
  bool chord = false;
  int n = 0;
  if (a1->arcDir || b1->arcDir) {
    // Mode 4 breaks up every arc, mode 3 just those that differ between the guides. In the other
    // modes arcs are written with a midpoint.
    chord = w.run.arcMode == 4 || (w.run.arcMode == 3 && !arcs_alike(a0, a1, b0, b1));
    // Both guides take the larger count, so each point on one has a partner on the other.
    if (chord) n = std::max(chord_count(a0, a1, w.run.accur), chord_count(b0, b1, w.run.accur));
  }
  double last[2] = {b0->x, b0->y};
  if (n > 0) {
    const double la = a1->cumLength - a0->cumLength, lb = b1->cumLength - b0->cumLength;
    // n inner points make n + 1 parts: a length of 9 with n = 2 gives points at 3 and 6, and the
    // end point follows below. A guide that hardly moves gets a step of 0 and waits at its start.
    const double da = la > w.run.accur ? la / (n + 1) : 0, db = lb > w.run.accur ? lb / (n + 1) : 0;
    for (int j = 1; j <= n; ++j) {
      double U[2], L[2];
      along(a0, a1, j * da, U);
      along(b0, b1, j * db, L);
      // Each point takes four records: the first guide moves, the second is repeated where it
      // stands with kind 7, then the second moves and the first is repeated. last holds where the
      // second guide stands.
      w.point(0, U[0], U[1], w.v.z1, k);
      w.point(0, last[0], last[1], w.v.z2, 7);
      w.point(0, L[0], L[1], w.v.z2, k);
      w.point(0, U[0], U[1], w.v.z1, 7);
      std::copy(L, L + 2, last);
    }
  }
  double mx = 0, my = 0;
  // An arc is given by its midpoint, under code -1, ahead of its end point.
  if (a1->arcDir && !chord) {
    ArcMidpoint(a0->x, a0->y, a1, &mx, &my);
    w.point(-1, mx, my, w.v.z1, k);
  }
  w.point(0, a1->x, a1->y, w.v.z1, k);
  w.point(0, last[0], last[1], w.v.z2, 7);
  if (b1->arcDir && !chord) {
    ArcMidpoint(b0->x, b0->y, b1, &mx, &my);
    w.point(-1, mx, my, w.v.z2, k);
  }
  w.point(0, b1->x, b1->y, w.v.z2, k);
  w.point(0, a1->x, a1->y, w.v.z1, 7);
}

bool switches(const BCntElement* e) { return e->id == 2 || e->id == 4; }

void write_pass(Writer& w, bool firstPass, const Edm4PassPair& pair, const Leads& leads) {
  const BCntElement* a = leads.inA;
  const BCntElement* b = leads.inB;
  for (bool first = true; a && b; first = false, a = a->next, b = b->next) {
    // The marker has to come before the move it applies to. Passes after the first use 702 or 701,
    // depending on run.change.
    if (switches(a)) w.marker(firstPass ? 700 : w.run.change ? 702 : 701);
    if (first) {
      // The starting position is written on the first pass alone. A chain's first element has no
      // move of its own, so the loop goes on to the next.
      if (firstPass) w.point(0, a->x, a->y, w.v.z1, 0);
      continue;
    }
    // Approach pieces in the free region carry id 3 and are written with kind 2, the others with
    // kind 1.
    write_step(w, a->id < 3 ? 1 : 2, a->prev, a, b->prev, b);
  }
  // The contour's first point is where the lead-in ended, so writing starts with the element after
  // it. The exit leads below skip their first point for the same reason.
  a = pair.a.contour->first->next;
  b = pair.b.contour->first->next;
  for (; a && b; a = a->next, b = b->next) {
    write_step(w, 1, a->prev, a, b->prev, b);
    // Written after the step that reaches the marked vertex; the moves that follow it belong to
    // the bridge.
    if (a->id == 0) w.marker(750);
  }
  a = leads.outA ? leads.outA->next : nullptr;
  b = leads.outB ? leads.outB->next : nullptr;
  for (; a && b; a = a->next, b = b->next) {
    if (switches(a)) w.marker(800);
    write_step(w, 1, a->prev, a, b->prev, b);
  }
}

BCnt* first_only(BCnt* list) {
  if (list) FreeBCntList(&list->next);
  return list;
}

}  // namespace

int WriteEdm4AxisPath(Edm4Run& run, Edm4Passes& passes, const BCnt* blank, const Edm4Values& v, const char* file) {
  plat::FileReplacement out{std::filesystem::path(file)};
  if (!out.is_open()) return kEdm4WriteFailed;
  Writer w{out.file(), run, v};
  w.ok = std::fprintf(w.f, "%-s\n", (std::string("C") + std::string(38, ' ')).c_str()) > 0 &&
         std::fprintf(w.f, "%15.7e %15.7e %15.7e %3d %15.7e\n", v.ediam, v.z1, v.z2, -1, std::max(v.z1, v.z2)) > 0;
  // pass_leads reads this sign to choose between S and E, so it is flipped only after the leads of
  // a pair exist.
  run.passSign = 1;
  for (size_t i = 0; i < passes.size() && w.ok; ++i) {
    Edm4PassPair& pair = passes[i];
    Leads leads;
    if (int r = pass_leads(run, pair, v, &leads)) return r;
    run.passSign = -run.passSign;
    if (i == 0) {
      // The bridge needs closed passes and a finished lead-in, from whose end the distance is
      // measured: notDw 2 and ediam 0.25 give 2.125. It is marked before approach rebuilds the
      // start of that lead.
      if (pair.a.contour->closed && pair.b.contour->closed && v.notDw > kTiny &&
          split_bridge(pair, leads.inA, v.notDw + v.ediam * 0.5) != 0)
        return kEdm4NoMemory;
      if (approach(run, blank, &leads) != 0) return kEdm4NoMemory;
    }
    write_pass(w, i == 0, pair, leads);
  }
  // commit is reached only when every write succeeded; the error returns above leave without it.
  if (!w.ok || !out.commit()) return kEdm4WriteFailed;
  return 0;
}

int Edm4AxisGenerate(Edm4Run& run, BCnt* a, BCnt* b, BCnt* third, const Edm4Values& v, double d0, int numEq,
                     double en, int change, double angle1, double angle2, const char* file) {
  EngineToleranceScope keep;
  if (third && (UpdateBCnt(third) != 0 || !third->closed)) return kEdm4BadPass;
  // Set before any offset, split or match, since the helpers in both halves of the work ask for
  // the tolerances as they go.
  SetEngineTolerances(kTiny, 5 * kTiny);
  run.change = change;
  BCnt* blank = nullptr;
  int r = 0;
  if (third && v.rw >= kTiny) {
    zor::contour::StoreOffsetSettings({.distance = v.rw,
                                       .step = 0,
                                       .mode = zor::contour::Mode::Layers,
                                       .levels = 0,
                                       .corners = zor::contour::CornerAngles(179.99, 0)});
    BCnt* list = third;
    BCnt* saved = third->next;
    // third is cut out of its list for the call, so that its followers are not offset too, and is
    // linked back before the result is examined.
    third->next = nullptr;
    const int o = OffsetContours(0, 1e-4, &list, &blank);
    third->next = saved;
    if (o != 0 || !blank) r = o == 10 ? kEdm4Esc : kEdm4NoOffset;
  } else if (third && (CloneBCnt(third, &blank) != 0 || !blank)) {
    r = kEdm4NoMemory;
  }
  if (blank) {
    first_only(blank);
    UpdateBCnt(blank);
    // piece_id reads this id to decide which side of the blank is free, so it must be third's own
    // and not one given by the offset.
    blank->id = third->id;
  }
  Edm4Passes passes;
  // Without an offset distance worth the name, the passes repeat the contours themselves.
  if (!r) r = d0 >= kTiny ? Edm4AxisPassesOffset(run, a, b, numEq, d0, en, angle1, angle2, &passes)
                          : Edm4AxisPassesSame(run, a, b, numEq, &passes);
  if (!r) r = WriteEdm4AxisPath(run, passes, blank, v, file);
  FreeEdm4Passes(&passes);
  FreeBCntList(&blank);
  // The positions belonged to the contours as they were before this run, which turned or divided
  // them, so the next run needs fresh pairs.
  run.pairs.clear();
  return r;
}

}  // namespace zor2d
