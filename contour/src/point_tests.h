#pragma once
// The element-level steps of point classification, shared by the walks
// over a whole chain and by the indexed classification (not installed).
#include "contour/records.h"

// Whether (x, y) lies within ta of the element e that runs from p's point.
bool PointOnElement(double x, double y, const BCntElement* p, const BCntElement* e, double ta);

// The height at which a ray through height y crosses the monotone piece
// from height py to ny: y, stepped up by tn until it keeps tt from both ends.
double RayHeight(double y, double py, double ny, double tt, double tn);

// Where the horizontal line at height t meets element e between S and E
// (the part of e a monotone piece covers): true with its x in *xc.
bool ElementMeetsHeight(double Sx, double Sy, double Ex, double Ey, const BCntElement* e, double t,
                        double tt, double tn, double* xc);
