// Text anchors: the share of the laid-out length between the anchor and
// the text's position follows its alignment (0 start, 1 end, 2 middle).
#include "lib2d/text_anchor2d.h"

#include <cmath>
#include <cstdlib>

#include "lib2d/detail.h"

namespace zor2d {
namespace {

constexpr double kDegree = 0.017453292519943;

// Gives the share of the laid length as a signed fraction. A negative width runs the text
// backwards, so the sign flips with it: width -3 with alignment 2 gives -0.5.
double Share(const Text2D* t) {
  const double s = t->width >= 0 ? 1.0 : -1.0;
  return t->alignment == 1 ? s : t->alignment == 2 ? s / 2 : 0.0;
}

}  // namespace

// For layouts other than 1 and 2 the outputs stay untouched, so callers preset them with the
// text's position.
void TextAnchorPoint(const Text2D* t, double* x, double* y) {
  const double c = Share(t), L = t->laid_length;
  switch (std::abs(t->layout)) {
    case 1: {
      const double a = t->angle * kDegree;
      *x = t->x - c * L * std::cos(a);
      *y = t->y - c * L * std::sin(a);
      break;
    }
    case 2: {
      // Arc length over radius gives the angle: length 10, radius 20 and share 0.5 turn by 0.25.
      // It is added, not subtracted as on a line, because text of positive width runs clockwise.
      const double phi = std::atan2(t->y - t->arc_cy, t->x - t->arc_cx) + c * L / t->arc_r;
      *x = t->arc_cx + t->arc_r * std::cos(phi);
      *y = t->arc_cy + t->arc_r * std::sin(phi);
      break;
    }
    default:
      break;
  }
}

// Inverse of TextAnchorPoint, so the two must change together. On an arc only the direction from
// the centre to the point counts; the result lies on the circle.
int PlaceTextAtAnchor(Text2D* t, double x, double y) {
  const double c = Share(t), L = t->laid_length;
  const int kind = std::abs(t->layout);
  if (kind == 1) {
    const double a = t->angle * kDegree;
    t->x = x + c * L * std::cos(a);
    t->y = y + c * L * std::sin(a);
  } else if (kind == 2) {
    const double phi = std::atan2(y - t->arc_cy, x - t->arc_cx) - c * L / t->arc_r;
    t->x = t->arc_cx + t->arc_r * std::cos(phi);
    t->y = t->arc_cy + t->arc_r * std::sin(phi);
  }
  return kind;
}

}  // namespace zor2d
