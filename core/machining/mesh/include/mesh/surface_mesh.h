#pragma once
// The triangulated mesh of one surface entity and its two base parts: the
// sampling tolerances and the parameter grid.
#include "base/export.h"
#include "mesh/sampled_curve.h"
#include "model/entity_data.h"

namespace zor::mesh {

class SurfaceSampler {
 public:
  SurfaceSampler() = default;
  SurfaceSampler(const SurfaceSampler&) = delete;
  SurfaceSampler& operator=(const SurfaceSampler&) = delete;
  virtual ~SurfaceSampler() = default;

  // Tolerances (the seventeen values a mesh copy takes over, in order).
  double ZeroTol = 1e-30;
  double NormalTol = 1e-14;
  double ParamTol = 1e-13;
  double UvInset = 1e-7;
  double ChordTol = 0.0;
  double UvMergeTol = 1e30;
  double UvStep = 0.0;
  double UvNearTol = 0.0;
  double UvSnapTol = 0.0;
  double MergeAccuracy = 0.0;
  double ChordAccuracy = 0.0;
  double ChordTol10 = 0.0;
  double ChordTol20 = 0.0;
  double CoordEps = 0.0;
  double LengthEps = 0.0;
  double ParamEps = 0.0;
  double ParamAreaEps = 0.0;
  // The knot patch being processed.
  int PatchIndexU = 0, PatchIndexV = 0;
  double PatchU0 = 0.0, PatchU1 = 0.0, PatchV0 = 0.0, PatchV1 = 0.0;
  // Probe-cell state of the grid walk.
  int TryCount = 0;
  int Continuation = 0;
  int WalkFlags[2] = {0, 0};
  double RatioU = 0.0, RatioV = 0.0;
  double ScratchDist[2] = {0.0, 0.0};
  double CellU0 = 0.0, CellU1 = 0.0, CellDu = 0.0, CellV0 = 0.0, CellV1 = 0.0, CellDv = 0.0;
  double WalkStart = 0.0, Twist = 0.0, SagU = 0.0, SagV = 0.0;
  MeshPoint SamplePoints[24] = {};
};

class SurfaceParamGrid : public SurfaceSampler {
 public:
  SurfaceParamGrid() = default;
  ~SurfaceParamGrid() override;
  void FreeLines();

  // Lays iso-parameter lines over the entity's parameter range so that the
  // cells between them stay within the chord accuracy b (and the edge
  // length c when c > 0), with every crease knot a line. 0 (also for a
  // degenerate range: no lines), 1 out of memory, 3 the probe walk
  // collapsed, -1 Esc.
  int BuildParamGrid(Obj3D* entity, double a, double b, double c);
  // The knots of both directions, clipped to the range; UvMin/UvMax
  // narrowed to them. 0, or 1 when out of memory.
  int FindKnotLines();
  // Keeps only the knots across which the normal jumps (direction 0 = u).
  int KeepCreaseKnots(int direction, DoubleArray& knots, int* last);

  Point2 UvMin{0.0, 0.0}, UvMax{0.0, 0.0};
  MeshPoint BoxMin{0.0, 0.0, 0.0}, BoxMax{0.0, 0.0, 0.0};
  int KnotIntervalsU = 0, KnotIntervalsV = 0;
  DoubleArray KnotsU, KnotsV;
  IntArray KnotLineU, KnotLineV;
  int LineCountU = 0, LineCountV = 0;
  double* LinesU = nullptr;
  double* LinesV = nullptr;
  Obj3D* Entity = nullptr;
  const SurfaceData* Surface = nullptr;
  double InMergeAccuracy = 0.0, InChordAccuracy = 0.0, InMaxEdgeLength = 0.0;
};

// A record of the second block vector (the cut's crossing records).
struct MeshRecord88 {
  double values[11];
};

// A vector of malloc'd blocks: Count slots in use, Capacity allocated.
template <class T>
struct BlockVector {
  T** Blocks = nullptr;
  int Count = 0;
  int Capacity = 0;
};

struct SegmentHit {
  int status = 0;  // 0 none, 1 crossing, 2 overlap or touching
  int side = 0;
  Point2 X{0.0, 0.0};
  double t = 0.0;  // along A-B (both along the same segment for overlaps)
  double s = 0.0;
};

class ZOR3D_API SurfaceMesh : public SurfaceParamGrid {
 public:
  SurfaceMesh();
  ~SurfaceMesh() override;

  // Deep copy of another mesh: 0, or 1 when out of memory (the message is
  // shown and this mesh is left empty but valid).
  int SurfaceMeshAssign(const SurfaceMesh& source);
  // Releases facets, loops, blocks and cache.
  void ReleaseTopology();

  // Parameter points of a facet's vertices into pts (resized, dropping,
  // when the facet has more vertices); writes the vertex count. 1 when the
  // resize fails.
  int FacetParamPoints(int facet, Point2Array& pts, int* n) const;

  // Parameter-plane predicates with this mesh's tolerances.
  int PolygonOrientation(int count, const Point2Array& pts) const;
  SegmentHit SegmentIntersect2D(const Point2& A, const Point2& B, const Point2& C, const Point2& D) const;
  SegmentHit SegmentCrossing(const Point2& A, const Point2& B, const Point2& C, const Point2& D) const;
  // 0 ready; -2 too small (skip the loop); 2 no loop given.
  int PrepareTrimLoop(SampledCurve* loop) const;

  // One quadrilateral facet per grid cell, linked to its neighbours, with
  // PatchFacetStart. 0 (also without a grid), 1 out of memory.
  int BuildGridCells(int facetNormalsOn, int vertexNormalsOn);
  // Worst facet deviation from the surface in percent of the chord
  // accuracy, its facet, and the share of facets in four bands.
  void FacetDeviationReport(int mode, double* worstPercent, int* worstFacet, double histogram[4]);

  // The plan section lines of the plane at height z through the facets,
  // appended to the heap array of lines (one entry longer per line) with
  // their orientation flags (-1 the model above lies right of the line, 0
  // undecided). 0; 1 out of memory (the lines made before stay).
  int Calc_Z_Lines(double z, int* lineCount, Point2Array*** lines, IntArray* flags);
  // Every facet sharing the vertex at corner k of the facet, with the
  // boundary codes met (and each facet's corner number). 0; 1 out of memory.
  int FacetsAroundCorner(int corner, int facet, int* count, IntArray* list) const;
  int FacetsAroundCornerWithIndex(int corner, int facet, int* count, IntArray* facets, IntArray* corners) const;
  // The facets with a vertex within tol of p, reached from facet through
  // such vertices. 0; 1 out of memory.
  int FacetsAtPoint(double* tol, MeshPoint* p, int facet, int* count, IntArray* list) const;
  // The point and vertex normal (zero without vertex normals) of a facet's
  // corner. 0; 2 facet out of range; 3 corner out of range.
  int FacetCornerPoint(int* corner, int* facet, MeshPoint* point, MeshPoint* normal) const;
  // The facet corners where the vertex normals of neighbouring facets
  // differ by 0.05 or more in a component. 0; 1 out of memory.
  int FindNormalBreaks(int* count, IntArray* facets, IntArray* corners) const;

  // Cuts the mesh by a prepared trimming loop: 0; 1 out of memory; -1 Esc;
  // 2 a hole in one facet without a bridge; 5, 6, 7 unpaired crossings.
  int CutMeshByLoop(const SampledCurve& loop);
  // The first broken link: 0 when every link holds, else 1 and the facet
  // and edge.
  int FindFacetLinkFault(int* facet, int* edge) const;
  // The link check of the mesh code's interface: shows message (gprintf)
  // at the first broken link; always 0.
  int CheckFacetLinks(const char* message) const;

  // The facet kernels: every facet split into convex polygons (mode 1), or
  // into triangles (modes 2 and 3). 0; 1 out of memory; -1 Esc; 2 no
  // surface normal for a facet. On failure the mesh is to be discarded.
  int MakeFacetsConvex(int mode);
  int TriangulateFacets(int mode);

  // The stages of the triangulation around the kernels: 0, or 1 when out
  // of memory.
  // Keeps only the vertices facets use, in order of first use; the extra
  // vertices become ordinary ones.
  int CompactVertices();
  // 3D points of the vertices, the extra vertices and the loop points.
  int EvaluateVertices();
  int EvaluateExtraVertices();
  int EvaluateLoopPoints();
  // BoxMin/BoxMax become the box of the facets (+-1e30 without facets).
  int ComputeMeshBox();
  // One unit normal per facet (the surface normal for degenerate facets).
  int ComputeFacetNormals();
  // Turns the mesh over: Reversed toggles, normals negated, facets kept.
  void FlipSurfaceMesh();

  int Index = -1;
  int LoopCount = 0;
  int LoopCapacity = 0;
  SampledCurve** Loops = nullptr;
  int VertexCount = 0;
  Point2Array VertexParams;
  PointArray Vertices;
  int VertexNormalsOn = 0;
  Float3Array VertexNormals;
  int ExtraCount = 1;  // entry 0 is a dummy
  Point2Array ExtraParams;
  PointArray ExtraVertices;
  Float3Array ExtraNormals;
  int FacetCount = 0;
  int FacetCapacity = 0;
  IntTripleArray** Facets = nullptr;
  int FacetNormalsOn = 0;
  Float3Array FacetNormals;
  BlockVector<TaggedPoint2> TaggedBlocks;
  BlockVector<MeshRecord88> RecordBlocks;
  IntArray PatchFacetStart;
  int TriangulationMode = 0;
  int Reversed = 0;
  // The section cache of Calc_Z_Lines: a byte per facet (sized for
  // ZLineVisitedCount facets) and the generation that marks a facet
  // visited in the running call.
  unsigned char* ZLineVisited = nullptr;
  int ZLineVisitedCount = 0;
  int ZLineGeneration = 0;
};

}  // namespace zor::mesh
