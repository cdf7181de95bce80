// One layer (or pass) of the piece-based offset: preparation of the working
// contours, the pieces of each, their resolution and the layer finish.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "loops.h"
#include "contour/area.h"
#include "offset_stages.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "geom_util.h"
#include "area_internal.h"
#include "chain_edit_internal.h"
#include "primitives_internal.h"
#include "tolerances_internal.h"

using namespace cgeom;

namespace {

void AppendList(BCnt** list, BCnt* more) {
  BCnt** l = list;
  while (*l) l = &(*l)->next;
  *l = more;
}

// Whether the height ArcHeight gives the arc from p to e surely lies above a
// millionth of its chord c (so the arc is not flat) and outside 0.99..1.01
// of its radius r (not a half circle), told without the midpoint and its
// roots. With both ends on the circle the height is r - sqrt(r^2 - c^2/4)
// (at least c^2/8r) or, the long way round, r + sqrt(r^2 - c^2/4); for
// 8e-5 r <= c <= 1.9 r that is at least 1e-5 c and below 0.69 r or above
// 1.31 r. Ends off the circle by at most 1e-7 c move the height by a few of
// those (a few 1e-7 r the long way round), and the rounding of coordinates
// of size X by some 1e-16 X, which a chord above 1e-8 X keeps as small:
// far inside every margin. The bounds exclude the shortcuts ArcHeight and
// the midpoint take for tiny chords and radii, and any NaN fails them.
bool HeightSurelyBetween(const BCntElement* p, const BCntElement* e) {
  const EngineTolerances& t = T();
  const double r = e->radius, r2 = r * r;
  const double dx = e->x - p->x, dy = e->y - p->y, c2 = dx * dx + dy * dy;
  const double shortest = 2 * std::fmax(std::fmax(t.tolNinth, t.tolTiny), t.tolThird);
  const double rounding = 1e-8 * (std::fabs(e->cx) + std::fabs(e->cy) + r);
  if (!(r >= shortest && c2 >= shortest * shortest && c2 >= rounding * rounding &&
        c2 >= 6.4e-9 * r2 && c2 <= 3.61 * r2))
    return false;
  const double c = std::sqrt(c2), off = 1e-7 * c * r;
  const double sx = p->x - e->cx, sy = p->y - e->cy, ex = e->x - e->cx, ey = e->y - e->cy;
  return std::fabs(sx * sx + sy * sy - r2) <= off && std::fabs(ex * ex + ey * ey - r2) <= off;
}

// Arcs too flat to keep become lines; the others are refitted, and a nearly
// half-circle arc gets a vertex at its middle. A short arc that still turns
// (a corner join of the layer before, on a polygon of thousands of vertices)
// stays an arc although its height is small: as a line it would leave two
// corners, each of which the next layer joins by a further arc, so the
// contour would double with every layer. `changed` tells whether any
// element moved, turned or was added.
int PrepareArcs(BCnt* c, bool* changed) {
  *changed = false;
  for (BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (!e->arcDir) continue;
    BCntElement* p = e->prev;
    // Most arcs are neither flat nor near half circles, and that shows
    // without their height: they are refitted only.
    const bool plain = HeightSurelyBetween(p, e);
    double chord = 0;
    const double h = plain ? 0.0 : ArcHeightOverChord(p->x, p->y, e, &chord);
    if (!plain && h < 1e-5 && h < 1e-6 * chord) {
      e->arcDir = 0;
      e->kind = 1;
      *changed = true;
      continue;
    }
    const double cx = e->cx, cy = e->cy, r = e->radius;
    const int dir = e->arcDir;
    RefitArcCentre(p->x, p->y, e);
    if (e->cx != cx || e->cy != cy || e->radius != r || e->arcDir != dir) *changed = true;
    if (!plain && h > 0.99 * e->radius && h < 1.01 * e->radius) {
      *changed = true;
      MeasureElements(c->first);
      if (SplitAtLength(0.5 * (p->cumLength + e->cumLength), c->first) == 1) return 1;
    }
  }
  return 0;
}

// True when no point of the chain lies within `tol` of the one before.
bool PointsApart(const BCntElement* chain, double tol) {
  for (const BCntElement *p = chain, *e = chain ? chain->next : nullptr; e; p = e, e = e->next)
    if (DistAtMost(e->x, e->y, p->x, p->y, tol)) return false;
  return true;
}

// Each contour the piece resolution leaves was updated under the
// tolerances in force (the resolution's own) and has not changed since: the
// update takes over the lengths of one that stands normalized. `standing`:
// the resolution found each standing under these tolerances, so another
// update would only take the closed flag and extents it already holds.
// The groups kept of a contour the update may change, or of one dropped,
// are forgotten.
void DropOpen(BCnt** list, bool standing, OffsetIIWholeGroups& whole) {
  for (BCnt* c = *list; c;) {
    BCnt* n = c->next;
    if (!standing) whole.Forget(c);
    if ((!standing && UpdateMeasuredBCnt(c)) || !c->closed) {
      RemoveBCnt(c, list);
      whole.Forget(c);
      FreeBCnt(c);
    }
    c = n;
  }
}

// What the steps of one layer share: the count of usable working contours,
// the piece lists and crossings freed at the layer's end, and what the
// steps learn of the contours standing as they left them.
struct LayerRun {
  int k = 0;
  // The working contours the full clean-up left as they stood, under
  // `cleanedUnder`.
  std::vector<const BCnt*> standing;
  EngineTolerances cleanedUnder{};
  BCnt* first = nullptr;
  BCnt* second = nullptr;
  CrossNode* crossings = nullptr;
  // Whether every contour of the layer stands as the resolution of its
  // pieces left it, under the tolerances the loop over the contours leaves
  // in force.
  bool layerStanding = true;
  std::optional<EngineTolerances> standingUnder;
  // The groups the tests of the pieces' resolution take of the contours it
  // keeps whole, for the tests of the contours' resolution: a contour keeps
  // its group until it changes or goes (see OffsetIIWholeGroups).
  OffsetIIWholeGroups whole;
  double progress = 0;
};

// Normalizes each working contour at the accuracy, counts those it accepts,
// then prepares their arcs at the engine's precision. `measuredUnder`
// receives the tolerances each contour's lengths were last measured under,
// `stoodSince` where BuildWorking found it standing and nothing changed it
// since (null elsewhere).
int NormalizeWorking(LayerRun& run, std::vector<EngineTolerances>* measuredUnder,
                     std::vector<const StoodUnder*>* stoodSince) {
  auto& S = gOffsetII;
  // Working contours as they were made hold lengths measured under known
  // tolerances; the first update below may keep them.
  const bool measured = S.workingMeasuredKnown && S.distanceMode == 0;
  S.workingMeasuredKnown = false;
  // Where BuildWorking found a contour standing, unchanged since.
  const auto stoodAsMade = [&](const BCnt* c) -> const StoodUnder* {
    for (const auto& [w, under] : S.workingStood)
      if (w == c) return &under;
    return nullptr;
  };
  SetEngineTolerances(S.accuracy, 5 * S.accuracy);
  // Whether each contour normalizes at this accuracy. One that stands as
  // it is keeps its closed flag and extents for now: the walk after the
  // arcs' preparation below takes them anew for every contour, and nothing
  // reads them before.
  std::vector<bool> normalized;
  // Whether each stood as it was (no two of its points then lie within
  // the accuracy, the greater of the two its standing was tested at), and
  // where BuildWorking found it so, under what: nothing changed it since.
  std::vector<bool> stoodApart;
  for (BCnt* c = S.workingContours; c; c = c->next) {
    if (S.distanceMode) MergeElements(c->first);
    const StoodUnder* stood = measured ? stoodAsMade(c) : nullptr;
    const bool stands =
        measured && c->first &&
        (stood ? NormalizedAsItStandsSince(c->first, c->last, S.workingMeasured, *stood)
               : NormalizedAsItStands(c->first, S.workingMeasured));
    stoodApart.push_back(stands);
    stoodSince->push_back(stands ? stood : nullptr);
    normalized.push_back(stands || UpdateBCnt(c) == 0);
    if (normalized.back()) ++run.k;
  }
  // A contour just normalized at the coarser accuracy has no two points
  // within the finer one and its closing point already set: unless the
  // arcs' preparation changed it, normalizing it again would leave it as
  // it stands, and only its closed flag and extents are taken anew.
  const bool coarser = S.accuracy >= kEngineEps;
  const EngineTolerances atAccuracy = T();
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  size_t i = 0;
  for (BCnt* c = S.workingContours; c; c = c->next, ++i) {
    if (S.distanceMode == 0)
      for (BCntElement* e = c->first; e; e = e->next) e->param = S.layerDistance;
    bool changed;
    if (PrepareArcs(c, &changed)) return 1;
    if (changed || !coarser || !normalized[i] ||
        !(stoodApart[i] || PointsApart(c->first, S.accuracy))) {
      UpdateBCnt(c);
      measuredUnder->push_back(T());
      (*stoodSince)[i] = nullptr;
    } else {
      // The loop removal of the full clean-up updates each contour under
      // these tolerances before anything reads its closed flag or extents.
      if (S.cleanupMode != 0) ApplyClosedAndExtents(c);
      measuredUnder->push_back(atAccuracy);
    }
  }
  return 0;
}

// The full clean-up of the working contours: each is unlinked, its loops
// removed and its small pieces filtered out; what remains goes to the front
// of the working contours.
int CleanWorking(LayerRun& run, const std::vector<EngineTolerances>& measuredUnder,
                 const std::vector<const StoodUnder*>& stoodSince) {
  auto& S = gOffsetII;
  BCnt* all = S.workingContours;
  S.workingContours = nullptr;
  for (size_t at = 0; all; ++at) {
    BCnt* c = all;
    all = all->next;
    c->next = nullptr;
    BCnt* one = c;
    bool stood;
    const EngineTolerances& under = measuredUnder[at];
    if (int r = stoodSince[at] ? RemoveMeasuredContourLoops(&one, under, *stoodSince[at], &stood,
                                                            &S.loopFree)
                               : RemoveMeasuredContourLoops(&one, under, &stood, &S.loopFree)) {
      FreeBCntList(&one);
      FreeBCntList(&all);
      return r;
    }
    const double a = S.accuracy;
    FilterMeasuredContours(&one, 2 * a, 2 * a, a * a, a, stood);
    // Kept by the filter, such a contour is alive and unchanged until
    // the walk over the contours, which then needs no update of it.
    if (stood && one) run.standing.push_back(one);
    run.cleanedUnder = T();
    // The loop pieces keep the source words of the contour they came from.
    AppendList(&one, S.workingContours);
    S.workingContours = one;
  }
  return 0;
}

// Preparation of the working contours: merging, arc refits and half-circle
// splits, loop removal and small-contour filtering. 2 when no working
// contour is usable.
int PrepareWorking(LayerRun& run) {
  auto& S = gOffsetII;
  if (S.cleanupMode == 2) {
    S.workingMeasuredKnown = false;
    SetEngineTolerances(kEngineEps, 5 * kEngineEps);
    for (BCnt* c = S.workingContours; c; c = c->next) {
      if (S.distanceMode == 0)
        for (BCntElement* e = c->first; e; e = e->next) e->param = S.layerDistance;
      if (UpdateBCnt(c) == 0) ++run.k;
    }
    return 0;
  }
  // The tolerances each contour's lengths were last measured under.
  std::vector<EngineTolerances> measuredUnder;
  std::vector<const StoodUnder*> stoodSince;
  if (int r = NormalizeWorking(run, &measuredUnder, &stoodSince)) return r;
  if (run.k == 0) return 2;
  if (S.cleanupMode == 0) return CleanWorking(run, measuredUnder, stoodSince);
  return 0;
}

// Builds the offset pieces of each working contour, resolves them (in the
// full clean-up) and appends them to the layer's contours.
int OffsetEachWorking(LayerRun& run) {
  auto& S = gOffsetII;
  const int k = run.k;
  const double shareBase = (S.cleanupMode != 0 || k <= 1) ? 100.0 : 50.0;
  const double share = shareBase / (k > 0 ? k : 1);
  // The filter of the full clean-up, or the update of the minimal one, has
  // just normalized every working contour under these tolerances, and none
  // has changed since: one that would stand as it is keeps its lengths. (The
  // clean-up per contour may keep lengths measured at the coarser accuracy.)
  // A contour the loop removal found standing under them holds all an update
  // would give it.
  const EngineTolerances normalizedUnder = T();
  for (BCnt* c = S.workingContours; c; c = c->next) {
    if (!c->first || !c->first->next) continue;
    const bool stands = SameTolerances(run.cleanedUnder, normalizedUnder) &&
                        std::find(run.standing.begin(), run.standing.end(), c) !=
                            run.standing.end();
    if (!stands &&
        (S.cleanupMode == 1 ? UpdateBCnt(c) : UpdateMeasuredBCnt(c, normalizedUnder)))
      continue;
    const BCntElement* l = c->last;
    bool closed = c->closed &&
                  (S.distanceMode == 0 || std::fabs(c->first->param - l->param) < T().tolAccuracy);
    S.cycleFlags = (closed ? 1 : 0) | (S.layerMode == 1 ? 2 : 0);
    EngineTolerances cleaned[2] = {T(), T()};
    int status = OffsetIIContour(c, &run.first, &run.second, cleaned);
    if (status == 3) continue;
    if (status) return status;
    if (S.cleanupMode == 0) {
      bool stood[2];
      EngineTolerances resolvedUnder[2];
      if ((status = OffsetIIResolvePieces(run.progress, share, &run.first, &cleaned[0], &stood[0],
                                          &run.whole)))
        return status;
      resolvedUnder[0] = T();
      if ((status = OffsetIIResolvePieces(run.progress, share, &run.second, &cleaned[1],
                                          &stood[1], &run.whole)))
        return status;
      resolvedUnder[1] = T();
      SetEngineTolerances(kEngineEps, 5 * kEngineEps);
      for (int side = 0; side < 2; ++side)
        stood[side] = stood[side] && SameTolerances(resolvedUnder[side], T());
      // A closed source has closed offsets only: an open chain left by the
      // resolution is a fragment, not a result.
      if (S.cycleFlags & 1) {
        DropOpen(&run.first, stood[0], run.whole);
        DropOpen(&run.second, stood[1], run.whole);
      }
      run.layerStanding = run.layerStanding && stood[0] && stood[1] &&
                          (!run.standingUnder.has_value() ||
                           SameTolerances(*run.standingUnder, T()));
      run.standingUnder = T();
    } else {
      run.layerStanding = false;
    }
    run.progress += share;
    if ((status = ProgressStep(960, 5, 0, 0, run.progress))) return status;
    AppendList(&S.layerContours, run.first);
    AppendList(&S.layerContours, run.second);
    run.first = run.second = nullptr;
  }
  return 0;
}

// The results of different working contours resolved against each other:
// a lone result must pass OffsetIICheckLone, two or more are crossed pair by
// pair and resolved together.
int ResolveAcrossWorking(LayerRun& run) {
  auto& S = gOffsetII;
  int results = 0;
  for (BCnt* c = S.layerContours; c; c = c->next) ++results;
  if (results == 1) return OffsetIICheckLone(S.layerContours) ? 3 : 0;
  int status = 0;
  run.progress = 50;
  {
    ProgressTextSuppressed quiet;
    const double ta = T().tolAccuracy;
    for (BCnt* a = S.layerContours; a; a = a->next) {
      for (BCnt* b = a->next; b; b = b->next) {
        if (a->owner == b->owner) continue;
        if (a->xmax < b->xmin - ta || b->xmax < a->xmin - ta || a->ymax < b->ymin - ta ||
            b->ymax < a->ymin - ta)
          continue;
        if ((status = CrossBCnts(a, b, &run.crossings))) return status;
      }
      run.progress += 30.0 / results;
    }
  }
  if ((status = ProgressStep(960, 5, 0, 0, run.progress))) return status;
  bool unchanged = false;
  if ((status = OffsetIIResolveContours(run.crossings, run.progress, 100, &unchanged, &run.whole)))
    return status;
  run.layerStanding = run.layerStanding && unchanged;
  return ProgressStep(960, 5, 0, 0, 100);
}

}  // namespace

int OffsetIILayer(int n) {
  auto& S = gOffsetII;
  S.layerNumber = n;
  EngineToleranceScope keep;
  S.layerContours = nullptr;
  LayerRun run;
  auto finish = [&](int st) {
    // Notes of the clean-up not read by a resolution name contours that are
    // the layer's now, or freed.
    S.cleanedStanding.clear();
    if (st) {
      FreeBCntList(&S.layerContours);
      FreeBCntList(&run.first);
      FreeBCntList(&run.second);
    }
    FreeCrossNodeList(&run.crossings);
    return st;
  };
  if (int status = PrepareWorking(run)) return finish(status);
  // The chains the last layer's resolution kept have served its loop
  // removal; this layer's resolution keeps its own.
  S.loopFree.Clear();
  if (int status = OffsetEachWorking(run)) return finish(status);
  if (!S.layerContours) return finish(3);
  if (S.cleanupMode == 0 && run.k != 1)
    if (int status = ResolveAcrossWorking(run)) return finish(status);
  // Whichever step made them, the clean-up, the resolution of the pieces or
  // of the contours, or dropping the open ones, updated the layer's contours
  // last, under these tolerances.
  // The resolution of the pieces found them standing under the tolerances
  // of the loop; the resolution of the contours may have kept them as they
  // were.
  run.layerStanding =
      run.layerStanding && run.standingUnder && SameTolerances(*run.standingUnder, T());
  // The next layer offsets this one: its sources are copies of these
  // contours, whose groups may serve them (the finish may change a contour,
  // which the copy's chain then shows).
  if (S.keptGroups && S.layerMode == 0) S.keptGroups->Keep(run.whole);
  if (OffsetIIFinishLayer(n, true, run.layerStanding)) return finish(3);
  return finish(0);
}

BCnt* OffsetIIPromoteLayer() {
  auto& S = gOffsetII;
  for (BCnt* c = S.layerContours; c; c = c->next) {
    c->last = c->first;
    ReverseElements(&c->first);
    if (S.distanceMode == 0) {
      MergeElements(c->first);
      UpdateBCnt(c);
    } else {
      MeasureElements(c->first);
    }
  }
  FreeBCntList(&S.workingContours);
  S.workingContours = S.layerContours;
  S.layerContours = nullptr;
  S.workingMeasured = T();
  S.workingMeasuredKnown = true;
  S.workingStood.clear();
  return S.workingContours;
}
