#include "contour/chain_ops.h"

#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "contour/primitives.h"
#include "geom_util.h"
#include "measure_walk.h"

using namespace cgeom;

// Kept out of the measuring loops, which then hold no differences over the
// root's call for the lines.
[[gnu::noinline]] double ArcLengthOverChord(const BCntElement* p, const BCntElement* e,
                                            double chord) {
  return CircleArcLengthOfChord(p->x, p->y, e->x - p->x, e->y - p->y, chord, e->cx, e->cy,
                                e->radius, e->arcDir);
}

namespace {

// The measuring walk, with `before(p, e)` run on each element ahead of its
// chord, which `chordOf(p, e)` gives.
template <class Before, class ChordFn>
double MeasureElementsWith(BCntElement* chain, Before&& before, ChordFn&& chordOf) {
  if (!chain) return 0.0;
  chain->prev = nullptr;
  if (!chain->next) return 0.0;
  chain->cumLength = 0.0;
  const double ta = T().tolAccuracy;
  double sum = 0.0;
  for (BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    before(p, e);
    AddMeasuredStep(p, e, chordOf(p, e), ta, &sum);
  }
  return sum;
}

template <class Before>
double MeasureElementsWith(BCntElement* chain, Before&& before) {
  return MeasureElementsWith(chain, before, ChordOf);
}

void NoStep(const BCntElement*, const BCntElement*) {}

}  // namespace

double MeasureElements(BCntElement* chain) { return MeasureElementsWith(chain, NoStep); }

double MeasureElementsKeepingChords(BCntElement* chain, std::vector<double>* chords,
                                    bool* anyArc, MeasuredWalk* noted) {
  chords->clear();
  *anyArc = false;
  MeasuredWalk w;
  if (chain) w.points.Add(chain);
  w.last = chain;
  const double ta = T().tolAccuracy;
  try {
    const double L =
        MeasureElementsWith(chain, NoStep, [&](const BCntElement* p, const BCntElement* e) {
          const double chord = ChordOf(p, e);
          chords->push_back(chord);
          if (e->arcDir != 0) *anyArc = true;
          w.points.Add(e);
          if (DistAtMost(e->x, e->y, p->x, p->y, ta)) w.apart = false;
          w.last = e;
          return chord;
        });
    if (noted) *noted = w;
    return L;
  } catch (const std::bad_alloc&) {
    chords->clear();
    *anyArc = true;  // not known for the elements after
    return MeasureElements(chain);
  }
}

double MeasureReversedElements(BCntElement* chain, const std::vector<double>& chords) {
  // The chord between two points does not depend on which comes first: the
  // differences only change sign, and the root takes their magnitudes.
  size_t k = chords.size();
  return MeasureElementsWith(chain, NoStep, [&](const BCntElement* p, const BCntElement* e) {
    return k > 0 ? chords[--k] : ChordOf(p, e);
  });
}

namespace {

// What an element holds of its incoming and outgoing side, traded when its
// chain is turned round.
inline void TradeEnds(BCntElement* e) {
  std::swap(e->linkIn, e->linkOut);
  std::swap(e->codeIn, e->codeOut);
  std::swap(e->paramIn, e->paramOut);
}

}  // namespace

void ReverseElements(BCntElement** chain) {
  if (!chain || !*chain || !(*chain)->next) return;
  BCntElement* first = *chain;
  first->prev = nullptr;
  for (BCntElement* e = first; e->next; e = e->next) e->next->prev = e;
  ReverseMeasuredElements(chain);
}

void ReverseMeasuredElements(BCntElement** chain) {
  if (!chain || !*chain || !(*chain)->next) return;
  BCntElement* first = *chain;
  BCntElement* oldLast = first;
  for (BCntElement* e = first; e;) {
    BCntElement* p = e->prev;
    BCntElement* n = e->next;
    TradeEnds(e);
    e->prev = n;
    e->next = p;
    if (p) {
      p->segLink1 = e->segLink1;
      p->segLink2 = e->segLink2;
      if (e->arcDir != 0) {
        p->cx = e->cx;
        p->cy = e->cy;
        p->radius = e->radius;
        p->arcDir = -e->arcDir;
        p->kind = 2;
        e->arcDir = 0;
        e->kind = 1;
      }
    }
    oldLast = e;
    e = n;
  }
  oldLast->arcDir = 0;
  oldLast->kind = 0;
  oldLast->segLink1 = nullptr;
  oldLast->segLink2 = nullptr;
  *chain = oldLast;
}

namespace {

// The turn and measuring walk behind ReverseAndMeasureLines and
// ReverseAndMeasureElements. With `arcs`, each arc is moved as
// ReverseMeasuredElements moves it: an element takes over, turned, the arc
// of the one after it (met just before), or else drops its own arc, which
// the one before it takes over.
template <bool arcs>
double ReverseAndMeasureWalk(BCntElement** chain, BCntElement* last,
                             const std::vector<double>& chords) {
  // The walk runs from the last element back along the back links, which
  // visits the elements in their new order: each is turned as
  // ReverseMeasuredElements turns it and measured from the one turned before
  // it. An element takes over the segment links of the one after it, which
  // the walk has met (and turned) just before: those are carried along.
  const double ta = T().tolAccuracy;
  double sum = 0.0;
  size_t k = chords.size();
  void* carried1 = nullptr;
  void* carried2 = nullptr;
  // The arc of the element after e as it stood (arcDir 0: a line).
  int carriedDir = 0;
  double carriedCx = 0, carriedCy = 0, carriedR = 0;
  BCntElement* n = nullptr;  // the element after e, turned already
  for (BCntElement* e = last; e;) {
    BCntElement* p = e->prev;
    void* own1 = e->segLink1;
    void* own2 = e->segLink2;
    e->segLink1 = carried1;
    e->segLink2 = carried2;
    carried1 = own1;
    carried2 = own2;
    if constexpr (arcs) {
      const int ownDir = e->arcDir;
      const double ownCx = e->cx, ownCy = e->cy, ownR = e->radius;
      if (carriedDir != 0) {
        e->cx = carriedCx;
        e->cy = carriedCy;
        e->radius = carriedR;
        e->arcDir = -carriedDir;
        e->kind = 2;
      } else if (ownDir != 0 && p) {
        // The first element has no one before it to take its arc over.
        e->arcDir = 0;
        e->kind = 1;
      }
      carriedDir = ownDir;
      carriedCx = ownCx;
      carriedCy = ownCy;
      carriedR = ownR;
    }
    TradeEnds(e);
    e->next = p;
    e->prev = n;
    if (n) {
      AddMeasuredStep(n, e, k > 0 ? chords[--k] : ChordOf(n, e), ta, &sum);
    } else {
      e->arcDir = 0;
      e->kind = 0;
      e->cumLength = 0.0;
    }
    n = e;
    e = p;
  }
  *chain = last;
  return sum;
}

}  // namespace

double ReverseAndMeasureLines(BCntElement** chain, BCntElement* last,
                              const std::vector<double>& chords) {
  return ReverseAndMeasureWalk<false>(chain, last, chords);
}

double ReverseAndMeasureElements(BCntElement** chain, BCntElement* last) {
  return ReverseAndMeasureWalk<true>(chain, last, {});
}

namespace {

// The extents in one walk: each point, then each quarter point of its arc
// that lies beyond the bounds so far and that the arc passes, widens them.
void ExtentsInOrder(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                    double* ymax) {
  Bounds b;
  for (const BCntElement* e = chain; e; e = e->next) {
    b.Add(e);
    if (e->arcDir != 0 && e->prev) {
      const double r = e->radius, cx = e->cx, cy = e->cy;
      // The quarter point test is built only for an arc that might widen them.
      const bool top = cy + r > b.y1, bottom = cy - r < b.y0, left = cx - r < b.x0,
                 right = cx + r > b.x1;
      if (!(top || bottom || left || right)) continue;
      const BCntElement* p = e->prev;
      const ArcStretchTest stretch(p->x, p->y, e->x, e->y, e);
      if (top && stretch.Within(cx, cy + r)) b.y1 = cy + r;
      if (bottom && stretch.Within(cx, cy - r)) b.y0 = cy - r;
      if (left && stretch.Within(cx - r, cy)) b.x0 = cx - r;
      if (right && stretch.Within(cx + r, cy)) b.x1 = cx + r;
    }
  }
  b.Out(xmin, ymin, xmax, ymax);
}

// One bound widened by a quarter point q the arc passes, after all points:
// false when q equals the bound but for the sign of zero, where the walk in
// order would keep whichever of the two came first.
bool Widen(double q, double* bound, bool above) {
  if (above ? q > *bound : q < *bound) {
    *bound = q;
    return true;
  }
  return std::signbit(q) == std::signbit(*bound);
}

// Whether the quarter point q, on or beyond a bound the points give, could
// change it: it lies beyond it, or equals it but for the sign of zero. A
// quarter point equal to the bound bit for bit (the arc ends there, as
// circles drawn in quarters do) leaves it as it is whether the arc passes it
// or not, so its test, slow so near the arc's end, is not made.
bool Reaches(double q, double bound) {
  return q != bound || std::signbit(q) != std::signbit(bound);
}

}  // namespace

void ElementsExtents(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                     double* ymax) {
  // Every bound is the first value in the walk of ExtentsInOrder that reaches
  // it. The points alone go first; a quarter point then only counts where it
  // reaches the bound they give, so that most arcs need no test of their
  // quarter points at all. Equal values are the same bits, but for zeros.
  Bounds b;
  // The points up to the first arc, then the rest without looking for one.
  const BCntElement* firstArc = chain;
  for (; firstArc; firstArc = firstArc->next) {
    b.Add(firstArc);
    if (firstArc->arcDir != 0 && firstArc->prev) break;
  }
  if (firstArc) b.AddFrom(firstArc->next);
  for (const BCntElement* e = firstArc; e; e = e->next) {
    if (e->arcDir == 0 || !e->prev || !b.CircleReaches(e)) continue;
    const double r = e->radius, cx = e->cx, cy = e->cy;
    const bool top = cy + r >= b.y1, bottom = cy - r <= b.y0, left = cx - r <= b.x0,
               right = cx + r >= b.x1;
    if (!(top || bottom || left || right)) continue;
    // The test of the arc's stretch is built when a point is first tested:
    // on a circle of many arcs every arc reaches the bounds, each equal to
    // its quarter points bit for bit.
    const BCntElement* p = e->prev;
    std::optional<ArcStretchTest> stretch;
    const auto within = [&](double x, double y) {
      if (!stretch) stretch.emplace(p->x, p->y, e->x, e->y, e);
      return stretch->Within(x, y) != 0;
    };
    if ((top && Reaches(cy + r, b.y1) && within(cx, cy + r) && !Widen(cy + r, &b.y1, true)) ||
        (bottom && Reaches(cy - r, b.y0) && within(cx, cy - r) &&
         !Widen(cy - r, &b.y0, false)) ||
        (left && Reaches(cx - r, b.x0) && within(cx - r, cy) && !Widen(cx - r, &b.x0, false)) ||
        (right && Reaches(cx + r, b.x1) && within(cx + r, cy) && !Widen(cx + r, &b.x1, true)))
      return ExtentsInOrder(chain, xmin, ymin, xmax, ymax);
  }
  b.Out(xmin, ymin, xmax, ymax);
}

void ContourListExtents(const BCnt* list, double* xmin, double* ymin, double* xmax,
                        double* ymax) {
  *xmin = *ymin = kFar;
  *xmax = *ymax = -kFar;
  for (const BCnt* h = list; h; h = h->next) {
    double a, b, c, d;
    ElementsExtents(h->first, &a, &b, &c, &d);
    *xmin = std::fmin(*xmin, a);
    *ymin = std::fmin(*ymin, b);
    *xmax = std::fmax(*xmax, c);
    *ymax = std::fmax(*ymax, d);
  }
}

void ElementsToFrame(BCntElement* chain, double ox, double oy, double s, double c) {
  for (BCntElement* e = chain; e; e = e->next) {
    double dx = e->x - ox, dy = e->y - oy;
    e->x = dx * c + dy * s;
    e->y = dy * c - dx * s;
    if (e->arcDir != 0) {
      dx = e->cx - ox;
      dy = e->cy - oy;
      e->cx = dx * c + dy * s;
      e->cy = dy * c - dx * s;
    }
  }
}

void ElementsFromFrame(BCntElement* chain, double ox, double oy, double s, double c) {
  for (BCntElement* e = chain; e; e = e->next) {
    double x = e->x, y = e->y;
    e->x = c * x - s * y + ox;
    e->y = s * x + c * y + oy;
    if (e->arcDir != 0) {
      x = e->cx;
      y = e->cy;
      e->cx = c * x - s * y + ox;
      e->cy = s * x + c * y + oy;
    }
  }
}
