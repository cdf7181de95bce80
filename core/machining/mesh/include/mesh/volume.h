#pragma once
// The volume and the first and second moments of a solid bounded by
// surfaces and shells: the chosen entities are triangulated, the triangles
// go through a work file, and vertical lines through the centres of a
// square grid of cells are cut with them; the stretches between pairs of
// crossings (the last one closed by the plane z = 0 when their number is
// odd) are summed.
#include <cstdio>

#include "mesh/mesh_point.h"

extern "C" {

// Results in this order: V, Sx, Sy, Sz, Sxx, Sxy, Sxz, Syy, Syz, Szz.
// CalcVolume lets the user choose the entities; 1 when the volume was
// computed, 0 when nothing was chosen, the meshes could not be built (or
// left surfaces out) or the calculation failed (each says why).
int CalcVolume(double step, double* v, double* sx, double* sy, double* sz, double* sxx, double* sxy, double* sxz,
               double* syy, double* syz, double* szz);
// The calculation over a work file of triangle records (9 doubles each):
// 1 done, 0 failed (results 0).
int VolumeCalculation(double step, double* v, double* sx, double* sy, double* sz, double* sxx, double* sxy,
                      double* sxz, double* syy, double* syz, double* szz, const char* work_file);
// The measuring command: CalcVolume at the working tolerance, the ten
// values rounded to it and shown in table 446. Always 0 (nothing to repeat).
int MeasureVolume();

}  // extern "C"

namespace zor::mesh {

// 1 when three vertices were read.
int ReadTriangleRecord(MeshPoint t[3], std::FILE* file);
// Sorts index[lo..hi] so that the values they name ascend.
void SortIndexByValue(const double* values, int lo, int hi, int* index);
// Cells per side of the grid: the integer part of 1 / step, 2 to 1000,
// whatever the part's extent.
int VolumeGridCells(double step);

}  // namespace zor::mesh
