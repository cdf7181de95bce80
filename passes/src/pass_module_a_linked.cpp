// Pass module A: the contour-linked generator. The hatch segments are
// ranked along the contours their ends lie on; segments whose ends are
// neighbours on both contours form chains that are cut one after the other
// with moves along the contour between them (straight where the move keeps
// the clearance). Chains are entered by the chosen entry kind and the
// pocket contours get a final pass when the direction is not 0.
#include <algorithm>
#include <cmath>
#include <vector>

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

int EndFor(const PassASegment& s, double x, double y) {
  if (OneWay()) return OneWayEnd();
  return std::hypot(s.end[1].x - x, s.end[1].y - y) < std::hypot(s.end[0].x - x, s.end[0].y - y)
             ? 1
             : 0;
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
  if ((p.entryFlags & 1) && !(p.entryFlags & 16)) {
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

// The nearest uncut chain end that a clear straight move reaches.
int NextDirect(int* end) {
  double best = 1e10;
  int next = -1;
  for (size_t t = 0; t < gPassA.segments.size(); ++t) {
    const PassASegment& seg = gPassA.segments[t];
    if (!ChainEnd(seg)) continue;
    for (int e = 0; e < 2; ++e) {
      if (OneWay() && e != OneWayEnd()) continue;
      const double d = std::hypot(seg.end[e].x - gPassA.curX, seg.end[e].y - gPassA.curY);
      if (d >= best) continue;
      if (PassASegmentClear(gPassA.curX, gPassA.curY, seg.end[e].x, seg.end[e].y) != 1) continue;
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

int StartSegment(int* end) {
  const PassAParams& p = gPassA.p;
  if (!(p.entryFlags & (4 | 8))) return FirstChainEnd(end);
  double best = 1e10;
  int start = -1;
  for (size_t t = 0; t < gPassA.segments.size(); ++t) {
    const PassASegment& seg = gPassA.segments[t];
    if (!ChainEnd(seg)) continue;
    for (int e = 0; e < 2; ++e) {
      if (OneWay() && e != OneWayEnd()) continue;
      const double d = std::hypot(seg.end[e].x - p.entryX, seg.end[e].y - p.entryY);
      if (d >= best) continue;
      if (PassASegmentClear(p.entryX, p.entryY, seg.end[e].x, seg.end[e].y) != 1) continue;
      best = d;
      start = static_cast<int>(t);
      *end = e;
    }
  }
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
  if (start < 0) return kPassANoLines;
  if (gPassA.p.bit8) {
    gPassA.curX = gPassA.segments[start].end[end].x;
    gPassA.curY = gPassA.segments[start].end[end].y;
    if (int st = ContourPasses()) return st;
  }
  if (int st = Enter(start, end, true)) return st;
  for (;;) {
    if (int st = FollowChain()) return st;
    int next = NextDirect(&end);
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
