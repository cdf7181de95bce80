// The current transform and its application to points, record values,
// text blocks and dimension geometry; rounding to a tenth of a step.
#include "lib2d/transform2d.h"

#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"

namespace {

constexpr double kRotateMinRadius = 2.384185791015625e-07;  // 2^-22
constexpr double kDegrees = 57.29577951308232;

// Each setter first assigns a fresh record and then fills in its own fields, so nothing of an
// earlier transform remains; after a move, for example, k is 1 and the angle 0.
struct Transform2D {
  int32_t kind = kTransformNone;
  double dx = 0, dy = 0;
  double cx = 0, cy = 0, angle = 0;
  double k = 1;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The one current transform lives in the session's parts, so it stays in force from one call to
// the next until a setter replaces it.
Transform2D& T() {
  return session_context2d().parts.get<Transform2D>();
}

// The foot of the perpendicular from a point to the transform's line.
void foot(double x, double y, double* fx, double* fy) { pl(T().x1, T().y1, T().x2, T().y2, x, y, fx, fy); }

double line_direction() { return std::atan2(T().y2 - T().y1, T().x2 - T().x1); }

// Corrects by one turn at most, so the angle must already lie within a turn of the circle. -30
// becomes 330; exactly 360 stays 360 with include_360 and becomes 0 without it.
double into_circle(double degrees, bool include_360) {
  if (degrees > 360 || (!include_360 && degrees >= 360)) degrees -= 360;
  if (degrees < 0) degrees += 360;
  return degrees;
}

// The stretch of a straight text: baseline and upright ends go with the
// position, the sizes and angles follow them.
void stretch_text(Text2D* t) {
  // The upright runs 90 degrees from the baseline less the slant: angle 30 and slant 15 give 105
  // degrees.
  const double a = t->angle / kDegrees, up = (t->angle - t->slant + 90) / kDegrees;
  double px = t->x, py = t->y;
  double bx = px + t->width * std::cos(a), by = py + t->width * std::sin(a);
  double ux = px + t->height * std::cos(up), uy = py + t->height * std::sin(up);
  // Only local copies move here. The caller transforms the text's own position afterwards, so
  // writing it back here would apply the transform twice.
  transform_point(&px, &py);
  transform_point(&bx, &by);
  transform_point(&ux, &uy);
  const double old_width = t->width;
  double w = Hypot2D(bx - px, by - py);
  // The distance is never negative, so the sign of the old width is put back by hand.
  t->width = old_width < 0 ? -w : w;
  if (old_width != 0) t->spacing2 *= std::fabs(t->width / old_width);
  double angle = std::atan2(by - py, bx - px) * kDegrees;
  t->angle = angle < 0 ? angle + 360 : angle;
  t->height = Hypot2D(ux - px, uy - py);
  const double upright = std::atan2(uy - py, ux - px) * kDegrees;
  // Solves the upright formula above for the slant. With a negative factor the upright end crosses
  // the line, so the slant is taken from the opposite direction and the height turns negative:
  // angle 0, slant 0, height 5 and k = -1 about the x axis give slant 0 and height -5.
  if (T().k > 0) {
    t->slant = t->angle + 90 - upright;
  } else if (T().k < 0) {
    t->slant = t->angle - 90 - upright;
    t->height = -t->height;
  }
}

}  // namespace

void set_transform_move(double dx, double dy) {
  T() = Transform2D{};
  T().kind = kTransformMove, T().dx = dx, T().dy = dy;
}

// The angle is in radians; the text code converts it to degrees.
void set_transform_rotate(double cx, double cy, double angle) {
  T() = Transform2D{};
  T().kind = kTransformRotate, T().cx = cx, T().cy = cy, T().angle = angle;
}

void set_transform_scale(double cx, double cy, double k) {
  T() = Transform2D{};
  T().kind = kTransformScale, T().cx = cx, T().cy = cy, T().k = k;
}

void set_transform_mirror(double x1, double y1, double x2, double y2) {
  T() = Transform2D{};
  T().kind = kTransformMirror, T().x1 = x1, T().y1 = y1, T().x2 = x2, T().y2 = y2;
}

void set_transform_stretch(double x1, double y1, double x2, double y2, double k) {
  T() = Transform2D{};
  T().kind = kTransformStretch, T().x1 = x1, T().y1 = y1, T().x2 = x2, T().y2 = y2, T().k = k;
}

void set_transform_none() { T() = Transform2D{}; }

int32_t get_transform_kind() { return T().kind; }

void transform_point(double* x, double* y) {
  const Transform2D& t = T();
  switch (t.kind) {
    case kTransformMove:
      *x += t.dx;
      *y += t.dy;
      break;
    case kTransformRotate: {
      const double r = Hypot2D(*x - t.cx, *y - t.cy);
      // So near the centre the direction carries no useful meaning, and the point stays where it
      // is.
      if (r < kRotateMinRadius) break;
      const double phi = std::atan2(*y - t.cy, *x - t.cx) + t.angle;
      *x = t.cx + r * std::cos(phi);
      *y = t.cy + r * std::sin(phi);
      break;
    }
    case kTransformScale:
      *x = t.cx + t.k * (*x - t.cx);
      *y = t.cy + t.k * (*y - t.cy);
      break;
    // The foot is the midpoint between a point and its mirror image, hence twice the foot less the
    // point.
    case kTransformMirror: {
      double fx, fy;
      foot(*x, *y, &fx, &fy);
      *x = 2 * fx - *x;
      *y = 2 * fy - *y;
      break;
    }
    // Only the distance from the line is multiplied. For the x axis and k = 3, (5, 2) has its foot
    // at (5, 0) and goes to (5, 6).
    case kTransformStretch: {
      double fx, fy;
      foot(*x, *y, &fx, &fy);
      *x = t.k * *x + (1 - t.k) * fx;
      *y = t.k * *y + (1 - t.k) * fy;
      break;
    }
    default: break;
  }
}

// The angle is in radians here, unlike a text's. A move or a stretch leaves the five values
// unchanged.
void transform_record_values(double* a, double* b, double* c, double* d, double* angle) {
  const Transform2D& t = T();
  if (t.kind == kTransformRotate) {
    *angle += t.angle;
  } else if (t.kind == kTransformScale) {
    *a *= t.k, *b *= t.k, *c *= t.k, *d *= t.k;
  } else if (t.kind == kTransformMirror) {
    *angle = 2 * line_direction() - *angle;
    *a = -*a;
  }
}

void transform_text_block(Text2D* t) {
  const Transform2D& tr = T();
  switch (tr.kind) {
    case kTransformRotate: t->angle = into_circle(t->angle + tr.angle * kDegrees, true); break;
    case kTransformScale:
      t->width *= tr.k, t->height *= tr.k, t->spacing1 *= tr.k, t->spacing2 *= tr.k;
      if (t->arc_r > 0) t->arc_r *= tr.k;
      break;
    case kTransformMirror: {
      const double beta = line_direction() * kDegrees;
      // This equals twice the line's direction less the angle: 30 degrees mirrored in the x axis
      // gives -30, wrapped to 330.
      t->angle = into_circle(t->angle - 2 * (t->angle - beta), false);
      if (t->layout == 1) t->height = -t->height;
      if (t->layout == 2) t->width = -t->width;
      t->slant = -t->slant;
      break;
    }
    case kTransformStretch:
      if (t->layout != 2) stretch_text(t);
      break;
    default: break;
  }
  // The position moves last because stretch_text needs the untransformed one to find the text's
  // corners.
  transform_point(&t->x, &t->y);
  if (t->layout == 2) transform_point(&t->arc_cx, &t->arc_cy);
}

void transform_dimension_geometry(Dimension2D* d) {
  // Outside this range of kinds only the first three points are treated as positions.
  const int n = d->dim_kind >= kDimAligned && d->dim_kind <= kDimAngular ? 5 : 3;
  for (int i = 0; i < n; ++i) transform_point(&d->pts[i].x, &d->pts[i].y);
  // A radius dimension keeps its radius in the fourth point's x.
  if (d->dim_kind == kDimRadius && T().kind == kTransformScale) d->pts[3].x *= std::fabs(T().k);
}

DetailPoint* create_point_transformed(double x, double y) {
  transform_point(&x, &y);
  return create_point(x, y);
}

// The unit is a tenth of the step, and halves go upwards: with step 10, 7.25 gives 7 and 7.5 gives
// 8. The step must not be zero.
double round_to_step(double x, double step) {
  const double q = x / step * 10;
  double n = std::floor(q);
  if (q - n >= 0.5) n += 1;
  return n * step * 0.1;
}

double round_to_tolerance(double x) { return round_to_step(x, get_Zor_epsilon_2d()); }

// The sign is dropped. A tolerance above 1 leaves only degrees, one above 0.01 adds minutes, and a
// finer one adds seconds; parts left out are 0.
void split_degrees(double angle, double* degrees, double* minutes, double* seconds) {
  const double tol = get_Zor_epsilon_2d();
  const double a = round_to_tolerance(std::fabs(angle));
  *degrees = std::floor(a);
  *minutes = *seconds = 0;
  if (tol > 1.0) return;
  const double m = (a - *degrees) * 60;
  *minutes = std::floor(m);
  if (tol > 0.01) return;
  *seconds = std::floor((m - *minutes) * 60);
}
