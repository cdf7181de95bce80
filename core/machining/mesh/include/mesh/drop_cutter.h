#pragma once
// The drop-cutter over the prepared global model: standing at (x, y), the
// lowest tip height at which the active cutter profile touches a facet's
// face, edges or vertices, found through the cell grid. Valid between
// PrepareEntMeshes and Clear_EntMeshes_All; one query at a time.
#include "base/export.h"
#include "mesh/machining_state.h"
#include "mesh/plan_geometry.h"

namespace zor::mesh {

// Contact codes of the per-facet computation.
enum ContactCode : int { kContactNone = -1, kContactBoundary = 0, kContactInside = 1 };

// Tip height at (x, y), allowance included and never below LowestResult.
// status 1 a facet was touched, 0 none (FloorZ + Allowance), -1 Esc (the
// height is FloorZ).
ZOR3D_API double DropCutterZ(int* status, double x, double y);

// The same for the rest machining's main cutter, without Esc: status 0 or
// 1, the contact point (x, y, FloorZ when nothing was touched) and the
// mesh and facet of the best contact (-1 when none).
double DropCutterZPrev(double x, double y, int* status, MeshPoint* contact, int* mesh, int* facet);

// The highest tip height at which the cutter at q touches the planar
// polygon V of k vertices with the unit upward normal n: code 1 inside the
// face, 0 on its boundary, an edge or a vertex, -1 none (height V[0].z).
// q.z is overwritten with V[0].z.
void TriangleContactZ(int* code, double* height, MeshPoint& q, MeshPoint* contact, const MeshPoint& n,
                      const MeshPoint* V, int k);
// The contact with the plane through P of normal n at the profile point
// whose normal matches: code 1, or -1 for a vertical plane.
void FaceContactZ(int* code, double* height, const MeshPoint& q, MeshPoint* contact, const MeshPoint& P,
                  MeshPoint n);
// The highest contact with the segment AB where it lies under the cutter:
// code 1 with the point of the segment touched, or -1.
void EdgeContactZ(int* code, double* height, const MeshPoint& q, MeshPoint* contact, MeshPoint A, MeshPoint B);
// The contact with one vertex: code 1 within the cutter's radius, else -1.
void VertexContactZ(int* code, double* height, const MeshPoint& q, MeshPoint* contact, const MeshPoint& V);

// 0 when an edge contact at (x, y, z) lies on a boundary side of facet f
// of mesh m next to the model's outline (the cutter would roll over the
// model's edge), else 1.
int BoundaryContactCheck(int mesh, int facet, double x, double y, double z);

}  // namespace zor::mesh
