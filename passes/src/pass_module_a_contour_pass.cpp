// Pass module A: the passes along the pocket contours. A contour that the
// union built from pocket and extra contours is cut only along its pocket
// stretches (side code 1), never along the open sides; a closed contour is
// cut once around from where the tool stands.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

int Failed(int result) { return result ? kPathOutOfMemory : 0; }

// The side code of the stretch leading to an element's point.
int CodeOf(const BCntElement* e) {
  if (e->codeIn == 1 || e->codeIn == 3) return e->codeIn;
  if (e->prev && (e->prev->codeOut == 1 || e->prev->codeOut == 3)) return e->prev->codeOut;
  return 1;
}

enum class Codes { kPocket, kExtra, kMixed };

Codes CodesOf(const BCnt* c) {
  // Marked by set, a pocket contour's pass runs whole, whatever the side
  // codes of its elements.
  if (gPassA.marksBySet) return Codes::kPocket;
  bool pocket = false, extra = false;
  for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next)
    (CodeOf(e) == 3 ? extra : pocket) = true;
  if (pocket && extra) return Codes::kMixed;
  return extra ? Codes::kExtra : Codes::kPocket;
}

// The pocket stretches of a contour: runs of elements with side code 1,
// each from the point before its first element to its last element.
struct Stretch {
  const BCntElement* from;
  const BCntElement* to;
};

std::vector<Stretch> PocketStretches(const BCnt* c) {
  std::vector<Stretch> out;
  for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (CodeOf(e) != 1) continue;
    if (out.empty() || out.back().to != e->prev)
      out.push_back({e->prev, e});
    else
      out.back().to = e;
  }
  return out;
}

// Cuts the pocket stretches of a contour with mixed side codes. Unless
// `forward` (or the contour starts on an open side) the stretch at the
// contour's start is cut first, backward to the start. A stretch is cut
// along itself even when it is longer than the rest of the contour: the
// short way round would run along the open side instead.
int EmitPieces(const BCnt* c, bool forward) {
  const std::vector<Stretch> stretches = PocketStretches(c);
  size_t k = 0;
  if (!forward && c->first->next && CodeOf(c->first->next) != 3 && !stretches.empty()) {
    const Stretch& s = stretches[0];
    if (int st = Failed(PathAddM4(s.to->x, s.to->y))) return st;
    if (int st = PassAEmitStretch(c->first, s.to->cumLength, s.from->cumLength, s.from->x, s.from->y))
      return st;
    k = 1;
  }
  for (; k < stretches.size(); ++k) {
    const Stretch& s = stretches[k];
    if (int st = Failed(PathAddM4(s.from->x, s.from->y))) return st;
    if (int st = PassAEmitStretch(c->first, s.from->cumLength, s.to->cumLength, s.to->x, s.to->y))
      return st;
  }
  return 0;
}

bool NearExtra(double x, double y) {
  for (const BCnt* e = gPassA.extraSet; e; e = e->next) {
    double d = 1e300, px, py, pos;
    BCntElement* at = nullptr;
    NearestPointOnContour(x, y, e->first, &d, &px, &py, &pos, &at);
    if (d < gEngineTol.tolFar) return true;
  }
  return false;
}

// An open pocket contour that starts (or, unless `forward`, ends) on an
// extra contour is cut whole from that side.
int EmitOpenFromExtra(BCnt* c, bool forward) {
  const BCntElement* last = LastElement(c->first);
  const double len = last->cumLength;
  if (NearExtra(c->first->x, c->first->y)) {
    if (int st = Failed(PathAddM4(c->first->x, c->first->y))) return st;
    PassAClearPending(c);
    return PassAEmitPiece(c->first, 0.0, len, last->x, last->y);
  }
  if (!forward && NearExtra(last->x, last->y)) {
    if (int st = Failed(PathAddM4(last->x, last->y))) return st;
    PassAClearPending(c);
    return PassAEmitPiece(c->first, len, 0.0, c->first->x, c->first->y);
  }
  return 0;
}

// A closed contour once around from its point nearest to the tool; with
// the path point filter on, in the sense that leaves the segment `seg`
// (when there is one) and a little past the start, so that the filtered
// path closes.
int EmitAround(const BCnt* c, int seg) {
  BCntElement* copy = nullptr;
  if (CopyBCntElements(c->first, &copy)) return kPassAFailed;
  MeasureElements(copy);
  double tx, ty, d, px, py, pos;
  PassAToolAt(&tx, &ty);
  BCntElement* at = nullptr;
  NearestPointOnContour(tx, ty, copy, &d, &px, &py, &pos, &at);
  int st = RestartAtLength(pos, &copy) ? kPassAFailed : 0;
  const double len = st ? 0.0 : MeasureElements(copy);
  if (st == 0 && gPassA.filterOn && seg >= 0) {
    const PassASegment& s = gPassA.segments[seg];
    const double fd = gPassA.filterDistance;
    double ax, ay, bx, by, da, db;
    BCntElement* el = nullptr;
    PointAtLength(copy, fd, &ax, &ay, &el);
    PointAtLength(copy, len - fd, &bx, &by, &el);
    PointLineDistance(ax, ay, s.end[0].x, s.end[0].y, s.end[1].x, s.end[1].y, &da);
    PointLineDistance(bx, by, s.end[0].x, s.end[0].y, s.end[1].x, s.end[1].y, &db);
    if (db > da + gEngineTol.tolFar) {
      ReverseElements(&copy);
      MeasureElements(copy);
    }
  }
  for (const BCntElement* e = st ? nullptr : copy->next; e && st == 0; e = e->next)
    st = Failed(e->arcDir ? PathAddElement(e, 1) : PathAddXY(e->x, e->y, 1));
  if (st == 0 && gPassA.filterOn) {
    const double past = std::fmin(2 * gPassA.filterDistance, len * 0.5);
    double x, y;
    BCntElement* el = nullptr;
    PointAtLength(copy, past, &x, &y, &el);
    st = PassAEmitPiece(copy, 0.0, past, x, y);
  }
  FreeBCntElements(&copy);
  return st;
}

// The pass of one contour: pieces, whole when open, around when closed.
int EmitContour(BCnt* c, int seg, bool piecesForward) {
  switch (CodesOf(c)) {
    case Codes::kExtra:
      break;
    case Codes::kMixed:
      if (int st = EmitPieces(c, piecesForward)) return st;
      break;
    case Codes::kPocket:
      if (!c->closed) {
        const BCntElement* last = LastElement(c->first);
        if (int st = Failed(PathAddM4(c->first->x, c->first->y))) return st;
        if (int st = PassAEmitPiece(c->first, 0.0, last->cumLength, last->x, last->y)) return st;
      } else if (int st = EmitAround(c, seg)) {
        return st;
      }
      break;
  }
  PassAClearPending(c);
  return 0;
}

// Where a pending contour is entered: a segment end on it (end 0 before
// end 1), the first for a closed contour and the last for an open one,
// that the entry kind accepts. -1 for none; a failed search's status
// negated in `status`.
int EntryEndOn(const BCnt* c, int* end, double* x, double* y, int* sense, int* status) {
  *status = 0;
  std::vector<std::pair<int, int>> ends;
  for (size_t s = 0; s < gPassA.segments.size(); ++s)
    for (int e = 0; e < 2; ++e)
      if (gPassA.segments[s].end[e].contour == c) ends.push_back({static_cast<int>(s), e});
  if (!c->closed) std::reverse(ends.begin(), ends.end());
  for (const auto& [s, e] : ends) {
    const int ok = PassAEntryAtEnd(s, e, x, y, sense);
    if (ok < 0) {
      *status = -ok;
      return -1;
    }
    if (ok == 1) {
      *end = e;
      return s;
    }
  }
  return -1;
}

// Enters a pending contour at a segment end on it and cuts its pass.
int EnterAndCut(BCnt* c) {
  const int flags = gPassA.p.entryFlags & (1 | 16);
  int end = 0, sense = 1, status = 0;
  double x = 0, y = 0;
  const int seg = EntryEndOn(c, &end, &x, &y, &sense, &status);
  if (status) return status;
  if (seg < 0) {
    // No hatch line reaches the contour: with a plunge entry it is
    // entered where the tool is nearest; a ramp or helix has no place.
    if (flags) return 0;
    if (!c->closed) {
      const BCntElement* last = LastElement(c->first);
      const int failed = (gPassA.firstMove ? PathAddM1(c->first->x, c->first->y)
                                           : PathAddM3(c->first->x, c->first->y)) ||
                         PathAddM2();
      gPassA.firstMove = 0;
      if (failed) return kPathOutOfMemory;
      if (int st = PassAEmitPiece(c->first, 0.0, last->cumLength, last->x, last->y)) return st;
    } else {
      double tx, ty;
      PassAToolAt(&tx, &ty);
      if (int st = PassAEmitContourFrom(c, tx, ty, 1)) return st;
    }
    PassAClearPending(c);
    return 0;
  }
  const PassAEnd& e = gPassA.segments[seg].end[end];
  const double mx = flags ? x : e.x, my = flags ? y : e.y;
  int failed = gPassA.firstMove ? PathAddM1(mx, my) : PathAddM3(mx, my);
  gPassA.firstMove = 0;
  if (!flags)
    failed = failed || PathAddM2();
  else if (flags & 16)
    failed = failed ||
             PathAddArc((e.x + x) * 0.5, (e.y + y) * 0.5, std::hypot(e.x - x, e.y - y) * 0.5, 0.0,
                        sense) ||
             PathAddXY(e.x, e.y, 1);
  else
    failed = failed || PathAddM5(x, y) || PathAddM5(e.x, e.y);
  if (failed) return kPathOutOfMemory;
  int st = 0;
  if (!c->closed) {
    const BCntElement* last = LastElement(c->first);
    st = PassAEmitPiece(c->first, e.pos, last->cumLength, last->x, last->y);
  } else {
    st = EmitAround(c, seg);
  }
  PassAClearPending(c);
  return st;
}

}  // namespace

bool PassAHasOpenSides(const BCnt* c) { return CodesOf(c) != Codes::kPocket; }

int PassAContourPassAtEnd() {
  PassASegment& s = gPassA.segments[gPassA.curSeg];
  s.chain = -std::abs(s.chain);
  if (gPassA.p.direction == 0) return 0;
  BCnt* c = s.end[gPassA.curEnd].contour;
  if (!PassAPending(c)) return 0;
  if (!gPassA.p.bit8) {
    for (const PassASegment& t : gPassA.segments)
      if (t.chain > 0 && (t.end[0].contour == c || t.end[1].contour == c)) return 0;
  }
  return EmitContour(c, gPassA.curSeg, PassAOneWay() && gPassA.p.bit32);
}

int PassAEmitAlongContour() {
  return EmitAround(gPassA.segments[gPassA.curSeg].end[gPassA.curEnd].contour, gPassA.curSeg);
}

int PassAEmitContourPieces(int flags) {
  const bool forward = (flags & 1) && !(flags & 32);
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) {
    if (!PassAPending(c)) continue;
    const Codes codes = CodesOf(c);
    if (codes == Codes::kExtra) {
      PassAClearPending(c);
    } else if (codes == Codes::kMixed) {
      if (int st = EmitPieces(c, forward)) return st;
      PassAClearPending(c);
    }
  }
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) {
    if (c->closed || !PassAPending(c) || !c->first || !c->first->next) continue;
    if (int st = EmitOpenFromExtra(c, forward)) return st;
  }
  return 0;
}

int PassAEmitContourPasses() {
  if (gPassA.p.direction == 0) return 0;
  const int flags = (PassAOneWay() ? 0 : 1) + (gPassA.p.bit32 ? 0 : 32);
  if (PassAEmitContourPieces(flags)) return kPathOutOfMemory;
  for (BCnt* c = gPassA.pocketSet; c; c = c->next) {
    if (!PassAPending(c) || !c->first || !c->first->next) continue;
    if (int st = EnterAndCut(c)) return st;
  }
  return 0;
}
