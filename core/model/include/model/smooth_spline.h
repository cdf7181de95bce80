#pragma once
// Smooth splines through points: the knots (every third control point) are
// given; the inner control points of every span are laid on tangents
// estimated from the chords around each knot (a three-dimensional Akima
// weighting), so that neighbouring spans meet with a common tangent.
#include "model/entity_data.h"

extern "C" {
// t0 and t1 are the start and end tangents; a zero vector means none given.
// The length of a given tangent matters: the first inner control point
// lies at 0.333333334 * t0 from the first knot.
void bezier_spline_through_points(Point3d t0, Point3d t1, CurveRecord* curve);
}
