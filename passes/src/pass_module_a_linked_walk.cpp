// Pass module A: the walk of the contour-linked generator. Segments are
// cut one after the other; between them the tool moves along the contour
// or straight where the move keeps the clearance, chooses the next chain
// by the shortest way along a contour, along an open side or straight, and
// starts a new chain with a link and the chosen entry when none is near.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

PassASegment& Seg(int s) { return gPassA.segments[s]; }
const PassAEnd& CurEnd() { return Seg(gPassA.curSeg).end[gPassA.curEnd]; }

int Failed(int result) { return result ? kPathOutOfMemory : 0; }

bool ToolNear(double x, double y) {
  double tx, ty;
  PassAToolAt(&tx, &ty);
  return std::hypot(x - tx, y - ty) <= gEngineTol.tolFar;
}

// A link move, none when the tool stands there already.
int LinkMove(double x, double y) { return ToolNear(x, y) ? 0 : Failed(PathAddM4(x, y)); }
int CutMove(double x, double y) { return ToolNear(x, y) ? 0 : Failed(PathAddXY(x, y, 1)); }

double ToolDistance(const PassAEnd& e) {
  double tx, ty;
  PassAToolAt(&tx, &ty);
  return std::hypot(e.x - tx, e.y - ty);
}

// A contour pass may leave the tool away from the segment end it serves
// (an open contour or a piece ends elsewhere): it links back, so that the
// next cut starts where it should.
int ContourPassHere() {
  if (int st = PassAContourPassAtEnd()) return st;
  return LinkMove(CurEnd().x, CurEnd().y);
}

// Cuts segment `seg` from end `from` to its other end, with the contour
// passes that fall due at either end.
int CutAcross(int seg, int from) {
  PassASegment& s = Seg(seg);
  gPassA.curSeg = seg;
  gPassA.curEnd = from;
  if (s.end[0].contour != s.end[1].contour) {
    if (int st = ContourPassHere()) return st;
  }
  s.chain = -std::abs(s.chain);
  const PassAEnd& to = s.end[1 - from];
  if (PathAddXY(to.x, to.y, 1)) return kPathOutOfMemory;
  gPassA.curEnd = 1 - from;
  return ContourPassHere();
}

// One-way hatching returns to the end it entered at.
int ReturnOneWay(int seg, int from) {
  if (!PassAOneWay()) return 0;
  gPassA.curEnd = from;
  return Failed(PathAddM4(Seg(seg).end[from].x, Seg(seg).end[from].y));
}

bool UncutOn(const BCnt* c, int except) {
  for (size_t s = 0; s < gPassA.segments.size(); ++s) {
    const PassASegment& t = gPassA.segments[s];
    if (static_cast<int>(s) != except && t.chain > 0 &&
        (t.end[0].contour == c || t.end[1].contour == c))
      return true;
  }
  return false;
}

struct EndRef {
  int seg, end;
};

// The uncut chain-end segments, in table order.
std::vector<int> UncutChainEnds() {
  std::vector<int> out;
  for (size_t s = 0; s < gPassA.segments.size(); ++s)
    if (gPassA.segments[s].chain > 0 && PassAChainEnd(gPassA.segments[s]))
      out.push_back(static_cast<int>(s));
  return out;
}

// Next chain reached along a contour from the end of a cut chain: the
// shortest way, counting the straight way to that end and the way along
// the contour from it.
bool PassANextByContour(EndRef* found, EndRef* via) {
  const int r = PassARestriction();
  const bool oneWay = PassAOneWay(), bit4 = gPassA.p.bit4;
  auto allowed = [&](int i, int j) {
    if (i == 0 && j == 0) return r != 2;
    if (i != j) return r != 1;
    return (!oneWay || bit4) && r != 1;
  };
  const std::vector<int> targets = UncutChainEnds();
  double best = 0;
  bool any = false;
  for (size_t s = 0; s < gPassA.segments.size() && !targets.empty(); ++s) {
    const PassASegment& S = gPassA.segments[s];
    if (S.chain >= 0 || !PassAChainEnd(S)) continue;
    for (int t : targets)
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          const PassAEnd& a = S.end[i];
          const PassAEnd& b = Seg(t).end[j];
          if (!allowed(i, j) || !PassAIsNeighbour(a, b)) continue;
          const double cost = ToolDistance(a) + std::fabs(a.pos - b.pos);
          if (any && cost >= best) continue;
          any = true;
          best = cost;
          *found = {t, j};
          *via = {static_cast<int>(s), i};
        }
  }
  return any;
}

// The uncut chain end nearest to the tool that lies on an open side (a
// stretch of an extra contour).
bool PassANextOnExtra(EndRef* found) {
  const int r = PassARestriction();
  double best = 0;
  bool any = false;
  for (int t : UncutChainEnds())
    for (int j = 0; j < 2; ++j) {
      if ((j == 0 && r == 2) || (j == 1 && r == 1) || !Seg(t).end[j].onExtra) continue;
      const double d = ToolDistance(Seg(t).end[j]);
      if (any && d >= best) continue;
      any = true;
      best = d;
      *found = {t, j};
    }
  return any;
}

// The uncut chain end nearest to the tool that a clear straight move
// reaches. 0, or the failed distance search's status.
int PassANextDirect(EndRef* found, bool* any) {
  *any = false;
  const bool oneWay = PassAOneWay(), bit4 = gPassA.p.bit4;
  struct Candidate {
    double d;
    EndRef ref;
  };
  std::vector<Candidate> candidates;
  for (int t : UncutChainEnds())
    for (int j = 0; j < 2; ++j) {
      if (j == 0 && oneWay && bit4) continue;
      if (j == 1 && oneWay && !bit4) continue;
      candidates.push_back({ToolDistance(Seg(t).end[j]), {t, j}});
    }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  double tx, ty;
  PassAToolAt(&tx, &ty);
  for (const Candidate& c : candidates) {
    const PassAEnd& e = Seg(c.ref.seg).end[c.ref.end];
    const int clear = PassASegmentClear(tx, ty, e.x, e.y);
    if (clear < 0) return -clear;
    if (clear) {
      *found = c.ref;
      *any = true;
      return 0;
    }
  }
  return 0;
}

}  // namespace

int PassACutSegment(int seg, int from) {
  if (int st = CutAcross(seg, from)) return st;
  if (int st = ReturnOneWay(seg, from)) return st;
  return PassAReportProgress();
}

int PassAEntryMoves(int seg, int end) {
  const PassAParams& p = gPassA.p;
  const int flags = gPassA.entryFlags;
  const PassAEnd& e = Seg(seg).end[end];
  const PassAEnd& other = Seg(seg).end[1 - end];
  int kind = (flags & 1) ? 1 : (flags & 16) ? 2 : 0;
  if (flags & 8) kind += 3;
  int failed = 0;
  switch (kind) {
    case 0:
      failed = PathAddM1(gPassA.entryX, gPassA.entryY) || PathAddM2();
      gPassA.firstMove = 0;
      break;
    case 1:
      failed = PathAddM1(p.secondX, p.secondY) || PathAddM5(p.secondX, p.secondY) ||
               PathAddM5(gPassA.entryX, gPassA.entryY);
      break;
    case 2:
    case 5: {
      double tx, ty, qx, qy;
      int sense;
      const int ok = PassAHelixTangent(gPassA.entryX, gPassA.entryY, e, &tx, &ty, &qx, &qy, &sense);
      if (ok != 1) return ok < 0 ? -ok : kPassAFailed;
      const double mx = (tx + qx) * 0.5, my = (ty + qy) * 0.5;
      failed = PathAddM1(qx, qy) || PathAddArc(mx, my, std::hypot(qx - mx, qy - my), 0.0, sense) ||
               PathAddXY(tx, ty, 1);
      break;
    }
    case 3:
      failed = PathAddM1(e.x, e.y) || PathAddM2();
      break;
    default:  // 4: a ramp down along the segment
      failed = PathAddM1(other.x, other.y) || PathAddM5(other.x, other.y) || PathAddM5(e.x, e.y);
      break;
  }
  gPassA.firstMove = 0;
  if (failed) return kPathOutOfMemory;
  if (int st = CutMove(e.x, e.y)) return st;
  if (int st = CutAcross(seg, end)) return st;
  if (p.bit8) {
    if (int st = PassAEmitContourPasses()) return st;
  }
  return ReturnOneWay(seg, end);
}

int PassAFollowChain() {
  for (;;) {
    const PassAEnd& at = CurEnd();
    const int chain = std::abs(Seg(gPassA.curSeg).chain);
    int next = -1, f = 0;
    for (size_t t = 0; t < gPassA.segments.size() && next < 0; ++t) {
      if (gPassA.segments[t].chain != chain) continue;
      for (int e = 0; e < 2 && next < 0; ++e)
        if (PassAIsNeighbour(at, gPassA.segments[t].end[e])) {
          next = static_cast<int>(t);
          f = e;
        }
    }
    if (next < 0) return 0;
    if (int st = PassALinkTo(next, f)) return st;
    if (int st = PassACutSegment(next, f)) return st;
  }
}

int PassALinkTo(int seg, int end) {
  const PassAEnd& F = Seg(seg).end[end];
  BCnt* c = F.contour;
  if (gPassA.p.direction != 0 && !c->closed && !F.onExtra && PassAPending(c) && !UncutOn(c, seg)) {
    // The last segment on an open contour: its pass is cut now, whole.
    const BCntElement* last = LastElement(c->first);
    if (int st = LinkMove(c->first->x, c->first->y)) return st;
    if (int st = PassAEmitPiece(c->first, 0.0, last->cumLength, last->x, last->y)) return st;
    PassAClearPending(c);
    return LinkMove(F.x, F.y);
  }
  if (gPassA.p.bit16) return LinkMove(F.x, F.y);
  double tx, ty;
  PassAToolAt(&tx, &ty);
  const int clear = PassASegmentClear(tx, ty, F.x, F.y);
  if (clear < 0) return -clear;
  if (clear) return CutMove(F.x, F.y);
  const PassAEnd& at = CurEnd();
  if (at.contour != F.contour) return LinkMove(F.x, F.y);
  return PassAEmitPieceAt(F.pos, F.x, F.y);
}

int PassALinkNextLine(int seg, int end) {
  const PassAEnd& F = Seg(seg).end[end];
  if (std::abs(Seg(gPassA.curSeg).line - Seg(seg).line) != 1) return LinkMove(F.x, F.y);
  return PassALinkToPoint(F.x, F.y);
}

int PassALinkToPoint(double x, double y) {
  double tx, ty;
  PassAToolAt(&tx, &ty);
  const int clear = PassASegmentClear(tx, ty, x, y);
  if (clear < 0) return -clear;
  return clear ? CutMove(x, y) : LinkMove(x, y);
}

int PassAEmitPieceAt(double endPos, double x, double y) {
  const PassAEnd& at = CurEnd();
  return PassAEmitPiece(at.contour->first, at.pos, endPos, x, y);
}

int PassALinkAround(double ax, double ay, double bx, double by) {
  if (gPassA.pocketSet && gPassA.limitSet) {
    const int clear = PassASegmentClear(ax, ay, bx, by);
    if (clear < 0) return -clear;
    if (!clear) {
      bool detour = false;
      for (BCnt* c = gPassA.pocketSet; c; c = c->next) {
        BCntElement* move = nullptr;
        BCntElement* cursor = nullptr;
        if (AddBCntElement(&cursor, 0, 0, 0, ax, ay, 0, 0, 0, 0, 0, 0, 0, 0)) return kPassAFailed;
        move = cursor;
        if (AddBCntElement(&cursor, 0, 1, 0, bx, by, 0, 0, 0, 0, 0, 0, 0, 0)) {
          FreeBCntElements(&move);
          return kPassAFailed;
        }
        MeasureElements(move);
        CrossNode* list = nullptr;
        const int st = CrossElementChains(move, c->first, &list);
        FreeBCntElements(&move);
        if (st) return st;
        SortCrossNodes(0, 0, nullptr, &list);
        const CrossNode* first = list;
        const CrossNode* last = list;
        while (last && last->next) last = last->next;
        int failed = 0;
        if (first && first != last && std::fabs(first->posB - last->posB) >= gEngineTol.tolFar) {
          failed = CutMove(first->xA, first->yA) ||
                   PassAEmitPiece(c->first, first->posB, last->posB, last->xB, last->yB);
          ax = last->xA;
          ay = last->yA;
          detour = true;
        }
        FreeCrossNodeList(&list);
        if (failed) return kPassAFailed;
        if (std::hypot(bx - ax, by - ay) < gEngineTol.tolFar) break;
      }
      return CutMove(bx, by) ? (detour ? kPassAFailed : kPathOutOfMemory) : 0;
    }
  }
  return CutMove(bx, by);
}

int PassAReachNext(bool* found) {
  *found = true;
  EndRef t{}, via{};
  if (PassANextByContour(&t, &via)) {
    if (int st = PassALinkNextLine(via.seg, via.end)) return st;
    gPassA.curSeg = via.seg;
    gPassA.curEnd = via.end;
    if (int st = PassALinkTo(t.seg, t.end)) return st;
  } else if (PassANextOnExtra(&t)) {
    if (int st = PassALinkNextLine(t.seg, t.end)) return st;
  } else {
    bool any = false;
    if (int st = PassANextDirect(&t, &any)) return st;
    if (!any) {
      *found = false;
      return 0;
    }
    const PassAEnd& F = Seg(t.seg).end[t.end];
    const int st = gPassA.p.bit16 ? PassALinkNextLine(t.seg, t.end) : CutMove(F.x, F.y);
    if (st) return st;
  }
  return PassACutSegment(t.seg, t.end);
}

int PassAStartOnExtra(int* notFound) {
  const bool oneWay = PassAOneWay(), bit4 = gPassA.p.bit4;
  for (int t : UncutChainEnds()) {
    const PassASegment& s = Seg(t);
    int end = -1;
    if (s.end[0].onExtra && !(oneWay && bit4))
      end = 0;
    else if (s.end[1].onExtra && (!oneWay || bit4))
      end = 1;
    if (end < 0) continue;
    const PassAEnd& e = s.end[end];
    // Coming in from the open side: no plunge into material.
    int failed;
    if (gPassA.firstMove) {
      failed = PathAddM1(e.x, e.y) || PathAddXY(e.x, e.y, 1);
      gPassA.firstMove = 0;
    } else {
      failed = PathAddM4(e.x, e.y);
    }
    if (failed) return kPathOutOfMemory;
    *notFound = 0;
    return PassACutSegment(t, end);
  }
  return 0;
}

int PassAStartNewChain(int* notFound) {
  const int flags = gPassA.p.entryFlags;
  const bool oneWay = PassAOneWay();
  const bool bit8 = gPassA.p.bit8;
  for (int t : UncutChainEnds()) {
    int end = gPassA.p.bit4 ? 1 : 0;
    int failed = 0;
    if ((flags & (1 | 16)) && !bit8) {
      double x, y;
      int sense;
      int ok = PassAEntryAtEnd(t, end, &x, &y, &sense);
      if (ok == 0 && !oneWay) {
        end = 1 - end;
        ok = PassAEntryAtEnd(t, end, &x, &y, &sense);
      }
      if (ok < 0) return -ok;
      if (ok == 0) continue;
      const PassAEnd& e = Seg(t).end[end];
      failed = gPassA.firstMove ? PathAddM1(x, y) : PathAddM3(x, y);
      gPassA.firstMove = 0;
      if (flags & 16) {
        const double mx = (e.x + x) * 0.5, my = (e.y + y) * 0.5;
        failed = failed || PathAddArc(mx, my, std::hypot(e.x - x, e.y - y) * 0.5, 0.0, sense) ||
                 PathAddXY(e.x, e.y, 1);
      } else {
        failed = failed || PathAddM5(x, y) || PathAddM5(e.x, e.y);
      }
    } else {
      if (bit8 && PassAPending(Seg(t).end[end].contour)) {
        if (oneWay) continue;
        end = 1 - end;
        if (PassAPending(Seg(t).end[end].contour)) continue;
      }
      const PassAEnd& e = Seg(t).end[end];
      failed = (gPassA.firstMove ? PathAddM1(e.x, e.y) : PathAddM3(e.x, e.y)) || PathAddM2();
      gPassA.firstMove = 0;
    }
    if (failed) return kPathOutOfMemory;
    *notFound = 0;
    return PassACutSegment(t, end);
  }
  return 0;
}

namespace {

// New chains are started, from an open side where one is left, until no
// segment is left that can be entered; then the pending contour passes.
int StartChains(bool* done) {
  int notFound = 1;
  if (int st = PassAStartOnExtra(&notFound)) return st;
  if (notFound) {
    if (int st = PassAStartNewChain(&notFound)) return st;
  }
  *done = notFound != 0;
  if (*done) return PassAEmitContourPasses();
  return PassAReportProgress();
}

// The entry at the start fixed by the entry point, or the contour passes
// first when they are asked for first.
int Begin() {
  gPassA.firstMove = 1;
  gPassA.curSeg = -1;
  if (gPassA.startSeg >= 0) {
    if (int st = PassAEntryMoves(gPassA.startSeg, gPassA.startEnd)) return st;
    gPassA.firstMove = 0;
    return PassAReportProgress();
  }
  if (gPassA.p.bit8) return PassAEmitContourPasses();
  return 0;
}

}  // namespace

int PassALinkedEmitB() {
  if (int st = Begin()) return st;
  for (bool done = false; !done;) {
    while (gPassA.curSeg >= 0) {
      if (int st = PassAFollowChain()) return st;
      bool found = false;
      if (int st = PassAReachNext(&found)) return st;
      if (!found) break;
    }
    if (int st = StartChains(&done)) return st;
  }
  return 0;
}

int PassALinkedEmitA() {
  if (int st = Begin()) return st;
  for (bool done = false; !done;) {
    while (gPassA.curSeg >= 0) {
      if (PassAChainEnd(Seg(gPassA.curSeg))) {
        if (int st = PassAPlanRoute()) return st;
        const bool planned = !gPassA.route.empty();
        const int st = PassARunRoute();
        gPassA.route.clear();
        if (st) return st;
        // A chain reached elsewhere than at an end is still cut whole.
        if (!planned) {
          if (int fst = PassAFollowChain()) return fst;
        }
      } else if (int st = PassAFollowChain()) {
        return st;
      }
      bool found = false;
      if (int st = PassAReachNext(&found)) return st;
      if (!found) break;
    }
    if (int st = StartChains(&done)) return st;
  }
  return 0;
}
