#pragma once
// Measuring walks over element chains beyond MeasureElements, and what they
// leave for the steps after them (not installed).
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory_resource>
#include <span>
#include "chain_edit_internal.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chord_notes.h"
#include "contour/primitives.h"
#include "contour/records.h"
#include "geom_util.h"
#include "room_first.h"

struct StoodUnder;

// The length of the arc e from p, whose chord `chord` is measured already:
// the root is not taken twice.
double ArcLengthOverChord(const BCntElement* p, const BCntElement* e, double chord);

// The chord of e from p, as the measuring walks take it.
inline double ChordOf(const BCntElement* p, const BCntElement* e) {
  return cgeom::Dist(p->x, p->y, e->x, e->y);
}

// One step of the measuring walk: e's length from p, over its chord, added
// to the running length `*sum` (chords up to `ta` count nothing), which e
// keeps as its cumLength; e's back link set to p.
inline void AddMeasuredStep(const BCntElement* p, BCntElement* e, double chord, double ta,
                            double* sum) {
  if (chord > ta) *sum += e->arcDir == 0 ? chord : ArcLengthOverChord(p, e, chord);
  e->cumLength = *sum;
  e->prev = const_cast<BCntElement*>(p);
}

// AddMeasuredStep for an element whose length over its chord is known.
inline void AddMeasuredLength(const BCntElement* p, BCntElement* e, double chord, double length,
                              double ta, double* sum) {
  if (chord > ta) *sum += length;
  e->cumLength = *sum;
  e->prev = const_cast<BCntElement*>(p);
}

// Bounds widened by each point given, in turn: the extents of a chain
// without arcs, given its points in chain order (ElementsExtents).
struct Bounds {
  double x0 = cgeom::kFar, y0 = cgeom::kFar, x1 = -cgeom::kFar, y1 = -cgeom::kFar;
  void Add(const BCntElement* e) {
    if (e->x < x0) x0 = e->x;
    if (e->x > x1) x1 = e->x;
    if (e->y < y0) y0 = e->y;
    if (e->y > y1) y1 = e->y;
  }
  // Whether the circle of the arc e reaches a bound: meets or passes it.
  bool CircleReaches(const BCntElement* e) const {
#if defined(__SSE2__)
    // The four tests at once, each on the same sum as alone (cx, cy adjacent
    // in the record, as are x0, y0 and x1, y1 here).
    static_assert(offsetof(BCntElement, cy) == offsetof(BCntElement, cx) + sizeof(double));
    static_assert(offsetof(Bounds, y0) == offsetof(Bounds, x0) + sizeof(double));
    static_assert(offsetof(Bounds, y1) == offsetof(Bounds, x1) + sizeof(double));
    const __m128d c = _mm_loadu_pd(&e->cx), r = _mm_set1_pd(e->radius);
    const __m128d below = _mm_cmple_pd(_mm_sub_pd(c, r), _mm_loadu_pd(&x0));
    const __m128d above = _mm_cmpge_pd(_mm_add_pd(c, r), _mm_loadu_pd(&x1));
    return _mm_movemask_pd(_mm_or_pd(below, above)) != 0;
#else
    const double r = e->radius;
    return e->cy + r >= y1 || e->cy - r <= y0 || e->cx - r <= x0 || e->cx + r >= x1;
#endif
  }
  // Add for e and every element after it.
  void AddFrom(const BCntElement* e) {
#if defined(__SSE2__)
    // Both coordinates of a point at once (y follows x in the record): the
    // packed minimum and maximum give their first operand where it compares
    // below (above) the second, and the second otherwise, the very choice
    // of Add's tests, zeros of either sign and NaNs included.
    static_assert(offsetof(BCntElement, y) == offsetof(BCntElement, x) + sizeof(double));
    __m128d lo = _mm_set_pd(y0, x0), hi = _mm_set_pd(y1, x1);
    for (; e; e = e->next) {
      const __m128d p = _mm_loadu_pd(&e->x);
      lo = _mm_min_pd(p, lo);
      hi = _mm_max_pd(p, hi);
    }
    x0 = _mm_cvtsd_f64(lo);
    y0 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
    x1 = _mm_cvtsd_f64(hi);
    y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
#else
    for (; e; e = e->next) Add(e);
#endif
  }
  void Out(double* xmin, double* ymin, double* xmax, double* ymax) const {
    *xmin = x0;
    *ymin = y0;
    *xmax = x1;
    *ymax = y1;
  }
};

// e's arc centre refitted to its ends from p where it does not fit them
// (RefitArcCentre's own test, without which it leaves the centre as it
// is): true where it was refitted.
inline bool RefitArcOff(const BCntElement* p, BCntElement* e) {
  const bool refit = e->arcDir != 0 && !cgeom::CentreFits(p->x, p->y, e);
  if (refit) RefitArcCentre(p->x, p->y, e);
  return refit;
}

// One step of the normalizing walk: e's arc centre refitted to its ends
// (RefitArcOff), then e measured from p. An arc's refit reads its start and
// changes only its own centre and radius, which no element before it reads:
// a walk may refit and measure each element as soon as neither it nor the
// one before moves again, and leaves what refitting all first, then
// measuring, would. True where e's arc was refitted.
inline bool RefitAndMeasureStep(BCntElement* p, BCntElement* e, double ta, double* sum) {
  const bool refit = RefitArcOff(p, e);
  AddMeasuredStep(p, e, ChordOf(p, e), ta, sum);
  return refit;
}

// RefitAndMeasureStep but for the length, which e keeps as it is.
inline bool RefitStep(BCntElement* p, BCntElement* e) {
  const bool refit = RefitArcOff(p, e);
  e->prev = p;
  return refit;
}

// What a measuring walk notes of the chain besides its lengths, so that a
// long chain is not walked again for it: the bounds of its points, widened
// in chain order (the extents of a chain of lines, as ElementsExtents takes
// them); whether every point lies farther than the accuracy from the one
// before (DistAtMost, as the test whether a chain stands normalized takes
// it); and the last element.
struct MeasuredWalk {
  Bounds points;
  bool apart = true;
  const BCntElement* last = nullptr;
};

// The length of an arc as a measuring walk took it, and its radius.
struct KeptArcLength {
  double length;
  double radius;
};

// MeasureElements, keeping the chord of each element from the one before,
// in chain order (none kept where memory runs out), and noting whether any
// element is an arc; `noted`, when given, gets what the walk notes, and
// `arcs` the length of each arc (after the chord, see AddMeasuredStep).
double MeasureElementsKeepingChords(BCntElement* chain, std::pmr::vector<double>* chords,
                                    bool* anyArc, MeasuredWalk* noted = nullptr,
                                    std::pmr::vector<KeptArcLength>* arcs = nullptr);
// ReverseElements for a chain whose back links stand, as measuring leaves
// them: the walk that sets them again is left out.
void ReverseMeasuredElements(BCntElement** chain);
// ReverseMeasuredElements and then MeasureReversedElements over `chords`,
// in one walk, for a chain of lines (no element an arc, nor marked as one)
// whose back links stand and whose last element is `last`: the same chain,
// bit for bit, for a long chain read once rather than twice. Returns the
// length.
double ReverseAndMeasureLines(BCntElement** chain, BCntElement* last,
                              std::span<const double> chords);
// ReverseMeasuredElements and then MeasureElements in one walk, for a chain
// of two elements or more, arcs allowed, whose back links stand and whose
// last element is `last`: the same chain, bit for bit. Returns the length.
double ReverseAndMeasureElements(BCntElement** chain, BCntElement* last);
// The same, reading each chord from `notes` where they hold it (NotedPoint,
// the chain's last point the last note's).
double ReverseAndMeasureNotedElements(BCntElement** chain, BCntElement* last,
                                      std::span<const ChordNote> notes);
// UpdateReversedBCnt, its walk reading chords from `notes` where they hold
// them (see ReverseAndMeasureNotedElements).
int UpdateReversedNotedBCnt(BCnt* head, const StoodUnder* since, bool* stands, bool takeExtents,
                            std::span<const ChordNote> notes);
// UpdateBCntNoting, noting in `chords` (where given) the points it keeps and
// the chord each was measured over, in chain order, as many as it has room
// for.
int UpdateBCntNotingChords(BCnt* head, bool* stands, ChordNoteRoom* chords);
// MeasureElements for a chain reversed (ReverseElements) since `chords`
// were kept for it: the same lengths, without measuring a chord again.
double MeasureReversedElements(BCntElement* chain, std::span<const double> chords);

// ElementsExtents, `*ofPoints` telling whether they are those of the points
// alone: no quarter point of an arc reached the points' bounds but for one
// equal to a bound, so none was tested against its arc. `*settled`, where
// given, tells whether the side of its arc's chord settled every quarter
// point tested against its arc with room to spare: where every arc of the
// chain has room for it too (ArcsRoomBothWays), the arc turned round
// answers alike (ArcStretchTest::WithinNoting).
void ElementsExtentsNoting(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                           double* ymax, bool* ofPoints, bool* settled = nullptr);
// Whether every arc of the chain (or of the chain turned round, alike) has
// the room ArcStretchTest::RoomBothWays asks for, its points lying at most
// `bound` from zero on either axis.
bool ArcsRoomBothWays(const BCntElement* chain, double bound);

// What the orientation of a chain learns on its walks: the chain's extents
// and its chords (a few held in room of their own).
struct OrientationFacts {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  static constexpr std::size_t kFewChords = 16;
  RoomFirst<kFewChords * sizeof(double)> room;
  std::pmr::vector<double> chords{&room};
  // The lengths of its arcs, in chain order (none kept where memory runs
  // out): turned round, an arc over the same chord on the same side of it
  // has the same length.
  RoomFirst<kFewChords * sizeof(KeptArcLength)> arcRoom;
  std::pmr::vector<KeptArcLength> arcs{&arcRoom};
  bool anyArc = false;
  // Of a chain with arcs: whether its extents are those of its points
  // alone (ElementsExtentsNoting).
  bool extentsOfPoints = false;
  // Of a chain with arcs: whether the side of its arc's chord settled every
  // quarter point its extents tested with room to spare
  // (ElementsExtentsNoting).
  bool quarterPointsSettled = false;
  // Of a chain of lines (no arc, none marked on its first element either):
  // whether its measuring walk found every point beyond the accuracy of the
  // one before, which holds for the chain turned round as well, and its
  // last element.
  bool apart = false;
  const BCntElement* last = nullptr;
  // Whether the extents hold for the chain turned round as well: the
  // smallest and largest of its points, met in the other order, are the
  // same bits unless one is a zero, which either sign may give. The quarter
  // points of arcs would be tested anew, from the other end: an arc turned
  // round is the same circle, so with the same bounds of the points those
  // that reached none reach none again. Where quarter points were tested,
  // each settled with room to spare on an arc with room for it (every arc
  // of `turned`, the chain turned round, where given) is found on its arc
  // or off it alike; one left untested lay within a bound, which it cannot
  // pass turned round: the bounds, each the largest (smallest) of the
  // points and the quarter points on their arcs, are the same, and not
  // zeros, the same bits.
  // The farthest the extents lie from zero on either axis (a value that is
  // not a number kept).
  double PointsBound() const {
    double u = 0;
    for (double v : {xmin, ymin, xmax, ymax})
      if (!(std::fabs(v) <= u)) u = std::fabs(v);
    return u;
  }
  bool HoldReversed(const BCntElement* turned = nullptr) const {
    return (!anyArc || extentsOfPoints ||
            (quarterPointsSettled && turned && ArcsRoomBothWays(turned, PointsBound()))) &&
           xmin != 0 && ymin != 0 && xmax != 0 && ymax != 0;
  }
};
// ContourOrientation, leaving its facts.
int ContourOrientationNoting(BCntElement* chain, OrientationFacts* facts);
// MeasureReversedElements over the facts' chords, taking the lengths of
// arcs the facts kept where the arc's side of its chord reads the same
// turned round (CircleArcLengthOfChord then gives the same length).
double MeasureReversedElements(BCntElement* chain, const OrientationFacts& facts);

// NormalizeElementsNoting for a chain reversed since its orientation kept
// `facts`, which it measures without its chords' roots; `last` is the
// reversed chain's last element.
int NormalizeReversedNoting(BCntElement* chain, const BCntElement* last,
                            const OrientationFacts& facts,
                            bool* onlyMeasured);
// For a chain of lines from `first` to `last`, its back links set, whose
// points lie beyond the accuracy of the one before: whether the chain
// turned round (ReverseMeasuredElements) would stand normalized
// (NormalizingOnlyMeasures), told before it is turned.
bool TurnedLinesStand(const BCntElement* first, const BCntElement* last);
// ApplyClosedAndExtents for a chain ending at `last`, whose extents the
// orientation's facts hold: nothing changed it since.
void ApplyClosedKnowingExtents(BCnt* head, BCntElement* last, const OrientationFacts& facts);
