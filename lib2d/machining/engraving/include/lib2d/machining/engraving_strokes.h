#pragma once
// The strokes of an engraved text as records of the text toolpath that is
// open for writing: a move goes through the safe levels, lines and arcs
// become coded points at the working level, and curves are first cut into
// lines and arcs within the 2D tolerance.
//
// The stroke state belongs to the engraving command: the level of the next
// move (0 travels at the first safe level, 1 at the second), the switch that
// keeps the last point where it is, and the last point itself.
struct SplineData2D;

namespace zor2d {

struct EngraveStrokeState {
  int level = 0;
  int keepLast = 0;
  double lastX = 0, lastY = 0;
  // Set when a curve could not be cut into lines and arcs (its work arrays
  // could not be allocated, or the approximation gave up): the toolpath
  // lacks a stroke and must not be taken for a finished one.
  int failed = 0;
};
EngraveStrokeState& engrave_stroke_state();

void EngraveMoveTo(double x, double y);
void EngraveLineTo(double x, double y);
// An arc through its middle point (mx, my) to (x, y).
void EngraveArcTo(double mx, double my, double x, double y);
// 1 written, 0 when the curve failed (message 201 shown, state marked).
int EngraveSpline(const SplineData2D& spline);
// The composite cubic of the control arrays over the parameters 0 to 1.
int EngraveBezier(const double* xs, const double* ys);

}  // namespace zor2d
