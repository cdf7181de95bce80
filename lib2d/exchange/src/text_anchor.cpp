// Text anchors and the extents of picked objects.
#include "lib2d/exchange/text_anchor.h"

#include <cmath>
#include <cstdlib>

#include "lib2d/detail.h"
#include "lib2d/pick2d.h"
#include "lib2d/undo2d.h"

namespace zor2d {
namespace {

constexpr double kDegree = 0.017453292519943;

// The share of the laid-out length between the anchor and the position.
double Share(const Text2D* t) {
  // A negative width reverses the direction of the shift. Alignment 1 takes the whole length, 2
  // half of it, and other values none.
  const double s = t->width >= 0 ? 1.0 : -1.0;
  return t->alignment == 1 ? s : t->alignment == 2 ? s / 2 : 0.0;
}

void AddElement(Box2D* box, const Element2D* e) {
  if (!e || !e->start) return;
  box->add(e->start->x, e->start->y);
  // Markers and circles are placed by their start alone, so an end point must not widen the box.
  if (e->type != kElemMarker && e->type != kElemCircle && e->end) box->add(e->end->x, e->end->y);
  if (e->type == kElemArc) {
    const ArcData2D& a = e->geom.arc;
    extend_box_by_arc(box, e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, a.cx, a.cy, a.r);
  } else if (e->type == kElemCircle) {
    const double r = e->geom.radius;
    box->add(e->start->x - r, e->start->y - r);
    box->add(e->start->x + r, e->start->y + r);
  } else if (e->type == kElemSpline) {
    spline_extents(box, e);
  }
}

}  // namespace

// Goes from the text's position back to where its first character starts. With layout 1, alignment
// 2, angle 0, a length of 40 and x 100, the result is 80. Other layouts leave the outputs
// untouched, so the caller must preset them.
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
      // Dividing the length by the radius turns it into an angle along the arc.
      const double phi = std::atan2(t->y - t->arc_cy, t->x - t->arc_cx) + c * L / t->arc_r;
      *x = t->arc_cx + t->arc_r * std::cos(phi);
      *y = t->arc_cy + t->arc_r * std::sin(phi);
      break;
    }
    default:
      break;
  }
}

// The inverse of TextAnchorPoint: it moves the text so that its start falls on the point. Other
// layouts leave the text unmoved, which the returned kind tells the caller.
int PlaceTextAtAnchor(Text2D* t, double x, double y) {
  const double c = Share(t), L = t->laid_length;
  const int kind = std::abs(t->layout);
  if (kind == 1) {
    const double a = t->angle * kDegree;
    t->x = x + c * L * std::cos(a);
    t->y = y + c * L * std::sin(a);
  } else if (kind == 2) {
    // Only the direction from the centre counts, so a point off the circle is brought onto it.
    const double phi = std::atan2(y - t->arc_cy, x - t->arc_cx) - c * L / t->arc_r;
    t->x = t->arc_cx + t->arc_r * std::cos(phi);
    t->y = t->arc_cy + t->arc_r * std::sin(phi);
  }
  return kind;
}

int SelectionExtents(const ObjectList2D* list, double* xmin, double* ymin, double* xmax, double* ymax) {
  Box2D box;
  // The caller's values are the starting box and are widened, so they must be set beforehand. An
  // empty list returns them unchanged.
  box.xmin = *xmin;
  box.ymin = *ymin;
  box.xmax = *xmax;
  box.ymax = *ymax;
  for (const ObjectList2D* n = list; n; n = n->next) {
    const ObjectRef2D* r = n->ref;
    if (!r || !r->object) continue;
    switch (r->kind) {
      case kKindElement:
        AddElement(&box, static_cast<const Element2D*>(r->object));
        break;
      case kKindContour:
        for (const ContourLink* l = static_cast<const Contour2D*>(r->object)->first; l; l = l->next)
          AddElement(&box, l->element);
        break;
      case kKindText:
        text_extents(&box, static_cast<const Text2D*>(r->object));
        break;
      case kKindDimension:
        dimension_extents(&box, static_cast<const Dimension2D*>(r->object));
        break;
      default:
        break;
    }
  }
  *xmin = box.xmin;
  *ymin = box.ymin;
  *xmax = box.xmax;
  *ymax = box.ymax;
  return 1;
}

}  // namespace zor2d
