// Pass module A: the contour-linked generator, its segment table. The
// hatch segments are ranked along the contours their ends lie on; segments
// whose ends are neighbours on both contours form chains that the walk
// cuts one after the other with short moves along the contours. A given
// or derived entry point fixes the start segment and the geometry of the
// entry (plunge, ramp or helix).
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/contour_distance.h"
#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kEps = 1.1920928955078125e-7;  // 2^-23
constexpr int kProgressMessage = 957;

// Ranks of the segment ends along every contour: 1 + the number of ends
// with a smaller position; the head's id word gets the largest.
void RankEnds() {
  struct Ref {
    int seg, end;
  };
  auto pos = [](const Ref& r) { return gPassA.segments[r.seg].end[r.end].pos; };
  for (BCnt* set : {gPassA.pocketSet, gPassA.extraSet})
    for (BCnt* h = set; h; h = h->next) {
      std::vector<Ref> refs;
      for (size_t s = 0; s < gPassA.segments.size(); ++s)
        for (int e = 0; e < 2; ++e)
          if (gPassA.segments[s].end[e].contour == h) refs.push_back({static_cast<int>(s), e});
      std::stable_sort(refs.begin(), refs.end(),
                       [&](const Ref& a, const Ref& b) { return pos(a) < pos(b); });
      int rank = 0;
      for (size_t i = 0; i < refs.size(); ++i) {
        if (i == 0 || pos(refs[i]) != pos(refs[i - 1])) rank = static_cast<int>(i) + 1;
        gPassA.segments[refs[i].seg].end[refs[i].end].rank = rank;
      }
      h->id = rank;
    }
}

// 1 when t's ends lie next to s's ends on the same contours, 2 when they
// do so crosswise, else 0.
int Adjacent(const PassASegment& s, const PassASegment& t) {
  const BCnt* contours[2];
  int lower[2], upper[2];
  PassANeighbourRanks(s, contours, lower, upper);
  return PassAAdjacent(t, contours, lower, upper);
}

// Chains: every segment without one opens a chain, which takes in the
// first later segment adjacent to its last one until none is left; the
// start segment stays a chain of its own.
void BuildChains(int counter) {
  std::vector<PassASegment>& segs = gPassA.segments;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (segs[i].chain) continue;
    segs[i].chain = ++counter;
    segs[i].order = 1;
    size_t last = i;
    for (bool grown = true; grown;) {
      grown = false;
      for (size_t j = i + 1; j < segs.size(); ++j)
        if (!segs[j].chain && Adjacent(segs[last], segs[j])) {
          segs[j].chain = counter;
          segs[j].order = segs[last].order + 1;
          last = j;
          grown = true;
          break;
        }
    }
  }
  // The last segment of every chain carries its order negated.
  for (int chain = 1;; ++chain) {
    PassASegment* last = nullptr;
    for (PassASegment& s : segs)
      if (s.chain == chain && (!last || s.order > last->order)) last = &s;
    if (!last) break;
    last->order = -last->order;
  }
}

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// Whether the start may be entered at `end` from the entry point P (an
// entry point the caller gave): a clear straight move, or a helix whose
// tangent reaches the end.
int AcceptGiven(int seg, int end) {
  const PassAEnd& e = gPassA.segments[seg].end[end];
  if (!(gPassA.entryFlags & 16)) return PassASegmentClear(gPassA.entryX, gPassA.entryY, e.x, e.y);
  double tx, ty, qx, qy;
  int sense;
  return PassAHelixTangent(gPassA.entryX, gPassA.entryY, e, &tx, &ty, &qx, &qy, &sense);
}

// Whether the derived entry fits at `end`; a helix moves the entry point
// to the helix centre.
int AcceptDerived(int seg, int end) {
  if (!(gPassA.entryFlags & (1 | 16))) return 1;
  double x, y;
  int sense;
  const int ok = PassAEntryAtEnd(seg, end, &x, &y, &sense);
  if (ok == 1 && (gPassA.entryFlags & 16)) {
    const PassAEnd& e = gPassA.segments[seg].end[end];
    gPassA.entryX = (e.x + x) * 0.5;
    gPassA.entryY = (e.y + y) * 0.5;
  }
  return ok;
}

// The start: the segments in order of their distance from the entry
// point, the first whose preferred (or, zigzagging, other) end can be
// entered. 0 with or without a start, else the failed search's status.
int FindStart() {
  const bool oneWay = PassAOneWay();
  const int oneWayEnd = gPassA.p.bit4 ? 1 : 0;
  const bool derived = gPassA.entryFlags & 8;
  double lower = -1.0;
  for (;;) {
    int best = -1;
    double bestD = 0;
    for (size_t s = 0; s < gPassA.segments.size(); ++s) {
      const PassASegment& seg = gPassA.segments[s];
      double d = 0;
      PointLineDistance(gPassA.entryX, gPassA.entryY, seg.end[0].x, seg.end[0].y, seg.end[1].x,
                        seg.end[1].y, &d);
      if (d > lower && (best < 0 || d < bestD)) {
        best = static_cast<int>(s);
        bestD = d;
      }
    }
    if (best < 0) return 0;
    const PassASegment& seg = gPassA.segments[best];
    double px = gPassA.entryX, py = gPassA.entryY;
    if (bestD < gEngineTol.tolAccuracy) {
      // On the segment's line both ends are as near; a point beside it
      // tells them apart.
      const bool upright = std::fabs(seg.end[1].x - seg.end[0].x) <= std::fabs(seg.end[1].y - seg.end[0].y);
      (upright ? px : py) += gPassA.p.step * 0.5;
    }
    lower = bestD + gEngineTol.tolAccuracy;
    const double d0 = Dist(px, py, seg.end[0].x, seg.end[0].y);
    const double d1 = Dist(px, py, seg.end[1].x, seg.end[1].y);
    int end = oneWay ? oneWayEnd : derived ? (d1 < d0 ? 1 : 0) : (d1 <= d0 ? 1 : 0);
    int ok = derived ? AcceptDerived(best, end) : AcceptGiven(best, end);
    if (ok == 0 && !oneWay) {
      end = 1 - end;
      ok = derived ? AcceptDerived(best, end) : AcceptGiven(best, end);
    }
    if (ok < 0) return -ok;
    if (ok == 0) continue;
    gPassA.startSeg = best;
    gPassA.startEnd = end;
    gPassA.segments[best].chain = 1;
    gPassA.segments[best].order = 1;
    return 0;
  }
}

}  // namespace

bool PassAOneWay() { return gPassA.p.notBit1 == 0; }

int PassARestriction() {
  if (!PassAOneWay() || !gPassA.p.bit32) return 0;
  return gPassA.p.bit4 ? 2 : 1;
}

int PassANeighbours(const PassAEnd& e, int* lower, int* upper) {
  const int n = e.contour ? e.contour->id : 0;
  *lower = e.rank - 1;
  *upper = e.rank + 1;
  if (e.contour && e.contour->closed && n > 1) {
    if (*lower == 0) *lower = n;
    if (*upper == n + 1) *upper = 1;
  }
  return n;
}

void PassANeighbourRanks(const PassASegment& s, const BCnt* contours[2], int lower[2],
                         int upper[2]) {
  for (int e = 0; e < 2; ++e) {
    contours[e] = s.end[e].contour;
    PassANeighbours(s.end[e], &lower[e], &upper[e]);
  }
}

int PassAAdjacent(const PassASegment& t, const BCnt* const contours[2], const int lower[2],
                  const int upper[2]) {
  auto at = [&](const PassAEnd& e, int i) {
    return contours[i] && e.contour == contours[i] && (e.rank == lower[i] || e.rank == upper[i]);
  };
  if (at(t.end[0], 0) && at(t.end[1], 1)) return 1;
  if (at(t.end[1], 0) && at(t.end[0], 1)) return 2;
  return 0;
}

bool PassAIsNeighbour(const PassAEnd& a, const PassAEnd& b) {
  if (!a.contour || a.contour != b.contour) return false;
  int lower, upper;
  PassANeighbours(a, &lower, &upper);
  return b.rank == lower || b.rank == upper;
}

bool PassAPending(const BCnt* c) { return c && c->owner != nullptr; }
void PassAClearPending(BCnt* c) { c->owner = nullptr; }
bool PassAChainEnd(const PassASegment& s) { return s.order == 1 || s.order < 0; }

void PassAToolAt(double* x, double* y) {
  const PathAccumulatorState& acc = GetPathAccumulatorState();
  *x = acc.lastX;
  *y = acc.lastY;
}

int PassAReportProgress() {
  gPassA.progressStart += gPassA.progressIncrement;
  return ProgressStep(kProgressMessage, 5, 0, 0, gPassA.progressStart) ? kPassACancelled : 0;
}

int PassAPrepareSegments() {
  RankEnds();
  const int given = gPassA.p.entryFlags;
  gPassA.entryFlags = given;
  gPassA.entryX = gPassA.p.entryX;
  gPassA.entryY = gPassA.p.entryY;
  gPassA.startSeg = -1;
  if (!(given & (4 | 8)) && (given & (1 | 16))) {
    // A ramp or helix without an entry point: the start is sought from
    // the first segment's end 0.
    gPassA.entryFlags |= 8;
    gPassA.entryX = gPassA.segments[0].end[0].x;
    gPassA.entryY = gPassA.segments[0].end[0].y;
  }
  if (gPassA.entryFlags & (4 | 8)) {
    if (int st = FindStart()) return st;
  }
  gPassA.entryFlags = given;
  const int counter = gPassA.startSeg >= 0 ? 1 : 0;
  if (!(given & (4 | 8))) gPassA.startSeg = -1;  // the segment keeps chain 1
  BuildChains(counter);
  return 0;
}

int PassAHelixTangent(double px, double py, const PassAEnd& e, double* tx, double* ty,
                      double* qx, double* qy, int* sense) {
  const double R = gPassA.p.entryDiameter * 0.5;
  *sense = gPassA.p.direction < 0 ? -1 : 1;
  const double dx = px - e.x, dy = py - e.y, d = std::hypot(dx, dy);
  if (std::fabs(d - R) < gEngineTol.tolFar) {
    // The circle already passes through the end.
    *tx = e.x;
    *ty = e.y;
    *qx = e.x + 2 * dx;
    *qy = e.y + 2 * dy;
    return 1;
  }
  if (d < R) return 0;
  const double wx = dx / d, wy = dy / d, nx = -wy, ny = wx, a = R * R / d;
  const double h = R * R - a * a < kEps ? 0.0 : std::sqrt(R * R - a * a);
  for (int attempt = 0; attempt < 2; ++attempt) {
    *tx = px - a * wx + *sense * h * nx;
    *ty = py - a * wy + *sense * h * ny;
    *qx = px + a * wx - *sense * h * nx;
    *qy = py + a * wy - *sense * h * ny;
    const int clear = PassASegmentClear(e.x, e.y, *tx, *ty);
    if (clear < 0) return clear;
    if (clear) return 1;
    *sense = -*sense;
  }
  return 0;
}

int PassAEntryAtEnd(int seg, int end, double* x, double* y, int* sense) {
  const PassASegment& s = gPassA.segments[seg];
  const PassAEnd& e = s.end[end];
  const PassAEnd& other = s.end[1 - end];
  const double D = gPassA.p.entryDiameter;
  *sense = gPassA.p.direction < 0 ? -1 : 1;
  *x = e.x;
  *y = e.y;
  const int kind = gPassA.entryFlags & (1 | 16);
  if (!kind) return 1;
  if (kind == 1 && Dist(e.x, e.y, other.x, other.y) > D - gEngineTol.tolFar) {
    // The ramp runs down along the segment itself.
    *x = other.x;
    *y = other.y;
    return 1;
  }
  PointAtLengthEx(e.contour->first, e.pos, D, *sense * kHalfPi, x, y);
  if (kind == 1) return PassASegmentClear(e.x, e.y, *x, *y);
  if (!gPassA.limitSet) return 1;
  double d = 0;
  if (int st = PointContoursDistance((e.x + *x) * 0.5, (e.y + *y) * 0.5, 0, gPassA.limitSet, &d))
    return -st;
  return d > D * 0.5 + gPassA.p.effectiveRadius - gEngineTol.tolFar ? 1 : 0;
}

int PassALinkedHatch(BCnt** path) {
  const PassAParams& p = gPassA.p;
  PassAHatchSpec spec{};
  spec.step = std::fmax(p.step, 3 * PassAGlobalTolerance());
  spec.edgeOffset = std::fmin(spec.step * 0.1, 0.1);
  spec.dropGap = 2 * gPassA.filterDistance;
  spec.lastLineGap = spec.edgeOffset;
  spec.align = (p.entryFlags & (4 | 8)) ? 1 : 0;
  spec.oneWayKinds = 0;
  spec.percentFrom = 30;
  spec.percentTo = 40;
  if (int st = PassAHatchLines(spec)) return st;
  if (gPassA.segments.empty()) return kPassANoLines;
  if (int st = PassAPrepareSegments()) return st;
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) c->owner = reinterpret_cast<void*>(1);
  gPassA.progressStart = 40;
  gPassA.progressEnd = 100;
  gPassA.progressIncrement =
      (gPassA.progressEnd - gPassA.progressStart) / (static_cast<double>(gPassA.segments.size()) + 1);
  if (PathPointsBegin(path)) return kPassANoPath;
  gPassA.firstMove = 1;
  return p.bit2 ? PassALinkedEmitB() : PassALinkedEmitA();
}
