// Deep copy and transformation of whole models.
#include "mesh/ent_meshes.h"
#include "base/messages.h"

namespace zor::mesh {

namespace {

constexpr const char kCopyNoMemory[] = " Память не выделена ! (EntMeshes::operator =)";

// Sizes the target to the source's count when they differ (the given size
// operation), then copies the source's elements.
template <class A, class Size>
int CopyArray(A& to, const A& from, Size size) {
  // Sizing only on a difference lets the target reuse its block. The old elements need not survive
  // it, as all are overwritten.
  if (to.count != from.count && size(to, from.count) != 0) return 1;
  const int n = std::min(to.count, from.count);
  if (n > 0) std::memcpy(static_cast<void*>(to.data), from.data, sizeof(*from.data) * static_cast<std::size_t>(n));
  return 0;
}

// Null means either nothing to copy or no memory; CopyGrid tells the two apart by looking at the
// source again.
double* CopyLines(const double* lines, int n) {
  if (!lines || n < 1) return nullptr;
  double* out = detail::AllocBlock<double>(n);
  if (out) std::memcpy(out, lines, sizeof(double) * static_cast<std::size_t>(n));
  return out;
}

// The blocks are copied into a vector exactly as long as the source's used
// count, and the capacity says so: the destructor walks the capacity.
template <class T>
int CopyBlocks(BlockVector<T>& to, const BlockVector<T>& from) {
  // The target's pointer is overwritten without being freed, so the caller must have emptied the
  // vector. An empty source leaves the target untouched.
  if (from.Count < 1 || !from.Blocks) return 0;
  to.Blocks = detail::AllocBlock<T*>(from.Count);
  if (!to.Blocks) return 1;
  to.Capacity = to.Count = from.Count;
  // All slots are nulled before the first copy, so that after a failure partway the clean-up meets
  // only null or valid pointers.
  for (int i = 0; i < from.Count; ++i) to.Blocks[i] = nullptr;
  for (int i = 0; i < from.Count; ++i) {
    if (!from.Blocks[i]) continue;
    to.Blocks[i] = static_cast<T*>(MeshAlloc(sizeof(T)));
    if (!to.Blocks[i]) return 1;
    *to.Blocks[i] = *from.Blocks[i];
  }
  return 0;
}

void CopyTolerances(SurfaceSampler& to, const SurfaceSampler& from) {
  to.ZeroTol = from.ZeroTol;
  to.NormalTol = from.NormalTol;
  to.ParamTol = from.ParamTol;
  to.UvInset = from.UvInset;
  to.ChordTol = from.ChordTol;
  to.UvMergeTol = from.UvMergeTol;
  to.UvStep = from.UvStep;
  to.UvNearTol = from.UvNearTol;
  to.UvSnapTol = from.UvSnapTol;
  to.MergeAccuracy = from.MergeAccuracy;
  to.ChordAccuracy = from.ChordAccuracy;
  to.ChordTol10 = from.ChordTol10;
  to.ChordTol20 = from.ChordTol20;
  to.CoordEps = from.CoordEps;
  to.LengthEps = from.LengthEps;
  to.ParamEps = from.ParamEps;
  to.ParamAreaEps = from.ParamAreaEps;
}

int CopyGrid(SurfaceParamGrid& to, const SurfaceParamGrid& from) {
  to.FreeLines();
  to.UvMin = from.UvMin;
  to.UvMax = from.UvMax;
  to.BoxMin = from.BoxMin;
  to.BoxMax = from.BoxMax;
  to.KnotIntervalsU = from.KnotIntervalsU;
  to.KnotIntervalsV = from.KnotIntervalsV;
  if (CopyArray(to.KnotsU, from.KnotsU, DoubleArrayResize) || CopyArray(to.KnotsV, from.KnotsV, DoubleArrayResize) ||
      CopyArray(to.KnotLineU, from.KnotLineU, IntArrayResize) ||
      CopyArray(to.KnotLineV, from.KnotLineV, IntArrayResize))
    return 1;
  to.Entity = from.Entity;
  to.Surface = from.Surface;
  to.InMergeAccuracy = from.InMergeAccuracy;
  to.InChordAccuracy = from.InChordAccuracy;
  to.InMaxEdgeLength = from.InMaxEdgeLength;
  to.LinesU = CopyLines(from.LinesU, from.LineCountU);
  to.LinesV = CopyLines(from.LinesV, from.LineCountV);
  // Only a source that had lines makes a null copy a failure.
  if ((from.LinesU && from.LineCountU > 0 && !to.LinesU) || (from.LinesV && from.LineCountV > 0 && !to.LinesV))
    return 1;
  // The counts follow the blocks actually present, so a reader never walks a null block.
  to.LineCountU = to.LinesU ? from.LineCountU : 0;
  to.LineCountV = to.LinesV ? from.LineCountV : 0;
  return 0;
}

int CopyLoops(SurfaceMesh& to, const SurfaceMesh& from) {
  to.LoopCount = from.LoopCount;
  // The whole capacity is copied, not just LoopCount entries, and empty slots stay null, so every
  // loop keeps its position.
  if (ResetCurveVector(&to.Loops, &to.LoopCapacity, from.LoopCapacity) != 0) return 1;
  for (int i = 0; i < from.LoopCapacity && from.Loops; ++i) {
    if (!from.Loops[i]) continue;
    to.Loops[i] = MeshNew<SampledCurve>();
    if (!to.Loops[i] || SampledCurveAssign(*to.Loops[i], *from.Loops[i]) != 0) return 1;
    // Set after SampledCurveAssign, so the source's values stand whatever the assignment left in
    // these two fields.
    to.Loops[i]->LoopIndex = from.Loops[i]->LoopIndex;
    to.Loops[i]->Orientation = from.Loops[i]->Orientation;
  }
  return 0;
}

int CopyVertices(SurfaceMesh& to, const SurfaceMesh& from) {
  to.VertexCount = from.VertexCount;
  to.ExtraCount = from.ExtraCount;
  // The chain stops at the first array that fails, leaving later ones with old contents;
  // SurfaceMeshAssign then empties the mesh.
  return CopyArray(to.VertexParams, from.VertexParams, Point2ArrayResize) ||
         CopyArray(to.Vertices, from.Vertices, PointArrayResize) ||
         CopyArray(to.VertexNormals, from.VertexNormals, Float3ArrayResize) ||
         CopyArray(to.ExtraParams, from.ExtraParams, Point2ArrayResize) ||
         CopyArray(to.ExtraVertices, from.ExtraVertices, PointArrayResize) ||
         CopyArray(to.ExtraNormals, from.ExtraNormals, Float3ArrayResize);
}

// The facet vector is exactly FacetCount long and the capacity says so.
int CopyFacets(SurfaceMesh& to, const SurfaceMesh& from) {
  if (CopyArray(to.FacetNormals, from.FacetNormals, Float3ArrayResize)) return 1;
  if (ResetObjectVector(&to.Facets, &to.FacetCapacity, from.FacetCount) != 0) return 1;
  to.FacetCount = to.FacetCapacity;
  for (int f = 0; f < from.FacetCount && from.Facets; ++f) {
    const IntTripleArray* src = from.Facets[f];
    if (!src) continue;
    to.Facets[f] = MeshNew<IntTripleArray>();
    if (!to.Facets[f]) return 1;
    *to.Facets[f] = *src;
    // The assignment operator returns no status, so running out of memory shows only as a
    // differing count.
    if (to.Facets[f]->count != src->count) return 1;
  }
  return 0;
}

int CopyMesh(SurfaceMesh& to, const SurfaceMesh& from) {
  CopyTolerances(to, from);
  if (CopyGrid(to, from)) return 1;
  // The target's old topology must go before the copies below install new pointers over it.
  to.ReleaseTopology();
  to.Index = from.Index;
  if (CopyLoops(to, from) || CopyVertices(to, from) || CopyFacets(to, from)) return 1;
  if (CopyBlocks(to.TaggedBlocks, from.TaggedBlocks) || CopyBlocks(to.RecordBlocks, from.RecordBlocks)) return 1;
  if (CopyArray(to.PatchFacetStart, from.PatchFacetStart, IntArrayResize)) return 1;
  to.TriangulationMode = from.TriangulationMode;
  to.Reversed = from.Reversed;
  to.VertexNormalsOn = from.VertexNormalsOn;
  to.FacetNormalsOn = from.FacetNormalsOn;
  return 0;
}

// What a failed copy leaves: a mesh without grid, loops, vertices or facets
// that its destructor and every reader handle.
void EmptyMesh(SurfaceMesh& m) {
  m.ReleaseTopology();
  m.FreeLines();
  m.LineCountU = m.LineCountV = 0;
  m.KnotIntervalsU = m.KnotIntervalsV = 0;
  m.KnotsU.Release();
  m.KnotsV.Release();
  m.KnotLineU.Release();
  m.KnotLineV.Release();
  m.LoopCount = 0;
  m.VertexCount = 0;
  m.VertexParams.Release();
  m.Vertices.Release();
  m.VertexNormals.Release();
  m.ExtraCount = 1;
  m.ExtraParams.Release();
  m.ExtraVertices.Release();
  m.ExtraNormals.Release();
  m.FacetCount = 0;
  m.FacetNormals.Release();
  m.PatchFacetStart.Release();
}

}  // namespace

// Copying a mesh onto itself is cut short, since CopyMesh would release the very data it reads. On
// failure the mesh is emptied rather than left half copied, the message is printed and 1 is
// returned.
int SurfaceMesh::SurfaceMeshAssign(const SurfaceMesh& source) {
  if (this == &source) return 0;
  if (CopyMesh(*this, source) == 0) return 0;
  gprintf(kCopyNoMemory);
  EmptyMesh(*this);
  return 1;
}

// Copies mesh by mesh and ends with either a full copy or an empty model. No status can be
// returned, so a failure shows only in the message and the emptied model.
EntMeshes& EntMeshes::operator=(const EntMeshes& source) {
  if (this == &source) return *this;
  ReleaseMeshes();
  BoxMin = source.BoxMin;
  BoxMax = source.BoxMax;
  SparePoint = source.SparePoint;
  const int n = source.MeshCount;
  bool reported = false;
  bool copied = false;
  // One entry more than there are meshes: 3 meshes take 4 offsets.
  FacetOffsets = detail::AllocBlock<int>(n + 1);
  if (FacetOffsets) {
    for (int i = 0; i <= n; ++i) FacetOffsets[i] = source.FacetOffsets ? source.FacetOffsets[i] : 0;
    if (n < 1) return *this;
    Meshes = detail::AllocBlock<SurfaceMesh*>(n);
    copied = Meshes != nullptr;
    // The loop counts with the member itself, so ReleaseMeshes must have left MeshCount at 0.
    while (copied && MeshCount < n) {
      SurfaceMesh* m = MeshNew<SurfaceMesh>();
      if (!m) {
        copied = false;
        break;
      }
      // The mesh is stored and counted before it is filled, so MakeEmpty can free it if its copy
      // fails. The count has already moved on, hence the index MeshCount - 1 below.
      Meshes[MeshCount++] = m;
      if (source.Meshes && source.Meshes[MeshCount - 1] && m->SurfaceMeshAssign(*source.Meshes[MeshCount - 1]) != 0) {
        // SurfaceMeshAssign has already printed the message, and this flag prevents a second one.
        reported = true;
        copied = false;
      }
    }
  }
  if (copied) return *this;
  if (!reported) gprintf(kCopyNoMemory);
  MakeEmpty();
  return *this;
}

// ---- Transformation

MeshPoint& TransformPoint(MeshPoint& out, const double M[16], const MeshPoint& p) {
  // The copy lets out and p be the same point, as TransformMeshes passes them; otherwise the new x
  // would enter the sums for y and z.
  const MeshPoint q = p;
  // The matrix is stored by columns with the shift in M[12] to M[14]. An identity with M[12] = 5
  // takes (1,2,3) to (6,2,3). The fourth row is ignored, so there is no perspective division.
  out.x = M[0] * q.x + M[4] * q.y + M[8] * q.z + M[12];
  out.y = M[1] * q.x + M[5] * q.y + M[9] * q.z + M[13];
  out.z = M[2] * q.x + M[6] * q.y + M[10] * q.z + M[14];
  return out;
}

// Leaves out the shift, as a direction has no position. The length is not restored, so a scaling
// matrix scales the result too.
double* TransformDirection(double out[3], const double M[16], const float d[3]) {
  const double x = d[0], y = d[1], z = d[2];
  out[0] = M[0] * x + M[4] * y + M[8] * z;
  out[1] = M[1] * x + M[5] * y + M[9] * z;
  out[2] = static_cast<float>(M[2] * x + M[6] * y + M[10] * z);
  return out;
}

namespace {

void TransformNormals(Float3Array& normals, int n, const double M[16]) {
  if (!normals.data || n < 1) return;
  n = std::min(n, normals.count);
  for (int i = 0; i < n; ++i) {
    Float3& f = normals.data[i];
    const float d[3] = {f.x, f.y, f.z};
    double out[3];
    TransformDirection(out, M, d);
    f = Float3{static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
  }
}

}  // namespace

void EntMeshes::TransformMeshes(const double M[16]) {
  for (int i = 0; i < MeshCount && Meshes; ++i) {
    SurfaceMesh* m = Meshes[i];
    if (!m) continue;
    if (m->Vertices.data && m->VertexCount >= 1) {
      // The smaller of the stated count and the array's real length bounds the loop, so a count
      // set too high cannot run past the data.
      const int n = std::min(m->VertexCount, m->Vertices.count);
      for (int k = 0; k < n; ++k) TransformPoint(m->Vertices.data[k], M, m->Vertices.data[k]);
    }
    TransformNormals(m->VertexNormals, m->VertexCount, M);
    TransformNormals(m->FacetNormals, m->FacetCount, M);
  }
  TransformPoint(BoxMin, M, BoxMin);
  TransformPoint(BoxMax, M, BoxMax);
  TransformPoint(SparePoint, M, SparePoint);
}

}  // namespace zor::mesh
