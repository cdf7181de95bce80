// Where the point commands place their points.
#include <cmath>

#include "lib2d/alloc2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/point_commands2d.h"

namespace {

// Computes positions for the point commands and leaves picking, drawing and undo to them.
// Distances and percentages are first turned into a length from the element's start, which
// point_at_length converts to coordinates.
constexpr double kDegree = 0.017453292519943295;

// Left squared, since it only serves to compare which end is nearer.
double dist_sq(const DetailPoint* p, double x, double y) {
  return (p->x - x) * (p->x - x) + (p->y - y) * (p->y - y);
}

// The length from the start of the point `distance` from the end nearer
// the pick.
double from_start(const Element2D* e, double px, double py, double distance, double length) {
  // With length 100 and distance 30, a pick nearer the end gives 70; on a tie the start counts.
  return dist_sq(e->end, px, py) < dist_sq(e->start, px, py) ? length - distance : distance;
}

}  // namespace

// Answers 1 with the point set, 0 when there is none, or kMsgTooLong2D.
int point_at_distance_from_pick(const Element2D* e, double px, double py, double distance, double* x, double* y) {
  if (!e || !e->start || e->type == kElemMarker || e->type == kElemCircle) return 0;
  const double length = contour_length(e);
  // The sign is dropped, so -30 places the same point as 30.
  distance = std::fabs(distance);
  if (distance > length) return kMsgTooLong2D;
  return point_at_length(e, from_start(e, px, py, distance, length), x, y) ? 1 : 0;
}

int point_at_percent_from_pick(const Element2D* e, double px, double py, double percent, double* x, double* y) {
  if (!e || !e->start || e->type == kElemMarker || e->type == kElemCircle) return 0;
  if (percent > 100 || percent < 0) return kMsgTooLong2D;
  const double length = contour_length(e);
  return point_at_length(e, from_start(e, px, py, percent * length * 0.01, length), x, y) ? 1 : 0;
}

// Not limited to the segment: 0 gives a, 100 gives b, and 150 lies beyond b.
Point2D point_between(const Point2D& a, const Point2D& b, double percent) {
  return {a.x + (b.x - a.x) * percent * 0.01, a.y + (b.y - a.y) * percent * 0.01};
}

void arc_tangent_angle_points(const Element2D* arc, double degrees, Point2D out[2]) {
  const ArcData2D& a = arc->geom.arc;
  for (int i = 0; i < 2; ++i) {
    // A tangent is perpendicular to its radius, hence the 90 either way: 0 degrees gives the
    // circle's lowest and highest points.
    const double angle = (degrees + (i == 0 ? -90 : 90)) * kDegree;
    out[i] = {a.cx + a.r * std::cos(angle), a.cy + a.r * std::sin(angle)};
  }
}

std::vector<Point2D> element_key_points(const Element2D* e) {
  std::vector<Point2D> v;
  if (!e || !e->start) return v;
  v.push_back({e->start->x, e->start->y});
  if (e->end && e->type != kElemMarker && e->type != kElemCircle) v.push_back({e->end->x, e->end->y});
  if (e->type == kElemArc) v.push_back({e->geom.arc.inner_x, e->geom.arc.inner_y});
  if (e->type == kElemSpline)
    for (const SplineNode2D* n = e->geom.spline.nodes; n; n = n->next) v.push_back({n->x, n->y});
  return v;
}

int division_points(const Element2D* e, int n, double first, double last, std::vector<Point2D>* out) {
  out->clear();
  if (n < 2 || n > 2000) return kMsgCountRange2D;
  auto* xs = static_cast<double*>(alloc2d(sizeof(double) * n));
  auto* ys = xs ? static_cast<double*>(alloc2d(sizeof(double) * n)) : nullptr;
  auto* ts = ys ? static_cast<double*>(alloc2d(sizeof(double) * n)) : nullptr;
  // Each allocation depends on the one before, so testing the last covers all three.
  if (!ts) {
    free2d(xs);
    free2d(ys);
    return kMsgOutOfMemory2D;
  }
  // When the division fails, the list stays empty and the answer is still 0.
  if (points_along_element(e, n, first, last, xs, ys, ts))
    for (int i = 0; i < n; ++i) out->push_back({xs[i], ys[i]});
  free2d(xs);
  free2d(ys);
  free2d(ts);
  return 0;
}
