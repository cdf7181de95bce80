// Binary toolpaths in the 2D window and their moved and mirrored copies.
#include "lib2d/machining/binary_toolpath_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/command_queries.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"

namespace zor2d {
namespace {

// Reads a binary toolpath whole into a BinaryContent and then either draws it with its lathe
// insert or writes a changed copy. DrawBinaryToolpath fills the shared summary for the
// confirmation question and lets draw_chain cut the moves into steps. The copies go through
// transformed_copy, which applies one point map, a shift or a mirror, to the chain, the contours
// and the start point before anything is written. The toolpath display reaches the drawing only
// after RegisterBinaryToolpathDrawer has been called.
constexpr int kColours[6] = {0, 12, 13, 11, 14, 15};
// Steps per insert size, by move code: a factor of 4 gives steps about a quarter of the insert
// long, 0.1 steps about ten inserts long.
constexpr double kFactors[6] = {1.0, 4.0, 2.0, 1.0, 0.1, 0.1};
constexpr int kInsertColour = 15, kMaxSteps = 10;
constexpr double kDegree = 0.017453292519943;

int code_of(int code) { return code >= 0 && code <= 5 ? code : 0; }

// Everything of a binary toolpath that a copy carries.
struct BinaryContent {
  BinaryToolpathSummary summary;
  bool has_cutter = false;
  int a = 0, w0 = 0, b = 0, w2 = 0, c = 0;
  // As draw_insert uses them: two edge angles in degrees, the nose radius, the insert's size, and
  // an x and y offset subtracted from the point given.
  double cutter[6] = {30.0, -30.0, 0.1, 5.0, 0, 0};
  bool has31 = false, has34 = false, has41 = false;
  double r31[5] = {};
  int w31[4] = {}, w34[2] = {};
  double start[2] = {};
  struct Contour {
    int flag, w1, w2;
    PathElementChain chain;
  };
  std::vector<Contour> contours;
  bool has_chain = false;
  PathElementChain chain;
};

// Reads the file whole; false when it is no binary toolpath or a record
// cannot be read. The reader is closed on return.
bool read_content(const char* path, BinaryContent* c) {
  // Stands before the opening so that each early return below closes the reader as well.
  struct Closer {
    ~Closer() { CloseBinaryReader(); }
  } closer;
  if (OpenBinaryToolpath(path) != kBinaryOk || ReadBinaryToolpath(&c->summary) != kBinaryOk) return false;
  const BinaryToolpathSummary& s = c->summary;
  if (s.group2_kind == 3) {
    if (ReadBinaryCutterRecord(&c->a, &c->w0, &c->b, &c->w2, &c->c, c->cutter) != kBinaryOk) return false;
    c->has_cutter = true;
  }
  // These three records are optional: a failed read only leaves the flag false, and the copy then
  // goes without the record. The cutter, contours and chain that the summary announces must be
  // readable.
  c->has31 = ReadBinaryRecord31(c->r31, c->w31) == kBinaryOk;
  c->has34 = ReadBinaryRecord34(&c->w34[0], &c->w34[1]) == kBinaryOk;
  c->has41 = ReadBinaryRecord41(&c->start[0], &c->start[1]) == kBinaryOk;
  for (int flag = 0; flag < 2; ++flag) {
    const int count = flag ? s.flag1_contours : s.flag0_contours;
    for (int n = 1; n <= count; ++n) {
      BinaryContent::Contour k{flag, 0, 0, {}};
      if (ReadBinaryContourRecord(n, flag, &k.w1, &k.w2, &k.chain) != kBinaryOk) return false;
      c->contours.push_back(std::move(k));
    }
  }
  if (s.group7_kind == 1) {
    if (ReadBinaryElementChain(1, &c->chain) != kBinaryOk) return false;
    c->has_chain = true;
  }
  return true;
}

bool write_content(const BinaryContent& c) {
  CloseBinaryToolpath();
  int r = CreateBinaryToolpath(kWorkToolpath, c.summary.kind, c.summary.value);
  // The first error stays in r and stops the writes after it, so the records go out in this fixed
  // order or not at all.
  if (!r && c.has_cutter) r = WriteBinaryCutterRecord(c.a, c.w0, c.b, c.w2, c.c, c.cutter);
  if (!r && c.has31) r = WriteBinaryRecord31(c.r31, c.w31);
  if (!r && c.has34) r = WriteBinaryRecord34(c.w34[0], c.w34[1]);
  if (!r && c.has41) r = WriteBinaryRecord41(c.start[0], c.start[1]);
  for (const auto& k : c.contours)
    if (!r) r = WriteBinaryContourRecord(k.w1, k.flag, k.w2, k.chain);
  if (!r && c.has_chain) r = WriteBinaryElementChain(1, c.chain);
  // The close counts as a write: if it fails, the file is dropped even though each record seemed
  // to go out.
  if (CloseBinaryToolpath() != kBinaryOk) r = kBinaryIoError;
  if (r) std::remove(kWorkToolpath);
  return r == kBinaryOk;
}

using PointMap = std::function<void(double*, double*)>;

void map_chain(PathElementChain& chain, const PointMap& map, bool mirror) {
  // Both maps in use keep lengths, so an arc's radius stays as it was read and only its points and
  // centre move.
  for (PathElement& e : chain) {
    map(&e.x, &e.y);
    if (e.kind != 2) continue;
    map(&e.cx, &e.cy);
    // A mirror image runs round the other way, so the sign that gives the arc's sense must turn
    // with it.
    if (mirror) e.arc_mark = -e.arc_mark;
  }
}

int transformed_copy(const char* path, const PointMap& map, bool mirror) {
  BinaryContent c;
  // The source is read to its end and closed before the work file is created. A file without a
  // cutter or a move chain gives no copy.
  if (!read_content(path, &c) || !c.has_cutter || !c.has_chain) return 0;
  map_chain(c.chain, map, mirror);
  for (auto& k : c.contours) map_chain(k.chain, map, mirror);
  if (c.has41) map(&c.start[0], &c.start[1]);
  return write_content(c) ? 1 : 0;
}

// The insert with its nose centre at (x, y): the nose circle and the two
// cutting edges leaving it along the directions of its position.
void draw_insert(const BinaryContent& c, double x, double y) {
  if (!c.has_cutter) return;
  const double a1 = c.cutter[0] * kDegree, a2 = c.cutter[1] * kDegree;
  // A negative nose radius counts as 0, and the edges are at least as long as the radius.
  const double r = std::max(c.cutter[2], 0.0), size = std::max(c.cutter[3], r);
  x -= c.cutter[4], y -= c.cutter[5];
  const int group = c.w2, side = c.b;
  // Groups 0 and 1 are positions themselves, group 2 becomes 2 or 3 by its side, and other values
  // fall back to 0.
  const int position = group == 0 || group == 1 ? group : group == 2 ? (side == 0 ? 2 : side == 1 ? 3 : 0) : 0;
  const double rho = position == 1 ? a1 - M_PI : position == 2 ? a1 - M_PI / 2 : position == 3 ? a2 + M_PI / 2 : a2;
  // The angle between the edges. With a1 = 95 and a2 = 5 degrees it is 80, so at position 0 the
  // edges leave at 5 and 85 degrees.
  const double epsilon = M_PI - a1 - a2;
  if (r > get_Zor_epsilon_2d()) DrawCircle2D(kInsertColour, x, y, r);
  for (int edge = 0; edge < 2; ++edge) {
    // n points from the nose centre to where the edge touches the nose circle: a quarter turn back
    // for the first edge, forward for the second, so both lie on the outside of the corner.
    const double d = edge == 0 ? rho : rho + epsilon, n = edge == 0 ? d - M_PI / 2 : d + M_PI / 2;
    const double sx = x + r * std::cos(n), sy = y + r * std::sin(n);
    DrawLine2D(kInsertColour, sx, sy, sx + size * std::cos(d), sy + size * std::sin(d));
  }
}

// The insert at a step's end: in the dynamic display only, where drawing
// it twice at one place (exclusive or) takes it away again.
void step_insert(const BinaryContent& c, double x, double y) {
  if (DynamicDisplay().load() != 0) draw_insert(c, x, y);
}

// A move cut into its drawing steps, the insert shown at each step.
void animate_line(const BinaryContent& c, int code, double x0, double y0, double x1, double y1) {
  const int n = AnimationSteps(code, std::hypot(x1 - x0, y1 - y0), c.cutter[3]);
  for (int k = 0; k < n; ++k) {
    const double ax = x0 + (x1 - x0) * k / n, ay = y0 + (y1 - y0) * k / n;
    const double bx = x0 + (x1 - x0) * (k + 1) / n, by = y0 + (y1 - y0) * (k + 1) / n;
    // In the dynamic display this takes away the insert left by the step before, or by draw_chain
    // at the first point. Both ends of a step use one formula, so the places agree and the second
    // drawing cancels the first.
    step_insert(c, ax, ay);
    DrawLine2D(MoveCodeColour(code), ax, ay, bx, by);
    step_insert(c, bx, by);
  }
}

void animate_arc(const BinaryContent& c, const PathElement& from, const PathElement& e) {
  if (e.radius < get_Zor_epsilon_2d()) return;
  double a0 = std::atan2(from.y - e.cy, from.x - e.cx), a1 = std::atan2(e.y - e.cy, e.x - e.cx);
  // A mark of 0 or more runs counterclockwise, so the end angle must lie above the start: from 90
  // to 0 degrees the end becomes 360 and the sweep 270. Equal angles give a full circle.
  if (e.arc_mark >= 0 && a1 <= a0) a1 += 2 * M_PI;
  if (e.arc_mark < 0 && a1 >= a0) a1 -= 2 * M_PI;
  const double length = std::fabs(a1 - a0) * e.radius;
  const int n = AnimationSteps(e.id, length, c.cutter[3]);
  if (ArcDrawnStraight(length, n, e.radius)) {
    animate_line(c, e.id, from.x, from.y, e.x, e.y);
    return;
  }
  const auto at = [&](double t, double* x, double* y) {
    *x = e.cx + e.radius * std::cos(t), *y = e.cy + e.radius * std::sin(t);
  };
  for (int k = 0; k < n; ++k) {
    const double t0 = a0 + (a1 - a0) * k / n, t1 = a0 + (a1 - a0) * (k + 1) / n;
    double sx, sy, mx, my, ex, ey;
    at(t0, &sx, &sy), at((t0 + t1) / 2, &mx, &my), at(t1, &ex, &ey);
    step_insert(c, sx, sy);
    DrawArc2D(MoveCodeColour(e.id), sx, sy, mx, my, ex, ey, e.cx, e.cy, e.radius);
    step_insert(c, ex, ey);
  }
}

int draw_chain(const BinaryContent& c) {
  const PathElementChain& chain = c.chain;
  if (chain.empty()) return 1;
  const double size = c.cutter[3];
  // The extents open with the insert's size around the first point and then grow with the end
  // point of each move.
  double xmin = chain[0].x - size, xmax = chain[0].x + size, ymin = chain[0].y - size, ymax = chain[0].y + size;
  draw_insert(c, chain[0].x, chain[0].y);
  for (size_t i = 1; i < chain.size(); ++i) {
    // Esc is asked for before each move; a stop leaves the extents unset.
    if (zor_esc_hit()) return -1;
    const PathElement &from = chain[i - 1], &e = chain[i];
    xmin = std::min(xmin, e.x), xmax = std::max(xmax, e.x), ymin = std::min(ymin, e.y), ymax = std::max(ymax, e.y);
    if (e.kind == 2) animate_arc(c, from, e);
    else animate_line(c, e.id, from.x, from.y, e.x, e.y);
  }
  draw_insert(c, chain.back().x, chain.back().y);
  SetExtraExtents2D(xmin, ymin, xmax, ymax);
  return 1;
}

int draw_for_display(const char* path, int number, int* status, int* tool_int, double, double) {
  int form = 0;
  const int r = DrawBinaryToolpath(path, &form);
  if (r == 0) return 0;
  shown_toolpath_summary().number = number;
  *tool_int = shown_toolpath_summary().tool_int;
  *status = r < 0 ? -1 : 0;
  // A drawing stopped by Esc also returns 1 and is told apart by status -1; with 0 neither output
  // is touched.
  return 1;
}

}  // namespace

int MoveCodeColour(int code) { return kColours[code_of(code)]; }

bool ArcDrawnStraight(double length, int steps, double radius) {
  // length / steps / radius is the angle of one step: length 1 in 10 steps at radius 20 gives
  // 0.005, so the arc is drawn straight. The first two tests keep the division from a zero.
  return steps < 1 || radius <= 0 || length / steps / radius < 0.01;
}

int AnimationSteps(int code, double length, double size) {
  const double k = kFactors[code_of(code)];
  // A move no longer than one step needs no cutting, and an insert without size would make the
  // division below fail.
  if (size <= 0 || length <= size / k) return 1;
  // Code 1 with size 5: length 6 gives 6 * 4 / 5 = 4.8, so 5 steps; length 100 would give 80 and
  // is held at 10.
  return std::min(kMaxSteps, static_cast<int>(std::ceil(length * k / size)));
}

int DrawBinaryToolpath(const char* path, int* form) {
  BinaryContent c;
  if (!read_content(path, &c)) return 0;
  *form = c.summary.kind;
  // Leaves before the shared summary is changed, though form has already been set.
  if (!c.has_cutter) return 0;
  ShownToolpathSummary& s = shown_toolpath_summary();
  s.form = c.summary.kind;
  s.tool_int = c.a;
  s.a = c.cutter[3], s.b = c.cutter[2];
  s.extra1 = c.cutter[0], s.extra2 = c.cutter[1];
  // The chain's first element is the start point, so its size is the number of moves plus one.
  s.moves = c.has_chain ? static_cast<int>(c.chain.size()) : 1;
  if (!c.has_chain) return 1;
  return draw_chain(c);
}

int TranslateBinaryToolpath(const char* path, double dx, double dy) {
  return transformed_copy(path, [=](double* x, double* y) { *x += dx, *y += dy; }, false);
}

int MirrorBinaryToolpath(const char* path, double x0, double y0, double x1, double y1) {
  const double ux = x1 - x0, uy = y1 - y0, uu = ux * ux + uy * uy;
  // Two equal points give no line to mirror in; the negated test refuses NaN as well.
  if (!(uu > 0)) return 0;
  return transformed_copy(
      path,
      [=](double* x, double* y) {
        // t places the foot of the perpendicular on the line, and the image lies as far beyond it.
        // For the line (0,0) to (10,0) and the point (3,4), t = 0.3, the foot is (3,0) and the
        // image (3,-4).
        const double t = ((*x - x0) * ux + (*y - y0) * uy) / uu;
        const double fx = x0 + t * ux, fy = y0 + t * uy;
        *x = 2 * fx - *x, *y = 2 * fy - *y;
      },
      true);
}

void RegisterBinaryToolpathDrawer() { binary_toolpath_drawer().draw = &draw_for_display; }

}  // namespace zor2d
