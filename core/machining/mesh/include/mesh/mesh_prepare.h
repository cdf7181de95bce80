#pragma once
// Preparing the global model for a mesh-based 3D strategy run, and the
// steps it is made of: the job and the effective cutter, the surfaces'
// box, the triangulation, the cell grid with the facet tables and the
// cutter profile, and the model's outline. Clear_EntMeshes_All
// (machining_state.h) undoes all of it at the end of the run.
#include "base/export.h"
#include "mesh/machining_state.h"

namespace zor::mesh {

// Triangulates the surfaces and shells of the list into the global model
// and sets it up for the strategy's cutter (Cutter of the state). 1 when
// the model is ready, 0 on failure (whatever was built stays until
// Clear_EntMeshes_All).
int PrepareEntMeshes(double accuracy, double allowance, MeshPoint boxMin, MeshPoint boxMax, int passOption,
                     EntListNode* entities);

// Steps 1 to 3: the setting "Sys/Mill3D/bRound", the job and the effective
// cutter (diameter and length at least 0.1, the corner radius within
// [0.02 accuracy, half the diameter]) and the cell size.
ZOR3D_API void SetMachiningJob(double accuracy, double allowance, MeshPoint boxMin, MeshPoint boxMax, int passOption);

// Step 4: the box of the list's surfaces and shell members, from their
// extents; the start values (+-1e12) when there are none.
void SurfacesBox(EntListNode* entities, MeshPoint* boxMin, MeshPoint* boxMax);

// Steps 6 to 8 on the meshes of the global model: the model bottom, the
// cell grid over the surfaces' box and the cutter with its facet tables.
// 1, or 0 when out of memory (the partial grid is freed).
ZOR3D_API int GridAndCutter(const MeshPoint& boxMin, const MeshPoint& boxMax);

// Lays the cell grid over the box: every facet of the global model in each
// cell its plan box overlaps, each cell ordered by facet top (highest
// first), and the facets' centroids. 1, or 0 when out of memory (nothing
// of the grid is left).
int BuildCellGrid(MeshPoint boxMin, MeshPoint boxMax, MeshPoint* origin, MeshPoint* far, double cellSize,
                  int* columns, int* rows);

// Step 9: the model's outline for the boundary test of edge contacts. 1
// when the outline is in place or not available (OutlineCurve stays null),
// 0 when building it failed.
int BuildModelOutline(double strategyDiameter);

}  // namespace zor::mesh
