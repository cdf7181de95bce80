#include "contour/chain_ops.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "chain_ahead.h"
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

// The measuring walk, `step(p, e, ta, &sum)` measuring each element as
// AddMeasuredStep does.
template <class Step>
double MeasureElementsStepping(BCntElement* chain, Step&& step) {
  if (!chain) return 0.0;
  chain->prev = nullptr;
  if (!chain->next) return 0.0;
  chain->cumLength = 0.0;
  const double ta = T().tolAccuracy;
  double sum = 0.0;
  for (BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    TouchChainAhead(e);
    step(p, e, ta, &sum);
  }
  return sum;
}

// The measuring walk, with `before(p, e)` run on each element ahead of its
// chord, which `chordOf(p, e)` gives.
template <class Before, class ChordFn>
double MeasureElementsWith(BCntElement* chain, Before&& before, ChordFn&& chordOf) {
  return MeasureElementsStepping(chain,
                                 [&](const BCntElement* p, BCntElement* e, double ta, double* sum) {
                                   before(p, e);
                                   AddMeasuredStep(p, e, chordOf(p, e), ta, sum);
                                 });
}

template <class Before>
double MeasureElementsWith(BCntElement* chain, Before&& before) {
  return MeasureElementsWith(chain, before, ChordOf);
}

void NoStep(const BCntElement*, const BCntElement*) {}

// Whether the arc e from p reads the same side of its chord `chord` as the
// arc turned round (from e's point to p's, the other way about the same
// centre) reads of it: where it does, or where neither reads it, both have
// the same length (CircleArcLengthOfChord).
bool SameSideTurned(const BCntElement* p, const BCntElement* e, double chord) {
  if (!ChordSideCounts(chord, e->radius)) return true;
  return ChordMajorSide(p->x, p->y, e->x - p->x, e->y - p->y, chord, e->cx, e->cy, e->arcDir) ==
         ChordMajorSide(e->x, e->y, p->x - e->x, p->y - e->y, chord, e->cx, e->cy, -e->arcDir);
}

}  // namespace

double MeasureElements(BCntElement* chain) { return MeasureElementsWith(chain, NoStep); }

double MeasureElementsKeepingChords(BCntElement* chain, std::pmr::vector<double>* chords,
                                    bool* anyArc, MeasuredWalk* noted,
                                    std::pmr::vector<KeptArcLength>* arcs) {
  chords->clear();
  if (arcs) arcs->clear();
  *anyArc = false;
  MeasuredWalk w;
  if (chain) w.points.Add(chain);
  w.last = chain;
  const double ta = T().tolAccuracy;
  try {
    const double L = MeasureElementsStepping(
        chain, [&](const BCntElement* p, BCntElement* e, double, double* sum) {
          const double chord = ChordOf(p, e);
          chords->push_back(chord);
          w.points.Add(e);
          if (DistAtMost(e->x, e->y, p->x, p->y, ta)) w.apart = false;
          w.last = e;
          if (e->arcDir == 0) return AddMeasuredLength(p, e, chord, chord, ta, sum);
          *anyArc = true;
          const double length = chord > ta ? ArcLengthOverChord(p, e, chord) : 0.0;
          if (arcs) arcs->push_back({length, e->radius});
          AddMeasuredLength(p, e, chord, length, ta, sum);
        });
    if (noted) *noted = w;
    return L;
  } catch (const std::bad_alloc&) {
    chords->clear();
    if (arcs) arcs->clear();
    *anyArc = true;  // not known for the elements after
    return MeasureElements(chain);
  }
}

double MeasureReversedElements(BCntElement* chain, const OrientationFacts& facts) {
  // The chords taken from the back, as over the chords alone; each arc,
  // met in the reverse order of the walk that kept the lengths, takes its
  // own.
  size_t k = facts.chords.size(), j = facts.arcs.size();
  return MeasureElementsStepping(
      chain, [&](const BCntElement* p, BCntElement* e, double ta, double* sum) {
        const double chord = k > 0 ? facts.chords[--k] : ChordOf(p, e);
        if (e->arcDir == 0) return AddMeasuredStep(p, e, chord, ta, sum);
        const KeptArcLength* kept = j > 0 ? &facts.arcs[--j] : nullptr;
        if (!(chord > ta) || !kept || !SameBits(kept->radius, e->radius) ||
            !SameSideTurned(p, e, chord))
          return AddMeasuredStep(p, e, chord, ta, sum);
        AddMeasuredLength(p, e, chord, kept->length, ta, sum);
      });
}

double MeasureReversedElements(BCntElement* chain, std::span<const double> chords) {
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

// The words of the segment that leads to an element: its kind, arc mark,
// centre and radius and the two segment links. Turning a chain round moves
// each segment's words, its arc turned the other way, to the element before
// it; the new start gets the words of no segment (kind 0, no arc). A line
// has no centre or radius: an element whose arc moves away loses them, and
// one that is a line already holds none to lose.
struct SegmentWords {
  int kind = 0;
  int arcDir = 0;
  double cx = 0, cy = 0, radius = 0;
  void* link1 = nullptr;
  void* link2 = nullptr;

  // The words of `e`; its centre and radius are read only where `arcs`
  // allows an arc and it is one.
  template <bool arcs>
  static SegmentWords Of(const BCntElement* e) {
    SegmentWords w{e->kind, 0, 0, 0, 0, e->segLink1, e->segLink2};
    if (arcs && e->arcDir != 0) {
      w.arcDir = e->arcDir;
      w.cx = e->cx;
      w.cy = e->cy;
      w.radius = e->radius;
    }
    return w;
  }
  // Puts the words, turned round, on `e`, which holds its own as `was`.
  template <bool arcs>
  void TurnedOnto(BCntElement* e, const SegmentWords& was) const {
    e->kind = kind;
    e->segLink1 = link1;
    e->segLink2 = link2;
    if constexpr (arcs) {
      if (arcDir != 0) {
        // An element that ends an arc is an arc, whatever kind its maker
        // gave the words: readers of the kind alone must not lose it.
        e->kind = 2;
        e->arcDir = -arcDir;
        e->cx = cx;
        e->cy = cy;
        e->radius = radius;
      } else if (was.arcDir != 0) {
        e->arcDir = 0;
        e->cx = e->cy = e->radius = 0;
      }
    }
  }
};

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
  // Each element takes over the words of the one after it as it stood, and
  // its own go to the one before it, taken before they are overwritten.
  BCntElement* e = *chain;
  SegmentWords own = SegmentWords::Of<true>(e);
  for (;;) {
    BCntElement* n = e->next;
    TradeEnds(e);
    e->next = e->prev;
    e->prev = n;
    if (!n) break;
    const SegmentWords next = SegmentWords::Of<true>(n);
    next.TurnedOnto<true>(e, own);
    own = next;
    e = n;
  }
  // The old last is the new start: the words of no segment.
  SegmentWords{}.TurnedOnto<true>(e, own);
  *chain = e;
}

namespace {

// The turn and measuring walk behind ReverseAndMeasureLines and
// ReverseAndMeasureElements: each element's segment words move as
// ReverseMeasuredElements moves them (without `arcs`, of a chain of lines).
// `notes`, where it holds them, gives the chords of the chain as it stands
// (NotedPoint), the last point its last note: each is the chord turned round.
template <bool arcs, bool noted = false>
double ReverseAndMeasureWalk(BCntElement** chain, BCntElement* last,
                             std::span<const double> chords,
                             std::span<const ChordNote> notes = {}) {
  // The walk runs from the last element back along the back links, which
  // visits the elements in their new order: each is turned as
  // ReverseMeasuredElements turns it and measured from the one turned before
  // it. An element takes over the segment words of the one after it, which
  // the walk has met (and turned) just before: those are carried along.
  const double ta = T().tolAccuracy;
  double sum = 0.0;
  size_t k = chords.size();
  const double* kept = chords.data();  // read once: the walk's stores may not alias it
  // The new start, which ends no segment.
  BCntElement* n = last;  // the element after e, turned already
  SegmentWords carried = SegmentWords::Of<arcs>(n);
  SegmentWords{}.TurnedOnto<arcs>(n, carried);
  BCntElement* e = n->prev;
  TradeEnds(n);
  n->next = e;
  n->prev = nullptr;
  n->cumLength = 0.0;
  // e's place among the notes, were the chain the one noted, and whether
  // the point after it (n) is the one noted after that place.
  std::size_t at = notes.size() - 1;
  bool nNoted = noted && NotedPoint(notes, at, n);
  while (e) {
    BCntElement* p = e->prev;
    TouchChainAhead(e);
    const SegmentWords own = SegmentWords::Of<arcs>(e);
    carried.TurnedOnto<arcs>(e, own);
    carried = own;
    TradeEnds(e);
    e->next = p;
    e->prev = n;
    double chord;
    if constexpr (noted) {
      // The chord from e to n as noted, the same root turned round.
      const bool eNoted = NotedPoint(notes, --at, e);
      chord = eNoted && nNoted ? notes[at + 1].chord : ChordOf(n, e);
      nNoted = eNoted;
    } else {
      chord = k > 0 ? kept[--k] : ChordOf(n, e);
    }
    if constexpr (arcs) {
      AddMeasuredStep(n, e, chord, ta, &sum);
    } else {
      // No element of a chain of lines is an arc, nor marked as one.
      if (chord > ta) sum += chord;
      e->cumLength = sum;
    }
    n = e;
    e = p;
  }
  *chain = last;
  return sum;
}

}  // namespace

double ReverseAndMeasureLines(BCntElement** chain, BCntElement* last,
                              std::span<const double> chords) {
  return ReverseAndMeasureWalk<false>(chain, last, chords);
}

double ReverseAndMeasureElements(BCntElement** chain, BCntElement* last) {
  return ReverseAndMeasureWalk<true>(chain, last, {});
}

double ReverseAndMeasureNotedElements(BCntElement** chain, BCntElement* last,
                                      std::span<const ChordNote> notes) {
  return notes.empty() ? ReverseAndMeasureWalk<true>(chain, last, {})
                       : ReverseAndMeasureWalk<true, true>(chain, last, {}, notes);
}

namespace {

// The extents in one walk: each point, then each quarter point of its arc
// that lies beyond the bounds so far and that the arc passes, widens them.
void ExtentsInOrder(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                    double* ymax) {
  const double tn = T().tolNinth;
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
      const ArcStretchTest stretch(p->x, p->y, e->x, e->y, e, tn);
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

namespace {

// ElementsExtents; with kNoting, `*ofPoints` tells whether the extents were
// taken from the points alone, no quarter point of an arc tested, and
// `*settled` whether the side of its arc's chord settled every quarter
// point tested with room to spare (ArcStretchTest::WithinNoting) and none
// needed the walk in order.
template <bool kNoting>
void ExtentsOf(const BCntElement* chain, double* xmin, double* ymin, double* xmax, double* ymax,
               bool* ofPoints, bool* settled) {
  if constexpr (kNoting) {
    *ofPoints = true;
    *settled = true;
  }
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
    // The quarter points that could change a bound, each read against its
    // own bound, which only its own widening below moves.
    const bool up = top && Reaches(cy + r, b.y1), down = bottom && Reaches(cy - r, b.y0),
               toLeft = left && Reaches(cx - r, b.x0), toRight = right && Reaches(cx + r, b.x1);
    // The test of the arc's stretch is built only for an arc with such a
    // point: on a circle of many arcs every arc reaches the bounds, each
    // equal to its quarter points bit for bit.
    if (!(up || down || toLeft || toRight)) continue;
    const BCntElement* p = e->prev;
    // (Built in place, its tolerance read here.)
    const ArcStretchTest stretch(p->x, p->y, e->x, e->y, e, T().tolNinth);
    const auto within = [&](double x, double y) {
      if constexpr (kNoting) {
        *ofPoints = false;
        return stretch.WithinNoting(x, y, settled) != 0;
      } else {
        return stretch.Within(x, y) != 0;
      }
    };
    if ((up && within(cx, cy + r) && !Widen(cy + r, &b.y1, true)) ||
        (down && within(cx, cy - r) && !Widen(cy - r, &b.y0, false)) ||
        (toLeft && within(cx - r, cy) && !Widen(cx - r, &b.x0, false)) ||
        (toRight && within(cx + r, cy) && !Widen(cx + r, &b.x1, true))) {
      if constexpr (kNoting) *settled = false;
      return ExtentsInOrder(chain, xmin, ymin, xmax, ymax);
    }
  }
  b.Out(xmin, ymin, xmax, ymax);
}

}  // namespace

void ElementsExtents(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                     double* ymax) {
  ExtentsOf<false>(chain, xmin, ymin, xmax, ymax, nullptr, nullptr);
}

void ElementsExtentsNoting(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                           double* ymax, bool* ofPoints, bool* settled) {
  bool unasked;
  ExtentsOf<true>(chain, xmin, ymin, xmax, ymax, ofPoints, settled ? settled : &unasked);
}

bool ArcsRoomBothWays(const BCntElement* chain, double bound) {
  const double tn = T().tolNinth;
  // One room for all: the narrowest band against the farthest coordinate.
  double u = bound, least = std::numeric_limits<double>::infinity();
  const auto widen = [&u](double v) {
    if (!(v <= u)) u = v;  // (a value that is not a number is kept)
  };
  for (const BCntElement* e = chain; e; e = e->next) {
    if (e->arcDir == 0 || !e->prev) continue;
    const BCntElement* p = e->prev;
    // The chord as ArcStretchTest takes it from p to e.
    const double dx = e->x - p->x, dy = e->y - p->y, L2 = dx * dx + dy * dy;
    const double r = e->radius;
    if (!ArcStretchTest::SidesSettle(L2, r, tn)) return false;
    const double band = ArcStretchTest::Band(L2, tn);
    if (!(band >= least)) least = band;
    widen(std::fabs(e->cx) + r);
    widen(std::fabs(e->cy) + r);
  }
  return ArcStretchTest::RoomBothWays(least, u);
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
