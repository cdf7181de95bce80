#pragma once
// A line or arc given by its start point and an element (not installed):
// the temporary curves of the corner constructions and the distance checks.
#include "contour/records.h"

struct OffsetCurve {
  double sx, sy;
  BCntElement e;
  bool IsArc() const { return e.arcDir != 0; }
};

inline OffsetCurve LineCurve(double sx, double sy, double ex, double ey) {
  OffsetCurve c{};
  c.sx = sx;
  c.sy = sy;
  c.e.x = ex;
  c.e.y = ey;
  c.e.kind = 1;
  return c;
}

inline OffsetCurve ArcCurve(double sx, double sy, double ex, double ey, double cx, double cy,
                            double r, int dir) {
  OffsetCurve c = LineCurve(sx, sy, ex, ey);
  c.e.kind = 2;
  c.e.arcDir = dir;
  c.e.cx = cx;
  c.e.cy = cy;
  c.e.radius = r;
  return c;
}
