// Driver of the piece-based offset: mode decoding, preparation of the
// caller's contours, working copies, the layer loop and the passes.
#include <cmath>
#include <cstddef>
#include <new>
#include <optional>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/contour_distance.h"
#include "contour/element_distance.h"
#include "loops.h"
#include "contour/offset.h"
#include "offset_context.h"
#include "measure_walk.h"
#include "offset_stages.h"
#include "offset_driver.h"
#include "contour/stretches.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "geom_util.h"
#include "chain_edit_internal.h"
#include "clone_internal.h"
#include "tolerances_internal.h"

using namespace cgeom;

OffsetIIState& gOffsetII = gOffsetContext.offset;
OffsetIISideCheck& gOffsetIISideCheck = gOffsetContext.sideCheck;

namespace {

constexpr long kMaxElements = 10000000;
constexpr double kAccuracyFloor = 1.1920928955078125e-6;

// Options per mode: clean-up, distance and layer mode and the message.
struct ModeRow {
  signed char a, b, c;
  short message;
};
constexpr ModeRow kModes[40] = {
    {1, 0, 0, 965}, {0, 0, 0, 952}, {2, 0, 0, 965}, {0, 0, 1, 953}, {0, 0, 2, 954},
    {0, 0, 3, 955}, {0, 0, 2, 968}, {1, 0, 1, 953}, {1, 0, 2, 954}, {1, 0, 3, 955},
    {1, 1, 0, 965}, {0, 1, 0, 952}, {0, 1, 1, 952}, {0, 1, 2, 954}, {0, 1, 3, 955},
    {-1, -1, -1, 952}, {0, 1, 2, 968}, {1, 1, 1, 953}, {1, 1, 2, 954}, {1, 1, 3, 955},
    {1, 2, 0, 965}, {0, 2, 0, 952}, {-1, -1, -1, 952}, {0, 2, 1, 952}, {0, 2, 2, 954},
    {0, 2, 3, 955}, {0, 2, 2, 968}, {1, 2, 1, 953}, {1, 2, 2, 954}, {1, 2, 3, 955},
    {1, 3, 0, 965}, {0, 3, 0, 952}, {0, 3, 1, 952}, {0, 3, 2, 954}, {0, 3, 3, 955},
    {-1, -1, -1, 952}, {0, 3, 2, 968}, {1, 3, 1, 953}, {1, 3, 2, 954}, {1, 3, 3, 955},
};

// `since`, `takeExtents`: see UpdateReversedBCnt; true where the update
// only measured `c`.
bool ReverseContour(BCnt* c, const StoodUnder* since = nullptr, bool takeExtents = true) {
  bool stands;
  UpdateReversedNotedBCnt(c, since, &stands, takeExtents, gOffsetII.chordNotes.Of(c));
  return stands;
}

// A working copy of `c` (just updated under the tolerances in force) whose
// elements link back to `c` at their own positions; spikes are removed when
// asked. `standing`: the update found `c` normalized as it stood.
// `stoodAsMade`: the copy is `c`'s chain as it stood normalized, measured
// under the tolerances in force (cloned) or those of the update (standing).
int MakeWorkingCopy(BCnt* c, bool standing, bool removeSpikes, BCnt** out, bool* stoodAsMade) {
  *out = nullptr;
  *stoodAsMade = false;
  BCnt* w = nullptr;
  bool stood = standing;
  if (standing ? CloneStandingBCnt(c, &w) : CloneMeasuredBCnt(c, &w, &stood)) return 1;
  if (!w) return 0;
  w->tag = reinterpret_cast<std::intptr_t>(c);
  w->next = nullptr;
  // Cloning measured the copy; a copy that would not normalize is dropped
  // below whatever its positions say.
  for (BCntElement* e = w->first; e; e = e->next) {
    e->linkIn = e->linkOut = c;
    e->paramIn = e->paramOut = e->cumLength;
  }
  const double a = gOffsetII.accuracy;
  bool removed = false;
  if (removeSpikes && RemoveContourSpikes(w, 0.7 * kPi, a, 10 * a, a, a, stood, &removed)) {
    FreeBCnt(w);
    return 1;
  }
  // Without a spike removed the copy still holds its lengths; one that
  // stood normalized as cloned is as the update would leave it.
  if (!removed && stood) {
    *out = w;
    *stoodAsMade = true;
    return 0;
  }
  if ((removed ? UpdateBCnt(w) : UpdateMeasuredBCnt(w)) != 0) {
    FreeBCnt(w);
    return 0;
  }
  *out = w;
  return 0;
}

// Rebuilds the working list from `list` (front insertion); contours that
// cannot be used are unlinked from `list` and freed. `measured`: the
// tolerances the contours were last updated under, where that is known.
int BuildWorking(BCnt** list, bool removeSpikes, const EngineTolerances* measured = nullptr) {
  FreeBCntList(&gOffsetII.workingContours);
  gOffsetII.workingMeasuredKnown = false;
  gOffsetII.workingStood.clear();
  // Noted by the layer that made `list`, when that is what it holds.
  const std::vector<OffsetIILayerStood> noted = std::move(gOffsetII.layerStood);
  gOffsetII.layerStood.clear();
  for (BCnt* c = *list; c;) {
    BCnt* n = c->next;
    bool standing = false;
    if (measured ? OffsetIIUpdateLayerContour(c, *measured, noted, &standing) : UpdateBCnt(c)) {
      RemoveBCnt(c, list);
      FreeBCnt(c);
    } else {
      BCnt* w;
      bool stood;
      if (MakeWorkingCopy(c, standing, removeSpikes, &w, &stood)) return 1;
      if (w) {
        w->next = gOffsetII.workingContours;
        gOffsetII.workingContours = w;
        if (stood) gOffsetII.workingStood.push_back({w, {T(), standing ? *measured : T()}});
        if (standing) gOffsetII.resultStood.push_back({c, {T(), *measured}});
      }
    }
    c = n;
  }
  // Each copy was updated (or measured with its spikes removed) under these.
  gOffsetII.workingMeasured = T();
  gOffsetII.workingMeasuredKnown = true;
  return 0;
}

// The contours of a layer no later layer offsets that its finish noted
// standing are noted as results standing, as BuildWorking notes those it
// updates by their note: their turn back then only measures them.
void NoteResultsStanding(BCnt* made) {
  auto& S = gOffsetII;
  const std::vector<OffsetIILayerStood> noted = std::move(S.layerStood);
  S.layerStood.clear();
  for (BCnt* c = made; c; c = c->next)
    if (OffsetIITakeLayerNote(c, S.layerMeasured, noted))
      S.resultStood.push_back({c, {T(), S.layerMeasured}});
}

void AppendList(BCnt** list, BCnt* more) {
  BCnt** l = list;
  while (*l) l = &(*l)->next;
  *l = more;
}

// Frees the run state that the driver owns.
struct RunCleanup {
  PieceGroup* reference = nullptr;
  OffsetIIKeptGroups kept;
  RunCleanup() { gOffsetII.keptGroups = &kept; }
  RunCleanup(const RunCleanup&) = delete;
  RunCleanup& operator=(const RunCleanup&) = delete;
  ~RunCleanup() {
    gOffsetII.keptGroups = nullptr;
    FreePieceGroups(&reference);
    FreeBCntList(&gOffsetII.workingContours);
    FreeBCntList(&gOffsetII.layerContours);
    gOffsetII.sourceContours = nullptr;
    gOffsetII.loopFree.Clear();
    gOffsetII.cleanedStanding.clear();
    // The results are the caller's now: no note of them outlives the run
    // (the next run starts afresh; nothing between reads a stale address).
    gOffsetII.resultStood.clear();
    gOffsetII.chordNotes.Clear();
  }
};

// Reference pieces of the caller's contours for the distance test of later
// layers: each contour whole.
int ReferencePieces(const BCnt* list, PieceGroup** out) {
  PieceGroup* tail = nullptr;
  for (const BCnt* c = list; c; c = c->next) {
    if (!c->first || !c->first->next || !c->last) continue;
    PieceGroup* g = nullptr;
    if (ContourPieceToGroup(c, 0, c->last->cumLength, &g)) return 1;
    if (!g) continue;
    if (tail) tail->next = g;
    else *out = g;
    tail = g;
  }
  return 0;
}

// Step 1: every source contour is measured, numbered and reversed for the
// run (a contour too short for the accuracy is dropped). Per-vertex and
// rising distances need chords in place of arcs whose distance changes
// along them, since an arc offsets only at one distance. reversedUntil
// follows the contours already reversed, so that a failure can turn back
// exactly those. `updatedUnder` is set where every contour kept was last
// updated, with success, under those tolerances; it is left unset where any
// was only measured or its update failed. `notes`, where given, takes each
// updated contour as it stands before it is turned.
int PrepareSourceContours(BCnt** contours, BCnt*& reversedUntil, long* count,
                          std::optional<EngineTolerances>* updatedUnder,
                          OffsetIISourceNotes* notes) {
  auto& S = gOffsetII;
  updatedUnder->reset();
  bool allUpdated = true;
  const EngineTolerances fineTolerances = EngineTolerancesFor(kEngineEps, 5 * kEngineEps);
  for (BCnt* c = *contours; c;) {
    BCnt* next = c->next;
    bool drop = false;
    if (S.cleanupMode != 2 && (S.distanceMode == 1 || S.distanceMode == 3)) {
      double L = MeasureElements(c->first);
      if (!c->first || L < S.accuracy) {
        drop = true;
      } else {
        bool firstEl = true;
        for (BCntElement* e = c->first; e; e = e->next) {
          e->id = static_cast<int>(++*count);
          if (!firstEl) e->z = 1.0;
          if (!firstEl && e->arcDir &&
              std::fabs(e->param - e->prev->param) > kEngineEps) {
            BCntElement* p = e->prev;
            if (ArcToChords(p, e, S.accuracy)) return kOffsetFailed;
          }
          firstEl = false;
        }
        c->last = c->first;
        ReverseElements(&c->first);
        MeasureElements(c->first);
        allUpdated = false;
      }
    } else {
      bool stands;
      if (UpdateBCntNoting(c, &stands)) {
        drop = true;
      } else {
        if (S.cleanupMode != 2) MergeElementsOf(c->first, stands);
        for (BCntElement* e = c->first; e; e = e->next) {
          e->id = static_cast<int>(++*count);
          e->z = 1.0;
        }
        bool chorded = false;
        if (S.cleanupMode != 2 && S.distanceMode == 2) {
          for (BCntElement* e = c->first->next; e; e = e->next) {
            if (!e->arcDir) continue;
            chorded = true;
            if (ArcToChords(e->prev, e, S.accuracy)) return kOffsetFailed;
          }
        }
        // As updated, for the end of the run; chords are not measured, so a
        // source given them is measured when it is turned back.
        if (notes && !chorded) notes->Note(c);
        c->last = c->first;
        ReverseElements(&c->first);
        {
          EngineToleranceScope fine(kEngineEps, 5 * kEngineEps);
          if (UpdateBCnt(c)) allUpdated = false;
        }
      }
    }
    if (drop) {
      RemoveBCnt(c, contours);
      FreeBCnt(c);
    }
    reversedUntil = next;
    if (*count > kMaxElements) return kOffsetTooMany;
    c = next;
  }
  if (allUpdated) *updatedUnder = fineTolerances;
  return 0;
}

// Step 2 for layer modes 0 and 1: the first layer at the distance, each
// further layer a step on (mode 0 offsets the previous layer, mode 1 the
// source again). A later layer that comes closer to the source than its
// distance is removed, since it would cut into material already taken.
// The first layer must give a result. A later layer that leaves no contour
// ends the layers; any other failure of a later layer fails the whole run,
// since a pocket missing its inner layers is not a finished pocket.
int OffsetSuccessiveLayers(int extraLayers, double distance, double step, RunCleanup& run,
                           BCnt** result) {
  auto& S = gOffsetII;
  S.previousDistance = S.cumulativeDistance = distance;
  for (int i = 0; i <= extraLayers; ++i) {
    const int layer = i + 1;
    if (S.distanceMode == 2) {
      double di = distance + i * step;
      S.layerDistance = di + step;
      for (BCnt* w = S.workingContours; w; w = w->next) {
        UpdateBCnt(w);
        double L = w->last ? w->last->cumLength : 0;
        for (BCntElement* e = w->first; e; e = e->next)
          e->param = di + (S.layerDistance - di) * (L > 0 ? e->cumLength / L : 0);
      }
    } else if (i == 0) {
      S.layerDistance = distance;
    } else {
      S.cumulativeDistance += step;
      S.layerDistance = S.layerMode == 1 ? S.cumulativeDistance : step;
      if (i >= 2) S.previousDistance = step;
    }
    if (S.distanceMode == 0 && S.layerDistance < T().tolAccuracy) {
      // A zero distance: the result is the working contours with their
      // loops removed.
      BCnt* copy = nullptr;
      if (CloneBCntList(S.workingContours, &copy)) return kOffsetFailed;
      if (int r = RemoveContourLoops(&copy)) {
        FreeBCntList(&copy);
        return r;
      }
      FreeBCntList(result);
      S.resultStood.clear();  // of the contours just freed
      *result = copy;
      return 0;
    }
    int status;
    {
      ProgressScope outer;
      if ((status = ProgressStep(959, 3, layer, extraLayers + 1, 0))) return status;
      ProgressScope inner;
      status = OffsetIILayer(layer);
    }
    if (status == 0 && i > 0 && S.cleanupMode == 0 && S.layerMode == 0) {
      for (BCnt* c = S.layerContours; c;) {
        BCnt* n = c->next;
        double e = S.distanceMode == 0 || S.distanceMode == 2
                       ? i * step + 0.9 * distance
                       : (i + 0.9) * c->first->param;
        double d = e;
        if (int r = PointPiecesDistance(c->first->x, c->first->y, run.reference, 0, nullptr, &d))
          return r;
        if (d < e - T().tolFar) {
          RemoveBCnt(c, &S.layerContours);
          FreeBCnt(c);
        }
        c = n;
      }
    }
    if (i == 0) {
      if (status) return status;
      if (!S.layerContours) return kOffsetNoResult;
    } else if (status == kOffsetNothingToDo || status == kOffsetNoResult) {
      return 0;
    } else if (status) {
      return status;
    }
    for (BCnt* c = S.layerContours; c; c = c->next) c->id = layer;
    BCnt* made = S.layerContours;
    S.layerContours = nullptr;
    // In layer mode 0 the next layer offsets this one.
    const bool next = S.layerMode == 0 && S.distanceMode != 2 && i < extraLayers;
    int r = next ? BuildWorking(&made, true, &S.layerMeasured) : 0;
    if (!next) NoteResultsStanding(made);
    AppendList(result, made);
    if (r) return kOffsetFailed;
    if (next && !S.workingContours) return 0;
  }
  return 0;
}

// Step 2 for layer modes 2 and 3: the two- and three-pass offsets, where
// each pass offsets the result of the pass before and only the last pass
// is the result.
int OffsetInPasses(double distance, double step, BCnt** result) {
  auto& S = gOffsetII;
  const int passes = S.layerMode == 2 ? 2 : 3;
  for (int pass = 1; pass <= passes; ++pass) {
    if (S.layerMode == 2) S.layerDistance = pass == 1 ? distance + step : distance;
    else S.layerDistance = pass == 2 ? 2 * distance : distance;
    int status;
    {
      ProgressScope lv;
      status = OffsetIILayer(pass);
    }
    if (status == 0 && !S.layerContours) status = kOffsetNoResult;
    if (status) return status;
    if (pass < passes) {
      OffsetIIPromoteLayer();
    } else {
      *result = S.layerContours;
      S.layerContours = nullptr;
    }
  }
  return 0;
}

// Step 3: the result turned back to the caller's direction, measured at the
// run's accuracy (degenerate contours are dropped), and, unless kept
// reversed, the source handed back as `sources` noted it.
void FinishOffsetResult(int keepReversed, BCnt** contours, BCnt** result,
                        const OffsetIISourceNotes& sources) {
  auto& S = gOffsetII;
  // Where a result stood when BuildWorking updated it, under the tolerances
  // in force now, its turn only measures it, and it stands so turned: its
  // update below needs no walk of its own.
  const auto stoodSince = [&](const BCnt* c) -> const StoodUnder* {
    for (const auto& [r, under] : S.resultStood)
      if (r == c && SameTolerances(under.now, T())) return &under;
    return nullptr;
  };
  // The update below takes every result's extents anew, but for one that
  // turned standing under `since` where `since` was taken under the very
  // tolerances of that update (UpdateMeasuredBCntSince keeps them): for the
  // rest the turn need not take them.
  const EngineTolerances finishUnder = EngineTolerancesFor(S.accuracy, 3 * S.accuracy);
  const auto keptAfter = [&](const StoodUnder* since) {
    return since && SameTolerances(since->now, finishUnder);
  };
  std::vector<const StoodUnder*> turned;
  if (!keepReversed) {
    for (BCnt* c = *result; c; c = c->next) {
      const StoodUnder* since = stoodSince(c);
      turned.push_back(ReverseContour(c, since, keptAfter(since)) ? since : nullptr);
    }
    sources.TurnBack(*contours, nullptr);
  }
  // Turned back, each result was updated under the tolerances before these.
  const EngineTolerances reversedUnder = T();
  SetEngineTolerances(S.accuracy, 3 * S.accuracy);
  size_t i = 0;
  for (BCnt* c = *result; c; ++i) {
    BCnt* n = c->next;
    const StoodUnder* since = i < turned.size() ? turned[i] : nullptr;
    bool stood;
    int dropped;
    if (keepReversed) dropped = UpdateBCnt(c);
    else if (since) dropped = UpdateMeasuredBCntSince(c, reversedUnder, *since, &stood);
    else dropped = UpdateMeasuredBCnt(c, reversedUnder);
    if (dropped) {
      RemoveBCnt(c, result);
      FreeBCnt(c);
    } else {
      SetElementKinds(c->first);
    }
    c = n;
  }
}

}  // namespace

void OffsetIISourceNotes::Note(BCnt* c) {
  try {
    Noted& n = notes_.emplace_back();
    n.contour = nullptr;
    n.head = *c;
    std::size_t count = 0;
    for (const BCntElement* e = c->first; e; e = e->next) ++count;
    n.elements.reserve(count);
    for (const BCntElement* e = c->first; e; e = e->next) n.elements.push_back(*e);
    n.contour = c;
  } catch (const std::bad_alloc&) {
    if (!notes_.empty() && !notes_.back().contour) notes_.pop_back();
  }
}

bool OffsetIISourceNotes::StillTurned(const BCnt* c, const Noted& n) const {
  // Each noted element's address is its predecessor's `next` as noted.
  const BCntElement* e = c->first;
  for (std::size_t i = n.elements.size(); i-- > 0; e = e->next) {
    const BCntElement* at = i > 0 ? n.elements[i - 1].next : n.head.first;
    if (!e || e != at) return false;
  }
  return e == nullptr;
}

void OffsetIISourceNotes::TurnBack(BCnt* list, const BCnt* until) const {
  std::size_t k = 0;
  for (BCnt* c = list; c && c != until; c = c->next) {
    // The notes follow the list, which only loses contours during the run.
    const Noted* n = nullptr;
    for (std::size_t j = k; j < notes_.size(); ++j)
      if (notes_[j].contour == c) {
        n = &notes_[j];
        k = j + 1;
        break;
      }
    if (!n || !StillTurned(c, *n)) {
      ReverseContour(c);
      continue;
    }
    BCnt* next = c->next;
    *c = n->head;
    c->next = next;
    BCntElement* e = c->first;
    for (const BCntElement& was : n->elements) {
      BCntElement* following = was.next;  // as noted: the element after `e`
      *e = was;
      e = following;
    }
  }
}

int OffsetIIDecodeMode(int mode, int* cleanupMode, int* distanceMode, int* layerMode,
                       int* message) {
  if (mode < 0) mode = -mode;
  if (mode > 39 || kModes[mode].a < 0) {
    if (message) *message = 952;
    return 1;
  }
  *cleanupMode = kModes[mode].a;
  *distanceMode = kModes[mode].b;
  *layerMode = kModes[mode].c;
  if (message) *message = kModes[mode].message;
  return 0;
}

namespace {

// The element, an arc, ends a line from now on: no arc words left on it.
void MakeLine(BCntElement* arc) {
  arc->arcDir = 0;
  arc->kind = 1;
  arc->cx = arc->cy = arc->radius = 0;
}

}  // namespace

int ArcToChords(BCntElement* previous, BCntElement* arc, double tolerance) {
  const double L = ArcLengthBetween(previous->x, previous->y, arc->x, arc->y, arc);
  const double R = arc->radius;
  if (2 * tolerance > R || L < 2 * tolerance) {
    MakeLine(arc);
    return 0;
  }
  int n;
  if (3 * tolerance <= R) {
    n = static_cast<int>(L / (2 * R * std::acos(1 - tolerance / R))) + 1;
  } else {
    double a = L / R;
    n = a > 1.5 * kPi ? 4 : a > kPi ? 3 : a > kPi / 2 ? 2 : 1;
  }
  const double a0 = std::atan2(previous->y - arc->cy, previous->x - arc->cx);
  const double da = arc->arcDir * L / ((n + 1) * R);
  BCntElement* cur = previous;
  for (int i = 1; i <= n; ++i) {
    double f = static_cast<double>(i) / (n + 1);
    double ang = a0 + i * da;
    if (AddBCntElement(&cur, previous->id, previous->kind ? previous->kind : 1, 0,
                       arc->cx + R * std::cos(ang), arc->cy + R * std::sin(ang),
                       previous->z + f * (arc->z - previous->z), 0, 0, 0,
                       previous->param + f * (arc->param - previous->param), 0, 0, 0))
      return 1;
    cur->kind = 1;
  }
  MakeLine(arc);
  return 0;
}

int RemoveContourSpikes(BCnt* contour, double angle, double tolerance, double length,
                        double d1, double d2, bool measured, bool* removedAny) {
  (void)tolerance;
  (void)d1;
  (void)d2;
  if (removedAny) *removedAny = false;
  if (!contour || !contour->first) return 0;
  // A vertex where the contour turns back by more than `angle` next to an
  // element shorter than `length` is a spike: it is dropped, its neighbours
  // joined by a line.
  for (int pass = 0; pass < 1000; ++pass) {
    bool removed = false;
    if (pass > 0 || !measured) MeasureElements(contour->first);
    for (BCntElement* b = contour->first->next; b && b->next; b = b->next) {
      BCntElement* a = b->prev;
      BCntElement* c = b->next;
      if (!a->prev && !contour->closed) continue;
      double la = b->cumLength - a->cumLength, lc = c->cumLength - b->cumLength;
      if (la >= length && lc >= length) continue;
      if (b->arcDir || c->arcDir || std::fabs(JunctionAngle(a, b, c)) <= angle) continue;
      // Drop b: the segment a -> c becomes one line.
      a->next = c;
      c->prev = a;
      b->next = b->prev = nullptr;
      FreeBCntElements(&b);
      removed = true;
      if (removedAny) *removedAny = true;
      break;
    }
    if (!removed) break;
  }
  return 0;
}

int RunOffsetDriver(int keepReversed, double accuracy, int mode, int cornerFlags,
                    int extraLayers, double distance, double step, double cornerAngleMin,
                    double cornerAngleMax, BCnt** contours, BCnt** result) {
  auto& S = gOffsetII;
  if (result) *result = nullptr;
  if (!contours || !result) return kOffsetFailed;
  int cleanup, dmode, lmode, message;
  if (OffsetIIDecodeMode(mode, &cleanup, &dmode, &lmode, &message)) return kOffsetUnknownMode;
  S = OffsetIIState{};
  S.cornerAngleMin = cornerAngleMin;
  S.cornerAngleMax = cornerAngleMax;
  S.cornerFlags = cornerFlags;
  S.mode = mode < 0 ? -mode : mode;
  S.accuracy = (accuracy >= kAccuracyFloor) ? accuracy : kAccuracyFloor;
  S.stepLength = step < S.accuracy ? distance : step;
  S.cleanupMode = cleanup;
  S.distanceMode = dmode;
  S.layerMode = lmode;
  ProgressScope level;
  if (int r = ProgressStep(message, 0, 0, 0, 0)) return r;
  EngineToleranceScope keep(S.accuracy, 3 * S.accuracy);
  RunCleanup run;
  // The contours before this one have been reversed for the run (all of
  // them once it is null).
  BCnt* reversedUntil = *contours;
  // Each source as prepared, noted as it is turned round.
  OffsetIISourceNotes sources;
  // On failure the caller's contours are turned back unless kept reversed.
  auto fail = [&](int status) {
    FreeBCntList(result);
    if (!keepReversed) {
      SetEngineTolerances(kEngineEps, 5 * kEngineEps);
      sources.TurnBack(*contours, reversedUntil);
    }
    return status;
  };

  long count = 0;
  // Where each source contour was just updated under finer tolerances, the
  // working list's update only tests that it stands under these, as for a
  // later layer: it is measured again only where it does not.
  std::optional<EngineTolerances> sourcesUpdated;
  if (int r = PrepareSourceContours(contours, reversedUntil, &count, &sourcesUpdated,
                                    keepReversed ? nullptr : &sources))
    return fail(r);
  if (BuildWorking(contours, S.cleanupMode != 2, sourcesUpdated ? &*sourcesUpdated : nullptr))
    return fail(kOffsetFailed);
  // The update notes the contours it found standing as results: these are
  // the caller's sources, which no result is, so the notes would only be
  // searched at the finish.
  S.resultStood.clear();
  S.sourceContours = *contours;
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  if ((S.layerMode == 0 || S.layerMode == 1) && extraLayers != 0) {
    if (ReferencePieces(*contours, &run.reference)) return fail(kOffsetFailed);
  }
  if (count < 2) return fail(kOffsetNothingToDo);

  if (S.layerMode == 0 || S.layerMode == 1) {
    if (int r = OffsetSuccessiveLayers(extraLayers, distance, step, run, result)) return fail(r);
  } else {
    if (int r = OffsetInPasses(distance, step, result)) return fail(r);
  }

  FinishOffsetResult(keepReversed, contours, result, sources);
  return kOffsetDone;
}
