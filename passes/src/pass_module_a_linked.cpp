// Pass module A: the contour-linked generator. The hatch segments are
// ranked along the contours their ends lie on; segments whose ends are
// neighbours on both contours form chains that are cut one after the other
// with moves along the contour between them (straight where the move keeps
// the clearance). Chains are entered by the chosen entry kind and the
// pocket contours get a final pass when the direction is not 0.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/contour_distance.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

bool OneWay() { return gPassA.p.notBit1 == 0; }
int OneWayEnd() { return gPassA.p.bit4 ? 1 : 0; }

// Ranks of the segment ends along every contour, from 1 by position; the
// head's id word gets the number of ends on it.
void RankEnds() {
  struct Ref {
    int seg, end;
  };
  std::vector<BCnt*> heads;
  for (BCnt* h = gPassA.pocketSet; h; h = h->next) heads.push_back(h);
  for (BCnt* h = gPassA.extraSet; h; h = h->next) heads.push_back(h);
  for (BCnt* h : heads) {
    std::vector<Ref> refs;
    for (size_t s = 0; s < gPassA.segments.size(); ++s)
      for (int e = 0; e < 2; ++e)
        if (gPassA.segments[s].end[e].contour == h) refs.push_back({static_cast<int>(s), e});
    std::stable_sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) {
      return gPassA.segments[a.seg].end[a.end].pos < gPassA.segments[b.seg].end[b.end].pos;
    });
    for (size_t i = 0; i < refs.size(); ++i)
      gPassA.segments[refs[i].seg].end[refs[i].end].rank = static_cast<int>(i) + 1;
    h->id = static_cast<int>(refs.size());
  }
}

// Whether end b is a neighbour of end a on the same contour (closed
// contours wrap around).
bool Neighbours(const PassAEnd& a, const PassAEnd& b) {
  if (a.contour != b.contour) return false;
  const int n = a.contour->id;
  if (std::abs(a.rank - b.rank) == 1) return true;
  return a.contour->closed && n > 1 &&
         ((a.rank == 1 && b.rank == n) || (a.rank == n && b.rank == 1));
}

bool Adjacent(const PassASegment& s, const PassASegment& t) {
  return (Neighbours(s.end[0], t.end[0]) && Neighbours(s.end[1], t.end[1])) ||
         (Neighbours(s.end[0], t.end[1]) && Neighbours(s.end[1], t.end[0]));
}

void BuildChains() {
  int counter = 0;
  std::vector<PassASegment>& segs = gPassA.segments;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (segs[i].chain) continue;
    segs[i].chain = ++counter;
    segs[i].order = 1;
    size_t last = i;
    for (bool grown = true; grown;) {
      grown = false;
      for (size_t j = i + 1; j < segs.size(); ++j)
        if (!segs[j].chain && segs[j].line == segs[last].line + 1 && Adjacent(segs[last], segs[j])) {
          segs[j].chain = counter;
          segs[j].order = segs[last].order + 1;
          last = j;
          grown = true;
          break;
        }
    }
    segs[last].order = -std::abs(segs[last].order);
  }
}

int Cut(int s, int from) {
  PassASegment& seg = gPassA.segments[s];
  const PassAEnd& to = seg.end[1 - from];
  seg.chain = -std::abs(seg.chain);
  int st = PathAddXY(to.x, to.y, 1) ? kPathOutOfMemory : 0;
  gPassA.curSeg = s;
  gPassA.curEnd = 1 - from;
  if (st == 0 && OneWay()) {
    st = PathAddM4(seg.end[from].x, seg.end[from].y) ? kPathOutOfMemory : 0;
    gPassA.curEnd = from;
  }
  const PassAEnd& here = seg.end[gPassA.curEnd];
  gPassA.curX = here.x;
  gPassA.curY = here.y;
  return st;
}

// The move from where the tool stands to end F of segment t: a link move
// with flag 16, else along the contour unless the straight move is clear.
int LinkTo(int t, int f) {
  const PassAEnd& to = gPassA.segments[t].end[f];
  if (gPassA.p.bit16) return PathAddM4(to.x, to.y) ? kPathOutOfMemory : 0;
  const int clear = PassASegmentClear(gPassA.curX, gPassA.curY, to.x, to.y);
  if (clear < 0) return -clear;
  const PassAEnd& at = gPassA.segments[gPassA.curSeg].end[gPassA.curEnd];
  if (!clear && at.contour == to.contour)
    return PassAEmitPiece(at.contour->first, at.pos, to.pos, to.x, to.y);
  if (!clear) return PathAddM4(to.x, to.y) ? kPathOutOfMemory : 0;
  return PathAddXY(to.x, to.y, 1) ? kPathOutOfMemory : 0;
}

// Cuts the uncut segments of the current chain that continue it.
int FollowChain() {
  for (;;) {
    const PassASegment& cur = gPassA.segments[gPassA.curSeg];
    const PassAEnd& at = cur.end[gPassA.curEnd];
    int next = -1, f = 0;
    for (size_t t = 0; t < gPassA.segments.size() && next < 0; ++t) {
      const PassASegment& seg = gPassA.segments[t];
      if (seg.chain != -cur.chain) continue;
      for (int e = 0; e < 2 && next < 0; ++e)
        if (Neighbours(at, seg.end[e]) && (!OneWay() || e == OneWayEnd())) {
          next = static_cast<int>(t);
          f = e;
        }
    }
    if (next < 0) return 0;
    if (int st = LinkTo(next, f)) return st;
    if (int st = Cut(next, f)) return st;
  }
}

// The tangent from the helix circle of radius entryDiameter / 2 about P
// to the segment end E: T where the tool leaves the circle, Q opposite.
// 1 possible, 0 not, or the distance search's status negated.
int HelixTangent(double px, double py, const PassAEnd& e, double* tx, double* ty, double* qx,
                 double* qy, int* sense) {
  const double R = gPassA.p.entryDiameter * 0.5;
  *sense = gPassA.p.direction < 0 ? -1 : 1;
  const double dx = px - e.x, dy = py - e.y, d = std::hypot(dx, dy);
  if (std::fabs(d - R) < gEngineTol.tolFar) {
    *tx = e.x;
    *ty = e.y;
    *qx = e.x + 2 * dx;
    *qy = e.y + 2 * dy;
    return 1;
  }
  if (d < R) return 0;
  const double wx = dx / d, wy = dy / d, nx = -wy, ny = wx, a = R * R / d;
  const double h = R * R - a * a < 1.1920928955078125e-7 ? 0.0 : std::sqrt(R * R - a * a);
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

// The centre of a helix beside end E, inside the pocket: at entryDiameter
// / 2 across the contour. 1 when its circle keeps the clearance.
int HelixBeside(const PassAEnd& e, double* cx, double* cy) {
  const int sense = gPassA.p.direction < 0 ? -1 : 1;
  double x = 0, y = 0;
  PointAtLengthEx(e.contour->first, e.pos, gPassA.p.entryDiameter, sense * 1.5707963267948966,
                  &x, &y);
  *cx = (e.x + x) * 0.5;
  *cy = (e.y + y) * 0.5;
  if (!gPassA.limitSet) return 1;
  double d = 0;
  if (int st = PointContoursDistance(*cx, *cy, 0, gPassA.limitSet, &d)) return -st;
  return d > gPassA.p.entryDiameter * 0.5 + gPassA.p.effectiveRadius - gEngineTol.tolFar;
}

// Entry moves at end `end` of segment s, by the entry kind.
int Enter(int s, int end, bool first) {
  const PassAParams& p = gPassA.p;
  const PassASegment& seg = gPassA.segments[s];
  const PassAEnd& e = seg.end[end];
  const PassAEnd& other = seg.end[1 - end];
  int st = 0;
  auto start = [&](double x, double y) {
    const int r = gPassA.firstMove ? PathAddM1(x, y) : PathAddM3(x, y);
    gPassA.firstMove = 0;
    return r;
  };
  const bool given = first && (p.entryFlags & 4);
  if (p.entryFlags & 16) {
    double cx = p.entryX, cy = p.entryY;
    int ok = given ? 1 : HelixBeside(e, &cx, &cy);
    double tx, ty, qx, qy;
    int sense = 1;
    if (ok == 1) ok = HelixTangent(cx, cy, e, &tx, &ty, &qx, &qy, &sense);
    if (ok < 0) return -ok;
    if (ok == 1) {
      const double mx = (tx + qx) * 0.5, my = (ty + qy) * 0.5;
      st = start(qx, qy) || PathAddArc(mx, my, std::hypot(qx - mx, qy - my), 0.0, sense) ||
           PathAddXY(tx, ty, 1);
    } else {
      // No room for the helix: a plunge at the segment end.
      st = start(e.x, e.y) || PathAddM2();
    }
  } else if (p.entryFlags & 1) {
    // Ramp: down along the segment (or from the second point).
    const double rx = given ? p.secondX : other.x, ry = given ? p.secondY : other.y;
    const double ex = given ? p.entryX : e.x, ey = given ? p.entryY : e.y;
    st = start(rx, ry) || PathAddM5(rx, ry) || PathAddM5(ex, ey);
  } else if (given) {
    st = start(p.entryX, p.entryY) || PathAddM2();
  } else {
    st = start(e.x, e.y) || PathAddM2();
  }
  if (st == 0) st = PathAddXY(e.x, e.y, 1);
  return st ? kPathOutOfMemory : Cut(s, end);
}

bool ChainEnd(const PassASegment& s) { return s.chain > 0 && (s.order == 1 || s.order < 0); }

// The uncut chain end nearest to (x, y) that a clear straight move
// reaches; -1 for none.
int NearestClearChainEnd(double x, double y, int* end) {
  double best = 1e10;
  int next = -1;
  for (size_t t = 0; t < gPassA.segments.size(); ++t) {
    const PassASegment& seg = gPassA.segments[t];
    if (!ChainEnd(seg)) continue;
    for (int e = 0; e < 2; ++e) {
      if (OneWay() && e != OneWayEnd()) continue;
      const double d = std::hypot(seg.end[e].x - x, seg.end[e].y - y);
      if (d >= best) continue;
      if (PassASegmentClear(x, y, seg.end[e].x, seg.end[e].y) != 1) continue;
      best = d;
      next = static_cast<int>(t);
      *end = e;
    }
  }
  return next;
}

int FirstChainEnd(int* end) {
  for (size_t t = 0; t < gPassA.segments.size(); ++t)
    if (ChainEnd(gPassA.segments[t])) {
      *end = OneWay() ? OneWayEnd() : 0;
      return static_cast<int>(t);
    }
  return -1;
}

// Makes segment s a chain of its own; the part of its chain after it
// becomes a further chain.
void Detach(int s) {
  std::vector<PassASegment>& segs = gPassA.segments;
  int top = 0;
  for (const PassASegment& t : segs) top = std::max(top, std::abs(t.chain));
  const int chain = segs[s].chain, at = std::abs(segs[s].order);
  for (PassASegment& t : segs) {
    if (t.chain != chain || &t == &segs[s]) continue;
    const int o = std::abs(t.order);
    if (o > at) {
      t.chain = top + 2;
      t.order = (t.order < 0 ? -1 : 1) * (o - at);
    } else if (o == at - 1) {
      t.order = -o;
    }
  }
  segs[s].chain = top + 1;
  segs[s].order = -1;
}

// Whether the entry kind fits at end `end` of segment s.
int EntryFits(int s, int end) {
  const PassAParams& p = gPassA.p;
  const PassASegment& seg = gPassA.segments[s];
  if (p.entryFlags & 16) {
    double cx, cy, tx, ty, qx, qy;
    int sense;
    int ok = HelixBeside(seg.end[end], &cx, &cy);
    if (ok == 1) ok = HelixTangent(cx, cy, seg.end[end], &tx, &ty, &qx, &qy, &sense);
    return ok;
  }
  if (p.entryFlags & 1)
    return std::hypot(seg.end[1].x - seg.end[0].x, seg.end[1].y - seg.end[0].y) >
           p.entryDiameter - gEngineTol.tolFar;
  return 1;
}

// The start: at a given entry point the nearest end a clear move reaches;
// with a ramp or helix the first end where it fits (its segment then
// becomes a chain of its own); else the first chain end. -2 with the
// status in `end` when a distance search failed.
int StartSegment(int* end) {
  const PassAParams& p = gPassA.p;
  if (!(p.entryFlags & (4 | 8))) {
    if (!(p.entryFlags & (1 | 16))) return FirstChainEnd(end);
    for (size_t t = 0; t < gPassA.segments.size(); ++t)
      for (int e = 0; e < 2; ++e) {
        if (OneWay() && e != OneWayEnd()) continue;
        const int ok = EntryFits(static_cast<int>(t), e);
        if (ok < 0) {
          *end = -ok;  // the distance search failed: its status
          return -2;
        }
        if (ok == 1) {
          if (!ChainEnd(gPassA.segments[t])) Detach(static_cast<int>(t));
          *end = e;
          return static_cast<int>(t);
        }
      }
    return FirstChainEnd(end);
  }
  const int start = NearestClearChainEnd(p.entryX, p.entryY, end);
  return start >= 0 ? start : FirstChainEnd(end);
}

int ContourPasses() {
  if (gPassA.p.direction == 0) return 0;
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) {
    if (!c->owner) continue;
    c->owner = nullptr;
    if (int st = PassAEmitContourFrom(c, gPassA.curX, gPassA.curY, 1)) return st;
    const BCntElement* last = c->first;
    while (last && last->next) last = last->next;
    gPassA.curX = last ? last->x : gPassA.curX;
    gPassA.curY = last ? last->y : gPassA.curY;
  }
  return 0;
}

int EmitChains() {
  int end = 0;
  const int start = StartSegment(&end);
  if (start == -2) return end;
  if (start < 0) return kPassANoLines;
  if (gPassA.p.bit8) {
    gPassA.curX = gPassA.segments[start].end[end].x;
    gPassA.curY = gPassA.segments[start].end[end].y;
    if (int st = ContourPasses()) return st;
  }
  if (int st = Enter(start, end, true)) return st;
  for (;;) {
    if (int st = FollowChain()) return st;
    int next = NearestClearChainEnd(gPassA.curX, gPassA.curY, &end);
    if (next >= 0) {
      if (int st = LinkTo(next, end)) return st;
      if (int st = Cut(next, end)) return st;
      continue;
    }
    next = FirstChainEnd(&end);
    if (next < 0) break;
    if (int st = Enter(next, end, false)) return st;
  }
  return ContourPasses();
}

}  // namespace

int PassALinkedHatch(BCnt** path) {
  const PassAParams& p = gPassA.p;
  PassAHatchSpec spec{};
  spec.step = p.step;
  spec.edgeOffset = std::fmin(p.step * 0.1, 0.1);
  spec.dropGap = 2 * gPassA.filterDistance;
  spec.lastLineGap = spec.edgeOffset;
  spec.align = (p.entryFlags & (4 | 8)) ? 1 : 0;
  spec.oneWayKinds = 0;
  spec.percentFrom = 30;
  spec.percentTo = 40;
  if (int st = PassAHatchLines(spec)) return st;
  if (gPassA.segments.empty()) return kPassANoLines;
  RankEnds();
  BuildChains();
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) c->owner = reinterpret_cast<void*>(1);
  if (PathPointsBegin(path)) return kPassANoPath;
  gPassA.firstMove = 1;
  return EmitChains();
}
