// The text form of a toolpath drawn into the 2D window. One drawing at a
// time: the display lock is held for the whole drawing, so that the worker
// and the redraw thread never share the reader's current file or the
// drawing state, which lives in one record per call.
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/operation_dialogs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"

namespace zor2d {
namespace {

// Zero threshold for lengths, radii and heights in this drawing code; the coarser drawing epsilon
// from get_Zor_epsilon_2d is a separate limit.
constexpr double kE = 1.19e-7;
constexpr int kFeedColours[9] = {12, 13, 14, 15, 13, 10, 14, 0, 0};
constexpr int kCircleColour = 12;
constexpr int kOutlineColour = 15;
constexpr int kMarkerColour = 14;
constexpr int kMarkerKind = 98;
constexpr int kMoveStyle = 4;

// Feed indices 2, 6 and 7 count as rapid: their moves are drawn only with show_rapids on, and they
// leave no trace.
bool rapid(int f) { return f == 2 || f == 6 || f == 7; }

using Clock = std::chrono::steady_clock;

// The state of one drawing.
struct Drawing {
  // The shift is added to each point as it is read, so positions kept in this record are already
  // shifted.
  double dx = 0, dy = 0;
  bool shifted = false;
  // Set for a negative tool number; cycle_tool then draws the tool in pairs of points and the
  // normal outlines of moves are left out.
  bool cycle = false;
  double R = 0, rc = 0, taper = 0, D = 0;
  // last tool position
  double tx = 0, ty = 0, tz = 0, tm = 0;
  int tf = 1;
  // Set by mode -1 of tool_outline and cleared by the next outline or by mode -2, so a middle
  // point serves one sweep at most.
  bool has_mid = false;
  double mx = 0, my = 0;
  // the outline's step delay
  Clock::time_point last_outline{};
  // moves
  double lx = 0, ly = 0, lz = 0;
  int lcode = 0;
  // A negative record code gave the arc's middle point (ax, ay); the next point with code 0 ends
  // the arc.
  bool arc_waiting = false;
  double ax = 0, ay = 0;
  // Counts from 1 at the first point. It is compared with start_move, so a resumed drawing skips
  // the outlines that came before.
  int moves = 0;
  Box2D box;
  // compensation
  int comp = 0, side = 0, remembered = 0, last_turn = 0;
  // Unit direction at the end of the last move that had a length in the plane; turn() compares the
  // next start direction with it.
  double px = 0, py = 0;  // previous direction
  // Set by record 900 and kept for the rest of the drawing, so from there on each point drawn
  // unshifted is offered to tool_disc.
  bool pass_end = false;
  // the cycle tool's pair
  bool cycle_stored = false;
  double cx = 0, cy = 0;
};

ToolpathDisplayOptions& O() { return toolpath_display_options(); }
bool dynamic() { return DynamicDisplay().load() != 0; }

void wait_step(Drawing& d) {
  // The delay runs from the last outline, so time spent drawing counts towards it: with step_wait
  // 50 and 20 ms already gone, the thread sleeps 30 ms.
  const auto due = d.last_outline + std::chrono::milliseconds(O().step_wait);
  if (Clock::now() < due) std::this_thread::sleep_until(due);
  d.last_outline = Clock::now();
}

bool circle_in_view(double x, double y, double r) {
  const View2D& v = view2d();
  // Tests the circle's bounding square, so a circle just outside a corner of the view can still
  // count as visible.
  return x + r >= v.xmin && x - r <= v.xmax && y + r >= v.ymin && y - r <= v.ymax;
}

double radius_at_depth(const Drawing& d, double z, double flat_default) {
  // Height matters only for a tool with a corner radius or taper, and only once has_depth_moves is
  // 1. Above the section level the tool cuts nothing and the radius is 0; below it the profile is
  // asked at the depth. With the level at 0, z = -2 asks for height 2, and z = 5 gives 0.
  if ((d.rc > kE || d.taper > kE) && O().has_depth_moves == 1) {
    const double t = z - O().section_level;
    if (t > kE) return 0;
    if (t < -kE) return CutterRadiusAtHeight(-t);
    return flat_default;
  }
  return d.R;
}

// Modes: -2 remember the position, -1 remember the middle of the next
// swept arc, 0 a tool position along the path, 1 the first point.
void tool_outline(Drawing& d, int mode, int f, double x, double y, double z) {
  // Only x and y change. Height and radius stay from the last outline, so the next sweep still
  // starts with the right radius.
  if (mode == -2) {
    d.tx = x, d.ty = y, d.has_mid = false;
    return;
  }
  if (mode == -1) {
    d.mx = x, d.my = y, d.has_mid = true;
    return;
  }
  double m = d.R;
  // Without dynamic display only the first point is outlined; later positions are still stored at
  // the end.
  const bool draw = mode == 1 || dynamic();
  if (draw) {
    if (dynamic() && mode == 0 && z > kE && z > get_Zor_epsilon_2d() && d.tz < -kE && z - d.tz > kE &&
        (x != d.tx || y != d.ty)) {
      // A sloping move that leaves the material is cut where it crosses height 0. From x = 0, z =
      // -2 to x = 10, z = 8, k is 2 / 10, so the outline stops at x = 2. The cut point is also
      // what gets stored as the last position.
      const double k = -d.tz / (z - d.tz);
      x = d.tx + (x - d.tx) * k, y = d.ty + (y - d.ty) * k, z = kE;
    }
    const double flat = CutterRadiusAtHeight(get_Zor_epsilon_2d()) > d.rc ? CutterRadiusAtHeight(get_Zor_epsilon_2d())
                                                                          : CutterRadiusAtHeight(kE);
    m = radius_at_depth(d, z, flat);
    if (!rapid(f) && O().show_trace) {
      // The first point, or the first outline of a resumed drawing, has no earlier position to
      // sweep from, so a single footprint is laid down.
      if (mode == 1 || O().start_move == d.moves) DrawToolFootprint2D(O().pen, x, y, m, x, y, m);
      else if (d.has_mid) DrawToolSweep2D(O().pen, d.tx, d.ty, d.mx, d.my, x, y, m);
      else DrawToolFootprint2D(O().pen, d.tx, d.ty, d.tm, x, y, m);
    }
    // A radius of zero or a circle outside the view costs no step delay, so hidden parts of the
    // path pass quickly.
    if (m >= kE && circle_in_view(x, y, m)) {
      if (dynamic() && mode == 0) wait_step(d);
      // With the trace on in dynamic display, the swept area already shows the tool, and the
      // circles are left out.
      if (!(dynamic() && O().show_trace)) {
        SetLineStyle2D(0);
        DrawCircle2D(kOutlineColour, x, y, m);
        // The inner circle is the edge of the flat bottom, one corner radius inside the outline; a
        // ball end has none.
        if (d.rc > kE && m - d.rc > kE) DrawCircle2D(kOutlineColour, x, y, m - d.rc);
        // Moves are drawn in kMoveStyle without setting it themselves, so each helper that
        // switches to style 0 must restore it.
        SetLineStyle2D(kMoveStyle);
      }
    }
  }
  d.tx = x, d.ty = y, d.tz = z, d.tm = m, d.tf = f, d.has_mid = false;
}

void tool_disc(Drawing& d, double x, double y, double z) {
  if (!dynamic() || !O().show_trace) return;
  // The default of 0 means that a profiled tool exactly at the section level leaves no disc.
  const double r = radius_at_depth(d, z, 0);
  if (r >= kE && circle_in_view(x, y, r)) DrawToolFootprint2D(O().pen, x, y, r, x, y, r);
}

void redraw_last_outline(Drawing& d) {
  // Repeats the stored position. This also clears has_mid, so it has to run before a new middle
  // point is remembered.
  if (dynamic()) tool_outline(d, 0, d.tf, d.tx, d.ty, d.tz);
}

void cycle_tool(Drawing& d, int mode, int f, double x, double y) {
  if (f == 7) return;
  // Points pair up: after the first point (mode 1), the second is only stored and the third draws
  // the pair 2-3, then 4-5, and so on. Feed 7 takes no part in the pairing.
  if (mode == 0 && !d.cycle_stored) {
    d.cx = x, d.cy = y, d.cycle_stored = true;
    return;
  }
  if (mode == 1) d.cx = x, d.cy = y;
  d.cycle_stored = false;
  const double r = d.R;
  // One circle about the midpoint, wide enough to hold both tool circles, decides visibility for
  // the whole pair.
  if (!circle_in_view((x + d.cx) / 2, (y + d.cy) / 2, r + std::hypot(x - d.cx, y - d.cy) / 2)) return;
  if (dynamic()) wait_step(d);
  SetLineStyle2D(0);
  DrawCircle2D(kOutlineColour, d.cx, d.cy, r);
  DrawCircle2D(kOutlineColour, x, y, r);
  DrawLine2D(kOutlineColour, d.cx, d.cy, x, y);
  for (int s : {-1, 1}) {
    DrawLine2D(kOutlineColour, d.cx, d.cy + s * r, x, y + s * r);
    DrawLine2D(kOutlineColour, d.cx + s * r, d.cy, x + s * r, y);
  }
  SetLineStyle2D(kMoveStyle);
  d.cx = x, d.cy = y;
}

// A direction tick at the middle of a move longer than 20 pixels, and a
// marker on the compensated side.
void direction_mark(int colour, double mx, double my, double tx, double ty, double length, int side) {
  const View2D& v = view2d();
  // Size of one pixel in drawing units, so that the length limit and marker offset look the same
  // at any zoom; 1 when the window has no width.
  const double pixel = v.pixel_width > 0 ? v.width / v.pixel_width : 1;
  if (length <= 20 * pixel) return;
  SetLineStyle2D(0);
  // Side 1 lies to the left of the direction and -1 to the right: moving along +x with side 1 puts
  // the marker 5 pixels up.
  if (side) gr_point(colour, kMarkerKind, mx - side * ty * 5 * pixel, my + side * tx * 5 * pixel);
  DrawTickMark2D(colour, mx, my, tx * 0.5, ty * 0.5);
  SetLineStyle2D(kMoveStyle);
}

void turn(Drawing& d, double tx, double ty) {
  // The cross product is positive for a left turn: from (1, 0) to (0, 1) it is 1. Compensation
  // steps through comp: 1 is armed by a mark, 2 follows the first outlined move, and 3 offsets the
  // tool. Here state 2 picks the side and goes on to 3.
  const double c = d.px * ty - d.py * tx;
  if (d.comp < 2) {
    if (c > kE) d.last_turn = 1;
    else if (c < -kE) d.last_turn = -1;
  } else if (d.comp == 2) {
    int s = c > 0 ? 1 : -1;
    // Nearly straight on, the sign of the product means little, so the last clear turn decides.
    if (std::fabs(c) < kE && std::abs(d.last_turn) > 0) s = d.last_turn;
    // A side already given by a compensation record wins over the one taken from the turn.
    if (!d.side) d.side = s;
    d.comp = 3;
  }
}

void line_move(Drawing& d, double x, double y, double z, int f) {
  // Both ends enter the box even when a hidden rapid is not drawn, so the extents do not depend on
  // that option.
  d.box.add(d.lx, d.ly);
  d.box.add(x, y);
  if (!d.cycle) redraw_last_outline(d);
  const double len = std::hypot(x - d.lx, y - d.ly);
  // A purely vertical move has no direction in the plane; zero avoids a division by zero.
  const double tx = len > kE ? (x - d.lx) / len : 0, ty = len > kE ? (y - d.ly) / len : 0;
  if (!rapid(f) || O().show_rapids) {
    DrawLine2D(FeedColour(f), d.lx, d.ly, x, y);
    if (O().show_direction && !d.shifted) direction_mark(FeedColour(f), (d.lx + x) / 2, (d.ly + y) / 2, tx, ty, len, d.side);
  }
  turn(d, tx, ty);
  // Earlier moves of a resumed drawing still get their lines; only the tool outlines are skipped.
  if (O().start_move <= d.moves && !d.cycle) {
    const double R = d.R;
    if (d.comp == 1) {
      // The entry move stops one radius short of its end: moving to (10, 0) along +x with R = 3
      // puts the tool at (7, 0).
      tool_outline(d, 0, f, x - tx * R, y - ty * R, z);
      d.comp = 2;
    } else if (d.comp == 3 && len > kE) {
      // The start is offset as well, so the sweep runs parallel to the move instead of slanting
      // from the last outline.
      tool_outline(d, -2, f, d.lx - d.side * ty * R, d.ly + d.side * tx * R, z);
      tool_outline(d, 0, f, x - d.side * ty * R, y + d.side * tx * R, z);
    } else {
      tool_outline(d, 0, f, x, y, z);
    }
  }
  // A plunge keeps the previous direction, so the next turn is measured between real moves in the
  // plane.
  if (len > kE) d.px = tx, d.py = ty;
}

void arc_move(Drawing& d, double x, double y, double z, int f) {
  double cx, cy, r;
  int dir = 0, collinear = 0;
  // Finds the circle through start, middle and end, and its sense. Three points on a line give no
  // circle, and the arc becomes a line move.
  dug(d.lx, d.ly, d.ax, d.ay, x, y, &cx, &cy, &r, &dir, &collinear);
  if (collinear) {
    line_move(d, x, y, z, f);
    return;
  }
  // Tangents along the arc: dir +1 counterclockwise.
  auto tangent = [&](double px, double py, double* tx, double* ty) {
    *tx = -(py - cy) / r * dir, *ty = (px - cx) / r * dir;
  };
  double t0x, t0y, tmx, tmy, t1x, t1y;
  tangent(d.lx, d.ly, &t0x, &t0y);
  tangent(d.ax, d.ay, &tmx, &tmy);
  tangent(x, y, &t1x, &t1y);
  // An arc is entered along its start tangent and left along its end tangent, which is stored
  // below for the next turn.
  turn(d, t0x, t0y);
  if (!d.cycle) redraw_last_outline(d);
  extend_box_by_arc(&d.box, d.lx, d.ly, d.ax, d.ay, x, y, cx, cy, r);
  if (!rapid(f) || O().show_rapids) {
    DrawArc2D(FeedColour(f), d.lx, d.ly, d.ax, d.ay, x, y, cx, cy, r);
    // Half the radius stands in for the length, so an arc is marked only when its radius exceeds
    // 40 pixels.
    if (O().show_direction && !d.shifted) direction_mark(FeedColour(f), d.ax, d.ay, tmx, tmy, r * 0.5, d.side);
  }
  if (O().start_move <= d.moves && !d.cycle) {
    const double R = d.R;
    if (d.comp == 1) {
      // The middle point must be given first: the following mode 0 call uses it up to sweep along
      // the arc rather than the chord.
      tool_outline(d, -1, f, d.ax - tmx * R, d.ay - tmy * R, z);
      tool_outline(d, 0, f, x - t1x * R, y - t1y * R, z);
      d.comp = 2;
    } else if (d.comp == 3) {
      const int s = d.side;
      tool_outline(d, -2, f, d.lx - s * t0y * R, d.ly + s * t0x * R, z);
      tool_outline(d, -1, f, d.ax - s * tmy * R, d.ay + s * tmx * R, z);
      tool_outline(d, 0, f, x - s * t1y * R, y + s * t1x * R, z);
    } else {
      tool_outline(d, -1, f, d.ax, d.ay, z);
      tool_outline(d, 0, f, x, y, z);
    }
  }
  d.px = t1x, d.py = t1y;
}

void compensation_mark(Drawing& d, int code) {
  // Each code from 700 to 708 arms the compensation again, including those that leave the side
  // alone.
  if (O().show_compensation) d.comp = 1;
  switch (code) {
    // The remembered side outlives record 800, which clears only the current one. After 705, a 702
    // gives -1, a following 701 keeps -1, and another 702 turns back to 1.
    case 700: d.remembered = 0; break;
    case 701: d.side = d.remembered; break;
    case 702:
      d.side = -d.remembered;
      d.remembered = d.side;
      break;
    case 705: case 707: d.side = d.remembered = 1; break;
    case 706: case 708: d.side = d.remembered = -1; break;
    default: break;
  }
}

// A full circle of radius r about (cx, cy); the next record is the tool's
// start. false: that record could not be read.
bool full_circle(Drawing& d, double r, double cx, double cy, int direction) {
  // The tool goes round as two half circles at height 0, from the left point over the top to the
  // right and back under the bottom, because a sweep needs a distinct start, middle and end.
  tool_outline(d, -2, 1, cx - r, cy, 0);
  tool_outline(d, -1, 1, cx, cy + r, 0);
  tool_outline(d, 0, 1, cx + r, cy, 0);
  tool_outline(d, -1, 1, cx, cy - r, 0);
  tool_outline(d, 0, 1, cx - r, cy, 0);
  DrawCircle2D(kCircleColour, cx, cy, r);
  d.box.add(cx - r, cy - r);
  d.box.add(cx + r, cy + r);
  if (O().show_direction && (direction == 1 || direction == -1))
    for (int q = 0; q < 4; ++q) {
      // The four marks sit at 45, 135, 225 and 315 degrees, away from the points where the sweeps
      // meet.
      const double a = q * M_PI / 2 + M_PI / 4;
      direction_mark(kCircleColour, cx + r * std::cos(a), cy + r * std::sin(a), -std::sin(a) * direction,
                     std::cos(a) * direction, r, 0);
    }
  double x, y, z;
  int f = 0, code = 0, status = 0;
  ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
  if (status) return false;
  x += d.dx, y += d.dy;
  // Position is set without an outline or a line, so the next move starts from the record after
  // the circle.
  tool_outline(d, -2, f, x, y, z);
  d.lx = x, d.ly = y, d.lz = z, d.lcode = code;
  return true;
}

int finish(Drawing& d, int number, int tool_int, int moves_plus_one, int result) {
  // An empty box holds no usable limits, so the extents are left as they were.
  if (!d.box.empty()) SetExtraExtents2D(d.box.xmin, d.box.ymin, d.box.xmax, d.box.ymax);
  ShownToolpathSummary& s = shown_toolpath_summary();
  s.number = number, s.tool_int = tool_int, s.a = d.D, s.b = d.rc, s.moves = moves_plus_one;
  SetLineStyle2D(0);
  // Clears the resume point; a caller that wants to resume must save it before and restore it
  // after.
  O().start_move = 0;
  CloseTextToolpath();
  DrawingActive() = 0;
  return result;
}

// For a rectangular punch, third is the corner radius and angle is in degrees, as
// rounded_rectangle takes them.
struct PunchLine {
  int kind;
  double w, h, third, angle;
};
// The punch kind of a punch tool line, which the reader gives as a real;
// 0 (no punch shape) for a number that is no int.
int punch_kind(double v) { return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : 0; }
int punch_blocks(Drawing& d, int number, int* status, int* tool_int, PunchLine punch);

// The text form from its first point on.
int draw_moves(Drawing& d, int number, int* status, int tool_int) {
  double x = 0, y = 0, z = 0;
  int f = 0, code = 0, st = 0;
  // Up to the first point.
  for (;;) {
    // Records before the first point carry no move; the loop ends at a point (code 0 or 1) or at
    // an arc's middle point (negative code).
    ReadToolpathRecord(&x, &y, &z, &f, &code, &st);
    if (st) {
      CloseTextToolpath();
      DrawingActive() = 0;
      return 0;
    }
    // This test sees only the records up to and including the first point, so a feed index above 3
    // further on does not switch on the depth-dependent radius.
    if (f > 3) *status = 1, O().has_depth_moves = 1;
    if (code == 1) ReadToolpathXYZ(&x, &y, &z, &st);
    if (code == 900) d.pass_end = true;
    if (code <= 1) break;
  }
  x += d.dx, y += d.dy;
  d.moves = 1;
  SetLineStyle2D(kMoveStyle);
  if (code < 0) {
    // An arc's middle point first: the move starts where the tool is.
    d.arc_waiting = true, d.ax = x, d.ay = y;
  }
  d.lx = x, d.ly = y, d.lz = z, d.lcode = code;
  d.tx = x, d.ty = y, d.tz = z;
  if (d.pass_end && !d.shifted) tool_disc(d, x, y, z);
  if (O().start_move <= 1) {
    if (d.cycle) cycle_tool(d, 1, f, x, y);
    else tool_outline(d, 1, f, x, y, z);
  }
  d.box.add(x, y);
  for (;;) {
    // Escape, or another thread clearing DrawingActive, ends the drawing with status -1; extents
    // and summary are not updated.
    if (zor_esc_hit() || DrawingActive() == 0) {
      *status = -1;
      O().start_move = 0;
      CloseTextToolpath();
      DrawingActive() = 0;
      return 0;
    }
    if (RedrawAborted2D()) {
      // An aborted redraw resumes its outlines at the move it had reached. With the trace on it
      // starts again from 0, since the swept area has to be laid down whole.
      if (O().start_move < d.moves) O().start_move = O().show_trace ? 0 : d.moves;
      // finish() resets start_move, so the resume point is carried across the call.
      const int keep = O().start_move;
      finish(d, number, tool_int, d.moves + 1, 1);
      O().start_move = keep;
      return 1;
    }
    ReadToolpathRecord(&x, &y, &z, &f, &code, &st);
    if (st) break;
    // The axis line has to be read to keep the reader in step, but the drawing is flat and treats
    // the record as a plain point.
    if (code == 1) {
      double i, j, k;
      ReadToolpathXYZ(&i, &j, &k, &st);
      code = 0;
    }
    if (code == 0 || code < 0) x += d.dx, y += d.dy;
    if (code == 0) {
      // Tiny steps are dropped without moving the last point, so they add up: with an epsilon of
      // 0.01, steps of 0.004 draw one move at the third, when the sum reaches 0.012.
      const bool tiny = std::fabs(x - d.lx) + std::fabs(y - d.ly) + std::fabs(z - d.lz) < get_Zor_epsilon_2d();
      if (!d.arc_waiting && !d.cycle && tiny) continue;
      if (std::fabs(x - d.lx) < kE && std::fabs(y - d.ly) < kE && std::fabs(z - d.lz) < kE && code == d.lcode) continue;
      if (d.cycle) cycle_tool(d, 0, f, x, y);
      if (d.pass_end && !d.shifted) tool_disc(d, x, y, z);
      if (d.arc_waiting) arc_move(d, x, y, z, f);
      else line_move(d, x, y, z, f);
      d.arc_waiting = false;
      ++d.moves;
      d.lx = x, d.ly = y, d.lz = z, d.lcode = code;
    } else if (code < 0) {
      d.arc_waiting = true, d.ax = x, d.ay = y;
    } else if (code >= 700 && code <= 708) {
      compensation_mark(d, code);
    } else if (code == 750) {
      if (!d.shifted) gr_point(kMarkerColour, kMarkerKind, d.lx, d.ly);
    } else if (code == 800) {
      d.comp = 0, d.side = 0, d.last_turn = 0;
    } else if (code == 900) {
      d.pass_end = true;
    } else if (code == 1020) {
      // In record 1020 the three values are radius, centre x and centre y, so the shift goes onto
      // y and z; the feed field carries the direction.
      if (!full_circle(d, x, y + d.dx, z + d.dy, f)) {
        O().start_move = 0;
        CloseTextToolpath();
        DrawingActive() = 0;
        return 0;
      }
    }
  }
  return finish(d, number, tool_int, d.moves + 1, 1);
}

int draw_file(const char* path, int number, int* status, int* tool_int, double dx, double dy, bool shifted) {
  if (!path || !*path) return 0;
  // Held until return, so it also covers the binary and APT drawers called below.
  DisplayLock2D serialised;
  *status = 0;
  O().step_delay_factor = 0.5;
  // The binary drawer gets the first try; zero from it means the path is tried as a text toolpath.
  if (auto b = binary_toolpath_drawer().draw)
    if (b(path, number, status, tool_int, dx, dy)) {
      shown_toolpath_summary().number = number;
      return 1;
    }
  shown_toolpath_summary().form = -1;
  int error = 0;
  if (!OpenTextToolpath(path, &error) || error) return 0;
  DrawingActive() = 1;
  Drawing d;
  d.dx = dx, d.dy = dy, d.shifted = shifted;
  double D = 0, R = 0, L = 0, konus = 0, tip = 0, H = 0;
  int k = 0, st = 0;
  ReadToolpathStart(&D, &R, &L, &konus, &tip, &k, &H, &st);
  *tool_int = k;
  if (st == kStartAptForm) {
    CloseTextToolpath();
    DrawingActive() = 0;
    shown_toolpath_summary().form = 20;
    // A shifted drawing refuses this form with 0. An unshifted one returns -1 when dynamic display
    // is off, and draws only when it is on.
    if (shifted || !dynamic()) return shifted ? 0 : -1;
    if (auto a = apt_toolpath_drawer().draw) a(path);
    shown_toolpath_summary().moves = 1;
    return 1;
  }
  // The start line's fields change meaning for a punch: the diameter is the width, R the height, L
  // the third size, the cone value the kind and the tip value the angle.
  if (st == kStartPunchForm) return punch_blocks(d, number, status, tool_int, {punch_kind(konus), D, R, L, tip});
  if (st != kStartRead) {
    CloseTextToolpath();
    DrawingActive() = 0;
    return 0;
  }
  d.cycle = k < 0;
  // Pairing depends on counting points from the start, so a cycle drawing does not resume part
  // way.
  if (d.cycle) O().start_move = 0;
  // The profile must be set before any outline is drawn, as CutterRadiusAtHeight takes only a
  // height.
  SetCutterProfile(D, R, konus, tip, 100.0);
  d.D = D, d.R = D / 2, d.rc = R, d.taper = konus;
  // Cleared here because draw_moves only ever sets it; a value left from the last file would
  // change the radii of this one.
  O().has_depth_moves = 0;
  return draw_moves(d, number, status, k);
}

// The outline of a rectangular punch with rounded corners or turned by an
// angle (degrees), centred at the origin: corners of radius at most half
// of each side, each corner arc as a run of short lines.
std::vector<PunchElement2D> rounded_rectangle(double w, double h, double rc, double angle) {
  // The radius is held between 0 and half the shorter side: for 10 by 4 with radius 3 it becomes
  // 2.
  rc = std::max(0.0, std::min({rc, w / 2, h / 2}));
  const double cx[4] = {w / 2 - rc, -w / 2 + rc, -w / 2 + rc, w / 2 - rc};
  const double cy[4] = {h / 2 - rc, h / 2 - rc, -h / 2 + rc, -h / 2 + rc};
  // Eight steps give nine points per corner, 37 with the closing point; a sharp corner needs one
  // point each, 5 in all.
  const int steps = rc > kE ? 8 : 0;
  const double turn = angle * 0.017453292519943295, c = std::cos(turn), sn = std::sin(turn);
  std::vector<PunchElement2D> nodes;
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= steps; ++i) {
      const double a = (corner + static_cast<double>(i) / std::max(steps, 1)) * 1.5707963267948966;
      const double x = cx[corner] + rc * std::cos(a), y = cy[corner] + rc * std::sin(a);
      nodes.push_back(PunchElement2D{nodes.empty() ? 0 : 1, x * c - y * sn, x * sn + y * c, 0, 0, 0, 0});
    }
  // The outline is closed by repeating the first point, as a line (kind 1) rather than a new
  // start.
  nodes.push_back(nodes.front());
  nodes.back().kind = 1;
  return nodes;
}

// The direction of a nibbling move ending at (x, y): along the arc through
// the waiting middle point, or along the line from the last hit when the
// feed index is 2 or more. The hits between its ends are the punching
// commands' own drawing.
void nibbling_direction(const Drawing& d, double x, double y, int f) {
  // An arc whose three points lie on a line falls through to the straight mark below, whatever its
  // feed index.
  if (d.arc_waiting) {
    double cx, cy, r;
    int dir = 0, collinear = 0;
    dug(d.lx, d.ly, d.ax, d.ay, x, y, &cx, &cy, &r, &dir, &collinear);
    if (!collinear && r > kE) {
      direction_mark(O().pen, d.ax, d.ay, -(d.ay - cy) / r * dir, (d.ax - cx) / r * dir, r * 0.5, 0);
      return;
    }
  } else if (f < 2) {
    return;
  }
  const double len = std::hypot(x - d.lx, y - d.ly);
  if (len > kE) direction_mark(O().pen, (d.lx + x) / 2, (d.ly + y) / 2, (x - d.lx) / len, (y - d.ly) / len, len, 0);
}

// One punch block: the hits of its punch at every point up to 999. false
// when the block's shaped punch has no outline.
bool punch_block(Drawing& d, int* status, PunchLine punch, int* hits, bool* ended) {
  ShownToolpathSummary& s = shown_toolpath_summary();
  s.form = punch.kind == 5 ? 1002 : punch.kind == 6 ? 1001 : 1003;
  s.a = punch.w, s.b = punch.h;
  *status = 0;
  std::vector<PunchElement2D> nodes;
  PunchShape2D shape;
  int kind = punch.kind;
  // A rectangular punch with rounded corners or turned is drawn as a shaped
  // one (the shifted drawing keeps it rectangular).
  if (kind == 6 && !d.shifted && (punch.third > get_Zor_epsilon_2d() || std::fabs(punch.angle) >= kE)) {
    nodes = rounded_rectangle(punch.w, punch.h, punch.third, punch.angle);
    kind = 7, s.form = 1003;
  } else if (kind == 7) {
    PathElementChain chain;
    // The shape records stand between the punch header and the first hit, so they must be read
    // before the point loop.
    if (!ReadPunchShapeBlock(&chain)) return false;
    ReadPunchShapeOrigin(&shape.ref_x, &shape.ref_y);
    for (const PathElement& e : chain) nodes.push_back(PunchElement2D{e.kind, e.x, e.y, e.arc_mark, e.cx, e.cy, e.radius});
  }
  // The shape only points into the local vector, so it is set once the nodes are complete; they
  // must not grow after this.
  shape.nodes = nodes.data(), shape.count = static_cast<int>(nodes.size());
  double x = 0, y = 0, z = 0;
  int f = 0, code = 0, st = 0, block_hits = 0;
  d.arc_waiting = false;
  for (;;) {
    // Escape and the end of the file both set ended, which stops punch_blocks. Code 999 returns
    // with ended still false, so the next header is read.
    if (zor_esc_hit() || DrawingActive() == 0) return *ended = true;
    ReadToolpathRecord(&x, &y, &z, &f, &code, &st);
    if (st) return *ended = true;
    if (code == 999) return true;
    if (code < 0) d.arc_waiting = true, d.ax = x + d.dx, d.ay = y + d.dy;
    if (code != 0) continue;
    if (f > 1) *status = 1;
    x += d.dx, y += d.dy;
    // The box takes the punch's width and height about each hit; the angle of a turned punch is
    // not counted in.
    d.box.add(x - punch.w / 2, y - punch.h / 2);
    d.box.add(x + punch.w / 2, y + punch.h / 2);
    ++*hits;
    if (dynamic()) wait_step(d);
    const PunchShape2D* outline = kind == 7 ? &shape : nullptr;
    // A nibbling move: its hits spread from the last point to this one.
    if (f >= 2 && block_hits > 0 && !d.shifted) {
      if (d.arc_waiting) DrawArcHits(O().pen, d.lx, d.ly, d.ax, d.ay, x, y, f, kind, punch.w, punch.h, outline);
      else DrawLineHits(O().pen, d.lx, d.ly, x, y, f, kind, punch.w, punch.h, outline);
    }
    DrawPunchShape2D(O().pen, kind, x, y, punch.w, punch.h, outline);
    if (++block_hits > 1 && O().show_direction && !d.shifted) nibbling_direction(d, x, y, f);
    d.arc_waiting = false, d.lx = x, d.ly = y;
  }
}

// Punch blocks: each block's hits in its pen; after each block the pen
// steps down (not below 1) and the next block's header is read.
int punch_blocks(Drawing& d, int number, int* status, int* tool_int, PunchLine punch) {
  // Blocks drawn from pen 3 use 3, 2, 1 and then 1 again; the caller's pen is restored on each way
  // out.
  const int pen = O().pen;
  int hits = 0;
  for (;;) {
    bool ended = false;
    if (!punch_block(d, status, punch, &hits, &ended)) {
      O().pen = pen;
      CloseTextToolpath();
      DrawingActive() = 0;
      return 0;
    }
    if (ended) break;
    if (O().pen > 1) --O().pen;
    double D = 0, R = 0, L = 0, konus = 0, tip = 0, H = 0;
    int k = 0, st = 0;
    ReadToolpathStart(&D, &R, &L, &konus, &tip, &k, &H, &st);
    if (st != kStartPunchForm) break;
    *tool_int = k;
    punch = {punch_kind(konus), D, R, L, tip};
  }
  O().pen = pen;
  // finish() writes the diameter and corner radius of a milling tool, which a punch drawing never
  // sets, so the punch's own sizes are saved and put back.
  const ShownToolpathSummary keep = shown_toolpath_summary();
  finish(d, number, *tool_int, hits + 1, 1);
  ShownToolpathSummary& s = shown_toolpath_summary();
  s.form = keep.form, s.a = keep.a, s.b = keep.b;
  return 1;
}

}  // namespace

ToolpathDisplayOptions& toolpath_display_options() {
  return session_context2d().parts.get<ToolpathDisplayOptions>();
}
ShownToolpathSummary& shown_toolpath_summary() {
  return session_context2d().parts.get<ShownToolpathSummary>();
}
// Read by the drawing thread while a command runs: atomic.
struct ToolpathDrawingFlags {
  // Clearing active from another thread is seen by the drawing loops at their next record and
  // stops them.
  std::atomic<int32_t> active{0}, dynamic{0};
};
std::atomic<int32_t>& DrawingActive() { return session_context2d().parts.get<ToolpathDrawingFlags>().active; }
std::atomic<int32_t>& DynamicDisplay() { return session_context2d().parts.get<ToolpathDrawingFlags>().dynamic; }
// Wiring of the session: filled once when the library is loaded.
BinaryToolpathDrawer& binary_toolpath_drawer() { return session_context2d().parts.get<BinaryToolpathDrawer>(); }
AptToolpathDrawer& apt_toolpath_drawer() { return session_context2d().parts.get<AptToolpathDrawer>(); }

// An index outside 0 to 8 takes the colour of feed 1, so the table is not read past its ends.
int FeedColour(int f) { return f >= 0 && f <= 8 ? kFeedColours[f] : kFeedColours[1]; }

int DrawToolpathFile(const char* path, int number, int* status, int* tool_int) {
  int s = 0, t = 0;
  return draw_file(path, number, status ? status : &s, tool_int ? tool_int : &t, 0, 0, false);
}

int DrawToolpathFileSub(const char* path, int number, int* status, int* tool_int, double dx, double dy) {
  int s = 0, t = 0;
  // The caller sees only 1 or 0, so any other result of draw_file counts as not drawn.
  return draw_file(path, number, status ? status : &s, tool_int ? tool_int : &t, dx, dy, true) == 1 ? 1 : 0;
}

void SetToolpathPen(int pen) { O().pen = pen; }

void DrawToolOutlineAtFirstPoint(double x, double y, double R) {
  // A fresh record has no corner radius or taper, so the outline has the plain radius R. Mode 1
  // draws it even without dynamic display, and feed 1 lets it leave a footprint when the trace is
  // on.
  Drawing d;
  d.R = R;
  tool_outline(d, 1, 1, x, y, 0);
}

int ExchangeTraceOption(int value) {
  const int old = O().show_trace;
  O().show_trace = value;
  return old;
}
// wait_step uses the product, not the factor, so a changed factor takes effect only after this
// call; the fraction is cut off: 25 times 0.5 gives 12 ms.
void ScaleStepDelay() { O().step_wait = static_cast<int32_t>(O().step_delay * O().step_delay_factor); }

}  // namespace zor2d

