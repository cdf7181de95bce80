#pragma once
// The triangulated model of a list of entities: one SurfaceMesh per surface,
// the running facet offsets and the merged box.
#include "mesh/surface_mesh.h"

namespace zor::mesh {

class EntMeshes {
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
};

// Matrices are 16 doubles, column-major: x' = M0 x + M4 y + M8 z + M12.
MeshPoint& TransformPoint(MeshPoint& out, const double M[16], const MeshPoint& p);
// A direction (no translation), computed in doubles; the third component is
// rounded to single precision as the normals that receive it are floats.
double* TransformDirection(double out[3], const double M[16], const float d[3]);

}  // namespace zor::mesh
