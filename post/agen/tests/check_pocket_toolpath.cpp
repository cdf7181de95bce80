// Checks a pocket toolpath of the rectangle (0,0)-(W,H) with a round island
// against what a round cutter of radius r may and must do: every cutting
// move at the working level (arcs sampled) keeps r from the outline and
// from the island, and every point of a grid over the pocket that the
// tool can reach lies within r of a cutting move.
// check_pocket_toolpath TOOLPATH W H CX CY RI R
// With --kerf (check_pocket_toolpath --kerf TOOLPATH W H D) it checks a cut
// around the rectangle instead: no cutting move comes nearer than D to its
// outline, and the cut runs at D beside each of its four sides.
// With --outline (check_pocket_toolpath --outline TOOLPATH W H X0 Y0 X1 Y1)
// every cutting move runs on the rectangle's outline, from (X0, Y0) to
// (X1, Y1).
// With --offset (check_pocket_toolpath --offset TOOLPATH W H D S) the cut
// runs at D from the outline between a lead-in from and a lead-out to
// points S from it.
// With --marking (check_pocket_toolpath --marking TOOLPATH W H X0 Y0 X1 Y1
// TX0 TY0 TX1 TY1) the tool runs over the outline, the line (X0, Y0)-(X1,
// Y1) and the strokes of a text in the box (TX0, TY0)-(TX1, TY1): every
// cutting move lies on one of them, all four sides and the whole line are
// cut, and the box holds at least ten strokes' pieces.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nc_check.h"

namespace {

struct P {
  double x, y;
};

constexpr double kWork = -2, kEps = 0.01, kGrid = 0.5;

double segment_distance(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The cutting moves at the working level as short segments.
std::vector<std::pair<P, P>> cutting_segments(const std::vector<agentest::Move>& moves) {
  std::vector<std::pair<P, P>> out;
  P at{0, 0};
  double z = 0;
  for (const agentest::Move& m : moves) {
    const P to{m.x, m.y};
    const bool cutting = m.feed >= 0 && std::fabs(m.z - kWork) < 1e-6 && std::fabs(z - kWork) < 1e-6;
    if (cutting && m.arc) {
      const double r = std::hypot(at.x - m.cu, at.y - m.cv);
      double a0 = std::atan2(at.y - m.cv, at.x - m.cu), a1 = std::atan2(to.y - m.cv, to.x - m.cu);
      double sweep = a1 - a0;
      if (m.clockwise && sweep >= 0) sweep -= 2 * M_PI;
      if (!m.clockwise && sweep <= 0) sweep += 2 * M_PI;
      const int n = std::max(2, static_cast<int>(std::fabs(sweep) * r / 0.2));
      P prev = at;
      for (int k = 1; k <= n; ++k) {
        const double a = a0 + sweep * k / n;
        const P q{m.cu + r * std::cos(a), m.cv + r * std::sin(a)};
        out.push_back({prev, q});
        prev = q;
      }
    } else if (cutting) {
      out.push_back({at, to});
    }
    at = to;
    z = m.z;
  }
  return out;
}

// The distance of a point from the rectangle's outline.
double outline_distance(P p, double w, double h) {
  const double dx = std::max({-p.x, 0.0, p.x - w}), dy = std::max({-p.y, 0.0, p.y - h});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return std::min({p.x, w - p.x, p.y, h - p.y});
}

int check_kerf(const char* path, double w, double h, double d, const std::vector<std::pair<P, P>>& segments) {
  bool sides[4] = {false, false, false, false};
  for (const auto& [a, b] : segments)
    for (P p : {a, b}) {
      const double e = outline_distance(p, w, h);
      if (e < d - kEps) {
        std::fprintf(stderr, "check_pocket_toolpath: %s cuts at (%g, %g), %g from the outline\n", path, p.x, p.y, e);
        return 1;
      }
      if (std::fabs(e - d) > kEps) continue;
      sides[0] |= std::fabs(p.x + d) <= kEps, sides[1] |= std::fabs(p.x - w - d) <= kEps;
      sides[2] |= std::fabs(p.y + d) <= kEps, sides[3] |= std::fabs(p.y - h - d) <= kEps;
    }
  for (bool s : sides)
    if (!s) {
      std::fprintf(stderr, "check_pocket_toolpath: %s does not run at %g beside every side\n", path, d);
      return 1;
    }
  std::printf("check_pocket_toolpath: %s cuts at %g around the outline\n", path, d);
  return 0;
}

bool read_segments(const char* path, std::vector<std::pair<P, P>>* segments) {
  agentest::Technology t;
  t.safe = 20, t.begin = 5, t.work = kWork, t.plunge = 150, t.feed = 300;
  std::vector<agentest::Move> moves;
  std::string why;
  if (!agentest::ToolpathMoves(path, t, &moves, &why)) {
    std::fprintf(stderr, "check_pocket_toolpath: %s\n", why.c_str());
    return false;
  }
  *segments = cutting_segments(moves);
  if (segments->empty()) std::fprintf(stderr, "check_pocket_toolpath: %s cuts nothing\n", path);
  return !segments->empty();
}

}  // namespace

int check_outline(const char* path, double w, double h, P from, P to,
                  const std::vector<std::pair<P, P>>& segments) {
  for (const auto& [a, b] : segments)
    for (P p : {a, b, P{(a.x + b.x) / 2, (a.y + b.y) / 2}})
      if (outline_distance(p, w, h) > kEps) {
        std::fprintf(stderr, "check_pocket_toolpath: %s cuts at (%g, %g), off the outline\n", path, p.x, p.y);
        return 1;
      }
  const P first = segments.front().first, last = segments.back().second;
  if (std::hypot(first.x - from.x, first.y - from.y) > 0.5 || std::hypot(last.x - to.x, last.y - to.y) > 0.5) {
    std::fprintf(stderr, "check_pocket_toolpath: %s runs from (%g, %g) to (%g, %g)\n", path, first.x, first.y,
                 last.x, last.y);
    return 1;
  }
  std::printf("check_pocket_toolpath: %s runs on the outline from (%g, %g) to (%g, %g)\n", path, first.x, first.y,
              last.x, last.y);
  return 0;
}

int check_offset(const char* path, double w, double h, double d, double s,
                 const std::vector<std::pair<P, P>>& segments) {
  const P first = segments.front().first, last = segments.back().second;
  for (P p : {first, last})
    if (std::fabs(outline_distance(p, w, h) - s) > kEps) {
      std::fprintf(stderr, "check_pocket_toolpath: %s leads from (%g, %g), not %g off the outline\n", path, p.x,
                   p.y, s);
      return 1;
    }
  for (size_t k = 1; k < segments.size(); ++k) {
    const P p = segments[k].first;
    if (std::fabs(outline_distance(p, w, h) - d) > kEps) {
      std::fprintf(stderr, "check_pocket_toolpath: %s cuts at (%g, %g), not %g off the outline\n", path, p.x, p.y,
                   d);
      return 1;
    }
  }
  std::printf("check_pocket_toolpath: %s runs at %g off the outline in %zu pieces\n", path, d, segments.size());
  return 0;
}

int check_marking(const char* path, double w, double h, P l0, P l1, P t0, P t1,
                  const std::vector<std::pair<P, P>>& segments) {
  bool sides[4] = {false, false, false, false};
  bool lineEnds[2] = {false, false};
  int inBox = 0;
  for (const auto& [a, b] : segments) {
    const P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const bool boxed = std::min(a.x, b.x) >= t0.x - kEps && std::max(a.x, b.x) <= t1.x + kEps &&
                       std::min(a.y, b.y) >= t0.y - kEps && std::max(a.y, b.y) <= t1.y + kEps;
    const bool onLine = segment_distance(a, l0, l1) <= kEps && segment_distance(b, l0, l1) <= kEps;
    const bool onOutline = outline_distance(a, w, h) <= kEps && outline_distance(b, w, h) <= kEps &&
                           outline_distance(m, w, h) <= kEps;
    if (!boxed && !onLine && !onOutline) {
      std::fprintf(stderr, "check_pocket_toolpath: %s cuts from (%g, %g) to (%g, %g), off every marked object\n",
                   path, a.x, a.y, b.x, b.y);
      return 1;
    }
    inBox += boxed && !onLine && !onOutline ? 1 : 0;
    if (onOutline) {
      sides[0] |= std::fabs(m.x) <= kEps, sides[1] |= std::fabs(m.x - w) <= kEps;
      sides[2] |= std::fabs(m.y) <= kEps, sides[3] |= std::fabs(m.y - h) <= kEps;
    }
    if (onLine)
      for (P p : {a, b}) {
        lineEnds[0] |= std::hypot(p.x - l0.x, p.y - l0.y) <= kEps;
        lineEnds[1] |= std::hypot(p.x - l1.x, p.y - l1.y) <= kEps;
      }
  }
  if (!sides[0] || !sides[1] || !sides[2] || !sides[3] || !lineEnds[0] || !lineEnds[1] || inBox < 10) {
    std::fprintf(stderr, "check_pocket_toolpath: %s leaves a marked object uncut (%d pieces in the text box)\n",
                 path, inBox);
    return 1;
  }
  std::printf("check_pocket_toolpath: %s marks the outline, the line and the text (%d pieces)\n", path, inBox);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 13 && std::string(argv[1]) == "--marking") {
    std::vector<std::pair<P, P>> segments;
    if (!read_segments(argv[2], &segments)) return 1;
    double v[10];
    for (int i = 0; i < 10; ++i) v[i] = std::atof(argv[3 + i]);
    return check_marking(argv[2], v[0], v[1], {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[8], v[9]}, segments);
  }
  if (argc == 7 && std::string(argv[1]) == "--offset") {
    std::vector<std::pair<P, P>> segments;
    if (!read_segments(argv[2], &segments)) return 1;
    return check_offset(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6]),
                        segments);
  }
  if (argc == 9 && std::string(argv[1]) == "--outline") {
    std::vector<std::pair<P, P>> segments;
    if (!read_segments(argv[2], &segments)) return 1;
    return check_outline(argv[2], std::atof(argv[3]), std::atof(argv[4]), {std::atof(argv[5]), std::atof(argv[6])},
                         {std::atof(argv[7]), std::atof(argv[8])}, segments);
  }
  if (argc == 6 && std::string(argv[1]) == "--kerf") {
    std::vector<std::pair<P, P>> segments;
    if (!read_segments(argv[2], &segments)) return 1;
    return check_kerf(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]), segments);
  }
  if (argc != 8) {
    std::fprintf(stderr, "usage: check_pocket_toolpath TOOLPATH W H CX CY RI R\n");
    return 2;
  }
  const double w = std::atof(argv[2]), h = std::atof(argv[3]), cx = std::atof(argv[4]), cy = std::atof(argv[5]),
               ri = std::atof(argv[6]), r = std::atof(argv[7]);
  std::vector<std::pair<P, P>> segments;
  if (!read_segments(argv[1], &segments)) return 1;
  for (const auto& [a, b] : segments)
    for (P p : {a, b}) {
      const bool inside = p.x >= r - kEps && p.x <= w - r + kEps && p.y >= r - kEps && p.y <= h - r + kEps;
      if (!inside || std::hypot(p.x - cx, p.y - cy) < ri + r - kEps) {
        std::fprintf(stderr, "check_pocket_toolpath: %s cuts at (%g, %g), nearer than %g to a wall\n", argv[1], p.x,
                     p.y, r);
        return 1;
      }
    }
  int checked = 0;
  for (double x = 0; x <= w; x += kGrid)
    for (double y = 0; y <= h; y += kGrid) {
      if (std::hypot(x - cx, y - cy) < ri) continue;
      // The corners a round tool cannot reach.
      const P c{std::clamp(x, r, w - r), std::clamp(y, r, h - r)};
      if (std::hypot(x - c.x, y - c.y) > r) continue;
      double best = 1e30;
      for (const auto& [a, b] : segments) {
        best = std::min(best, segment_distance({x, y}, a, b));
        if (best <= r + kEps) break;
      }
      if (best > r + kEps) {
        std::fprintf(stderr, "check_pocket_toolpath: %s leaves (%g, %g) uncut (%g from the nearest cut)\n",
                     argv[1], x, y, best);
        return 1;
      }
      ++checked;
    }
  std::printf("check_pocket_toolpath: %s: %zu cutting pieces inside the walls, %d grid points cut\n", argv[1],
              segments.size(), checked);
  return 0;
}
