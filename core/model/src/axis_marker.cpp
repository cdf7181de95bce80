// The axis symbol of the current view.
#include "model/axis_marker.h"

#include "model/model_services.h"
#include "model/obj3d.h"

namespace zor::model {
namespace {

// Lengths are in symbol units, 1/120 of the window width. A letter is centred at 1.4 times the
// projected arm, so a full arm of 5 has its letter 7 units from the origin.
constexpr double kAxisLength = 5;
constexpr double kLetterDistance = 1.4;
// Letter strokes, five (dx, dy) points each.
constexpr double kLetters[3][10] = {
    {-1, -1, 1, 1, 0, 0, -1, 1, 1, -1},   // X
    {0, -1, 0, 0, -1, 1, 0, 0, 1, 1},     // Y
    {-1, 1, 1, 1, 0, 0, -1, -1, 1, -1},   // Z
};

}  // namespace

std::vector<Polyline2D> axis_marker_polylines(int view, const double window[4],
                                              void (*rotate)(const double p[3], double out[3])) {
  // The unit follows the window width, so the symbol keeps its share of the window at any zoom. A
  // window 240 wide gives u = 2 and puts the origin 20 in from the low edges.
  const double u = (window[1] - window[0]) / 120;
  const double ox = window[0] + 10 * u;
  const double oy = window[2] + 10 * u;
  // The path runs X tip, origin, Y tip, origin, Z tip, so that one polyline of five points draws
  // all three arms.
  const double model[5][3] = {{kAxisLength, 0, 0}, {0, 0, 0}, {0, kAxisLength, 0}, {0, 0, 0}, {0, 0, kAxisLength}};
  Polyline2D axes{};
  for (int i = 0; i < 5; ++i) {
    double p[3] = {model[i][0], model[i][1], model[i][2]};
    double x = p[0], y = p[1];
    // View 0 keeps x and y as they are. The rotation callback is called for view 3 alone, and its
    // third coordinate is dropped.
    if (view == 1) {
      y = p[2];
    } else if (view == 2) {
      x = p[1];
      y = p[2];
    } else if (view == 3) {
      double r[3];
      rotate(p, r);
      x = r[0];
      y = r[1];
    }
    axes[2 * i] = ox + u * x;
    axes[2 * i + 1] = oy + u * y;
  }
  std::vector<Polyline2D> lines{axes};
  for (int k = 0; k < 3; ++k) {
    // An axis seen end-on projects onto the origin, and its letter is then centred there, as with
    // Z in view 0.
    const double ex = axes[4 * k], ey = axes[4 * k + 1];  // points 0, 2 and 4
    const double cx = ox + kLetterDistance * (ex - ox);
    const double cy = oy + kLetterDistance * (ey - oy);
    Polyline2D letter{};
    for (int i = 0; i < 5; ++i) {
      letter[2 * i] = cx + u * kLetters[k][2 * i];
      letter[2 * i + 1] = cy + u * kLetters[k][2 * i + 1];
    }
    lines.push_back(letter);
  }
  return lines;
}

}  // namespace zor::model

using namespace zor::model;

extern "C" void DrawAxisMarker() {
  const int view = current_view();
  double window[4];
  view_window(view, window);
  const int opengl = IsShadingOn();
  for (const Polyline2D& line : axis_marker_polylines(view, window, view_rotate_point))
    draw_view_polyline(line.data(), 5, opengl);
}
