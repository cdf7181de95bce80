// Pass module A: the plain hatch generator. The segments of neighbouring
// lines that overlap one to one are numbered into passes; the walk cuts a
// pass line after line, then moves to a neighbouring or the nearest pass
// left, and the walk is written as moves with a pass around each pocket
// contour when the passes run one way.
#include <cmath>
#include <vector>

#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

struct WalkPoint {
  int kind;          // 0 the first point, 3 the entry of a later segment, 2 a cutting point
  double x, y, z;
  BCnt* contour;
};

struct PassEntry {
  int firstLine = 0, lastLine = 0;
  int firstSeg = -1, lastSeg = -1;
  int startNumber = 0;
  int visited = 0;
};

// Build modes: 1 an entry point was given, 2 entry ends by their kinds,
// 4 one way, 8 enter at the high end.
struct Walk {
  int mode = 0;
  int output = 0;    // 0 points, 1 a 2D path, 2 a 3D path
  BCnt** path = nullptr;
  std::vector<WalkPoint> points;
  std::vector<PassEntry> table;
  int line = 0, pass = -1, seg = -1;
  double x = 0, y = 0, z = 0;  // where the walk stands
};

PassASegment& Seg(int s) { return gPassA.segments[s]; }

double Dist3(const PassAEnd& e, const Walk& w) {
  return std::sqrt((e.x - w.x) * (e.x - w.x) + (e.y - w.y) * (e.y - w.y) + (e.z - w.z) * (e.z - w.z));
}

// The free segment of line `line` that the widened segment s overlaps
// first in the line's order; `count` of them.
int PassAOverlaps(int s, int line, int* count) {
  *count = 0;
  if (line < 1 || line > static_cast<int>(gPassA.lines.size())) return -1;
  const double widen = gPassA.joinDistance + gPassA.hatchTolerance;
  const double lo = Seg(s).end[0].u - widen, hi = Seg(s).end[1].u + widen;
  int chosen = -1;
  for (int t : gPassA.lines[line - 1]) {
    const PassASegment& T = Seg(t);
    if (T.state != 0) continue;
    const double a = T.end[0].u, b = T.end[1].u;
    if ((a < lo && lo < b) || (a < hi && hi < b) || (lo <= a && a <= hi) || (lo <= b && b <= hi)) {
      if (chosen < 0) chosen = t;
      ++*count;
    }
  }
  return chosen;
}

void PassANumberSegments() {
  if (gPassA.lines.empty() || gPassA.passCount) return;
  for (PassASegment& s : gPassA.segments) s.state = s.pass = s.passStart = 0;
  int counter = 0;
  for (size_t l = 0; l < gPassA.lines.size(); ++l)
    for (int s : gPassA.lines[l]) {
      int below = 0, above = 0;
      const int c = l > 0 ? PassAOverlaps(s, static_cast<int>(l), &below) : -1;
      if (c >= 0 && below == 1) PassAOverlaps(c, static_cast<int>(l) + 1, &above);
      if (c >= 0 && below == 1 && above == 1) {
        Seg(s).pass = Seg(c).pass;
      } else {
        Seg(s).pass = Seg(s).passStart = ++counter;
      }
    }
  gPassA.passCount = counter;
}

// Continuing the walk, a segment without an entry end may be entered at
// either end.
bool Allowed(const PassASegment& s, int end) {
  if (s.end[0].kind != 1 && s.end[1].kind != 1) return true;
  return s.end[end].kind == 1;
}

int EntryEnd(const Walk& w, const PassASegment& s) {
  const bool a0 = Allowed(s, 0), a1 = Allowed(s, 1);
  if (a0 && a1) {
    if (w.mode & 4) return (w.mode & 8) ? 1 : 0;
    return Dist3(s.end[1], w) <= Dist3(s.end[0], w) ? 1 : 0;
  }
  return a0 ? 0 : 1;
}

int Emit(Walk* w, int kind, const PassAEnd& p) {
  if (w->output == 0) {
    w->points.push_back({w->points.empty() ? 0 : kind, p.x, p.y, p.z, p.contour});
    return 0;
  }
  const bool flat = w->output == 1;
  if (!*w->path) {
    if (PathPointsBegin(w->path)) return kPassAFailed;
    return (flat ? PathAddM1(p.x, p.y) : PathAddM6(p.x, p.y, p.z) || PathAddM7(p.z)) ? kPathOutOfMemory : 0;
  }
  if (kind == 3) return (flat ? PathAddM4(p.x, p.y) : PathAddM9(p.x, p.y, p.z)) ? kPathOutOfMemory : 0;
  return (flat ? PathAddXY(p.x, p.y, 1) : PathAddXYZ(p.x, p.y, p.z, 1)) ? kPathOutOfMemory : 0;
}

// The segment's points from its entry end: the entry, the crossings on
// it, the other end; the segment is emitted and the walk stands at its
// exit.
int PassAAppendSegment(Walk* w, int s, int end) {
  PassASegment& seg = Seg(s);
  if (int st = Emit(w, 3, seg.end[end])) return st;
  const int n = static_cast<int>(seg.inner.size());
  for (int i = 0; i < n; ++i)
    if (int st = Emit(w, 2, seg.inner[end == 0 ? i : n - 1 - i])) return st;
  const PassAEnd& out = seg.end[1 - end];
  if (int st = Emit(w, 2, out)) return st;
  seg.state = 1;
  w->seg = s;
  w->x = out.x;
  w->y = out.y;
  w->z = out.z;
  return 0;
}

// The segment of the current pass on the neighbouring line: after (side
// bit 1) or before (bit 2), the line after winning.
int PassANextInPass(Walk* w, int* side, int* end) {
  int found = -1, went = 0;
  for (int bit : {2, 1}) {
    if (!(*side & bit)) continue;
    int count = 0;
    const int t = PassAOverlaps(w->seg, w->line + (bit == 1 ? 1 : -1), &count);
    if (count == 1 && Seg(t).pass == Seg(w->seg).pass) {
      found = t;
      went = bit;
    }
  }
  if (found < 0) return -1;
  *side = went;
  w->line += went == 1 ? 1 : -1;
  *end = EntryEnd(*w, Seg(found));
  return found;
}

bool OpensPass(const Walk& w, int t) {
  const PassEntry& e = w.table[Seg(t).pass];
  return !e.visited && (e.firstSeg == t || e.lastSeg == t);
}

// The next pass: one that begins or ends beside the current segment,
// else the one with the end nearest to where the walk stands.
int PassANextPass(Walk* w, int* side, int* end) {
  w->table[w->pass].visited = 1;
  int cand = -1;
  for (int dl : {-1, 1}) {
    int count = 0;
    const int t = PassAOverlaps(w->seg, w->line + dl, &count);
    if (t >= 0 && OpensPass(*w, t)) cand = t;
  }
  if (cand < 0) {
    double best = 0;
    for (const PassEntry& e : w->table) {
      if (e.visited || e.firstSeg < 0 || !e.firstLine) continue;
      for (int s : {e.firstSeg, e.lastSeg})
        for (int k = 0; k < 2; ++k)
          if (cand < 0 || Dist3(Seg(s).end[k], *w) < best) {
            best = Dist3(Seg(s).end[k], *w);
            cand = s;
          }
    }
  }
  if (cand < 0) return -1;
  w->pass = Seg(cand).pass;
  const PassEntry& e = w->table[w->pass];
  *side = e.firstSeg == cand ? 1 : 2;
  w->line = e.firstSeg == cand ? e.firstLine : e.lastLine;
  *end = EntryEnd(*w, Seg(cand));
  return cand;
}

// A start in the middle of its pass splits the pass into the start
// segment, the part below and the part above. 2 when a part has no
// segment next to the start.
int SplitAtStart(Walk* w, int start) {
  const int P = Seg(start).pass;
  const PassEntry old = w->table[P];
  if (old.firstLine == w->line || old.lastLine == w->line) return 0;
  int count = 0;
  const int below = PassAOverlaps(start, w->line - 1, &count);
  const bool belowOk = count == 1 && Seg(below).pass == P;
  const int above = PassAOverlaps(start, w->line + 1, &count);
  if (!belowOk || count != 1 || Seg(above).pass != P) return kPassANothing;
  const int n1 = gPassA.passCount + 1, n2 = gPassA.passCount + 2;
  w->table[n1] = {old.firstLine, w->line - 1, old.firstSeg, below, old.startNumber, 0};
  w->table[n2] = {w->line + 1, old.lastLine, above, old.lastSeg, old.startNumber, 0};
  w->table[P] = {w->line, w->line, start, start, old.startNumber, 0};
  for (size_t s = 0; s < gPassA.segments.size(); ++s)
    if (Seg(s).pass == P && static_cast<int>(s) != start)
      Seg(s).pass = static_cast<int>(s) < start ? n1 : n2;
  return 0;
}

// Fills the pass table and takes the start: the allowed end nearest to
// the entry point, else the first allowed end met.
int PassAChooseStart(Walk* w, int* startEnd) {
  w->table.assign(gPassA.passCount + 4, PassEntry{});
  w->pass = -1;
  double best = 1e10;
  int start = -1;
  for (size_t l = 0; l < gPassA.lines.size(); ++l)
    for (int s : gPassA.lines[l]) {
      const PassASegment& seg = Seg(s);
      PassEntry& e = w->table[seg.pass];
      if (e.firstSeg < 0) {
        e.firstLine = static_cast<int>(l) + 1;
        e.firstSeg = s;
        e.startNumber = seg.passStart;
      }
      e.lastLine = static_cast<int>(l) + 1;
      e.lastSeg = s;
      if (seg.end[0].kind != 1 && seg.end[1].kind != 1) continue;
      bool counted[2] = {seg.end[0].kind == 1, seg.end[1].kind == 1};
      if ((w->mode & 4) && counted[0] && counted[1]) counted[(w->mode & 8) ? 0 : 1] = false;
      if (!(w->mode & 1)) {
        if (start < 0) {
          start = s;
          *startEnd = counted[0] ? 0 : 1;
        }
        continue;
      }
      for (int k = 0; k < 2; ++k)
        if (counted[k] && Dist3(seg.end[k], *w) < best) {
          best = Dist3(seg.end[k], *w);
          start = s;
          *startEnd = k;
        }
    }
  if (start < 0) return -1;
  w->line = Seg(start).line;
  w->pass = Seg(start).pass;
  return start;
}

// The walk over all passes from the start, into points or a direct path.
int PassABuildPasses(Walk* w) {
  if (gPassA.lines.empty()) return 0;
  PassANumberSegments();
  for (PassASegment& s : gPassA.segments) s.state = 0;
  int end = 0;
  const int start = PassAChooseStart(w, &end);
  if (start < 0) return 0;
  if (int st = SplitAtStart(w, start)) return st;
  if (int st = PassAAppendSegment(w, start, end)) return st;
  int side = 3;
  for (;;) {
    for (int t; (t = PassANextInPass(w, &side, &end)) >= 0;)
      if (int st = PassAAppendSegment(w, t, end)) return st;
    const int t = PassANextPass(w, &side, &end);
    if (t < 0) return 0;
    if (int st = PassAAppendSegment(w, t, end)) return st;
  }
}

bool IsPocket(const BCnt* c) {
  for (const BCnt* p = gPassA.pocketSet; p; p = p->next)
    if (p == c) return true;
  return false;
}

// Which walk points start a contour pass: with flag 8 the first point on
// each pocket contour, else the last; none when the passes zigzag.
void MarkContourPasses(int flags, std::vector<WalkPoint>* pts) {
  const bool oneWay = flags & 2;
  std::vector<const BCnt*> seen;
  auto seenBefore = [&](const BCnt* c) {
    for (const BCnt* s : seen)
      if (s == c) return true;
    seen.push_back(c);
    return false;
  };
  if (!oneWay) {
    for (WalkPoint& p : *pts) p.contour = nullptr;
    for (BCnt* c = gPassA.pocketSet; c; c = c->next) PassAClearPending(c);
    return;
  }
  if (flags & 8) {
    for (WalkPoint& p : *pts)
      if (p.contour && (!IsPocket(p.contour) || seenBefore(p.contour))) p.contour = nullptr;
    return;
  }
  for (auto it = pts->rbegin(); it != pts->rend(); ++it)
    if (it->contour && (!IsPocket(it->contour) || seenBefore(it->contour)))
      it->contour = nullptr;
}

// The walk as moves; one way (flag 2), each pocket contour gets its pass
// where the walk reaches it; a contour with open sides is cut only along
// its pocket stretches, before or after the walk.
int PassAEmitPasses(int flags, const std::vector<WalkPoint>& pts, BCnt** path) {
  if (pts.empty()) return kPassANoLines;
  if (PathPointsBegin(path)) return kPassANoPath;
  gPassA.firstMove = 0;
  const int piecesFlags = ((flags & 1) ? 1 : 0) + ((flags & 32) ? 32 : 0);
  if ((flags & 2) && (flags & 8)) {
    if (PassAEmitContourPieces(piecesFlags)) return kPassANoPath;
  }
  for (const WalkPoint& p : pts) {
    int failed = 0;
    if (p.kind == 0)
      failed = PathAddM1(p.x, p.y) || PathAddM2();
    else if (p.kind == 3)
      failed = PathAddM4(p.x, p.y);
    else
      failed = PathAddXY(p.x, p.y, 1);
    if (failed) return kPathOutOfMemory;
    if (p.contour && PassAPending(p.contour) && !PassAHasOpenSides(p.contour)) {
      if (int cst = PassAEmitContourFrom(p.contour, p.x, p.y, 0)) return cst;
      if (PathAddM4(p.x, p.y)) return kPathOutOfMemory;
    }
  }
  if ((flags & 2) && PassAEmitContourPieces(piecesFlags)) return kPassANoPath;
  return 0;
}

}  // namespace

int PassABuildPath(int mode, int threeD, double x, double y, double z, BCnt** path) {
  *path = nullptr;
  Walk w;
  w.mode = mode;
  w.output = threeD ? 2 : 1;
  w.path = path;
  w.x = x;
  w.y = y;
  w.z = z;
  const int st = PassABuildPasses(&w);
  if (st) PathPointsFree(path);
  return st;
}

int PassAPlainHatch(int flags, BCnt** path) {
  *path = nullptr;
  const PassAParams& p = gPassA.p;
  PassAHatchSpec spec{};
  spec.step = p.step;
  spec.edgeOffset = p.step * ((flags & 2) ? 0.5 : 0.1);
  spec.dropGap = 0;
  spec.lastLineGap = 0.1;
  spec.align = (flags & 16) ? 1 : 0;
  spec.oneWayKinds = (flags & 1) ? ((flags & 4) ? 2 : 1) : 0;
  spec.percentFrom = 30;
  spec.percentTo = 100;
  PassAHatchBegin(gEngineTol.tolFar, 1, p.step * 0.7);
  if (int st = PassAHatchLines(spec)) return st;
  Walk w;
  w.mode = 2 | ((flags & 16) ? 1 : 0) | ((flags & 1) ? 4 : 0) | ((flags & 4) ? 8 : 0);
  w.x = p.entryX;
  w.y = p.entryY;
  int st = PassABuildPasses(&w);
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) c->owner = reinterpret_cast<void*>(1);
  if (st == 0) {
    MarkContourPasses(flags, &w.points);
    st = PassAEmitPasses(flags, w.points, path);
  }
  PassAHatchFree();
  if (st) PathPointsFree(path);
  return st;
}
