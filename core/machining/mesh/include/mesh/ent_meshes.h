#pragma once
// The triangulated model of a list of entities: one SurfaceMesh per surface,
// the running facet offsets and the merged box.
#include "base/export.h"
#include "mesh/surface_mesh.h"
#include "model/ent_list.h"

namespace zor::mesh {

class ZLevelLine;

class ZOR3D_API EntMeshes {
 public:
  // FacetOffsets = {0}; a failed allocation is reported and leaves it null.
  EntMeshes();
  virtual ~EntMeshes();
  EntMeshes(const EntMeshes&) = delete;
  // Deep copy. Out of memory is reported and leaves this an empty model.
  EntMeshes& operator=(const EntMeshes& source);

  // Moves vertices and the model's points by the matrix; turns vertex and
  // facet normals as directions (not renormalised). Extra vertices and
  // parameters stay.
  void TransformMeshes(const double M[16]);

  // Adds the mesh of one surface entity: its parameter grid and its cells.
  // 0; 1 out of memory; else the grid's or the cells' failure (the mesh
  // then stays in Meshes[MeshCount] uncounted).
  int AppendSurfaceMesh(Obj3D* entity, int facetNormalsOn, int vertexNormalsOn, double mergeAccuracy,
                        double chordAccuracy, double maxEdgeLength);

  // Triangulates the surfaces and shells of a list (shells member by
  // member) into new meshes appended here: kernelMode 1 convex facets, 2
  // or 3 triangles; mode 0 facet normals, 1 vertex normals, 2 both. 0 (also
  // when surfaces failed: see FailedSurfaces), -1 cancelled, 1 out of
  // memory; after -1 and 1 the model is empty and the message shown.
  int TriangulateEntities(int showProgress, EntListNode* entities, int kernelMode, int mode, int keepParams,
                          double mergeAccuracy, double chordAccuracy, double maxEdgeLength);
  // Mesh i cut by one more trimming loop (a too small loop is skipped).
  int AddTrimLoop(int i, SampledCurve* loop);
  // Mesh i split by the facet kernel of kernelMode.
  int SplitMeshFacets(int i, int kernelMode);
  // The model's box takes in mesh i's.
  void ExtendModelBox(int i);
  int EvaluateMeshPoints(int i);
  void FlipMeshAt(int i);
  // The empty model (the failure path of the triangulation, no message
  // number).
  void EntMeshesClear();

  // The section of the model by the plane at height z straight off the
  // facets: the pieces of every mesh joined into closed lines of straight
  // and circular elements, put in front of *result (*count their number).
  // 0; 1 out of memory. A model without meshes has no lines.
  int MeshZLevelLines(double z, int* count, ZLevelLine** result);

  // Deletes every mesh and frees FacetOffsets (all null afterwards).
  void ReleaseMeshes();
  // ReleaseMeshes, then the empty state: FacetOffsets = {0}, points zero.
  // 1 when FacetOffsets could not be allocated.
  int MakeEmpty();

  int MeshCount = 0;
  SurfaceMesh** Meshes = nullptr;
  int* FacetOffsets = nullptr;  // MeshCount + 1 prefix sums of FacetCount
  MeshPoint BoxMin{0.0, 0.0, 0.0};
  MeshPoint BoxMax{0.0, 0.0, 0.0};
  MeshPoint SparePoint{0.0, 0.0, 0.0};
  // Surfaces the last triangulation left empty because a stage failed on
  // them, and the last such stage code: a caller that needs the whole model
  // (machining, volumes) checks these rather than trusting result 0.
  int FailedSurfaces = 0;
  int LastFailure = 0;
};

// Matrices are 16 doubles, column-major: x' = M0 x + M4 y + M8 z + M12.
MeshPoint& TransformPoint(MeshPoint& out, const double M[16], const MeshPoint& p);
// A direction (no translation), computed in doubles; the third component is
// rounded to single precision as the normals that receive it are floats.
double* TransformDirection(double out[3], const double M[16], const float d[3]);

}  // namespace zor::mesh
