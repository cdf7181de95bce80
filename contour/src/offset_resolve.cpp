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
#include "contour/combine.h"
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

// The piece graph: one PieceGroup per piece. While a graph lives, a group's
// flags hold the piece's state, its tag the corner mark, and its two side
// words the node numbers of its start and end (positive when that end lies
// on a crossing, negative when not; ends meet when the magnitudes agree).
int& StateOf(PieceGroup* p) { return p->flags; }
int StateOf(const PieceGroup* p) { return p->flags; }
int& StartNode(PieceGroup* p) { return p->startSide; }
int& EndNode(PieceGroup* p) { return p->endSide; }
int StartNode(const PieceGroup* p) { return p->startSide; }
int EndNode(const PieceGroup* p) { return p->endSide; }
const PieceItem* LastItem(const PieceGroup* p) {
  const PieceItem* it = p->items;
  while (it && it->next) it = it->next;
  return it;
}
double StartPos(const PieceGroup* p) { return p->items ? p->items->startPos : 0; }
double EndPos(const PieceGroup* p) {
  const PieceItem* l = LastItem(p);
  return l ? l->endPos : 0;
}

struct Graph {
  PieceGroup* groups = nullptr;
  std::vector<PieceGroup*> pieces;          // the groups in graph order
  std::vector<int> degree;                  // piece ends at each node
  std::vector<std::vector<size_t>> atNode;  // pieces with an end at each node, in graph order
  std::vector<char> onPath;
  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() { FreePieceGroups(&groups); }
  // Refreshes the order and the node index after groups were added or removed.
  void Index() {
    pieces.clear();
    for (PieceGroup* p = groups; p; p = p->next) pieces.push_back(p);
    onPath.assign(pieces.size(), 0);
    atNode.assign(degree.size(), {});
    for (size_t i = 0; i < pieces.size(); ++i) {
      size_t a = static_cast<size_t>(std::abs(StartNode(pieces[i])));
      size_t b = static_cast<size_t>(std::abs(EndNode(pieces[i])));
      if (a < atNode.size()) atNode[a].push_back(i);
      if (b != a && b < atNode.size()) atNode[b].push_back(i);
    }
  }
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

// Numbers the piece ends in graph order: an end not yet numbered gets the
// next number, and so does every later end within tolFar of it (the own end
// of a closed piece among them). Each end is signed by its own crossing.
int NumberPieceEnds(Graph& g) {
  const double tf = T().tolFar;
  const size_t n = g.pieces.size();
  std::vector<char> done(2 * n, 0);  // start, end of each piece
  auto endPoint = [&](size_t i, bool start, double* x, double* y) {
    const PieceGroup* p = g.pieces[i];
    const PieceItem* it = start ? p->items : LastItem(p);
    *x = start ? it->startX : it->endX;
    *y = start ? it->startY : it->endY;
  };
  auto setNode = [&](size_t i, bool start, int node) {
    PieceGroup* p = g.pieces[i];
    const bool cross = (start ? p->startCross : p->endCross) != nullptr;
    (start ? StartNode(p) : EndNode(p)) = cross ? node : -node;
    done[2 * i + (start ? 0 : 1)] = 1;
  };
  int node = 0;
  for (size_t i = 0; i < n; ++i) {
    if (ContourEscHit()) return 10;
    for (int e = 0; e < 2; ++e) {
      const bool start = e == 0;
      if (done[2 * i + e]) continue;
      ++node;
      double x, y;
      endPoint(i, start, &x, &y);
      setNode(i, start, node);
      if (start && !done[2 * i + 1]) {
        double ex, ey;
        endPoint(i, false, &ex, &ey);
        if (Dist(x, y, ex, ey) < tf) setNode(i, false, node);
      }
      for (size_t j = i + 1; j < n; ++j)
        for (int f = 0; f < 2; ++f) {
          if (done[2 * j + f]) continue;
          double qx, qy;
          endPoint(j, f == 0, &qx, &qy);
          if (Dist(x, y, qx, qy) < tf) setNode(j, f == 0, node);
        }
    }
  }
  try {
    g.degree.assign(static_cast<size_t>(node) + 1, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (PieceGroup* p : g.pieces) {
    ++g.degree[std::abs(StartNode(p))];
    ++g.degree[std::abs(EndNode(p))];
  }
  for (PieceGroup* p : g.pieces) StateOf(p) = kFree;
  g.Index();
  return 0;
}

// Cuts the contours at their crossings into the graph and numbers its ends.
int BuildGraph(BCnt* list, CrossNode* crossings, Graph& g) {
  if (ContourListToLevelItems(list, crossings, &g.groups)) return 1;
  for (PieceGroup* p = g.groups; p; p = p->next) p->flags = 0;
  g.Index();
  return NumberPieceEnds(g);
}

// True when a point of the piece comes nearer to the sources than its
// offset distance allows.
bool TooNear(const BCnt* contour, double s0, double s1, const SourceIndex& sources) {
  const double tf = T().tolFar;
  if (gOffsetII.distanceMode == 0)
    return sources.StretchNearer(contour, s0, s1, gOffsetII.layerDistance - tf);
  const double len = s1 - s0;
  const int samples =
      std::clamp(static_cast<int>(len / std::fmax(gOffsetII.layerDistance, tf)) * 2 + 3, 3, 65);
  // Per-vertex distances: a point is too near a source point when it lies
  // nearer than both its own offset distance and that of the source point.
  for (int i = 1; i <= samples; ++i) {
    double s = s0 + len * i / (samples + 1);
    double x, y, own;
    PointAt(contour, s, &x, &y);
    BCnt* src;
    double srcPos;
    MapPieceToSource(contour, s, &src, &srcPos, &own);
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

double PieceLength(const PieceGroup* p) { return EndPos(p) - StartPos(p); }

// The source point mapped to a position of a piece's contour and the real
// offset distance there. False without a source.
bool SourcePointAt(const BCnt* contour, double pos, double* x, double* y, double* h) {
  BCnt* src = nullptr;
  double spos = 0;
  OffsetIISourceDistance(contour, pos, &src, &spos, h);
  if (!src || !src->first) return false;
  PointAtLength(src->first, spos, x, y, nullptr);
  return true;
}

// Nearest point of a piece to (x, y): its distance and position.
void PieceNearest(const PieceGroup* p, double x, double y, double* d, double* pos) {
  double px, py;
  PieceListNearestPoint(x, y, p->items, d, &px, &py, pos);
}

// The discard rule of a piece K whose point at position q lies at distance
// delta from a source point whose offset distance is h.
bool TooNearSourcePoint(const PieceGroup* k, double delta, double q, double h) {
  const double tf = T().tolFar;
  if (gOffsetII.distanceMode == 0) return delta < gOffsetII.layerDistance - tf;
  if (!(h - tf > delta)) return false;
  BCnt* src;
  double spos, own;
  OffsetIISourceDistance(k->contour, q, &src, &spos, &own);
  return delta + tf < own;
}

}  // namespace

int OffsetIIInCornerFan(double x, double y, const PieceGroup* piece, int* inside) {
  *inside = 0;
  if (!piece || !piece->items || !piece->contour) return 0;
  BCnt* src = nullptr;
  double spos, d;
  MapPieceToSource(piece->contour, StartPos(piece), &src, &spos, &d);
  if (!src || !src->first) return 0;
  double sx, sy;
  PointAtLength(src->first, spos, &sx, &sy, nullptr);
  BCntElement* stretch = nullptr;
  if (CutBCntPiece(piece->contour, StartPos(piece), EndPos(piece), &stretch)) return 1;
  if (!stretch) return 0;
  BCntElement* chain = nullptr;
  if (AddBCntElement(&chain, 0, 0, 0, sx, sy, 0, 0, 0, 0, 0, 0, 0, 0)) {
    FreeBCntElements(&stretch);
    return 1;
  }
  chain->next = stretch;
  stretch->prev = chain;
  BCntElement* back = LastElement(stretch);
  if (AddBCntElement(&back, 0, 0, 0, sx, sy, 0, 0, 0, 0, 0, 0, 0, 0)) {
    FreeBCntElements(&chain);
    return 1;
  }
  if (NormalizeElements(chain) == 0 && ClassifyPointContour(x, y, chain) == 1) *inside = 1;
  FreeBCntElements(&chain);
  return 0;
}

int OffsetIIPieceApproach(const PieceGroup* s, const PieceGroup* n, double low, double margin,
                          double high, PieceApproach* out) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  *out = PieceApproach{};
  out->code = -1;
  if (!s || !n || !s->items || !n->items) return 0;
  const double a = StartPos(s) + margin, b = EndPos(s) - margin;
  if (b - a < margin) return 0;
  struct Probe {
    double pos, x, y, d, nx, ny, npos;
  };
  auto probe = [&](double pos) {
    Probe p{pos, 0, 0, 0, 0, 0, 0};
    PointAtPiecePosition(s->items, pos, &p.x, &p.y);
    PieceListNearestPoint(p.x, p.y, n->items, &p.d, &p.nx, &p.ny, &p.npos);
    return p;
  };
  auto inBand = [&](const Probe& p) { return p.d > low && p.d < high; };
  auto result = [&](const Probe& p) {
    out->code = 0;
    out->x = p.x;
    out->y = p.y;
    out->pos = p.pos;
    out->nx = p.nx;
    out->ny = p.ny;
    out->npos = p.npos;
  };
  // Narrows between a point on one side of the band and one on the other.
  // True with a result; false when the interval shrank below `limit`.
  auto narrow = [&](Probe inside, Probe outside, double limit) {
    for (int i = 0; i < 200 && std::fabs(outside.pos - inside.pos) >= limit; ++i) {
      Probe m = probe(0.5 * (inside.pos + outside.pos));
      if (inBand(m)) {
        result(m);
        return true;
      }
      if ((m.d <= low) == (inside.d <= low)) inside = m;
      else outside = m;
    }
    return false;
  };
  Probe p = probe(a);
  if (inBand(p)) {
    result(p);
    return 0;
  }
  if (p.d >= high) {
    for (int guard = 0; guard < 100000; ++guard) {
      if (ContourEscHit()) return 10;
      if (p.pos >= b - tf) {
        out->code = -2;
        return 0;
      }
      Probe q = probe(std::fmin(b, p.pos + std::fmax(p.d - high / 2, ta)));
      if (inBand(q)) {
        result(q);
        return 0;
      }
      if (q.d <= low) {
        if (!narrow(q, p, ta)) out->code = -1;
        return 0;
      }
      p = q;
    }
    out->code = -2;
    return 0;
  }
  // Near N from the start: walk intervals in thirds; an interval whose
  // stretch of S bounds a different area than the matching stretch of N
  // (the two pieces part between the steps) is examined more closely.
  double ymin = 1e10;
  for (const PieceGroup* g : {s, n})
    for (const PieceItem* it = g->items; it; it = it->next) ymin = std::fmin(ymin, it->ymin);
  const double base = ymin - 0.1;
  std::vector<std::pair<double, double>> intervals{{a, b}};
  int examined = 0;
  for (size_t k = 0; k < intervals.size() && k < 10000; ++k) {
    if (ContourEscHit()) return 10;
    ++examined;
    const double i0 = intervals[k].first, i1 = intervals[k].second, step = (i1 - i0) / 3;
    Probe prev = probe(i0);
    for (int j = 1; j <= 3; ++j) {
      Probe cur = probe(j == 3 ? i1 : i0 + j * step);
      if (inBand(cur)) {
        result(cur);
        return 0;
      }
      if (cur.d >= high) {
        if (narrow(prev, cur, margin)) return 0;
        out->code = prev.d <= low ? 1 : -2;
        return 0;
      }
      double as = PieceListSignedArea(s->items, prev.pos, cur.pos, base);
      double an = PieceListSignedArea(n->items, prev.npos, cur.npos, base);
      if (std::fabs(std::fabs(as) - std::fabs(an)) >= low * step && step > margin) {
        try {
          intervals.emplace_back(prev.pos, cur.pos);
        } catch (const std::bad_alloc&) {
          return 1;
        }
      }
      prev = cur;
    }
  }
  out->code = examined;
  return 0;
}

namespace {

// Classification of the pieces by their distance to the sources, in four
// phases: short pieces and corner marks; closed pieces (tested at their
// middle, then split there); the source points of every piece end against
// the other pieces; and at each node, the pieces that meet there against
// each other, which finds the pieces that run along another.
int ClassifyPieces(Graph& g, double progressStart, double progressEnd) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const bool constant = gOffsetII.distanceMode == 0;
  const double layerD = gOffsetII.layerDistance;
  double progress = progressStart;
  // 1. Preparation.
  for (PieceGroup* p : g.pieces) {
    StateOf(p) = PieceLength(p) < 3 * tf ? kShort : kFree;
    p->tag = 0;
    BCnt *s0, *s1, *sm;
    double a, b, m, d;
    MapPieceToSource(p->contour, StartPos(p), &s0, &a, &d);
    MapPieceToSource(p->contour, EndPos(p), &s1, &b, &d);
    MapPieceToSource(p->contour, 0.5 * (StartPos(p) + EndPos(p)), &sm, &m, &d);
    if (s0 && s0 == s1 && s0 == sm && std::fabs(a - b) < ta && std::fabs(a - m) < ta) p->tag = 1;
  }
  const int m = static_cast<int>(g.degree.size()) - 1;
  if (g.pieces.empty() || m <= 0) return 0;
  // 2. Closed pieces.
  bool anyClosed = false;
  for (PieceGroup* p : g.pieces) anyClosed |= StartNode(p) == EndNode(p);
  if (anyClosed) {
    const double step = 0.2 * (progressEnd - progressStart) / (g.pieces.size() + 1);
    int next = m;
    for (PieceGroup* p : std::vector<PieceGroup*>(g.pieces)) {
      if (int r = ProgressStep(960, 5, 0, 0, progress += step)) return r;
      if (StartNode(p) != EndNode(p)) continue;
      if (StateOf(p) == kShort) {
        StateOf(p) = kDiscarded;
        continue;
      }
      const double mid = 0.5 * (StartPos(p) + EndPos(p));
      BCnt* src = nullptr;
      double spos, h;
      OffsetIISourceDistance(p->contour, mid, &src, &spos, &h);
      if (src && src->first) {
        double x, y, d, q;
        PointAtLength(src->first, spos + tf, &x, &y, nullptr);
        PieceNearest(p, x, y, &d, &q);
        if (h - tf > d) StateOf(p) = kDiscarded;
      }
      if (StateOf(p) != kFree) continue;
      if (PieceLength(p) < 4 * tf) {
        StateOf(p) = kShort;
        continue;
      }
      PieceGroup* second = nullptr;
      if (SplitPieceGroup(p, mid, &second)) return 1;
      if (!second) continue;
      try {
        g.degree.push_back(2);
      } catch (const std::bad_alloc&) {
        return 1;
      }
      ++next;
      EndNode(p) = -next;
      StartNode(second) = -next;
    }
    g.Index();
  }
  // 3. End tests.
  const size_t count = g.pieces.size();
  double step = 1.4 * (progressEnd - progress) / (2.0 * count + 1);
  for (size_t i = 0; i < count; ++i) {
    PieceGroup* w = g.pieces[i];
    for (int e = 0; e < 2; ++e) {
      if (int r = ProgressStep(960, 5, 0, 0, progress += step)) return r;
      const double pos = e == 0 ? StartPos(w) : EndPos(w);
      const CrossNode* cross = e == 0 ? w->startCross : w->endCross;
      if (e == 1 && w->next && w->next->contour == w->contour &&
          std::fabs(StartPos(w->next) - pos) < ta)
        continue;
      double sx, sy, h;
      if (!SourcePointAt(w->contour, pos, &sx, &sy, &h)) continue;
      for (PieceGroup* k : g.pieces) {
        if (k == w || StateOf(k) == kDiscarded) continue;
        if (k->contour == w->contour &&
            (std::fabs(StartPos(k) - pos) < ta || std::fabs(EndPos(k) - pos) < ta))
          continue;
        double delta, q;
        PieceNearest(k, sx, sy, &delta, &q);
        if (cross && ((cross == k->startCross && std::fabs(q - StartPos(k)) < tf) ||
                      (cross == k->endCross && std::fabs(q - EndPos(k)) < tf)))
          continue;
        if (TooNearSourcePoint(k, delta, q, h)) StateOf(k) = kDiscarded;
      }
    }
  }
  // 4. Node tests.
  step = (progressEnd - progress) / m;
  for (int node = 1; node <= m; ++node) {
    if (int r = ProgressStep(960, 5, 0, 0, progress += step)) return r;
    const std::vector<size_t>& at = g.atNode[static_cast<size_t>(node)];
    if (at.size() < 2) continue;
    for (size_t ni : at) {
      PieceGroup* n = g.pieces[ni];
      if (StateOf(n) == kShort) continue;
      const bool nAtStart = std::abs(StartNode(n)) == node;
      const int otherEnd = nAtStart ? EndNode(n) : StartNode(n);
      // A dangling far end: is N nearer to a neighbour's source than allowed?
      if (StateOf(n) != kDiscarded && otherEnd < 0) {
        const PieceItem* it = nAtStart ? LastItem(n) : n->items;
        const double px = nAtStart ? it->endX : it->startX, py = nAtStart ? it->endY : it->startY;
        double best = 1e10, bestPos = 0;
        const PieceGroup* nearest = nullptr;
        for (size_t ki : at) {
          if (ki == ni) continue;
          double d, q;
          PieceNearest(g.pieces[ki], px, py, &d, &q);
          if (d < best) {
            best = d;
            bestPos = q;
            nearest = g.pieces[ki];
          }
        }
        double sx, sy, h;
        if (nearest && PieceLength(n) - tf > best &&
            SourcePointAt(nearest->contour, bestPos, &sx, &sy, &h)) {
          double delta, q;
          PieceNearest(n, sx, sy, &delta, &q);
          if (TooNearSourcePoint(n, delta, q, h)) StateOf(n) = kDiscarded;
        }
      }
      double h = layerD;
      if (!constant) {
        BCnt* src;
        double spos;
        OffsetIISourceDistance(n->contour, nAtStart ? StartPos(n) : EndPos(n), &src, &spos, &h);
      }
      const double radius = std::fmin(h / 2, PieceLength(n) / 2);
      for (size_t si : at) {
        PieceGroup* s = g.pieces[si];
        if (si == ni || StateOf(s) == kShort) continue;
        if (StateOf(s) == kDiscarded && StateOf(n) == kDiscarded) continue;
        PieceApproach ap;
        if (int r = OffsetIIPieceApproach(s, n, tf, tf,
                                          std::fmin(radius, PieceLength(s) / 2) + tf, &ap))
          return r;
        if (ap.code > 0) {
          if (StateOf(s) == kFree) StateOf(s) = kAlong;
          continue;
        }
        if (ap.code < 0) continue;
        if (std::fabs(ap.npos - StartPos(s)) < ta || std::fabs(ap.npos - EndPos(s)) < ta) continue;
        double sx, sy, hn;
        if (StateOf(s) != kDiscarded && SourcePointAt(n->contour, ap.npos, &sx, &sy, &hn)) {
          double delta, q;
          PieceNearest(s, sx, sy, &delta, &q);
          bool drop = constant ? delta < layerD - tf && std::fabs(q - StartPos(s)) < tf &&
                                     std::fabs(q - EndPos(s)) < tf
                               : TooNearSourcePoint(s, delta, q, hn);
          if (drop) StateOf(s) = kDiscarded;
        }
        if (n->tag && StateOf(s) != kDiscarded) {
          int inside = 0;
          if (OffsetIIInCornerFan(ap.x, ap.y, n, &inside)) return 1;
          if (inside) StateOf(s) = kDiscarded;
        }
        if (StateOf(n) == kDiscarded) continue;
        double hs;
        if (SourcePointAt(s->contour, ap.pos, &sx, &sy, &hs)) {
          double delta, q;
          PieceNearest(n, sx, sy, &delta, &q);
          if (TooNearSourcePoint(n, delta, q, hs)) StateOf(n) = kDiscarded;
        }
        if (s->tag && StateOf(n) != kDiscarded) {
          int inside = 0;
          if (OffsetIIInCornerFan(ap.nx, ap.ny, s, &inside)) return 1;
          if (inside) StateOf(n) = kDiscarded;
        }
      }
    }
  }
  return 0;
}

int Propagate(Graph& g) {
  auto endDead = [&](size_t i, int node) {
    bool connected = false, touchesDiscard = false;
    for (size_t j : g.atNode[std::abs(node)]) {
      if (j == i) continue;
      const PieceGroup* o = g.pieces[j];
      if (std::abs(StartNode(o)) != std::abs(node) && std::abs(EndNode(o)) != std::abs(node))
        continue;
      if (StateOf(o) == kFree || StateOf(o) == kAlong) connected = true;
      if (StateOf(o) == kDiscarded) touchesDiscard = true;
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
    PieceGroup* p = g.pieces[i];
    if (StateOf(p) != kFree && StateOf(p) != kShort && StateOf(p) != kAlong) continue;
    if (!endDead(i, StartNode(p)) && !endDead(i, EndNode(p))) continue;
    StateOf(p) = kDiscarded;
    for (int node : {StartNode(p), EndNode(p)})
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
  auto same = [](int a, int b) { return std::abs(a) == std::abs(b); };
  auto reset = [&]() { std::fill(g.onPath.begin(), g.onPath.end(), 0); };
  for (size_t b = 0; b < g.pieces.size(); ++b) {
    if (ContourEscHit()) return 10;
    PieceGroup* pb = g.pieces[b];
    if (StateOf(pb) != kFree) continue;
    reset();
    path.assign(1, {b, false});
    g.onPath[b] = 1;
    bool startFree = deg(StartNode(pb)) <= 1, endFree = deg(EndNode(pb)) <= 1;
    if ((startFree && endFree) || same(StartNode(pb), EndNode(pb))) return 0;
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
      const PieceGroup* lp = g.pieces[last.piece];
      int c = last.reversed ? StartNode(lp) : EndNode(lp);
      long found = -1;
      bool rev = false;
      for (int pref = 0; pref < 6 && found < 0; ++pref) {
        int want = pref < 2 ? kFree : pref < 4 ? kAlong : kShort;
        for (size_t j : g.atNode[std::abs(c)]) {
          const PieceGroup* q = g.pieces[j];
          if (g.onPath[j] || StateOf(q) != want) continue;
          if ((pref % 2 == 0 && same(StartNode(q), c)) || (pref % 2 == 1 && same(EndNode(q), c))) {
            found = static_cast<long>(j);
            rev = pref % 2 == 1;
            break;
          }
        }
      }
      if (found < 0) {
        if (path.size() == 1) {
          StateOf(pb) = kDiscarded;
          path.clear();
          break;
        }
        path.pop_back();  // stays marked: a dead end is not tried again
        continue;
      }
      if (static_cast<int>(path.size()) >= kPathLimit) return 1;
      path.push_back({static_cast<size_t>(found), rev});
      g.onPath[static_cast<size_t>(found)] = 1;
      const PieceGroup* q = g.pieces[static_cast<size_t>(found)];
      int nn = rev ? StartNode(q) : EndNode(q);
      if (deg(nn) >= 2) {
        size_t entry = path.size();
        for (size_t k = 0; k < path.size(); ++k) {
          const PieceGroup* pk = g.pieces[path[k].piece];
          if (same(path[k].reversed ? EndNode(pk) : StartNode(pk), nn)) {
            entry = k;
            break;
          }
        }
        if (entry < path.size()) {
          bool allAlong = true;
          for (size_t k = entry; k < path.size(); ++k)
            if (StateOf(g.pieces[path[k].piece]) != kAlong) allAlong = false;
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
int CutPiece(const PieceGroup* p, bool reversed, BCntElement** out) {
  const double tf = T().tolFar;
  const double s0 = StartPos(p), s1 = EndPos(p);
  *out = nullptr;
  if (CutBCntPiece(p->contour, s0, s1, out)) return 1;
  if (!*out) return 0;
  BCntElement* f = *out;
  BCntElement* l = LastElement(f);
  const double L = p->contour->last ? p->contour->last->cumLength : 0;
  if (s0 > tf) f->codeOut |= 2;
  if (s1 < L - tf) l->codeOut |= 2;
  BCnt* src;
  double pos, d;
  MapPieceToSource(p->contour, s0, &src, &pos, &d);
  f->paramIn = f->paramOut = pos;
  f->linkIn = f->linkOut = src;
  MapPieceToSource(p->contour, s1, &src, &pos, &d);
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
    PieceGroup* p = g.pieces[s.piece];
    StateOf(p) = kUsed;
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

bool InEndCaps(const PieceGroup* p) {
  const BCnt* c = p->contour;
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
  return !outside(StartPos(p)) && !outside(EndPos(p));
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
      const PieceGroup* p0 = g.pieces[path[0].piece];
      const PieceGroup* p1 = g.pieces[path[1].piece];
      MapPieceToSource(p0->contour, path[0].reversed ? StartPos(p0) : EndPos(p0), &src, &s0, &d);
      MapPieceToSource(p1->contour, path[1].reversed ? EndPos(p1) : StartPos(p1), &src, &s1, &d);
      double L = src && src->last ? src->last->cumLength : 0;
      if (s0 < T().tolFar && s1 > L - T().tolFar) {
        for (auto& s : path) StateOf(g.pieces[s.piece]) = kUsed;
        continue;
      }
    }
    if (!piecesOfOneSource) {
      bool allCaps = true;
      for (auto& s : path)
        if (!InEndCaps(g.pieces[s.piece])) allCaps = false;
      if (allCaps) {
        for (auto& s : path) StateOf(g.pieces[s.piece]) = kUsed;
        continue;
      }
    }
    BCnt* c = nullptr;
    if (int r = AssembleCycle(g, path, owner, !piecesOfOneSource, &c)) return r;
    if (c) Append(results, c);
  }
}

// Side-list test of a contour against the pieces of other contours (one
// target contour per entry of `targets`, measured through `groups`): the
// nearest of them decides. Marks the contour when it comes nearer to that
// contour's source point than the offset distance there.
int SideContourTooNear(const BCnt* c, const std::vector<const BCnt*>& targets, PieceGroup* groups,
                       bool* tooNear) {
  *tooNear = false;
  if (!c->first || !c->last) return 0;
  const void* own = c->first->linkIn;
  double best = 1e10, bestPos = 0;
  BCnt* nearest = nullptr;
  for (const BCnt* o : targets) {
    if (o == c || !o->first || o->first->linkIn == own) continue;
    BCnt* hit = nullptr;
    double ownPos, otherPos, d = 1e10;
    if (int r = PiecePiecesDistance(c, 0, c->last->cumLength, groups, 1, o, &hit, &ownPos,
                                    &otherPos, &d))
      return r;
    if (hit && d < best) {
      best = d;
      bestPos = otherPos;
      nearest = hit;
    }
  }
  if (!nearest) return 0;
  BCnt* src = nullptr;
  double spos, h;
  MapPieceToSource(nearest, bestPos, &src, &spos, &h);
  if (!src || !src->first) return 0;
  double x, y, d, nx, ny, pos;
  PointAtLength(src->first, spos, &x, &y, nullptr);
  NearestPointOnContour(x, y, c->first, &d, &nx, &ny, &pos, nullptr);
  *tooNear = h - T().tolFar > d;
  return 0;
}

// Tests each contour of `side` against the pieces of `targets` and frees
// those that come too near; progress from `progress` in steps of `step`.
int DropSideContoursTooNear(BCnt** side, const std::vector<const BCnt*>& targets,
                            PieceGroup* groups, double progress, double step) {
  std::vector<BCnt*> drop;
  for (BCnt* c = *side; c; c = c->next) {
    if (int r = ProgressStep(960, 5, 0, 0, progress += step)) return r;
    bool tooNear;
    if (int r = SideContourTooNear(c, targets, groups, &tooNear)) return r;
    if (tooNear) drop.push_back(c);
  }
  for (BCnt* c : drop) {
    RemoveBCnt(c, side);
    FreeBCnt(c);
  }
  return 0;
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

namespace {

// A piece end whose node no other end shares (compared with signs) is
// dangling: the piece is discarded when that end lies nearer to the source
// than the offset distance there.
int DropDanglingEnds(Graph& g, const SourceIndex& source) {
  const double tf = T().tolFar;
  std::vector<int> uses(2 * g.degree.size() + 1, 0);  // signed node -> count
  const int shift = static_cast<int>(g.degree.size());
  for (PieceGroup* p : g.pieces) {
    ++uses[static_cast<size_t>(StartNode(p) + shift)];
    ++uses[static_cast<size_t>(EndNode(p) + shift)];
  }
  for (PieceGroup* p : g.pieces) {
    for (int e = 0; e < 2 && StateOf(p) != kDiscarded; ++e) {
      const int node = e == 0 ? StartNode(p) : EndNode(p);
      if (uses[static_cast<size_t>(node + shift)] != 1) continue;
      const PieceItem* it = e == 0 ? p->items : LastItem(p);
      const double x = e == 0 ? it->startX : it->endX, y = e == 0 ? it->startY : it->endY;
      double d = 1e10;
      if (int r = PointPiecesDistance(x, y, source.groups, 0, nullptr, &d)) return r;
      BCnt* src;
      double spos, h;
      MapPieceToSource(p->contour, e == 0 ? StartPos(p) : EndPos(p), &src, &spos, &h);
      if (h - tf > d) StateOf(p) = kDiscarded;
    }
  }
  return 0;
}

}  // namespace

namespace {

// Runs a graph step on a caller's group list (which the caller keeps).
template <class Step>
int OnCallersGraph(PieceGroup* graph, std::vector<int>* degrees, Step step) {
  Graph g;
  g.groups = graph;
  g.degree = std::move(*degrees);
  g.Index();
  int r = step(g);
  *degrees = std::move(g.degree);
  g.groups = nullptr;
  return r;
}

}  // namespace

int OffsetIINumberPieceEnds(PieceGroup* graph, std::vector<int>* degrees) {
  return OnCallersGraph(graph, degrees, [](Graph& g) { return NumberPieceEnds(g); });
}

int OffsetIIClassifyPieces(PieceGroup* graph, std::vector<int>* degrees, double progressStart,
                           double progressEnd) {
  return OnCallersGraph(graph, degrees, [&](Graph& g) {
    return ClassifyPieces(g, progressStart, progressEnd);
  });
}

int OffsetIIFindCycle(PieceGroup* graph, std::vector<int>* degrees,
                      std::vector<PieceGroup*>* pieces, std::vector<int>* reversed) {
  pieces->clear();
  reversed->clear();
  return OnCallersGraph(graph, degrees, [&](Graph& g) {
    std::vector<Step> path;
    int r = FindCycle(g, path);
    try {
      for (const Step& s : path) {
        pieces->push_back(g.pieces[s.piece]);
        reversed->push_back(s.reversed ? 1 : 0);
      }
    } catch (const std::bad_alloc&) {
      return 1;
    }
    return r;
  });
}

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
      if (!c->closed || TooNear(c, 0, c->last ? c->last->cumLength : 0, own)) {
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
  if ((r = ClassifyPieces(g, progressStart, progressStart + 0.8 * share))) return r;
  bool anyDiscard = false;
  for (PieceGroup* p : g.pieces) anyDiscard |= StateOf(p) == kDiscarded;
  if (!anyDiscard && (*list) && !(*list)->next) return 0;
  if ((r = DropDanglingEnds(g, own))) return r;
  BCnt* results = nullptr;
  // Closed pieces become results at once.
  for (size_t i = 0; i < g.pieces.size(); ++i) {
    PieceGroup* p = g.pieces[i];
    if (StartNode(p) != EndNode(p)) continue;
    bool keep = StateOf(p) != kShort && StateOf(p) != kDiscarded;
    StateOf(p) = kUsed;
    if (!keep) continue;
    BCnt* c = nullptr;
    if (AssembleCycle(g, {{i, false}}, owner, false, &c)) {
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
  // Contours that take part in no crossing are kept when their first point
  // lies clear of the other working contours and no part of them comes too
  // near the source of another result contour.
  for (BCnt* c = layer; c;) {
    BCnt* n = c->next;
    bool crossed = false;
    for (CrossNode* x = crossings; x && !crossed; x = x->next)
      crossed = x->contourA == c || x->contourB == c;
    if (!crossed) {
      RemoveBCnt(c, &layer);
      if (OffsetIICheckLone(c)) FreeBCnt(c);
      else Append(&side, c);
    }
    c = n;
  }
  const double span = progressEnd - progressStart;
  if (side && side->next) {
    PieceGroup* sideGroups = nullptr;
    std::vector<const BCnt*> targets;
    int r = ContourListToLevelItems(side, nullptr, &sideGroups);
    try {
      for (const BCnt* c = side; c; c = c->next) targets.push_back(c);
    } catch (const std::bad_alloc&) {
      r = 1;
    }
    const double step = 0.2 * span / (targets.size() + 1);
    if (!r) r = DropSideContoursTooNear(&side, targets, sideGroups, progressStart, step);
    FreePieceGroups(&sideGroups);
    if (r) {
      FreeBCntList(&side);
      return r;
    }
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
  double progress = progressStart + 0.2 * span;
  if (side) {
    std::vector<const BCnt*> targets;
    try {
      for (const BCnt* c = layer; c; c = c->next) targets.push_back(c);
    } catch (const std::bad_alloc&) {
      FreeBCntList(&side);
      return 1;
    }
    const double step = 0.3 * (progressEnd - progress) / (targets.size() + 1);
    if (int r = DropSideContoursTooNear(&side, targets, g.groups, progress, step)) {
      FreeBCntList(&side);
      return r;
    }
    progress += 0.3 * (progressEnd - progress);
  }
  if (int r = ClassifyPieces(g, progress, progress + 0.8 * (progressEnd - progress))) {
    FreeBCntList(&side);
    return r;
  }
  // Contours none of whose pieces is discarded stay as they are.
  for (BCnt* c = layer; c;) {
    BCnt* n = c->next;
    bool discarded = false;
    for (PieceGroup* p : g.pieces)
      if (p->contour == c && StateOf(p) == kDiscarded) discarded = true;
    if (!discarded) {
      RemovePieceGroupsOfContour(c, &g.groups);
      g.Index();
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
