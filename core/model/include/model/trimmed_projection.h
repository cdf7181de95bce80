#pragma once
// The point of a surface, restricted to its trimmed region, nearest to a
// point in space: a multi-start Newton projection seeded from a coarse grid
// of the parameter rectangle; for a trimmed surface the feet inside the
// region compete with the nearest points of the loops that the other feet
// violate. A complete operation of the geometry layer; the commands project
// through the projection engine (point_projection.h) instead.
//
// While it runs, a global tolerance below 1e-5 reads 1e-5; tolSq is its
// square.
#include "model/entity_data.h"

extern "C" {

// A start or result of the multi-start projection.
struct UVStart {
  double u, v, d2;
};

// The feet of converged starts, kept when the caller asks for them.
struct ProjectionFeet {
  int count = 0, capacity = 0;
  UVStart* feet = nullptr;  // model_malloc'ed; freed with FreeProjectionFeet
  Point3d* points = nullptr;
};
void FreeProjectionFeet(ProjectionFeet* feet);

// Newton starts from (u, v) (use_table 0) or from each of `starts` table
// entries. Codes: 0 a start came within tolSq / 4 (inside the trimmed
// region when trim_check is set), (u, v, *dSq) written; 2 a start
// converged (the single one, or the nearest of the table's); -3 a start
// stopped on a vanishing determinant before any converged; 1 none
// converged (nothing written); -1 Esc, or no memory for the feet.
int ProjectPointMultiStart(const SurfaceData* s, const double P[3], double* u, double* v, int use_table, double* dSq,
                           const UVStart* table, int starts, int trim_check, ProjectionFeet* feet);

// The grid search (grid nonzero: the 48 x 48 interior points of a 50 x 50
// grid, those of cells outside the trimmed region left out, and up to
// seven separated minima as starts; grid 0: only the given (u, v)). mode 1
// ignores the trimming loops. Codes: 0 within the tolerance, or a
// converged foot of an untrimmed surface; 2 a foot inside the trimmed
// region; 1 a point of a loop that a foot violates; else the outer loop's
// point with that search's code; -1 Esc or no memory; -2 bad arguments, a
// start outside the rectangle with grid 0, or a violated loop without
// points. (u, v) hold the point for the codes 0, 1, 2 (and the outer loop's
// codes above 0); for other codes the caller must not rely on them.
int ProjectPointToTrimmedSurfaceGrid(const SurfaceData* s, const double P[3], double* u, double* v, int grid,
                                     int mode);

}  // extern "C"
