#pragma once
// Conversions between the model's spline entities (3k + 1 Bezier control
// points, span j from point 3j to 3j + 3, parameter in span units) and
// Bezier composites with the default parametrization, which describe the
// same curve with the same parameter.
#include <vector>

#include "kernel/gicombez.h"

struct Obj3D;

// The control points of a spline entity; empty (reported) for no entity,
// an entity that is not a spline, or one without points.
std::vector<Vector3> giSplinePoints(Obj3D* spline);
// New spline entity on the pending list with the composite's control
// points; NULL for a composite without pieces ("Empty bezier") or when the
// entity cannot be made.
Obj3D* giMakeSplineEntity(const giCompBez* curve);
