#include "contour/chain_edit.h"
#include "contour/alloc.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "chain_ahead.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "measure_walk.h"
#include "chain_edit_internal.h"
#include "records_internal.h"
#include "tolerances_internal.h"

using namespace cgeom;

void ApplyClosedTo(BCnt* head, BCntElement* last) {
  head->last = last;
  head->closed = last && DistBelow(head->first->x, head->first->y, last->x, last->y, T().tolFar);
}

void ApplyClosedAndExtentsTo(BCnt* head, BCntElement* last) {
  ApplyClosedTo(head, last);
  ElementsExtents(head->first, &head->xmin, &head->ymin, &head->xmax, &head->ymax);
}

void ApplyClosedAndExtents(BCnt* head) { ApplyClosedAndExtentsTo(head, LastElement(head->first)); }

namespace {

// ApplyClosedAndExtentsTo for a chain whose extents a walk over it has
// already taken.
void ApplyClosedWithExtents(BCnt* head, BCntElement* last, double xmin, double ymin,
                            double xmax, double ymax) {
  ApplyClosedTo(head, last);
  head->xmin = xmin;
  head->ymin = ymin;
  head->xmax = xmax;
  head->ymax = ymax;
}

}  // namespace

int SplitElementsAtLength(double s, BCntElement* chain, BCntElement** vertex) {
  const double ta = T().tolAccuracy;
  if (vertex) *vertex = nullptr;
  if (!chain) return 2;
  if (s < ta) {
    if (vertex) *vertex = chain;
    return 0;
  }
  double qx, qy;
  BCntElement* e;
  PointAtLength(chain, s, &qx, &qy, &e);
  if (qx > 9.99e9 || qy > 9.99e9 || !e) return 2;
  if (Dist(qx, qy, e->x, e->y) < ta) {
    if (vertex) *vertex = e;
    return 0;
  }
  BCntElement* p = chain;
  while (p && p->next != e) p = p->next;
  if (!p) return 2;
  double c = Dist(qx, qy, p->x, p->y), D = e->cumLength - p->cumLength;
  if (c >= ta && std::fabs(D) >= ta) {
    BCntElement* cur = p;
    double f = c / D;
    if (AddBCntElement(&cur, e->id, e->kind, e->arcDir, qx, qy, p->z + (e->z - p->z) * f, e->cx,
                       e->cy, e->radius, e->param, p->paramOut + (e->paramIn - p->paramOut) * f,
                       p->paramOut + (e->paramIn - p->paramOut) * f, s))
      return 1;
    CopyElementWords(cur, e);
    cur->linkOut = nullptr;  // the outgoing side of a new vertex has no link yet
    if (vertex) *vertex = cur;
    return 0;
  }
  if (vertex) *vertex = p;
  return 0;
}

int SplitAtLength(double s, BCntElement* chain) {
  BCntElement* v;
  return SplitElementsAtLength(s, chain, &v);
}

namespace {

// A start element for a chain beginning at v's point, carrying v's point values.
int MakeStartCopy(const BCntElement* v, BCntElement** out) {
  *out = nullptr;
  if (AddBCntElement(out, v->id, 0, 0, v->x, v->y, v->z, 0, 0, 0, v->param, v->paramIn,
                     v->paramOut, 0))
    return 1;
  CopyElementWords(*out, v);
  return 0;
}

}  // namespace

int RestartAtLength(double s, BCntElement** chain) {
  const double ta = T().tolAccuracy;
  BCntElement* first = chain ? *chain : nullptr;
  if (!first || !first->next) return 0;
  BCntElement* last = LastElement(first);
  if (Dist(first->x, first->y, last->x, last->y) > ta) return 0;
  if (s < ta || s > last->cumLength - ta) return 0;
  BCntElement* v;
  if (SplitElementsAtLength(s, first, &v)) return 1;
  if (!v || !v->prev || !v->next) return 0;
  BCntElement* start;
  if (MakeStartCopy(v, &start)) return 1;
  start->next = v->next;
  v->next->prev = start;
  last->next = first->next;
  first->next->prev = last;
  ContourFree(first);
  v->next = nullptr;
  start->prev = nullptr;
  *chain = start;
  NormalizeElements(start);
  return 0;
}

int RestartAtNearestPoint(double x, double y, BCntElement** chain) {
  BCntElement* first = chain ? *chain : nullptr;
  if (!first || !first->next) return 0;
  BCntElement* last = LastElement(first);
  if (Dist(first->x, first->y, last->x, last->y) > T().tolAccuracy) return 0;
  double dist, px, py, pos;
  BCntElement* e;
  NearestPointOnContour(x, y, first, &dist, &px, &py, &pos, &e);
  return RestartAtLength(pos, chain);
}

namespace {

// Whether the chain's ends stand as normalizing leaves them: a last point
// within the accuracy of the first lies on it and carries its codes.
bool EndsStand(const BCntElement* chain, const BCntElement* last, double ta) {
  if (!DistBelow(chain->x, chain->y, last->x, last->y, ta)) return true;
  return last != chain->next && last->x == chain->x && last->y == chain->y &&
         last->codeOut == chain->codeOut && chain->codeIn == last->codeIn;
}

// NormalizeElements, leaving the chain's last element in `lastOut` when it
// succeeds; without `measure`, the chain keeps whatever lengths it holds.
// Each kept element is refitted and measured in the same walk, one element
// behind: only the last kept point may still move (onto the chain's end),
// so an element is settled once the walk keeps the one after it. `stands`,
// where given, tells whether the chain is then known, without a walk of its
// own, to stand normalized under the tolerances in force: every kept point
// lies beyond the accuracy of the one kept before it unless the last one
// moved, and no arc needed its centre refitted (a centre that fitted its
// ends as it stood still does). `extents`, where given, gathers the points
// as ElementsExtents would for a chain without arcs, and is cleared where an
// arc is met. `chords`, where given with `measure` and `kNoting`, gets the
// kept points and the chord each was measured over, in chain order, as many
// as its room holds. (The walk that notes is made apart: the others keep
// their registers.)
template <bool kNoting = false>
int NormalizeElementsTo(BCntElement* chain, BCntElement** lastOut, bool measure = true,
                        bool* stands = nullptr, std::optional<Bounds>* extents = nullptr,
                        ChordNoteRoom* chords = nullptr) {
  const double ta = T().tolAccuracy;
  if (!chain || !chain->next) return 1;
  // A last point within the accuracy of the first is set onto it when the
  // walk reaches it: no step before moves a point, and only the first
  // element's outgoing code, which it takes over, may change on the way.
  const int firstCodeOut = chain->codeOut;
  BCntElement* anchor = chain;
  BCntElement* settled = nullptr;  // the kept element before `anchor`
  double sum = 0.0;
  bool anyArc = false, refitted = false;
  // The first point never moves.
  const bool gather = extents != nullptr;
  if (gather) extents->emplace().Add(chain);
  // The room's ends held here, where the walk's stores to the chain cannot
  // move them.
  ChordNote* noteAt = kNoting && measure && chords ? chords->at : nullptr;
  ChordNote* const noteEnd = kNoting && measure && chords ? chords->end : nullptr;
  const auto note = [&](const BCntElement* e, double chord) {
    if (noteAt != noteEnd) *noteAt++ = {e->x, e->y, chord};
  };
  if constexpr (kNoting) note(chain, 0.0);
  const auto settle = [&](BCntElement* p, BCntElement* e) {
    if constexpr (kNoting) {
      if (!measure) {
        if (RefitStep(p, e)) refitted = true;
      } else {
        if (RefitArcOff(p, e)) refitted = true;
        const double chord = ChordOf(p, e);
        AddMeasuredStep(p, e, chord, ta, &sum);
        note(e, chord);
      }
    } else if (measure ? RefitAndMeasureStep(p, e, ta, &sum) : RefitStep(p, e)) {
      refitted = true;
    }
    anyArc = anyArc || e->arcDir != 0;
    // Once an arc is met the gathered points are dropped at the end.
    if (gather && !anyArc) (*extents)->Add(e);
  };
  BCntElement* e = chain->next;
  while (e) {
    TouchChainAhead(e);
    if (!e->next && DistBelow(chain->x, chain->y, e->x, e->y, ta)) {
      if (e == chain->next) return 1;
      e->x = chain->x;
      e->y = chain->y;
      e->codeOut = firstCodeOut;
      chain->codeIn = e->codeIn;
    }
    if (DistAtMost(e->x, e->y, anchor->x, anchor->y, ta)) {
      e = e->next;
      continue;
    }
    if (anchor->next != e) {
      for (BCntElement* d = anchor->next; d != e;) {
        BCntElement* n = d->next;
        ContourFree(d);
        d = n;
      }
      anchor->linkOut = e->linkIn;
      anchor->codeOut = e->codeIn;
      anchor->next = e;
      e->prev = anchor;
    }
    if (settled) settle(settled, anchor);
    settled = anchor;
    anchor = e;
    e = e->next;
  }
  const bool moved = anchor->next != nullptr;
  if (moved) {
    if (anchor == chain) return 1;
    BCntElement* end = LastElement(anchor);
    anchor->x = end->x;
    anchor->y = end->y;
    anchor->linkOut = end->linkOut;
    anchor->codeOut = end->codeOut;
    BCntElement* d = anchor->next;
    anchor->next = nullptr;
    FreeBCntElements(&d);
  }
  // Some point was kept after the first: a chain left with its first alone
  // failed above.
  chain->prev = nullptr;
  if (measure) chain->cumLength = 0.0;
  settle(settled, anchor);
  // A walk that fails leaves its room as it found it: no notes.
  if (kNoting && noteAt) chords->at = noteAt;
  *lastOut = anchor;
  if (stands) *stands = !moved && !refitted && EndsStand(chain, anchor, ta);
  if (gather && anyArc) extents->reset();
  return 0;
}

}  // namespace

int NormalizeElements(BCntElement* chain) {
  // A chain of one segment (the cut of a one-segment piece, as a rule) takes
  // the walk's steps for two points without its bookkeeping.
  if (chain && chain->next && !chain->next->next) return NormalizeTwoElements(chain, nullptr);
  BCntElement* last;
  return NormalizeElementsTo(chain, &last);
}

namespace {

// The walk's first steps for two points: a closing end or a second point
// within the accuracy leaves nothing, and neither test changes the chain.
bool TwoPointsCollapse(const BCntElement* chain, const BCntElement* e, double ta) {
  return DistBelow(chain->x, chain->y, e->x, e->y, ta) ||
         DistAtMost(e->x, e->y, chain->x, chain->y, ta);
}

// NormalizeElementsLeavingLengthsTo for a chain of two elements. Standing,
// the chain passes the tests below and is left as it is (its back links
// stand and its arc's centre fits); otherwise the walk without measuring
// takes these very steps. `stands`, where given, tells whether the chain
// then stands so: a centre that fits after the refit is left as it is by
// the next one. A line, or an arc the refit left alone, needs no second
// test: the refit's own test found its centre fitting the same ends.
int NormalizeTwoElementsLeavingLengths(BCntElement* chain, BCntElement** last, bool* stands) {
  BCntElement* e = chain->next;
  if (TwoPointsCollapse(chain, e, T().tolAccuracy)) return 1;
  chain->prev = nullptr;
  const bool refitted = RefitStep(chain, e);
  *last = e;
  if (stands) *stands = !refitted || CentreFits(chain->x, chain->y, e);
  return 0;
}

}  // namespace

int NormalizeTwoElements(BCntElement* chain, bool* centreFits) {
  return NormalizeTwoElements(chain, centreFits, nullptr);
}

int NormalizeTwoElements(BCntElement* chain, bool* centreFits, const KnownChord* known) {
  BCntElement* e = chain->next;
  const double ta = T().tolAccuracy;
  if (TwoPointsCollapse(chain, e, ta)) return 1;
  // A centre that fits is left as it is (RefitArcCentre's own test), so it
  // needs no second look.
  bool fits = true;
  if (e->arcDir != 0 && !CentreFits(chain->x, chain->y, e)) {
    RefitArcCentre(chain->x, chain->y, e);
    fits = CentreFits(chain->x, chain->y, e);
  }
  // MeasureElements' walk over its one step.
  chain->prev = nullptr;
  chain->cumLength = 0.0;
  double sum = 0.0;
  // The differences ChordOf takes the root of.
  const double dx = e->x - chain->x, dy = e->y - chain->y;
  const bool same = known && dx == known->dx && dy == known->dy;
  AddMeasuredStep(chain, e, same ? known->length : Len(dx, dy), ta, &sum);
  if (centreFits) *centreFits = fits;
  return 0;
}

int ClearStrayArcMarks(BCntElement* chain) {
  if (!chain || !chain->next) return 1;
  chain->kind = 0;
  for (BCntElement* e = chain->next; e; e = e->next)
    if (e->kind != 2) e->arcDir = 0;
  return NormalizeElements(chain);
}

void SetElementKinds(BCntElement* chain) {
  if (!chain || !chain->next) return;
  chain->kind = 0;
  for (BCntElement* e = chain->next; e; e = e->next) e->kind = e->arcDir ? 2 : 1;
}

int UpdateBCnt(BCnt* head) { return UpdateBCntNoting(head, nullptr); }

int UpdateBCntNoting(BCnt* head, bool* stands) {
  return UpdateBCntNotingChords(head, stands, nullptr);
}

int UpdateBCntNotingChords(BCnt* head, bool* stands, ChordNoteRoom* chords) {
  if (stands) *stands = false;
  BCntElement* last;
  // The normalizing walk gathers the extents of a chain of lines: a long
  // chain is not walked again for them.
  std::optional<Bounds> extents;
  if (!head || !head->first ||
      (chords ? NormalizeElementsTo<true>(head->first, &last, true, stands, &extents, chords)
              : NormalizeElementsTo(head->first, &last, true, stands, &extents)))
    return 1;
  if (extents)
    ApplyClosedWithExtents(head, last, extents->x0, extents->y0, extents->x1, extents->y1);
  else
    ApplyClosedAndExtentsTo(head, last);
  return 0;
}

namespace {

// Whether an arc over the chord (dx, dy), longer than both accuracies, is
// measured alike under two ninths tnLo <= tnHi: its length is a half circle
// where r^2 - L^2 / 4 falls below the ninth, so the two agree unless that
// value lies between them. It is tested without the root: dx^2 + dy^2 and
// the square of the rounded chord differ by a few units in the last place,
// far within the margin of 1e-14 of the terms.
bool ArcMeasuredAlike(double dx, double dy, double r, double tnLo, double tnHi) {
  if (tnLo == tnHi) return true;
  const double rr = r * r, h = 0.25 * (dx * dx + dy * dy);
  const double margin = 1e-14 * (rr + h + tnHi);
  return rr - h > tnHi + margin || rr - h < tnLo - margin;
}

// NormalizedAsItStands but for the lengths, which may be stale; where it
// holds, `lastOut` is the chain's last element.
bool StandsNormalized(const BCntElement* chain, const EngineTolerances& measured,
                      const BCntElement** lastOut) {
  const EngineTolerances& now = T();
  const double ta = now.tolAccuracy;
  // Points further apart than both accuracies have every chord counted by
  // either measure, and no chord reaches the shortcuts for short arcs.
  const double apart = Max(ta, measured.tolAccuracy);
  const double tnLo = Min(now.tolNinth, measured.tolNinth);
  const double tnHi = Max(now.tolNinth, measured.tolNinth);
  if (!chain || !chain->next || chain->prev) return false;
  const BCntElement* last = chain;
  for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    if (e->prev != p || DistAtMost(e->x, e->y, p->x, p->y, apart)) return false;
    if (e->arcDir != 0 &&
        (!CentreFits(p->x, p->y, e) ||
         !ArcMeasuredAlike(e->x - p->x, e->y - p->y, e->radius, tnLo, tnHi)))
      return false;
    last = e;
  }
  *lastOut = last;
  return EndsStand(chain, last, ta);
}

bool StandsNormalized(const BCntElement* chain, const EngineTolerances& measured) {
  const BCntElement* last;
  return StandsNormalized(chain, measured, &last);
}

}  // namespace

bool NormalizedAsItStands(const BCntElement* chain, const EngineTolerances& measured) {
  return chain && chain->cumLength == 0.0 && StandsNormalized(chain, measured);
}

bool NormalizedAsItStands(const BCntElement* chain) { return NormalizedAsItStands(chain, T()); }

bool NormalizedAsItStands(const BCntElement* chain, const BCntElement** last) {
  return chain && chain->cumLength == 0.0 && StandsNormalized(chain, T(), last);
}

namespace {

// Whether StandsNormalized under the tolerances `now` for a chain measured
// under `measured` holds, but for the test of its ends, wherever it held
// under `then` for the same chain measured under `measuredThen`: no point
// is tested against a greater distance, arcs are measured alike between
// the same two ninths (or one), and centres fit within a tolTiny and
// tolNinth no smaller.
bool StandingCarriesOver(const EngineTolerances& then, const EngineTolerances& measuredThen,
                         const EngineTolerances& now, const EngineTolerances& measured) {
  const double loThen = Min(then.tolNinth, measuredThen.tolNinth);
  const double hiThen = Max(then.tolNinth, measuredThen.tolNinth);
  const double lo = Min(now.tolNinth, measured.tolNinth);
  const double hi = Max(now.tolNinth, measured.tolNinth);
  return Max(now.tolAccuracy, measured.tolAccuracy) <=
             Max(then.tolAccuracy, measuredThen.tolAccuracy) &&
         (lo == hi || (lo == loThen && hi == hiThen)) && now.tolTiny >= then.tolTiny &&
         now.tolNinth >= then.tolNinth;
}

}  // namespace

// Whether the walk of StandsNormalized need not be made: `last` ends the
// chain and the standing found under `stood` carries over.
bool CarriesOver(const BCntElement* last, const EngineTolerances& measured,
                 const StoodUnder& stood) {
  return last && !last->next && StandingCarriesOver(stood.now, stood.measured, T(), measured);
}

bool NormalizedAsItStandsSince(const BCntElement* chain, const BCntElement* last,
                               const EngineTolerances& measured, const StoodUnder& stood) {
  if (!chain || chain->cumLength != 0.0) return false;
  if (CarriesOver(last, measured, stood)) return EndsStand(chain, last, T().tolAccuracy);
  return StandsNormalized(chain, measured);
}

int UpdateMeasuredBCntSince(BCnt* head, const EngineTolerances& measured, const StoodUnder& since,
                            bool* stood) {
  if (!head || !head->first || !CarriesOver(head->last, measured, since))
    return UpdateMeasuredBCntNoting(head, measured, stood);
  *stood = NormalizedAsItStandsSince(head->first, head->last, measured, since);
  if (!*stood) return UpdateBCnt(head);
  // Standing, its closed flag and extents are those taken when it stood
  // before, under those very tolerances.
  if (!SameTolerances(since.now, T()))
    ApplyClosedAndExtentsTo(head, head->last);
  return 0;
}

int UpdateReversedBCnt(BCnt* head, const StoodUnder* since, bool* stands, bool takeExtents) {
  return UpdateReversedNotedBCnt(head, since, stands, takeExtents, {});
}

int UpdateReversedNotedBCnt(BCnt* head, const StoodUnder* since, bool* stands, bool takeExtents,
                            std::span<const ChordNote> notes) {
  bool ignored = false;
  if (!stands) stands = &ignored;
  *stands = false;
  BCntElement* first = head ? head->first : nullptr;
  // Turned round, a chain stands alike: every test of standing reads an
  // element's two ends alike and each arc turns with its element, but for
  // an arc the first element carried, which the last would take over.
  const bool carries = since && first && first->arcDir == 0 && CarriesOver(head->last, T(), *since);
  // A chain that stood has its back links standing: it is turned and
  // measured in one walk. Where its ends then fail to stand, normalizing
  // sets every length and back link again, so what the walk measured is
  // never read.
  const bool oneWalk = carries && first->next;
  BCntElement* last = head ? head->last : nullptr;
  if (head) head->last = first;
  if (oneWalk) ReverseAndMeasureNotedElements(&head->first, last, notes);
  else if (first) ReverseElements(&head->first);
  if (!carries || !EndsStand(head->first, first, T().tolAccuracy)) return UpdateBCnt(head);
  // Normalizing it would only measure it.
  if (!oneWalk) MeasureElements(head->first);
  if (takeExtents) ApplyClosedAndExtentsTo(head, first);
  else ApplyClosedTo(head, first);
  *stands = true;
  return 0;
}

bool LinesStandApart(const BCntElement* chain, bool apart, const BCntElement* last) {
  return apart && chain && chain->next && !chain->prev && last &&
         EndsStand(chain, last, T().tolAccuracy);
}

bool LinesStandAsMeasured(const BCntElement* chain, bool apart, const BCntElement* last) {
  // Measuring set the start's length and every back link as the full test
  // wants them.
  return chain && chain->cumLength == 0.0 && LinesStandApart(chain, apart, last);
}

bool NormalizingOnlyMeasures(const BCntElement* chain) { return StandsNormalized(chain, T()); }

int NormalizeElementsLeavingLengths(BCntElement* chain) {
  BCntElement* last;
  return NormalizeElementsLeavingLengthsTo(chain, &last);
}

namespace {

int LeaveLengthsNormalizing(BCntElement* chain, BCntElement** last, bool* stands) {
  // The cut of a one-segment piece, as a rule: neither walk is needed.
  if (chain && chain->next && !chain->next->next)
    return NormalizeTwoElementsLeavingLengths(chain, last, stands);
  // The test of a standing chain ends on its last element, as the
  // normalizing walk does: neither leaves it to be found by a walk of its own.
  const BCntElement* standing;
  if (StandsNormalized(chain, T(), &standing)) {
    *last = const_cast<BCntElement*>(standing);  // an element of the chain
    if (stands) *stands = true;
    return 0;
  }
  return NormalizeElementsTo(chain, last, false, stands);
}

}  // namespace

int NormalizeElementsLeavingLengthsTo(BCntElement* chain, BCntElement** last) {
  return LeaveLengthsNormalizing(chain, last, nullptr);
}

int NormalizeElementsLeavingLengthsStanding(BCntElement* chain, BCntElement** last,
                                            bool* stands) {
  *stands = false;
  return LeaveLengthsNormalizing(chain, last, stands);
}

int NormalizeElementsNoting(BCntElement* chain, bool* onlyMeasured) {
  *onlyMeasured = NormalizingOnlyMeasures(chain);
  if (!*onlyMeasured) return NormalizeElements(chain);
  MeasureElements(chain);
  return 0;
}

int NormalizeElementsNoting(BCntElement* chain, bool* onlyMeasured, NormalizedChain* facts) {
  *facts = NormalizedChain{};
  const BCntElement* last;
  *onlyMeasured = StandsNormalized(chain, T(), &last);
  if (*onlyMeasured) {
    MeasureElements(chain);
    facts->standing = const_cast<BCntElement*>(last);  // an element of the chain
    return 0;
  }
  BCntElement* end;
  bool stands;
  std::optional<Bounds> extents;
  if (NormalizeElementsTo(chain, &end, true, &stands, &extents)) return 1;
  if (stands) facts->standing = end;
  if (extents) {
    facts->extentsKnown = true;
    extents->Out(&facts->xmin, &facts->ymin, &facts->xmax, &facts->ymax);
  }
  return 0;
}

int NormalizeElementsKnowingEnd(BCntElement* chain, BCntElement** last, NormalizedChain* facts) {
  *facts = NormalizedChain{};
  bool stands;
  std::optional<Bounds> extents;
  if (NormalizeElementsTo(chain, last, true, &stands, &extents)) return 1;
  if (stands) facts->standing = *last;
  if (extents) {
    facts->extentsKnown = true;
    extents->Out(&facts->xmin, &facts->ymin, &facts->xmax, &facts->ymax);
  }
  return 0;
}

void ApplyClosedAndExtentsFrom(BCnt* head, const NormalizedChain& facts) {
  if (!facts.extentsKnown) return ApplyClosedAndExtentsTo(head, facts.standing);
  ApplyClosedWithExtents(head, facts.standing, facts.xmin, facts.ymin, facts.xmax, facts.ymax);
}

bool TurnedLinesStand(const BCntElement* first, const BCntElement* last) {
  // Turned round, `last` leads and `first` ends the chain; each trades its
  // side codes in and out. The ends' test of the turned chain (EndsStand)
  // in terms of the chain as it stands.
  if (!first || !last || !last->prev || last->next || first == last) return false;
  if (!DistBelow(last->x, last->y, first->x, first->y, T().tolAccuracy)) return true;
  return first != last->prev && first->x == last->x && first->y == last->y &&
         first->codeIn == last->codeIn && last->codeOut == first->codeOut;
}

int NormalizeReversedNoting(BCntElement* chain, const BCntElement* last,
                            const OrientationFacts& facts, bool* onlyMeasured) {
  *onlyMeasured = facts.apart ? LinesStandApart(chain, true, last) : NormalizingOnlyMeasures(chain);
  if (!*onlyMeasured) return NormalizeElements(chain);
  MeasureReversedElements(chain, facts);
  return 0;
}

void ApplyClosedKnowingExtents(BCnt* head, BCntElement* last, const OrientationFacts& facts) {
  ApplyClosedWithExtents(head, last, facts.xmin, facts.ymin, facts.xmax, facts.ymax);
}

int UpdateMeasuredBCntNoting(BCnt* head, const EngineTolerances& measured, bool* stood) {
  const BCntElement* last;
  *stood = head && head->first && head->first->cumLength == 0.0 &&
           StandsNormalized(head->first, measured, &last);
  if (!*stood) return UpdateBCnt(head);
  // `last` is an element of head's own chain.
  ApplyClosedAndExtentsTo(head, const_cast<BCntElement*>(last));
  return 0;
}

int UpdateMeasuredBCnt(BCnt* head, const EngineTolerances& measured) {
  bool stood;
  return UpdateMeasuredBCntNoting(head, measured, &stood);
}

int UpdateMeasuredBCnt(BCnt* head) { return UpdateMeasuredBCnt(head, T()); }

int UpdateBCntClearArcMarks(BCnt* head) {
  if (!head || !head->first || !head->first->next) return 1;
  if (ClearStrayArcMarks(head->first)) return 1;
  ApplyClosedAndExtents(head);
  return 0;
}

// Frees the elements strictly between a and b and links a to b.
void DropElementsBetween(BCntElement* a, BCntElement* b) {
  for (BCntElement* d = a->next; d && d != b;) {
    BCntElement* n = d->next;
    ContourFree(d);
    d = n;
  }
  a->next = b;
  b->prev = a;
}

int MergeElements(BCntElement* chain) { return MergeElementsOf(chain, false); }

int MergeElementsOf(BCntElement* chain, bool standing) {
  if (!chain || !chain->next) return NormalizeElements(chain);
  bool dropped = false;
  const double tn = T().tolNinth, tt = T().tolThird, ta = T().tolAccuracy;
  BCntElement* A = chain;
  BCntElement* B = chain->next;
  int state = 0;
  BCntElement* P = chain;
  for (BCntElement* E = chain->next; E;) {
    BCntElement* next = E->next;
    bool cont = false;
    if (state != 0 && P->arcDir == E->arcDir) {
      if (E->arcDir == 0) {
        double L = Dist(A->x, A->y, B->x, B->y);
        if (L > 0) {
          double ux = (B->x - A->x) / L, uy = (B->y - A->y) / L;
          cont = std::fabs(Cross(E->x - A->x, E->y - A->y, ux, uy)) <= tt &&
                 Dot(E->x - A->x, E->y - A->y, ux, uy) >= Dot(P->x - A->x, P->y - A->y, ux, uy) - tn;
        }
      } else if (std::fabs(P->radius - E->radius) <= ta &&
                 Dist(P->cx, P->cy, E->cx, E->cy) <= ta && E->radius >= tt) {
        double L = std::fabs(ArcLengthBetween(P->x, P->y, E->x, E->y, E)) +
                   std::fabs(ArcLengthBetween(A->x, A->y, P->x, P->y, E));
        cont = L >= ta && L / E->radius <= 1.5 * kPi;
      }
    }
    if (cont) {
      if (!next) {
        DropElementsBetween(A, E);
        dropped = true;
      } else {
        state = 2;
      }
    } else {
      if (state == 2) {
        DropElementsBetween(A, P);
        dropped = true;
      }
      A = P;
      B = E;
      state = 1;
    }
    P = E;
    E = next;
  }
  // Unchanged, a standing chain would only be measured again, to the same
  // lengths.
  if (standing && !dropped) return 0;
  return NormalizeElements(chain);
}

namespace {

// Cuts an open chain at s into two chains; the first keeps `chain`.
int CutOpenAt(double s, BCntElement* chain, BCntElement** second) {
  const double tn = T().tolNinth;
  *second = nullptr;
  double qx, qy;
  BCntElement* e;
  PointAtLength(chain, s, &qx, &qy, &e);
  BCntElement* p = e->prev ? e->prev : chain;
  BCntElement* head2 = static_cast<BCntElement*>(ContourCalloc(sizeof(BCntElement)));
  if (!head2) return 1;
  if (Dist(qx, qy, p->x, p->y) < tn) {
    if (p == chain) {
      ContourFree(head2);
      return 0;
    }
    head2->x = p->x;
    head2->y = p->y;
    head2->z = p->z;
    head2->next = p->next;
    if (p->next) p->next->prev = head2;
    p->next = nullptr;
  } else if (Dist(qx, qy, e->x, e->y) > tn) {
    auto* endCopy = static_cast<BCntElement*>(ContourCalloc(sizeof(BCntElement)));
    if (!endCopy) {
      ContourFree(head2);
      return 1;
    }
    *endCopy = *e;
    *head2 = *e;
    endCopy->x = head2->x = qx;
    endCopy->y = head2->y = qy;
    endCopy->next = nullptr;
    endCopy->prev = p;
    p->next = endCopy;
    head2->arcDir = 0;
    head2->kind = 0;
    head2->prev = nullptr;
    head2->next = e;
    e->prev = head2;
  } else {
    if (!e->next) {
      ContourFree(head2);
      return 0;
    }
    head2->x = e->x;
    head2->y = e->y;
    head2->z = e->z;
    head2->next = e->next;
    e->next->prev = head2;
    e->next = nullptr;
  }
  MeasureElements(chain);
  MeasureElements(head2);
  *second = head2;
  return 0;
}

}  // namespace

int SplitChainAtLengths(double s1, double s2, BCntElement* chain, BCntElement** first,
                        BCntElement** second) {
  const double tn = T().tolNinth;
  *first = *second = nullptr;
  if (!chain) return 0;
  if (!chain->next) {
    *first = *second = chain;
    return 0;
  }
  *first = chain;
  BCntElement* last = LastElement(chain);
  double total = last->cumLength;
  bool closed = Dist(chain->x, chain->y, last->x, last->y) <= tn;
  if (s1 < 0 || s1 > (closed ? total + tn : total - tn)) return 0;
  if (!closed) return CutOpenAt(s1, chain, second);
  // A closed chain gives two open chains: lo..hi, and hi over the start to
  // lo. Positions that (nearly) coincide open the chain at s1 instead.
  if (std::fabs(s1 - s2) < 3 * tn || s2 < 0 || s2 > total + tn) {
    BCntElement* c = chain;
    if (RestartAtLength(s1, &c)) return 1;
    *first = c;
    return 0;
  }
  double lo = std::fmin(s1, s2), hi = std::fmax(s1, s2);
  BCntElement* c = chain;
  if (lo >= T().tolAccuracy) {
    if (RestartAtLength(lo, &c)) return 1;
    hi -= lo;
  }
  *first = c;
  if (hi > total - tn) return 0;
  return CutOpenAt(hi, c, second);
}

void AppendElementChain(BCntElement** first, BCntElement* more) {
  if (!more) return;
  if (!*first) {
    *first = more;
    return;
  }
  BCntElement* last = LastElement(*first);
  BCntElement* rest = more->next;
  more->next = nullptr;
  FreeBCntElements(&more);
  if (!rest) return;
  last->next = rest;
  rest->prev = last;
}
