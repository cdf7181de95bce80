#pragma once
// Fitting of the model's spline entities: new polyline or spline entities
// within a tolerance of a spline, and spline point rows refitted with given
// tangents. The new entities are on the pending list, not committed.
#include "kernel/vector3.h"

struct Obj3D;

extern "C" {
// New polyline entity within tol of the spline; NULL on failure.
Obj3D* giFitSplineWithPolyline(Obj3D* spline, double tol);
// New spline entity within tol of the spline, one span per fitted piece;
// NULL on failure or when the user pressed Esc.
Obj3D* giFitSplineWithSpline(Obj3D* spline, double tol);
}

// Every entity's points (all entities alike, at least 5 points) fitted with
// the tangents of its row, all with the same segmentation; results[i]
// receives the new spline for entity i, or NULL (every result NULL when an
// entry is missing or does not match the first).
void giFitSplinesWithTangents(Obj3D* const* splines, const Vector3* const* tangents, int n, double tol,
                              Obj3D** results);
