// Pass module B: clean-up of the material the layers left. With a step above
// the tool radius, evenly spaced layers leave ridges between the last layers
// and along the middle of narrow arms. Every tool-centre position the tool
// may take (at least R from the clearance contours, inside the pocket) that
// lies farther than R from every cutting move marks material left; the
// module visits those positions with straight moves from the end of the
// path, nearest first. A move that passes the clearance test cuts, any other
// becomes a link move.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/element_distance.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "passes/path_accumulator.h"
#include "pass_module_b_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Piece {
  double x1, y1, x2, y2;
};

double PieceDistance(double x, double y, const Piece& s) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - s.x1 - t * dx, y - s.y1 - t * dy);
}

// Chords of an arc from (sx, sy) to (ex, ey) about (cx, cy), each within
// `sag` of the arc.
void AddArcChords(double sx, double sy, double ex, double ey, double cx, double cy, int dir,
                  double sag, std::vector<Piece>* out) {
  const double r = std::hypot(sx - cx, sy - cy);
  const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
  double sweep = a1 - a0;
  if (dir > 0 && sweep <= 0) sweep += 2 * kPi;
  if (dir < 0 && sweep >= 0) sweep -= 2 * kPi;
  const double maxAngle = r > sag ? 2 * std::acos(1 - sag / r) : kPi / 2;
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / maxAngle)), 1, 4096);
  double px = sx, py = sy;
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    const double qx = i == n ? ex : cx + r * std::cos(a), qy = i == n ? ey : cy + r * std::sin(a);
    out->push_back({px, py, qx, qy});
    px = qx;
    py = qy;
  }
}

// The cutting moves of the path (code 0) as straight pieces.
std::vector<Piece> CuttingPieces(const BCnt* path, double sag) {
  std::vector<Piece> out;
  for (const BCntElement* e = path ? path->first : nullptr; e; e = e->next) {
    const BCntElement* p = e->prev;
    if (!p || e->id != 0) continue;
    if (p->id == kPathArcCode)
      AddArcChords(p->x, p->y, e->x, e->y, p->cx, p->cy, p->kind, sag, &out);
    else if (e->arcDir != 0)
      AddArcChords(p->x, p->y, e->x, e->y, e->cx, e->cy, e->arcDir, sag, &out);
    else
      out.push_back({p->x, p->y, e->x, e->y});
  }
  return out;
}

// Solves m <= c x + k <= M for x into [lo, hi] (empty: lo > hi).
void Solve(double c, double k, double m, double M, double* lo, double* hi) {
  if (std::fabs(c) < 1e-12) {
    if (k < m || k > M) *lo = 1, *hi = 0;
    else *lo = -1e300, *hi = 1e300;
    return;
  }
  const double a = (m - k) / c, b = (M - k) / c;
  *lo = std::min(a, b);
  *hi = std::max(a, b);
}

// The x range where the line at height y meets the points within `limit` of
// a piece. The region is convex, so the range is one interval.
bool RowSpan(const Piece& s, double y, double limit, double* lo, double* hi) {
  *lo = 1e300, *hi = -1e300;
  for (const double* end : {&s.x1, &s.x2}) {
    const double ex = end[0], ey = end[1];
    const double q = limit * limit - (y - ey) * (y - ey);
    if (q < 0) continue;
    *lo = std::min(*lo, ex - std::sqrt(q));
    *hi = std::max(*hi, ex + std::sqrt(q));
  }
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len2 = dx * dx + dy * dy;
  if (len2 > 0) {
    double a0, a1, b0, b1;
    Solve(dx, (y - s.y1) * dy - s.x1 * dx, 0, len2, &a0, &a1);
    const double band = limit * std::sqrt(len2);
    Solve(-dy, (y - s.y1) * dx + s.x1 * dy, -band, band, &b0, &b1);
    const double l = std::max(a0, b0), h = std::min(a1, b1);
    if (l <= h) *lo = std::min(*lo, l), *hi = std::max(*hi, h);
  }
  return *lo <= *hi;
}

// The lattice x0 + (i + 1/2) h, y0 + (j + 1/2) h with the points that lie
// within reach of a cutting move marked.
class Lattice {
 public:
  Lattice(double x0, double y0, double h, int cols, int rows)
      : x0_(x0), y0_(y0), h_(h), cols_(cols), rows_(rows),
        reached_(static_cast<size_t>(cols) * rows, 0) {}
  void Mark(const Piece& s, double limit) {
    const int j0 = std::max(0, static_cast<int>(std::floor((std::min(s.y1, s.y2) - limit - y0_) / h_)));
    const int j1 = std::min(rows_ - 1, static_cast<int>(std::ceil((std::max(s.y1, s.y2) + limit - y0_) / h_)));
    for (int j = j0; j <= j1; ++j) {
      double lo, hi;
      if (!RowSpan(s, Y(j), limit, &lo, &hi)) continue;
      const int i0 = std::max(0, static_cast<int>(std::ceil((lo - x0_) / h_ - 0.5)));
      const int i1 = std::min(cols_ - 1, static_cast<int>(std::floor((hi - x0_) / h_ - 0.5)));
      for (int i = i0; i <= i1; ++i) reached_[static_cast<size_t>(j) * cols_ + i] = 1;
    }
  }
  bool Reached(int i, int j) const { return reached_[static_cast<size_t>(j) * cols_ + i] != 0; }
  double X(int i) const { return x0_ + (i + 0.5) * h_; }
  double Y(int j) const { return y0_ + (j + 0.5) * h_; }

 private:
  double x0_, y0_, h_;
  int cols_, rows_;
  std::vector<unsigned char> reached_;
};

struct Target {
  double x, y;
  bool done;
};

// The clearance contours arranged for the question the lattice asks of each
// point it finds unreached: whether the point is a tool-centre position,
// inside the pocket and at least R from every clearance contour. Measuring
// every element and walking every contour for each point grows with the
// product of the lattice and the contours: here the elements are sorted into
// cells of R, so that a point measures only those near it (with the same
// element distances), and each lattice row knows where the contours cross
// it, so that the count of contours around a point is the parity of the
// crossings to its right. Arcs are crossed as chords within 1e-3 of them: a
// point R from every contour lies far beyond what that changes.
class ClearanceIndex {
 public:
  ClearanceIndex(double x0, double y0, double h, int rows, double R)
      : x0_(x0), y0_(y0), h_(h), R_(R), rows_(rows), crossings_(static_cast<size_t>(rows)) {
    for (const BCnt* c = gPassB.clearance; c; c = c->next)
      for (const BCntElement* e = c->first; e && e->next; e = e->next) {
        elements_.push_back(e->next);
        const BCntElement* n = e->next;
        if (n->arcDir != 0) {
          std::vector<Piece> chords;
          AddArcChords(e->x, e->y, n->x, n->y, n->cx, n->cy, n->arcDir, 1e-3, &chords);
          for (const Piece& p : chords) AddCrossing(p);
        } else {
          AddCrossing({e->x, e->y, n->x, n->y});
        }
      }
    for (std::vector<double>& row : crossings_) std::sort(row.begin(), row.end());
    cols_ = static_cast<int>(std::ceil((Xmax() - x0_) / R_)) + 1;
    cellRows_ = static_cast<int>(std::ceil((Ymax() - y0_) / R_)) + 1;
    cells_.resize(static_cast<size_t>(cols_) * cellRows_);
    for (size_t k = 0; k < elements_.size(); ++k) {
      double bx0, by0, bx1, by1;
      Box(elements_[k], &bx0, &by0, &bx1, &by1);
      for (int j = Cell(by0 - y0_, cellRows_); j <= Cell(by1 - y0_, cellRows_); ++j)
        for (int i = Cell(bx0 - x0_, cols_); i <= Cell(bx1 - x0_, cols_); ++i)
          cells_[static_cast<size_t>(j) * cols_ + i].push_back(k);
    }
  }
  // Whether some clearance contour comes nearer than R to (x, y).
  bool NearWall(double x, double y) const {
    const int i0 = Cell(x - R_ - x0_, cols_), i1 = Cell(x + R_ - x0_, cols_);
    const int j0 = Cell(y - R_ - y0_, cellRows_), j1 = Cell(y + R_ - y0_, cellRows_);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        for (size_t k : cells_[static_cast<size_t>(j) * cols_ + i]) {
          const BCntElement* e = elements_[k];
          double d;
          if (e->arcDir == 0) PointLineDistance(x, y, e->prev->x, e->prev->y, e->x, e->y, &d);
          else PointArcElementDistance(x, y, e->prev->x, e->prev->y, e, &d);
          if (d < R_) return true;
        }
    return false;
  }
  // Whether (x, row j's height) lies inside an odd number of the contours.
  bool Inside(double x, int j) const {
    const std::vector<double>& row = crossings_[static_cast<size_t>(j)];
    const auto right = row.end() - std::upper_bound(row.begin(), row.end(), x);
    return right % 2 == 1;
  }

 private:
  double Y(int j) const { return y0_ + (j + 0.5) * h_; }
  // Each crossing of a chord with a row, a row through its lower end
  // counted and one through its upper end not.
  void AddCrossing(const Piece& p) {
    xmax_ = std::max({xmax_, p.x1, p.x2});
    ymax_ = std::max({ymax_, p.y1, p.y2});
    const double lo = std::min(p.y1, p.y2), hi = std::max(p.y1, p.y2);
    if (!(hi > lo)) return;
    const int j0 = std::max(0, static_cast<int>(std::ceil((lo - y0_) / h_ - 0.5)));
    for (int j = j0; j < rows_ && Y(j) < hi; ++j)
      if (Y(j) >= lo)
        crossings_[static_cast<size_t>(j)].push_back(p.x1 + (Y(j) - p.y1) * (p.x2 - p.x1) /
                                                               (p.y2 - p.y1));
  }
  double Xmax() const { return std::max(xmax_, x0_); }
  double Ymax() const { return std::max(ymax_, y0_); }
  int Cell(double v, int count) const {
    return std::clamp(static_cast<int>(std::floor(v / R_)), 0, count - 1);
  }
  static void Box(const BCntElement* e, double* x0, double* y0, double* x1, double* y1) {
    if (e->arcDir != 0) {
      *x0 = e->cx - e->radius, *x1 = e->cx + e->radius;
      *y0 = e->cy - e->radius, *y1 = e->cy + e->radius;
      return;
    }
    *x0 = std::min(e->x, e->prev->x), *x1 = std::max(e->x, e->prev->x);
    *y0 = std::min(e->y, e->prev->y), *y1 = std::max(e->y, e->prev->y);
  }

  double x0_, y0_, h_, R_;
  int rows_, cols_ = 1, cellRows_ = 1;
  double xmax_ = -1e300, ymax_ = -1e300;
  std::vector<const BCntElement*> elements_;
  std::vector<std::vector<size_t>> cells_;
  std::vector<std::vector<double>> crossings_;
};

// A tool-centre position the tool may take: inside the pocket (an odd number
// of clearance contours around it) and at least R from every one of them,
// outside the areas skipped for want of an entry.
bool CentreAllowed(const ClearanceIndex& index, double x, double y, int row) {
  for (const PassBLoop* r = gPassB.skippedRoots; r; r = r->nextSibling)
    if (PointInContour(x, y, r->chain)) return false;
  return !index.NearWall(x, y) && index.Inside(x, row);
}

// The positions farther than `limit` from every cutting move, on a lattice of
// spacing h over the clearance contours' extent. 0 or 10 (Esc).
int FindTargets(const std::vector<Piece>& pieces, double h, double limit,
                std::vector<Target>* out) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const BCnt* c = gPassB.clearance; c; c = c->next)
    for (const BCntElement* e = c->first; e; e = e->next) {
      const double r = e->arcDir != 0 ? e->radius : 0.0;  // an arc may bulge past its ends
      x0 = std::min(x0, (r > 0 ? e->cx : e->x) - r);
      x1 = std::max(x1, (r > 0 ? e->cx : e->x) + r);
      y0 = std::min(y0, (r > 0 ? e->cy : e->y) - r);
      y1 = std::max(y1, (r > 0 ? e->cy : e->y) + r);
    }
  if (!(x1 > x0) || !(y1 > y0)) return 0;
  const int cols = static_cast<int>((x1 - x0) / h), rows = static_cast<int>((y1 - y0) / h);
  if (cols <= 0 || rows <= 0) return 0;
  Lattice lattice(x0, y0, h, cols, rows);
  for (const Piece& s : pieces) lattice.Mark(s, limit);
  const ClearanceIndex index(x0, y0, h, rows, gPassB.radius);
  for (int j = 0; j < rows; ++j) {
    if (ContourEscHit()) return 10;
    for (int i = 0; i < cols; ++i)
      if (!lattice.Reached(i, j) && CentreAllowed(index, lattice.X(i), lattice.Y(j), j))
        out->push_back({lattice.X(i), lattice.Y(j), false});
  }
  return 0;
}

// Marks the targets the tool clears on its move from (ax, ay) to (bx, by).
void MarkCleared(std::vector<Target>* targets, double ax, double ay, double bx, double by,
                 double limit) {
  const Piece s{ax, ay, bx, by};
  for (Target& t : *targets)
    if (!t.done && PieceDistance(t.x, t.y, s) <= limit) t.done = true;
}

}  // namespace

int PassBCleanUp() {
  const PathAccumulatorState& acc = GetPathAccumulatorState();
  const double R = gPassB.radius;
  if (!(R > 0) || !acc.path || !acc.path->first) return 0;
  // Lattice spacing R/5: a position between lattice points lies within
  // h/sqrt(2) of one, so marking within R - h/sqrt(2) leaves nothing beyond R
  // uncut; a step of 0.4 D leaves nothing farther than 0.8 R to mark.
  const double h = R / 5;
  const double limit = R - h * 0.7072;
  const std::vector<Piece> pieces = CuttingPieces(acc.path, 1e-3);
  std::vector<Target> targets;
  if (int st = FindTargets(pieces, h, limit, &targets)) return st;
  for (size_t left = targets.size(); left > 0;) {
    if (ContourEscHit()) return 10;
    const double ax = acc.lastX, ay = acc.lastY;
    Target* next = nullptr;
    double best = 1e300;
    for (Target& t : targets) {
      const double d = std::hypot(t.x - ax, t.y - ay);
      if (!t.done && d < best) best = d, next = &t;
    }
    if (!next) break;
    if (int st = PassBMoveTo(next->x, next->y)) return st;
    // Only a cutting move clears. A link ends in a plunge at the target,
    // which clears the target itself, but what lies around it is left to
    // the cutting moves that go on from there: a link followed by another
    // link only drills a hole and leaves the material between its
    // neighbours standing.
    if (acc.lastCode == 0) MarkCleared(&targets, ax, ay, next->x, next->y, limit);
    next->done = true;
    left = static_cast<size_t>(std::count_if(targets.begin(), targets.end(),
                                             [](const Target& t) { return !t.done; }));
  }
  return 0;
}
