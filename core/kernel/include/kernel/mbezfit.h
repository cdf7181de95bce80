#pragma once
// Fitting of an ordered point list by a chain of cubic Bezier segments
// within a distance tolerance, keeping the list's sharp corners (turns
// whose unit directions have a dot product below 0.9).
#include <vector>

#include "base/export.h"
#include "kernel/vector3.h"

struct Obj3D;

// The control points of the fitted segments, four per segment (P0..P3),
// consecutive segments sharing their joint (held twice).
std::vector<Vector3> mBezFitPointList(const std::vector<Vector3>& points, double tolerance);

// The same on coordinate arrays: coordinates holds the x, y and z arrays of
// n points; *result receives a malloc'ed array of three malloc'ed arrays of
// *count output points (a multiple of 4; 0 and NULL when nothing was
// fitted). The caller frees the three arrays and the array holding them.
ZOR3D_API void mBezFitPoints(const double* const coordinates[3], int n, double tolerance, double*** result,
                   int* count);

// New spline entity on the pending list fitting the entity's points within
// tolerance; NULL for no entity, a negative tolerance, fewer than two
// distinct points or exhausted memory. The entity itself is only read.
Obj3D* mBezFitEntity(Obj3D* entity, double tolerance);
