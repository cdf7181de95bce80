#include "mesh/plan_geometry.h"

#include <cmath>

namespace zor::mesh {

namespace {

// Quadrant of an offset from the query point, counter-clockwise from the
// positive x axis; the point itself counts as quadrant 0.
int Quadrant(double dx, double dy) {
  if (dx <= 0.0 && dy > 0.0) return 1;
  if (dx < 0.0 && dy <= 0.0) return 2;
  if (dx >= 0.0 && dy < 0.0) return 3;
  return 0;
}

bool AtQuery(double dx, double dy) {
  return std::fabs(dx) < kContactEps && std::fabs(dy) < kContactEps && std::hypot(dx, dy) < kContactEps;
}

// True when the query point lies on the side from offset p to offset q.
bool OnSide(double px, double py, double qx, double qy) {
  const double ex = qx - px, ey = qy - py;
  const double len2 = ex * ex + ey * ey;
  if (len2 <= 0.0) return false;
  const double t = -(px * ex + py * ey) / len2;
  if (t < 0.0 || t > 1.0) return false;
  return std::hypot(px + t * ex, py + t * ey) < kContactEps;
}

// Plan distance from (x, y) to the side a-b, the foot clamped to its ends;
// t receives the foot's parameter.
double SideDistance(const MeshPoint& a, const MeshPoint& b, double x, double y, double* t) {
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double len2 = ex * ex + ey * ey;
  double u = 0.0;
  if (len2 >= kDoubleEps) {
    u = ((x - a.x) * ex + (y - a.y) * ey) / len2;
    if (u < 0.0) u = 0.0;
    if (u > 1.0) u = 1.0;
  }
  *t = u;
  return std::hypot(x - (a.x + u * ex), y - (a.y + u * ey));
}

}  // namespace

int PointInPolygon2D(double x, double y, const MeshPoint* pts, int n) {
  if (n < 1) return -1;
  double px = pts[n - 1].x - x, py = pts[n - 1].y - y;
  if (AtQuery(px, py)) return 0;
  int prev = Quadrant(px, py);
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = pts[i].x - x, dy = pts[i].y - y;
    if (AtQuery(dx, dy)) return 0;
    const int q = Quadrant(dx, dy);
    int delta = q - prev;
    if (delta != 0) {
      if (OnSide(px, py, dx, dy)) return 0;
      if (delta == 2 || delta == -2) {
        // The side passes the opposite quadrant: its side of the point
        // decides the direction.
        const double cross = (dy - py) * px - (dx - px) * py;
        if (std::fabs(cross) <= 1e-11) return 1;
        delta = cross <= 0.0 ? -2 : 2;
      } else if (delta == 3) {
        delta = -1;
      } else if (delta == -3) {
        delta = 1;
      }
      sum += delta;
    }
    prev = q;
    px = dx;
    py = dy;
  }
  return sum / 4 != 0 ? 1 : -1;
}

double SegmentDistance3D(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                         double pz) {
  const double ex = bx - ax, ey = by - ay, ez = bz - az;
  const double len2 = ex * ex + ey * ey + ez * ez;
  double fx = ax, fy = ay, fz = az;
  if (len2 >= kDoubleEps) {
    const double t = ((px - ax) * ex + (py - ay) * ey + (pz - az) * ez) / len2;
    if (t > 1.0) {
      fx = bx;
      fy = by;
      fz = bz;
    } else if (t >= 0.0) {
      fx = ax + t * ex;
      fy = ay + t * ey;
      fz = az + t * ez;
    }
  }
  return std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy) + (pz - fz) * (pz - fz));
}

double PolygonDistance2D(int n, const MeshPoint* pts, double x, double y) {
  double best = 1e12, t = 0.0;
  for (int i = 0; i + 1 < n; ++i) best = std::fmin(best, SideDistance(pts[i], pts[i + 1], x, y, &t));
  if (n > 1) best = std::fmin(best, SideDistance(pts[0], pts[n - 1], x, y, &t));
  return best;
}

double NearestPolygonEdge2D(int n, const MeshPoint* pts, double x, double y, int* side, double* t) {
  double best = 1e12;
  auto consider = [&](const MeshPoint& a, const MeshPoint& b, int index) {
    double u = 0.0;
    const double d = SideDistance(a, b, x, y, &u);
    if (d < best) {
      best = d;
      *side = index;
      *t = u;
    }
  };
  for (int i = 0; i + 1 < n; ++i) consider(pts[i], pts[i + 1], i);
  if (n > 1) consider(pts[0], pts[n - 1], n - 1);
  return best;
}

int RayEdgeIntersect2D(const MeshPoint& p, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, double* s,
                       double* t) {
  // s (A - P) - t (C - B) = B - P, solved by Cramer's rule.
  const double rx = a.x - p.x, ry = a.y - p.y;
  const double ex = c.x - b.x, ey = c.y - b.y;
  const double wx = b.x - p.x, wy = b.y - p.y;
  const double det = ex * ry - rx * ey;
  if (std::fabs(det) < kTinyLength) return 0;
  *s = (ex * wy - wx * ey) / det;
  *t = (rx * wy - wx * ry) / det;
  return 1;
}

int ArcThroughThreePoints(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, double tol, MeshPoint* centre,
                          double* radius, double* startAngle, double* angleStep, int* steps) {
  const double det = (c.x - b.x) * (b.y - a.y) - (b.x - a.x) * (c.y - b.y);
  if (std::fabs(det) < kTinyLength) return 0;
  // The perpendicular bisectors of AB and BC: (B - A).X = |B|^2 - |A|^2
  // over 2, and likewise for C and B.
  const double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - b.x, e2y = c.y - b.y;
  const double k1 = 0.5 * (b.x * b.x + b.y * b.y - a.x * a.x - a.y * a.y);
  const double k2 = 0.5 * (c.x * c.x + c.y * c.y - b.x * b.x - b.y * b.y);
  const double d = e1x * e2y - e1y * e2x;
  centre->x = (k1 * e2y - k2 * e1y) / d;
  centre->y = (e1x * k2 - e2x * k1) / d;
  centre->z = a.z;
  *radius = std::hypot(a.x - centre->x, a.y - centre->y);
  if (*radius < tol) return 0;
  double a0 = std::atan2(a.y - centre->y, a.x - centre->x);
  const double a1 = std::atan2(b.y - centre->y, b.x - centre->x);
  double a2 = std::atan2(c.y - centre->y, c.x - centre->x);
  // Run from A through B to C: one end moves by a full turn when B would
  // otherwise lie outside the angles swept.
  if ((a2 < a1 && a0 < a2) || (a1 < a0 && a0 < a2))
    a0 += 2.0 * M_PI;
  else if ((a1 < a2 && a2 < a0) || (a0 < a1 && a2 < a0))
    a2 += 2.0 * M_PI;
  const double chord = std::fabs(2.0 * std::acos(1.0 - tol / *radius));
  // A tolerance lost against the radius would ask for endless chords.
  double count = std::fabs((a2 - a0) / chord);
  if (!(count < 1e8)) count = 1e8;
  *steps = static_cast<int>(count) + 1;
  *angleStep = (a2 - a0) / *steps;
  *startAngle = a0;
  return 1;
}

}  // namespace zor::mesh
