// The outline tracer: steps of one cutter diameter round the model with
// the model on the right (clockwise from above), each step's point found
// where the drop queries change from outside to inside, chords refined
// towards the outline, and the closed outline simplified at the end.
#include <cmath>
#include <queue>
#include <vector>

#include "mesh/outline_builder.h"
#include "model/eval_services.h"

namespace zor::mesh {

namespace {

constexpr int kMaxPoints = 100000;
constexpr int kMaxProbes = 100;
constexpr int kMaxSteps = 1000;

double Oct(double x, double y) { return Vec2ApproxLength(x, y); }

Point2 Along(const Point2& m, const Point2& n, double t) { return Point2{m.u + t * n.u, m.v + t * n.v}; }

// Distance from p to the segment a-b (to an end beyond it).
double PieceDistance(const Point2& p, const Point2& a, const Point2& b) {
  const double dx = b.u - a.u, dy = b.v - a.v, L2 = dx * dx + dy * dy;
  // The position of p's foot along the segment, 0 at a and 1 at b. A segment shorter than about
  // 1e-6 is treated as the point a, which avoids dividing by zero.
  const double t = L2 < 1e-12 ? 0.0 : ((p.u - a.u) * dx + (p.v - a.v) * dy) / L2;
  if (t <= 0.0) return std::hypot(p.u - a.u, p.v - a.v);
  if (t >= 1.0) return std::hypot(p.u - b.u, p.v - b.v);
  return std::fabs((p.u - a.u) * dy - (p.v - a.v) * dx) / std::sqrt(L2);
}

}  // namespace

// Returns 1 when the array cannot grow, leaving the count unchanged.
int OutlineBuilder::Append(const Point2& p) {
  if (PointCount >= Points.count && Point2ArrayGrow(Points, Points.count + 400) != 0) return 1;
  Points[PointCount++] = p;
  return 0;
}

// Bisects between a, which must be outside (at or under the level), and b, which must be inside.
// Each probe replaces the end of its own kind, so the crossing stays bracketed. Where the height
// jumps over the level, the bracket width ends the search: 10 wide with a limit of 0.00167 takes
// 13 halvings.
Point2 OutlineBuilder::LevelCrossing(Point2 a, Point2 b, Point2 m) {
  const double level = BelowZ;
  double z = Query(m).z;
  if (std::fabs(z - level) < LevelTol || (std::fabs(b.u - a.u) < QuarterTol && std::fabs(b.v - a.v) < QuarterTol))
    return m;
  if (z <= level) a = m;
  else b = m;
  Point2 probe = m;
  for (int i = 0; i < 1000; ++i) {
    probe = Point2{(a.u + b.u) / 2.0, (a.v + b.v) / 2.0};
    z = Query(probe).z;
    if (std::fabs(z - level) < LevelTol) break;
    if (z >= level) b = probe;
    else a = probe;
    if (std::hypot(b.u - a.u, b.v - a.v) < SixthTol) break;
  }
  return probe;
}

// The same bisection, but on distances along n from m. The first probe is chosen by the caller and
// need not be the middle, and sigma receives the signed distance of the returned point.
Point2 OutlineBuilder::BisectAlongNormal(const Point2& m, const Point2& n, double out, double in, double first,
                                         double* sigma) {
  const double level = BelowZ;
  double s = first;
  Point2 result = m;
  for (int i = 0; i < kMaxSteps; ++i) {
    const Point2 p = Along(m, n, s);
    const double z = Query(p).z;
    if (std::fabs(z - level) < LevelTol) {
      *sigma = s;
      return p;
    }
    if (z < level) {
      out = s;
      result = p;
    } else {
      in = s;
    }
    if (std::fabs(in - out) < SixthTol) {
      *sigma = (in + out) / 2.0;
      return Along(m, n, *sigma);
    }
    s = (in + out) / 2.0;
  }
  *sigma = s;
  return result;
}

// Finds where the outline crosses the normal through m. On entry the size of sigma sets the first
// walking step; on return it is the signed offset along n, 0 when m already lies on the outline or
// no crossing was found.
Point2 OutlineBuilder::ChordNormalSearch(const Point2& m, const Point2& n, double* sigma) {
  const Probe at = Query(m);
  const double TS = TraceStep;
  if (at.z >= BelowZ && at.z <= AboveZ) {
    *sigma = 0.0;
    return m;
  }
  if (at.z < BelowZ) {
    // Outside: the first inside probe across the chord.
    for (int k = 1; k <= 3; ++k)
      if (Inside(Along(m, n, k * TS))) return BisectAlongNormal(m, n, 0.0, k * TS, k * TS / 2.0, sigma);
    *sigma = 0.0;
    return m;
  }
  // Inside: walk away from the contact until the cutter misses the model.
  const double target = AboveZ - QuarterTol;
  // A tenth of the last deviation, held between QuarterTol and 0.4 of the trace step. With a trace
  // step of 10, a deviation of 3 starts at 0.3 and one of 100 at 4.
  double h = std::max(std::min(0.1 * std::fabs(*sigma), 0.4 * TS), QuarterTol);
  double t = 0.0, w = 0.0;
  int dir = 0;
  Point2 contact = at.contact;
  for (int i = 0;; ++i) {
    w = (contact.u - m.u) * n.u + (contact.v - m.v) * n.v;
    // A contact on the positive side of m sends the walk to the negative side and the reverse.
    // Each change of direction halves the step, so the walk cannot swing between two places for
    // long.
    const int want = w < 0.0 ? 1 : -1;
    if (dir != 0 && want != dir) h /= 2.0;
    dir = want;
    if ((dir > 0 && t >= TS) || (dir < 0 && t <= -TS) || h < QuarterTol || i >= kMaxSteps - 1) {
      *sigma = 0.0;
      return m;
    }
    t = std::clamp(t + dir * h, -TS, TS);
    const Probe p = Query(Along(m, n, t));
    contact = p.contact;
    if (p.z <= target) break;
  }
  // Here w still belongs to the contact that chose the last step. Positive means the walk went to
  // the negative side, so the crossing lies between t, outside, and m itself, inside.
  if (w > 0.0) return BisectAlongNormal(m, n, t, 0.0, t / 2.0, sigma);
  return BisectAlongNormal(m, n, t, TS, t + 0.1 * (TS - t), sigma);
}

// Splits the chord until its middle deviates by no more than QuarterTol, working depth first with
// the far ends stacked in Pending. The start a is already in Points, and the last end is not
// appended here because TraceOutline appends it as its next point. Returns 1 when memory runs out
// and 10 when the step limit is hit.
int OutlineBuilder::RefineChord(Point2 a, Point2 b, double sigmaIn) {
  int pending = 0;
  double sigma = sigmaIn;
  for (int step = 0;; ++step) {
    if (step >= kMaxSteps) return 10;
    const double dx = b.u - a.u, dy = b.v - a.v, L = std::hypot(dx, dy);
    if (L < 1e-300) break;
    const Point2 mid{(a.u + b.u) / 2.0, (a.v + b.v) / 2.0};
    // The unit normal to the right of the direction of travel, where the model lies: heading (0,
    // 1) gives (1, 0).
    const Point2 n{dy / L, -dx / L};
    const Point2 c = ChordNormalSearch(mid, n, &sigma);
    if (std::fabs(sigma) > QuarterTol) sigma = ((c.u - a.u) * dy - (c.v - a.v) * dx) / L;
    if (std::fabs(dx) + std::fabs(dy) > QuarterTol && std::fabs(sigma) > QuarterTol) {
      if (pending >= Pending.count && Point2ArrayGrow(Pending, Pending.count + 10) != 0) return 1;
      // The far end waits while the nearer half is refined, which keeps the appended points in
      // order along the outline.
      Pending[pending++] = b;
      b = c;
      continue;
    }
    if (std::fabs(sigma) >= QuarterTol && Append(c) != 0) return 1;
    if (pending == 0) break;
    if (Append(b) != 0) return 1;
    a = b;
    b = Pending[--pending];
  }
  return 0;
}

// Drops the middle one of the last three points while the summed deviation stays under SixthTol.
// Summing stops a long shallow curve from being flattened bit by bit. The first call after a
// refined chord only arms the smoothing.
void OutlineBuilder::SmoothLastThree(bool* on, double* sum) {
  if (PointCount < 3) return;
  if (!*on) {
    *on = true;
    *sum = 0.0;
    return;
  }
  const Point2& a = Points[PointCount - 3];
  const Point2& b = Points[PointCount - 2];
  const Point2& c = Points[PointCount - 1];
  const double cx = c.u - a.u, cy = c.v - a.v;
  const double oct = Oct(cx, cy);
  if (oct <= 0.0) return;
  // The deviation counts by its size: points swinging to either side of
  // the chord must not cancel each other.
  *sum += std::fabs((b.u - a.u) * cy - (b.v - a.v) * cx) / oct;
  if (*sum < SixthTol) {
    Points[PointCount - 2] = c;
    --PointCount;
  } else {
    *sum = 0.0;
  }
}

// State 0 means the trace has not left the start, 1 that it has, and 2 that it is back within the
// accuracy. It closes once the distance grows again: segments at 0.05, 0.02 and 0.04 with accuracy
// 0.1 close at the third, whose first point is replaced by the start.
bool OutlineBuilder::CloseTest(const Point2& p0, int* state, double* best, int* scanned) {
  const Point2& p = Points[PointCount - 1];
  // Far from the start no segment can close the outline, so the scan skips ahead to the newest
  // point.
  if (*state != 2 && (std::fabs(p0.u - p.u) >= 2.0 * TraceStep || std::fabs(p0.v - p.v) >= 2.0 * TraceStep)) {
    *state = 1;
    *best = 1e200;
    *scanned = PointCount - 1;
    return false;
  }
  // Distances, not squared distances, are compared with the accuracy.
  for (; *scanned < PointCount - 1; ++*scanned) {
    const int k = *scanned;
    const double d = PieceDistance(p0, Points[k], Points[k + 1]);
    if (d > Accuracy && *state == 0) *state = 1;
    if (*state == 2 || (*state == 1 && d < Accuracy)) {
      *state = 2;
      if (d > *best) {
        PointCount = k + 1;
        Points[k] = p0;
        return true;
      }
      *best = d;
    }
  }
  return false;
}

// Starts one radius left of the leftmost vertex, as if arriving from below, so the model is on the
// right from the first step. Returns 0, -1 when interrupted, or the code of a failed append or
// chord.
int OutlineBuilder::TraceOutline(double x, double y) {
  const Point2 p0{x - Radius, y};
  Point2 prev{p0.u, p0.v - TraceStep}, P = p0;
  PointCount = 0;
  int state = 0, scanned = 0;
  double best = 1e200, sum = 0.0;
  bool smoothing = false;
  int mark = 0;  // the point count after the previous step's point
  for (;;) {
    if (PointCount % 1000 == 0 && model::esc_pressed()) return -1;
    if (Append(P) != 0) return 1;
    if (CloseTest(p0, &state, &best, &scanned)) break;
    if (PointCount > kMaxPoints) break;
    // Points of a refined chord are kept as they are.
    if (PointCount - mark > 1) smoothing = false;
    else SmoothLastThree(&smoothing, &sum);
    // Smoothing may just have removed a point, which would leave the scan index past the last one.
    if (scanned > PointCount - 1) scanned = PointCount - 1;
    mark = PointCount;
    // The direction: turn towards the model while outside, away while
    // inside, until the state changes.
    const double L = std::hypot(P.u - prev.u, P.v - prev.v);
    Point2 s{TraceStep * (P.u - prev.u) / L, TraceStep * (P.v - prev.v) / L};
    Point2 in{}, out{};
    int last = -1;
    bool changed = false;
    // Each probe turns by one radian, clockwise when outside and counter-clockwise when inside, so
    // seven probes cover more than a full circle. At least two are needed for a change, and in and
    // out then hold the last two, which bracket the outline.
    for (int k = 0; k < kMaxProbes && !changed; ++k) {
      const Point2 q{P.u + s.u, P.v + s.v};
      const int inside = Inside(q) ? 1 : 0;
      (inside ? in : out) = q;
      changed = last >= 0 && inside != last;
      last = inside;
      const double turn = inside ? 1.0 : -1.0;
      const double c = std::cos(turn), sn = std::sin(turn);
      s = Point2{s.u * c - s.v * sn, s.u * sn + s.v * c};
    }
    if (!changed) break;
    const Point2 N = LevelCrossing(out, in, Point2{(out.u + in.u) / 2.0, (out.v + in.v) / 2.0});
    if (std::hypot(N.u - P.u, N.v - P.v) > QuarterTol) {
      const int code = RefineChord(P, N, std::hypot(N.u - P.u, N.v - P.v));
      if (code != 0) return code;
    }
    prev = P;
    P = N;
  }
  Points[PointCount - 1] = Points[0];
  Simplify();
  return 0;
}

// Removes vertices in order of the smallest turn, using linked neighbours so that a removal does
// not move the others.
void OutlineBuilder::Simplify() {
  // The closed outline as a ring without its repeated last point.
  const int n = PointCount - 1;
  if (n < 4) return;
  std::vector<int> next(static_cast<size_t>(n)), before(static_cast<size_t>(n));
  std::vector<double> turn(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    next[static_cast<size_t>(i)] = (i + 1) % n;
    before[static_cast<size_t>(i)] = (i + n - 1) % n;
  }
  auto turnAt = [&](int k) {
    const Point2& a = Points[before[static_cast<size_t>(k)]];
    const Point2& b = Points[k];
    const Point2& c = Points[next[static_cast<size_t>(k)]];
    const double ux = b.u - a.u, uy = b.v - a.v, vx = c.u - b.u, vy = c.v - b.v;
    // A turn of a right angle or more, or an edge of no length, scores 2.0. Only scores under 1.0
    // are queued, so such corners stay unless a neighbour's removal changes their score.
    if (ux * vx + uy * vy <= 0.0) return 2.0;
    const double o = Oct(ux, uy) * Oct(vx, vy);
    return o > 0.0 ? std::fabs(ux * vy - uy * vx) / o : 2.0;
  };
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (int k = 0; k < n; ++k) {
    turn[static_cast<size_t>(k)] = turnAt(k);
    if (turn[static_cast<size_t>(k)] < 1.0) queue.push({turn[static_cast<size_t>(k)], k});
  }
  std::vector<char> alive(static_cast<size_t>(n), 1);
  int left = n;
  while (!queue.empty() && left > 3) {
    const auto [value, k] = queue.top();
    queue.pop();
    const size_t u = static_cast<size_t>(k);
    // Scores are not updated inside the queue: a changed vertex is pushed again, and its older
    // entry is recognised here by its different value.
    if (!alive[u] || value != turn[u]) continue;
    const Point2& a = Points[before[u]];
    const Point2& c = Points[next[u]];
    const double dx = c.u - a.u, dy = c.v - a.v, L = std::hypot(dx, dy);
    const double dist = L > 0.0 ? std::fabs((Points[k].u - a.u) * dy - (Points[k].v - a.v) * dx) / L
                                : std::hypot(Points[k].u - a.u, Points[k].v - a.v);
    // The limit is a quarter of the accuracy, 0.025 for 0.1. The vertex is set aside until one of
    // its neighbours goes and it is scored afresh.
    if (dist > 1.5 * SixthTol) {
      turn[u] = 2.0;
      continue;
    }
    alive[u] = 0;
    --left;
    const int b0 = before[u], n0 = next[u];
    next[static_cast<size_t>(b0)] = n0;
    before[static_cast<size_t>(n0)] = b0;
    for (int j : {b0, n0}) {
      turn[static_cast<size_t>(j)] = turnAt(j);
      if (turn[static_cast<size_t>(j)] < 1.0) queue.push({turn[static_cast<size_t>(j)], j});
    }
  }
  // Compacting in place works because the write index never passes the read index. The first
  // survivor is then repeated to close the outline.
  int w = 0;
  for (int k = 0; k < n; ++k)
    if (alive[static_cast<size_t>(k)]) Points[w++] = Points[k];
  Points[w++] = Points[0];
  PointCount = w;
}

}  // namespace zor::mesh
