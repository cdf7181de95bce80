// Resolution of offset contours that still cross: they are split at their
// crossings into a piece graph, pieces that come nearer to the source than
// the offset distance are discarded, the discards are propagated, and the
// remaining pieces are walked into cycles (or open chains) that become the
// result contours, keeping their links back to the source.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/contour_distance.h"
#include "contour/pieces.h"
#include "contour/cross_list.h"
#include "contour/cut.h"
#include "contour/host_hooks.h"
#include "contour/offset_stages.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

enum State { kFree = 0, kShort = 1, kDiscarded = 2, kAlong = 3, kUsed = -1 };

struct GPiece {
  BCnt* contour;
  double s0, s1;      // stretch on the contour
  bool crossStart, crossEnd;
  int startNode = 0, endNode = 0;
  int state = kFree;
  bool onPath = false;
};

struct Graph {
  std::vector<GPiece> pieces;
  std::vector<int> degree;
  std::vector<std::vector<size_t>> atNode;  // pieces with an end at each node, in graph order
};

// Distances to a set of source contours, through boxed pieces.
struct SourceIndex {
  PieceGroup* groups = nullptr;
  PieceGroup* tail = nullptr;
  SourceIndex() = default;
  SourceIndex(const SourceIndex&) = delete;
  SourceIndex& operator=(const SourceIndex&) = delete;
  ~SourceIndex() { FreePieceGroups(&groups); }
  int Add(const BCnt* c) {
    if (!c || !c->first || !c->first->next || !c->last) return 0;
    PieceGroup* g = nullptr;
    if (ContourPieceToGroup(c, 0, c->last->cumLength, &g)) return 1;
    if (!g) return 0;
    if (tail) tail->next = g;
    else groups = g;
    tail = g;
    return 0;
  }
  // True when some point of the stretch s0..s1 of c lies nearer than `limit`.
  bool StretchNearer(const BCnt* c, double s0, double s1, double limit) const {
    if (!groups || limit <= 0 || s1 - s0 < T().tolAccuracy) return false;
    double d = limit, own, other;
    BCnt* nearest = nullptr;
    if (PiecePiecesDistance(c, s0, s1, groups, 0, nullptr, &nearest, &own, &other, &d)) return false;
    return d < limit;
  }
  // True when (x, y) lies nearer than `limit` to a source.
  bool Nearer(double x, double y, double limit) const {
    if (!groups || limit <= 0) return false;
    double d = limit;
    if (PointPiecesDistance(x, y, groups, 0, nullptr, &d)) return false;
    return d < limit;
  }
};

constexpr int kPathLimit = 498;

void PointAt(const BCnt* c, double s, double* x, double* y) {
  PointAtLength(c->first, s, x, y, nullptr);
}

// Cuts every contour of the list at the crossings on it. A closed contour
// with crossings is first restarted at its first crossing.
int BuildGraph(BCnt* list, CrossNode* crossings, Graph& g) {
  const double ta = T().tolAccuracy;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first || !c->first->next || !c->last) continue;
    const double L = c->last->cumLength;
    std::vector<double> cuts;
    for (CrossNode* n = crossings; n; n = n->next) {
      if (n->contourA == c) cuts.push_back(n->posA);
      if (n->contourB == c) cuts.push_back(n->posB);
    }
    for (double& s : cuts) s = std::clamp(s, 0.0, L);
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> u;
    for (double s : cuts)
      if (u.empty() || s - u.back() >= ta) u.push_back(s);
    if (c->closed) {
      if (u.size() > 1 && u.front() + L - u.back() < ta) u.pop_back();
      if (u.empty()) {
        g.pieces.push_back({c, 0, L, false, false});
        continue;
      }
      double c0 = u.front();
      if (c0 >= ta && c0 <= L - ta) {
        if (RestartAtLength(c0, &c->first)) return 1;
        if (UpdateBCnt(c)) continue;
      }
      const double L2 = c->last->cumLength;
      std::vector<double> v;
      for (double s : u) {
        double t = s - c0;
        if (t < 0) t += L;
        t *= L > 0 ? L2 / L : 1.0;
        v.push_back(t);
      }
      v.push_back(L2);
      for (size_t i = 0; i + 1 < v.size(); ++i)
        if (v[i + 1] - v[i] >= ta) g.pieces.push_back({c, v[i], v[i + 1], true, true});
      continue;
    }
    std::vector<double> v{0.0};
    bool crossAt0 = !u.empty() && u.front() < ta;
    bool crossAtL = !u.empty() && u.back() > L - ta;
    for (double s : u)
      if (s >= ta && s <= L - ta) v.push_back(s);
    v.push_back(L);
    for (size_t i = 0; i + 1 < v.size(); ++i)
      g.pieces.push_back({c, v[i], v[i + 1], i > 0 || crossAt0, i + 2 < v.size() || crossAtL});
  }
  return 0;
}

// Numbers the piece ends: ends whose points lie within tolFar share a node;
// a node without a crossing is negative.
void NumberEnds(Graph& g) {
  const double tf = T().tolFar;
  struct End {
    double x, y;
    size_t piece;
    bool start;
  };
  std::vector<End> ends;
  for (size_t i = 0; i < g.pieces.size(); ++i) {
    double x, y;
    PointAt(g.pieces[i].contour, g.pieces[i].s0, &x, &y);
    ends.push_back({x, y, i, true});
    PointAt(g.pieces[i].contour, g.pieces[i].s1, &x, &y);
    ends.push_back({x, y, i, false});
  }
  std::vector<size_t> order(ends.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ends[a].x < ends[b].x; });
  std::vector<int> node(ends.size(), 0);
  int n = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    size_t i = order[k];
    if (node[i]) continue;
    node[i] = ++n;
    for (size_t m = k + 1; m < order.size() && ends[order[m]].x - ends[i].x < tf; ++m) {
      size_t j = order[m];
      if (!node[j] && Dist(ends[i].x, ends[i].y, ends[j].x, ends[j].y) < tf) node[j] = n;
    }
  }
  g.degree.assign(n + 1, 0);
  for (size_t i = 0; i < ends.size(); ++i) {
    GPiece& p = g.pieces[ends[i].piece];
    bool cross = ends[i].start ? p.crossStart : p.crossEnd;
    (ends[i].start ? p.startNode : p.endNode) = cross ? node[i] : -node[i];
    ++g.degree[node[i]];
  }
  // A node where some end has a crossing counts as crossed for all its ends.
  std::vector<bool> crossed(n + 1, false);
  for (auto& p : g.pieces) {
    if (p.startNode > 0) crossed[p.startNode] = true;
    if (p.endNode > 0) crossed[p.endNode] = true;
  }
  for (auto& p : g.pieces) {
    if (crossed[std::abs(p.startNode)]) p.startNode = std::abs(p.startNode);
    if (crossed[std::abs(p.endNode)]) p.endNode = std::abs(p.endNode);
  }
  g.atNode.assign(n + 1, {});
  for (size_t i = 0; i < g.pieces.size(); ++i) {
    g.atNode[std::abs(g.pieces[i].startNode)].push_back(i);
    if (std::abs(g.pieces[i].endNode) != std::abs(g.pieces[i].startNode))
      g.atNode[std::abs(g.pieces[i].endNode)].push_back(i);
  }
}

// True when a point of the piece comes nearer to the sources than its
// offset distance allows.
bool TooNear(const GPiece& p, const SourceIndex& sources) {
  const double tf = T().tolFar;
  if (gOffsetII.distanceMode == 0) return sources.StretchNearer(p.contour, p.s0, p.s1, gOffsetII.layerDistance - tf);
  const double len = p.s1 - p.s0;
  const int samples =
      std::clamp(static_cast<int>(len / std::fmax(gOffsetII.layerDistance, tf)) * 2 + 3, 3, 65);
  // Per-vertex distances: a point is too near a source point when it lies
  // nearer than both its own offset distance and that of the source point.
  for (int i = 1; i <= samples; ++i) {
    double s = p.s0 + len * i / (samples + 1);
    double x, y, own;
    PointAt(p.contour, s, &x, &y);
    BCnt* src;
    double srcPos;
    MapPieceToSource(p.contour, s, &src, &srcPos, &own);
    if (!sources.Nearer(x, y, own - tf)) continue;
    for (const PieceGroup* g = sources.groups; g; g = g->next) {
      const BCnt* c = g->contour;
      double d, nx, ny, pos;
      NearestPointOnContour(x, y, c->first, &d, &nx, &ny, &pos, nullptr);
      if (d < std::fmin(own, OffsetDistanceAt(c, pos)) - tf) return true;
    }
  }
  return false;
}

void Classify(Graph& g, const SourceIndex& sources) {
  const double tf = T().tolFar;
  for (auto& p : g.pieces) {
    p.state = p.s1 - p.s0 < 3 * tf ? kShort : kFree;
    if (p.state == kFree && TooNear(p, sources)) p.state = kDiscarded;
  }
}

int Propagate(Graph& g) {
  auto endDead = [&](size_t i, int node) {
    bool connected = false, touchesDiscard = false;
    for (size_t j : g.atNode[std::abs(node)]) {
      if (j == i) continue;
      const GPiece& o = g.pieces[j];
      if (o.startNode != node && o.endNode != node) continue;
      if (o.state == kFree || o.state == kAlong) connected = true;
      if (o.state == kDiscarded) touchesDiscard = true;
    }
    return !connected && touchesDiscard;
  };
  std::vector<size_t> work(g.pieces.size());
  for (size_t i = 0; i < work.size(); ++i) work[i] = i;
  long steps = 0;
  while (!work.empty()) {
    if (++steps > 100000000) return 1;
    if ((steps & 1023) == 0 && ContourEscHit()) return 10;
    size_t i = work.back();
    work.pop_back();
    GPiece& p = g.pieces[i];
    if (p.state != kFree && p.state != kShort && p.state != kAlong) continue;
    if (!endDead(i, p.startNode) && !endDead(i, p.endNode)) continue;
    p.state = kDiscarded;
    for (int node : {p.startNode, p.endNode})
      for (size_t j : g.atNode[std::abs(node)])
        if (j != i) work.push_back(j);
  }
  return 0;
}

struct Step {
  size_t piece;
  bool reversed;
};

// Finds the next cycle (or open chain) of free pieces. 0 with an empty path
// when there is none; 1 when a path would grow beyond its bound.
int FindCycle(Graph& g, std::vector<Step>& path) {
  path.clear();
  auto deg = [&](int node) { return g.degree[std::abs(node)]; };
  auto reset = [&]() {
    for (auto& p : g.pieces) p.onPath = false;
  };
  for (size_t b = 0; b < g.pieces.size(); ++b) {
    if (ContourEscHit()) return 10;
    GPiece& pb = g.pieces[b];
    if (pb.state != kFree) continue;
    reset();
    path.assign(1, {b, false});
    pb.onPath = true;
    bool startFree = deg(pb.startNode) <= 1, endFree = deg(pb.endNode) <= 1;
    if ((startFree && endFree) || pb.startNode == pb.endNode) return 0;
    bool beganAtStart = false;
    if (endFree && !startFree) {
      path[0].reversed = true;
      beganAtStart = true;
    }
    bool bHadFreeEnd = startFree || endFree;
    bool turned = false;
    for (long guard = 0;; ++guard) {
      if (guard > 10000000) return 1;
      const Step& last = path.back();
      const GPiece& lp = g.pieces[last.piece];
      int c = last.reversed ? lp.startNode : lp.endNode;
      long found = -1;
      bool rev = false;
      for (int pref = 0; pref < 6 && found < 0; ++pref) {
        int want = pref < 2 ? kFree : pref < 4 ? kAlong : kShort;
        for (size_t j : g.atNode[std::abs(c)]) {
          const GPiece& q = g.pieces[j];
          if (q.onPath || q.state != want) continue;
          if ((pref % 2 == 0 && q.startNode == c) || (pref % 2 == 1 && q.endNode == c)) {
            found = static_cast<long>(j);
            rev = pref % 2 == 1;
            break;
          }
        }
      }
      if (found < 0) {
        if (path.size() == 1) {
          pb.state = kDiscarded;
          path.clear();
          break;
        }
        path.pop_back();  // stays marked: a dead end is not tried again
        continue;
      }
      if (static_cast<int>(path.size()) >= kPathLimit) return 1;
      path.push_back({static_cast<size_t>(found), rev});
      g.pieces[found].onPath = true;
      const GPiece& q = g.pieces[found];
      int nn = rev ? q.startNode : q.endNode;
      if (deg(nn) >= 2) {
        size_t entry = path.size();
        for (size_t k = 0; k < path.size(); ++k) {
          const GPiece& pk = g.pieces[path[k].piece];
          if ((path[k].reversed ? pk.endNode : pk.startNode) == nn) {
            entry = k;
            break;
          }
        }
        if (entry < path.size()) {
          bool allAlong = true;
          for (size_t k = entry; k < path.size(); ++k)
            if (g.pieces[path[k].piece].state != kAlong) allAlong = false;
          if (allAlong && path.size() - entry > 0 && entry + 1 < path.size()) {
            path.pop_back();
            continue;
          }
          path.erase(path.begin(), path.begin() + static_cast<long>(entry));
          return 0;
        }
      } else {
        if (bHadFreeEnd) {
          if (beganAtStart) {
            std::reverse(path.begin(), path.end());
            for (auto& s : path) s.reversed = !s.reversed;
          }
          return 0;
        }
        if (turned) return 0;
        // Both ends of b were connected: go on from the other end of b.
        std::reverse(path.begin(), path.end());
        for (auto& s : path) s.reversed = !s.reversed;
        turned = true;
        bHadFreeEnd = true;
        beganAtStart = false;
      }
    }
  }
  path.clear();
  return 0;
}

// Cuts the piece's stretch with its source words and cut marks.
int CutPiece(const GPiece& p, bool reversed, BCntElement** out) {
  const double tf = T().tolFar;
  *out = nullptr;
  if (CutBCntPiece(p.contour, p.s0, p.s1, out)) return 1;
  if (!*out) return 0;
  BCntElement* f = *out;
  BCntElement* l = LastElement(f);
  const double L = p.contour->last ? p.contour->last->cumLength : 0;
  if (p.s0 > tf) f->codeOut |= 2;
  if (p.s1 < L - tf) l->codeOut |= 2;
  BCnt* src;
  double pos, d;
  MapPieceToSource(p.contour, p.s0, &src, &pos, &d);
  f->paramIn = f->paramOut = pos;
  f->linkIn = f->linkOut = src;
  MapPieceToSource(p.contour, p.s1, &src, &pos, &d);
  l->paramIn = l->paramOut = pos;
  l->linkIn = l->linkOut = src;
  if (reversed) ReverseElements(out);
  return 0;
}

// Builds a contour of the pieces of the path; null when it comes out empty.
int AssembleCycle(Graph& g, const std::vector<Step>& path, void* owner, bool exchangeLinks,
                  BCnt** out) {
  *out = nullptr;
  BCntElement* head = nullptr;
  BCntElement* tail = nullptr;
  for (const Step& s : path) {
    GPiece& p = g.pieces[s.piece];
    p.state = kUsed;
    BCntElement* chain = nullptr;
    if (CutPiece(p, s.reversed, &chain)) {
      FreeBCntElements(&head);
      return 1;
    }
    if (!chain) continue;
    if (!head) {
      head = chain;
    } else {
      if (exchangeLinks) {
        tail->linkOut = chain->linkIn;
        tail->paramOut = chain->paramIn;
        chain->linkOut = chain->linkIn;
        chain->paramOut = chain->paramIn;
      } else {
        std::swap(tail->paramOut, chain->paramIn);
      }
      tail->next = chain;
      chain->prev = tail;
    }
    tail = LastElement(chain);
  }
  if (!head) return 0;
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, head, tail, 0)) {
    FreeBCntElements(&head);
    return 1;
  }
  h->owner = owner;
  if (UpdateBCnt(h)) {
    FreeBCnt(h);
    return 0;
  }
  *out = h;
  return 0;
}

void Append(BCnt** list, BCnt* c) {
  BCnt** l = list;
  while (*l) l = &(*l)->next;
  *l = c;
}

bool InEndCaps(const GPiece& p) {
  const BCnt* c = p.contour;
  if (c->closed) return false;
  const double ta = T().tolAccuracy;
  double headEnd = 0, tailStart = 0;
  bool inHead = true;
  for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (inHead && e->codeIn == 3) headEnd = e->cumLength;
    else inHead = false;
  }
  for (const BCntElement* e = c->last; e && e->prev && e->codeIn == 4; e = e->prev)
    tailStart = e->prev->cumLength;
  auto outside = [&](double s) { return s > headEnd - ta && s < tailStart - ta; };
  return !outside(p.s0) && !outside(p.s1);
}

// Extracts the cycles of the graph into `results`.
int ExtractCycles(Graph& g, bool piecesOfOneSource, void* owner, BCnt** results) {
  std::vector<Step> path;
  for (long guard = 0;; ++guard) {
    if (guard > 1000000) return 1;
    if (int r = FindCycle(g, path)) return r;
    if (path.empty()) return 0;
    if (ContourEscHit()) return 10;
    if (piecesOfOneSource && gOffsetII.cycleFlags == 0 && path.size() == 2) {
      BCnt* src;
      double s0, s1, d;
      MapPieceToSource(g.pieces[path[0].piece].contour,
                       path[0].reversed ? g.pieces[path[0].piece].s0 : g.pieces[path[0].piece].s1,
                       &src, &s0, &d);
      MapPieceToSource(g.pieces[path[1].piece].contour,
                       path[1].reversed ? g.pieces[path[1].piece].s1 : g.pieces[path[1].piece].s0,
                       &src, &s1, &d);
      double L = src && src->last ? src->last->cumLength : 0;
      if (s0 < T().tolFar && s1 > L - T().tolFar) {
        for (auto& s : path) g.pieces[s.piece].state = kUsed;
        continue;
      }
    }
    if (!piecesOfOneSource) {
      bool allCaps = true;
      for (auto& s : path)
        if (!InEndCaps(g.pieces[s.piece])) allCaps = false;
      if (allCaps) {
        for (auto& s : path) g.pieces[s.piece].state = kUsed;
        continue;
      }
    }
    BCnt* c = nullptr;
    if (int r = AssembleCycle(g, path, owner, !piecesOfOneSource, &c)) return r;
    if (c) Append(results, c);
  }
}

int CrossAll(BCnt* list, bool onlyOtherOwners, CrossNode** x) {
  const double ta = T().tolAccuracy;
  ProgressTextSuppressed quiet;
  for (BCnt* a = list; a; a = a->next) {
    if (!onlyOtherOwners)
      if (int r = CrossBCnts(a, a, x)) return r;
    for (BCnt* b = a->next; b; b = b->next) {
      if (onlyOtherOwners && a->owner == b->owner) continue;
      if (a->xmax < b->xmin - ta || b->xmax < a->xmin - ta || a->ymax < b->ymin - ta ||
          b->ymax < a->ymin - ta)
        continue;
      if (int r = CrossBCnts(a, b, x)) return r;
    }
  }
  return 0;
}

}  // namespace

int OffsetIIResolvePieces(double progressStart, double share, BCnt** list) {
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  if (!*list) return 0;
  for (BCnt* c = *list; c; c = c->next) UpdateBCnt(c);
  void* owner = (*list)->owner;
  CrossNode* x = nullptr;
  if (int r = CrossAll(*list, false, &x)) {
    FreeCrossNodeList(&x);
    return r;
  }
  SourceIndex own;
  if (own.Add(static_cast<const BCnt*>(owner))) {
    FreeCrossNodeList(&x);
    return 1;
  }
  if (!x) {
    // Open pieces of a closed source are left-overs, and so is a closed one
    // that runs nearer to the source than the offset distance. (The pieces of
    // an open source, a spiral among them, stay as they are.)
    if (!gOffsetII.cycleFlags) return 0;
    for (BCnt* c = *list; c;) {
      BCnt* n = c->next;
      GPiece whole{c, 0, c->last ? c->last->cumLength : 0, false, false};
      if (!c->closed || TooNear(whole, own)) {
        RemoveBCnt(c, list);
        FreeBCnt(c);
      }
      c = n;
    }
    return 0;
  }
  Graph g;
  int r = BuildGraph(*list, x, g);
  FreeCrossNodeList(&x);
  if (r) return r;
  NumberEnds(g);
  Classify(g, own);
  if ((r = ProgressStep(960, 5, 0, 0, progressStart + 0.8 * share))) return r;
  bool anyDiscard = false;
  for (auto& p : g.pieces) anyDiscard |= p.state == kDiscarded;
  if (!anyDiscard && (*list) && !(*list)->next && g.pieces.size() <= 1) return 0;
  BCnt* results = nullptr;
  // Closed pieces become results at once.
  for (auto& p : g.pieces) {
    if (p.startNode != p.endNode) continue;
    bool keep = p.state != kShort && p.state != kDiscarded;
    p.state = kUsed;
    if (!keep) continue;
    std::vector<Step> one;
    Graph single;
    single.pieces.push_back(p);
    one.push_back({0, false});
    BCnt* c = nullptr;
    if (AssembleCycle(single, one, owner, false, &c)) {
      FreeBCntList(&results);
      return 1;
    }
    if (c) Append(&results, c);
  }
  if (ContourEscHit()) {
    FreeBCntList(&results);
    return 10;
  }
  if ((r = Propagate(g)) || (r = ExtractCycles(g, true, owner, &results))) {
    FreeBCntList(&results);
    return r;
  }
  FreeBCntList(list);
  *list = results;
  return 0;
}

int OffsetIICheckLone(const BCnt* contour) {
  const double tf = T().tolFar;
  if (!contour || !contour->first) return 0;
  const BCntElement* f = contour->first;
  const BCnt* src;
  double lim;
  if (gOffsetII.distanceMode) {
    src = static_cast<const BCnt*>(f->linkIn);
    lim = gOffsetII.layerDistance;
  } else {
    BCnt* s;
    double pos;
    OffsetIISourceDistance(contour, 0, &s, &pos, &lim);
    src = s;
  }
  lim -= tf;
  for (const BCnt* w = gOffsetII.workingContours; w; w = w->next) {
    if (w == src || !w->first) continue;
    if (f->x < w->xmin - lim || f->x > w->xmax + lim || f->y < w->ymin - lim ||
        f->y > w->ymax + lim)
      continue;
    if (PointContourDistance(f->x, f->y, w->first) < lim) return 1;
  }
  return 0;
}

int OffsetIICheckGrandSource(const BCnt* contour) {
  const auto& S = gOffsetII;
  if (S.layerNumber < 2 || S.layerMode != 0 || !contour || !contour->first) return 1;
  const BCntElement* f = contour->first;
  // the working copy, the contour of the previous layer, and the one before
  const BCnt* working = static_cast<const BCnt*>(f->linkIn);
  if (!working || !working->first) return 1;
  double x, y;
  BCntElement* at = nullptr;
  PointAtLength(working->first, f->paramIn, &x, &y, &at);
  if (!at) return 1;
  const BCnt* previous = static_cast<const BCnt*>(at->linkIn);
  if (!previous || !previous->first) return 1;
  const BCnt* grand = static_cast<const BCnt*>(previous->first->linkIn);
  if (!grand || !grand->first) return 1;
  return PointContourDistance(f->x, f->y, grand->first) >=
                 S.layerDistance + 0.5 * S.previousDistance
             ? 1
             : 0;
}

int OffsetIIResolveContours(CrossNode* crossings, double progressStart, double progressEnd) {
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  BCnt*& layer = gOffsetII.layerContours;
  BCnt* side = nullptr;
  SourceIndex all;
  for (const BCnt* w = gOffsetII.workingContours; w; w = w->next)
    if (all.Add(w)) return 1;
  // Contours that take part in no crossing are kept when no part of them
  // comes too near another working contour.
  for (BCnt* c = layer; c;) {
    BCnt* n = c->next;
    bool crossed = false;
    for (CrossNode* x = crossings; x && !crossed; x = x->next)
      crossed = x->contourA == c || x->contourB == c;
    if (!crossed) {
      RemoveBCnt(c, &layer);
      GPiece whole{c, 0, c->last ? c->last->cumLength : 0, false, false};
      if (OffsetIICheckLone(c) || TooNear(whole, all)) FreeBCnt(c);
      else Append(&side, c);
    }
    c = n;
  }
  if (!layer) {
    layer = side;
    return 0;
  }
  Graph g;
  if (int r = BuildGraph(layer, crossings, g)) {
    FreeBCntList(&side);
    return r;
  }
  NumberEnds(g);
  Classify(g, all);
  if (int r = ProgressStep(960, 5, 0, 0, progressStart + 0.8 * (progressEnd - progressStart))) {
    FreeBCntList(&side);
    return r;
  }
  // Contours none of whose pieces is discarded stay as they are.
  for (BCnt* c = layer; c;) {
    BCnt* n = c->next;
    bool discarded = false;
    for (auto& p : g.pieces)
      if (p.contour == c && p.state == kDiscarded) discarded = true;
    if (!discarded) {
      for (auto& p : g.pieces)
        if (p.contour == c) p.state = kUsed;
      RemoveBCnt(c, &layer);
      if (OffsetIICheckGrandSource(c)) Append(&side, c);
      else FreeBCnt(c);
    }
    c = n;
  }
  int r = 0;
  if (layer) {
    if (!(r = Propagate(g))) r = ExtractCycles(g, false, nullptr, &side);
  }
  FreeBCntList(&layer);
  if (r) {
    FreeBCntList(&side);
    return r;
  }
  layer = side;
  return 0;
}
