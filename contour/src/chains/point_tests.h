#pragma once
// The element-level steps of point classification, shared by the walks
// over a whole chain and by the indexed classification (not installed).
#include <cmath>

#include "arc_distance_bound.h"
#include "contour/records.h"

// Whether (x, y) lies within ta of the element e that runs from p's point.
bool PointOnElement(double x, double y, const BCntElement* p, const BCntElement* e, double ta);

// The height at which a ray through height y crosses the monotone piece
// from height py to ny: y, stepped up by tn until it keeps tt from both ends.
// Inline: the ray count asks it for every piece at the point's height.
inline double RayHeight(double y, double py, double ny, double tt, double tn) {
  double t = y;
  while (std::fabs(ny - t) < tt || std::fabs(py - t) < tt) t += tn;
  return t;
}

// Where the horizontal line at height t meets element e between S and E
// (the part of e a monotone piece covers): true with its x in *xc.
bool ElementMeetsHeight(double Sx, double Sy, double Ex, double Ey, const BCntElement* e, double t,
                        double tt, double tn, double* xc);

// The distance from (x, y) to the element e that runs from p's point.
double ElementDistance(double x, double y, const BCntElement* p, const BCntElement* e);

// One step of the nearest-point search: the nearest point of element e
// (from p's point) replaces the answer so far when strictly nearer.
void NearerOnElement(double x, double y, const BCntElement* p, const BCntElement* e, double* dist,
                     double* px, double* py, double* pos, BCntElement** element);
