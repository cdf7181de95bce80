#pragma once
// Hit tests on the screen images of the GDI drawing layer, in integer
// device pixels: which entity lies within the pick tolerance of a pixel,
// which ones a screen segment crosses or a screen rectangle touches, and
// where along the drawn image the hit lies.
#include "platform/gdi.h"

struct Point3d;

extern "C" {

// The pick aperture (fraction of the window width); returns the previous one.
double gks_set_pick_aperture(double aperture);
// cursor in and out: 0 starts at the lowest id, else continues after the
// image the previous search of the same kind returned.
int gks_pick_image(int* cursor, int* curve, int* face, int x, int y, double* param, int* dist2);
int gks_pick_image_by_segment(int* cursor, int x1, int y1, int x2, int y2, double* param);
int gks_pick_image_in_rect(int* cursor, int x1, int y1, int x2, int y2);
double gks_image_crossing_param(int id, int x1, int y1, int x2, int y2);
// The parameter on a cubic span of the point whose screen image lies
// nearest to the device point, or -1.
double gks_pick_bezier_span(const Point3d control[4], int x, int y);

// The geometric tests.
int gks_polyline_nearest(const POINT* pts, int n, int x, int y, int* best, double* param);
int gks_polyline_crossing(const POINT* pts, int n, int x1, int y1, int x2, int y2, double* s, double* param);
int gks_polyline_touches_rect(const POINT* pts, int n, int x1, int y1, int x2, int y2);
// The flattened span points (the caller frees them with free), or null.
POINT* gks_flatten_bezier(const POINT control[4], int* count);

}  // extern "C"

namespace zor::model {
// The squared pick tolerance in pixels².
int pick_tolerance2();
void reset_pick_for_tests();
}  // namespace zor::model
