// Pass module A: the plain hatch generator. The segments of neighbouring
// lines that overlap one to one are numbered into passes; the walk cuts a
// pass line after line, then moves to the nearest pass left, and the walk
// is written as moves with a pass around each pocket contour when the
// passes run one way.
#include <cmath>
#include <vector>

#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

struct WalkPoint {
  int kind;          // 0 the first point, 3 the entry of a later segment, 2 a cutting point
  double x, y;
  BCnt* contour;
};

struct Walk {
  int mode;          // 1 an entry point, 4 one way, 8 enter at the high end
  double joinDistance;
  std::vector<WalkPoint> points;
  double x, y;
};

bool Overlaps(const PassASegment& s, const PassASegment& t, double widen) {
  const double lo = s.end[0].u - widen, hi = s.end[1].u + widen;
  return (t.end[0].u < lo && lo < t.end[1].u) || (t.end[0].u < hi && hi < t.end[1].u) ||
         (lo <= t.end[0].u && t.end[0].u <= hi) || (lo <= t.end[1].u && t.end[1].u <= hi);
}

// Segments of line `line` (1-based) that overlap segment s.
std::vector<int> OverlapsOnLine(int s, int line, double widen) {
  std::vector<int> out;
  if (line < 1 || line > static_cast<int>(gPassA.lines.size())) return out;
  for (int t : gPassA.lines[line - 1])
    if (Overlaps(gPassA.segments[s], gPassA.segments[t], widen)) out.push_back(t);
  return out;
}

void NumberSegments(double widen) {
  int counter = 0;
  for (size_t l = 0; l < gPassA.lines.size(); ++l)
    for (int s : gPassA.lines[l]) {
      PassASegment& seg = gPassA.segments[s];
      const std::vector<int> below = OverlapsOnLine(s, static_cast<int>(l), widen);
      if (below.size() == 1 &&
          OverlapsOnLine(below[0], static_cast<int>(l) + 1, widen).size() == 1) {
        seg.pass = gPassA.segments[below[0]].pass;
      } else {
        seg.pass = ++counter;
      }
    }
}

bool Allowed(const PassASegment& s, int end) {
  if (s.end[0].kind != 1 && s.end[1].kind != 1) return true;
  return s.end[end].kind == 1;
}

int EntryEnd(const Walk& w, const PassASegment& s) {
  const bool a0 = Allowed(s, 0), a1 = Allowed(s, 1);
  if (a0 && a1) {
    if (w.mode & 4) return (w.mode & 8) ? 1 : 0;
    const double d0 = std::hypot(s.end[0].x - w.x, s.end[0].y - w.y);
    const double d1 = std::hypot(s.end[1].x - w.x, s.end[1].y - w.y);
    return d1 <= d0 ? 1 : 0;
  }
  return a0 ? 0 : 1;
}

void Append(Walk* w, int s, int end) {
  PassASegment& seg = gPassA.segments[s];
  const PassAEnd& in = seg.end[end];
  const PassAEnd& out = seg.end[1 - end];
  w->points.push_back({w->points.empty() ? 0 : 3, in.x, in.y, in.contour});
  w->points.push_back({2, out.x, out.y, out.contour});
  seg.state = 1;
  w->x = out.x;
  w->y = out.y;
}

// The start: the allowed end nearest to the entry point, else the first
// allowed end of the first line.
int ChooseStart(const Walk& w, int* end) {
  double best = 1e10;
  int start = -1;
  for (size_t s = 0; s < gPassA.segments.size(); ++s) {
    const PassASegment& seg = gPassA.segments[s];
    if (seg.end[0].kind != 1 && seg.end[1].kind != 1) continue;
    for (int e = 0; e < 2; ++e) {
      if (seg.end[e].kind != 1) continue;
      if ((w.mode & 4) && seg.end[0].kind == 1 && seg.end[1].kind == 1 &&
          e != ((w.mode & 8) ? 1 : 0))
        continue;
      if (!(w.mode & 1)) {
        *end = e;
        return static_cast<int>(s);
      }
      const double d = std::hypot(seg.end[e].x - w.x, seg.end[e].y - w.y);
      if (d < best) {
        best = d;
        start = static_cast<int>(s);
        *end = e;
      }
    }
  }
  return start;
}

// The free segment of the same pass on the line after, else before.
int NextInPass(const Walk& w, int cur) {
  const int line = gPassA.segments[cur].line;
  for (int l : {line + 1, line - 1}) {
    const std::vector<int> found = OverlapsOnLine(cur, l, w.joinDistance);
    if (found.size() == 1 && gPassA.segments[found[0]].state == 0 &&
        gPassA.segments[found[0]].pass == gPassA.segments[cur].pass)
      return found[0];
  }
  return -1;
}

// The next pass: a free segment overlapping the current one on a
// neighbouring line, else the free segment with the nearest allowed end.
int NextPass(const Walk& w, int cur) {
  const int line = gPassA.segments[cur].line;
  for (int l : {line + 1, line - 1})
    for (int t : OverlapsOnLine(cur, l, w.joinDistance))
      if (gPassA.segments[t].state == 0) return t;
  double best = 1e10;
  int next = -1;
  for (size_t s = 0; s < gPassA.segments.size(); ++s) {
    const PassASegment& seg = gPassA.segments[s];
    if (seg.state) continue;
    for (int e = 0; e < 2; ++e) {
      if (!Allowed(seg, e)) continue;
      const double d = std::hypot(seg.end[e].x - w.x, seg.end[e].y - w.y);
      if (d < best) {
        best = d;
        next = static_cast<int>(s);
      }
    }
  }
  return next;
}

void BuildWalk(Walk* w) {
  NumberSegments(w->joinDistance + gEngineTol.tolFar);
  int end = 0;
  int cur = ChooseStart(*w, &end);
  if (cur < 0) return;
  Append(w, cur, end);
  while (cur >= 0) {
    for (int n; (n = NextInPass(*w, cur)) >= 0; cur = n) Append(w, n, EntryEnd(*w, gPassA.segments[n]));
    cur = NextPass(*w, cur);
    if (cur >= 0) Append(w, cur, EntryEnd(*w, gPassA.segments[cur]));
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

int EmitWalk(int flags, const std::vector<WalkPoint>& pts, BCnt** path) {
  if (pts.empty()) return kPassANoLines;
  if (PathPointsBegin(path)) return kPassANoPath;
  gPassA.firstMove = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const WalkPoint& p = pts[i];
    int st = 0;
    if (p.kind == 0)
      st = PathAddM1(p.x, p.y) || PathAddM2();
    else if (p.kind == 3)
      st = PathAddM4(p.x, p.y);
    else
      st = PathAddXY(p.x, p.y, 1);
    if (st) return kPathOutOfMemory;
    if (p.contour) {
      if (int cst = PassAEmitContourFrom(p.contour, p.x, p.y, 0)) return cst;
      if (PathAddM4(p.x, p.y)) return kPathOutOfMemory;
    }
  }
  return 0;
}

}  // namespace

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
  if (int st = PassAHatchLines(spec)) return st;
  Walk w{};
  w.mode = ((flags & 16) ? 1 : 0) | ((flags & 1) ? 4 : 0) | ((flags & 4) ? 8 : 0);
  w.joinDistance = p.step * 0.7;
  w.x = p.entryX;
  w.y = p.entryY;
  BuildWalk(&w);
  MarkContourPasses(flags, &w.points);
  const int st = EmitWalk(flags, w.points, path);
  if (st) PathPointsFree(path);
  return st;
}
