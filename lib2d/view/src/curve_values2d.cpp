// Reading a curve's y at an x (or x at a y) with the fence test of the
// picking: a segment across the whole curve, one unit beyond its extents at
// both ends so that a point on the border is still met.
#include "lib2d/curve_values2d.h"

#include "lib2d/group_list2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"

namespace zor2d {
namespace {

double CurveValueAt(const ObjectRef2D* ref, bool vertical, double at, int* found) {
  if (found) *found = 0;
  if (!ref || !ref->object || (ref->kind != kKindElement && ref->kind != kKindContour)) return 0.0;
  // Copied so that the list below points at no caller-owned record.
  ObjectRef2D copy = *ref;
  ObjectList2D list{};
  list.ref = &copy;
  const Box2D empty;
  double xmin = empty.xmin, ymin = empty.ymin, xmax = empty.xmax, ymax = empty.ymax;
  SelectionExtents(&list, &xmin, &ymin, &xmax, &ymax);
  if (xmin > xmax || ymin > ymax) return 0.0;
  // A lone element is tested as a contour of that one member.
  ContourLink link{nullptr, static_cast<Element2D*>(copy.object), nullptr};
  Contour2D single{};
  single.kind = kKindContour;
  single.first = single.last = &link;
  const Contour2D* members =
      copy.kind == kKindContour ? static_cast<const Contour2D*>(copy.object) : &single;
  const Element2D* hit = vertical ? FindContourElementByEnds(at, ymin - 1, at, ymax + 1, members)
                                  : FindContourElementByEnds(xmin - 1, at, xmax + 1, at, members);
  if (!hit) return 0.0;
  double x, y, t;
  get_nearest_point(&x, &y, &t);
  if (found) *found = 1;
  return vertical ? y : x;
}

}  // namespace

double CurveYAtX(const ObjectRef2D* ref, double x, int* found) { return CurveValueAt(ref, true, x, found); }
double CurveXAtY(const ObjectRef2D* ref, double y, int* found) { return CurveValueAt(ref, false, y, found); }

}  // namespace zor2d
