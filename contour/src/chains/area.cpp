#include "contour/area.h"

#include <algorithm>
#include <cmath>

#include "chain_ahead.h"
#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "measure_walk.h"
#include "area_internal.h"
#include "chain_edit_internal.h"
#include "point_relations_internal.h"

using namespace cgeom;

namespace {

// Trapezoid term of the chord R'->R plus the circular segment between chord
// and arc (signed by the arc's direction).
double ArcPartTerm(double ax, double ay, double bx, double by, int dir, double r, double yref) {
  double t = (bx - ax) * ((ay + by) / 2 - yref);
  double c = Dist(ax, ay, bx, by);
  if (c >= T().tolAccuracy) {
    double th = c >= 2 * r ? kPi / 2 : std::asin(c / (2 * r));
    t -= dir * r * (th * r - std::cos(th) * c / 2);
  }
  return t;
}

// Whether ArcLengthBetween, measuring from (qx, qy) along e's direction,
// surely gives the point (x, y) of e's circle a length no shorter than the
// end's, where `chord` (from (qx, qy) to the end) is Clear(): a point the
// chord test finds farther, or one it reaches over the major side of its
// own chord. That side it reads from the sign of the same cross product as
// here, divided by the chord, which is at least twice the accuracy (past
// the early answers for short chords) and does not take a product clear of
// zero to zero. The major side, or a chord near the diameter, gives about
// half a turn at least, clearly more than the end's length, which Clear()
// keeps clearly below half a turn.
inline bool ReachedNoSooner(const ArcChordTest& chord, double qx, double qy, double x, double y,
                            const BCntElement* e) {
  if (!chord.Clear()) return false;
  if (chord.Farther(x, y)) return true;
  const double ta = T().tolAccuracy, dx = x - qx, dy = y - qy;
  const double side = Cross(dx, dy, e->cx - qx, e->cy - qy) * e->arcDir;
  return dx * dx + dy * dy > 4 * ta * ta && -side > 1e-290 * (std::fabs(dx) + std::fabs(dy));
}

// The terms of the arc part from (qx, qy) to (ex, ey) along e, cut at the
// leftmost and rightmost points of the circle that lie on it (those of
// `cutL` and `cutR` that do), so that every sub-arc is monotone in x. The
// caller clears the flag of a point it knows to be reached no sooner than
// the end, which would cut nothing: its length is not worked out. Each term
// is added to `*sum` in turn.
void AddCutArcPartTerms(double qx, double qy, double ex, double ey, const BCntElement* e,
                        bool cutL, bool cutR, double yref, double* sum) {
  const double ta = T().tolAccuracy, r = e->radius;
  struct Cut { double l; bool end; } cuts[3];
  int n = 0;
  const double lE = ArcLengthBetween(qx, qy, ex, ey, e);
  cuts[n++] = {lE, true};
  const auto cutAt = [&](double x, double y) {
    const double l = ArcLengthBetween(qx, qy, x, y, e);
    if (l < lE) cuts[n++] = {l, false};
  };
  if (cutL) cutAt(e->cx - r, e->cy);
  if (cutR) cutAt(e->cx + r, e->cy);
  for (int i = 1; i < n; ++i)  // insertion sort; lengths closer than ta keep their order
    for (int k = i; k > 0 && cuts[k].l < cuts[k - 1].l - ta; --k) std::swap(cuts[k], cuts[k - 1]);
  double px = qx, py = qy;
  for (int i = 0; i < n; ++i) {
    double rx = ex, ry = ey;
    if (!cuts[i].end) PointAlongArc(qx, qy, e, cuts[i].l, &rx, &ry);
    *sum += ArcPartTerm(px, py, rx, ry, e->arcDir, r, yref);
    px = rx;
    py = ry;
    if (cuts[i].end) break;
  }
}

double ForwardTerm(const BCntElement* chain, const BCntElement* hint, double a, double b,
                   double yref, const ArcPointsKnown* known) {
  const double ta = T().tolAccuracy;
  double qx, qy, bx = 0, by = 0;
  BCntElement* at = nullptr;
  PointAtLengthOf(chain, hint, a, &qx, &qy, &at, known);
  double sum = 0.0;
  const double from = a + ta;
  const BCntElement* start =
      FirstNotBefore(chain, at, [from](const BCntElement* e) { return e->cumLength < from; });
  for (const BCntElement* e = start; e; e = e->next) {
    TouchChainAhead(e);
    if (e->cumLength < a + ta) continue;
    bool end = e->cumLength > b - ta;
    // The end point is searched from where the walk reaches it, not by a
    // walk of its own from the start (the point does not depend on where
    // the search starts).
    if (end) PointAtLengthOf(chain, e, b, &bx, &by, nullptr, known);
    double ex = end ? bx : e->x, ey = end ? by : e->y;
    if (e->arcDir == 0 || e->radius <= ta) {
      sum += (ex - qx) * ((qy + ey) / 2 - yref);
    } else {
      const double r = e->radius;
      const ArcChordTest chord(qx, qy, ex, ey, e);
      const bool cutL = !ReachedNoSooner(chord, qx, qy, e->cx - r, e->cy, e);
      const bool cutR = !ReachedNoSooner(chord, qx, qy, e->cx + r, e->cy, e);
      if (!cutL && !cutR) {
        // Neither the leftmost nor the rightmost point of the circle cuts
        // the part: one monotone piece.
        sum += ArcPartTerm(qx, qy, ex, ey, e->arcDir, r, yref);
      } else {
        AddCutArcPartTerms(qx, qy, ex, ey, e, cutL, cutR, yref, &sum);
      }
    }
    qx = ex;
    qy = ey;
    if (end) break;
  }
  return sum;
}

}  // namespace

double PieceSignedArea(const BCntElement* chain, double s1, double s2, double yref) {
  return PieceSignedAreaFrom(chain, nullptr, s1, s2, yref);
}

double PieceSignedAreaFrom(const BCntElement* chain, const BCntElement* hint, double s1,
                           double s2, double yref, const ArcPointsKnown* known) {
  const double ta = T().tolAccuracy;
  if (!chain || !chain->next) return 0.0;
  double lo = ExactMin(s1, s2), hi = ExactMax(s1, s2);
  if (hi < ta) return 0.0;
  if (s2 < s1) {
    // Backwards over a closed chain: the whole chain less the forward piece.
    const BCntElement* last = chain;
    while (last->next) last = last->next;
    double L = last->cumLength;
    if (lo > L) return 0.0;
    if (Dist(chain->x, chain->y, last->x, last->y) < ta)
      return ForwardTerm(chain, nullptr, 0.0, L, yref, nullptr) -
             ForwardTerm(chain, hint, s2, s1, yref, known);
    return ForwardTerm(chain, hint, lo, hi, yref, known);
  }
  // lo beyond the end shows at the first element not below lo, or the last.
  const BCntElement* q =
      FirstNotBefore(chain, hint, [lo](const BCntElement* e) { return lo > e->cumLength; });
  if (lo > q->cumLength) return 0.0;
  return ForwardTerm(chain, hint, lo, hi, yref, known);
}

namespace {

// The area term alone of Moments, each step the same arithmetic.
struct AreaMoment {
  double s0 = 0;

  void Line(double a1, double b1, double a2, double b2) {
    double da = a2 - a1;
    s0 += da * (b1 + b2) / 2;
  }

  void Arc(double ac, double bc, double r, double t1, double t2) {
    auto S1 = [](double t) { return -std::cos(t); };
    auto S2 = [](double t) { return t / 2 - std::sin(2 * t) / 4; };
    double is1 = S1(t2) - S1(t1), is2 = S2(t2) - S2(t1);
    s0 += -r * bc * is1 - r * r * is2;
  }
};

struct Moments : AreaMoment {
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;

  void Line(double a1, double b1, double a2, double b2) {
    AreaMoment::Line(a1, b1, a2, b2);
    double da = a2 - a1, db = b2 - b1;
    s1 += da * (b1 * b1 + b1 * b2 + b2 * b2) / 6;
    s2 += db * (a1 * a1 + a1 * a2 + a2 * a2) / 6;
    s3 += da * (b1 * b1 * b1 + b1 * b1 * b2 + b1 * b2 * b2 + b2 * b2 * b2) / 12;
    s4 += db * (a1 * a1 * a1 + a1 * a1 * a2 + a1 * a2 * a2 + a2 * a2 * a2) / 12;
  }

  // Exact integrals over the arc a = ac + r cos t, b = bc + r sin t for t
  // from t1 to t2.
  void Arc(double ac, double bc, double r, double t1, double t2) {
    AreaMoment::Arc(ac, bc, r, t1, t2);
    auto S1 = [](double t) { return -std::cos(t); };
    auto S2 = [](double t) { return t / 2 - std::sin(2 * t) / 4; };
    auto S3 = [](double t) { double c = std::cos(t); return -c + c * c * c / 3; };
    auto S4 = [](double t) { return 3 * t / 8 - std::sin(2 * t) / 4 + std::sin(4 * t) / 32; };
    auto C1 = [](double t) { return std::sin(t); };
    auto C2 = [](double t) { return t / 2 + std::sin(2 * t) / 4; };
    auto C3 = [](double t) { double s = std::sin(t); return s - s * s * s / 3; };
    auto C4 = [](double t) { return 3 * t / 8 + std::sin(2 * t) / 4 + std::sin(4 * t) / 32; };
    double is1 = S1(t2) - S1(t1), is2 = S2(t2) - S2(t1), is3 = S3(t2) - S3(t1),
           is4 = S4(t2) - S4(t1);
    double ic1 = C1(t2) - C1(t1), ic2 = C2(t2) - C2(t1), ic3 = C3(t2) - C3(t1),
           ic4 = C4(t2) - C4(t1);
    s1 += -(r / 2) * (bc * bc * is1 + 2 * bc * r * is2 + r * r * is3);
    s3 += -(r / 3) * (bc * bc * bc * is1 + 3 * bc * bc * r * is2 + 3 * bc * r * r * is3 +
                      r * r * r * is4);
    s2 += (r / 2) * (ac * ac * ic1 + 2 * ac * r * ic2 + r * r * ic3);
    s4 += (r / 3) * (ac * ac * ac * ic1 + 3 * ac * ac * r * ic2 + 3 * ac * r * r * ic3 +
                     r * r * r * ic4);
  }
};

// The moments of a contour's chain with more than one element, taken about
// its lower left extents.
template <class M>
M ChainMoments(const BCnt* head) {
  const double ta = T().tolAccuracy;
  const double x0 = head->xmin, y0 = head->ymin;
  const BCntElement* last = head->last ? head->last : LastElement(head->first);
  M m;
  double pa = last->x - x0, pb = last->y - y0;
  for (const BCntElement* e = head->first; e; e = e->next) {
    double a = e->x - x0, b = e->y - y0;
    if (e != head->first && e->arcDir != 0 && e->radius >= ta) {
      double r = e->radius;
      double ac = e->cx - x0, bc = e->cy - y0;
      double t1 = std::atan2(pb - bc, pa - ac);
      double sweep = CircleArcLength(pa + x0, pb + y0, e->x, e->y, e->cx, e->cy, r, e->arcDir) / r;
      m.Line(pa, pb, ac + r * std::cos(t1), bc + r * std::sin(t1));
      double t2 = t1 + e->arcDir * sweep;
      m.Arc(ac, bc, r, t1, t2);
      m.Line(ac + r * std::cos(t2), bc + r * std::sin(t2), a, b);
    } else {
      m.Line(pa, pb, a, b);
    }
    pa = a;
    pb = b;
  }
  return m;
}

}  // namespace

void ContourAreaCentroid(const BCnt* head, double* area, double* cx, double* cy, double* iy,
                         double* ix) {
  *area = *cx = *cy = *iy = *ix = 0.0;
  if (!head || !head->first || !head->first->next) return;
  const double ta = T().tolAccuracy;
  const Moments m = ChainMoments<Moments>(head);
  if (std::fabs(m.s0) < ta * ta) return;
  const double x0 = head->xmin, y0 = head->ymin;
  *area = std::fabs(m.s0);
  *cx = std::fabs(m.s2 / m.s0) + x0;
  *cy = std::fabs(m.s1 / m.s0) + y0;
  *iy = std::fabs(m.s4) - std::fabs(m.s2 * m.s2 / m.s0);
  *ix = std::fabs(m.s3) - std::fabs(m.s1 * m.s1 / m.s0);
}

double ContourArea(const BCnt* head) {
  if (!head || !head->first || !head->first->next) return 0.0;
  const double ta = T().tolAccuracy;
  const double s0 = ChainMoments<AreaMoment>(head).s0;
  return std::fabs(s0) < ta * ta ? 0.0 : std::fabs(s0);
}

namespace {

// The sign PieceSignedArea(chain, 0, L, yref) surely has, told without
// working it out and without the chain's lengths: 1 above zero, -1 at or
// below, 0 when unsure. The area is the sum of each element's trapezoid
// under its chord less, for an arc, its direction times the area between
// chord and arc; that area lies between the triangle and the rectangle over
// the chord up to the arc's height (for an arc of more than half a turn, the
// circle less those of the other side; near a half turn the bounds of either
// side hold). Where both bounds of the sum lie clearly on one side of zero,
// beyond the rounding of the area's own terms and the accuracy its arcs'
// ends keep to their circles, so does the area worked out. Unsure: an arc
// whose chord is close to the accuracy (below it the area leaves out the
// arc's part) or longer than its diameter, an arc end off its circle, a
// first or last chord not clearly longer than the accuracy (the area passes
// over elements within it of the start and end), a value not finite.
// SureAreaBounds tells the bounds (false when unsure): the area worked out
// lies within [lo - slack, hi + slack], and SureAreaSign the sign they fix.
struct SureArea {
  double lo, hi, slack;
};

bool SureAreaBounds(const BCntElement* chain, double yref, SureArea* out) {
  const double ta = T().tolAccuracy, clear = ta * (1 + 1e-9);
  const BCntElement* first = chain->next;
  if (!first) return false;
  const auto chord = [](double dx, double dy) { return std::sqrt(dx * dx + dy * dy); };
  if (!(chord(first->x - chain->x, first->y - chain->y) >= clear)) return false;
  // The chords' trapezoids, summed apart from what the arcs take off them
  // at least and at most.
  double sum = 0, lo = 0, hi = 0, scale = std::fabs(yref), off = 0, arcs = 0, dx = 0, dy = 0;
  long count = 0;
  const auto widen = [&scale](double v) {
    v = std::fabs(v);
    if (v > scale) scale = v;
  };
  widen(chain->x);
  widen(chain->y);
  for (const BCntElement *p = chain, *e = first; e; p = e, e = e->next) {
    ++count;
    TouchChainAhead(e);
    dx = e->x - p->x;
    dy = e->y - p->y;
    sum += dx * ((p->y + e->y) / 2 - yref);
    widen(e->x);
    widen(e->y);
    if (e->arcDir == 0 || e->radius <= ta) continue;
    const double c2 = dx * dx + dy * dy, c = std::sqrt(c2);
    const double r = e->radius;
    arcs += 2 * kPi * r;
    if (!(std::fabs(c - ta) > 1e-6 * ta) || !(c <= 2 * r * (1 + 1e-9))) return false;
    // Both ends within the accuracy of the circle (r > ta here).
    const double ox = e->cx - p->x, oy = e->cy - p->y, fx = e->cx - e->x, fy = e->cy - e->y;
    const double in = (r - ta) * (r - ta), out = (r + ta) * (r + ta);
    const double d0 = ox * ox + oy * oy, d1 = fx * fx + fy * fy;
    if (!(d0 >= in && d0 <= out && d1 >= in && d1 <= out)) return false;
    if (c < ta) {
      // Counted as its chord, as the area's walk counts it: there the end,
      // less than the accuracy along, sorts before any cut at the circle's
      // leftmost or rightmost point. Were the arc cut there, the cut point
      // would lie on the circle less than c + ta from the start, and the
      // two pieces' trapezoids and parts would leave the chord's trapezoid
      // by under 7.5 ta * ta: the slack holds that too.
      off += 8 * ta * ta;
      continue;
    }
    const double sag = r - std::sqrt(r * r - c2 / 4 > 0 ? r * r - c2 / 4 : 0.0);
    double sLo = c * sag / 2, sHi = c * sag;
    if (Cross(dx, dy, ox, oy) * e->arcDir < 0) {
      sLo = kPi * r * r - c * sag;
      sHi = kPi * r * r - c * sag / 2;
    }
    lo -= e->arcDir > 0 ? sHi : -sLo;
    hi -= e->arcDir > 0 ? sLo : -sHi;
    widen(std::fabs(e->cx) + r);
    widen(std::fabs(e->cy) + r);
    off += 4 * ta * (c + 7 * r);
  }
  // The last element's length, taken off the measure's sum, clearly exceeds
  // the accuracy: it ends the area's walk. No element is longer than its
  // chord's two differences, each at most 2 scale, and an arc's turn: the
  // sum stays below `most`.
  const double most = 4 * scale * static_cast<double>(count) + arcs;
  if (!(chord(dx, dy) * (1 - 1e-12) >= clear + 1e-12 * most)) return false;
  const double slack = 1e-9 * static_cast<double>(count) * (scale + 1) * (scale + 1) + off;
  lo += sum;
  hi += sum;
  if (!std::isfinite(slack) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
  *out = {lo, hi, slack};
  return true;
}

int SureAreaSign(const BCntElement* chain, double yref) {
  SureArea b;
  if (!SureAreaBounds(chain, yref, &b)) return 0;
  if (b.lo > b.slack) return 1;
  if (b.hi < -b.slack) return -1;
  return 0;
}

// A magnitude the area PieceSignedArea(chain, 0, L, yref) surely reaches,
// told as SureAreaBounds tells its sign; 0 when unsure or when the bounds
// leave it near zero. Kept a little below the difference of the bounds so
// that its own rounding cannot carry it above the area worked out.
double SureAreaAtLeast(const BCntElement* chain, double yref) {
  SureArea b;
  if (!SureAreaBounds(chain, yref, &b)) return 0;
  const double least = b.lo > b.slack ? b.lo - b.slack : b.hi < -b.slack ? -(b.hi + b.slack) : 0;
  return least * (1 - 1e-12);
}

// The orientation of a chain measured to length L, with those extents.
int OrientationOf(const BCntElement* chain, double L, double xmin, double ymin, double xmax,
                  double ymax) {
  if (L < T().tolFar || std::fabs(ymax - ymin) < T().tolAccuracy ||
      std::fabs(xmax - xmin) < T().tolAccuracy)
    return 0;
  if (const int sure = SureAreaSign(chain, ymin)) return sure > 0 ? -1 : 1;
  return PieceSignedArea(chain, 0.0, L, ymin) > 0 ? -1 : 1;
}

}  // namespace

int ContourOrientation(BCntElement* chain) {
  if (!chain) return 0;
  double L = MeasureElements(chain);
  double xmin, ymin, xmax, ymax;
  ElementsExtents(chain, &xmin, &ymin, &xmax, &ymax);
  return OrientationOf(chain, L, xmin, ymin, xmax, ymax);
}

int ContourOrientationNoting(BCntElement* chain, OrientationFacts* f) {
  f->chords.clear();
  f->anyArc = true;
  f->extentsOfPoints = false;
  f->quarterPointsSettled = false;
  f->apart = false;
  f->last = nullptr;
  if (!chain) return 0;
  // A chain of lines has the extents of its points, which the measuring
  // walk takes in chain order as ElementsExtents would: a long chain is not
  // walked again for them.
  MeasuredWalk noted;
  double L = MeasureElementsKeepingChords(chain, &f->chords, &f->anyArc, &noted, &f->arcs);
  if (f->anyArc)
    ElementsExtentsNoting(chain, &f->xmin, &f->ymin, &f->xmax, &f->ymax, &f->extentsOfPoints,
                          &f->quarterPointsSettled);
  else
    noted.points.Out(&f->xmin, &f->ymin, &f->xmax, &f->ymax);
  // A chain whose first element is marked as an arc is left to the full
  // test: the walk that turns and measures lines in one trusts that none
  // is marked.
  f->apart = !f->anyArc && noted.apart && chain->arcDir == 0;
  f->last = f->anyArc ? nullptr : noted.last;
  return OrientationOf(chain, L, f->xmin, f->ymin, f->xmax, f->ymax);
}

namespace {

// How far the contours given to Filter are known to stand: not at all,
// as last updated, or as an update under the tolerances in force leaves them.
enum class Known { Nothing, Measured, Standing };

void Filter(BCnt** list, double minOpen, double minClosed, double minArea, double minRatio,
            Known known) {
  if (!list) return;
  BCnt** link = list;
  while (*link) {
    BCnt* h = *link;
    bool drop = false;
    if (known == Known::Nothing ||
        (known == Known::Measured && (!h->first || !NormalizedAsItStands(h->first))))
      drop = UpdateBCnt(h) != 0;
    if (!drop) {
      double L = h->last->cumLength;
      if (!h->closed) {
        drop = L < minOpen;
      } else if (L < minClosed) {
        drop = true;
      } else if (!(minArea > 0) && !(minRatio > 0)) {
        // The area's magnitude and its ratio to a positive length are never
        // below zero (nor is one that is not a number below anything): no
        // such limit drops a contour.
      } else {
        // The filter asks only whether the area reaches the limits: where a
        // magnitude the area surely reaches does (and, being no more than
        // the area, so would the area's ratio to the length), the area
        // itself is not worked out.
        const double least = SureAreaAtLeast(h->first, h->ymin);
        const bool surelyKept =
            least > 0 && least >= minArea && (!(L > 0) || least / L >= minRatio);
        if (!surelyKept) {
          double a = std::fabs(PieceSignedArea(h->first, 0.0, L, h->ymin));
          drop = a < minArea || (L > 0 && a / L < minRatio);
        }
      }
    }
    if (drop) {
      // Unlink first, then free: the list never holds a freed head, and the
      // walk goes on with the head that followed.
      *link = h->next;
      h->next = nullptr;
      FreeBCnt(h);
    } else {
      link = &h->next;
    }
  }
}

}  // namespace

void FilterContours(BCnt** list, double minOpen, double minClosed, double minArea,
                    double minRatio) {
  Filter(list, minOpen, minClosed, minArea, minRatio, Known::Nothing);
}

void FilterMeasuredContours(BCnt** list, double minOpen, double minClosed, double minArea,
                            double minRatio, bool standing) {
  Filter(list, minOpen, minClosed, minArea, minRatio,
         standing ? Known::Standing : Known::Measured);
}
