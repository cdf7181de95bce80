// Outlines built from numbers (punch rectangle, cutter profile, lathe insert
// preview) and punch hits along a contour with their tests.
#include <cmath>

#include "contour/primitives.h"
#include "lib2d/context2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/settings2d.h"

namespace zor2d {

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kTiny = 1.1920928955078125e-07;

double tol() { return get_Zor_epsilon_2d(); }

// The half step of the last spacing, read by the near test.
struct HalfStep {
  double value = 0;
};
// Kept per session: SpacePointsAlongContour writes it and PointNearBCnt reads it, so the spacing
// has to come first.
double& half_step() { return session_context2d().parts.get<HalfStep>().value; }

void add_point(double x, double y, int kind) {
  BCntElement t{};
  t.kind = kind;
  t.x = x;
  t.y = y;
  BCntBuilderAddElement(t);
}

// A fresh builder list for one outline; its contour is taken out by
// take_outline.
void begin_outline() {
  // The builder lets go of its current list here without freeing it; a list that is still needed
  // must be taken out beforehand.
  bcnt_builder().head = nullptr;
  DetachBCntBuilder();
  BCntBuilderNewContour();
}

// The flag is set as given, not measured from the ends. The contour passes to the caller.
BCnt* take_outline(int closed) {
  BCnt* c = TakeBCntBuilderList();
  if (c) c->closed = closed;
  return c;
}

}  // namespace

BCnt* BuildRectangleBCnt(double cx, double cy, double w, double h, double r) {
  const double t = tol();
  // Radii below the tolerance, negative ones included, mean sharp corners.
  if (r < t) r = 0;
  if ((std::fabs(w) < t && std::fabs(h) < t) || 2 * std::fabs(r) > w || 2 * std::fabs(r) > h)
    return nullptr;
  const double x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
  // The offset of a corner arc's midpoint from its centre along each axis: for r = 10 it is 7.071,
  // so the arc passes 2.929 from both sides.
  const double s = r / 1.4142135623730951;
  const bool round = r > t;
  begin_outline();
  // The path starts at the lower end of the left side and runs clockwise; the last point repeats
  // this one to close it.
  add_point(x0, y0 + r, 1);
  add_point(x0, y1 - r, 1);
  if (round) BCntBuilderAddSegment(x0 + r - s, y1 - r + s, x0 + r, y1, x0 + r, y1 - r, r);
  add_point(x1 - r, y1, 1);
  if (round) BCntBuilderAddSegment(x1 - r + s, y1 - r + s, x1, y1 - r, x1 - r, y1 - r, r);
  add_point(x1, y0 + r, 1);
  if (round) BCntBuilderAddSegment(x1 - r + s, y0 + r - s, x1 - r, y0, x1 - r, y0 + r, r);
  add_point(x0 + r, y0, 1);
  if (round) BCntBuilderAddSegment(x0 + r - s, y0 + r - s, x0, y0 + r, x0 + r, y0 + r, r);
  add_point(x0, y0 + r, 1);
  return take_outline(1);
}

BCnt* BuildCutterProfileBCnt(double H, double R, double C, double r, double angle) {
  // The setting is left at 0 when the function returns.
  set_bcnt_exact_join(0);
  angle *= kDegree;
  // The width available to the corner arc, whose centre is (C, r).
  const double w = R - C;
  begin_outline();
  add_point(0, 0, 0);
  add_point(C, 0, 1);
  double ex = C, ey = 0, m = 0;
  if (r > kTiny) {
    // The arc would end beyond R, so the angle is raised until it ends exactly there: R = 10, C =
    // 8, r = 4 and angle 0 give acos(2/4) = 60 degrees and ex = 8 + 4 * 0.5 = 10.
    if (w < r * std::cos(angle)) angle = std::acos(w / r);
    // The direction halfway between -90 degrees, where the arc starts, and -angle, where it ends:
    // -75 degrees for an angle of 60.
    m = -angle / 2 - 0.7853981633974483;
    ex = C + r * std::cos(-angle);
    ey = r + r * std::sin(-angle);
    BCntBuilderAddSegment(C + r * std::cos(m), r + r * std::sin(m), ex, ey, C, r, r);
  }
  add_point(R, H, 1);
  add_point(-R, H, 1);
  if (r > kTiny) {
    // The left half mirrors the right one in x and is passed in reverse order, from the side back
    // down to the bottom.
    add_point(-ex, ey, 1);
    BCntBuilderAddSegment(-(C + r * std::cos(m)), r + r * std::sin(m), -C, 0, -C, r, r);
  } else {
    add_point(-C, 0, 1);
  }
  add_point(0, 0, 0);
  return take_outline(0);
}

BCnt* BuildLatheInsertPreviewBCnt(double r, double L, double A1, double A2, double ox, double oy,
                                  int shape, int variant) {
  set_bcnt_exact_join(0);
  const double t1 = 1.5707963267948966 - A1 * kDegree;
  const double t2 = 1.5707963267948966 - A2 * kDegree;
  const double sum = std::tan(t1) + std::tan(t2);
  // Scales both flanks so that, with the nose diameter, they span L: two angles of 45 degrees, L =
  // 10 and r = 1 give 8 / 2 = 4. A vanishing sum would divide by zero, so 1 is used.
  const double k = std::fabs(sum) < 0.00001 ? 1.0 : (L - 2 * r) / sum;
  const double c1 = std::cos(t1), s1 = std::sin(t1), c2 = std::cos(t2), s2 = std::sin(t2);
  const double k1 = k * std::tan(t1), k2 = k * std::tan(t2);
  // The start of the first flank, its end at the nose arc, the arc's midpoint and end, and the end
  // of the second flank. The arc's centre is (r, r) in each shape.
  struct Row { double p[2], q[2], m[2], e[2], z[2]; };
  Row row{};
  bool known = true;
  if (shape == 0)
    row = {{r - r * c1 - k1, r + k}, {r - r * c1, r - r * s1}, {r, 0}, {r + r * c2, r - r * s2},
           {r + r * c2 + k2, r + k}};
  else if (shape == 1)
    row = {{r - r * c1 - k1, r - k}, {r - r * c1, r + r * s1}, {r, 2 * r}, {r + r * c2, r + r * s2},
           {r + r * c2 + k2, r - k}};
  else if (shape == 2 && variant == 0)
    row = {{r + k, r + r * c2 + k2}, {r - r * s2, r + r * c2}, {0, r}, {r - r * s1, r - r * c1},
           {r + k, r - r * c1 - k1}};
  else if (shape == 2 && variant == 1)
    row = {{r - k, r + r * c2 + k2}, {r + r * s2, r + r * c2}, {2 * r, r}, {r + r * s1, r - r * c1},
           {r - k, r - r * c1 - k1}};
  else
    known = false;
  begin_outline();
  if (known) {
    add_point(row.p[0], row.p[1], 0);
    add_point(row.q[0], row.q[1], 0);
    BCntBuilderAddSegment(row.m[0], row.m[1], row.e[0], row.e[1], r, r, r);
    add_point(row.z[0], row.z[1], 0);
  }
  BCnt* c = take_outline(1);
  if (c) {
    // The offset goes only into these two values; the points themselves are not shifted.
    c->value1 = r + ox;
    c->value2 = r + oy;
  }
  return c;
}

BCnt* SpacePointsAlongContour(const BCnt* head, double step) {
  if (!head || !head->first || !head->first->next || step <= 0) return nullptr;
  // Stored after the argument check, so a refused call keeps the previous spacing.
  half_step() = step / 2;
  begin_outline();
  auto hit = [](double x, double y) {
    add_point(x, y, 0);
    // An id of 0 marks a hit as open; MarkHitsInsideRect changes it later.
    bcnt_builder().last->id = 0;
  };
  hit(head->first->x, head->first->y);
  double c = 0;
  for (const BCntElement* e = head->first->next; e; e = e->next) {
    const BCntElement* p = e->prev;
    double mx = 0, my = 0, cx = 0, cy = 0, r = 0, l = 0;
    const bool arc = e->kind == 2 || e->arcDir;
    if (arc) {
      ArcMidpoint(p->x, p->y, e, &mx, &my);
      int dir = 0, collinear = 0;
      dug(p->x, p->y, mx, my, e->x, e->y, &cx, &cy, &r, &dir, &collinear);
      l = collinear ? std::hypot(e->x - p->x, e->y - p->y)
                    : arc_length(p->x, p->y, mx, my, e->x, e->y, cx, cy, r);
    } else {
      l = std::hypot(e->x - p->x, e->y - p->y);
    }
    // The spacing runs on across corners, c being the length used since the last spaced hit. With
    // step 4 and pieces of 10 and 5, hits fall at 4 and 8, c becomes 2, and the next piece has its
    // hit at 2.
    double d = step - c;
    // The small allowance keeps a hit at the very end of a piece from being lost to rounding.
    for (; d <= l + kTiny; d += step) {
      double x = p->x + (e->x - p->x) * (l > 0 ? d / l : 0);
      double y = p->y + (e->y - p->y) * (l > 0 ? d / l : 0);
      if (arc && r > 0) arc_point_at_length(p->x, p->y, mx, my, e->x, e->y, cx, cy, r, d, &x, &y);
      hit(x, y);
    }
    c = l - d + step;
    hit(e->x, e->y);
  }
  return take_outline(0);
}

int PointNearBCnt(const BCnt* hits, int /*mode*/, double distance, double x, double y) {
  if (!hits || !hits->first || !hits->first->next) return -1;
  for (const BCntElement* e = hits->first; e->next; e = e->next) {
    // Only stretches between two hits that are both still open count.
    if (e->id != 0 || e->next->id != 0) continue;
    const double d = segment_inner_distance(x, y, e->x, e->y, e->next->x, e->next->y);
    // The reach grows by a quarter of the spacing step: for step 4 the stored half is 2 and 1 is
    // added. Negative distances are refused.
    if (d > -kTiny && d < distance + 0.5 * half_step()) return 1;
  }
  return 0;
}

namespace {

struct PunchFrame {
  double px, py, a, b, t, xin, yin, ain, bin, rr, r, tolerance;
};

// Where the hit lies against the punch: -1 inside (the result), 1 on a
// corner arc, 0 elsewhere.
int corner_test(const PunchFrame& f, double x, double y) {
  // With sharp corners there is no arc to lie on, so each hit passed in counts as inside.
  if (f.r < f.tolerance) return -1;
  int onArc = 0;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2) {
      const double dx = x - (f.px + sx * f.a), dy = y - (f.py + sy * f.b);
      const double q = dx * dx + dy * dy;
      // Compared in squares, to avoid a root; the band around rr is twice the tolerance wide on
      // either side.
      if (std::fabs(q - f.rr) < 2 * f.tolerance) onArc = 1;
      else if (q < f.rr) return -1;
    }
  // The rounded rectangle without its corner circles is a cross of two overlapping bars.
  const double ax = std::fabs(x - f.px), ay = std::fabs(y - f.py);
  if ((ax <= f.ain && ay <= f.yin) || (ax <= f.xin && ay <= f.bin)) return -1;
  return onArc;
}

int side_class(double v, double centre, double inner) {
  return v > centre + inner ? 1 : v < centre - inner ? -1 : 0;
}

}  // namespace

int MarkHitsInsideRect(int mark, BCnt* hits, int shape, double W, double H, double r, double px,
                       double py) {
  // Only shape 1 is handled. A result of -1 means no hits, or a hit inside the punch; marks set
  // before that point remain.
  if (shape != 1) return 0;
  if (!hits || !hits->first) return -1;
  const double T = tol();
  PunchFrame f{};
  const double hw = W / 2, hh = H / 2;
  f.px = px;
  f.py = py;
  f.r = r;
  f.tolerance = T;
  f.a = hw - r;
  f.b = hh - r;
  f.t = T / 2;
  // The inner frame is half a tolerance smaller, so a hit exactly on a side is not taken as
  // inside.
  f.xin = hw - f.t;
  f.yin = hh - f.t;
  f.ain = f.a - f.t;
  f.bin = f.b - f.t;
  f.rr = r * r - T;
  int count = 0;
  int prevCx = 0, prevCy = 0;
  bool first = true;
  for (BCntElement* e = hits->first; e; e = e->next) {
    const double dx = std::fabs(e->x - px), dy = std::fabs(e->y - py);
    if (e->id < 1) {
      if (std::fabs(dx - hw) < T) {
        // On the straight part of a side: with W = 20, H = 10 and r = 2, a hit 10 across and 1 up
        // from the centre counts. Just past the end of that part an open hit gets -1 instead.
        if (dy <= f.bin) {
          ++count;
          if (mark) e->id = 1;
        } else if (dy <= f.b + T && e->id == 0 && mark) {
          e->id = -1;
        }
      }
      if (std::fabs(dy - hh) < T) {
        if (dx <= f.ain) {
          ++count;
          if (mark && e->id < 1) e->id = 1;
        } else if (dx <= f.a + T && e->id == 0 && mark) {
          e->id = -1;
        }
      }
    }
    const int cx = side_class(e->x, px, f.xin), cy = side_class(e->y, py, f.yin);
    // True when two successive hits lie beyond neighbouring sides, so that the step between them
    // goes around or across a corner.
    const bool passes = !first && ((prevCx == 0 && prevCy != 0 && cx != 0 && cy == 0) ||
                                   (prevCx != 0 && prevCy == 0 && cx == 0 && cy != 0));
    if ((cx == 0 && cy == 0) || passes) {
      const int where = corner_test(f, e->x, e->y);
      if (where < 0) return -1;
      if (where == 1 && mark == 1 && e->id < 1) {
        ++count;
        // A hit already set to -1 is counted but keeps its mark.
        if (e->id == 0) e->id = 1;
      }
    }
    prevCx = cx;
    prevCy = cy;
    first = false;
  }
  return count;
}

}  // namespace zor2d
