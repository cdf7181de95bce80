// Classification of offset pieces by their distance to the sources: short
// pieces and corner marks, closed pieces, the source points of piece ends,
// and the pieces that meet at a node (which finds the pieces that run along
// another). Also the approach walk of one piece along another and the
// corner fan test.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/combine.h"
#include "cut.h"
#include "contour/host_hooks.h"
#include "offset_stages.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "geom_util.h"
#include "offset_graph.h"

using namespace cgeom;
using namespace offset_graph;

namespace {


// The source point mapped to a position of a piece and the offset distance
// there: the real one (measured from that very point) where the distance
// varies; under one distance every test reads the layer distance instead,
// so the real one is not measured and h is the layer distance. False
// without a source.
bool SourcePointAt(const PieceGroup* p, double pos, double* x, double* y, double* h) {
  BCnt* src = nullptr;
  double spos = 0;
  const bool constant = gOffsetII.distanceMode == 0;
  OffsetIISourceDistance(p->contour, pos, &src, &spos, constant ? nullptr : h, x, y,
                         ElementNear(p, pos));
  if (constant) *h = gOffsetII.layerDistance;
  return src && src->first;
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
  OffsetIISourceDistance(k->contour, q, &src, &spos, &own, nullptr, nullptr, ElementNear(k, q));
  return delta + tf < own;
}

}  // namespace

int OffsetIIInCornerFan(double x, double y, const PieceGroup* piece, int* inside) {
  *inside = 0;
  if (!piece || !piece->items || !piece->contour) return 0;
  BCnt* src = nullptr;
  double spos, d;
  MapPieceToSourceFrom(piece->contour, piece->items->firstElement, StartPos(piece), &src, &spos,
                       &d);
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

// Phase 1: pieces shorter than three far tolerances are short; a piece
// whose ends and middle map to one source point is a corner mark (tag 1),
// an arc around a sharp source corner, tested later against its fan.
void MarkShortAndCornerPieces(Graph& g) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  for (PieceGroup* p : g.pieces) {
    StateOf(p) = PieceLength(p) < 3 * tf ? kShort : kFree;
    p->tag = 0;
    BCnt *s0, *s1, *sm;
    double a, b, m;
    const double mid = 0.5 * (StartPos(p) + EndPos(p));
    MapPieceToSourceFrom(p->contour, ElementNear(p, StartPos(p)), StartPos(p), &s0, &a, nullptr);
    MapPieceToSourceFrom(p->contour, ElementNear(p, EndPos(p)), EndPos(p), &s1, &b, nullptr);
    MapPieceToSourceFrom(p->contour, ElementNear(p, mid), mid, &sm, &m, nullptr);
    if (s0 && s0 == s1 && s0 == sm && std::fabs(a - b) < ta && std::fabs(a - m) < ta) p->tag = 1;
  }
}

// Phase 2: a closed piece has one node for both ends, so the node tests
// cannot judge it; it is tested at its middle against its source and, when
// kept, split there into two pieces joined by a new node of degree 2.
int SplitClosedPieces(Graph& g, int m, double progressStart, double progressEnd,
                      double& progress) {
  const double tf = T().tolFar;
  bool anyClosed = false;
  for (PieceGroup* p : g.pieces) anyClosed |= StartNode(p) == EndNode(p);
  if (!anyClosed) return 0;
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
    OffsetIISourceDistance(p->contour, mid, &src, &spos, &h, nullptr, nullptr, ElementNear(p, mid));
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
  return 0;
}

// The boxes of the pieces, for the searches of the pieces that come within
// a distance of a point: sorted by their left edges, with the widest few
// kept apart so that the window of the sort stays narrow.
class PieceBoxes {
 public:
  explicit PieceBoxes(const std::vector<PieceGroup*>& pieces) {
    box_.resize(pieces.size());
    std::vector<double> widths;
    for (size_t i = 0; i < pieces.size(); ++i) {
      Box& b = box_[i];
      b = {1e300, 1e300, -1e300, -1e300};
      for (const PieceItem* it = pieces[i]->items; it; it = it->next) {
        b.x0 = std::fmin(b.x0, it->xmin);
        b.y0 = std::fmin(b.y0, it->ymin);
        b.x1 = std::fmax(b.x1, it->xmax);
        b.y1 = std::fmax(b.y1, it->ymax);
      }
      widths.push_back(b.x1 - b.x0);
    }
    if (widths.empty()) return;
    std::vector<double> sorted = widths;
    const size_t q = sorted.size() * 9 / 10;
    std::nth_element(sorted.begin(), sorted.begin() + q, sorted.end());
    window_ = sorted[q];
    for (size_t i = 0; i < box_.size(); ++i) {
      if (widths[i] > window_) wide_.push_back(i);
      else byLeft_.push_back(i);
    }
    std::sort(byLeft_.begin(), byLeft_.end(), [this](size_t a, size_t b) {
      return box_[a].x0 < box_[b].x0 || (box_[a].x0 == box_[b].x0 && a < b);
    });
  }
  // The pieces whose boxes come nearer to (x, y) than r, in graph order.
  void Near(double x, double y, double r, std::vector<size_t>* out) const {
    out->clear();
    auto near = [&](size_t i) {
      const Box& b = box_[i];
      const double dx = std::fmax(0.0, std::fmax(b.x0 - x, x - b.x1));
      const double dy = std::fmax(0.0, std::fmax(b.y0 - y, y - b.y1));
      return std::hypot(dx, dy) < r;
    };
    auto from = std::lower_bound(byLeft_.begin(), byLeft_.end(), x - r - window_,
                                 [this](size_t i, double v) { return box_[i].x0 < v; });
    for (auto it = from; it != byLeft_.end() && box_[*it].x0 <= x + r; ++it)
      if (near(*it)) out->push_back(*it);
    for (size_t i : wide_)
      if (near(i)) out->push_back(i);
    std::sort(out->begin(), out->end());
  }

 private:
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> box_;
  std::vector<size_t> byLeft_, wide_;
  double window_ = 0;
};

// Phase 3: the source point of every piece end is tested against the other
// pieces: a piece that comes nearer to it than its offset distance cuts
// into the material the source keeps and is discarded. Only a piece nearer
// than that distance can be discarded, so only the pieces whose boxes come
// that near are measured.
int TestPieceEnds(Graph& g, double progressEnd, double& progress) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const size_t count = g.pieces.size();
  double step = 1.4 * (progressEnd - progress) / (2.0 * count + 1);
  std::vector<size_t> near;
  try {
    const PieceBoxes boxes(g.pieces);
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
        if (!SourcePointAt(w, pos, &sx, &sy, &h)) continue;
        const double reach = (gOffsetII.distanceMode == 0 ? gOffsetII.layerDistance : h) - tf;
        if (!(reach > 0)) continue;
        boxes.Near(sx, sy, reach + ta, &near);
        for (size_t ki : near) {
          PieceGroup* k = g.pieces[ki];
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
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// Phase 4: at each node the pieces meeting there are tested against each
// other: dangling far ends, pieces that run along another (kAlong), and
// approaches that come too near a source point or into a corner fan.
int TestPiecesAtNodes(Graph& g, int m, double progressEnd, double& progress) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const bool constant = gOffsetII.distanceMode == 0;
  const double layerD = gOffsetII.layerDistance;
  const double step = (progressEnd - progress) / m;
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
            SourcePointAt(nearest, bestPos, &sx, &sy, &h)) {
          double delta, q;
          PieceNearest(n, sx, sy, &delta, &q);
          if (TooNearSourcePoint(n, delta, q, h)) StateOf(n) = kDiscarded;
        }
      }
      double h = layerD;
      if (!constant) {
        BCnt* src;
        double spos;
        const double end = nAtStart ? StartPos(n) : EndPos(n);
        OffsetIISourceDistance(n->contour, end, &src, &spos, &h, nullptr, nullptr,
                               ElementNear(n, end));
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
        if (StateOf(s) != kDiscarded && SourcePointAt(n, ap.npos, &sx, &sy, &hn)) {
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
        if (SourcePointAt(s, ap.pos, &sx, &sy, &hs)) {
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
  }  return 0;
}

}  // namespace

// Classification of the pieces by their distance to the sources, in four
// phases: short pieces and corner marks; closed pieces (tested at their
// middle, then split there); the source points of every piece end against
// the other pieces; and at each node, the pieces that meet there against
// each other, which finds the pieces that run along another.
int offset_graph::ClassifyPieces(Graph& g, double progressStart, double progressEnd) {
  double progress = progressStart;
  MarkShortAndCornerPieces(g);
  const int m = static_cast<int>(g.degree.size()) - 1;
  if (g.pieces.empty() || m <= 0) return 0;
  if (int r = SplitClosedPieces(g, m, progressStart, progressEnd, progress)) return r;
  if (int r = TestPieceEnds(g, progressEnd, progress)) return r;
  return TestPiecesAtNodes(g, m, progressEnd, progress);
}

double offset_graph::PieceLength(const PieceGroup* p) { return EndPos(p) - StartPos(p); }
