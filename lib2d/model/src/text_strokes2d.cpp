// The strokes of a glyph placed in the drawing and sent to their output
// mode: new contours (0), the screen (1, -1), the toolpath (2), the
// picking distance search (3) or the drawing output device (4).
#include <cmath>
#include <cstdlib>

#include "font_data.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/curve_hooks2d.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick_measures2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/messages2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr int kMissingGlyph = 521;

// State of one session. Index 0 of the two-element arrays serves stroke fonts and index 1 TrueType
// fonts.
struct StrokeContext {
  TextStrokeOutput outputs[5];  // by mode 0..4; 0 and 3 stay empty
  TextMeasure2D measure[2];
  double contour_height[2] = {0, 0};
};
StrokeContext& ctx() { return session_context2d().parts.get<StrokeContext>(); }

// Negative modes share the screen's output. Modes above 4 get slot 0, whose empty functions make
// the strokes go nowhere.
const TextStrokeOutput& output(int mode) { return ctx().outputs[mode < 0 ? 1 : mode > 4 ? 0 : mode]; }

}  // namespace

CurveHooks2D& curve_hooks2d() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<CurveHooks2D>();
}

// Other modes are ignored; this keeps slots 0 and 3 empty, as output relies on.
void set_text_stroke_output(int mode, const TextStrokeOutput& out) {
  if (mode == 1 || mode == 2 || mode == 4) ctx().outputs[mode] = out;
}

const TextStrokeOutput& text_stroke_output(int mode) { return output(mode); }

TextMeasure2D& text_measure(int kind) { return ctx().measure[kind ? 1 : 0]; }
double stroke_contour_height(int kind) { return ctx().contour_height[kind ? 1 : 0]; }
void set_stroke_contour_height(int kind, double height) { ctx().contour_height[kind ? 1 : 0] = height; }

// Stands in for a glyph the font lacks: an empty box on the screen or in picking, a full cell in a
// measurement. A negative colour returns before the pen moves; in the other cases it moves by the
// whole advance vector.
void missing_glyph(const CharCall2D& c, int kind, int code, bool box) {
  if (c.colour < 0) return;
  int mode = c.mode;
  // The reporting mode gives its message once here and then goes on as the plain screen mode.
  if (mode == kStrokeScreenReport) {
    if (box) error_message2d(kMissingGlyph, code);
    mode = kStrokeScreen;
  }
  TextMeasure2D& m = text_measure(kind);
  const double x = *c.x, y = *c.y;
  if (mode == kStrokeScreen || mode == kStrokePick) {
    if (m.on) {
      m.widen(Hypot2D(c.ux, c.uy));
      m.length += Hypot2D(c.ax, c.ay);
    } else if (box) {
      // The first corner is repeated at the end, so four steps from point to point close the box.
      const double xs[5] = {x, x + c.ax, x + c.ax + c.ux, x + c.ux, x};
      const double ys[5] = {y, y + c.ay, y + c.ay + c.uy, y + c.uy, y};
      for (int i = 0; i < 4; ++i) {
        if (mode == kStrokePick) {
          test_segment_near(xs[i], ys[i], xs[i + 1], ys[i + 1]);
        } else if (auto line = output(kStrokeScreen).line) {
          line(c.colour, xs[i], ys[i], xs[i + 1], ys[i + 1]);
        }
      }
    }
  }
  *c.x = x + c.ax;
  *c.y = y + c.ay;
}

// ---- GlyphStrokes2D ----

GlyphStrokes2D::GlyphStrokes2D(const CharCall2D& c, double grid, TextMeasure2D* measure, double contour_height)
    : mode_(c.mode == kStrokeScreenReport ? kStrokeScreen : c.mode),
      colour_(c.colour),
      out_(&output(mode_)),
      x0_(*c.x),
      y0_(*c.y),
      ax_(c.ax / grid),
      ay_(c.ay / grid),
      ux_(c.ux / grid),
      uy_(c.uy / grid),
      measure_(measure),
      contour_height_(contour_height) {
  // The vectors were divided by the grid, so design coordinates multiply them directly; the grid
  // must not be 0, which stroke_render checks. Until the first move the pen stands at the glyph's
  // origin.
  qx_ = x0_, qy_ = y0_;
  up_length_ = Hypot2D(ux_, uy_);
  // Width and height 10 without slant pass the test below. Width 8 gives a ratio of 1.25 and
  // fails, since circles then become ellipses. Mirroring passes, because the cosine is taken
  // without its sign.
  const double la = Hypot2D(ax_, ay_);
  // Arcs stay arcs only under a placement that keeps angles and lengths.
  conformal_ = la > 0 && up_length_ > 0 && std::fabs(ax_ * ux_ + ay_ * uy_) / (la * up_length_) < 0.0001 &&
               std::fabs(up_length_ / la - 1) < 0.0001;
}

// Must come after the last stroke, and in a measurement too, where it is the only step that adds
// the glyph's length. With an advance of 0.5 per unit, width 14 and kerning 2 add 8.
void GlyphStrokes2D::finish(double width, int kerning, double* x, double* y) {
  if (measure_) measure_->length += Hypot2D(ax_, ay_) * (width + kerning);
  double ex, ey;
  place(width, 0, &ex, &ey);
  *x = ex + kerning * ax_;
  *y = ey + kerning * ay_;
}

void GlyphStrokes2D::measure_point(double Y) { measure_->widen(up_length_ * Y); }

// The pen is kept twice: px_, py_ in design units and qx_, qy_ in the drawing. The new contour is
// only marked as pending, so a move with no stroke after it leaves nothing behind.
void GlyphStrokes2D::move(double X, double Y) {
  if (measure_) return measure_point(Y);
  px_ = X, py_ = Y;
  place(X, Y, &qx_, &qy_);
  pending_ = true;
}

// A stroke after a move opens a new contour (mode 0) or starts a new pass
// or move-to at the last point (modes 2 and 4).
void GlyphStrokes2D::begin_stroke() {
  // Must run before the caller updates qx_, qy_: they still hold the point moved to, which is
  // where the pass starts.
  if (!pending_) return;
  pending_ = false;
  if (mode_ == kStrokeGeometry) {
    contour_ = nullptr;
  } else if (mode_ == kStrokeToolpath || mode_ == kStrokeDevice) {
    if (out_->start) out_->start(qx_, qy_);
  }
}

// The contour is made only when its first element exists, so a failed element does not leave an
// empty contour.
void GlyphStrokes2D::take_element(Element2D* e) {
  if (!e) return;
  if (!contour_) {
    contour_ = new_contour();
    if (contour_) contour_->height = contour_height_;
  }
  if (!contour_) return;
  add_contour_element(contour_, e);
  e->contour_colour = contour_->colour;
  // Drawing comes last, when the element already belongs to its contour and has its colour.
  if (auto draw = creation_draw_hooks2d().element) draw(e);
}

void GlyphStrokes2D::output_line(double x1, double y1, double x2, double y2) {
  switch (mode_) {
    case kStrokeGeometry:
      take_element(create_line(x1, y1, x2, y2));
      break;
    case kStrokePick:
      test_segment_near(x1, y1, x2, y2);
      break;
    default:
      // An output that has no function for lines is passed over without an error; arcs and curves
      // are treated alike.
      if (out_->line) out_->line(colour_, x1, y1, x2, y2);
  }
}

void GlyphStrokes2D::output_arc(double sx, double sy, double mx, double my, double ex, double ey, double cx,
                                double cy, double r) {
  switch (mode_) {
    case kStrokeGeometry:
      take_element(create_arc(sx, sy, mx, my, ex, ey, cx, cy, r));
      break;
    case kStrokePick:
      test_arc_near(sx, sy, mx, my, ex, ey, cx, cy, r);
      break;
    default:
      if (out_->arc) out_->arc(colour_, sx, sy, mx, my, ex, ey, cx, cy, r);
  }
}

// A chain of n = 3m + 1 Bezier control points.
void GlyphStrokes2D::output_curve(const double* xs, const double* ys, int n) {
  if (mode_ == kStrokeGeometry) return take_element(create_spline_nodraw(n, xs, ys));
  // The nodes live on the stack and the chain points into them, so an output may use the chain
  // only during the call. Thirteen nodes hold twelve segments, the same limit as the 37 points in
  // arc.
  SplineNode2D nodes[13];
  const int m = (n - 1) / 3;
  if (m < 1 || m > 12) return;
  // Every third point is a node and its neighbours are the handles. With 7 points there are three
  // nodes at 0, 3 and 6; the middle one takes point 2 as its incoming and point 4 as its outgoing
  // handle.
  for (int i = 0; i <= m; ++i) {
    SplineNode2D& k = nodes[i];
    k = SplineNode2D{};
    k.next = i < m ? &nodes[i + 1] : nullptr;
    k.x = xs[3 * i], k.y = ys[3 * i];
    if (i > 0) k.in_x = xs[3 * i - 1], k.in_y = ys[3 * i - 1];
    if (i < m) k.out_x = xs[3 * i + 1], k.out_y = ys[3 * i + 1];
  }
  const SplineData2D chain{0, static_cast<double>(m), m + 1, nodes};
  if (mode_ == kStrokePick) return pick_spline_distance(chain);
  if (out_->curve) out_->curve(colour_, &chain);
}

// When measuring, only the height of the end point counts; the start was counted by the command
// before.
void GlyphStrokes2D::line(double X, double Y) {
  if (measure_) return measure_point(Y);
  begin_stroke();
  double x2, y2;
  place(X, Y, &x2, &y2);
  output_line(qx_, qy_, x2, y2);
  px_ = X, py_ = Y;
  qx_ = x2, qy_ = y2;
}

void GlyphStrokes2D::arc(double Xm, double Ym, double Xe, double Ye) {
  if (measure_) {
    measure_point(Ym);
    return measure_point(Ye);
  }
  begin_stroke();
  // The start is saved and the pen moved to the end right away, because the branches below leave
  // at several places and each must find the pen updated.
  const double Xs = px_, Ys = py_;
  px_ = Xe, py_ = Ye;
  place(Xe, Ye, &qx_, &qy_);
  // The arc is turned into Bezier segments in design units and their control points are then
  // placed. This is exact for the segments, because a linear placement of the control points
  // places the whole curve. Without the conversion hook the arc is left out, but the pen has moved
  // on.
  if (!conformal_) {
    SplineData2D out{};
    SplineNode2D nodes[13];
    auto to_bezier = curve_hooks2d().arc_to_bezier;
    if (!to_bezier) return;
    to_bezier(Xs, Ys, Xm, Ym, Xe, Ye, &out, nodes);
    double xs[37], ys[37];
    int n = 0;
    // The end nodes give two points each and inner nodes three: two segments make 2 + 3 + 2 = 7,
    // and twelve fill the 37 places.
    for (const SplineNode2D* k = out.nodes; k && n < 37; k = k->next) {
      if (n > 0) place(k->in_x, k->in_y, &xs[n], &ys[n]), ++n;
      place(k->x, k->y, &xs[n], &ys[n]), ++n;
      if (k->next) place(k->out_x, k->out_y, &xs[n], &ys[n]), ++n;
    }
    return output_curve(xs, ys, n);
  }
  double sx, sy, mx, my, ex, ey;
  place(Xs, Ys, &sx, &sy);
  place(Xm, Ym, &mx, &my);
  place(Xe, Ye, &ex, &ey);
  if (std::fabs(ex - sx) + std::fabs(ey - sy) < kEps) {
    // A full circle whose diameter runs from the pen to the middle point:
    // two half circles.
    const double cx = (sx + mx) / 2, cy = (sy + my) / 2, r = Hypot2D(mx - sx, my - sy) / 2;
    // For a pen at (0, 0) and a middle point at (2, 0) the centre is (1, 0), and the halves pass
    // through (1, -1) and (1, 1).
    const double qx = -(sy - cy), qy = sx - cx;  // a quarter turn about the centre
    output_arc(sx, sy, cx + qx, cy + qy, mx, my, cx, cy, r);
    output_arc(mx, my, cx - qx, cy - qy, sx, sy, cx, cy, r);
    return;
  }
  double cx = 0, cy = 0, r = 0;
  int direction = 0, collinear = 0;
  // Three points on a line have no circle, so the flag replaces the arc by a straight segment from
  // start to end.
  dug(sx, sy, mx, my, ex, ey, &cx, &cy, &r, &direction, &collinear);
  if (collinear)
    output_line(sx, sy, ex, ey);
  else
    output_arc(sx, sy, mx, my, ex, ey, cx, cy, r);
}

void GlyphStrokes2D::bezier(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  // The control points stand in for the curve, which lies within their hull: the measured range
  // may come out larger than the curve but not smaller.
  if (measure_) {
    measure_point(Y1), measure_point(Y2);
    return measure_point(Y3);
  }
  begin_stroke();
  // The first control point is the pen, which is already placed in the drawing; only the other
  // three go through place.
  double xs[4] = {qx_}, ys[4] = {qy_};
  place(X1, Y1, &xs[1], &ys[1]);
  place(X2, Y2, &xs[2], &ys[2]);
  place(X3, Y3, &xs[3], &ys[3]);
  px_ = X3, py_ = Y3;
  qx_ = xs[3], qy_ = ys[3];
  if (mode_ == kStrokeGeometry) return take_element(create_spline_nodraw(4, xs, ys));
  if (mode_ == kStrokePick) return pick_bezier_distance(xs, ys);
  if (out_->bezier) out_->bezier(colour_, xs, ys);
}
