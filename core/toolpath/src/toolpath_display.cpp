// Static display of toolpaths: the moves in the pens of their feed codes
// with direction arrows, arcs as chains of chords, and the tool symbol.
#include "toolpath/toolpath_display.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <numbers>

#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/views.h"
#include "toolpath/path_records.h"
#include "base/command_queries.h"
#include "base/input_wait.h"
#include "base/entry_table.h"
#include "base/shell_calls.h"
#include "base/messages.h"

using namespace zor::model;

namespace zor::toolpath {
namespace {

// Lengths and determinants below this are taken as zero. It is also the floor of the speed factor
// in play_move, which keeps the step from becoming zero at speed 0.
constexpr double kZero = 1.1920928955078125e-7;
constexpr double kPi = std::numbers::pi;
constexpr int kSymbolPen = 15;
constexpr int kPathLineStyle = 0;
constexpr int kErrNoMemory = 201;
constexpr int kMsgPaused = 78;
// This and the next value go to set_operation as drawing modes; they are not pen colours like
// kSymbolPen.
constexpr int kXorPen = 24;
constexpr int kCopyPen = 13;

// A node of the path kept for redrawing. A negative feed marks the middle point of an arc whose
// end is the next node. Nodes come from model_malloc without a constructor, so the members must
// stay plain data.
struct PathSegment {
  double p[3];
  int feed;
  PathSegment* next;
};

// Points 0 to 67 are the four profiles and 68 to 84 the ring. The placed copy is kept so that the
// symbol can be drawn again at exactly the same place, which is what erases it in XOR mode.
struct ToolSymbol {
  double model[3][kToolSymbolPoints] = {};   // X, Y, Z in the tool's frame
  double placed[kToolSymbolPoints][3] = {};  // the last drawing, in model space
  bool ready = false;
  bool placed_valid = false;
  double radius = 1.0;
};

struct Display {
  bool active = false;
  bool dynamic = false;
  double speed = 0.5;
  PathSegment* head = nullptr;
  PathSegment* tail = nullptr;
  // Points into the list, so it must be cleared together with it.
  PathSegment* start_mark = nullptr;
  double box_min[3] = {0, 0, 0}, box_max[3] = {0, 0, 0};
  bool box_set = false;
  double last_pos[3] = {0, 0, 0}, last_axis[3] = {0, 0, 0};
  ToolSymbol symbol;
  // The path under construction.
  double previous[3] = {0, 0, 0};
  double pending[3] = {0, 0, 0};
  bool arc_pending = false;
  // Playback.
  long long clock_ref = 0;
  // Set when the screen no longer shows the last symbol, so that the next step does not try to
  // erase it.
  bool just_redrawn = false;
  PlaybackClock clock;
};

Display& D() {
  static Display d;
  return d;
}

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

long long now_ms() {
  // A clock set from outside replaces the steady clock; wait_until_ms makes the same choice for
  // waiting, so both should be set together.
  if (D().clock.now) return D().clock.now();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void wait_until_ms(long long time) {
  if (D().clock.wait_until) return D().clock.wait_until(time);
  const long long left = time - now_ms();
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

// The playback panel's request (0 none, 1 speed changed, 2 pause, 3 go
// on) with the speed; the panel belongs to the shell.
int playback_event(double* speed) {
  // Without the panel's entry the result is 0 and the speed stays as given, so a playback simply
  // runs on.
  if (auto get = zor::shell::entry<int(double*)>("DinPathGetParams")) return get(speed);
  return 0;
}

void extend_box(const double p[3]) {
  Display& d = D();
  for (int i = 0; i < 3; ++i) {
    // Until box_set is true the first point becomes both the minimum and the maximum.
    if (!d.box_set || p[i] < d.box_min[i]) d.box_min[i] = p[i];
    if (!d.box_set || p[i] > d.box_max[i]) d.box_max[i] = p[i];
  }
  d.box_set = true;
}

// The five polylines of the symbol: the four profiles of 17 points and the
// ring of 17 points at the top.
template <class Fn>
void each_symbol_polyline(Fn fn) {
  // The polylines start at points 0, 17, 34, 51 and 68.
  for (int k = 0; k < 5; ++k) fn(17 * k, 17);
}

void draw_symbol_placed() {
  const ToolSymbol& s = D().symbol;
  if (!s.placed_valid) {
    SOUND();
    return;
  }
  gks_select_pen(kSymbolPen, kPathLineStyle);
  each_symbol_polyline([&](int first, int n) { DrawPolyline3D(&s.placed[first][0], n); });
}

// Turns v by the tilt that takes +Z onto the axis.
void tilt(const double axis[3], const double v[3], double out[3]) {
  // The axis need not be a unit vector but must not have zero length. The clamp keeps rounding
  // from pushing the cosine past 1 and the root below into a negative number.
  const double len = length(axis);
  const double c = std::clamp(axis[2] / len, -1.0, 1.0), sn = std::sqrt(1 - c * c);
  const double h = std::hypot(axis[0], axis[1]);
  // The turning axis is horizontal and perpendicular to the tool axis; for a vertical axis, where
  // that is undefined, x serves. With the axis (1,0,0), u is (0,1,0), c is 0 and sn is 1, so v =
  // (0,0,1) comes out as (1,0,0).
  const double u[3] = {h > kZero ? -axis[1] / h : 1.0, h > kZero ? axis[0] / h : 0.0, 0.0};
  // Rodrigues' rotation about u by acos(c).
  const double dot = u[0] * v[0] + u[1] * v[1];
  const double cr[3] = {u[1] * v[2], -u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  for (int i = 0; i < 3; ++i) out[i] = v[i] * c + cr[i] * sn + u[i] * dot * (1 - c);
}

void draw_chord(const double a[3], const double b[3], int feed, bool arrow) {
  const int pen = feed_pen(feed);
  // Feed codes without a pen draw nothing at all.
  if (pen < 0) return;
  const double line[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  // DrawToolSymbol calls this while it already holds the lock, so DisplayLock has to allow
  // nesting.
  DisplayLock lock;
  gks_select_pen(pen, kPathLineStyle);
  DrawPolyline3D(line, 2);
  if (!arrow) return;
  // An arrowhead at six tenths of the move, its size a twentieth of the
  // view window's larger side.
  double w[4];
  view_window(current_view(), w);
  const double A = 0.05 * std::max(w[1] - w[0], w[3] - w[2]);
  double ax = 0, ay = 0, bx = 0, by = 0;
  ModelToView2(a[0], a[1], a[2], &ax, &ay);
  ModelToView2(b[0], b[1], b[2], &bx, &by);
  const double dx = bx - ax, dy = by - ay, l = std::hypot(dx, dy);
  // Moves no longer than A on the screen get no arrow, which keeps short arc chords free of them.
  if (l <= A) return;
  const double mx = ax + 0.6 * dx, my = ay + 0.6 * dy;
  // The head is a closed triangle with half its base A/12 and its length A/3. In a window 200 wide
  // A is 10, so the base is about 1.7 wide and the head 3.3 long.
  const double s = A / (12 * l), t = A / (3 * l);
  const double head[10] = {mx + s * dy, my - s * dx, mx + t * dx, my + t * dy, mx - s * dy, my + s * dx,
                           mx + s * dy, my - s * dx, mx + s * dy, my - s * dx};
  draw_view_polyline(head, 5, 0);
}

// A paused playback asks whether to go on; a refusal ends it as Esc does.
void answer_pause() {
  if (zor_get_alternative_u(kMsgPaused) < 1) {
    SetRetStat(-1);
    return;
  }
  double speed = D().speed;
  if (playback_event(&speed) != 3) {
    if (auto resume = zor::shell::entry<void()>("DinPathContinuePlay")) resume();
    playback_event(&speed);
  }
}

bool outside_view(const double p[3]) {
  double w[4], u = 0, v = 0;
  view_window(current_view(), w);
  ModelToView2(p[0], p[1], p[2], &u, &v);
  return u < w[0] || u > w[1] || v < w[2] || v > w[3];
}

// One move played: the tool travels in steps of h = r v^5, one step per
// millisecond; late steps are dropped and steps outside the view neither
// drawn nor waited for. The panel's speed change or resume restarts the move.
void play_move(const double from[3], const double to[3], const double* axis_from, const double* axis_to, int feed) {
  Display& d = D();
  const double up[3] = {0, 0, 1};
  const double* a0 = axis_from ? axis_from : up;
  const double* a1 = axis_to ? axis_to : up;
  const double dir[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const double len = length(dir);
  const double r = d.symbol.radius;
  double h = 0, step = 0;
  int n = 1;
  auto plan = [&] {
    // h is the distance travelled per millisecond. With a radius of 5 and speed 0.5 it is 5 / 32 =
    // 0.15625, so a move of 10 takes 64 steps.
    h = r * std::max(std::pow(d.speed, 5.0), kZero);
    n = len > h ? std::max(1, static_cast<int>(std::ceil(len / h))) : 1;
    if (std::fabs(r) <= kZero) n = 2;
    // The step is the length divided evenly, slightly shorter than h if need be, so that step n
    // lands on the end point.
    step = len / n;
  };
  plan();
  double previous[3] = {from[0], from[1], from[2]};
  for (int i = 1; i <= n; ++i) {
    double speed = d.speed;
    const int event = playback_event(&speed);
    if (event != 0) {
      if (event == 2) answer_pause();
      if (event == 1 || event == 3 || event == 2) {
        d.speed = std::clamp(speed, 0.0, 1.0);
        plan();
        // Due times count from the start of the move, so the reference is moved to now; i becomes
        // 0 because the loop increment then begins again with step 1.
        d.clock_ref = now_ms();
        i = 0;
        continue;
      }
    }
    if (zor_esc_hit()) return;
    const double f = len > 0 ? i * step / len : 1.0;
    const double p[3] = {from[0] + f * dir[0], from[1] + f * dir[1], from[2] + f * dir[2]};
    const long long due = static_cast<long long>(i * step / h);
    if (outside_view(p)) {
      // Shifts the reference so that this step counts as due now. The first step back in view then
      // waits only its own time, not that of the hidden ones.
      d.clock_ref = now_ms() - due;
      continue;
    }
    // A dropped step leaves previous where it was, so the next chord drawn also covers the skipped
    // stretch.
    if (now_ms() > d.clock_ref + due) continue;
    wait_until_ms(d.clock_ref + due);
    const double t = static_cast<double>(i) / n;
    // The axis is blended linearly and brought back to unit length. Opposite axes cancel half way;
    // that vector stays near zero and DrawToolSymbol does not place the tool for it.
    double axis[3] = {(1 - t) * a0[0] + t * a1[0], (1 - t) * a0[1] + t * a1[1], (1 - t) * a0[2] + t * a1[2]};
    const double al = length(axis);
    if (al > kZero)
      for (double& c : axis) c /= al;
    {
      // Position and axis change under the same lock as the drawing, so a redraw or
      // last_tool_position gets a pair from one step.
      DisplayLock lock;
      std::copy(p, p + 3, d.last_pos);
      std::copy(axis, axis + 3, d.last_axis);
      DrawToolSymbol(p, axis, 1, previous, p, feed);
    }
    std::copy(p, p + 3, previous);
  }
  // The reference advances by the planned duration instead of being set to the present time, so
  // small delays do not add up over many moves.
  d.clock_ref += static_cast<long long>(len / h);
}

// An arc keeps the end axis over its whole length, whereas a line played back turns from the first
// axis to the second.
void draw_arc_or_line(const double from[3], const double* middle, const double to[3], const double axis_from[3],
                      const double axis_to[3], int feed) {
  if (middle)
    DrawArcMove(from, middle, to, axis_to, feed);
  else
    DrawLineMove(from, to, axis_from, axis_to, feed);
}

// Expects the caller to hold the display lock. The tail and the start mark are cleared too, since
// they point at freed nodes.
void free_list() {
  Display& d = D();
  while (PathSegment* n = d.head) {
    d.head = n->next;
    model_free(n);
  }
  d.tail = d.start_mark = nullptr;
}

}  // namespace

int feed_pen(int feed) {
  static constexpr int kPens[7] = {13, 13, 14, 13, 13, 10, 14};
  // A code outside 0 to 6 gives -1, which draw_chord takes as a move not to be drawn.
  return feed >= 0 && feed < 7 ? kPens[feed] : -1;
}

void tool_symbol_point(int index, double p[3]) {
  const ToolSymbol& s = D().symbol;
  for (int i = 0; i < 3; ++i) p[i] = index >= 0 && index < kToolSymbolPoints ? s.model[i][index] : 0.0;
}

int path_display_size() {
  int n = 0;
  for (PathSegment* s = D().head; s; s = s->next) ++n;
  return n;
}

}  // namespace zor::toolpath

using namespace zor::toolpath;

extern "C" {

int BuildToolSymbol(double Dm, double R, double L, double taper) {
  ToolSymbol& s = D().symbol;
  s = ToolSymbol{};
  s.radius = Dm / 2;
  // The radius sets the playback step, so a tool without a diameter borrows half its length, and
  // failing that 1.
  if (std::fabs(s.radius) < kZero) s.radius = L / 2;
  if (std::fabs(s.radius) < kZero) s.radius = 1.0;
  double* X = s.model[0];
  double* Y = s.model[1];
  double* Z = s.model[2];
  // The remaining points stay at zero, so the first profile becomes the line from height L down to
  // the tip.
  if (std::fabs(Dm) < kZero) {
    Z[0] = L;  // a line along the axis
    s.ready = true;
    return 1;
  }
  double a = taper * kPi / 180.0;
  // A taper of 90 degrees or more has no usable flank and is treated as none.
  if (std::fabs(a) >= kPi / 2) a = 0;
  // c is the distance from the upper edge in to the centre of the corner circle, chosen so that
  // the flank leaves the arc as a tangent. For diameter 10, corner radius 2 and no taper, c is 2:
  // the arc runs in steps of 15 degrees from x = 5, z = 2 to x = 3, z = 0.
  const double c = ((L - R) * std::sin(a) + R) / std::cos(a), step = (kPi / 2 - a) / 6;
  X[0] = Dm / 2, Z[0] = L;
  for (int j = 1; j <= 7; ++j) {
    const double t = a + (j - 1) * step;
    X[j] = R * std::cos(t) + Dm / 2 - c;
    Z[j] = (1 - std::sin(t)) * R;
    // The left half mirrors the right one, points 15 down to 9 answering 1 to 7, with point 8 at
    // the centre of the tip.
    X[16 - j] = -X[j];
    Z[16 - j] = Z[j];
  }
  X[8] = 0, Z[8] = 0;
  X[16] = -Dm / 2, Z[16] = L;
  // The first profile is turned by 45, 90 and 135 degrees. Each spans both sides of the axis, so
  // the four show eight flanks.
  for (int k = 1; k <= 3; ++k) {
    const double ang = k * kPi / 4, ca = std::cos(ang), sa = std::sin(ang);
    for (int i = 0; i < 17; ++i) {
      X[17 * k + i] = X[i] * ca;
      Y[17 * k + i] = X[i] * sa;
      Z[17 * k + i] = Z[i];
    }
  }
  // Sixteen chords of 22.5 degrees; point 16 comes back to the start and closes the ring.
  for (int i = 0; i <= 16; ++i) {
    X[68 + i] = Dm / 2 * std::cos(i * kPi / 8);
    Y[68 + i] = Dm / 2 * std::sin(i * kPi / 8);
    Z[68 + i] = L;
  }
  s.ready = true;
  return 1;
}

void FreeToolSymbol() { D().symbol = ToolSymbol{}; }

void SetPathDisplayActive(int on) { D().active = on != 0; }
void SetPathDisplayDynamic(int on) { D().dynamic = on != 0; }
int GetPathDisplayDynamic() { return D().dynamic ? 1 : 0; }
double GetPlaybackSpeed() { return D().speed; }
// Infinite values and NaN become 0, not the nearest limit.
void SetPlaybackSpeed(double speed) { D().speed = std::isfinite(speed) ? std::clamp(speed, 0.0, 1.0) : 0.0; }

int ClearPathDisplay() {
  DisplayLock lock;
  free_list();
  Display& d = D();
  d.box_set = false;
  // A zero axis tells the redraw functions that there is no tool position to draw. The symbol's
  // shape survives, only its placement is forgotten.
  for (int i = 0; i < 3; ++i) d.last_pos[i] = d.last_axis[i] = 0;
  d.symbol.placed_valid = false;
  return 1;
}

int AddPathSegment(const double point[3], int feed) {
  // The node is allocated before the lock is taken; on failure the list is unchanged and the
  // result is 0.
  auto* n = static_cast<PathSegment*>(model_malloc(sizeof(PathSegment)));
  if (!n) {
    zor_error_message(kErrNoMemory);
    return 0;
  }
  DisplayLock lock;
  Display& d = D();
  n->p[0] = point[0], n->p[1] = point[1], n->p[2] = point[2];
  n->feed = feed;
  n->next = nullptr;
  if (d.tail)
    d.tail->next = n;
  else
    d.head = n;
  d.tail = n;
  return 1;
}

void MarkPathDisplayStart(int flag) {
  DisplayLock lock;
  // The mark is the last node added so far, so a redraw begins with the move that leaves it; a
  // flag of 0 brings back the whole list.
  D().start_mark = flag ? D().tail : nullptr;
}

// Nodes are only appended at the tail: the redraw runs to the end of the
// list whatever the flag.
void MarkPathDisplayEnd(int) {}

// Returns 0 and writes nothing while the display is inactive. With flag set the box is that of the
// eight corners in view coordinates, and corner 0 replaces the model values written first.
int GetPathDisplayBox(double minimum[3], double maximum[3], int flag) {
  const Display& d = D();
  if (!d.active) return 0;
  for (int i = 0; i < 3; ++i) minimum[i] = d.box_min[i], maximum[i] = d.box_max[i];
  if (!flag) return 1;
  for (int c = 0; c < 8; ++c) {
    double x = (c & 1) ? d.box_max[0] : d.box_min[0];
    double y = (c & 2) ? d.box_max[1] : d.box_min[1];
    double z = (c & 4) ? d.box_max[2] : d.box_min[2];
    view_transform_point(&x, &y, &z);
    const double p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      if (c == 0 || p[i] < minimum[i]) minimum[i] = p[i];
      if (c == 0 || p[i] > maximum[i]) maximum[i] = p[i];
    }
  }
  return 1;
}

// Works in XY only and takes the height of the centre from p1. Returns 0 when the points are in
// line or coincide, and the caller must then draw something else.
int ArcThrough3Points(const double p1[3], const double p2[3], const double p3[3], double centre[3], double* radius,
                      double* start, double* step, int* steps) {
  const double ax = p2[0] - p1[0], ay = p2[1] - p1[1], bx = p3[0] - p1[0], by = p3[1] - p1[1];
  const double det = 2 * (ax * by - ay * bx);
  if (std::fabs(det) < kZero) return 0;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double ux = (by * a2 - ay * b2) / det, uy = (ax * b2 - bx * a2) / det;
  centre[0] = p1[0] + ux, centre[1] = p1[1] + uy, centre[2] = p1[2];
  *radius = std::hypot(ux, uy);
  // Points far out (1e150 and beyond) give a centre beyond the doubles: no
  // arc to draw.
  if (!std::isfinite(centre[0]) || !std::isfinite(centre[1]) || !std::isfinite(*radius)) return 0;
  auto angle = [&](const double p[3]) { return std::atan2(p[1] - centre[1], p[0] - centre[0]); };
  const double t1 = angle(p1), t2 = angle(p2), t3 = angle(p3);
  // The sweep from the first to the third point that passes the second.
  auto ccw = [](double from, double to) {
    double d = to - from;
    while (d < 0) d += 2 * kPi;
    while (d >= 2 * kPi) d -= 2 * kPi;
    return d;
  };
  // For points at 0, 90 and 180 degrees the sweep is half a turn, which makes 91 chords of just
  // under 2 degrees.
  double sweep = ccw(t1, t3);
  // The second point lies beyond the third, so the arc runs clockwise. Angles of 0, 270 and 180
  // degrees turn a sweep of 180 into -180.
  if (ccw(t1, t2) > sweep) sweep -= 2 * kPi;
  *start = t1;
  *steps = static_cast<int>(std::fabs(sweep * 180.0 / kPi) / 2) + 1;
  *step = sweep / *steps;
  return 1;
}

void DrawLineMove(const double from[3], const double to[3], const double* axis_from, const double* axis_to,
                  int feed) {
  // Playback needs a symbol that has been built; without one the move is drawn at once as in the
  // static display. The chords of DrawArcMove pass through here too, so arcs are played in the
  // same way.
  if (D().dynamic && D().symbol.ready)
    play_move(from, to, axis_from, axis_to, feed);
  else
    draw_chord(from, to, feed, true);
  // Only the end point is added; the start of a path has to enter the box separately, as
  // DrawToolpath3DFile does.
  extend_box(to);
}

void DrawArcMove(const double from[3], const double middle[3], const double to[3], const double axis[3], int feed) {
  // The points' plane is turned onto XY, the arc drawn as chords, each
  // chord turned back into place.
  const double u[3] = {middle[0] - from[0], middle[1] - from[1], middle[2] - from[2]};
  const double v[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double nl = length(n);
  // Points nearly in line, or two that coincide, define no plane, and the move goes straight to
  // its end.
  if (nl < kZero) {
    DrawLineMove(from, to, axis, axis, feed);
    return;
  }
  for (double& c : n) c /= nl;
  // An arc at constant height is already parallel to XY, so its coordinates are used without the
  // rounding of a turn there and back.
  const bool flat = std::fabs(from[2] - middle[2]) <= kZero && std::fabs(from[2] - to[2]) <= kZero;
  auto to_plane = [&](const double p[3], double out[3]) {
    if (flat) {
      std::copy(p, p + 3, out);
      return;
    }
    // The inverse of the tilt that takes +Z onto the normal.
    const double rel[3] = {p[0] - from[0], p[1] - from[1], p[2] - from[2]};
    // Negating the horizontal part of the normal reverses the turning axis and keeps the angle,
    // which undoes the tilt.
    const double back[3] = {-n[0], -n[1], n[2]};
    double r[3];
    tilt(back, rel, r);
    out[0] = from[0] + r[0], out[1] = from[1] + r[1], out[2] = from[2] + r[2];
  };
  auto from_plane = [&](const double p[3], double out[3]) {
    if (flat) {
      std::copy(p, p + 3, out);
      return;
    }
    const double rel[3] = {p[0] - from[0], p[1] - from[1], p[2] - from[2]};
    double r[3];
    tilt(n, rel, r);
    out[0] = from[0] + r[0], out[1] = from[1] + r[1], out[2] = from[2] + r[2];
  };
  double a[3], m[3], b[3], c[3], radius = 0, start = 0, step = 0;
  int steps = 0;
  to_plane(from, a);
  to_plane(middle, m);
  to_plane(to, b);
  if (!ArcThrough3Points(a, m, b, c, &radius, &start, &step, &steps)) {
    DrawLineMove(from, to, axis, axis, feed);
    return;
  }
  double previous[3] = {from[0], from[1], from[2]};
  for (int k = 1; k <= steps; ++k) {
    const double t = start + k * step;
    // After the turn the three points share one height, so that of the first serves the whole arc.
    const double q[3] = {c[0] + radius * std::cos(t), c[1] + radius * std::sin(t), a[2]};
    double p[3];
    from_plane(q, p);
    // The last chord ends on the given point itself, so rounding leaves no gap before the next
    // move.
    if (k == steps) std::copy(to, to + 3, p);
    DrawLineMove(previous, p, axis, axis, feed);
    std::copy(p, p + 3, previous);
  }
}

void DrawToolSymbol(const double position[3], const double axis[3], int spin, const double* from, const double* to,
                    int feed) {
  Display& d = D();
  ToolSymbol& s = d.symbol;
  if (!s.ready) return;
  DisplayLock lock;
  if (spin) {
    // The tool turns a little at every step of a playback.
    const double c = std::cos(-2 * kPi / 42), sn = std::sin(-2 * kPi / 42);
    // Only the profiles turn; the ring stays as it is. The rotation is stored in the model, so
    // successive steps add up and 42 of them make a full turn.
    for (int i = 0; i < 68; ++i) {
      const double x = s.model[0][i], y = s.model[1][i];
      s.model[0][i] = c * x - sn * y;
      s.model[1][i] = sn * x + c * y;
    }
  }
  // This return comes before the XOR mode is set, so the mode cannot be left switched on.
  if (length(axis) < kZero) return;
  if (d.dynamic) set_operation(kXorPen);
  if (spin) {
    // In XOR mode a second drawing at the stored place removes the old symbol, so it must happen
    // before the placed points are overwritten. After a redraw there is no old symbol, and drawing
    // it would leave one behind.
    if (!d.just_redrawn && s.placed_valid) draw_symbol_placed();
    if (from && to) draw_chord(from, to, feed, false);
  }
  d.just_redrawn = false;
  for (int i = 0; i < kToolSymbolPoints; ++i) {
    const double v[3] = {s.model[0][i], s.model[1][i], s.model[2][i]};
    double t[3];
    tilt(axis, v, t);
    for (int c = 0; c < 3; ++c) s.placed[i][c] = position[c] + t[c];
  }
  s.placed_valid = true;
  draw_symbol_placed();
  if (d.dynamic) set_operation(kCopyPen);
}

// Returns 1 at the end of the file, also when it holds no point, and -1 when memory runs out or
// the user stops it. The move count stays 0 unless the file is read to its end.
int DrawToolpath3DFile(std::FILE* file, int* moves) {
  Display& d = D();
  ResetPathFrame();
  *moves = 0;
  for (int i = 0; i < 3; ++i) d.last_pos[i] = d.last_axis[i] = 0;
  int feed = 0, type = 0;
  double p[3], axis[3] = {0, 0, 1};
  // Skips records up to the first position, which is the start of the path and not counted as a
  // move.
  do {
    type = ReadPathPoint(file, &feed, p, axis);
    if (type == kRecordEnd) return 1;
  } while (type != 0 && type != 1);
  extend_box(p);
  if (!AddPathSegment(p, feed)) return -1;
  // Playback time starts with the first move, and no symbol is on the screen yet to be erased.
  d.clock_ref = now_ms();
  d.just_redrawn = true;
  double previous[3] = {p[0], p[1], p[2]}, previous_axis[3] = {axis[0], axis[1], axis[2]}, middle[3];
  bool arc_pending = false;
  int count = 0;
  for (;;) {
    double a[3] = {0, 0, 1};
    type = ReadPathPoint(file, &feed, p, a);
    if (type == kRecordEnd) break;
    if (type > 1) continue;
    // The middle of an arc is stored with its feed negated, which is how RedrawPathDisplay
    // recognises it.
    if (!AddPathSegment(p, type < 0 ? -feed : feed)) return -1;
    if (type < 0) {
      std::copy(p, p + 3, middle);
      arc_pending = true;
      continue;
    }
    draw_arc_or_line(previous, arc_pending ? middle : nullptr, p, previous_axis, a, feed);
    arc_pending = false;
    ++count;
    std::copy(p, p + 3, previous);
    std::copy(a, a + 3, previous_axis);
    if (zor_esc_hit()) {
      EndPathFrame();
      return -1;
    }
  }
  *moves = count;
  std::copy(previous, previous + 3, d.last_pos);
  std::copy(previous_axis, previous_axis + 3, d.last_axis);
  // A playback already shows the tool where it ended; the static display draws it once, at the
  // last point.
  if (!d.dynamic) DrawToolSymbol(d.last_pos, d.last_axis, 0, nullptr, nullptr, 0);
  EndPathFrame();
  return 1;
}

void RedrawPathDisplay() {
  Display& d = D();
  PathSegment* first = d.start_mark ? d.start_mark : d.head;
  if (!first) return;
  // The walk draws every move at once, also during a playback.
  struct DynamicOff {
    // The destructor restores the setting, also on the early return inside the loop.
    bool saved = D().dynamic;
    DynamicOff() { D().dynamic = false; }
    ~DynamicOff() { D().dynamic = saved; }
  } off;
  // The list holds no tool axes, so each move is redrawn with a vertical one; with playback off
  // the axis does not affect the chords.
  const double up[3] = {0, 0, 1};
  const double* previous = first->p;
  const double* middle = nullptr;
  for (PathSegment* s = first->next; s; s = s->next) {
    if (zor::base::pending_view_requests() >= 2) return;
    // Only the first of two negative feeds in a row is a middle point; the second ends the arc,
    // and its sign is removed for the pen.
    if (s->feed < 0 && middle == nullptr) {
      middle = s->p;
      continue;
    }
    draw_arc_or_line(previous, middle, s->p, up, up, std::abs(s->feed));
    middle = nullptr;
    previous = s->p;
  }
}

// Feeds the display one point at a time, with the state kept between calls. A negative mode only
// sets the start point; otherwise mode is the feed code. A negative record type stores the middle
// of an arc, and nothing is drawn until the next point arrives.
void DrawNewPathPoint(const double point[3], int mode, int record_type) {
  Display& d = D();
  if (mode >= 0) {
    if (record_type < 0) {
      std::copy(point, point + 3, d.pending);
      d.arc_pending = true;
      return;
    }
    const double up[3] = {0, 0, 1};
    draw_arc_or_line(d.previous, d.arc_pending ? d.pending : nullptr, point, up, up, mode);
  } else {
    extend_box(point);
  }
  d.arc_pending = false;
  std::copy(point, point + 3, d.previous);
}

}  // extern "C"

namespace zor::toolpath {

void set_playback_clock(PlaybackClock clock) { D().clock = clock; }

void last_tool_position(double position[3], double axis[3]) {
  DisplayLock lock;
  std::copy(D().last_pos, D().last_pos + 3, position);
  std::copy(D().last_axis, D().last_axis + 3, axis);
}

void redraw_playback_tool() {
  Display& d = D();
  if (!d.active) return;
  // Set before the checks below, so the next playback step skips the erasing even when nothing is
  // drawn here; DrawToolSymbol clears it once the tool is back on the screen.
  d.just_redrawn = true;
  if (!d.head || zor::base::pending_view_requests() > 1) return;
  RedrawPathDisplay();
  DisplayLock lock;
  if (length(d.last_axis) >= kZero) DrawToolSymbol(d.last_pos, d.last_axis, 0, nullptr, nullptr, 0);
}

void redraw_playback_marks() {
  Display& d = D();
  // Needs at least two nodes, that is one move.
  if (!d.active || !d.head || !d.head->next || zor::base::pending_view_requests() > 1) return;
  RedrawPathDisplay();
  DisplayLock lock;
  // Draws the symbol at the place already stored, without computing it again as
  // redraw_playback_tool does.
  if (length(d.last_axis) >= kZero) draw_symbol_placed();
}

}  // namespace zor::toolpath

namespace {

// The view draws the toolpath again after a zoom or a regeneration.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("RedrawPlaybackTool", reinterpret_cast<void*>(zor::toolpath::redraw_playback_tool)),
     ZorRegisterEntry("RedrawPlaybackMarks", reinterpret_cast<void*>(zor::toolpath::redraw_playback_marks)), true);

}  // namespace
