// Hits of a rectangular punch along the axis-parallel edges of a contour
// and along the rows that clear a closed contour. The punch stays on the
// left of the direction of travel; a position counts as admissible while
// no sample of the contour lies inside the punch.
#include <cmath>

#include "contour/primitives.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920928955078125e-07;

double tol() { return get_Zor_epsilon_2d(); }

// The punch test at (x, y): -1 when it cuts into the contour, else the
// free samples on its outline (marked with `mark`).
int test_at(double x, double y, const RectPunch& p, int mark) {
  BCnt* samples = rect_nibbling_samples();
  // Without samples nothing is cut and nothing is free. The answer 0 counts as admissible, yet
  // callers that ask for free samples will place no hits.
  if (!samples) return 0;
  return MarkHitsInsideRect(mark, samples, 1, p.w, p.h, p.d, x, y);
}

bool admissible(double x, double y, const RectPunch& p) { return test_at(x, y, p, 0) != -1; }

struct Vec {
  double x = 0, y = 0;
};

bool is_arc(const BCntElement* e) { return e->kind == 2 || e->arcDir != 0; }

// The tangent of an arc element at one of its ends, in its running sense.
Vec arc_tangent(const BCntElement* e, double x, double y) {
  // The radius turned by a quarter: centre (0, 0), point (5, 0) and a positive direction give (0,
  // 5). The length is the radius, not 1.
  const double rx = x - e->cx, ry = y - e->cy;
  return e->arcDir > 0 ? Vec{-ry, rx} : Vec{ry, -rx};
}

bool closed_contour(const BCnt* c) {
  const BCntElement* l = LastElement(c->first);
  return c->closed || (l != c->first && std::hypot(l->x - c->first->x, l->y - c->first->y) < kZero);
}

// The direction of travel into the start of `e` (the previous element's),
// the last element standing in on a closed contour.
Vec incoming(const BCntElement* e, const BCnt* c) {
  const BCntElement* prev = e->prev;
  // The first element only holds the start point and has no segment of its own, so on a closed
  // contour the last element takes its place. On an open one the zero vector makes may_run_past
  // answer no.
  if (!prev || prev == c->first) {
    if (!closed_contour(c)) return {};
    prev = LastElement(c->first);
  }
  if (is_arc(prev)) return arc_tangent(prev, prev->x, prev->y);
  const BCntElement* before = prev->prev;
  if (!before) return {};
  return {prev->x - before->x, prev->y - before->y};
}

// The direction of travel out of the end of `e` (the next element's).
Vec outgoing(const BCntElement* e, const BCnt* c) {
  const BCntElement* next = e->next;
  if (!next) {
    if (!closed_contour(c)) return {};
    next = c->first->next;
    if (!next) return {};
  }
  const BCntElement* from = next->prev ? next->prev : c->first;
  if (is_arc(next)) return arc_tangent(next, from->x, from->y);
  return {next->x - from->x, next->y - from->y};
}

double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// Whether the punch may run past the corner given the neighbour direction
// `v` (incoming at the start: `entry` true).
bool may_run_past(Vec v, Vec t, Vec n, double d, bool entry) {
  // n points to the left, the punch's side. A corner turning right leaves room beyond the edge:
  // for t = (1, 0), leaving along (0, -1) gives vn = -1 and allows it, while leaving along (0, 1)
  // does not. Going on forwards is also allowed for a straight continuation or a punch with d
  // above zero.
  const double vn = dot(v, n), vt = dot(v, t);
  const bool turn = entry ? vn > 0 : vn < 0;
  return turn || (vt > 0 && (d > kZero || std::fabs(vn) < kZero));
}

// One runs of hits of a segment: add its start with 0 and its end with
// the count.
void add_run(double sx, double sy, double ex, double ey, int n) {
  // If the run starts where the last hit lies, AddHit drops this point and the run continues from
  // there.
  AddHit(sx, sy, 0);
  AddHit(ex, ey, n);
}

// Takes the end before the start, and n as the number of gaps. It first tries the stretch as a
// whole and tests single positions only when that cuts into the contour.
void place_hits(double ex, double ey, double sx, double sy, int n, const RectPunch& p, bool row) {
  const double len = std::hypot(ex - sx, ey - sy);
  if (len >= 0.1) {
    const double cx = (sx + ex) / 2, cy = (sy + ey) / 2;
    // For an axis-parallel stretch this rectangle covers what the punch sweeps: 30 of travel with
    // a punch 10 wide gives 40. One test then clears all positions at once.
    const RectPunch sweep{std::fabs(ex - sx) + p.w, std::fabs(ey - sy) + p.h, p.d};
    const int r = test_at(cx, cy, sweep, 0);
    // An edge with no free samples left has nothing more to gain and is dropped; a row is placed
    // all the same.
    if (r == 0 && !row) return;
    if (r >= 0) {
      test_at(cx, cy, sweep, 1);
      add_run(sx, sy, ex, ey, n + 1);
      return;
    }
  } else {
    const int r = test_at(ex, ey, p, 0);
    if (r != -1) {
      // Free samples are marked only once a position is accepted, because the plain test with mark
      // 0 must not change what later tests find.
      if (r > 0) test_at(ex, ey, p, 1);
      AddHit(ex, ey, 1);
      return;
    }
    if (len < kZero) return;
  }
  if (n < 1) n = 1;
  auto at = [&](int j, double* x, double* y) {
    *x = sx + (ex - sx) * j / n;
    *y = sy + (ey - sy) * j / n;
  };
  bool open = false;
  double rx = 0, ry = 0;
  int count = 0;
  for (int j = 0; j <= n; ++j) {
    double x = 0, y = 0;
    at(j, &x, &y);
    int r = test_at(x, y, p, 0);
    if (r > 0) test_at(x, y, p, 1);
    if (!open) {
      if (r == -1) {
        double nx = x, ny = y;
        if (j < n) at(j + 1, &nx, &ny);
        // While the next position is blocked too, no run can begin here. Otherwise the search goes
        // from that free neighbour back towards this one, so the run starts as early as the
        // contour allows.
        if (j < n && test_at(nx, ny, p, 0) == -1) continue;
        if (!row || j < n) {
          double tx = x, ty = y;
          double fx = nx, fy = ny;
          if (j == n) at(j - 1 < 0 ? 0 : j - 1, &fx, &fy);
          AdvanceToLastAdmissible(fx, fy, &tx, &ty, 0.1, p);
          x = tx, y = ty;
          r = test_at(x, y, p, 0);
          if (r > 0) test_at(x, y, p, 1);
          if (r != -1 && j == n) {
            AddHit(x, y, 1);
            return;
          }
        }
        if (r == -1) continue;
      }
      open = true;
      rx = x, ry = y;
      count = 1;
      continue;
    }
    if (r != -1) {
      ++count;
      continue;
    }
    // The last free position is j - 1, so the run is extended from there to the boundary. With
    // positions 0 to 3 free and 4 blocked, count is 4 and the run gets 5 hits, the extra one at
    // the boundary.
    double qx = 0, qy = 0, tx = x, ty = y;
    at(j - 1, &qx, &qy);
    AdvanceToLastAdmissible(qx, qy, &tx, &ty, 0.1, p);
    test_at(tx, ty, p, 1);
    add_run(rx, ry, tx, ty, count + 1);
    open = false;
  }
  if (open && count >= 1) add_run(rx, ry, ex, ey, count + 1);
}

}  // namespace

namespace {
// Kept per session and shared by the placing functions: the samples the tests read and mark, and
// the hits collected until WriteHitList writes them.
struct RectNibbling {
  BCnt* samples = nullptr;
  std::vector<PunchHit> hits;
};
RectNibbling& rect_nibbling() { return session_context2d().parts.get<RectNibbling>(); }
}  // namespace

// Returned by reference so that a caller can install or replace the sample list; it must be in
// place before hits are placed.
BCnt*& rect_nibbling_samples() { return rect_nibbling().samples; }

std::vector<PunchHit>& hit_list() { return rect_nibbling().hits; }

void AddHit(double x, double y, int n) {
  std::vector<PunchHit>& h = hit_list();
  // A point on top of the last one is dropped whatever its count, so the earlier entry and its
  // count stand.
  if (!h.empty() && std::fabs(h.back().x - x) + std::fabs(h.back().y - y) < kZero) return;
  h.push_back({x, y, n});
}

// Expects (ax, ay) to be admissible and the target not; the result is the last point found
// admissible. A target already closer than delta is simply set back to (ax, ay).
void BisectToAdmissible(double ax, double ay, double* tx, double* ty, double delta, const RectPunch& p) {
  while (std::fabs(*tx - ax) + std::fabs(*ty - ay) >= delta) {
    const double mx = (ax + *tx) / 2, my = (ay + *ty) / 2;
    if (admissible(mx, my, p)) ax = mx, ay = my;
    else *tx = mx, *ty = my;
  }
  *tx = ax, *ty = ay;
}

void AdvanceToLastAdmissible(double ax, double ay, double* tx, double* ty, double delta, const RectPunch& p) {
  double vx = *tx - ax, vy = *ty - ay;
  const double r = std::hypot(vx, vy);
  if (r < kZero) return;
  // Limits a step to about one punch size in each direction, so an obstacle is not leapt over: a
  // distance of 30 with a width of 10 gives steps of 10.
  if (r > p.w) vx *= p.w / r;
  if (r > p.h) vy *= p.h / r;
  // Whole steps forward while admissible, each taking delta from a budget
  // of r, then the bisection over the last step.
  double x = ax + vx, y = ay + vy;
  double budget = r;
  while (admissible(x, y, p) && budget - delta >= 0) {
    x += vx, y += vy;
    budget -= delta;
  }
  *tx = x, *ty = y;
  // The point one step back is the last that passed, or the starting point itself if the first
  // step was already blocked.
  BisectToAdmissible(x - vx, y - vy, tx, ty, delta, p);
}

void PlaceRectHitsOnEdge(double ex, double ey, double sx, double sy, int n, const RectPunch& p) {
  place_hits(ex, ey, sx, sy, n, p, false);
}

void PlaceRectHitsOnRow(double ex, double ey, double sx, double sy, int n, const RectPunch& p) {
  place_hits(ex, ey, sx, sy, n, p, true);
}

// Handles straight horizontal and vertical edges only, each if its flag is set. An edge becomes a
// stretch of punch centres, lengthened where the corner is open, and PlaceRectHitsOnEdge then
// tests it against the samples.
void NibbleRectAlongEdges(const BCnt* c, const RectPunch& p, double f, double overrun, int alongX, int alongY) {
  if (!c || !c->first) return;
  const bool closed = closed_contour(c);
  for (const BCntElement* e = c->first->next; e; e = e->next) {
    if (is_arc(e)) continue;
    const BCntElement* s = e->prev;
    const double dx = e->x - s->x, dy = e->y - s->y;
    const bool horizontal = std::fabs(dy) < kZero && std::fabs(dx) >= kZero;
    const bool vertical = std::fabs(dx) < kZero && std::fabs(dy) >= kZero;
    if (!((horizontal && alongX) || (vertical && alongY))) continue;
    const double L = std::hypot(dx, dy);
    // n is the left normal. The centre line lies half the punch size c0 away along it, so the
    // punch's side runs on the edge.
    const Vec t{dx / L, dy / L}, n{-t.y, t.x};
    const double flat = horizontal ? p.flatW() : p.flatH();
    const double c0 = horizontal ? p.h / 2 : p.w / 2;
    bool startPast = may_run_past(incoming(e, c), t, n, p.d, true);
    bool endPast = may_run_past(outgoing(e, c), t, n, p.d, false);
    if (!closed && s == c->first) startPast = false;
    if (!closed && !e->next) endPast = false;
    double u0 = 0, u1 = L;
    if (flat <= L) {
      if (startPast) u0 -= overrun;
      if (endPast) u1 += overrun;
    } else {
      // The punch is longer than the edge and has to stick out by g. With flat 10, L 6 and d 1,
      // two open corners give the range -3 to 9, one open corner takes all of the excess, and with
      // none the edge is skipped below.
      const double g = flat - L;
      if (startPast && endPast) u0 -= g / 2 + p.d, u1 += g / 2 + p.d;
      else if (startPast) u0 -= g + p.d;
      else if (endPast) u1 += g + p.d;
    }
    if (u1 - u0 < flat - kZero) continue;
    // At a closed corner the centre stays back by d as well: flat 10 and d 2 put the first hit 7
    // from the corner.
    const double first = u0 + flat / 2 + (startPast ? 0 : p.d);
    const double last = u1 - flat / 2 - (endPast ? 0 : p.d);
    // Counts gaps, with f as the overlapping share. For 40 between first and last, flat 10 and f
    // 0.2, 42 / 10 / 0.8 = 5.25 gives 5 + 1 = 6 gaps of 6.67, below the permitted 8.
    const int N = HitCount(std::floor((std::fabs(last - first) + flat * f) / flat / (1 - f)) + 1);
    const double fx = s->x + t.x * first + n.x * c0, fy = s->y + t.y * first + n.y * c0;
    const double lx = s->x + t.x * last + n.x * c0, ly = s->y + t.y * last + n.y * c0;
    PlaceRectHitsOnEdge(lx, ly, fx, fy, N, p);
  }
}

int PlaceClearingRows(const BCntElement* spans, const RectPunch& p, double f) {
  const double t = tol(), flatW = p.flatW();
  int flag = 0, rows = 0;
  for (const BCntElement* s = spans; s; s = s->next) {
    const double x1 = std::min(s->x, s->cx), x2 = std::max(s->x, s->cx), y = s->y;
    // Counts the neighbouring spans whose end on the same side lies at x within tolerance; a
    // missing neighbour counts as aligned.
    auto aligned = [&](double x, bool start) {
      int k = 0;
      for (const BCntElement* o : {s->prev, s->next}) {
        if (!o) {
          ++k;
          continue;
        }
        const double ox = start ? std::min(o->x, o->cx) : std::max(o->x, o->cx);
        if (std::fabs(ox - x) <= t) ++k;
      }
      return k;
    };
    // The centres stay half a punch inside the span, and a full flat width where both neighbours
    // end at the same x: a span from 0 to 50 with flat 10 runs from 5 to 45, or from 10 to 40 with
    // both sides aligned.
    double xs = x1 + flatW / 2, xe = x2 - flatW / 2;
    if (aligned(x1, true) == 2) xs += flatW / 2;
    if (aligned(x2, false) == 2) xe -= flatW / 2;
    if (xe - xs <= 0 || flatW <= 0) continue;
    const int n = HitCount(std::floor((xe - xs) / flatW / (1 - f)));
    // Spans too short for a single step get no hits and are not counted, nor do they change the
    // direction.
    if (n <= 0) continue;
    if (flag == 0) PlaceRectHitsOnRow(xe, y, xs, y, n, p);
    else PlaceRectHitsOnRow(xs, y, xe, y, n, p);
    ++rows;
    // The direction turns only when the next span lies at another y, so several spans of one row
    // are worked the same way.
    if (s->next && std::fabs(s->next->y - y) > t) flag = !flag;
  }
  return rows;
}

void WriteHitList(const std::vector<PunchHit>& hits, int order) {
  if (order == 1) {
    for (const PunchHit& h : hits) WritePathCodedPoint(h.x, h.y, h.n, 0);
    return;
  }
  // A count belongs to the stretch leading to its point, so in reverse each point takes the count
  // of its successor: A 0, B 5, C 0, D 3 becomes D 0, C 3, B 0, A 5.
  for (size_t i = hits.size(); i-- > 0;) WritePathCodedPoint(hits[i].x, hits[i].y, i + 1 < hits.size() ? hits[i + 1].n : 0, 0);
}

// Writes its runs straight to the toolpath instead of the hit list, and starts one only where the
// punch finds free samples; being merely admissible is not enough. Takes the end before the start.
void WriteRectHitsAlongLine(double ex, double ey, double sx, double sy, int n, const RectPunch& p) {
  double vx = ex - sx, vy = ey - sy;
  double L = std::hypot(vx, vy);
  if (L < kZero || n < 0) return;
  const double qx = 0.1 * vx / L, qy = 0.1 * vy / L;
  // Captures by reference, so when the start moves on below, all later positions are spread over
  // the shortened line.
  auto at = [&](int j, double* x, double* y) {
    const double k = n > 0 ? double(j) / n : 0;
    *x = sx + k * vx, *y = sy + k * vy;
  };
  bool open = false;
  double rx = 0, ry = 0;
  int count = 0;
  for (int j = 0; j <= n; ++j) {
    double x = 0, y = 0;
    at(j, &x, &y);
    const int r = test_at(x, y, p, 0);
    if (r > 0) test_at(x, y, p, 1);
    if (!open) {
      if (r > 0) {
        open = true, rx = x, ry = y, count = 1;
        continue;
      }
      // The line's start moves on until a position finds free samples.
      sx += qx, sy += qy, vx -= qx, vy -= qy, L -= 0.1;
      if (L < tol()) return;
      // Repeats the same position on the shortened line. The loop still ends, because L shrinks by
      // 0.1 each time until it falls below the tolerance.
      --j;
      continue;
    }
    if (r > 0) {
      ++count;
      continue;
    }
    double bx = 0, by = 0, tx = x, ty = y;
    at(j - 1, &bx, &by);
    AdvanceToLastAdmissible(bx, by, &tx, &ty, 0.1, p);
    // The boundary position is marked as well, so later tests no longer take its samples for free
    // ones.
    test_at(tx, ty, p, 1);
    WritePathCodedPoint(rx, ry, 0, 0);
    WritePathCodedPoint(tx, ty, count + 1, 0);
    open = false;
  }
  if (open && count >= 1) {
    WritePathCodedPoint(rx, ry, 0, 0);
    // Start and vector were shifted by opposite amounts, so their sum is still the line's original
    // end. For n above 0 that end was the last position counted, hence count without the extra
    // hit.
    WritePathCodedPoint(sx + vx, sy + vy, count, 0);
  }
}

// Turns the hits about the origin by an angle in radians and leaves their counts alone.
void RotateHits(std::vector<PunchHit>& hits, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (PunchHit& h : hits) {
    // Both coordinates are computed before either is stored, since each needs the old x and y.
    const double x = h.x * c - h.y * s, y = h.x * s + h.y * c;
    h.x = x, h.y = y;
  }
}

}  // namespace zor2d
