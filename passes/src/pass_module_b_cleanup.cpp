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

// Pieces by the square cells of a grid that their R-neighbourhood touches.
class PieceGrid {
 public:
  PieceGrid(const std::vector<Piece>& pieces, double x0, double y0, double cell, int nx, int ny,
            double reach)
      : pieces_(pieces), x0_(x0), y0_(y0), cell_(cell), nx_(nx), ny_(ny), cells_(nx * ny) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& s = pieces[i];
      const int i0 = Col(std::min(s.x1, s.x2) - reach), i1 = Col(std::max(s.x1, s.x2) + reach);
      const int j0 = Row(std::min(s.y1, s.y2) - reach), j1 = Row(std::max(s.y1, s.y2) + reach);
      for (int j = j0; j <= j1; ++j)
        for (int c = i0; c <= i1; ++c) cells_[j * nx_ + c].push_back(static_cast<int>(i));
    }
  }
  // True when a piece lies within `limit` of the point.
  bool Within(double x, double y, double limit) const {
    for (int i : cells_[Row(y) * nx_ + Col(x)])
      if (PieceDistance(x, y, pieces_[i]) <= limit) return true;
    return false;
  }

 private:
  int Col(double x) const { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); }
  const std::vector<Piece>& pieces_;
  double x0_, y0_, cell_;
  int nx_, ny_;
  std::vector<std::vector<int>> cells_;
};

struct Target {
  double x, y;
  bool done;
};

// A tool-centre position the tool may take: inside the pocket (an odd number
// of clearance contours around it) and at least R from every one of them,
// outside the areas skipped for want of an entry.
bool CentreAllowed(double x, double y) {
  for (const PassBLoop* r = gPassB.skippedRoots; r; r = r->nextSibling)
    if (PointInContour(x, y, r->chain)) return false;
  int around = 0;
  for (const BCnt* c = gPassB.clearance; c; c = c->next) {
    if (PointContourDistance(x, y, c->first) < gPassB.radius) return false;
    if (PointInContour(x, y, c->first)) ++around;
  }
  return around % 2 == 1;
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
  const double cell = std::max(gPassB.radius, h);
  const int nx = static_cast<int>((x1 - x0) / cell) + 1, ny = static_cast<int>((y1 - y0) / cell) + 1;
  const PieceGrid grid(pieces, x0, y0, cell, nx, ny, limit);
  const int cols = static_cast<int>((x1 - x0) / h), rows = static_cast<int>((y1 - y0) / h);
  for (int j = 0; j < rows; ++j) {
    if (ContourEscHit()) return 10;
    const double y = y0 + (j + 0.5) * h;
    for (int i = 0; i < cols; ++i) {
      const double x = x0 + (i + 0.5) * h;
      if (!grid.Within(x, y, limit) && CentreAllowed(x, y)) out->push_back({x, y, false});
    }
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
  // Lattice spacing R/10: a position between lattice points lies within
  // 0.71 h of one, so marking within R - h leaves nothing beyond R uncut.
  const double h = R / 10;
  const double limit = R - h;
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
    // Only a cutting move clears along its way; a link clears where it ends.
    const bool cut = acc.lastCode == 0;
    MarkCleared(&targets, cut ? ax : next->x, cut ? ay : next->y, next->x, next->y, limit);
    next->done = true;
    left = static_cast<size_t>(std::count_if(targets.begin(), targets.end(),
                                             [](const Target& t) { return !t.done; }));
  }
  return 0;
}
