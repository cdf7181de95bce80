// Pass module A: routes of the contour-linked walk (emission variant A).
// At the end of a chain the walk plans which chains to cut next: those
// beyond either end of the chain on the next hatch line, reached along the
// contour, from the segment's other end or straight across the overlap of
// the two lines, cheapest first, and the chains beyond those in turn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/tolerances.h"
#include "pass_module_a_state.h"
#include "passes/path_accumulator.h"

namespace {

PassASegment& Seg(int s) { return gPassA.segments[s]; }
int ChainOf(int s) { return std::abs(Seg(s).chain); }

bool ChainEnds(int chain, int* first, int* last) {
  *first = *last = -1;
  for (size_t s = 0; s < gPassA.segments.size(); ++s) {
    const PassASegment& t = gPassA.segments[s];
    if (std::abs(t.chain) != chain) continue;
    if (std::abs(t.order) == 1) *first = static_cast<int>(s);
    if (t.order < 0) *last = static_cast<int>(s);
  }
  return *first >= 0 && *last >= 0;
}

int ChainSize(int chain) {
  int n = 0;
  for (const PassASegment& t : gPassA.segments) n += std::abs(t.chain) == chain;
  return n;
}

// The chain item of a chain entered at segment `from` (a chain end), end
// `fromEnd`, with the tool standing at `standEnd` of it once it is cut:
// the other chain end, the end the chain is left at, and the lines beyond
// both ends (`dir` tells which way the chain goes from a one-segment one).
PassARouteItem ChainItem(int from, int fromEnd, int standEnd, int dir) {
  PassARouteItem item;
  const int chain = ChainOf(from);
  int first, last;
  ChainEnds(chain, &first, &last);
  item.fromSeg = from;
  item.toSeg = from == first ? last : first;
  item.fromChain = item.toChain = chain;
  const int lf = Seg(item.fromSeg).line, lt = Seg(item.toSeg).line;
  if (lt != lf) dir = lt > lf ? 1 : -1;
  item.fromBound = lf - dir;
  item.toBound = lt + dir;
  item.fromEnd = fromEnd;
  // Zigzag: each further segment is entered beside the last exit.
  const int left = ChainSize(chain) - 1;
  item.toEnd = PassAOneWay() ? standEnd : (standEnd + left) % 2;
  return item;
}

bool InRoute(int chain) {
  for (const PassARouteItem& it : gPassA.route)
    if (it.toChain == chain) return true;
  return false;
}

int NeighbourEnd(const PassAEnd& at, const PassASegment& t, int r) {
  for (int j = 0; j < 2; ++j) {
    if ((j == 1 && r == 1) || (j == 0 && r == 2)) continue;
    if (PassAIsNeighbour(at, t.end[j])) return j;
  }
  return -1;
}

void World(double u, double v, double* x, double* y) {
  *x = u * gPassA.p.cosine - v * gPassA.p.sine;
  *y = u * gPassA.p.sine + v * gPassA.p.cosine;
}

// The transition from the side segment to T, when there is one.
bool Transition(int sideSeg, int sideEnd, int t, PassARouteItem* item) {
  const PassASegment& s = Seg(sideSeg);
  const PassASegment& T = Seg(t);
  const int r = PassARestriction();
  item->fromSeg = sideSeg;
  item->fromEnd = sideEnd;
  item->toSeg = t;
  item->fromChain = ChainOf(sideSeg);
  item->toChain = T.chain;
  if ((item->toEnd = NeighbourEnd(s.end[sideEnd], T, r)) >= 0) {
    item->kind = 1;
    item->cost = -1.0;
    return true;
  }
  if ((item->toEnd = NeighbourEnd(s.end[1 - sideEnd], T, r)) >= 0) {
    item->kind = 2;
    item->cost = std::fabs(s.end[1].u - s.end[0].u) + 1.0;
    return true;
  }
  const double a0 = s.end[0].u, a1 = s.end[1].u, b0 = T.end[0].u, b1 = T.end[1].u;
  if (!(a0 < b1 && b0 < a1) || (b0 <= a0 && a1 <= b1)) return false;
  const double shared = a1 < b1 ? b0 : b0 < a0 ? b1 : sideEnd == 0 ? b0 : b1;
  item->kind = 3;
  item->cost = std::fabs(shared - T.end[sideEnd].u);
  item->toEnd = r == 1 ? 0 : r == 2 ? 1 : std::fabs(b0 - shared) <= std::fabs(b1 - shared) ? 0 : 1;
  World(shared, s.v, &item->x1, &item->y1);
  World(shared, T.v, &item->x2, &item->y2);
  return true;
}

// Transitions to the chains beyond one side of chain item `at`, each
// followed by its chain item, cheapest first.
std::vector<PassARouteItem> PassAPlanRouteSide(const PassARouteItem& at, int side) {
  const int sideSeg = side ? at.toSeg : at.fromSeg;
  const int sideEnd = side ? at.toEnd : at.fromEnd;
  const int bound = side ? at.toBound : at.fromBound;
  const int dir = (side ? at.toBound - Seg(at.toSeg).line : at.fromBound - Seg(at.fromSeg).line) > 0 ? 1 : -1;
  struct Pair {
    PassARouteItem transition, chain;
  };
  std::vector<Pair> pairs;
  for (size_t t = 0; t < gPassA.segments.size(); ++t) {
    const PassASegment& T = gPassA.segments[t];
    if (T.chain <= 0 || !PassAChainEnd(T) || T.line != bound || InRoute(T.chain)) continue;
    Pair p;
    if (!Transition(sideSeg, sideEnd, static_cast<int>(t), &p.transition)) continue;
    const int e = p.transition.toEnd;
    p.chain = ChainItem(static_cast<int>(t), e, PassAOneWay() ? e : 1 - e, dir);
    pairs.push_back(p);
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return a.transition.cost < b.transition.cost;
  });
  std::vector<PassARouteItem> out;
  for (const Pair& p : pairs) {
    out.push_back(p.transition);
    out.push_back(p.chain);
  }
  return out;
}

bool IsChainItem(const PassARouteItem& it) { return it.fromChain != 0 && it.fromChain == it.toChain; }

// A chain planned twice keeps its first visit; every chain item that the
// item before it does not lead into gets an entry item.
void TidyRoute() {
  std::vector<PassARouteItem>& route = gPassA.route;
  std::vector<int> seen;
  for (size_t i = 0; i < route.size();) {
    if (IsChainItem(route[i])) {
      const int chain = route[i].toChain;
      if (std::find(seen.begin(), seen.end(), chain) != seen.end()) {
        const bool withTransition = i > 0 && !IsChainItem(route[i - 1]) && route[i - 1].fromChain != 0;
        route.erase(route.begin() + static_cast<long>(i) - (withTransition ? 1 : 0),
                    route.begin() + static_cast<long>(i) + 1);
        if (withTransition) --i;
        continue;
      }
      seen.push_back(chain);
    }
    ++i;
  }
  for (size_t i = 1; i < route.size(); ++i) {
    if (!IsChainItem(route[i]) || route[i - 1].toChain == route[i].toChain) continue;
    PassARouteItem entry;
    entry.fromSeg = entry.toSeg = route[i].fromSeg;
    entry.fromEnd = entry.toEnd = route[i].fromEnd;
    entry.toChain = route[i].toChain;
    route.insert(route.begin() + static_cast<long>(i), entry);
    ++i;
  }
}

int Failed(int result) { return result ? kPathOutOfMemory : 0; }

int MoveTo(double x, double y) {
  double tx, ty;
  PassAToolAt(&tx, &ty);
  if (std::hypot(x - tx, y - ty) <= gEngineTol.tolFar) return 0;
  return Failed(PathAddM4(x, y));
}

int Reach(int seg, int end) {
  if (Seg(seg).chain <= 0) return 0;
  return PassACutSegment(seg, end);
}

int RunItem(const PassARouteItem& it) {
  if (it.fromChain == 0) {
    const PassAEnd& e = Seg(it.fromSeg).end[it.fromEnd];
    if (int st = MoveTo(e.x, e.y)) return st;
    gPassA.curSeg = it.fromSeg;
    gPassA.curEnd = it.fromEnd;
    return Reach(it.fromSeg, it.fromEnd);
  }
  if (IsChainItem(it)) return PassAFollowChain();
  if (Seg(it.toSeg).chain <= 0) return 0;
  if (it.kind == 3 && !gPassA.p.bit16) {
    const PassAEnd& to = Seg(it.toSeg).end[it.toEnd];
    if (int st = MoveTo(it.x1, it.y1)) return st;
    if (int st = PassALinkAround(it.x1, it.y1, it.x2, it.y2)) return st;
    double tx, ty;
    PassAToolAt(&tx, &ty);
    if (std::hypot(to.x - tx, to.y - ty) > gEngineTol.tolFar && PathAddXY(to.x, to.y, 1))
      return kPathOutOfMemory;
    return Reach(it.toSeg, it.toEnd);
  }
  const int fromEnd = it.kind == 2 ? 1 - it.fromEnd : it.fromEnd;
  const PassAEnd& from = Seg(it.fromSeg).end[fromEnd];
  if (int st = MoveTo(from.x, from.y)) return st;
  gPassA.curSeg = it.fromSeg;
  gPassA.curEnd = fromEnd;
  if (int st = PassALinkTo(it.toSeg, it.toEnd)) return st;
  return Reach(it.toSeg, it.toEnd);
}

}  // namespace

int PassAPlanRoute() {
  gPassA.route.clear();
  const int S = gPassA.curSeg;
  const int chain = ChainOf(S);
  int first, last;
  if (!ChainEnds(chain, &first, &last)) return 0;
  if (!(Seg(first).chain > 0 || Seg(last).chain > 0 || first == last)) return 0;
  if (S != first && S != last) return 0;
  PassARouteItem entry;
  entry.fromSeg = entry.toSeg = S;
  entry.fromEnd = entry.toEnd = gPassA.curEnd;
  entry.toChain = chain;
  gPassA.route.push_back(entry);
  gPassA.route.push_back(ChainItem(S, gPassA.curEnd, gPassA.curEnd, 1));
  std::vector<PassARouteItem> before = PassAPlanRouteSide(gPassA.route[1], 0);
  gPassA.route.insert(gPassA.route.begin() + 1, before.begin(), before.end());
  // Every chain item is extended beyond its far end once, the new ones too.
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < gPassA.route.size(); ++i) {
      PassARouteItem& it = gPassA.route[i];
      if (!IsChainItem(it) || it.extended) continue;
      it.extended = true;
      const PassARouteItem copy = it;
      std::vector<PassARouteItem> after = PassAPlanRouteSide(copy, 1);
      gPassA.route.insert(gPassA.route.begin() + static_cast<long>(i) + 1, after.begin(), after.end());
      grown = true;
      break;
    }
  }
  TidyRoute();
  return 0;
}

int PassARunRoute() {
  for (size_t i = 0; i < gPassA.route.size(); ++i) {
    const PassARouteItem it = gPassA.route[i];
    if (int st = RunItem(it)) return st;
  }
  return 0;
}
