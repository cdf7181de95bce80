#pragma once
// Continuation of a cubic Bezier segment beyond its end point: by a length
// (carrying on the end tangent and the bending of the last two hull legs),
// or towards a point (keeping the end tangent direction).
#include "kernel/gibezseg.h"

void giExtendBezSeg(const giBezSeg& src, giBezSeg& out, double len);
void giExtendBezSegToPoint(const giBezSeg& src, giBezSeg& out, const Vector3& p);

// The same on plain coordinate arrays of the four hull points.
void giExtendBezSegXYZ(const double x[4], const double y[4], const double z[4], double len,
                       double ox[4], double oy[4], double oz[4]);
void giExtendBezSegXY(const double x[4], const double y[4], double len, double ox[4],
                      double oy[4]);
void giExtendBezSegToPointXY(const double x[4], const double y[4], double px, double py,
                             double ox[4], double oy[4]);
