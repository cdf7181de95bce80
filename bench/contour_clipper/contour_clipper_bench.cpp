// The contour engine side by side with Clipper 6.4 in one process, on the
// same inputs: union and difference of a circle of radius 100 with an
// eight-point star, or with a second circle shifted by (37, 23), drawn three
// ways:
// - "lines": n-gons; Clipper gets the same vertices;
// - "4+16 arcs" / "4+4 arcs": the same shapes drawn exactly, each circle as
//   four quarter arcs and each of the star's 16 edges as one shallow arc
//   (bulging outward); Clipper gets them flattened to n vertices per contour,
//   as many as it gets in the lines rows, while the engine's input stays the
//   same at every n. This is where exact arcs pay: a polygon library needs
//   many vertices for what the engine holds in a few elements;
// - "n arcs": a circle of n arcs, and the star with every second step of its
//   edges a shallow arc; Clipper gets the arcs flattened to chords within
//   0.001, so both get about as many elements: these rows measure the
//   engine's cost per arc element;
// - "lines circle+n-crossing star": the n-gon circle with a star of n / 2
//   points whose every edge crosses it, so that the two meet at n crossings:
//   this row measures the cost per crossing;
// - "lines zigzag bands": two bands side by side whose zigzag edges cross
//   each other n - 3 times, on edges that each climb only a short step;
// five inward offset layers of an ellipse and of a rectangle with rounded
// corners drawn as n vertices; and the pocket 200 x 120 with a round island
// (10,002 + 2,500 vertices, tool 6, step 2.4, 20 layers); one inward
// offset, at an accuracy of 1e-6, of the rounded rectangle drawn with its
// vertices spaced evenly along the outline, at its corner radius 30 (where
// the corners shrink to points) and at 29, 29.9, 30.1 and 31. Each case is timed
// for both: building the library's input, the operation and freeing what it
// made; the area of its result is taken with the clock stopped, since that
// check is no part of either library's work. At the end a table gives the
// times, their ratio (engine / Clipper), the area agreement |a - b| / b of
// the results and, for the rows drawn with exact arcs, each result's area
// against the exact area.
//
// `contour_clipper_bench --dump FILE` runs each engine combination and
// offset once and writes every result vertex at full precision, so that a
// change to the engine can be checked to leave its results byte for byte
// the same; `--dump-large FILE` does so for the many-crossing shapes at
// 10^5, which take longer.
//
// `contour_clipper_bench --peak KIND N OP SIDE` runs one combination (shape
// KIND 0-7 as in the rows, OP 1 union or 2 difference, SIDE 1 the engine or
// 0 Clipper) once in a process of its own and prints how far the run
// raised the process's peak resident memory above what it held with the
// inputs built: what each library needs for its input, its work and its
// result, with nothing left from other rows (the engine keeps the blocks
// of its records for the process's life, so rows run one after another
// would hide each other's memory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include "clipper.hpp"
#include "contour/engine.h"
#include "contour/offset.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e6;  // Clipper works on integers: micrometres of a millimetre drawing
constexpr double kChord = 1e-3;  // chord tolerance of arcs handed to Clipper

struct Pt {
  double x, y;
};

// An element of a drawing: a line to (x, y), or an arc to it about (cx, cy)
// (dir 1 counter-clockwise, -1 clockwise).
struct Seg {
  double x, y;
  int dir = 0;
  double cx = 0, cy = 0;
};
using Outline = std::vector<Seg>;  // first entry: the start point

Outline Polygon(const std::vector<Pt>& pts) {
  Outline o;
  for (const Pt& p : pts) o.push_back({p.x, p.y});
  o.push_back({pts.front().x, pts.front().y});
  return o;
}

// ---- shapes -------------------------------------------------------------

std::vector<Pt> CirclePoints(int n, double r, double cx = 0, double cy = 0) {
  std::vector<Pt> p;
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * i / n;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// An eight-point star (radii 140 and 60) with n vertices along its edges.
std::vector<Pt> StarPoints(int n) {
  const int edges = 16, per = n / edges > 0 ? n / edges : 1;
  std::vector<Pt> p;
  for (int k = 0; k < edges; ++k) {
    auto corner = [](int k, double* x, double* y) {
      double a = kPi * k / 8 + 0.1, r = k % 2 ? 60.0 : 140.0;
      *x = r * std::cos(a);
      *y = r * std::sin(a);
    };
    double ax, ay, bx, by;
    corner(k, &ax, &ay);
    corner(k + 1, &bx, &by);
    for (int j = 0; j < per; ++j) {
      double t = static_cast<double>(j) / per;
      p.push_back({ax + t * (bx - ax), ay + t * (by - ay)});
    }
  }
  return p;
}

// A star of n / 2 points about the origin, its tips at radius 110 and its
// notches at 90, turned a little off the circle's vertices: each of its n
// edges crosses the circle of radius 100 once, so that the two meet at n
// crossings.
std::vector<Pt> CrossingStarPoints(int n) {
  const int points = std::max(n / 2, 4);
  std::vector<Pt> p;
  for (int k = 0; k < 2 * points; ++k) {
    const double a = kPi * k / points + 0.3 * kPi / points, r = k % 2 ? 90.0 : 110.0;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// A band about 20 wide left (side -1) or right (side 1) of a zigzag of n - 2
// vertices up the y axis, its corners at x = -1 and 1 a step of 0.1 apart;
// the two sides' zigzags run in opposite phase, so that each edge of one
// crosses an edge of the other: n - 3 crossings on edges that climb only a
// step each.
std::vector<Pt> ZigzagBandPoints(int n, int side) {
  const int corners = std::max(n - 2, 3);
  std::vector<Pt> p;
  for (int k = 0; k < corners; ++k) p.push_back({(k % 2 ? 1.0 : -1.0) * side, 0.1 * k});
  // The two bands' tops and bottoms at different heights: no edges overlap.
  const double top = 0.1 * (corners - 1), out = side < 0 ? 1 : 2;
  p.push_back({20.0 * side, top + out});
  p.push_back({20.0 * side, -out});
  // Counter-clockwise, as the other shapes run.
  if (side > 0) std::reverse(p.begin(), p.end());
  return p;
}

// A circle of n arcs.
Outline ArcCircle(int n, double r, double cx, double cy) {
  Outline o{{cx + r, cy}};
  for (int i = 1; i <= n; ++i) {
    double a = 2 * kPi * i / n;
    o.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 1, cx, cy});
  }
  return o;
}

// The star with every second step of its edges a shallow arc.
Outline ArcStar(int n) {
  std::vector<Pt> p = StarPoints(n);
  p.push_back(p.front());
  Outline o{{p[0].x, p[0].y}};
  for (size_t i = 1; i < p.size(); ++i) {
    if (i % 2) {
      o.push_back({p[i].x, p[i].y});
      continue;
    }
    const Pt a = p[i - 1], b = p[i];
    double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, dx = b.x - a.x, dy = b.y - a.y;
    double c = std::hypot(dx, dy);
    o.push_back({b.x, b.y, 1, mx - dy / c * 2 * c, my + dx / c * 2 * c});
  }
  return o;
}

// The star with each of its 16 edges one shallow arc bulging outward (the
// centre twice the chord's length inside: sagitta about 6 % of the chord).
Outline ExactArcStar() {
  auto corner = [](int k) {
    double a = kPi * k / 8 + 0.1, r = k % 2 ? 60.0 : 140.0;
    return Pt{r * std::cos(a), r * std::sin(a)};
  };
  Outline o{{corner(0).x, corner(0).y}};
  for (int k = 0; k < 16; ++k) {
    const Pt a = corner(k), b = corner(k + 1);
    const double dx = b.x - a.x, dy = b.y - a.y;
    o.push_back({b.x, b.y, 1, (a.x + b.x) / 2 - 2 * dy, (a.y + b.y) / 2 + 2 * dx});
  }
  return o;
}

// An arc of an outline: centre, radius, start angle and signed sweep.
struct ArcPiece {
  double cx, cy, r, a0, sweep;
  Pt At(double f) const {
    const double a = a0 + f * sweep;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
  }
};

std::vector<ArcPiece> Arcs(const Outline& o) {
  std::vector<ArcPiece> arcs;
  for (size_t i = 1; i < o.size(); ++i) {
    const Seg& s = o[i];
    const double a0 = std::atan2(o[i - 1].y - s.cy, o[i - 1].x - s.cx);
    double sweep = std::atan2(s.y - s.cy, s.x - s.cx) - a0;
    if (s.dir > 0 && sweep <= 0) sweep += 2 * kPi;
    if (s.dir < 0 && sweep >= 0) sweep -= 2 * kPi;
    arcs.push_back({s.cx, s.cy, std::hypot(s.x - s.cx, s.y - s.cy), a0, sweep});
  }
  return arcs;
}

// An outline of arcs flattened to `chords` equal chords per arc.
Outline Flattened(const Outline& o, int chords) {
  Outline f{{o[0].x, o[0].y}};
  for (const ArcPiece& arc : Arcs(o))
    for (int j = 1; j <= chords; ++j) {
      const Pt p = arc.At(static_cast<double>(j) / chords);
      f.push_back({p.x, p.y});
    }
  f.back() = {o[0].x, o[0].y};
  return f;
}

// Where along `arc` (0..1) the angle `a` lies, or -1 outside it.
double FractionAt(const ArcPiece& arc, double a) {
  double u = arc.sweep > 0 ? a - arc.a0 : arc.a0 - a;
  u = std::fmod(u, 2 * kPi);
  if (u < 0) u += 2 * kPi;
  return u <= std::fabs(arc.sweep) ? u / std::fabs(arc.sweep) : -1;
}

// Fractions along `p` where it crosses `q`.
void Crossings(const ArcPiece& p, const ArcPiece& q, std::vector<double>* out) {
  const double dx = q.cx - p.cx, dy = q.cy - p.cy, d = std::hypot(dx, dy);
  if (d == 0 || d > p.r + q.r || d < std::fabs(p.r - q.r)) return;
  const double a = (d * d + p.r * p.r - q.r * q.r) / (2 * d);
  const double h = std::sqrt(std::fmax(0.0, p.r * p.r - a * a));
  for (int side : {-1, 1}) {
    const double x = p.cx + (a * dx - side * h * dy) / d, y = p.cy + (a * dy + side * h * dx) / d;
    const double fp = FractionAt(p, std::atan2(y - p.cy, x - p.cx));
    if (fp >= 0 && FractionAt(q, std::atan2(y - q.cy, x - q.cx)) >= 0) out->push_back(fp);
  }
}

// Whether (x, y) lies inside the closed outline of arcs: crossings of the
// ray to +x.
bool InsideArcs(const std::vector<ArcPiece>& arcs, double x, double y) {
  bool inside = false;
  for (const ArcPiece& arc : arcs) {
    const double s = (y - arc.cy) / arc.r;
    if (s <= -1 || s >= 1) continue;
    for (double a : {std::asin(s), kPi - std::asin(s)})
      if (arc.cx + arc.r * std::cos(a) > x && FractionAt(arc, a) >= 0) inside = !inside;
  }
  return inside;
}

// The exact area of the union (op 1) or difference (op 2) of two
// counter-clockwise outlines of arcs: the boundary integral over the pieces
// of each outline that bound the result, split where the outlines cross.
double ExactArea(const Outline& a, const Outline& b, int op) {
  const std::vector<ArcPiece> arcs[2] = {Arcs(a), Arcs(b)};
  double twice = 0;
  for (int side = 0; side < 2; ++side) {
    // The union keeps what lies outside the other outline; the difference
    // keeps A outside B and B inside A, run backwards.
    const bool keepInside = op == 2 && side == 1;
    const double sign = keepInside ? -1 : 1;
    for (const ArcPiece& p : arcs[side]) {
      std::vector<double> f{0, 1};
      for (const ArcPiece& q : arcs[1 - side]) Crossings(p, q, &f);
      std::sort(f.begin(), f.end());
      for (size_t k = 0; k + 1 < f.size(); ++k) {
        if (f[k + 1] - f[k] < 1e-12) continue;
        const Pt m = p.At((f[k] + f[k + 1]) / 2);
        if (InsideArcs(arcs[1 - side], m.x, m.y) != keepInside) continue;
        const Pt s = p.At(f[k]), e = p.At(f[k + 1]);
        // x dy - y dx along the arc
        twice += sign * (p.cx * (e.y - s.y) - p.cy * (e.x - s.x) +
                         p.r * p.r * p.sweep * (f[k + 1] - f[k]));
      }
    }
  }
  return twice / 2;
}

std::vector<Pt> EllipsePoints(int n, double a, double b) {
  std::vector<Pt> p;
  for (int i = 0; i < n; ++i) {
    double t = 2 * kPi * i / n;
    p.push_back({a * std::cos(t), b * std::sin(t)});
  }
  return p;
}

// A rectangle 200 x 120 with corners of radius 30 flattened to n vertices.
std::vector<Pt> RoundedRectanglePoints(int n) {
  const double r = 30;
  const int per = n / 4 > 2 ? n / 4 - 1 : 2;
  const Pt c[4] = {{170, 30}, {170, 90}, {30, 90}, {30, 30}};
  std::vector<Pt> p;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= per; ++i) {
      double a = kPi / 2 * (k - 1 + static_cast<double>(i) / per);
      p.push_back({c[k].x + r * std::cos(a), c[k].y + r * std::sin(a)});
    }
  return p;
}

// The same rectangle with its n vertices spaced evenly along the outline:
// each quarter arc split into equal chords, each side into equal pieces.
std::vector<Pt> EvenRoundedRectanglePoints(int n) {
  const double w = 200, h = 120, r = 30, arc = kPi / 2 * r;
  const double perimeter = 2 * (w - 2 * r) + 2 * (h - 2 * r) + 4 * arc;
  const double side[4] = {w - 2 * r, h - 2 * r, w - 2 * r, h - 2 * r};
  const Pt start[4] = {{r, 0}, {w, r}, {w - r, h}, {0, h - r}};
  const Pt along[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const Pt c[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
  std::vector<Pt> p;
  for (int k = 0; k < 4; ++k) {
    const int ns = std::max(1, static_cast<int>(std::lround(side[k] / perimeter * n)));
    const int na = std::max(1, static_cast<int>(std::lround(arc / perimeter * n)));
    for (int i = 0; i < ns; ++i)
      p.push_back({start[k].x + along[k].x * side[k] * i / ns,
                   start[k].y + along[k].y * side[k] * i / ns});
    for (int i = 0; i < na; ++i) {
      double a = kPi / 2 * (k - 1 + static_cast<double>(i) / na);
      p.push_back({c[k].x + r * std::cos(a), c[k].y + r * std::sin(a)});
    }
  }
  return p;
}

// ---- the engine ---------------------------------------------------------

BCnt* EngineContour(const Outline& o) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  int id = 0;
  for (const Seg& s : o) {
    const double r = s.dir ? std::hypot(s.x - s.cx, s.y - s.cy) : 0;
    AddBCntElement(&cur, id++, first ? (s.dir ? 2 : 1) : 0, s.dir, s.x, s.y, 0, s.cx, s.cy, r, 0,
                   0, 0, 0);
    if (!first) first = cur;
  }
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

double SignedArea(const BCnt* c) { return ContourArea(c); }

// What a timed run of a case leaves: its result, whose area is taken with
// the clock stopped, freed (timed again) when the outcome goes.
class Outcome {
 public:
  virtual ~Outcome() = default;
  // The result's area; -1 where the operation failed.
  virtual double Area() const = 0;
};
using OutcomePtr = std::unique_ptr<Outcome>;

// The regions of an engine combination, and all it was given.
class EngineRegions final : public Outcome {
 public:
  BCntRegion* ra = nullptr;
  BCntRegion* rb = nullptr;
  CombineNode* res = nullptr;
  BCntRegion* out = nullptr;
  bool failed = true;
  EngineRegions() = default;
  EngineRegions(const EngineRegions&) = delete;
  EngineRegions& operator=(const EngineRegions&) = delete;
  ~EngineRegions() override {
    FreeBCntRegions(&out);
    FreeCombineResult(&res);
    FreeBCntRegions(&ra);
    FreeBCntRegions(&rb);
  }
  double Area() const override {
    if (failed) return -1;
    double area = 0;
    for (const BCntRegion* r = out; r; r = r->next) {
      area += std::fabs(SignedArea(r->outer));
      for (const BCnt* h = r->islands; h; h = h->next) area -= std::fabs(SignedArea(h));
    }
    return area;
  }
};

// The combination of two outlines (op 1 union, 2 difference).
OutcomePtr EngineCombine(const Outline& a, const Outline& b, int op) {
  auto o = std::make_unique<EngineRegions>();
  AddBCntRegion(&o->ra, 1, EngineContour(a), nullptr, nullptr, nullptr);
  AddBCntRegion(&o->rb, 1, EngineContour(b), nullptr, nullptr, nullptr);
  o->failed = !(BooleanBCntSets(o->ra, o->rb, op, &o->res) == 0 &&
                CombineResultToRegions(o->res, &o->out) == 0);
  return o;
}

// The engine's contour list of the outlines, in their order.
BCnt* EngineContours(const std::vector<Outline>& shapes) {
  BCnt* list = nullptr;
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    BCnt* c = EngineContour(*it);
    c->next = list;
    list = c;
  }
  return list;
}

// The offset layers of the engine, and the contours they were made from.
class EngineLayers final : public Outcome {
 public:
  BCnt* src = nullptr;
  BCnt* out = nullptr;
  bool failed = true;
  EngineLayers() = default;
  EngineLayers(const EngineLayers&) = delete;
  EngineLayers& operator=(const EngineLayers&) = delete;
  ~EngineLayers() override {
    FreeBCntList(&out);
    FreeBCntList(&src);
  }
  // The layers' summed area: a contour inside an odd number of its layer's
  // other contours is a hole, whichever way it runs.
  double Area() const override {
    if (failed) return -1;
    double area = 0;
    for (const BCnt* c = out; c; c = c->next) {
      int depth = 0;
      for (const BCnt* o = out; o; o = o->next)
        if (o != c && o->id == c->id && PointInContour(c->first->x, c->first->y, o->first))
          ++depth;
      area += (depth % 2 ? -1 : 1) * std::fabs(SignedArea(c));
    }
    return area;
  }
};

// `layers` inward offset layers at distance d, step s, at `accuracy`.
OutcomePtr EngineOffset(const std::vector<Outline>& shapes, int layers, double d, double s,
                        double accuracy = 1e-4) {
  auto o = std::make_unique<EngineLayers>();
  o->src = EngineContours(shapes);
  // The outer contour runs counter-clockwise: offset to its inside.
  o->failed = OffsetContoursAlt(0, accuracy, 1, 0, layers - 1, d, s, kPi - 0.001, 0.0, &o->src,
                                &o->out) != 0;
  return o;
}

// ---- Clipper ------------------------------------------------------------

ClipperLib::Path ClipperPath(const Outline& o) {
  ClipperLib::Path p;
  auto put = [&](double x, double y) {
    p.push_back({static_cast<ClipperLib::cInt>(std::llround(x * kScale)),
                 static_cast<ClipperLib::cInt>(std::llround(y * kScale))});
  };
  for (size_t i = 0; i + 1 < o.size(); ++i) {  // the closing point is implied
    const Seg& s = o[i + 1];
    if (i == 0) put(o[0].x, o[0].y);
    if (!s.dir) {
      if (i + 2 < o.size()) put(s.x, s.y);
      continue;
    }
    const double r = std::hypot(s.x - s.cx, s.y - s.cy);
    double a0 = std::atan2(o[i].y - s.cy, o[i].x - s.cx), a1 = std::atan2(s.y - s.cy, s.x - s.cx);
    double sweep = a1 - a0;
    if (s.dir > 0 && sweep <= 0) sweep += 2 * kPi;
    if (s.dir < 0 && sweep >= 0) sweep -= 2 * kPi;
    const double step = 2 * std::acos(std::fmax(-1.0, 1 - kChord / r));
    const int k = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
    for (int j = 1; j <= k; ++j) {
      if (j == k && i + 2 == o.size()) break;
      double a = a0 + sweep * j / k;
      put(s.cx + r * std::cos(a), s.cy + r * std::sin(a));
    }
  }
  return p;
}

double ClipperArea(const ClipperLib::Paths& paths) {
  double a = 0;
  for (const auto& p : paths) a += ClipperLib::Area(p);
  return a / (kScale * kScale);
}

// Clipper's results, one set of paths per operation or layer.
class ClipperPaths final : public Outcome {
 public:
  std::vector<ClipperLib::Paths> results;
  double Area() const override {
    double area = 0;
    for (const ClipperLib::Paths& r : results) area += ClipperArea(r);
    return area;
  }
};

OutcomePtr ClipperCombine(const Outline& a, const Outline& b, int op) {
  auto o = std::make_unique<ClipperPaths>();
  ClipperLib::Clipper c;
  c.AddPath(ClipperPath(a), ClipperLib::ptSubject, true);
  c.AddPath(ClipperPath(b), ClipperLib::ptClip, true);
  c.Execute(op == 1 ? ClipperLib::ctUnion : ClipperLib::ctDifference, o->results.emplace_back(),
            ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return o;
}

OutcomePtr ClipperOffsetLayers(const std::vector<Outline>& shapes, int layers, double d,
                               double s) {
  auto o = std::make_unique<ClipperPaths>();
  ClipperLib::ClipperOffset co(2.0, 1e-4 * kScale);
  for (const Outline& p : shapes)
    co.AddPath(ClipperPath(p), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  o->results.resize(static_cast<size_t>(layers));
  for (int k = 0; k < layers; ++k) co.Execute(o->results[static_cast<size_t>(k)], -(d + k * s) * kScale);
  return o;
}

// ---- cases and the table ------------------------------------------------

struct Row {
  double engine = 0, clipper = 0;  // seconds per run
  double engineArea = 0, clipperArea = 0;
  double exactArea = 0;  // of the shapes drawn with exact arcs; 0 unknown
};
std::map<std::string, Row>& Table() {
  static std::map<std::string, Row> t;
  return t;
}

// The allocator set up the same for every row and both libraries. By
// default glibc maps each block from 128 KiB on by itself and gives the
// heap's free top back to the system once it passes twice the largest such
// block freed so far: both thresholds move with whatever ran earlier in the
// process, and a run that gets its pages back from the system pays a page
// fault for each 4 KiB it touches again. On this machine a fault costs tens
// of microseconds, so that the same Clipper union at 10^4 took 10-35 ms
// (630 faults a run) early in the process and 3 ms late in it. Fixed here:
// no block mapped by itself, no free memory given back unasked.
void SteadyAllocator() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

// The page faults the process has taken so far.
long PageFaults() {
  rusage use;
  getrusage(RUSAGE_SELF, &use);
  return use.ru_minflt + use.ru_majflt;
}

// Times `run` over the benchmark's iterations and files the mean and the
// area it gave under `key`. Each case, for both libraries, starts from a
// heap that has given back what earlier rows left free, and is run untimed
// until a run takes no page fault (a second run may still grow the heap
// where the first left it fragmented): the untimed runs pay for the pages
// the case needs, so that the timed runs measure the operation, whatever
// ran before it. A run of more than a second is not run again: what its
// faults cost is lost in its time.
void Measure(benchmark::State& state, const std::string& key, bool engine,
             const std::function<OutcomePtr()>& run) {
  // The process's CPU time: on a machine others share, wall time counts
  // their work too.
  struct Clock {
    static std::chrono::nanoseconds now() {
      timespec t;
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
  };
  malloc_trim(0);
  for (int untimed = 0; untimed < 4; ++untimed) {
    const long faults = PageFaults();
    const auto t0 = Clock::now();
    run();
    if (PageFaults() == faults || Clock::now() - t0 > std::chrono::seconds(1)) break;
  }
  double total = 0, area = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    OutcomePtr outcome = run();
    const auto t1 = Clock::now();
    area = outcome->Area();
    const auto t2 = Clock::now();
    outcome.reset();
    total += std::chrono::duration<double>((t1 - t0) + (Clock::now() - t2)).count();
    ++runs;
    if (area < 0) state.SkipWithError("the operation failed");
  }
  Row& row = Table()[key];
  (engine ? row.engine : row.clipper) = runs ? total / runs : 0;
  (engine ? row.engineArea : row.clipperArea) = area;
  state.counters["area"] = area;
}

std::string Key(const char* name, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s n=%d", name, n);
  return buf;
}

// The engine's and Clipper's inputs of a case (Clipper's the same as the
// engine's where `ca` is empty).
struct Pair {
  Outline a, b;
  Outline ca, cb;
};
Pair Same(Outline a, Outline b) { return {std::move(a), std::move(b), {}, {}}; }
// Exact arcs for the engine, flattened for Clipper.
Pair FlattenedForClipper(Outline a, int chordsA, Outline b, int chordsB) {
  Outline ca = Flattened(a, chordsA), cb = Flattened(b, chordsB);
  return {std::move(a), std::move(b), std::move(ca), std::move(cb)};
}
Pair Shapes(int kind, int n) {
  switch (kind) {
    case 0: return Same(Polygon(CirclePoints(n, 100)), Polygon(StarPoints(n)));
    case 1: return Same(Polygon(CirclePoints(n, 100)), Polygon(CirclePoints(n, 100, 37, 23)));
    case 2: return FlattenedForClipper(ArcCircle(4, 100, 0, 0), n / 4, ExactArcStar(), n / 16);
    case 3:
      return FlattenedForClipper(ArcCircle(4, 100, 0, 0), n / 4, ArcCircle(4, 100, 37, 23), n / 4);
    case 4: return Same(ArcCircle(n, 100, 0, 0), ArcStar(n));
    case 5: return Same(ArcCircle(n, 100, 0, 0), ArcCircle(n, 100, 37, 23));
    case 6: return Same(Polygon(CirclePoints(n, 100)), Polygon(CrossingStarPoints(n)));
    default: return Same(Polygon(ZigzagBandPoints(n, -1)), Polygon(ZigzagBandPoints(n, 1)));
  }
}
constexpr int kShapeKinds = 8;
const char* kShapeNames[kShapeKinds] = {
    "lines circle+star",      "lines circle+circle",   "4+16 arcs circle+star",
    "4+4 arcs circle+circle", "n arcs circle+star",     "n arcs circle+circle",
    "lines circle+n-crossing star", "lines zigzag bands"};
// The shapes of the dump's first part; those after it are appended at its end.
constexpr int kFirstDumpKinds = 6;

// range(0): n; range(1): shapes; range(2): op (1 union, 2 difference);
// range(3): 1 engine, 0 Clipper.
void BM_Combine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
  const int op = static_cast<int>(state.range(2));
  const bool engine = state.range(3) != 0;
  const Pair p = Shapes(kind, n);
  const Outline& ca = p.ca.empty() ? p.a : p.ca;
  const Outline& cb = p.cb.empty() ? p.b : p.cb;
  std::string name = std::string(kShapeNames[kind]) + (op == 1 ? " union" : " difference");
  SetEngineTolerances(1e-6, 0);
  const std::string key = Key(name.c_str(), n);
  Measure(state, key, engine, [&] {
    return engine ? EngineCombine(p.a, p.b, op) : ClipperCombine(ca, cb, op);
  });
  if (!p.ca.empty()) Table()[key].exactArea = ExactArea(p.a, p.b, op);
}

// range(0): n; range(1): 0 ellipse, 1 rounded rectangle; range(2): 1 engine.
void BM_OffsetLayers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
  const bool engine = state.range(2) != 0;
  const std::vector<Outline> shapes{
      Polygon(kind == 0 ? EllipsePoints(n, 100, 60) : RoundedRectanglePoints(n))};
  Measure(state, Key(kind == 0 ? "ellipse 5 layers" : "rounded rectangle 5 layers", n), engine,
          [&] {
            return engine ? EngineOffset(shapes, 5, 2.0, 2.0)
                          : ClipperOffsetLayers(shapes, 5, 2.0, 2.0);
          });
}

// range(0): n; range(1): the distance in tenths; range(2): 1 engine. One
// inward offset of the evenly drawn rounded rectangle at an accuracy of
// 1e-6: at 30 its corners shrink to points.
void BM_CornerCollapse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double d = state.range(1) / 10.0;
  const bool engine = state.range(2) != 0;
  const std::vector<Outline> shapes{Polygon(EvenRoundedRectanglePoints(n))};
  char name[40];
  std::snprintf(name, sizeof name, "even rounded rectangle d=%.1f", d);
  Measure(state, Key(name, n), engine, [&] {
    return engine ? EngineOffset(shapes, 1, d, 0.0, 1e-6) : ClipperOffsetLayers(shapes, 1, d, 0.0);
  });
}

// The pocket 200 x 120 drawn with 10,002 vertices and a round island of
// 2,500 (clockwise), cut with tool 6 at step 2.4: 20 layers.
std::vector<Outline> PocketShapes() {
  std::vector<Pt> outer;
  const int perSide[4] = {3126, 1875, 3126, 1875};
  const Pt corner[5] = {{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 0}};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < perSide[s]; ++i) {
      double f = static_cast<double>(i) / perSide[s];
      outer.push_back({corner[s].x + f * (corner[s + 1].x - corner[s].x),
                       corner[s].y + f * (corner[s + 1].y - corner[s].y)});
    }
  std::vector<Pt> island = CirclePoints(2500, 10, 60, 60);
  std::reverse(island.begin(), island.end());
  return {Polygon(outer), Polygon(island)};
}

// range(0): 1 engine.
void BM_Pocket(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const std::vector<Outline> shapes = PocketShapes();
  Measure(state, "pocket 10,002 + 2,500, 20 layers", engine, [&] {
    return engine ? EngineOffset(shapes, 20, 3.0, 2.4) : ClipperOffsetLayers(shapes, 20, 3.0, 2.4);
  });
}

double Agreement(double a, double b) { return b != 0 ? std::fabs(a - b) / std::fabs(b) : 0; }

void PrintTable() {
  std::printf("\n%-46s %12s %12s %9s %12s %12s %12s\n", "case", "engine ms", "Clipper ms",
              "ratio", "area |a-b|/b", "engine/exact", "Clipper/exact");
  for (const auto& [key, r] : Table()) {
    double ratio = r.clipper > 0 ? r.engine / r.clipper : 0;
    std::printf("%-46s %12.3f %12.3f %9.3g %12.2e", key.c_str(), r.engine * 1e3, r.clipper * 1e3,
                ratio, Agreement(r.engineArea, r.clipperArea));
    if (r.exactArea != 0)
      std::printf(" %12.2e %12.2e", Agreement(r.engineArea, r.exactArea),
                  Agreement(r.clipperArea, r.exactArea));
    std::printf("\n");
  }
}

// Writes every vertex of a contour at full precision.
void DumpContour(std::FILE* f, const BCnt* c) {
  for (const BCntElement* e = c->first; e; e = e->next)
    std::fprintf(f, "%d %d %a %a %a %a %a\n", e->kind, e->arcDir, e->x, e->y, e->cx, e->cy,
                 e->radius);
  std::fprintf(f, "end\n");
}

// Runs the engine's combination `op` of the shapes `kind` at n once and
// writes its status and result.
void DumpCombination(std::FILE* f, int kind, int n, int op) {
  const Pair p = Shapes(kind, n);
  std::fprintf(f, "case %s op %d n %d\n", kShapeNames[kind], op, n);
  BCntRegion* ra = nullptr;
  BCntRegion* rb = nullptr;
  AddBCntRegion(&ra, 1, EngineContour(p.a), nullptr, nullptr, nullptr);
  AddBCntRegion(&rb, 1, EngineContour(p.b), nullptr, nullptr, nullptr);
  CombineNode* res = nullptr;
  BCntRegion* out = nullptr;
  const int st = BooleanBCntSets(ra, rb, op, &res);
  std::fprintf(f, "status %d %d\n", st, st ? -1 : CombineResultToRegions(res, &out));
  for (const BCntRegion* r = out; r; r = r->next) {
    std::fprintf(f, "region\n");
    DumpContour(f, r->outer);
    for (const BCnt* h = r->islands; h; h = h->next) DumpContour(f, h);
  }
  FreeBCntRegions(&out);
  FreeCombineResult(&res);
  FreeBCntRegions(&ra);
  FreeBCntRegions(&rb);
}

// Writes `path` by write(file), at the rows' accuracy.
int WriteDump(const char* path, void (*write)(std::FILE* f)) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  SetEngineTolerances(1e-6, 0);
  write(f);
  return std::fclose(f) == 0 ? 0 : 1;
}

// Runs every engine combination once (n = 10^2..10^5; the many-crossing
// shapes, written last, at 10^2..10^4) and the offset rows' layers (n =
// 10^2..10^4) and writes the results.
void DumpCombinations(std::FILE* f) {
  for (int n : {100, 1000, 10000, 100000})
    for (int kind = 0; kind < kFirstDumpKinds; ++kind)
      for (int op : {1, 2}) DumpCombination(f, kind, n, op);
  // The offset layers of the offset rows.
  for (int n : {100, 1000, 10000})
    for (int kind : {0, 1}) {
      const std::vector<Outline> shapes{
          Polygon(kind == 0 ? EllipsePoints(n, 100, 60) : RoundedRectanglePoints(n))};
      BCnt* src = EngineContours(shapes);
      BCnt* out = nullptr;
      const int st = OffsetContoursAlt(0, 1e-4, 1, 0, 4, 2.0, 2.0, kPi - 0.001, 0.0, &src, &out);
      std::fprintf(f, "offset %d n %d status %d\n", kind, n, st);
      for (const BCnt* c = out; c; c = c->next) {
        std::fprintf(f, "layer %d\n", c->id);
        DumpContour(f, c);
      }
      FreeBCntList(&out);
      FreeBCntList(&src);
    }
  // The pocket's layers and status.
  {
    BCnt* src = EngineContours(PocketShapes());
    BCnt* out = nullptr;
    const int st = OffsetContoursAlt(0, 1e-4, 1, 0, 19, 3.0, 2.4, kPi - 0.001, 0.0, &src, &out);
    std::fprintf(f, "pocket status %d\n", st);
    for (const BCnt* c = out; c; c = c->next) {
      std::fprintf(f, "layer %d\n", c->id);
      DumpContour(f, c);
    }
    FreeBCntList(&out);
    FreeBCntList(&src);
  }
  // The shapes added since: at the end, so that what comes before stays
  // comparable with dumps written before them.
  for (int kind = kFirstDumpKinds; kind < kShapeKinds; ++kind)
    for (int n : {100, 1000, 10000})
      for (int op : {1, 2}) DumpCombination(f, kind, n, op);
  // The evenly drawn rounded rectangle offset at and beside its radius.
  for (int n : {1000, 3000, 10000})
    for (double d : {29.0, 29.9, 30.0, 30.1, 31.0}) {
      BCnt* src = EngineContours({Polygon(EvenRoundedRectanglePoints(n))});
      BCnt* out = nullptr;
      const int st = OffsetContoursAlt(0, 1e-6, 1, 0, 0, d, 0.0, kPi - 0.001, 0.0, &src, &out);
      std::fprintf(f, "corner collapse n %d d %.1f status %d\n", n, d, st);
      for (const BCnt* c = out; c; c = c->next) DumpContour(f, c);
      FreeBCntList(&out);
      FreeBCntList(&src);
    }
}

// The many-crossing shapes at 10^5, both operations, as DumpCombinations
// writes them.
void DumpLargeCombinations(std::FILE* f) {
  for (int kind = kFirstDumpKinds; kind < kShapeKinds; ++kind)
    for (int op : {1, 2}) DumpCombination(f, kind, 100000, op);
}

// A figure of the process's status file in KiB (-1 where not found).
long StatusKiB(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const size_t len = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, len) == 0 && line[len] == ':') {
      value = std::atol(line + len + 1);
      break;
    }
  std::fclose(f);
  return value;
}

// See --peak at the top.
int PeakMemory(int kind, int n, int op, bool engine) {
  if (kind < 0 || kind >= kShapeKinds || n < 1 || (op != 1 && op != 2)) {
    std::fprintf(stderr, "usage: --peak KIND(0-%d) N OP(1|2) SIDE(1 engine|0 Clipper)\n",
                 kShapeKinds - 1);
    return 2;
  }
  SteadyAllocator();
  SetEngineTolerances(1e-6, 0);
  const Pair p = Shapes(kind, n);
  const Outline& ca = p.ca.empty() ? p.a : p.ca;
  const Outline& cb = p.cb.empty() ? p.b : p.cb;
  const long before = StatusKiB("VmRSS");
  const OutcomePtr outcome = engine ? EngineCombine(p.a, p.b, op) : ClipperCombine(ca, cb, op);
  const long peak = StatusKiB("VmHWM");
  if (before < 0 || peak < 0) {
    std::fprintf(stderr, "no memory figures in /proc/self/status\n");
    return 1;
  }
  std::printf("%s %s n=%d %s: peak %.1f MB above the inputs (area %.6g)\n",
              kShapeNames[kind], op == 1 ? "union" : "difference", n,
              engine ? "engine" : "Clipper", (peak - before) / 1024.0, outcome->Area());
  return 0;
}

}  // namespace

// Every case that takes well under a second is run as often as the library
// finds fit, so that its mean does not swing with one run's luck on a busy
// machine. Only the 10^5 offset rows run once: Clipper takes minutes there.
BENCHMARK(BM_Combine)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Combine)
    ->ArgsProduct({{100000}, {0, 1, 2, 3, 4, 5}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
// The zigzag bands at 10^5: 10^5 crossings.
BENCHMARK(BM_Combine)
    ->ArgsProduct({{100000}, {7}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
// The star of 10^5 crossings with the circle runs once: Clipper takes
// seconds there.
BENCHMARK(BM_Combine)
    ->ArgsProduct({{100000}, {6}, {1, 2}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetLayers)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetLayers)->ArgsProduct({{100000}, {0, 1}, {1, 0}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CornerCollapse)
    ->ArgsProduct({{1000, 3000}, {290, 299, 300, 301, 310}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
// At 10^4 every row runs once; Clipper only below the radius: at 29.9 it
// takes over half a second, at 30 more than ten minutes.
BENCHMARK(BM_CornerCollapse)
    ->ArgsProduct({{10000}, {290, 299, 300, 301, 310}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CornerCollapse)
    ->ArgsProduct({{10000}, {290, 299}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") return WriteDump(argv[2], DumpCombinations);
  if (argc == 3 && std::string(argv[1]) == "--dump-large")
    return WriteDump(argv[2], DumpLargeCombinations);
  if (argc == 6 && std::string(argv[1]) == "--peak")
    return PeakMemory(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::atoi(argv[5]) != 0);
  SteadyAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
