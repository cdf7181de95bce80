// The contour builder: elements appended to the current machining contour
// with their point buckets and arc records, and the drawing's objects fed
// through it.
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/context2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "contour/alloc.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/core_link.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920928955078125e-7;  // 2^-23
constexpr double kTwoPi = 6.283185307179586;
// A box starts inverted, with its minimum at this value and its maximum at the negative, so the
// first point passed to Grow sets all four sides.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr int kBucketCapacity = 50;
constexpr int kSkippedOpen = 820;

BCntBuilder& B() { return bcnt_builder(); }

// Wiring of the session: the exchange layer sets it once when the library
// is loaded.
struct TextStrokesHook {
  void (*add_strokes)(const Text2D* text) = nullptr;
};
TextStrokesHook& text_strokes() { return session_context2d().parts.get<TextStrokesHook>(); }
double Tol() { return get_Zor_epsilon_2d(); }
// Two points count as one below this |dx| + |dy| distance. Exact joins keep nearly everything;
// otherwise a tenth of the tolerance applies, so a tolerance of 0.01 merges points closer than
// 0.001.
double Threshold() { return B().exact ? kZero : 0.1 * Tol(); }

template <class T>
T* NewRecord() {
  T* r = static_cast<T*>(std::calloc(1, sizeof(T)));
  if (!r) on_alloc_failure();
  return r;
}

void Grow(double* xmin, double* xmax, double* ymin, double* ymax, double x, double y) {
  if (x < *xmin) *xmin = x;
  if (x > *xmax) *xmax = x;
  if (y < *ymin) *ymin = y;
  if (y > *ymax) *ymax = y;
}

void ExtendBox(double x, double y) {
  if (BCnt* c = B().current) Grow(&c->xmin, &c->xmax, &c->ymin, &c->ymax, x, y);
}

// Counts the point into the newest bucket and returns that bucket, which the element keeps in
// segLink2. A new one is opened when none exists or the countdown is used up: the 51st point of a
// contour opens the second bucket, whose box already includes point 50. Null means that memory ran
// out.
BCntPointBucket* BucketPoint(double x, double y) {
  BCntBuilder& b = B();
  if (!b.bucketsTail || b.countdown < 1) {
    auto* bucket = NewRecord<BCntPointBucket>();
    if (!bucket) return nullptr;
    bucket->capacity = kBucketCapacity;
    bucket->xmin = bucket->ymin = kFloatMax;
    bucket->xmax = bucket->ymax = -kFloatMax;
    // A bucket that continues a contour covers the segment from the last
    // point of the bucket before.
    if (!b.newContour) Grow(&bucket->xmin, &bucket->xmax, &bucket->ymin, &bucket->ymax, b.prevX, b.prevY);
    (b.bucketsTail ? b.bucketsTail->next : b.buckets) = bucket;
    b.bucketsTail = bucket;
    b.countdown = kBucketCapacity;
  }
  // Cleared only after the bucket was chosen, since the test above needs to know whether prevX and
  // prevY belong to this contour or to the one before.
  b.newContour = 0;
  --b.countdown;
  BCntPointBucket* cur = b.bucketsTail;
  Grow(&cur->xmin, &cur->xmax, &cur->ymin, &cur->ymax, x, y);
  b.prevX = x;
  b.prevY = y;
  return cur;
}

// Links a new element after the builder's last one (or as the current
// contour's first) and makes it the last.
BCntElement* Link(const BCntElement& tmpl) {
  BCntBuilder& b = B();
  if (!b.current) BCntBuilderNewContour();
  auto* e = static_cast<BCntElement*>(ContourCalloc(sizeof(BCntElement)));
  if (!e) {
    on_alloc_failure();
    return nullptr;
  }
  // The copy brings along the template's own chain pointers, which may lead into another contour,
  // so next and prev must be set after it.
  std::memcpy(e, &tmpl, sizeof(BCntElement));
  e->next = nullptr;
  // An empty contour has no first element, and b.last then says nothing about a predecessor.
  e->prev = b.first ? b.last : nullptr;
  if (!b.first) {
    b.first = e;
    b.current->first = e;
  } else {
    b.last->next = e;
  }
  b.last = e;
  b.current->last = e;
  return e;
}

BCntElement Point(double x, double y) {
  BCntElement t{};
  t.kind = 1;
  t.x = x;
  t.y = y;
  return t;
}

void AddPoint(double x, double y) { BCntBuilderAddElement(Point(x, y)); }

double Dist(const DetailPoint* a, const DetailPoint* b) { return std::hypot(a->x - b->x, a->y - b->y); }

// The member's far end seen from `cur` (a tie keeps the end point).
const DetailPoint* FarEnd(const Element2D* e, const DetailPoint* cur) {
  return Dist(cur, e->end) < Dist(cur, e->start) ? e->start : e->end;
}

// One member from the current point to `far`.
void AddMember(const Element2D* e, const DetailPoint* far, bool chordLimit, bool reverseSpline) {
  // Lines are cut to the chord limit only when the caller asks for it. Arcs run through their
  // inner point, which settles the side they bulge to, and splines ignore `far` because their
  // direction comes from the flag alone.
  switch (e->type) {
    case kElemLine:
      if (chordLimit)
        BCntBuilderAddLine(far->x, far->y);
      else
        AddPoint(far->x, far->y);
      break;
    case kElemArc:
      BCntBuilderAddSegment(e->geom.arc.inner_x, e->geom.arc.inner_y, far->x, far->y, e->geom.arc.cx,
                            e->geom.arc.cy, e->geom.arc.r);
      break;
    case kElemSpline:
      BCntBuilderAddSpline(e->geom.spline, reverseSpline ? 1 : 0);
      break;
    default:  // point markers and circles add nothing
      break;
  }
}

// Puts the last element exactly on the drawing's end point. The flattening of arcs and the
// dropping of near points can leave it slightly off, and a closed contour would then not meet its
// start.
void Finish(const DetailPoint* end, bool closed) {
  BCntBuilder& b = B();
  if (!b.current || !b.last) return;
  b.last->x = end->x;
  b.last->y = end->y;
  b.current->closed = closed ? 1 : 0;
  b.current->last = b.last;
}

// The members of a contour as a vector in running order, reversed when
// the pick was.
std::vector<const Element2D*> Members(const Contour2D* c, bool reversed) {
  std::vector<const Element2D*> out;
  for (const ContourLink* l = c->first; l; l = l->next) out.push_back(l->element);
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

// One contour from its members between `start` and `end` (the drawing is
// not touched: a reversed pick passes the members reversed).
void BuildOne(const std::vector<const Element2D*>& members, const DetailPoint* start,
              const DetailPoint* end, void* source, double value, bool reversedPick) {
  const bool closed = Dist(start, end) < Tol();
  // A closed contour starts at its end point rather than its start point, because Finish moves the
  // last element to that same point. First and last element then have identical coordinates even
  // when the drawing's two points differ by less than the tolerance.
  const DetailPoint* cur = closed ? end : start;
  BCntBuilderNewContour();
  B().current->source = source;
  B().current->value1 = value;
  AddPoint(cur->x, cur->y);
  for (const Element2D* e : members) {
    if (!e) continue;
    const DetailPoint* far = FarEnd(e, cur);
    bool reverseSpline = false;
    if (e->type == kElemSpline) {
      // On a closed spline both ends are equally far away, so FarEnd cannot tell the direction,
      // and it is taken from the pick instead. An open spline is reversed when its start is the
      // end to run to.
      const bool loop = Dist(e->start, e->end) <= Tol();
      reverseSpline = loop ? reversedPick : far == e->start;
    }
    AddMember(e, far, B().chordLimitOn != 0, reverseSpline);
    cur = far;
  }
  Finish(end, closed);
}

}  // namespace

BCntBuilder& bcnt_builder() {
  return session_context2d().parts.get<BCntBuilder>();
}

// Hands the contours to the caller, who must free them. The buckets and arc records stay with the
// builder, and the elements still point at them through segLink1 and segLink2, so those lists may
// be freed only when nobody follows these links any more.
BCnt* TakeBCntBuilderList() {
  BCnt* list = B().head;
  DetachBCntBuilder();
  return list;
}

void set_bcnt_exact_join(int exact) { B().exact = exact; }

void set_max_chord_length(int on, double length) {
  // A limit that is zero or negative switches the splitting off, which keeps the divisions by
  // chordLimit valid.
  B().chordLimitOn = on && length > 0 ? 1 : 0;
  B().chordLimit = length;
}

void BCntBuilderNewContour() {
  BCntBuilder& b = B();
  auto* h = static_cast<BCnt*>(ContourCalloc(sizeof(BCnt)));
  if (!h) {
    on_alloc_failure();
    return;
  }
  h->id = b.contourCounter++;
  h->xmin = h->ymin = kFloatMax;
  h->xmax = h->ymax = -kFloatMax;
  if (!b.head)
    b.head = h;
  else if (b.current)
    b.current->next = h;
  else {
    // After BuildPointMarkerChain or a detach there is no current contour, and a list may still be
    // present without one. The new contour then goes to the end found by walking the list.
    BCnt* t = b.head;
    while (t->next) t = t->next;
    t->next = h;
  }
  b.current = h;
  b.first = b.last = nullptr;
  // A zero countdown forces a new bucket with the next point, so no bucket spans two contours, and
  // newContour keeps the last point of the previous contour out of its box.
  b.countdown = 0;
  b.newContour = 1;
}

void BCntBuilderAddElement(const BCntElement& t) {
  BCntBuilder& b = B();
  // The distance is measured from the last element kept, not the last one offered, so a series of
  // tiny steps still yields a point once they add up to the threshold.
  if (b.last && std::fabs(t.y - b.last->y) + std::fabs(t.x - b.last->x) < Threshold()) return;
  BCntBuilderAddElementAlways(t);
}

void BCntBuilderAddElementAlways(const BCntElement& t) {
  BCntBuilder& b = B();
  BCntElement* e = Link(t);
  if (!e) return;
  e->id = b.elementCounter++;
  e->cumLength = 0;
  e->linkIn = e->linkOut = nullptr;
  // Only BCntBuilderAddSegment sets segLink1 later, on the points it places along a flattened arc.
  e->segLink1 = nullptr;
  e->segLink2 = BucketPoint(e->x, e->y);
  ExtendBox(e->x, e->y);
}

// Uses the fixed small threshold whatever the join mode, and counts z in the distance, so a
// vertical move survives. A dropped repeat returns 0 like a success; 1 means that memory ran out.
// No bucket is filled, and the template's segLink values are kept.
int BCntBuilderAddElement3D(const BCntElement& t) {
  BCntBuilder& b = B();
  if (b.last &&
      std::fabs(t.z - b.last->z) + std::fabs(t.y - b.last->y) + std::fabs(t.x - b.last->x) < kZero)
    return 0;
  BCntElement* e = Link(t);
  if (!e) return 1;
  e->id = b.elementCounter++;
  e->linkIn = e->linkOut = nullptr;
  ExtendBox(e->x, e->y);
  return 0;
}

// Keeps the template's id and links and does not widen the contour's box, unlike the other ways of
// adding.
void BCntBuilderAppendElement(const BCntElement& t) { Link(t); }

// Adds without a distance test and without widening the box. The links are cleared because the
// template may be an element of another contour, whose arc record and bucket must not be shared.
void BCntBuilderPushElement(const BCntElement& t) {
  BCntElement* e = Link(t);
  if (!e) return;
  e->id = B().elementCounter++;
  e->linkIn = e->linkOut = nullptr;
  e->segLink1 = e->segLink2 = nullptr;
}

// Splices a copy between two neighbours, either of which may be null. The contour's first and last
// pointers are not touched, so a caller inserting at either end must update them.
BCntElement* InsertBCntElement(BCntElement* prev, BCntElement* next, const BCntElement& t) {
  auto* e = static_cast<BCntElement*>(ContourCalloc(sizeof(BCntElement)));
  if (!e) {
    on_alloc_failure();
    return nullptr;
  }
  std::memcpy(e, &t, sizeof(BCntElement));
  e->id = B().elementCounter++;
  e->linkIn = e->linkOut = nullptr;
  e->segLink1 = e->segLink2 = nullptr;
  e->prev = prev;
  e->next = next;
  if (prev) prev->next = e;
  if (next) next->prev = e;
  return e;
}

void BCntBuilderAddLine(double x, double y) {
  BCntBuilder& b = B();
  if (!b.chordLimitOn || !b.last || b.chordLimit <= 0) {
    AddPoint(x, y);
    return;
  }
  // The start is copied before the loop, because b.last moves on with each point added.
  const double px = b.last->x, py = b.last->y;
  // Truncation after adding one gives pieces no longer than the limit: a length of 10 with a limit
  // of 3 gives int(4.33) = 4 pieces of 2.5. An exact multiple gets one piece more, so 9 becomes 4
  // pieces of 2.25.
  const int n = static_cast<int>(std::hypot(x - px, y - py) / b.chordLimit + 1);
  for (int k = 1; k <= n; ++k) AddPoint(px + k * (x - px) / n, py + k * (y - py) / n);
}

void BCntBuilderAddSegment(double mx, double my, double ex, double ey, double cx, double cy, double r) {
  BCntBuilder& b = B();
  if (!b.last) {
    AddPoint(ex, ey);
    return;
  }
  const double px = b.last->x, py = b.last->y;
  // Positive when the path turns left through the middle point, which means counterclockwise. From
  // (1, 0) through (0, 1) to (-1, 0) it is 0 * -1 - (-2) * 1 = 2.
  const double cross = (ey - py) * (mx - px) - (ex - px) * (my - py);
  // Exact mode keeps the arc as one element with the centre and radius passed in. Otherwise these
  // are computed anew below from the three points.
  if (b.exact && std::fabs(cross) > kZero) {
    BCntElement t = Point(ex, ey);
    t.kind = 2;
    t.cx = cx;
    t.cy = cy;
    t.radius = r;
    t.arcDir = cross > 0 ? 1 : -1;
    BCntBuilderAddElement(t);
    return;
  }
  if (std::fabs(cross) < kZero) {
    BCntBuilderAddLine(ex, ey);
    return;
  }
  int dir = 0, collinear = 0;
  dug(px, py, mx, my, ex, ey, &cx, &cy, &r, &dir, &collinear);
  // A radius below the tolerance is not worth chords, and the test also keeps the acos argument
  // below at 0.75 or more.
  if (collinear || r < Tol()) {
    AddPoint(ex, ey);
    return;
  }
  auto* rec = NewRecord<BCntArcRecord>();
  if (!rec) return;
  *rec = {cx, cy, r, cross >= 0 ? 1 : -1, 1, std::fmin(px, ex), std::fmax(px, ex),
          std::fmin(py, ey), std::fmax(py, ey), nullptr};
  (b.arcsTail ? b.arcsTail->next : b.arcs) = rec;
  b.arcsTail = rec;
  double a0 = std::atan2(py - cy, px - cx);
  const double a1 = std::atan2(ey - cy, ex - cx);
  // The angle at which a chord departs from the arc by a quarter of the tolerance. With radius 10
  // and tolerance 0.01 the step is 2 * acos(0.99975), about 0.0447 rad, or some 140 chords for a
  // full turn.
  double step = 2 * std::acos(1 - 0.25 * Tol() / r);
  if (b.chordLimitOn && step * r > b.chordLimit) step = b.chordLimit / r;
  const bool ccw = cross > 0;
  // atan2 jumps at pi, so the start angle is shifted by a full turn to let the loop run one way.
  // Counterclockwise from 3 to -3 rad starts at -3.283 and sweeps 0.283.
  if (ccw && a1 < a0) a0 -= kTwoPi;
  if (!ccw) {
    step = -step;
    if (a0 < a1) a0 += kTwoPi;
  }
  double qx = px, qy = py;
  while ((ccw && a0 + step < a1) || (!ccw && a0 + step > a1)) {
    a0 += step;
    qx = cx + r * std::cos(a0);
    qy = cy + r * std::sin(a0);
    Grow(&rec->xmin, &rec->xmax, &rec->ymin, &rec->ymax, qx, qy);
    AddPoint(qx, qy);
    if (b.last) b.last->segLink1 = rec;
    ++rec->count;
  }
  // The loop stops short of the end angle. When its last point is already within the tolerance of
  // the end, that point stands for the end and no other is added.
  if (std::fabs(ex - qx) + std::fabs(ey - qy) > Tol()) {
    AddPoint(ex, ey);
    ++rec->count;
  }
  // The link marks inner points only; the end point also belongs to whatever follows the arc.
  if (b.last) b.last->segLink1 = nullptr;
  // The count began at 1, so this leaves the number of chords: three inner points and an end give
  // 1 + 3 + 1 - 1 = 4.
  --rec->count;
}

namespace {

// Runs crlapr over the control tables from t0 to t1 and adds its lines
// and arcs.
void AddApproximated(const double* x, const double* y, double t0, double t1) {
  // The pieces go back through the builder's own functions, so the chord limit and the exact mode
  // apply to them too. Only end points are passed on, so the curve's start must already be the
  // last element.
  const LineArcSink sink{[](double px, double py, void*) { BCntBuilderAddLine(px, py); },
                         [](double xm, double ym, double xe, double ye, double cx, double cy, double r, void*) {
                           BCntBuilderAddSegment(xm, ym, xe, ye, cx, cy, r);
                         },
                         nullptr};
  approximate_lines_arcs(x, y, t0, t1, Tol(), sink);
}

}  // namespace

void BCntBuilderAddSpline(const SplineData2D& s, int reversed) {
  if (s.node_count < 2) return;
  const int n = s.node_count;
  std::vector<double> x(3 * n), y(3 * n);
  GetSplineBezierPoints(s, x.data(), y.data(), 0);
  // crlapr walks a reversed range itself.
  const double t0 = reversed ? s.last_param : s.first_param;
  const double t1 = reversed ? s.first_param : s.last_param;
  AddApproximated(x.data(), y.data(), t0, t1);
}

void BCntBuilderAddBezierSpan(const double x[4], const double y[4]) {
  AddApproximated(x, y, 0.0, 1.0);
}

void SetBCntTextStrokes(void (*add_strokes)(const Text2D* text)) { text_strokes().add_strokes = add_strokes; }

void BuildBCnts(const ObjectList2D* list, int exact, int closedOnly) {
  BCntBuilder& b = B();
  // Element ids start again at 1, but the contours are appended to whatever list the builder still
  // holds. Take or free the old list first if it is not to be extended.
  b.elementCounter = 1;
  b.exact = exact;
  bool skipped = false;
  for (const ObjectList2D* node = list; node; node = node->next) {
    const ObjectRef2D* ref = node->ref;
    if (!ref || !ref->object) continue;
    if (ref->kind == kKindText) {
      // Each stroke of the text becomes a contour of its own.
      if (auto add = text_strokes().add_strokes) add(static_cast<const Text2D*>(ref->object));
      continue;
    }
    const bool reversed = ref->selected == -1;
    const DetailPoint* start = nullptr;
    const DetailPoint* end = nullptr;
    std::vector<const Element2D*> members;
    double value = 0;
    if (ref->kind == kKindContour) {
      const auto* c = static_cast<const Contour2D*>(ref->object);
      start = c->start;
      end = c->end;
      members = Members(c, reversed);
      value = c->height;
    } else if (ref->kind == kKindElement) {
      const auto* e = static_cast<const Element2D*>(ref->object);
      start = e->start;
      end = e->end;
      members = {e};
    } else {
      continue;
    }
    if (!start || !end) continue;
    // Swapped together with the reversed member order, so that BuildOne can walk both cases alike
    // from start to end.
    if (reversed) std::swap(start, end);
    if (closedOnly && !(Dist(start, end) < Tol())) {
      skipped = true;
      continue;
    }
    BuildOne(members, start, end, ref->object, value, reversed);
  }
  // One message for the whole list, however many open contours were left out.
  if (skipped) error_message2d(kSkippedOpen);
}

// Builds the stretch of a contour between two of its junction points. Returns 0 before anything is
// added when an argument is unusable or `from` is not met along the members; the exact mode set
// here stays on afterwards.
int BuildBCntBetweenPoints(const Contour2D* c, const DetailPoint* from, const DetailPoint* to,
                           int direction, int reverse) {
  if (!c || !from || !to || (direction != 1 && direction != -1)) return 0;
  B().exact = 1;
  if (direction == -1) std::swap(from, to);
  // Direction -1 and reverse 1 each swap the two points, so together they leave them as given and
  // only the running order of the members changes.
  if (reverse == 1) std::swap(from, to);
  const std::vector<const Element2D*> members = Members(c, reverse == 1);
  const DetailPoint* cstart = reverse == 1 ? c->end : c->start;
  const DetailPoint* cend = reverse == 1 ? c->start : c->end;
  if (!cstart || !cend) return 0;
  const bool closed = Dist(cstart, cend) < Tol();
  const DetailPoint* cur = cstart;
  size_t i = 0;
  for (; Dist(cur, from) >= Tol(); ++i) {
    if (i >= members.size()) return 0;
    const Element2D* e = members[i];
    cur = Dist(cur, e->start) < Tol() ? e->end : e->start;
  }
  BCntBuilderNewContour();
  AddPoint(cur->x, cur->y);
  bool wrapped = false;
  for (;;) {
    if (i >= members.size()) {
      // A closed contour may pass its start once to reach `to`; an open one ends there. The flag
      // stops a second round when `to` is never met.
      if (!closed || wrapped) break;
      wrapped = true;
      i = 0;
      cur = cstart;
    }
    const Element2D* e = members[i++];
    const DetailPoint* far = FarEnd(e, cur);
    bool reverseSpline = false;
    if (e->type == kElemSpline) reverseSpline = e->start == e->end ? reverse == 1 : far == e->start;
    AddMember(e, far, false, reverseSpline);
    cur = far;
    // Tested after a member is added, so equal `from` and `to` give a full round instead of an
    // empty contour.
    if (Dist(cur, to) < Tol()) break;
  }
  BCntBuilder& b = B();
  if (b.last) {
    b.last->x = cur->x;
    b.last->y = cur->y;
    b.current->last = b.last;
    b.current->closed = Dist(from, to) < Tol() ? 1 : 0;
  }
  return 1;
}

BCntElement* BuildPointMarkerChain() {
  BCntBuilder& b = B();
  // The previous list is let go here without being freed, so it must have been taken or freed
  // before.
  b.head = nullptr;
  b.current = nullptr;
  b.exact = 0;
  BCntBuilderNewContour();
  if (Detail* d = current_detail())
    for (Element2D* e = d->first_element; e; e = e->next)
      if (e->type == kElemMarker && e->level > 0 && GetLevelState(e->level) && e->colour >= 0 && e->start)
        AddPoint(e->start->x, e->start->y);
  return b.first;
}

void FreeBCntBuilder() {
  BCnt* list = B().head;
  DetachBCntBuilder();
  FreeBCntList(&list);
}

void DiscardBCntBuilderPool() {
  // Frees the elements of the current contour only, and empties its header so that whoever still
  // holds it does not reach freed elements.
  BCntElement* chain = B().first;
  FreeBCntElementChain(chain);
  if (BCnt* c = B().current) c->first = c->last = nullptr;
  DetachBCntBuilder();
}

void FreeBCntElementChain(BCntElement* first) {
  for (BCntElement* e = first; e;) {
    BCntElement* next = e->next;
    ContourFree(e);
    e = next;
  }
}

int CountBCntElements(const BCntElement* first) {
  int n = 0;
  for (const BCntElement* e = first; e; e = e->next) ++n;
  return n;
}

// Forgets the contours without freeing them. The join mode, the chord limit, the buckets and the
// arc records all stay.
void DetachBCntBuilder() {
  BCntBuilder& b = B();
  b.head = b.current = nullptr;
  b.first = b.last = nullptr;
  b.elementCounter = b.contourCounter = 0;
}

namespace {

template <class Record>
void FreeRecords(Record** head, Record** tail) {
  for (Record* r = *head; r;) {
    Record* next = r->next;
    // These records come from calloc in NewRecord, not from ContourCalloc, and so must not go to
    // ContourFree.
    std::free(r);
    r = next;
  }
  *head = *tail = nullptr;
}

}  // namespace

void FreeBuilderSegmentList() { FreeRecords(&B().arcs, &B().arcsTail); }

void FreeBuilderPointList() {
  FreeRecords(&B().buckets, &B().bucketsTail);
  B().countdown = 0;
}

void ToggleOwnerOrientation(BCntElement* first) {
  const void* before = nullptr;
  for (BCntElement* e = first; e; e = e->next) {
    // All inner points of an arc share one record, and it must flip once for the whole run.
    // Without the comparison an arc with four inner points would flip four times and end as it
    // began.
    if (e->segLink1 && e->segLink1 != before) {
      auto* rec = static_cast<BCntArcRecord*>(e->segLink1);
      rec->direction = -rec->direction;
    }
    before = e->segLink1;
  }
}

}  // namespace zor2d
