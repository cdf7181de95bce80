// The triangulation of a list of surfaces and shells: per surface the
// parameter grid and its cells, the cut by the trimming loops, the 3D
// points, the box, the normals and the facet kernel, with progress and
// cancellation. A surface whose stage fails is left empty in its slot and
// counted, so that callers needing the whole model can tell.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/messages.h"
#include "mesh/ent_meshes.h"
#include "mesh/param_grid.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "modelling/surface_isolines.h"

namespace zor::mesh {

namespace {

// kInterrupted is reported when TriangulateEntities ends with -1, kNoMemory when it ends with any
// other nonzero result.
constexpr int kNoMemory = 201;
constexpr int kInterrupted = 702;
constexpr const char kClearNoMemory[] = " Память не выделена ! (EntMeshes::Clear_EntMeshes_All)";
constexpr const char kFailedSurfaces[] = " Не прошла операция триангуляции, попробуйте изменить точность";

// Facet corners use signed indices: zero and up select the main pool, a negative x selects entry
// -x of the extra pool, so -3 means ExtraVertices[3]. Index 0 belongs to the main pool, which
// leaves entry 0 of the extra arrays as a placeholder no corner can name.
MeshPoint& VertexAt(SurfaceMesh& m, int x) { return x >= 0 ? m.Vertices[x] : m.ExtraVertices[-x]; }
const Point2& ParamAt(const SurfaceMesh& m, int x) { return x >= 0 ? m.VertexParams[x] : m.ExtraParams[-x]; }

// The arrays of one kind of vertex data, rebuilt by the compaction maps.
template <class Array, class T>
int Remap(Array& pool, Array& extra, int newCount, const std::vector<int>& map, const std::vector<int>& xmap,
          int (*resize)(Array&, int)) {
  // The maps give the new position of each old entry, or -1 for one that is dropped. With map {0,
  // -1, 1} and xmap {-1, 2}, pool entries 0 and 2 move to 0 and 1, and extra entry 1 moves to 2.
  // Nothing in pool changes until the new array is filled.
  Array fresh;
  if (newCount > 0 && resize(fresh, newCount)) return 1;
  // The maps are sized by the vertex counts, while an array of this kind may be shorter, for
  // instance points not evaluated yet. Entries it doesn't have are skipped.
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i] >= 0 && static_cast<int>(i) < pool.count) fresh[map[i]] = pool[static_cast<int>(i)];
  for (std::size_t i = 1; i < xmap.size(); ++i)
    if (xmap[i] >= 0 && static_cast<int>(i) < extra.count) fresh[xmap[i]] = extra[static_cast<int>(i)];
  // The swap hands the old storage to fresh. The extra array then shrinks to its placeholder,
  // because its surviving entries now live in the pool.
  std::swap(pool.count, fresh.count);
  std::swap(pool.data, fresh.data);
  if (resize(extra, 1)) return 1;
  extra[0] = T{};
  return 0;
}

}  // namespace

// ---- Stages of one mesh

int SurfaceMesh::CompactVertices() {
  // Without facets no vertex is in use, so the main arrays go and each extra array keeps just its
  // placeholder, the same layout the normal path ends with.
  if (FacetCount == 0) {
    VertexParams.Release();
    Vertices.Release();
    VertexNormals.Release();
    if (Point2ArrayResize(ExtraParams, 1) || PointArrayResize(ExtraVertices, 1) || Float3ArrayResize(ExtraNormals, 1))
      return 1;
    ExtraParams[0] = Point2{0, 0};
    ExtraVertices[0] = MeshPoint{0, 0, 0};
    ExtraNormals[0] = Float3{0, 0, 0};
    VertexCount = 0;
    ExtraCount = 1;
    return 0;
  }
  std::vector<int> map, xmap;
  try {
    map.assign(static_cast<std::size_t>(std::max(0, VertexCount)), -1);
    xmap.assign(static_cast<std::size_t>(std::max(1, ExtraCount)), -1);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  int next = 0;
  // New numbers are given in the order in which facets first use a vertex, with one counter for
  // both pools. A first facet {5, -2, 0} becomes {0, 1, 2}; a vertex met again keeps its number,
  // and one no facet uses stays at -1.
  for (int f = 0; f < FacetCount; ++f)
    for (int k = 0; k < (Facets[f] ? Facets[f]->count : 0); ++k) {
      const int x = Facets[f]->a[k];
      int& slot = x >= 0 ? map[static_cast<std::size_t>(x)] : xmap[static_cast<std::size_t>(-x)];
      if (slot < 0) slot = next++;
    }
  // Parameters, points and normals go through the same two maps, so one index still means the same
  // vertex in each array.
  if (Remap<Point2Array, Point2>(VertexParams, ExtraParams, next, map, xmap, Point2ArrayResize)) return 1;
  if (Remap<PointArray, MeshPoint>(Vertices, ExtraVertices, next, map, xmap, PointArrayResize)) return 1;
  if (VertexNormalsOn && Remap<Float3Array, Float3>(VertexNormals, ExtraNormals, next, map, xmap, Float3ArrayResize))
    return 1;
  // This walk visits the same corners that filled the maps, so no lookup gives -1. Afterwards
  // every corner index is non-negative and refers to the main pool.
  for (int f = 0; f < FacetCount; ++f)
    for (int k = 0; k < (Facets[f] ? Facets[f]->count : 0); ++k) {
      const int x = Facets[f]->a[k];
      Facets[f]->a[k] = x >= 0 ? map[static_cast<std::size_t>(x)] : xmap[static_cast<std::size_t>(-x)];
    }
  VertexCount = next;
  ExtraCount = 1;
  return 0;
}

int SurfaceMesh::EvaluateVertices() {
  // VertexParams must already hold VertexCount entries; the points are recomputed from them,
  // whatever Vertices held before.
  if (PointArrayResize(Vertices, VertexCount)) return 1;
  for (int i = 0; i < VertexCount; ++i) Vertices[i] = SurfacePoint(Surface, VertexParams[i].u, VertexParams[i].v);
  return 0;
}

int SurfaceMesh::EvaluateExtraVertices() {
  if (PointArrayResize(ExtraVertices, ExtraCount)) return 1;
  // Entry 0 has no parameters of its own, so it gets a fixed value and evaluation starts at 1.
  // After CompactVertices ExtraCount is 1 and only this placeholder is written.
  if (ExtraCount > 0) ExtraVertices[0] = MeshPoint{0, 0, 0};
  for (int i = 1; i < ExtraCount; ++i) ExtraVertices[i] = SurfacePoint(Surface, ExtraParams[i].u, ExtraParams[i].v);
  return 0;
}

// Gives each stored loop its 3D points from its parameter points; empty loop slots are skipped.
int SurfaceMesh::EvaluateLoopPoints() {
  for (int l = 0; l < LoopCount; ++l) {
    SampledCurve* c = Loops[l];
    if (!c) continue;
    if (PointArrayResize(c->Points, c->PointCount)) return 1;
    for (int i = 0; i < c->PointCount; ++i) c->Points[i] = SurfacePoint(Surface, c->Params[i].u, c->Params[i].v);
  }
  return 0;
}

int SurfaceMesh::ComputeMeshBox() {
  // The box starts inside out, so the first corner sets both ends. Only vertices used by facets
  // count. A mesh without facets keeps the inverted box, which leaves another box unchanged when
  // ExtendModelBox merges the two by min and max.
  BoxMin = MeshPoint{1e30, 1e30, 1e30};
  BoxMax = MeshPoint{-1e30, -1e30, -1e30};
  for (int f = 0; f < FacetCount; ++f)
    for (int k = 0; k < (Facets[f] ? Facets[f]->count : 0); ++k) {
      const MeshPoint& p = VertexAt(*this, Facets[f]->a[k]);
      BoxMin = MeshPoint{std::min(BoxMin.x, p.x), std::min(BoxMin.y, p.y), std::min(BoxMin.z, p.z)};
      BoxMax = MeshPoint{std::max(BoxMax.x, p.x), std::max(BoxMax.y, p.y), std::max(BoxMax.z, p.z)};
    }
  return 0;
}

namespace {

MeshPoint Sub(const MeshPoint& a, const MeshPoint& b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }
// A sum of absolute components needs no square root and is enough to rank distances.
double L1(const MeshPoint& a) { return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z); }

// The plane normal of a facet's corners (in their order) with the lengths
// of the two vectors crossed; false when the facet is degenerate.
bool PolygonCross(const std::vector<MeshPoint>& p, double t, MeshPoint* N, double* l1, double* l2) {
  const int n = static_cast<int>(p.size());
  if (n == 3) {
    const MeshPoint a = Sub(p[1], p[0]), b = Sub(p[2], p[1]), c = Sub(p[0], p[2]);
    const double La = Vec3Length(a), Lb = Vec3Length(b), Lc = Vec3Length(c);
    if (La < t || Lb < t || Lc < t) return false;
    // The two shorter sides are crossed, and ties fall to the last case. Since a + b + c = 0, the
    // products c x a, b x c and a x b are the same vector, so the choice affects l1 and l2 but not
    // the direction of the normal.
    if (Lb > La && Lb > Lc) *N = Vec3Cross(c, a), *l1 = Lc, *l2 = La;
    else if (La > Lb && La > Lc) *N = Vec3Cross(b, c), *l1 = Lb, *l2 = Lc;
    else *N = Vec3Cross(a, b), *l1 = La, *l2 = Lb;
    return true;
  }
  if (n == 4) {
    // The cross product of the diagonals follows the corner order: for (0,0), (1,0), (1,1), (0,1)
    // they are (1,1) and (-1,1), giving z = 2, upwards for a counter-clockwise quad.
    const MeshPoint d1 = Sub(p[2], p[0]), d2 = Sub(p[3], p[1]);
    *l1 = Vec3Length(d1), *l2 = Vec3Length(d2);
    if (*l1 < t || *l2 < t) return false;
    *N = Vec3Cross(d1, d2);
    return true;
  }
  // With five or more corners a long baseline is sought: k1 is the corner farthest from corner 0,
  // k2 the one farthest from k1. Corner 0 stays as k2 unless another is strictly farther.
  int k1 = 1;
  for (int j = 2; j < n; ++j)
    if (L1(Sub(p[j], p[0])) > L1(Sub(p[k1], p[0]))) k1 = j;
  int k2 = 0;
  double best = L1(Sub(p[k1], p[0]));
  for (int j = 1; j < n; ++j)
    if (j != k1 && L1(Sub(p[j], p[k1])) > best) k2 = j, best = L1(Sub(p[j], p[k1]));
  // Sorting the ends makes D run in corner order, which the sign choice for E below relies on.
  const int lo = std::min(k1, k2), hi = std::max(k1, k2);
  const MeshPoint D = Sub(p[hi], p[lo]);
  const double lD = Vec3Length(D);
  if (lD < t) return false;
  int jb = -1;
  double far = -1;
  for (int j = 0; j < n; ++j) {
    if (j == lo || j == hi) continue;
    // The cross product divided by the base length measures the distance of corner j from the
    // baseline. If even the largest is below t, the corners lie nearly on one line and give no
    // plane.
    const double h = L1(Vec3Cross(D, Sub(p[j], p[lo]))) / lD;
    if (h > far) far = h, jb = j;
  }
  if (jb < 0 || far < t) return false;
  // In a convex facet the corners between lo and hi lie on the opposite side of D from the rest.
  // Reversing E for them keeps the normal consistent with the corner order.
  const MeshPoint E = (jb > hi || jb < lo) ? Sub(p[jb], p[lo]) : Sub(p[lo], p[jb]);
  *N = Vec3Cross(D, E), *l1 = lD, *l2 = Vec3Length(E);
  return true;
}

}  // namespace

int SurfaceMesh::ComputeFacetNormals() {
  if (FacetCount == 0) return 0;
  FacetNormalsOn = 1;
  // The array is resized only when its size is out of step with FacetCount, so the method can be
  // run again after the facets have been split.
  if (FacetNormals.count != FacetCount && Float3ArrayResize(FacetNormals, FacetCount)) {
    FacetNormals.Release();
    return 1;
  }
  std::vector<MeshPoint> p;
  for (int f = 0; f < FacetCount; ++f) {
    const IntTripleArray* F = Facets[f];
    const int n = F ? F->count : 0;
    p.clear();
    for (int k = 0; k < n; ++k) p.push_back(VertexAt(*this, F->a[k]));
    MeshPoint N{0, 0, 0};
    double l1 = 0, l2 = 0;
    bool ok = n >= 3 && PolygonCross(p, NormalTol, &N, &l1, &l2);
    if (ok) {
      const double len = Vec3Length(N);
      // The quotient is the sine of the angle between the crossed vectors. Vectors of length 10
      // and 10 with a cross product of length 0.05 give 0.0005, and the facet counts as too thin
      // for a reliable normal.
      ok = len / (l1 * l2) >= 0.001;
      if (ok) N = MeshPoint{N.x / len, N.y / len, N.z / len};
    }
    // The fallback takes the surface normal at the mean of the corners' parameters, so
    // VertexParams and ExtraParams must still be present. If the surface gives none either, the
    // normal stays zero.
    if (!ok) {
      double u = 0, v = 0;
      for (int k = 0; k < n; ++k) u += ParamAt(*this, F->a[k]).u, v += ParamAt(*this, F->a[k]).v;
      double nn[3] = {0, 0, 0};
      N = MeshPoint{0, 0, 0};
      if (n > 0 && SurfaceNormal(Surface, u / n, v / n, nn)) {
        N = MeshPoint{nn[0], nn[1], nn[2]};
        Vec3NormalizeInPlace(N);
      }
    }
    // The sign comes from Reversed, so recomputing after FlipSurfaceMesh gives the flipped
    // direction again.
    const float s = Reversed ? -1.0f : 1.0f;
    FacetNormals[f] = Float3{s * static_cast<float>(N.x), s * static_cast<float>(N.y), s * static_cast<float>(N.z)};
  }
  return 0;
}

void SurfaceMesh::FlipSurfaceMesh() {
  // Reversed toggles between 0 and 1, so a second flip restores the mesh. Only normals are
  // negated; the corner order of the facets stays as it is.
  Reversed = 1 - Reversed;
  const auto negate = [](Float3& n) { n = Float3{-n.x, -n.y, -n.z}; };
  if (VertexNormalsOn == 1) {
    for (int i = 0; i < std::min(VertexCount, VertexNormals.count); ++i) negate(VertexNormals[i]);
    for (int i = 1; i < std::min(ExtraCount, ExtraNormals.count); ++i) negate(ExtraNormals[i]);
  }
  if (FacetNormalsOn == 1)
    for (int i = 0; i < std::min(FacetCount, FacetNormals.count); ++i) negate(FacetNormals[i]);
}

// ---- Steps on the model

namespace {

// FacetOffsets after mesh i changed its facet count.
void ShiftOffsets(EntMeshes& m, int i, int before) {
  // FacetOffsets has one entry more than there are meshes, and entry j + 1 is where mesh j ends.
  // If mesh 0 grows from 10 to 14 facets, {0, 10, 25} becomes {0, 14, 29}.
  const int delta = m.Meshes[i]->FacetCount - before;
  for (int j = i + 1; j <= m.MeshCount; ++j) m.FacetOffsets[j] += delta;
}

}  // namespace

int EntMeshes::AddTrimLoop(int i, SampledCurve* loop) {
  SurfaceMesh& m = *Meshes[i];
  const int r = m.PrepareTrimLoop(loop);
  // The result -2 means that fewer than four points, the closing one included, are left of the
  // loop. It encloses nothing worth cutting, so it is passed over without an error.
  if (r == -2) return 0;
  if (r) return r;
  const int before = m.FacetCount;
  const int cut = m.CutMeshByLoop(*loop);
  if (cut) return cut;
  ShiftOffsets(*this, i, before);
  return 0;
}

int EntMeshes::SplitMeshFacets(int i, int kernelMode) {
  SurfaceMesh& m = *Meshes[i];
  const int before = m.FacetCount;
  int r = 0;
  // Mode 1 makes the facets convex, modes 2 and 3 triangulate them, and other values leave them as
  // they are. The offsets move only after success.
  if (kernelMode == 1) r = m.MakeFacetsConvex(kernelMode);
  else if (kernelMode == 2 || kernelMode == 3) r = m.TriangulateFacets(kernelMode);
  if (r) return r;
  ShiftOffsets(*this, i, before);
  return 0;
}

void EntMeshes::ExtendModelBox(int i) {
  const SurfaceMesh& m = *Meshes[i];
  // The first mesh replaces the model box instead of extending it, so nothing the box held earlier
  // is carried over. ComputeMeshBox must have run on the mesh before.
  if (MeshCount == 1) {
    BoxMin = m.BoxMin;
    BoxMax = m.BoxMax;
    return;
  }
  BoxMin = MeshPoint{std::min(BoxMin.x, m.BoxMin.x), std::min(BoxMin.y, m.BoxMin.y), std::min(BoxMin.z, m.BoxMin.z)};
  BoxMax = MeshPoint{std::max(BoxMax.x, m.BoxMax.x), std::max(BoxMax.y, m.BoxMax.y), std::max(BoxMax.z, m.BoxMax.z)};
}

int EntMeshes::EvaluateMeshPoints(int i) {
  SurfaceMesh& m = *Meshes[i];
  if (m.EvaluateVertices()) return 1;
  if (m.EvaluateExtraVertices()) return 1;
  return m.EvaluateLoopPoints();
}

void EntMeshes::FlipMeshAt(int i) { Meshes[i]->FlipSurfaceMesh(); }

void EntMeshes::EntMeshesClear() {
  if (MakeEmpty()) gprintf(kClearNoMemory);
}

// ---- The driver

namespace {

struct Unit {
  Obj3D* entity;
  bool reversed;
};

// The units of the list in order: each surface, each member of each shell.
std::vector<Unit> CollectUnits(EntListNode* list) {
  std::vector<Unit> units;
  for (EntListNode* n = list; n; n = n->next) {
    Obj3D* e = n->entity;
    if (!e) continue;
    // The type is compared by its low 16 bits alone. An entity that is neither a surface nor a
    // shell adds no unit, and one listed twice is meshed twice.
    const uint32_t t = e->type & 0xFFFF;
    if (t == kTypeSurface) {
      units.push_back(Unit{e, false});
    } else if (t == kTypeShell) {
      const ShellData* sh = ShellOf(e);
      // A shell without data adds nothing, and one without flags has all its members unreversed.
      // Otherwise bit 0 of a member's flag marks it as reversed.
      for (int k = 0; sh && k < sh->count; ++k)
        if (sh->members[k]) units.push_back(Unit{sh->members[k], sh->flags && (sh->flags[k] & 1)});
    }
  }
  return units;
}

// A trimming loop of the surface as a sampled loop, turned so that the
// outer loop runs counter-clockwise and holes clockwise.
int LoopFromCurve(const CurveRecord& c, bool first, SampledCurve& loop) {
  const int n = c.count;
  if (Point2ArrayResize(loop.Params, n) || PointArrayResize(loop.Points, n)) return 1;
  for (IntArray& a : loop.Attributes)
    if (IntArrayResize(a, n)) return 1;
  loop.PointCount = n;
  for (int j = 0; j < n; ++j) loop.Params[j] = Point2{c.points[j].x, c.points[j].y};
  loop.LoopOrientation();
  // Reversing swaps points from both ends: with five points 0 and 4, then 1 and 3, change places.
  // A closed loop stays closed. Only the parameters need turning, since the 3D points have not
  // been computed yet.
  if ((first && loop.Orientation == 1) || (!first && loop.Orientation == 0))
    for (int j = 0; j < n / 2; ++j) std::swap(loop.Params[j], loop.Params[n - 1 - j]);
  return 0;
}

int RectangleLoop(const SurfaceData& s, SampledCurve& loop) {
  if (Point2ArrayResize(loop.Params, 5) || PointArrayResize(loop.Points, 5)) return 1;
  for (IntArray& a : loop.Attributes)
    if (IntArrayResize(a, 5)) return 1;
  loop.PointCount = 5;
  const double U = s.u_range, V = s.v_range;
  // The fifth corner repeats the first, because loops are stored closed.
  const Point2 corners[5] = {{0, 0}, {U, 0}, {U, V}, {0, V}, {0, 0}};
  for (int j = 0; j < 5; ++j) loop.Params[j] = corners[j];
  return 0;
}

}  // namespace

namespace {

// The trimming loops of unit i in list order (the rectangle of the range
// for an untrimmed surface).
int CutByLoops(EntMeshes& model, int i, Obj3D* e, const SurfaceData& s) {
  const bool trimmed = (e->type & kTypeTrimmed) && s.curves;
  if (!trimmed) {
    SampledCurve loop;
    if (RectangleLoop(s, loop)) return 1;
    return model.AddTrimLoop(i, &loop);
  }
  bool first = true;
  for (EntListNode* n = s.curves; n; n = n->next) {
    const CurveRecord* c = CurveOf(n->entity);
    // Unusable curves are skipped before `first` is cleared, so the first usable curve is taken as
    // the outer loop.
    if (!c || !c->points || c->count < 1) continue;
    SampledCurve loop;
    if (LoopFromCurve(*c, first, loop)) return 1;
    first = false;
    if (const int r = model.AddTrimLoop(i, &loop)) return r;
  }
  return 0;
}

double EdgeLimit(Obj3D* e, const SurfaceData& s, double maxEdgeLength) {
  // A nonzero limit from the caller is used as given. Otherwise a surface with more than two loops
  // gets one from its box: a diagonal of 10 and 8 loops give sqrt(100 / 16) = 2.5. With fewer
  // loops it stays 0.
  if (maxEdgeLength != 0) return maxEdgeLength;
  int loops = 0;
  if (e->type & kTypeTrimmed)
    for (EntListNode* n = s.curves; n; n = n->next) ++loops;
  if (loops <= 2) return maxEdgeLength;
  double d2 = 0;
  for (int k = 0; k < 3; ++k) d2 += (e->ext_max[k] - e->ext_min[k]) * (e->ext_max[k] - e->ext_min[k]);
  return std::sqrt(d2 / (2.0 * loops));
}

}  // namespace

namespace {

// One surface into slot i: 0, or the code of the stage that failed.
int MeshOneSurface(EntMeshes& model, int i, const Unit& unit, int kernelMode, bool facetNormals, bool vertexNormals,
                   int keepParams, double merge, double chord, double maxEdge) {
  Obj3D* e = unit.entity;
  const SurfaceData* s = SurfaceOf(e);
  if (!s) return 2;
  if (int r = model.AppendSurfaceMesh(e, 0, vertexNormals ? 1 : 0, merge, chord, EdgeLimit(e, *s, maxEdge))) return r;
  if (int r = CutByLoops(model, i, e, *s)) return r;
  SurfaceMesh& m = *model.Meshes[i];
  // Compaction comes before evaluation, so surface points are computed only for vertices that the
  // cut facets still use.
  m.CompactVertices();
  if (m.EvaluateVertices() || m.EvaluateExtraVertices() || m.EvaluateLoopPoints()) return 1;
  if (m.ComputeMeshBox()) return 1;
  model.ExtendModelBox(i);
  if (facetNormals) m.ComputeFacetNormals();
  if (int r = model.SplitMeshFacets(i, kernelMode)) return r;
  // Splitting can change the number and shape of the facets, so the normals made before it are
  // rebuilt for the final ones.
  if (facetNormals) m.ComputeFacetNormals();
  if (unit.reversed) m.FlipSurfaceMesh();
  // The parameters go last, because the evaluation steps and the fallback in ComputeFacetNormals
  // read them.
  if (!keepParams) {
    m.VertexParams.Release();
    m.ExtraParams.Release();
  }
  return 0;
}

// Slot i after a failed stage: a fresh empty mesh of the same entity. The
// slot exists unless the stage failed before the grid appended it.
int ReplaceByEmptyMesh(EntMeshes& model, int i, Obj3D* e, bool slotMade) {
  SurfaceMesh* fresh = MeshNew<SurfaceMesh>();
  if (!fresh) return 1;
  if (!slotMade) {
    // Both arrays are allocated before the model is touched, so a failure here leaves it as it
    // was. There is one more offset than there are meshes, hence i + 2.
    auto** meshes = static_cast<SurfaceMesh**>(MeshAlloc(sizeof(SurfaceMesh*) * static_cast<std::size_t>(i + 1)));
    int* offsets = static_cast<int*>(MeshAlloc(sizeof(int) * static_cast<std::size_t>(i + 2)));
    if (!meshes || !offsets) {
      std::free(meshes);
      std::free(offsets);
      delete fresh;
      return 1;
    }
    std::copy(model.Meshes, model.Meshes + i, meshes);
    // The new slot starts as null, which makes the delete below harmless when there is no failed
    // mesh to remove.
    meshes[i] = nullptr;
    std::copy(model.FacetOffsets, model.FacetOffsets + i + 1, offsets);
    std::free(model.Meshes);
    std::free(model.FacetOffsets);
    model.Meshes = meshes;
    model.FacetOffsets = offsets;
  }
  delete model.Meshes[i];
  model.Meshes[i] = fresh;
  fresh->Index = i;
  fresh->Entity = e;
  fresh->Surface = SurfaceOf(e);
  model.MeshCount = i + 1;
  // An empty mesh ends where it starts; this also overwrites the end offset of a failed mesh that
  // already had facets.
  model.FacetOffsets[i + 1] = model.FacetOffsets[i];
  return 0;
}

}  // namespace

int EntMeshes::TriangulateEntities(int showProgress, EntListNode* entities, int kernelMode, int mode,
                                   int keepParams, double mergeAccuracy, double chordAccuracy,
                                   double maxEdgeLength) {
  // Mode 0 asks for facet normals, 1 for vertex normals and 2 for both.
  const bool facetNormals = mode == 0 || mode == 2, vertexNormals = mode == 1 || mode == 2;
  std::vector<Unit> units;
  try {
    units = CollectUnits(entities);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  FailedSurfaces = 0;
  LastFailure = 0;
  const int total = static_cast<int>(units.size());
  if (showProgress && total == 0) return 0;
  if (showProgress) model::init_progress(0);
  int result = 0;
  for (int k = 0; k < total && result == 0; ++k) {
    // New meshes follow those already in the model. A failed surface still fills its slot, so
    // units and slots advance together.
    const int i = MeshCount;
    const int r = MeshOneSurface(*this, i, units[static_cast<std::size_t>(k)], kernelMode, facetNormals,
                                 vertexNormals, keepParams, mergeAccuracy, chordAccuracy, maxEdgeLength);
    // Codes 1 and -1 end the whole run, while any other nonzero code concerns this surface alone
    // and the loop goes on.
    if (r == 1 || r == -1) {
      result = r;
      break;
    }
    if (r) {
      Obj3D* e = units[static_cast<std::size_t>(k)].entity;
      if (ReplaceByEmptyMesh(*this, i, e, SurfaceOf(e) != nullptr)) {
        result = 1;
        break;
      }
      ++FailedSurfaces;
      LastFailure = r;
    }
    // A nonzero answer from the progress display cancels the run. It is asked after each finished
    // surface, the last one included, with k / total: four units report 0, 0.25, 0.5 and 0.75.
    if (showProgress && model::progress(static_cast<double>(k) / total)) result = -1;
  }
  if (showProgress) model::close_progress();
  // An aborted run clears the model and the failure count, so callers don't get a partial result.
  if (result) {
    EntMeshesClear();
    FailedSurfaces = 0;
    zor_error_message(result == -1 ? kInterrupted : kNoMemory);
    return result;
  }
  // Failed surfaces still give a return value of 0. A caller that needs a closed model must check
  // FailedSurfaces, as CalcVolume does.
  if (LastFailure > 1) gprintf(kFailedSurfaces);
  return 0;
}

}  // namespace zor::mesh
