/*
 * Writes lines, arcs and splines as text entities made of cubic control points, each point carried
 * from the drawing plane into space. A path has a fixed order: the head resets the count and the
 * box, a zeroed extents block goes out, the point lines grow both, and closing the path seeks back
 * to write the totals over that block. The stream must therefore be seekable and stay the same for
 * the whole path. Stream, plane matrix and file offsets share one state taken from the session
 * context, so a plane other than world XY has to be set before any point is written.
 */
#include "lib2d/exchange/model_text.h"

#include <cmath>

#include "lib2d/bezier_nodes.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/spline_spans.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr int kCurve = 2;
constexpr int kArcNodes = 13;

struct ModelTextState {
  std::FILE* f = nullptr;
  // Rows 0 to 2 are the plane's x, y and normal axes in space, row 3 its origin.
  double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  long extentsAt = -1;  // the placeholder lines of the open entity
  long lastPointAt = -1;
  int count = 0;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool current_form = true;
  int entities = 0;  // numbers the older form's entities
};
ModelTextState& T() {
  return session_context2d().parts.get<ModelTextState>();
}

// The box starts inside out, so the first point sets both of its ends.
void ResetExtents() {
  for (int k = 0; k < 3; ++k) T().lo[k] = kFloatMax, T().hi[k] = -kFloatMax;
}

// Extents and count have the same length whatever their values, so that
// they can be written over their placeholders.
void ExtentsAndCount(std::FILE* f, const double lo[3], const double hi[3], int count) {
  std::fprintf(f, "%14.5e %14.5e %14.5e %14.5e %14.5e %14.5e dim\n", lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  std::fprintf(f, " %4d %14.5e %4d\n", count, 0.0, 0);
}

}  // namespace

// The offset is taken before printing, so that a drop can return to the start of this line. The
// box grows by the mapped point, not by the plane coordinates. The stream is not tested here and
// must be set.
void ModelTextPointLine(double x, double y, int mark) {
  ModelTextState& s = T();
  double p[3];
  ModelTextMap(x, y, 0, p);
  s.lastPointAt = std::ftell(s.f);
  std::fprintf(s.f, " %14.5e %14.5e %14.5e %4d\n", p[0], p[1], p[2], mark);
  ++s.count;
  for (int k = 0; k < 3; ++k) s.lo[k] = std::fmin(s.lo[k], p[k]), s.hi[k] = std::fmax(s.hi[k], p[k]);
}

namespace {

void Span(const double xs[4], const double ys[4], void*) {
  for (int i = 0; i < 4; ++i) ModelTextPointLine(xs[i], ys[i], i < 3 ? 1 : 0);
}

// A chain of spans from a node list: the joints once.
void Nodes(const SplineData2D& s) {
  bool first = true;
  ForEachSplineSpan(
      s,
      [](const double xs[4], const double ys[4], void* u) {
        bool& f = *static_cast<bool*>(u);
        // Each later span rewinds over the previous end point, and its own first point, marked 1,
        // replaces that line marked 0. Two spans give 4 - 1 + 4 = 7 points, with only the last
        // marked 0.
        if (!f) ModelTextDropLast();
        f = false;
        Span(xs, ys, nullptr);
      },
      &first);
}

}  // namespace

void ModelTextSetStream(std::FILE* f) { T().f = f; }

void ModelTextSetRecordForm(int current) {
  T().current_form = current != 0;
  T().entities = 0;
}

void ModelTextHead(int type, int level, int colour, int older_colour) {
  ModelTextState& s = T();
  if (!s.f) return;
  if (s.current_form)
    std::fprintf(s.f, ":ENTITY\n%4d %4d type, level\n%4d %4d %4d visibility color style\n", type, level, 1, colour, 0);
  else
    std::fprintf(s.f, "%4d %4d %4d entity\n%4d %4d %4d visibility\n", ++s.entities, 0, type, 1, older_colour, 0);
  s.count = 0;
  s.lastPointAt = -1;
  ResetExtents();
}

void ModelTextOpenExtents() {
  ModelTextState& s = T();
  s.extentsAt = std::ftell(s.f);
  const double zero[3] = {0, 0, 0};
  ExtentsAndCount(s.f, zero, zero, 0);
}

void ModelTextExtents(const double lo[3], const double hi[3], int count) {
  if (!T().f) return;
  // A negative count writes the box line alone, without the count line.
  if (count < 0) {
    std::fprintf(T().f, "%14.5e %14.5e %14.5e %14.5e %14.5e %14.5e dim\n", lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    return;
  }
  ExtentsAndCount(T().f, lo, hi, count);
}

// Only the normal, expected at unit length, and the origin are used. The x axis is laid horizontal
// and y is normal × x; a normal along Z, up or down, gets the world axes.
void ModelTextPlaneFromNormal() {
  double n[3], ax[3], ay[3], o[3];
  get_plane_frame(n, ax, ay, o);
  double(&m)[4][3] = T().m;
  const double d = std::hypot(n[0], n[1]);
  if (d <= kTiny) {
    const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[r][k] = unit[r][k];
  } else {
    const double g = n[1] >= 0 ? 1 : -1;
    m[0][0] = g * n[1] / d, m[0][1] = -g * n[0] / d, m[0][2] = 0;
    for (int k = 0; k < 3; ++k) m[2][k] = n[k];
    m[1][0] = -m[0][1] * n[2], m[1][1] = n[2] * m[0][0], m[1][2] = -g * d;
    // Turning x and y together makes y point upwards and keeps the frame right-handed.
    if (m[1][2] < 0)
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) m[r][k] = -m[r][k];
    // On a vertical plane x should run towards +X, or +Y when it has no X part. Flipping x with
    // the normal leaves y upright: normal (0, 1, 0) ends as x (1, 0, 0), y (0, 0, 1), normal (0,
    // -1, 0).
    const bool vertical = std::fabs(n[2]) < kTiny;
    if (vertical && (m[0][0] < -kTiny || (std::fabs(m[0][0]) <= kTiny && m[0][1] < -kTiny)))
      for (int r : {0, 2})
        for (int k = 0; k < 3; ++k) m[r][k] = -m[r][k];
  }
  for (int k = 0; k < 3; ++k) m[3][k] = o[k];
}

void ModelTextMap(double x, double y, double z, double out[3]) {
  const double(&m)[4][3] = T().m;
  for (int k = 0; k < 3; ++k) out[k] = x * m[0][k] + y * m[1][k] + z * m[2][k] + m[3][k];
}

void ModelTextBeginPath(int level, int colour) {
  ModelTextState& s = T();
  if (!s.f) return;
  ModelTextHead(kCurve, level, colour, 10);
  ModelTextOpenExtents();
}

void ModelTextEndPath() {
  ModelTextState& s = T();
  if (!s.f || s.extentsAt < 0) return;
  const long end = std::ftell(s.f);
  std::fseek(s.f, s.extentsAt, SEEK_SET);
  ExtentsAndCount(s.f, s.lo, s.hi, s.count);
  std::fseek(s.f, end, SEEK_SET);
  // Makes a second call do nothing until a new block is opened.
  s.extentsAt = -1;
}

// Only moves back: the old line stays in the file until the next point overwrites it, and the box
// is not shrunk.
void ModelTextDropLast() {
  ModelTextState& s = T();
  if (!s.f || s.count <= 0 || s.lastPointAt < 0) return;
  --s.count;
  std::fseek(s.f, s.lastPointAt, SEEK_SET);
}

void ModelTextLine(double x1, double y1, double x2, double y2) {
  if (!T().f) return;
  // Inner control points on the chord keep the cubic straight: from 0 to 10 they fall at 3 and 7.
  const double xs[4] = {x1, 0.7 * x1 + 0.3 * x2, 0.3 * x1 + 0.7 * x2, x2};
  const double ys[4] = {y1, 0.7 * y1 + 0.3 * y2, 0.3 * y1 + 0.7 * y2, y2};
  Span(xs, ys, nullptr);
}

void ModelTextArc(double x1, double y1, double xm, double ym, double x2, double y2) {
  if (!T().f) return;
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  arc_to_bezier(x1, y1, xm, ym, x2, y2, &arc, nodes);
  Nodes(arc);
}

void ModelTextSpline(const SplineData2D* spline) {
  if (T().f && spline) Nodes(*spline);
}

void ModelTextBezier(const double xs[4], const double ys[4]) {
  if (T().f) Span(xs, ys, nullptr);
}

}  // namespace zor2d
