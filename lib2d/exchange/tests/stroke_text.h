#pragma once
// A straight text for the stroke tests and the renderer they most use: a
// character is its baseline, a move to its start and a line along the
// width vector.
#include "lib2d/detail.h"
#include "lib2d/exchange/primitive_output.h"

namespace stroke_test {

inline Text2D StraightText(char* string, double width = 4, double height = 5) {
  Text2D t{};
  t.kind = kKindText;
  t.layout = 1;
  t.height = height;
  t.width = width;
  t.arc_r = -1;
  t.string = string;
  return t;
}

inline void Baseline(const Text2D*, const char*, const double w[2], const double*, double* x, double* y, int draw) {
  if (draw) {
    zor2d::PrimMoveTo(*x, *y);
    zor2d::PrimLineTo(*x + w[0], *y + w[1]);
  }
  *x += w[0];
  *y += w[1];
}

}  // namespace stroke_test
