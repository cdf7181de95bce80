#pragma once
// The cutting moves of a path as short straight pieces (arcs sampled), for
// the geometry checks of the pass module tests.
#include <cmath>
#include <vector>

#include "passes/path_accumulator.h"

struct Seg {
  double x1, y1, x2, y2;
  bool chord;  // a piece of a sampled arc: only its ends lie on the path
};

inline std::vector<Seg> CuttingPieces(const BCnt* path) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<Seg> out;
  for (const BCntElement* e = path->first; e; e = e->next) {
    const BCntElement* p = e->prev;
    if (!p || e->id != 0) continue;
    if (p->id == kPathArcCode || e->arcDir != 0) {
      const double cx = p->id == kPathArcCode ? p->cx : e->cx;
      const double cy = p->id == kPathArcCode ? p->cy : e->cy;
      const int dir = p->id == kPathArcCode ? p->kind : e->arcDir;
      const double r = std::hypot(p->x - cx, p->y - cy);
      double a0 = std::atan2(p->y - cy, p->x - cx), a1 = std::atan2(e->y - cy, e->x - cx);
      double sweep = a1 - a0;
      if (dir > 0 && sweep <= 0) sweep += 2 * kPi;
      if (dir < 0 && sweep >= 0) sweep -= 2 * kPi;
      const int n = 64;
      double px = p->x, py = p->y;
      for (int i = 1; i <= n; ++i) {
        double a = a0 + sweep * i / n;
        double qx = cx + r * std::cos(a), qy = cy + r * std::sin(a);
        out.push_back({px, py, qx, qy, true});
        px = qx;
        py = qy;
      }
    } else {
      out.push_back({p->x, p->y, e->x, e->y, false});
    }
  }
  return out;
}

inline double PointSegDistance(double x, double y, const Seg& s) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / l2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(x - s.x1 - t * dx, y - s.y1 - t * dy);
}

// Whether (x, y) lies within the tool radius of a cutting move.
inline bool WithinReach(double x, double y, const std::vector<Seg>& cuts, double radius) {
  for (const Seg& s : cuts)
    if (PointSegDistance(x, y, s) <= radius + 1e-6) return true;
  return false;
}
