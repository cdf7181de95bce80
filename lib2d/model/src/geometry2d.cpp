#include "lib2d/geometry2d.h"

#include <cmath>

namespace {
constexpr double kEps = 1.1920929e-7;
}

double Hypot2D(double dx, double dy) {
  if (std::fabs(dx) + std::fabs(dy) <= kEps) return 0;
  return std::sqrt(dx * dx + dy * dy);
}

double Hypot2DSquared(double dx, double dy) {
  if (std::fabs(dx) + std::fabs(dy) <= kEps) return 0;
  return dx * dx + dy * dy;
}

void pl(double x1, double y1, double x2, double y2, double px, double py, double* x, double* y) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len2 = dx * dx + dy * dy;
  if (len2 < kEps) {
    *x = x1;
    *y = y1;
    return;
  }
  const double t = ((px - x1) * dx + (py - y1) * dy) / len2;
  *x = x1 + t * dx;
  *y = y1 + t * dy;
}

void dug(double x1, double y1, double x2, double y2, double x3, double y3,
         double* cx, double* cy, double* r, int* direction, int* collinear) {
  const double d = (y2 - y1) * (x3 - x2) - (y3 - y2) * (x2 - x1);
  if (std::fabs(d) < kEps) {
    *collinear = 1;
    return;
  }
  *collinear = 0;
  const double t = ((x2 - x1) * (x2 + x1) + (y2 - y1) * (y2 + y1)) / 2;
  const double l = ((x3 - x2) * (x3 + x2) + (y3 - y2) * (y3 + y2)) / 2;
  *cx = -((y3 - y2) * t - (y2 - y1) * l) / d;
  *cy = ((x3 - x2) * t - (x2 - x1) * l) / d;
  *r = Hypot2D(x1 - *cx, y1 - *cy);
  *direction = d < 0 ? 1 : -1;
}
