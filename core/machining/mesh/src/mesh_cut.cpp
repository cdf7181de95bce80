// Cutting the cell mesh of a surface by one trimming loop: facets outside
// the outer loop or inside a hole go, facets the loop crosses are split
// along it, and a loop lying inside one facet becomes that facet (outer
// loop) or is joined to its border by a bridge (hole). Every edge keeps
// its neighbour throughout, so the mesh stays conforming.
#include "mesh_cut.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mesh/param_grid.h"
#include "model/eval_services.h"

namespace zor::mesh {

MeshCutter::~MeshCutter() {
  if (nf_.facets) FreeObjectVector(&nf_.facets, &nf_.capacity);
}

Point2 MeshCutter::Param(int vertex) const {
  return vertex >= 0 ? m_.VertexParams[vertex] : m_.ExtraParams[-vertex];
}

namespace {

// (u, v) moved strictly inside [lo, hi] by the inset, or to its middle.
double Inside(double x, double lo, double hi, double inset) {
  if (x <= lo) x = lo + inset;
  if (x >= hi) x = hi - inset;
  if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
  return x;
}

}  // namespace

int MeshCutter::NewExtra(double u, double v, double u0, double u1, double v0, double v1) {
  const int x = m_.ExtraCount;
  if (x + 1 >= m_.ExtraParams.count) {
    const int n = x + 1000;
    if (Point2ArrayGrow(m_.ExtraParams, n)) return 0;
    if (m_.VertexNormalsOn && Float3ArrayGrow(m_.ExtraNormals, n)) return 0;
  }
  m_.ExtraParams[x] = Point2{u, v};
  if (m_.VertexNormalsOn) {
    // Taken inside one patch, so that each side of a crease keeps its own.
    const MeshPoint n =
        UnitSurfaceNormal(m_.Surface, Inside(u, u0, u1, m_.UvInset), Inside(v, v0, v1, m_.UvInset));
    m_.ExtraNormals[x] = Float3{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
  }
  m_.ExtraCount = x + 1;
  return -x;
}

// ---- Emitting facets into the new list

int MeshCutter::Emit(int f, const Piece& piece) {
  if (nf_.count >= nf_.capacity && GrowObjectVector(&nf_.facets, &nf_.capacity, nf_.capacity + 1000)) return 1;
  IntTripleArray* t = MeshNew<IntTripleArray>(static_cast<int>(piece.size()));
  if (!t || t->count != static_cast<int>(piece.size())) {
    delete t;
    return 1;
  }
  for (int k = 0; k < t->count; ++k) {
    t->a[k] = piece[static_cast<std::size_t>(k)].a;
    t->b[k] = piece[static_cast<std::size_t>(k)].b;
    t->c[k] = piece[static_cast<std::size_t>(k)].c;
  }
  const int k = nf_.count++;
  nf_.facets[k] = t;
  RelinkFacetNeighbours(k);
  if (m_.FacetNormalsOn) {
    try {
      const Float3 n = f < m_.FacetNormals.count ? m_.FacetNormals[f] : Float3{0, 0, 0};
      normals_.insert(normals_.end(), {n.x, n.y, n.z});
    } catch (const std::bad_alloc&) {
      return 1;
    }
  }
  return 0;
}

int MeshCutter::EmitCopy(int f) {
  const IntTripleArray& F = *m_.Facets[f];
  Piece piece;
  try {
    piece.reserve(static_cast<std::size_t>(F.count));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int k = 0; k < F.count; ++k) piece.push_back(Corner{F.a[k], F.b[k], F.c[k]});
  return Emit(f, piece);
}

// ---- A loop inside one facet

// The outer loop inside one facet: the facet becomes the loop.
int MeshCutter::LoopInsideFacet(int f, const Point2Array&, int) {
  Piece piece;
  const double e = m_.UvNearTol;
  const int extrasBefore = m_.ExtraCount;
  for (int j = 0; j < LoopSegments(); ++j) {
    if (!piece.empty()) {
      const Point2 last = Param(piece.back().a);
      if (std::fabs(last.u - LP(j).u) < e && std::fabs(last.v - LP(j).v) < e) continue;
    }
    const int x = NewExtraInPatch(LP(j).u, LP(j).v);
    if (x == 0) return 1;
    piece.push_back(Corner{x, -B, j});
  }
  if (piece.size() > 1) {
    const Point2 first = Param(piece.front().a), last = Param(piece.back().a);
    if (std::fabs(last.u - first.u) < e && std::fabs(last.v - first.v) < e) piece.pop_back();
  }
  if (piece.size() < 3) {
    DropLastExtras(m_.ExtraCount - extrasBefore);
    return 0;
  }
  return Emit(f, piece);
}

bool MeshCutter::BridgeValid(const Point2Array& cp, int n, int i, int j) const {
  const double e = m_.UvNearTol;
  const Point2 &C = cp[i], &P = LP(j);
  const auto blocks = [&](const SegmentHit& h) {
    return h.status == 2 || (h.status == 1 && ((h.t >= e && h.t <= 1 - e) || (h.s >= e && h.s <= 1 - e)));
  };
  for (int k = 0; k < n; ++k) {
    if (k == i || (k + 1) % n == i) continue;
    if (blocks(m_.SegmentIntersect2D(C, P, cp[k], cp[(k + 1) % n]))) return false;
  }
  const int segs = LoopSegments();
  for (int s = 0; s < segs; ++s) {
    if (s == j || (s + 1) % segs == j) continue;
    if (blocks(m_.SegmentIntersect2D(C, P, LP(s), LP(s + 1)))) return false;
  }
  const Point2 d = Vec2Sub(C, P), ein = Vec2Sub(C, cp[(i + n - 1) % n]), eout = Vec2Sub(cp[(i + 1) % n], C);
  const auto cross = [](const Point2& a, const Point2& b) { return a.u * b.v - a.v * b.u; };
  const double c1 = cross(d, ein), c2 = cross(d, eout), c3 = cross(ein, eout);
  return (c1 > 0 && c2 > 0) || (c3 < 0 && ((c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0)));
}

// A hole inside one facet: a keyhole facet running round the facet, along
// a bridge to the hole, round the hole and back.
int MeshCutter::BridgeHole(int f, const Point2Array& cp, int n) {
  const int points = loop_.PointCount, segs = LoopSegments();
  int bi = -1, bj = -1;
  double best = 0.0;
  for (int attempt = 1; attempt <= 2 && bi < 0; ++attempt) {
    const int s1 = attempt == 1 ? std::max(1, n / 20) : 1;
    const int s2 = attempt == 1 ? std::max(1, points / 6) : 1;
    const int limit = attempt == 1 ? 12 : 1;
    int improvements = 0;
    for (int i = 0; i < n && improvements < limit; i += s1)
      for (int j = 0; j < segs && improvements < limit; j += s2) {
        const double len = std::fabs(cp[i].u - LP(j).u) + std::fabs(cp[i].v - LP(j).v);
        if (bi >= 0 && len >= best) continue;
        if (!BridgeValid(cp, n, i, j)) continue;
        bi = i, bj = j, best = len;
        ++improvements;
      }
  }
  if (bi < 0) return 2;
  Piece piece;
  CopyFacetVertices(f, bi, bi + n, piece);
  piece.back().b = -B;
  piece.back().c = -1;
  const double e = m_.UvNearTol;
  for (int q = 0; q <= segs; ++q) {
    const int j = (bj + q) % segs;
    const Point2 last = Param(piece.back().a);
    if (q > 0 && q < segs && std::fabs(last.u - LP(j).u) < e && std::fabs(last.v - LP(j).v) < e) continue;
    const int x = NewExtraInPatch(LP(j).u, LP(j).v);
    if (x == 0) return 1;
    piece.push_back(Corner{x, -B, j});
  }
  piece.back().c = -2;
  if (piece.size() < 2) return 0;
  return Emit(f, piece);
}

// ---- Facets the loop does not cross

namespace {

// The first answer that is not -1 over the points taken; -1 when all are,
// -2 when two answers differ.
template <class Test>
int Agree(int count, int step, Test test) {
  int answer = -1;
  for (int i = 0; i < count; i += step) {
    const int r = test(i);
    if (r == -1) continue;
    if (answer == -1) answer = r;
    else if (r != answer) return -2;
  }
  return answer;
}

// Repeats a point-set test: sparse points first, every point when all lay
// on the boundary; a wider tolerance when answers differ. 1 when every
// point lies on the boundary.
template <class Test>
int Settle(int count, int sparse, double T0, Test test) {
  int step = sparse;
  double T = T0;
  for (int round = 0; round < 64; ++round) {
    const int r = Agree(count, step, [&](int i) { return test(i, T); });
    if (r == -2) {
      T *= 10;
      continue;
    }
    if (r != -1) return r;
    if (step == 1) return 1;
    step = 1;
    T = T0;
  }
  return 1;
}

}  // namespace

// 0 keep, 1 drop, or the result of a loop inside the facet.
int MeshCutter::Classify(int f, const Point2Array& cp, int n) {
  const int facetIn = Settle(n, 2, m_.UvStep, [&](int i, double T) {
    return loop_.PointInClosedLoop(cp[i].u, cp[i].v, T);
  });
  if (facetIn == 0) {
    const int segs = LoopSegments();
    const int loopIn = Settle(segs, std::max(1, loop_.PointCount / 4), m_.UvStep, [&](int j, double T) {
      return PointInPolygon(LP(j).u, LP(j).v, n, cp, T);
    });
    if (loopIn == 1) return H == 0 ? LoopInsideFacet(f, cp, n) : BridgeHole(f, cp, n);
  }
  const bool keep = (H == 0 && facetIn == 1) || (H == 1 && facetIn == 0);
  return keep ? EmitCopy(f) : 0;
}

// ---- The walk over the old facets

void MeshCutter::EnterPatch(int f) {
  const int patches = patchStart_.count - 1;
  // Empty patches are passed in one go, each starting where the next
  // facet will be.
  while (patch_ + 1 < patches && f >= m_.PatchFacetStart[patch_ + 1]) {
    ++patch_;
    patchStart_[patch_] = nf_.count;
  }
  const int kv = std::max(1, m_.KnotIntervalsV);
  m_.PatchIndexV = patch_ % kv;
  m_.PatchIndexU = patch_ / kv;
  if (m_.PatchIndexU + 1 < m_.KnotsU.count) {
    m_.PatchU0 = m_.KnotsU[m_.PatchIndexU];
    m_.PatchU1 = m_.KnotsU[m_.PatchIndexU + 1];
  }
  if (m_.PatchIndexV + 1 < m_.KnotsV.count) {
    m_.PatchV0 = m_.KnotsV[m_.PatchIndexV];
    m_.PatchV1 = m_.KnotsV[m_.PatchIndexV + 1];
  }
}

int MeshCutter::CutFacet(int f) {
  Point2Array cp;
  int n = 0;
  if (m_.FacetParamPoints(f, cp, &n)) return 1;
  if (n < 2) return 0;
  const LoopBox& box = box_;
  bool allBelowU = true, allAboveU = true, allBelowV = true, allAboveV = true;
  for (int k = 0; k < n; ++k) {
    allBelowU = allBelowU && cp[k].u <= box.UMin;
    allAboveU = allAboveU && cp[k].u >= box.UMax;
    allBelowV = allBelowV && cp[k].v <= box.VMin;
    allAboveV = allAboveV && cp[k].v >= box.VMax;
  }
  if (allBelowU || allAboveU || allBelowV || allAboveV) return H == 1 ? EmitCopy(f) : 0;
  // A facet whose whole border lies on the loop (the single cell of an
  // untrimmed surface) is the loop's own area: kept by an outer loop.
  bool onLoop = true;
  for (int k = 0; k < n && onLoop; ++k) {
    const Point2 &p = cp[k], &q = cp[(k + 1) % n];
    onLoop = loop_.PointInClosedLoop(p.u, p.v, m_.UvNearTol) == -1 &&
             loop_.PointInClosedLoop(0.5 * (p.u + q.u), 0.5 * (p.v + q.v), m_.UvNearTol) == -1;
  }
  if (onLoop) return H == 0 ? EmitCopy(f) : 0;
  bool anyCrossing = false, onlyOverlaps = true;
  for (int k = 0; k < n && !anyCrossing; ++k)
    for (int s = 0; s < LoopSegments() && !anyCrossing; ++s) {
      const SegmentHit h = m_.SegmentIntersect2D(cp[k], cp[(k + 1) % n], LP(s), LP(s + 1));
      if (h.status == 1) anyCrossing = true;
      if (h.status != 2) onlyOverlaps = false;
    }
  if (anyCrossing) return ClipFacetByLoop(f);
  if (onlyOverlaps) return 0;
  return Classify(f, cp, n);
}

int MeshCutter::Start() {
  if (ResetObjectVector(&nf_.facets, &nf_.capacity, m_.FacetCount)) return 1;
  const int patches = std::max(1, m_.PatchFacetStart.count);
  if (IntArrayResize(patchStart_, patches)) return 1;
  patchStart_[0] = m_.PatchFacetStart.count > 0 ? m_.PatchFacetStart[0] : 0;
  return 0;
}

int MeshCutter::Finish() {
  FinishFacetCodes();
  // Patches after the last facet start (and end) at the end.
  for (int p = patch_ + 1; p < patchStart_.count; ++p) patchStart_[p] = nf_.count;
  if (patchStart_.count > 0) patchStart_[patchStart_.count - 1] = nf_.count;
  Float3Array normals;
  if (m_.FacetNormalsOn) {
    if (nf_.count > 0 && Float3ArrayResize(normals, nf_.count)) return 1;
    for (int k = 0; k < nf_.count; ++k)
      normals[k] = Float3{static_cast<float>(normals_[3 * k]), static_cast<float>(normals_[3 * k + 1]),
                          static_cast<float>(normals_[3 * k + 2])};
  }
  if (Point2ArrayGrow(m_.ExtraParams, m_.ExtraCount)) return 1;
  if (m_.VertexNormalsOn && Float3ArrayGrow(m_.ExtraNormals, m_.ExtraCount)) return 1;
  FreeObjectVector(&m_.Facets, &m_.FacetCapacity);
  m_.Facets = nf_.facets;
  m_.FacetCapacity = nf_.capacity;
  m_.FacetCount = nf_.count;
  nf_ = NewFacetList{};
  std::swap(m_.PatchFacetStart.count, patchStart_.count);
  std::swap(m_.PatchFacetStart.data, patchStart_.data);
  if (m_.FacetNormalsOn) {
    std::swap(m_.FacetNormals.count, normals.count);
    std::swap(m_.FacetNormals.data, normals.data);
  }
  return 0;
}

int MeshCutter::Run() {
  if (Start()) return 1;
  for (int f = 0; f < m_.FacetCount; ++f) {
    if (f % 1000 == 0 && model::esc_pressed()) return -1;
    current_ = f;
    EnterPatch(f);
    const int r = CutFacet(f);
    if (r != 0) return r;
  }
  return Finish();
}

int SurfaceMesh::CutMeshByLoop(const SampledCurve& L) {
  if (FacetCount == 0 || L.PointCount < 2) return 0;
  if (LoopCount >= LoopCapacity && GrowCurveVector(&Loops, &LoopCapacity, LoopCount + 1)) return 1;
  SampledCurve* copy = MeshNew<SampledCurve>();
  if (!copy) return 1;
  if (SampledCurveAssign(*copy, L)) {
    delete copy;
    return 1;
  }
  copy->Orientation = -1;
  copy->LoopIndex = LoopCount;
  Loops[LoopCount++] = copy;
  const int B = LoopCount;
  LoopBox box = copy->LoopOrientation();
  int H;
  if (copy->Orientation == -1) {
    H = B == 1 ? 0 : 1;
  } else {
    if ((copy->Orientation == 1 && B == 1) || (copy->Orientation == 0 && B > 1)) {
      const int n = copy->PointCount;
      std::reverse(copy->Params.data, copy->Params.data + n);
      if (copy->Points.count >= n) std::reverse(copy->Points.data, copy->Points.data + n);
      for (IntArray& a : copy->Attributes)
        if (a.count >= n) std::reverse(a.data, a.data + n);
      copy->Orientation = 1 - copy->Orientation;
    }
    H = copy->Orientation;
  }
  box.UMin += UvNearTol, box.VMin += UvNearTol;
  box.UMax -= UvNearTol, box.VMax -= UvNearTol;
  MeshCutter cutter(*this, *copy, H);
  cutter.SetBox(box);
  return cutter.Run();
}

}  // namespace zor::mesh
