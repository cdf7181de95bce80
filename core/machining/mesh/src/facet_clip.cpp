// Splitting one facet that a trimming loop crosses. The crossings are
// ordered twice, along the loop and along the facet's border; walking the
// loop from an entering crossing to the next (leaving) one and then the
// border to the next entering one traces each kept piece.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mesh/param_grid.h"
#include "mesh_cut.h"

namespace zor::mesh {

namespace {

struct Crossing {
  int edge;      // facet edge, below the corner count
  bool wrapped;  // counted after the border start: edge + corner count
  int seg;       // loop segment; raised by the segment count behind the loop start
  int link;      // position in border order
  int side;      // 0 the loop enters the facet, 1 it leaves
  double t, sp;  // along the edge, along the segment
  Point2 X;
  bool used;
};

}  // namespace

class FacetClipper {
 public:
  FacetClipper(MeshCutter& cut, int f) : c_(cut), m_(cut.m_), f_(f), e_(cut.m_.UvNearTol) {}
  int Run();

 private:
  int Gather();
  SegmentHit CrossingWithin(const Point2& A, const Point2& B, const Point2& C, const Point2& D) const;
  void FindCrossings();
  int SideAtVertex(const SegmentHit& h, const Point2& C, const Point2& D) const;
  bool FindLoopStart();
  void AlternateAlongLoop();
  int LoopStartByClassification(bool* settled, int* result);
  void RemoveTouches();
  void SnapToCorners();
  int OrderAlongBorder(bool* found);
  int BorderStartByClassification(bool* settled, int* result);
  int MakeVertices();
  int Trace();
  int TraceRound(int R, Piece& piece);
  void PruneLoopPoints(Piece& piece, std::size_t first, const Crossing& R, const Crossing& L);
  int WithoutCrossings();
  int KeepWhole() { return c_.H == 0 ? c_.EmitCopy(f_) : 0; }

  bool Near(const Point2& a, const Point2& b) const { return std::fabs(a.u - b.u) < e_ && std::fabs(a.v - b.v) < e_; }
  int Segs() const { return c_.LoopSegments(); }
  bool SameOnLoop(const Crossing& a, const Crossing& b) const { return a.seg == b.seg && std::fabs(a.sp - b.sp) < e_; }
  bool SameLoopPoint(const Crossing& a, const Crossing& b) const {
    if (SameOnLoop(a, b)) return true;
    const auto follows = [&](const Crossing& x, const Crossing& y) {
      return x.sp > 1 - e_ && y.sp < e_ && y.seg % Segs() == (x.seg + 1) % Segs();
    };
    return follows(a, b) || follows(b, a);
  }
  bool SameOnFacet(const Crossing& a, const Crossing& b) const { return a.edge == b.edge && std::fabs(a.t - b.t) < e_; }
  bool SameBorderPlace(const Crossing& a, const Crossing& b) const {
    if (SameOnFacet(a, b)) return true;
    const auto follows = [&](const Crossing& x, const Crossing& y) {
      return x.t > 1 - e_ && y.t < e_ && y.edge == (x.edge + 1) % n_;
    };
    return follows(a, b) || follows(b, a);
  }
  int CornerAt(const Crossing& r) const { return Near(r.X, cp_[r.edge]) ? r.edge : (r.edge + 1) % n_; }
  void Relink() {
    for (std::size_t p = 0; p < bo_.size(); ++p) recs_[static_cast<std::size_t>(bo_[p])].link = static_cast<int>(p);
  }
  Crossing& Rec(int i) { return recs_[static_cast<std::size_t>(i)]; }
  Crossing& Bo(std::size_t p) { return recs_[static_cast<std::size_t>(bo_[p])]; }

  MeshCutter& c_;
  SurfaceMesh& m_;
  const int f_;
  const double e_;
  Point2Array cp_;
  int n_ = 0;
  double size_ = 0.0;  // the facet's diagonal in the parameter plane
  std::vector<Crossing> recs_;  // in loop order
  std::vector<int> bo_;         // border order
};

int FacetClipper::Gather() { return m_.FacetParamPoints(f_, cp_, &n_); }

// The crossing of two segments, its parameters allowed past the ends only
// by the rounding slack and then clamped: pairs whose boxes merely overlap
// give none.
SegmentHit FacetClipper::CrossingWithin(const Point2& A, const Point2& B, const Point2& C, const Point2& D) const {
  const Point2 d1 = Vec2Sub(B, A), d2 = Vec2Sub(D, C);
  const double den = d2.v * d1.u - d2.u * d1.v;
  if (std::fabs(den) <= m_.ParamAreaEps) return SegmentHit{};
  const double r = m_.ParamAreaEps / std::fabs(den);
  const double s = ((A.v - C.v) * d1.u + (C.u - A.u) * d1.v) / den;
  const double t = ((A.v - C.v) * d2.u + (C.u - A.u) * d2.v) / den;
  if (s < -r || s > 1 + r || t < -r || t > 1 + r) return SegmentHit{};
  return m_.SegmentCrossing(A, B, C, D);
}

// A crossing at a corner of the facet or at a vertex of the loop says by
// the turn of two lines nothing of whether the loop goes into the facet:
// the loop is followed a little way to each side instead. 0 enters, 1
// leaves, -1 only touches (no crossing).
int FacetClipper::SideAtVertex(const SegmentHit& h, const Point2& C, const Point2& D) const {
  const Point2 d = Vec2Sub(D, C);
  const double len = std::hypot(d.u, d.v);
  if (!(len > 0.0)) return -1;
  const double step = std::min(1e-3 * size_, 0.25 * len);
  const auto inside = [&](double sign, double room) {
    if (room * len < 2.0 * e_) return false;  // no way on along this segment
    const double f = sign * std::min(step, 0.5 * room * len) / len;
    return PointInPolygon(h.X.u + f * d.u, h.X.v + f * d.v, n_, cp_, 1e-6 * step) == 1;
  };
  const bool ahead = inside(1.0, 1.0 - h.s), behind = inside(-1.0, h.s);
  if (ahead == behind) return -1;
  return ahead ? 0 : 1;
}

void FacetClipper::FindCrossings() {
  double umin = cp_[0].u, umax = umin, vmin = cp_[0].v, vmax = vmin;
  for (int k = 1; k < n_; ++k) {
    umin = std::min(umin, cp_[k].u), umax = std::max(umax, cp_[k].u);
    vmin = std::min(vmin, cp_[k].v), vmax = std::max(vmax, cp_[k].v);
  }
  size_ = std::hypot(umax - umin, vmax - vmin);
  for (int s = 0; s < Segs(); ++s)
    for (int k = 0; k < n_; ++k) {
      const SegmentHit h = CrossingWithin(cp_[k], cp_[(k + 1) % n_], c_.LP(s), c_.LP(s + 1));
      if (h.status != 1) continue;
      int side = h.side;
      if (h.t < e_ || h.t > 1 - e_ || h.s < e_ || h.s > 1 - e_) {
        side = SideAtVertex(h, c_.LP(s), c_.LP(s + 1));
        if (side < 0) continue;
      }
      recs_.push_back(Crossing{k, false, s, -1, side, h.t, h.s, h.X, false});
    }
  std::stable_sort(recs_.begin(), recs_.end(), [](const Crossing& a, const Crossing& b) {
    return a.seg != b.seg ? a.seg < b.seg : a.sp < b.sp;
  });
}

bool FacetClipper::FindLoopStart() {
  const std::size_t N = recs_.size();
  for (std::size_t i = 0; i < N; ++i) {
    const Crossing &r = recs_[i], &prev = recs_[(i + N - 1) % N], &next = recs_[(i + 1) % N];
    if (SameOnLoop(r, prev)) continue;
    const bool withNext = SameOnLoop(r, next);
    if ((r.side == 0 && !withNext) || (withNext && r.side == 0 && next.side == 0)) {
      for (std::size_t k = 0; k < i; ++k) recs_[k].seg += Segs();
      std::rotate(recs_.begin(), recs_.begin() + static_cast<std::ptrdiff_t>(i), recs_.end());
      return true;
    }
  }
  return false;
}

void FacetClipper::AlternateAlongLoop() {
  std::vector<Crossing> kept;
  kept.reserve(recs_.size());
  for (std::size_t i = 0; i < recs_.size(); ++i) {
    if (kept.empty() || recs_[i].side != kept.back().side) {
      kept.push_back(recs_[i]);
    } else if (i + 1 < recs_.size() && SameOnLoop(recs_[i], recs_[i + 1]) && recs_[i + 1].side != recs_[i].side) {
      std::swap(recs_[i], recs_[i + 1]);
      kept.push_back(recs_[i]);
    }
  }
  if (kept.size() % 2 == 1) kept.pop_back();
  recs_.swap(kept);
}

// Where the loop begins (inside the facet or not) when no crossing marks
// it. settled: the facet was kept or dropped whole.
int FacetClipper::LoopStartByClassification(bool* settled, int* result) {
  int inside = -1;
  for (int j = 0; j < Segs() && inside == -1; ++j) inside = PointInPolygon(c_.LP(j).u, c_.LP(j).v, n_, cp_, e_);
  if (inside == -1) {
    for (int k = 0; k < n_ && inside == -1; ++k) {
      const int a = c_.loop_.PointInClosedLoop(cp_[k].u, cp_[k].v, e_);
      if (a != -1) inside = a == 0 ? 1 : 0;
    }
    if (inside == -1) {
      *settled = true;
      *result = KeepWhole();
      return 0;
    }
  }
  const std::size_t N = recs_.size();
  for (std::size_t i = 0; i < N; ++i) {
    const int expected = (inside == 1 ? 1 : 0) ^ static_cast<int>(i & 1);
    if (recs_[i].side == expected) continue;
    Crossing& next = recs_[(i + 1) % N];
    if (!SameLoopPoint(recs_[i], next) || next.side != expected) return 5;
    std::swap(recs_[i], next);
  }
  if (recs_.front().side == 1) {
    Crossing first = recs_.front();
    first.seg += Segs();
    recs_.erase(recs_.begin());
    recs_.push_back(first);
  }
  return 0;
}

void FacetClipper::RemoveTouches() {
  std::size_t i = 0;
  while (i + 1 < recs_.size()) {
    if (recs_[i].side == 0 && recs_[i + 1].side == 1 && SameLoopPoint(recs_[i], recs_[i + 1]))
      recs_.erase(recs_.begin() + static_cast<std::ptrdiff_t>(i), recs_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    else
      ++i;
  }
}

void FacetClipper::SnapToCorners() {
  const std::size_t N = recs_.size();
  for (std::size_t i = 0; i < N; ++i) {
    Crossing& r = recs_[i];
    if (r.t > 1 - e_) {
      r.edge = (r.edge + 1) % n_;
      r.t = 0;
      r.X = cp_[r.edge];
    }
    Crossing& next = recs_[(i + 1) % N];
    if (&next != &r && next.edge == (r.edge + n_ - 1) % n_ && next.t > 1 - e_ && r.t < e_) {
      next.edge = r.edge;
      next.t = r.t;
    }
  }
}

int FacetClipper::OrderAlongBorder(bool* found) {
  const std::size_t N = recs_.size();
  bo_.resize(N);
  for (std::size_t i = 0; i < N; ++i) bo_[i] = static_cast<int>(i);
  std::stable_sort(bo_.begin(), bo_.end(), [&](int a, int b) {
    const Crossing &x = Rec(a), &y = Rec(b);
    return x.edge != y.edge ? x.edge < y.edge : x.t < y.t;
  });
  *found = false;
  for (std::size_t p = 0; p < N; ++p) {
    const Crossing &r = Bo(p), &prev = Bo((p + N - 1) % N), &next = Bo((p + 1) % N);
    if (SameOnFacet(r, prev)) continue;
    const bool withNext = SameOnFacet(r, next);
    if ((r.side == 1 && !withNext) || (withNext && r.side == 1 && next.side == 1)) {
      for (std::size_t k = 0; k < p; ++k) Bo(k).wrapped = true;
      std::rotate(bo_.begin(), bo_.begin() + static_cast<std::ptrdiff_t>(p), bo_.end());
      *found = true;
      break;
    }
  }
  Relink();
  if (!*found) return 0;
  for (std::size_t p = 1; p < N; ++p) {
    if (Bo(p).side != Bo(p - 1).side) continue;
    if (p + 1 < N && SameOnFacet(Bo(p), Bo(p + 1)) && Bo(p + 1).side != Bo(p).side)
      std::swap(bo_[p], bo_[p + 1]);
    else
      return 6;
  }
  Relink();
  return 0;
}

int FacetClipper::BorderStartByClassification(bool* settled, int* result) {
  int c = -1;
  for (int k = 0; k < n_ && c == -1; ++k) c = c_.loop_.PointInClosedLoop(cp_[k].u, cp_[k].v, e_);
  if (c == -1) {
    for (int j = 0; j < Segs() && c == -1; ++j) {
      const int b = PointInPolygon(c_.LP(j).u, c_.LP(j).v, n_, cp_, e_);
      if (b != -1) c = 1 - b;
    }
    if (c == -1) {
      *settled = true;
      *result = KeepWhole();
      return 0;
    }
  }
  const std::size_t N = bo_.size();
  const int first = c == c_.H ? 1 : 0;
  for (std::size_t p = 0; p < N; ++p) {
    const int expected = first ^ static_cast<int>(p & 1);
    if (Bo(p).side == expected) continue;
    const std::size_t q = (p + 1) % N;
    if (!SameBorderPlace(Bo(p), Bo(q)) || Bo(q).side != expected) return 7;
    std::swap(bo_[p], bo_[q]);
  }
  if (Bo(0).side == 0) {
    Bo(0).wrapped = true;
    std::rotate(bo_.begin(), bo_.begin() + 1, bo_.end());
  }
  Relink();
  return 0;
}

// Every crossing becomes a corner of the facet (and of the facet across
// the edge), so that the pieces and their neighbours share it.
int FacetClipper::MakeVertices() {
  for (Crossing& r : recs_) {
    if (Near(r.X, cp_[r.edge])) {
      r.t = 0;
      continue;
    }
    if (Near(r.X, cp_[(r.edge + 1) % n_])) {
      r.t = 1;
      continue;
    }
    if (c_.InsertEdgeVertex(f_, r.edge, r.X.u, r.X.v)) return 1;
    for (Crossing& q : recs_) {
      if (&q == &r) continue;
      if (q.edge == r.edge && std::fabs(q.t - r.t) < m_.ParamEps) {
        q.edge = r.edge + 1;
        q.t = 0;
      } else if (q.edge > r.edge || (q.edge == r.edge && q.t > r.t)) {
        ++q.edge;
      }
    }
    if (Gather()) return 1;
  }
  return 0;
}

namespace {

MeshPoint At(const SurfaceMesh& m, const Point2& p) {
  return SurfacePoint(m.Surface, std::clamp(p.u, m.UvMin.u, m.UvMax.u), std::clamp(p.v, m.UvMin.v, m.UvMax.v));
}

// Whether q lies nearer to `from` than `to` does and on the chord between
// them within the merge accuracy.
bool OnChord(const SurfaceMesh& m, const Point2& from, const Point2& q, const Point2& to) {
  const Point2 dq = Vec2Sub(q, from), dt = Vec2Sub(to, from);
  const double lq = Vec2ApproxLength(dq.u, dq.v), lt = Vec2ApproxLength(dt.u, dt.v);
  if (!(lq < lt)) return false;
  const double f = lq / lt;
  const MeshPoint a = At(m, q), b = At(m, Point2{from.u + f * dt.u, from.v + f * dt.v});
  return std::sqrt(MeshPointLength2(MeshPointSub(a, b))) < m.MergeAccuracy;
}

}  // namespace

// Loop points next to the crossings that add nothing to the shape go.
void FacetClipper::PruneLoopPoints(Piece& piece, std::size_t first, const Crossing& R, const Crossing& L) {
  std::size_t r = piece.size() - first;
  if (r == 0) return;
  bool keptLast = false;
  const Point2 before = c_.Param(piece[piece.size() - 2].a);
  if (OnChord(m_, before, c_.Param(piece.back().a), L.X)) {
    piece.pop_back();
    c_.DropLastExtras(1);
    --r;
  } else {
    keptLast = true;
  }
  if (r < (keptLast ? 2u : 1u)) return;
  const Point2 next = r >= 2 ? c_.Param(piece[first + 1].a) : L.X;
  if (!OnChord(m_, R.X, c_.Param(piece[first].a), next)) return;
  const int x = -piece[first].a;
  for (int i = x; i + 1 < m_.ExtraCount; ++i) {
    m_.ExtraParams[i] = m_.ExtraParams[i + 1];
    if (m_.VertexNormalsOn) m_.ExtraNormals[i] = m_.ExtraNormals[i + 1];
  }
  --m_.ExtraCount;
  piece.erase(piece.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::size_t i = first; i < piece.size(); ++i) piece[i].a += 1;
}

// One round of a piece from the entering crossing R; the next entering
// crossing, or -2 when out of memory.
int FacetClipper::TraceRound(int Ri, Piece& piece) {
  const int N = static_cast<int>(recs_.size());
  Crossing& R = Rec(Ri);
  R.used = true;
  if (!piece.empty() && Near(R.X, c_.Param(piece.back().a))) piece.pop_back();
  const IntTripleArray& F = *m_.Facets[f_];
  const int ca = CornerAt(R);
  piece.push_back(Corner{F.a[ca], -c_.B, R.seg % Segs()});
  const Crossing& L = Rec((Ri + 1) % N);
  const std::size_t first = piece.size();
  for (int p = R.seg + 1; p <= L.seg; ++p) {
    const int j = p % Segs();
    if (Near(c_.LP(j), c_.Param(piece.back().a))) continue;
    const int x = c_.NewExtraInPatch(c_.LP(j).u, c_.LP(j).v);
    if (x == 0) return -2;
    piece.push_back(Corner{x, -c_.B, j});
  }
  PruneLoopPoints(piece, first, R, L);
  if (Near(L.X, c_.Param(piece.back().a))) piece.pop_back();
  const int cl = CornerAt(L);
  piece.push_back(Corner{F.a[cl], F.b[cl], F.c[cl]});
  const int Ni = bo_[static_cast<std::size_t>((L.link + 1) % N)];
  const Crossing& Nx = Rec(Ni);
  int dist = (Nx.edge - L.edge + n_) % n_;
  if (dist == 0 && Nx.t < L.t) dist = n_;
  // Crossings at one point (a loop vertex on the edge) have nothing of the
  // border between them, whichever edge each was counted on.
  if (Near(L.X, Nx.X)) dist = 0;
  if (dist > 0) c_.CopyFacetVertices(f_, L.edge + 1, L.edge + dist, piece);
  return Ni;
}

int FacetClipper::Trace() {
  const int N = static_cast<int>(recs_.size());
  for (int start = 0; start < N; ++start) {
    if (Rec(start).side != 0 || Rec(start).used) continue;
    Piece piece;
    int R = start;
    for (int round = 0;; ++round) {
      if (round > N) return 5;  // the crossings do not close a piece
      const int next = TraceRound(R, piece);
      if (next == -2) return 1;
      if (next == start) break;
      if (Rec(next).side != 0 || Rec(next).used) return 5;
      R = next;
    }
    if (piece.size() > 1 && Near(c_.Param(piece.back().a), c_.Param(piece.front().a))) piece.pop_back();
    if (piece.size() >= 2 && c_.Emit(f_, piece)) return 1;
  }
  return 0;
}

int FacetClipper::WithoutCrossings() {
  for (int k = 0; k < n_; ++k) {
    const int a = c_.loop_.PointInClosedLoop(cp_[k].u, cp_[k].v, e_);
    if (a == -1) continue;
    const bool keep = (a == 1 && c_.H == 0) || (a == 0 && c_.H == 1);
    return keep ? c_.EmitCopy(f_) : 0;
  }
  return 0;
}

int FacetClipper::Run() {
  if (Gather()) return 1;
  FindCrossings();
  const bool started = FindLoopStart();
  AlternateAlongLoop();
  if (recs_.empty()) return WithoutCrossings();
  if (!started) {
    bool settled = false;
    int result = 0;
    const int r = LoopStartByClassification(&settled, &result);
    if (r != 0) return r;
    if (settled) return result;
  }
  RemoveTouches();
  if (recs_.empty()) return WithoutCrossings();
  SnapToCorners();
  bool found = false;
  int r = OrderAlongBorder(&found);
  if (r != 0) return r;
  if (!found) {
    bool settled = false;
    int result = 0;
    r = BorderStartByClassification(&settled, &result);
    if (r != 0) return r;
    if (settled) return result;
  }
  if (MakeVertices()) return 1;
  return Trace();
}

int MeshCutter::ClipFacetByLoop(int f) {
  try {
    return FacetClipper(*this, f).Run();
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

}  // namespace zor::mesh
