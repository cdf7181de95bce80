// Hatch lines through closed machining contours.
#include "lib2d/machining/hatching.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/command_queries.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/primitives.h"

namespace zor2d {
namespace {

// Fills closed contours with parallel lines. The contours are turned into a frame where the hatch
// lines are horizontal; the crossings of a line with the elements are sorted, paired into inside
// segments and turned back into the drawing. HatchBCnts wraps this with filtering, freeing and
// error codes, and HatchSegmentsToBCnts makes a two-point contour of each segment. The input list
// is changed in place and used up, so a caller that still needs it must pass a copy.
constexpr double kDegree = 0.01745329237161969;

// The frame ordinate used for the element from P to Q: moved off both
// end points so that a line through a vertex counts it once.
double ordinate_off_vertices(double y, double py, double qy) {
  while (std::fabs(y - py) < 0.0001 || std::fabs(y - qy) < 0.0001) y += 0.0002;
  // With the line at 5 and ends at 5 and 5.0002, y goes to 5.0002 and on to 5.0004. The shift is
  // always upwards: of two elements running 0 to 5 and 5 to 10, just the second is crossed by a
  // line at 5.
  return y;
}

// An element runs from the end point of its predecessor p to its own point, and q carries the arc
// data.
void element_crossings(const BCntElement* p, const BCntElement* q, double line,
                       std::vector<double>& xs) {
  const double y = ordinate_off_vertices(line, p->y, q->y);
  if (q->arcDir == 0) {
    // A nearly level element gives no crossing; its neighbours supply them. This also keeps the
    // division below away from zero.
    if (std::fabs(p->y - q->y) < 0.0004) return;
    // From (0, 0) to (10, 20) a line at 5 crosses at x = 2.5.
    if ((y >= p->y && y <= q->y) || (y <= p->y && y >= q->y))
      xs.push_back(p->x + (q->x - p->x) * (y - p->y) / (q->y - p->y));
    return;
  }
  const double d = q->radius * q->radius - (y - q->cy) * (y - q->cy);
  if (d <= 0) return;
  const double root = std::sqrt(d);
  for (double x : {q->cx + root, q->cx - root})
    if (PointWithinArc(p->x, p->y, q, x, y)) xs.push_back(x);
}

// Pairs the sorted crossings into inside segments.
void pair_segments(const std::vector<double>& xs, std::vector<std::pair<double, double>>& out) {
  size_t i = 0;
  // Crossings are taken two at a time, from entering to leaving; a single one left at the end is
  // ignored.
  while (i + 1 < xs.size()) {
    const double a = xs[i], b = xs[i + 1];
    // Two crossings this close enclose nothing, as where a line grazes a corner from inside the
    // angle.
    if (std::fabs(b - a) < 0.001) {
      i += 2;
      continue;
    }
    // For 0, 5, 5.0005 and 9 the middle two cancel and the rest is 0 and 9, one segment instead of
    // two. The remainder is paired afresh because the next values may cancel too.
    if (i + 2 < xs.size() && std::fabs(xs[i + 2] - b) < 0.001) {
      // b and the value after it cancel; a meets the value after them.
      std::vector<double> rest;
      rest.push_back(a);
      rest.insert(rest.end(), xs.begin() + static_cast<long>(i) + 3, xs.end());
      pair_segments(rest, out);
      return;
    }
    out.push_back({a, b});
    i += 2;
  }
}

// Undoes ElementsToFrame when that was given the same centre, sine and cosine. At 90 degrees the
// frame point (x, 0) lands at (cx, cy + x).
struct Frame {
  double cx, cy, c, s;
  void to_drawing(double x, double y, double* X, double* Y) const {
    *X = c * x - s * y + cx;
    *Y = s * x + c * y + cy;
  }
};

// The lines y0, y0 + s, ... below ymax, each with the elements (in contour
// and chain order) whose y range reaches it: an element is looked at only
// on the lines it can cross, widened by the shifts off its end points.
std::vector<std::vector<const BCntElement*>> line_buckets(const BCnt* list, double y0, double s,
                                                          double ymax) {
  size_t n = 0;
  // Counted by the same repeated addition with which HatchLines advances y, so bucket k belongs to
  // its k-th line despite rounding. The spacing must be positive or the loop would not end.
  for (double y = y0; y < ymax; y += s) ++n;
  std::vector<std::vector<const BCntElement*>> buckets(n);
  if (n == 0) return buckets;
  // Wider than the few steps of 0.0002 by which a line may be moved off end points, so no element
  // is missed at its edges.
  constexpr double kReach = 0.001;
  for (const BCnt* c = list; c; c = c->next) {
    if (!c->first || !c->first->next) continue;
    for (const BCntElement* q = c->first->next; q; q = q->next) {
      const BCntElement* p = q->prev;
      double lo = std::fmin(p->y, q->y), hi = std::fmax(p->y, q->y);
      // An arc can bulge beyond its end points, so the range of the full circle is used; surplus
      // lines are sorted out later by PointWithinArc.
      if (q->arcDir != 0) {
        lo = std::fmin(lo, q->cy - q->radius);
        hi = std::fmax(hi, q->cy + q->radius);
      }
      // With y0 = 0, spacing 2 and an element from 3 to 7, k runs from 2 to 3, the lines at 4 and
      // 6. The limits are clamped before the cast to keep the indices inside the buckets.
      const double k0 = std::ceil((lo - kReach - y0) / s), k1 = std::floor((hi + kReach - y0) / s);
      const long from = static_cast<long>(std::fmax(0.0, k0));
      const long to = static_cast<long>(std::fmin(static_cast<double>(n - 1), k1));
      for (long k = from; k <= to; ++k) buckets[static_cast<size_t>(k)].push_back(q);
    }
  }
  return buckets;
}

int HatchLines(BCnt* list, double x0, double y0, double angle, double spacing, double minLength,
                BCntElement** out) {
  double xmin, ymin, xmax, ymax;
  ContourListExtents(list, &xmin, &ymin, &xmax, &ymax);
  Frame f{(xmin + xmax) / 2, (ymin + ymax) / 2, std::cos(angle * kDegree), std::sin(angle * kDegree)};
  for (BCnt* c = list; c; c = c->next) ElementsToFrame(c->first, f.cx, f.cy, f.s, f.c);
  // The extents have to be taken again because turning the contours changed them.
  ContourListExtents(list, &xmin, &ymin, &xmax, &ymax);
  if (spacing < 0.01) spacing = 0.05;
  // The lines keep whole spacings from the reference point, so hatches with the same point, angle
  // and spacing line up. With y = 7, spacing 2 and ymin = -4.5, y falls to -5 and rises to -3, the
  // first line.
  double y = (y0 - f.cy) * f.c - (x0 - f.cx) * f.s;
  while (y > ymin) y -= spacing;
  while (y < ymin) y += spacing;
  const std::vector<std::vector<const BCntElement*>> buckets = line_buckets(list, y, spacing, ymax);
  BCntElement* tail = nullptr;
  std::vector<double> xs;
  std::vector<std::pair<double, double>> segs;
  for (size_t k = 0; k < buckets.size(); ++k, y += spacing) {
    if (zor_esc_hit()) return kHatchEsc;
    xs.clear();
    segs.clear();
    for (const BCntElement* q : buckets[k]) element_crossings(q->prev, q, y, xs);
    std::sort(xs.begin(), xs.end());
    pair_segments(xs, segs);
    for (auto& [a, b] : segs) {
      if (b - a <= minLength) continue;
      double X1, Y1, X2, Y2;
      f.to_drawing(a, y, &X1, &Y1);
      f.to_drawing(b, y, &X2, &Y2);
      // A segment is one element with its start in x, y and its end in cx, cy;
      // HatchSegmentsToBCnts relies on this.
      if (AddBCntElement(&tail, 0, 0, 0, X1, Y1, 0, X2, Y2, 0, 0, 0, 0, 0)) return kHatchNoMemory;
      if (!*out) *out = tail;
    }
  }
  return kHatchDone;
}

}  // namespace

void FilterBCntList(BCnt** list, double minOpen, double minLength, double minArea,
                    double minRatio) {
  FilterContours(list, minOpen, minLength, minArea, minRatio);
}

int HatchBCnts(BCnt** list, double x0, double y0, double angle, double spacing, BCntElement** out,
               double minLength) {
  *out = nullptr;
  FilterBCntList(list, 0, 0, 0, 0);
  if (!list || !*list) return kHatchNothing;
  int r;
  // The vectors report lack of memory by an exception and the element calls by a return value;
  // both end as kHatchNoMemory.
  try {
    r = HatchLines(*list, x0, y0, angle, spacing, minLength, out);
  } catch (const std::bad_alloc&) {
    r = kHatchNoMemory;
  }
  FreeBCntList(list);
  // Lines made before an Esc or a failure are discarded, so the output is never a partial hatch.
  if (r != kHatchDone) {
    FreeBCntElements(out);
    return r;
  }
  return *out ? kHatchDone : kHatchNothing;
}

int HatchSegmentsToBCnts(BCnt** list, double x0, double y0, double angle, double spacing,
                         BCnt** out, double minLength) {
  *out = nullptr;
  BCntElement* segs = nullptr;
  const int r = HatchBCnts(list, x0, y0, angle, spacing, &segs, minLength);
  // Nothing to hatch counts as success here, so the caller has to look at the output list.
  if (r == kHatchNothing) return 0;
  if (r != kHatchDone) return r;
  BCnt* cursor = nullptr;
  int status = 0;
  for (const BCntElement* s = segs; s && !status; s = s->next) {
    BCntElement* chain = nullptr;
    BCntElement* c = nullptr;
    status = AddBCntElement(&c, 0, 0, 0, s->x, s->y, 0, 0, 0, 0, 0, 0, 0, 0);
    chain = c;
    if (!status) status = AddBCntElement(&c, 0, 1, 0, s->cx, s->cy, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!status) status = AddBCnt(&cursor, 0, chain, nullptr, 0);
    if (status) {
      // The contour was not added, so the chain still has to be freed here.
      FreeBCntElements(&chain);
      break;
    }
    if (!*out) *out = cursor;
    if (UpdateBCnt(cursor)) {
      BCnt* empty = cursor;
      cursor = nullptr;
      // The cursor goes back to the predecessor of the dropped contour, so the next one is added
      // there. If the first was dropped it stays null and a new list begins.
      for (BCnt* h = *out; h && h != empty; h = h->next) cursor = h;
      RemoveBCnt(empty, out);
      FreeBCnt(empty);
    }
  }
  FreeBCntElements(&segs);
  if (status) FreeBCntList(out);
  return status;
}

}  // namespace zor2d
