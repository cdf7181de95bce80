// The extents of a selection: what the drawing exports, the block pick of
// the postprocessor and the alignment of objects measure.
#include "lib2d/detail.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"

namespace zor2d {
namespace {

// Grows the box by one element. An element that is null or has no start point is passed over and
// leaves the box as it was.
void AddElement(Box2D* box, const Element2D* e) {
  if (!e || !e->start) return;
  box->add(e->start->x, e->start->y);
  // The end point of a marker or a circle is left out, even when one is set.
  if (e->type != kElemMarker && e->type != kElemCircle && e->end) box->add(e->end->x, e->end->y);
  if (e->type == kElemArc) {
    const ArcData2D& a = e->geom.arc;
    // End points alone miss the bulge: a half circle of radius 1 from (-1, 0) to (1, 0) also
    // reaches y = 1 or y = -1, depending on its inner point.
    extend_box_by_arc(box, e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, a.cx, a.cy, a.r);
  } else if (e->type == kElemCircle) {
    const double r = e->geom.radius;
    // Two opposite corners are enough: centre (5, 5) with radius 2 gives 3 to 7 both ways.
    box->add(e->start->x - r, e->start->y - r);
    box->add(e->start->x + r, e->start->y + r);
  } else if (e->type == kElemSpline) {
    spline_extents(box, e);
  }
}

}  // namespace

// The four values are input as well as output. The box grows from what the caller passes, so
// successive lists can be gathered into one box. An empty list gives the values back, and the
// result is 1 in that case too.
int SelectionExtents(const ObjectList2D* list, double* xmin, double* ymin, double* xmax, double* ymax) {
  Box2D box;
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
      // Objects of other kinds add nothing to the box and do not stop the walk.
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
