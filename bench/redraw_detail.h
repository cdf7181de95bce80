#pragma once
// The detail the redraw benchmarks draw: elements lines, arcs and splines
// in turn on a grid of 100 columns, 10 units apart.
#include "lib2d/create2d.h"

namespace zorbench {

inline void fill_redraw_detail(int elements) {
  for (int i = 0; i < elements; ++i) {
    const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
    switch (i % 3) {
      case 0: create_line_nodraw(x, y, x + 8, y + 6); break;
      case 1: create_arc_nodraw(x + 8, y, x + 4, y + 4, x, y, x + 4, y, 4); break;
      default: {
        const double xs[7] = {x, x + 2, x + 3, x + 4, x + 5, x + 6, x + 8};
        const double ys[7] = {y, y + 6, y + 6, y + 3, y, y, y + 5};
        create_spline_nodraw(7, xs, ys);
        break;
      }
    }
  }
}

}  // namespace zorbench
