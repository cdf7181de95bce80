// The text of a dimension placed for a point and the dimension line rebuilt
// to follow it; the point recovered from a placed text, so that a new
// size or mode keeps the text beside the same point.
#include "lib2d/dimension_placement2d.h"

#include <cmath>

#include "lib2d/dimension_build2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick_state2d.h"

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kZero = 1.1920928955078125e-07;

void take_geometry(Dimension2D* d, const DimensionGeometry2D& g) {
  for (int i = 2; i < 5; ++i) d->pts[i] = g.g[i];
}

// Modes 1 and 2: the text stands horizontal (vertical) beside the point,
// half its length and two character widths away, on the side the
// dimension line is left for; the shelf's end follows it.
double beside_shift(const Text2D& t) { return 2 * std::fabs(t.width) + t.laid_length / 2; }

void place_beside(Dimension2D* d, int mode, bool left) {
  Text2D& t = d->text;
  const double s = left ? -beside_shift(t) : beside_shift(t);
  const double lift = 0.3 * std::fabs(t.height);
  if (mode == 1) {
    t.angle = 0;
    t.x += s;
    d->pts[4].x += s;
    d->pts[4].y = t.y - lift;
  } else {
    t.angle = 90;
    t.y += s;
    d->pts[4].y += s;
    d->pts[4].x = t.x + lift;
  }
}

Point2D vertex(const Dimension2D& d) { return {d.text.arc_cx, d.text.arc_cy}; }

bool beside_mode(const Dimension2D& d) { return d.orientation == 1 || d.orientation == 2; }

// The side flag the rule of kind 6 or 9 gives for the point n.
bool left_for(const Dimension2D& d, Point2D n) {
  if (d.dim_kind == kDimAngular) return angular_dimension_geometry(vertex(d), d.pts[0], d.pts[1], n).left;
  return aligned_dimension_geometry(d.pts[0], d.pts[1], n).left;
}

void place_angular(Dimension2D* d, Point2D n) {
  Text2D& t = d->text;
  const Point2D v = vertex(*d);
  const DimensionGeometry2D g = angular_dimension_geometry(v, d->pts[0], d->pts[1], n);
  take_geometry(d, g);
  t.arc_r = Hypot2D(n.x - v.x, n.y - v.y);
  const double h = std::fabs(t.height), w = std::fabs(t.width);
  if (beside_mode(*d)) {
    t.height = h, t.width = w;
    place_beside(d, d->orientation, g.left);
    return;
  }
  // Below the vertex the text is turned over so that it reads from outside.
  const double sign = g.radius <= 0 ? -1 : 1;
  t.height = sign * h, t.width = sign * w;
  t.angle = std::atan2(n.y - v.y, n.x - v.x) * kDegrees - 90;
}

void place_radial(Dimension2D* d, Point2D n) {
  Text2D& t = d->text;
  const double lift = 0.3 * std::fabs(t.height);
  if (d->orientation == 1) {
    t.angle = 0, t.x = n.x, t.y = n.y + lift;
    d->pts[2] = n;
  } else if (d->orientation == 2) {
    t.angle = 90, t.x = n.x - lift, t.y = n.y;
    d->pts[2] = n;
  } else if (Hypot2D(d->pts[1].x - d->pts[0].x, d->pts[1].y - d->pts[0].y) > 0) {
    Point2D at = n;
    const DimensionGeometry2D g = radial_dimension_geometry(d->pts[0], d->pts[1], &at);
    d->pts[2] = g.g[2];
    t.angle = g.angle * kDegrees, t.x = at.x, t.y = at.y;
  }
}

}  // namespace

void place_dimension_text(Dimension2D* d, Point2D n) {
  if (!d) return;
  Text2D& t = d->text;
  t.x = n.x, t.y = n.y;
  const Point2D p1 = d->pts[0], p2 = d->pts[1];
  switch (d->dim_kind) {
    case kDimAligned: {
      const DimensionGeometry2D g = aligned_dimension_geometry(p1, p2, n);
      take_geometry(d, g);
      t.angle = g.angle * kDegrees;
      if (beside_mode(*d)) place_beside(d, d->orientation, g.left);
      break;
    }
    case kDimVertical:
    case kDimHorizontal: {
      const DimensionGeometry2D g = d->dim_kind == kDimVertical ? vertical_dimension_geometry(p1, p2, n)
                                                                : horizontal_dimension_geometry(p1, p2, n);
      take_geometry(d, g);
      t.angle = g.angle * kDegrees;
      break;
    }
    case kDimAngular: place_angular(d, n); break;
    case kDimRadius:
    case kDimDiameter: place_radial(d, n); break;
    default: break;
  }
}

void relayout_dimension(Dimension2D* d, Text2D* text) {
  if (d && text) place_dimension_text(d, {text->x, text->y});
}

Point2D dimension_text_anchor(const Dimension2D& d) {
  const Text2D& t = d.text;
  const Point2D at{t.x, t.y};
  const double lift = 0.3 * std::fabs(t.height);
  switch (d.dim_kind) {
    case kDimAligned:
    case kDimAngular: {
      if (!beside_mode(d)) return at;
      const double s = beside_shift(t);
      const bool horizontal = d.orientation == 1;
      // The shift went right (up) unless the point lies on the left side.
      const Point2D right = horizontal ? Point2D{at.x - s, at.y} : Point2D{at.x, at.y - s};
      if (!left_for(d, right)) return right;
      const Point2D left = horizontal ? Point2D{at.x + s, at.y} : Point2D{at.x, at.y + s};
      return left_for(d, left) ? left : at;
    }
    case kDimRadius:
    case kDimDiameter:
      if (d.orientation == 1) return {at.x, at.y - lift};
      if (d.orientation == 2) return {at.x + lift, at.y};
      return at;
    default: return at;
  }
}

void restyle_dimension(Dimension2D* d, double height, double width, int mode, double slant) {
  if (!d) return;
  const Point2D n = dimension_text_anchor(*d);
  Text2D& t = d->text;
  t.height = height;
  t.width = std::fabs(width) < kZero ? height : width;
  t.slant = slant;
  d->orientation = mode >= 0 && mode <= 2 ? mode : 0;
  // The new size gives the text its length first, which sets how far it
  // stands beside its point.
  t.laid_length = t.low_extent = t.high_extent = 0;
  layout_dimension_text(&t, d->upper_dev, d->lower_dev);
  place_dimension_text(d, n);
  t.laid_length = t.low_extent = t.high_extent = 0;
  layout_dimension_text(&t, d->upper_dev, d->lower_dev);
}
