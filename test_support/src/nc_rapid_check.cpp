// nc_rapid_check: the project's own check of a 2D milling program's rapid
// moves against the stock and the part, independent of the generator that
// wrote it. The program is read with the project's NC reader (drilling
// cycles run as a machine runs them); the material is a height field over
// the stock, cut down by every feed move with the cutter (a flat end mill
// of the given radius, its sides included); the part's walls are the
// drawing's lines, arcs and circles, standing from the top of the stock
// down. A rapid move is sampled along its length, and wherever it runs
// below the top of the stock the cutter there must lie in material that is
// already cut at that depth and keep its radius from every wall of the
// drawing. Below the safe height and above the stock it passes.
//
// nc_rapid_check NC [options]
//   --drawing FILE.det   the part's walls (default: none)
//   --tool R             the cutter's radius (required)
//   --safe H             the safe height (required)
//   --top Z              the top of the stock (default 0)
//   --stock X0 Y0 X1 Y1  the stock in x and y (default: the drawing's
//                        extents)
//   --plunge F           every move that only goes down runs at feed F
//   --ends-at-safe       the program ends at or above the safe height
//   --no-idle-plunge     no plunge is followed by a rapid move before a cut
//                        (a drilling cycle's plunge is its cut)
//   --iso-frame          G17, G21, G40, G80 and G90 come before the first
//                        move, M5 and M9 after the last and before the end
//   --plane              a program in the XY plane (turning): every move
//                        meets the material of the stock, whatever its z
// Prints what it checked; exit status 0 when every check holds, 1 when one
// fails (each failure is printed), 2 for a usage error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "nc_program_moves.h"

namespace {

using zortest::NcMove;

struct P2 {
  double x, y;
};

struct Segment {
  P2 a, b;
};

double segment_distance(P2 p, P2 a, P2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// An arc about c from a to b (clockwise or not) as short chords.
void arc_chords(P2 a, P2 b, P2 c, bool clockwise, double step, std::vector<P2>* out) {
  const double r = std::hypot(a.x - c.x, a.y - c.y);
  const double a0 = std::atan2(a.y - c.y, a.x - c.x), a1 = std::atan2(b.y - c.y, b.x - c.x);
  double sweep = a1 - a0;
  if (clockwise && sweep >= 0) sweep -= 2 * M_PI;
  if (!clockwise && sweep <= 0) sweep += 2 * M_PI;
  const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) * r / step)));
  for (int k = 1; k <= n; ++k) {
    const double t = a0 + sweep * k / n;
    out->push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
}

// The drawing's walls as short segments.
bool drawing_walls(const char* path, std::vector<Segment>* walls, double* x0, double* y0, double* x1, double* y1) {
  Detail* d = create_detail("");
  if (!d || read_detail(d, path, 0) != d) {
    std::fprintf(stderr, "nc_rapid_check: %s cannot be read\n", path);
    return false;
  }
  for (const Element2D* e = d->first_element; e; e = e->next) {
    if (e->level <= 0 || !e->start) continue;
    const P2 s{e->start->x, e->start->y};
    std::vector<P2> pts{s};
    if (e->type == kElemLine && e->end) {
      pts.push_back({e->end->x, e->end->y});
    } else if (e->type == kElemArc && e->end) {
      const ArcData2D& a = e->geom.arc;
      const P2 end{e->end->x, e->end->y};
      // The arc bulges to the side of the inner point: to the right of the
      // chord when it turns counter-clockwise.
      const double cross = (end.x - s.x) * (a.inner_y - s.y) - (end.y - s.y) * (a.inner_x - s.x);
      arc_chords(s, end, {a.cx, a.cy}, cross > 0, 0.05, &pts);
    } else if (e->type == kElemCircle) {
      const double r = e->geom.radius;
      pts = {{s.x + r, s.y}};
      arc_chords({s.x + r, s.y}, {s.x - r, s.y}, s, false, 0.05, &pts);
      arc_chords({s.x - r, s.y}, {s.x + r, s.y}, s, false, 0.05, &pts);
    } else {
      continue;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) walls->push_back({pts[i], pts[i + 1]});
  }
  delete_detail(d);
  for (const Segment& w : *walls)
    for (const P2& p : {w.a, w.b}) {
      *x0 = std::min(*x0, p.x), *y0 = std::min(*y0, p.y);
      *x1 = std::max(*x1, p.x), *y1 = std::max(*y1, p.y);
    }
  return true;
}

// The stock's material as the lowest height cut so far in each cell.
class Material {
 public:
  Material(double x0, double y0, double x1, double y1, double top, double cell)
      : x0_(x0), y0_(y0), cell_(cell), top_(top) {
    nx_ = std::max(1, static_cast<int>(std::ceil((x1 - x0) / cell)));
    ny_ = std::max(1, static_cast<int>(std::ceil((y1 - y0) / cell)));
    floor_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(ny_), top);
  }
  // The cutter moving straight from a to b (heights za, zb) cuts every
  // cell within r of its axis down to the lowest height the axis has
  // while the cell lies within r of it.
  void cut(P2 a, double za, P2 b, double zb, double r) {
    visit(a, b, r, [&](size_t at, double lo, double hi) {
      floor_[at] = std::min(floor_[at], std::min(za + (zb - za) * lo, za + (zb - za) * hi));
    });
  }
  // The highest material within r of p, or -infinity when there is none
  // (outside the stock).
  double highest(P2 p, double r) const {
    double h = -std::numeric_limits<double>::infinity();
    visit(p, p, r, [&](size_t at, double, double) { h = std::max(h, floor_[at]); });
    return h;
  }
  double top() const { return top_; }

 private:
  template <class F>
  void visit(P2 a, P2 b, double r, F f) const {
    const int i0 = std::max(0, static_cast<int>(std::floor((std::min(a.x, b.x) - r - x0_) / cell_)));
    const int i1 = std::min(nx_ - 1, static_cast<int>(std::floor((std::max(a.x, b.x) + r - x0_) / cell_)));
    const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - r - y0_) / cell_)));
    const int j1 = std::min(ny_ - 1, static_cast<int>(std::floor((std::max(a.y, b.y) + r - y0_) / cell_)));
    const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const P2 c{x0_ + (i + 0.5) * cell_, y0_ + (j + 0.5) * cell_};
        const double t0 = l > 0 ? ((c.x - a.x) * dx + (c.y - a.y) * dy) / l : 0;
        const double t = std::clamp(t0, 0.0, 1.0);
        const double d = std::hypot(c.x - a.x - t * dx, c.y - a.y - t * dy);
        if (d > r) continue;
        // The part of the move during which the cell lies within r.
        double lo = 0, hi = 1;
        if (l > 0) {
          const double across = std::hypot(c.x - a.x - t0 * dx, c.y - a.y - t0 * dy);
          const double w = std::sqrt(std::max(0.0, r * r - across * across) / l);
          lo = std::clamp(t0 - w, 0.0, 1.0), hi = std::clamp(t0 + w, 0.0, 1.0);
        }
        f(static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i), lo, hi);
      }
  }
  double x0_, y0_, cell_, top_;
  int nx_ = 0, ny_ = 0;
  std::vector<double> floor_;
};

struct Options {
  const char* nc = nullptr;
  const char* drawing = nullptr;
  double tool = -1, safe = std::numeric_limits<double>::quiet_NaN(), top = 0;
  bool stock_given = false;
  double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  double plunge = -1;
  bool ends_at_safe = false, no_idle_plunge = false, iso_frame = false, plane = false;
};

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto number = [&](double* v) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      *v = std::strtod(argv[++i], &end);
      return *end == 0;
    };
    bool ok = true;
    if (a == "--drawing" && i + 1 < argc) o->drawing = argv[++i];
    else if (a == "--tool") ok = number(&o->tool);
    else if (a == "--safe") ok = number(&o->safe);
    else if (a == "--top") ok = number(&o->top);
    else if (a == "--stock") ok = (o->stock_given = true) && number(&o->sx0) && number(&o->sy0) && number(&o->sx1) &&
                                  number(&o->sy1);
    else if (a == "--plunge") ok = number(&o->plunge);
    else if (a == "--ends-at-safe") o->ends_at_safe = true;
    else if (a == "--no-idle-plunge") o->no_idle_plunge = true;
    else if (a == "--iso-frame") o->iso_frame = true;
    else if (a == "--plane") o->plane = true;
    else if (a[0] != '-' && !o->nc) o->nc = argv[i];
    else ok = false;
    if (!ok) return false;
  }
  return o->nc && o->tool >= 0 && (o->plane || !std::isnan(o->safe));
}

// The program's lines, without their ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    at = end + 1;
  }
  return lines;
}

// Whether the word (a letter and a number, e.g. G17 or M5) stands in the
// line: not followed by another digit, leading zeros of the number allowed.
bool has_word(const std::string& line, char letter, int number) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != letter) continue;
    size_t j = i + 1;
    while (j < line.size() && line[j] == '0') ++j;
    const std::string digits = std::to_string(number);
    if (number == 0 ? j > i + 1 && (j == line.size() || !std::isdigit(static_cast<unsigned char>(line[j])))
                    : line.compare(j, digits.size(), digits) == 0 &&
                          (j + digits.size() == line.size() ||
                           !std::isdigit(static_cast<unsigned char>(line[j + digits.size()]))))
      return true;
  }
  return false;
}

int failures = 0;

void fail(const std::string& what) {
  if (++failures <= 20) std::printf("nc_rapid_check: %s\n", what.c_str());
}

std::string at_text(const NcMove& m) {
  char b[120];
  std::snprintf(b, sizeof b, "line %d to (%.4f, %.4f, %.4f)", m.line, m.x, m.y, m.z);
  return b;
}

// The program's frame: the state set before the first move, spindle and
// coolant off after the last.
void check_frame(const std::vector<std::string>& lines, const std::vector<NcMove>& moves) {
  if (moves.empty()) return;
  const int first = moves.front().line, last = moves.back().line;
  for (int g : {17, 21, 40, 80, 90}) {
    bool set = false;
    for (int i = 0; i + 1 < first && !set; ++i) set = has_word(lines[static_cast<size_t>(i)], 'G', g);
    if (!set) fail("G" + std::to_string(g) + " is not set before the first move (line " + std::to_string(first) + ")");
  }
  int end = 0;
  for (size_t i = static_cast<size_t>(last); i < lines.size() && !end; ++i)
    if (has_word(lines[i], 'M', 30) || has_word(lines[i], 'M', 2)) end = static_cast<int>(i) + 1;
  if (!end) fail("no end of the program (M30 or M2) after the last move");
  for (int m : {5, 9}) {
    bool off = false;
    for (int i = last; i < end && !off; ++i) off = has_word(lines[static_cast<size_t>(i - 1)], 'M', m);
    if (!off) fail("M" + std::to_string(m) + " does not come between the last move and the end of the program");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: nc_rapid_check NC --tool R --safe H [--drawing FILE.det] [--top Z] [--stock X0 Y0 X1 Y1]\n"
                 "       [--plunge F] [--ends-at-safe] [--no-idle-plunge] [--iso-frame] [--plane]\n");
    return 2;
  }
  const std::string text = zortest::ReadWholeFile(o.nc);
  const std::vector<NcMove> moves = zortest::ReadNcMoves(text);
  if (moves.empty()) {
    std::fprintf(stderr, "nc_rapid_check: %s holds no move\n", o.nc);
    return 1;
  }
  constexpr double kBig = 1e18;
  double x0 = kBig, y0 = kBig, x1 = -kBig, y1 = -kBig;
  std::vector<Segment> walls;
  if (o.drawing && !drawing_walls(o.drawing, &walls, &x0, &y0, &x1, &y1)) return 1;
  if (o.stock_given) x0 = o.sx0, y0 = o.sy0, x1 = o.sx1, y1 = o.sy1;
  if (!(x1 > x0 && y1 > y0)) {
    std::fprintf(stderr, "nc_rapid_check: no stock (give --stock or --drawing)\n");
    return 2;
  }
  const double top = o.plane ? kBig : o.top, safe = o.plane ? kBig : o.safe;
  const double cell = std::clamp(o.tool / 10, 0.05, 0.2);
  // The cells at the rim of the cutter are cut or not by the raster alone.
  const double reach = std::max(0.0, o.tool - 2 * cell), wall_gap = std::max(0.0, o.tool - 0.01);
  Material material(x0, y0, x1, y1, top, cell);

  NcMove at = moves.front();
  at.feed = -1;
  size_t rapids = 0, below_top = 0, plunges = 0;
  bool idle = false;  // a plunge with no cut after it yet
  NcMove plunged;
  for (size_t i = 0; i < moves.size(); ++i) {
    const NcMove& m = moves[i];
    const NcMove from = i == 0 ? m : at;
    std::vector<P2> path{{from.x, from.y}};
    if (m.arc && m.plane == 0) arc_chords({from.x, from.y}, {m.x, m.y}, {m.cu, m.cv}, m.clockwise, cell, &path);
    else path.push_back({m.x, m.y});
    const size_t n = path.size() - 1;
    if (m.feed >= 0) {
      const bool down = std::hypot(m.x - from.x, m.y - from.y) < 1e-6 && m.z < from.z - 1e-6;
      if (down) {
        ++plunges;
        if (o.plunge >= 0 && std::fabs(m.feed - o.plunge) > 1e-6)
          fail("a plunge runs at feed " + std::to_string(m.feed) + ", not at the plunge feed: " + at_text(m));
        // A drilling cycle's plunge is its cut.
        idle = !m.drilled, plunged = m;
      } else {
        idle = false;
      }
      for (size_t k = 0; k < n; ++k) {
        const double za = from.z + (m.z - from.z) * k / n, zb = from.z + (m.z - from.z) * (k + 1) / n;
        material.cut(path[k], za, path[k + 1], zb, o.tool);
      }
    } else if (i > 0) {
      ++rapids;
      if (idle && o.no_idle_plunge) fail("a plunge cuts nothing before the rapid move after it: " + at_text(plunged));
      idle = false;
      bool low = false, reported = false;
      for (size_t k = 0; k < n && !reported; ++k) {
        const double len = std::hypot(path[k + 1].x - path[k].x, path[k + 1].y - path[k].y);
        const int steps = std::max(1, static_cast<int>(std::ceil(std::max(len, std::fabs(m.z - from.z)) / (cell / 2))));
        for (int s = 0; s <= steps && !reported; ++s) {
          const double t = static_cast<double>(s) / steps;
          const P2 p{path[k].x + (path[k + 1].x - path[k].x) * t, path[k].y + (path[k + 1].y - path[k].y) * t};
          const double z = from.z + (m.z - from.z) * (k + t) / n;
          if (z >= safe - 1e-6 || z >= top - 1e-6) continue;
          low = true;
          for (const Segment& w : walls)
            if (segment_distance(p, w.a, w.b) < wall_gap) {
              char b[200];
              std::snprintf(b, sizeof b, "a rapid move crosses a wall of the drawing at (%.4f, %.4f, %.4f): ", p.x,
                            p.y, z);
              fail(b + at_text(m));
              reported = true;
              break;
            }
          const double h = material.highest(p, reach);
          if (!reported && h > z + 1e-3) {
            char b[240];
            std::snprintf(b, sizeof b,
                          "a rapid move runs through material not cut at its depth at (%.4f, %.4f, %.4f), the "
                          "material standing to %.4f: ",
                          p.x, p.y, z, h);
            fail(b + at_text(m));
            reported = true;
          }
        }
      }
      below_top += low ? 1 : 0;
    }
    at = m;
  }
  if (o.ends_at_safe && at.z < o.safe - 1e-6) fail("the program ends at z " + std::to_string(at.z) + ", below the safe height");
  if (o.iso_frame) check_frame(lines_of(text), moves);
  std::printf("nc_rapid_check: %s: %zu moves, %zu rapid (%zu below the top of the stock), %zu plunges, %zu walls; %s\n",
              o.nc, moves.size(), rapids, below_top, plunges, walls.size(),
              failures ? (std::to_string(failures) + " failures").c_str() : "every rapid move clear of the part");
  return failures ? 1 : 0;
}
