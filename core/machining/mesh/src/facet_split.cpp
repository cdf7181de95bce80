// The facet kernels: every facet of a cut surface mesh split along
// diagonals into convex pieces, or further into triangles by a sweep from
// the lowest corner. The facets are rebuilt into a new list beside the old
// one; the neighbour links across the edges are kept throughout, and an
// attempt on a facet that fails is rolled back before the next one.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mesh/param_grid.h"
#include "mesh_cut.h"
#include "model/eval_services.h"
#include "modelling/surface_isolines.h"

namespace zor::mesh {

namespace {

// Rebuilds a mesh's facet list, cutting up facets of more than three corners. For each such facet
// Plane flattens the corners, FindReflex lists the reflex ones in R_, and TryPosition cuts convex
// pieces from the ring W_ until R_ is empty or the passes run out. Pieces go through EmitPolygon,
// or Sweep in the triangle kernel, to Emit, which appends them to nf_ and relinks the neighbours.
// W_ and R_ hold local corner numbers that index pts_, nb_ and ne_. Finish must come last, since
// it frees the old facets that the earlier steps read.
double L1(const Point2& d) { return std::fabs(d.u) + std::fabs(d.v); }
double Cross(const Point2& a, const Point2& b) { return a.u * b.v - a.v * b.u; }
double Dot(const Point2& a, const Point2& b) { return a.u * b.u + a.v * b.v; }
double Lo(const Point2& d) { return Vec2ApproxLength(d.u, d.v); }

// How evenly a diagonal halves one corner's angle, from the cosines and
// sines of its two parts.
double AngleBalance(double cos1, double sin1, double cos2, double sin2) {
  const bool acute1 = cos1 > 0, acute2 = cos2 > 0;
  double g1 = sin1, g2 = sin2;
  // With one acute part, sines alone would rate 60 and 120 degrees as equal. Taking 1 + cos for
  // the acute part, which exceeds 1, gives 0.866 / 1.5, about 0.58. Parts of the same kind are
  // compared by their sines.
  if (acute1 != acute2) {
    if (acute1) g1 = 1 + cos1;
    else g2 = 1 + cos2;
  }
  const double hi = std::max(g1, g2), lo = std::min(g1, g2);
  return hi > 0 ? lo / hi : 0.0;
}

// A possible diagonal from the corner under test. k is a ring position that may run past the end
// of W_, so it is read through At; kv and kw tell that the near or far end would still be reflex
// in the remaining ring.
struct Candidate {
  int k;
  double score;
  bool kv, kw;
};

}  // namespace

// The working state of one kernel call over one mesh.
class FacetSplitter {
 public:
  FacetSplitter(SurfaceMesh& m, bool triangles) : m_(m), tri_(triangles), B(m.LoopCount) {}
  // Frees the new list when Run returns early; after Finish nf_ is empty and the mesh owns the
  // facets.
  ~FacetSplitter() {
    if (nf_.facets) FreeObjectVector(&nf_.facets, &nf_.capacity);
  }
  int Run();

 private:
  int Start();
  int Finish();
  int SplitFacet(int f);
  int Attempt(int f, int attempt, bool* done);
  int Plane(int f, int attempt);
  void FindReflex();
  // 1 when a cut was made (or out of memory: *err set).
  bool TryPosition(int i, int pass, int* err);
  void ScanCandidates(int i, int pass, std::vector<Candidate>& out) const;
  double Score(const Point2& D, const Point2& din, const Point2& dout, const Point2& dwin, const Point2& dwout) const;
  int Cut(int i, const Candidate& c);
  int EmitPolygon(const std::vector<int>& corners, int* closingFacet, int* closingEdge);
  int Sweep(std::vector<int> corners, int* closingFacet, int* closingEdge);
  int Emit(const std::vector<Corner>& piece);
  int EmitCopy(int f);
  IntTripleArray* Named(int code) const;
  void RestoreLinks(int f, int firstNew);
  const Point2& P(int x) const { return pts_[static_cast<std::size_t>(x)]; }
  // Accepts positions beyond both ends of the ring. The second + m is needed because % keeps the
  // sign of a negative pos: with m = 5, -1 becomes 4. The ring must not be empty.
  int At(int pos) const {
    const int m = static_cast<int>(W_.size());
    return W_[static_cast<std::size_t>(((pos % m) + m) % m)];
  }
  // The first position after pos whose point lies farther than eps from pos's.
  int NextApart(int pos) const;
  bool InR(int x) const;
  void DropR(int x);

  SurfaceMesh& m_;
  const bool tri_;
  // Shifts the reserved negative codes: with B = 2, -7 marks the closing edge of a cut piece, -8
  // the open chord of an ear, and new facets count down from -12.
  const int B;
  NewFacetList nf_;
  std::vector<Float3> normals_;
  IntArray patch_;
  int patchNo_ = 0;
  int f_ = 0;  // the input facet being split
  const IntTripleArray* F_ = nullptr;
  Float3 normal_{0, 0, 0};
  // Per facet and attempt.
  std::vector<Point2> pts_;
  // nb_ and ne_ hold the neighbour's code and edge number for the edge leaving a local corner.
  // They are working copies that cuts overwrite, so Plane reloads them for each attempt.
  std::vector<int> nb_, ne_, W_, R_;
  // sigma_ is the sign that makes a convex turn positive, eps_ the distance up to which two points
  // count as one, tau_ the least cross product accepted as a turn at a cut. They are set together
  // because their scale depends on the plane in use.
  double sigma_ = 1, eps_ = 0, tau_ = 0;
};

// New facet k has the code -10 - B - k, so with B = 2 the code -15 gives k = 3. Reserved codes
// give a negative k and thus null. The facet being split also gives null, so its own links stay
// intact for a later attempt.
IntTripleArray* FacetSplitter::Named(int code) const {
  if (code >= 0) return code < m_.FacetCount && code != f_ ? m_.Facets[code] : nullptr;
  const int k = -10 - B - code;
  return k >= 0 && k < nf_.count ? nf_.facets[k] : nullptr;
}

int FacetSplitter::Start() {
  if (ResetObjectVector(&nf_.facets, &nf_.capacity, m_.FacetCount)) return 1;
  nf_.count = 0;
  const int patches = m_.KnotIntervalsU * m_.KnotIntervalsV + 1;
  if (IntArrayResize(patch_, std::max(1, patches))) return 1;
  for (int p = 0; p < patch_.count; ++p) patch_[p] = 0;
  if (m_.PatchFacetStart.count > 0) patch_[0] = m_.PatchFacetStart[0];
  try {
    pts_.reserve(16);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int FacetSplitter::Run() {
  if (Start()) return 1;
  for (int f = 0; f < m_.FacetCount; ++f) {
    if (f % 1000 == 0 && model::esc_pressed()) return -1;
    // On reaching the old start of the next patch, the count of new facets becomes its new start.
    // If four quadrilaterals came before it and each became two triangles, the start moves from 4
    // to 8.
    if (patchNo_ + 1 < m_.PatchFacetStart.count && f >= m_.PatchFacetStart[patchNo_ + 1] &&
        patchNo_ + 1 < patch_.count)
      patch_[++patchNo_] = nf_.count;
    f_ = f;
    F_ = m_.Facets[f];
    normal_ = m_.FacetNormalsOn && f < m_.FacetNormals.count ? m_.FacetNormals[f] : Float3{0, 0, 0};
    const int n = F_ ? F_->count : 0;
    if (n < 2) continue;
    const int r = n <= 3 ? EmitCopy(f) : SplitFacet(f);
    if (r) return r;
  }
  return Finish();
}

int FacetSplitter::Finish() {
  FinishNewFacetCodes(nf_, B);
  FreeObjectVector(&m_.Facets, &m_.FacetCapacity);
  if (GrowObjectVector(&nf_.facets, &nf_.capacity, nf_.count)) return 1;
  m_.Facets = nf_.facets;
  m_.FacetCapacity = nf_.capacity;
  m_.FacetCount = nf_.count;
  // The mesh has taken over the vector; without this reset the destructor would free it.
  nf_ = NewFacetList{};
  patch_[patch_.count - 1] = m_.FacetCount;
  if (m_.PatchFacetStart.count != patch_.count && IntArrayResize(m_.PatchFacetStart, patch_.count)) return 1;
  for (int p = 0; p < patch_.count; ++p) m_.PatchFacetStart[p] = patch_[p];
  if (m_.FacetNormalsOn) {
    if (m_.FacetNormals.count != m_.FacetCount && Float3ArrayResize(m_.FacetNormals, m_.FacetCount)) return 1;
    for (int k = 0; k < m_.FacetCount; ++k) m_.FacetNormals[k] = normals_[static_cast<std::size_t>(k)];
  }
  return 0;
}

// ---- Emitting facets

int FacetSplitter::Emit(const std::vector<Corner>& piece) {
  const int n = static_cast<int>(piece.size());
  // The list grows by half its size (at least 1000 slots), so that
  // splitting a large mesh copies the vector a few times, not thousands.
  if (nf_.count >= nf_.capacity && GrowObjectVector(&nf_.facets, &nf_.capacity, nf_.capacity + std::max(1000, nf_.capacity / 2)))
    return 1;
  // A slot may still hold a facet from a rolled-back attempt, because rollback lowers the count
  // and leaves the facets allocated. Such a facet is reused, resized if its corner count differs.
  IntTripleArray*& slot = nf_.facets[nf_.count];
  if (!slot) {
    slot = MeshNew<IntTripleArray>(n);
    if (!slot) return 1;
  } else if (slot->count != n && IntTripleArrayResize(*slot, n)) {
    return 1;
  }
  if (slot->count != n) return 1;
  for (int k = 0; k < n; ++k) {
    slot->a[k] = piece[static_cast<std::size_t>(k)].a;
    slot->b[k] = piece[static_cast<std::size_t>(k)].b;
    slot->c[k] = piece[static_cast<std::size_t>(k)].c;
  }
  const int k = nf_.count++;
  // The count is raised first, so that Named can already find this facet by its code.
  RelinkNewFacet(nf_, k, B, [this](int code) { return Named(code); });
  if (m_.FacetNormalsOn) {
    try {
      if (normals_.size() <= static_cast<std::size_t>(k)) normals_.resize(static_cast<std::size_t>(nf_.capacity));
    } catch (const std::bad_alloc&) {
      return 1;
    }
    normals_[static_cast<std::size_t>(k)] = normal_;
  }
  return 0;
}

int FacetSplitter::EmitCopy(int f) {
  const IntTripleArray& F = *m_.Facets[f];
  std::vector<Corner> piece;
  for (int k = 0; k < F.count; ++k) piece.push_back(Corner{F.a[k], F.b[k], F.c[k]});
  return Emit(piece);
}

// A polygon of local corners as one facet, or (triangle kernel) as the
// triangles of the sweep. The edge that closes a cut piece is reported.
int FacetSplitter::EmitPolygon(const std::vector<int>& corners, int* closingFacet, int* closingEdge) {
  if (tri_ && corners.size() > 3) return Sweep(corners, closingFacet, closingEdge);
  std::vector<Corner> piece;
  for (std::size_t j = 0; j < corners.size(); ++j) {
    const int x = corners[j];
    piece.push_back(Corner{F_->a[x], nb_[static_cast<std::size_t>(x)], ne_[static_cast<std::size_t>(x)]});
    // nf_.count is the index the coming Emit will give this piece, so it is read before the call.
    if (piece.back().b == -5 - B) *closingFacet = nf_.count, *closingEdge = static_cast<int>(j);
  }
  return Emit(piece);
}

// Ears cut off from the lowest corner in the frame of the longest edge,
// each ear the one whose closing chord lies flattest in that frame.
int FacetSplitter::Sweep(std::vector<int> L, int* closingFacet, int* closingEdge) {
  int m = static_cast<int>(L.size());
  const auto edge = [&](int j) { return Vec2Sub(P(L[static_cast<std::size_t>((j + 1) % m)]), P(L[static_cast<std::size_t>(j)])); };
  int a = -1, b = -1, c = -1;
  double la = -1, lb = -1, lc = -1;
  // Ranks the three longest edges in one pass; on a tie the later edge ranks higher. Lengths 3, 5,
  // 4 give a = 1, b = 2, c = 0.
  for (int j = 0; j < m; ++j) {
    const double l = L1(edge(j));
    if (l >= la) {
      c = b, lc = lb, b = a, lb = la, a = j, la = l;
    } else if (l >= lb) {
      c = b, lc = lb, b = j, lb = l;
    } else if (l >= lc) {
      c = j, lc = l;
    }
  }
  const double La = Lo(edge(a)), Lb = Lo(edge(b)), Lc = Lo(edge(c));
  // A polygon this small is emitted whole, even by the triangle kernel.
  if (La < m_.ChordTol20 && La < m_.UvSnapTol) {
    std::vector<Corner> piece;
    for (int j = 0; j < m; ++j) {
      const int x = L[static_cast<std::size_t>(j)];
      piece.push_back(Corner{F_->a[x], nb_[static_cast<std::size_t>(x)], ne_[static_cast<std::size_t>(x)]});
      if (piece.back().b == -5 - B) *closingFacet = nf_.count, *closingEdge = j;
    }
    return Emit(piece);
  }
  Point2 d = edge(a);
  // Two long edges and otherwise short ones mean a sliver, whose long sides run in nearly opposite
  // directions. Their difference follows the common axis. Lengths 10, 9 and 1 qualify, since 27 >
  // 10 and 3 < 9.
  if (3 * Lb > La && 3 * Lc < Lb) d = Vec2Sub(d, edge(b));
  const double cs = La > 0 ? d.u / La : 1.0, sn = La > 0 ? d.v / La : 0.0;
  std::vector<Point2> q(pts_.size());
  for (int x : L) q[static_cast<std::size_t>(x)] = Point2{P(x).u * cs + P(x).v * sn, P(x).v * cs - P(x).u * sn};
  const auto slope = [&](int from, int to) {
    const Point2 &p0 = q[static_cast<std::size_t>(L[static_cast<std::size_t>(((from % m) + m) % m)])],
                 &p1 = q[static_cast<std::size_t>(L[static_cast<std::size_t>(((to % m) + m) % m)])];
    const double dx = p1.u - p0.u;
    return std::fabs(dx) <= m_.ZeroTol ? 1e30 : std::fabs((p1.v - p0.v) / dx);
  };
  while (m > 3) {
    int low = 0;
    for (int j = 1; j < m; ++j)
      if (q[static_cast<std::size_t>(L[static_cast<std::size_t>(j)])].v < q[static_cast<std::size_t>(L[static_cast<std::size_t>(low)])].v) low = j;
    // sA belongs to the ear that removes the corner before the lowest, sB to the one that removes
    // the corner after it, sC to the one that removes the lowest itself. s is the ear's first
    // corner and s + 1 its tip. With sA = 0.5, sB = 0.2 and sC = 0.3, s stays at low and the tip
    // is low + 1.
    const double sA = slope(low - 2, low), sB = slope(low, low + 2), sC = slope(low - 1, low + 1);
    int s = low;
    if (sC <= sA && sC <= sB) s = low - 1;
    else if (sA < sB && sA < sC) s = low - 2;
    s = ((s % m) + m) % m;
    const int x0 = L[static_cast<std::size_t>(s)], x1 = L[static_cast<std::size_t>((s + 1) % m)],
              x2 = L[static_cast<std::size_t>((s + 2) % m)];
    // The chord has no neighbour yet. Its placeholder differs from the closing mark, so it cannot
    // be mistaken for the edge that Cut needs reported.
    const std::vector<Corner> ear{{F_->a[x0], nb_[static_cast<std::size_t>(x0)], ne_[static_cast<std::size_t>(x0)]},
                                  {F_->a[x1], nb_[static_cast<std::size_t>(x1)], ne_[static_cast<std::size_t>(x1)]},
                                  {F_->a[x2], -6 - B, -3}};
    for (int t = 0; t < 2; ++t)
      if (ear[static_cast<std::size_t>(t)].b == -5 - B) *closingFacet = nf_.count, *closingEdge = t;
    const int code = FacetCode(B, nf_.count);
    if (Emit(ear)) return 1;
    // The edge leaving x0 is now the chord, and edge 2 of the ear lies on its other side. Removing
    // the tip each round turns m corners into m - 2 triangles.
    nb_[static_cast<std::size_t>(x0)] = code;
    ne_[static_cast<std::size_t>(x0)] = 2;
    L.erase(L.begin() + (s + 1) % m);
    --m;
  }
  std::vector<Corner> last;
  for (int j = 0; j < 3; ++j) {
    const int x = L[static_cast<std::size_t>(j)];
    last.push_back(Corner{F_->a[x], nb_[static_cast<std::size_t>(x)], ne_[static_cast<std::size_t>(x)]});
    if (last.back().b == -5 - B) *closingFacet = nf_.count, *closingEdge = j;
  }
  return Emit(last);
}

// ---- Splitting one facet

int FacetSplitter::SplitFacet(int f) {
  // Attempts 0 and 1 use the plane across the normal with opposite signs of turn, attempt 2 the
  // surface parameters. The last one either sets done or returns an error.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool done = false;
    const int r = Attempt(f, attempt, &done);
    if (r || done) return r;
  }
  return 0;
}

int FacetSplitter::Plane(int f, int attempt) {
  const IntTripleArray& F = *m_.Facets[f];
  const int n = F.count;
  try {
    pts_.assign(static_cast<std::size_t>(n), Point2{0, 0});
    nb_.assign(F.b, F.b + n);
    ne_.assign(F.c, F.c + n);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const auto param = [&](int x) { return x >= 0 ? m_.VertexParams[x] : m_.ExtraParams[-x]; };
  if (attempt == 2) {
    for (int k = 0; k < n; ++k) pts_[static_cast<std::size_t>(k)] = param(F.a[k]);
    sigma_ = 1, eps_ = m_.UvSnapTol, tau_ = m_.ParamAreaEps;
    return 0;
  }
  MeshPoint N{normal_.x, normal_.y, normal_.z};
  // Without stored facet normals, the surface normal at the mean of the corner parameters is used.
  // If there is none, the 2 returned here ends the whole run.
  if (!m_.FacetNormalsOn) {
    double u = 0, v = 0;
    for (int k = 0; k < n; ++k) u += param(F.a[k]).u, v += param(F.a[k]).v;
    double nn[3] = {0, 0, 0};
    if (!SurfaceNormal(m_.Surface, u / n, v / n, nn)) return 2;
    N = MeshPoint{nn[0], nn[1], nn[2]};
    Vec3NormalizeInPlace(N);
  }
  const double r = std::sqrt(N.x * N.x + N.y * N.y);
  double c = 1, s = 0;
  // A normal along z has no horizontal part to divide by; c = 1 and s = 0 then keep the x axis.
  if (r >= 1e-13) c = N.y / r, s = N.x / r;
  const double h = std::sqrt(std::max(0.0, 1 - N.z * N.z));
  for (int k = 0; k < n; ++k) {
    const int x = F.a[k];
    const MeshPoint p = x >= 0 ? m_.Vertices[x] : m_.ExtraVertices[-x];
    // The two rows are unit vectors across N whose cross product is N, so a ring that is
    // counter-clockwise about N stays so. N = (0, 0, 1) gives (x, y), and N = (1, 0, 0) gives (-y,
    // -z).
    pts_[static_cast<std::size_t>(k)] = Point2{c * p.x - s * p.y, s * N.z * p.x + c * N.z * p.y - h * p.z};
  }
  sigma_ = attempt == 1 ? -1 : 1, eps_ = m_.ChordTol20, tau_ = m_.LengthEps;
  return 0;
}

int FacetSplitter::NextApart(int pos) const {
  const int m = static_cast<int>(W_.size());
  const Point2& p = P(At(pos));
  for (int d = 1; d < m; ++d)
    if (L1(Vec2Sub(P(At(pos + d)), p)) > eps_) return pos + d;
  // The whole ring lies on one point; callers that depend on a direction test for this result.
  return pos;
}

bool FacetSplitter::InR(int x) const { return std::find(R_.begin(), R_.end(), x) != R_.end(); }
void FacetSplitter::DropR(int x) {
  const auto it = std::find(R_.begin(), R_.end(), x);
  if (it != R_.end()) R_.erase(it);
}

void FacetSplitter::FindReflex() {
  R_.clear();
  const int m = static_cast<int>(W_.size());
  int c = 0;
  Point2 din = Vec2Sub(P(At(0)), P(At(m - 1)));
  for (;;) {
    const int d = NextApart(c);
    if (d == c) return;
    const Point2 dout = Vec2Sub(P(At(d)), P(At(c)));
    // A turn against sigma_ is reflex: from (1, 0) to (0, -1) the cross product is -1. Repeated
    // points are stepped over, as they have no direction of their own.
    if (L1(din) > eps_ && sigma_ * Cross(din, dout) < 0) R_.push_back(At(c));
    if (d >= m) return;
    c = d;
    din = dout;
  }
}

int FacetSplitter::Attempt(int f, int attempt, bool* done) {
  const int firstNew = nf_.count;
  if (const int r = Plane(f, attempt)) return r;
  const int n = F_->count;
  W_.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) W_[static_cast<std::size_t>(k)] = k;
  FindReflex();
  int dummyFacet = -1, dummyEdge = -1;
  if (!R_.empty()) {
    // The passes loosen step by step: 0 joins a reflex corner to the next reflex one, 1 also tries
    // other corners, 2 drops the score limit and lets the ends stay reflex, 3 starts from convex
    // corners too.
    for (int pass = R_.size() >= 2 ? 0 : 1; pass <= 3 && !R_.empty(); ++pass) {
      for (int i = 0; i < static_cast<int>(W_.size()) && !R_.empty();) {
        int err = 0;
        if (TryPosition(i, pass, &err)) {
          if (err) return err;
          // The cut has renumbered the positions, so the search starts over. It ends because a cut
          // takes at least one corner off the ring.
          i = 0;
        } else {
          ++i;
        }
      }
    }
    if (!R_.empty() && attempt < 2) {
      // Links go back before the count drops, because RestoreLinks recognises the failed pieces by
      // the range from firstNew to nf_.count.
      RestoreLinks(f, firstNew);
      nf_.count = firstNew;
      return 0;
    }
  }
  *done = true;
  // The remaining ring is the last piece. In attempt 2 it is emitted even if reflex corners are
  // left.
  return EmitPolygon(W_, &dummyFacet, &dummyEdge);
}

void FacetSplitter::ScanCandidates(int i, int pass, std::vector<Candidate>& out) const {
  const int m = static_cast<int>(W_.size());
  const int v = At(i);
  const Point2 din = Vec2Sub(P(v), P(At(i - 1)));
  const int next = NextApart(i);
  if (next == i) return;
  const Point2 dout = Vec2Sub(P(At(next)), P(v));
  int S = At(i - 1);
  // S is the next reflex corner ahead, or the corner before v if there is none. A piece reaching
  // past S would hold it as an inner reflex corner, so the scan goes no further.
  for (int pos = next; pos <= i + m - 1; ++pos)
    if (InR(At(pos))) {
      S = At(pos);
      break;
    }
  for (int j = 0, k = next; j < m - 2 && k <= i + m - 2; ++j, ++k) {
    const int w = At(k);
    if (k == next) {
      if (w == S) return;
      continue;
    }
    if (pass == 0 && w != S) continue;
    const Point2 D = Vec2Sub(P(v), P(w));
    // w lies on the same point as v, so there are no angles to test. The score of 1 lets this cut
    // win.
    if (L1(D) <= eps_) {
      out.push_back(Candidate{k, 1.0, false, false});
      return;
    }
    const Point2 dwin = Vec2Sub(P(w), P(At(k - 1)));
    if (L1(dwin) <= eps_) continue;
    const Point2 dwout = Vec2Sub(P(At(NextApart(k))), P(w));
    if (sigma_ * Cross(D, dwout) > 0 && sigma_ * Cross(dwin, dwout) > 0) return;
    for (int e = 0; e < m; ++e) {
      const int p0 = ((e % m) + m) % m, p1 = (e + 1) % m, pi = ((i % m) + m) % m, pk = ((k % m) + m) % m;
      if (p0 == pi || p0 == pk || p1 == pi || p1 == pk) continue;
      const Point2 &A = P(At(p0)), &Bp = P(At(p1));
      if (L1(Vec2Sub(Bp, A)) <= eps_) continue;
      const SegmentHit h = m_.SegmentIntersect2D(P(v), P(w), A, Bp);
      const double lo = m_.UvNearTol, hi = 1 - m_.UvNearTol;
      if (h.status != 0 && ((h.t >= lo && h.t <= hi) || (h.s >= lo && h.s <= hi))) return;
    }
    // The piece must turn convexly at both v and w, by at least tau_. With the stop at S, this
    // keeps the piece convex.
    if (!(sigma_ * Cross(D, dout) >= tau_)) return;
    if (!(sigma_ * Cross(dwin, D) >= tau_)) return;
    // kv and kw look at the other side of the diagonal, at the corners left in the ring.
    const bool kv = sigma_ * Cross(D, din) < 0;
    if (kv && pass <= 1) return;
    const bool kw = sigma_ * Cross(dwout, D) < 0;
    if (kw && pass <= 1) return;
    out.push_back(Candidate{k, Score(D, din, dout, dwin, dwout), kv, kw});
    if (w == S) return;
  }
}

double FacetSplitter::Score(const Point2& D, const Point2& din, const Point2& dout, const Point2& dwin,
                            const Point2& dwout) const {
  double qv = 0, qw = 0;
  const double lD = Lo(D);
  // An end where either part of the angle is not above tau_ scores 0, and the minimum then gives 0
  // for the diagonal.
  if (sigma_ * Cross(D, din) > tau_ && sigma_ * Cross(D, dout) > tau_) {
    const double a = lD * Lo(din), b = lD * Lo(dout);
    qv = AngleBalance(Dot(D, din) / a, std::fabs(Cross(D, din)) / a, -Dot(D, dout) / b, std::fabs(Cross(D, dout)) / b);
  }
  if (sigma_ * Cross(dwin, D) > tau_ && sigma_ * Cross(dwout, D) > tau_) {
    const double a = lD * Lo(dwin), b = lD * Lo(dwout);
    qw = AngleBalance(-Dot(D, dwin) / a, std::fabs(Cross(D, dwin)) / a, Dot(D, dwout) / b,
                      std::fabs(Cross(D, dwout)) / b);
  }
  return std::min(qv, qw);
}

bool FacetSplitter::TryPosition(int i, int pass, int* err) {
  if (pass <= 2 && !InR(At(i))) return false;
  std::vector<Candidate> cands;
  ScanCandidates(i, pass, cands);
  if (cands.empty()) return false;
  std::size_t best = 0;
  for (std::size_t j = 1; j < cands.size(); ++j)
    if (cands[j].score >= cands[best].score) best = j;
  // Parts of 60 and 5 degrees score about 0.1, so such a cut has to wait for pass 2.
  if (pass <= 1 && cands[best].score < 0.2) return false;
  *err = Cut(i, cands[best]);
  return true;
}

// Positions i to k form the piece and k to i + m the new ring, with v and w in both. For m = 6, i
// = 1, k = 3 the piece takes 1, 2, 3 and the ring keeps 3, 4, 5, 0, 1.
int FacetSplitter::Cut(int i, const Candidate& cand) {
  const int m = static_cast<int>(W_.size());
  const int k = cand.k <= i ? cand.k + m : cand.k;
  const int q = k - i + 1;
  const int v = At(i), w = At(k);
  std::vector<int> piece;
  for (int j = 0; j < q; ++j) piece.push_back(At(i + j));
  const int savedB = nb_[static_cast<std::size_t>(w)], savedC = ne_[static_cast<std::size_t>(w)];
  // In the piece the edge leaving w leads back to v, but in the ring w keeps its old edge. The
  // saved link is put back after the emission, as Sweep may also have overwritten it.
  nb_[static_cast<std::size_t>(w)] = -5 - B;
  ne_[static_cast<std::size_t>(w)] = -2;
  int closingFacet = nf_.count, closingEdge = q - 1;
  if (EmitPolygon(piece, &closingFacet, &closingEdge)) return 1;
  nb_[static_cast<std::size_t>(w)] = savedB;
  ne_[static_cast<std::size_t>(w)] = savedC;
  nb_[static_cast<std::size_t>(v)] = FacetCode(B, closingFacet);
  ne_[static_cast<std::size_t>(v)] = closingEdge;
  std::vector<int> rest;
  for (int p = k; p <= i + m; ++p) rest.push_back(At(p));
  W_.swap(rest);
  if (!cand.kv) DropR(v);
  if (!cand.kw) DropR(w);
  return 0;
}

void FacetSplitter::RestoreLinks(int f, int firstNew) {
  const IntTripleArray& F = *m_.Facets[f];
  for (int e = 0; e < F.count; ++e) {
    const int code = F.b[e];
    if (code < 0 && code > -10 - B) continue;
    IntTripleArray* G = nullptr;
    if (code >= 0) {
      G = code < m_.FacetCount ? m_.Facets[code] : nullptr;
    } else {
      const int g = -10 - B - code;
      G = g >= 0 && g < nf_.count ? nf_.facets[g] : nullptr;
    }
    if (!G) continue;
    for (int e2 = 0; e2 < G->count; ++e2) {
      const int k = -10 - B - G->b[e2];
      // Links to facets older than firstNew come from earlier input facets and must stay.
      if (G->b[e2] <= -10 - B && k >= firstNew && k < nf_.count) {
        G->b[e2] = f;
        G->c[e2] = e;
      }
    }
  }
}

int SurfaceMesh::MakeFacetsConvex(int mode) {
  TriangulationMode = mode;
  if (FacetCount == 0) return 0;
  // The flag selects the kernel; mode is just stored in the mesh.
  FacetSplitter splitter(*this, false);
  return splitter.Run();
}

int SurfaceMesh::TriangulateFacets(int mode) {
  TriangulationMode = mode;
  if (FacetCount == 0) return 0;
  FacetSplitter splitter(*this, true);
  return splitter.Run();
}

}  // namespace zor::mesh
