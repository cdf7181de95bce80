// Cutting elements back to two boundary elements: each element is broken
// at its crossings with the boundaries and only the pieces between them
// stay, in one undo step.
#include <cmath>
#include <vector>

#include "lib2d/copy2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/element_split2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/input2d.h"
#include "lib2d/modify_commands2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr int kBoundaryPrompt = 566, kCutPrompt = 6, kLinesArcsSplines = 14;

constexpr double kAnyDistance = 3.4028234663852886e38;

bool nearest_point(const Element2D* e, double x, double y, double* nx, double* ny) {
  double t = 0;
  *nx = x, *ny = y;
  return NearestPointOnElement2D(e, kAnyDistance, nx, ny, &t);
}

// The member of the contour nearest to (x, y).
Element2D* nearest_member(const Contour2D* c, double x, double y) {
  Element2D* best = nullptr;
  double best_d = 0;
  for (const ContourLink* l = c->first; l; l = l->next) {
    double nx, ny;
    if (!nearest_point(l->element, x, y, &nx, &ny)) continue;
    const double d = std::hypot(nx - x, ny - y);
    if (!best || d < best_d) best = l->element, best_d = d;
  }
  return best;
}

// The hits of the boundary on the element, read out of the temporary points.
std::vector<Point2D> hits(Element2D* boundary, Element2D* e) {
  std::vector<Point2D> out;
  FreeTempPointsQuiet2D();
  SuppressTempPointDraw2D();
  ObjectRef2D a{kKindElement, boundary, nullptr, 0, 0, 0, 0}, b{kKindElement, e, nullptr, 0, 0, 0, 0};
  if (IntersectElements2D(&a, &b))
    for (TempPoint2D* p = FirstTempPoint2D(); p; p = NextTempPoint2D(p)) out.push_back({p->x, p->y});
  FreeTempPointsQuiet2D();
  return out;
}

// A piece lies between the boundaries when the way from its middle to the
// nearest point of either boundary crosses the other one nowhere.
bool between(const Element2D* piece, const Element2D* b1, const Element2D* b2) {
  double mx, my, n1x, n1y, n2x, n2y;
  point_at_length(piece, contour_length(piece) / 2, &mx, &my);
  if (nearest_point(b1, mx, my, &n1x, &n1y) && ElementCrossesFence2D(mx, my, n1x, n1y, b2)) return false;
  if (nearest_point(b2, mx, my, &n2x, &n2y) && ElementCrossesFence2D(mx, my, n2x, n2y, b1)) return false;
  return true;
}

void cut_one(Element2D* e, Element2D* b1, Element2D* b2) {
  set_transform_move(0, 0);
  Element2D* copy = copy_element_transformed(e);
  if (!copy) return;
  EraseElement2D(e);
  Undo_deleteE(e);
  Contour2D* pieces = new_contour();
  if (!pieces) return;
  add_contour_element(pieces, copy);
  copy->contour_colour = copy->colour;
  for (Element2D* b : {b1, b2})
    for (const Point2D& h : hits(b, copy))
      if (Element2D* m = nearest_member(pieces, h.x, h.y)) split_element_at_point(m, h.x, h.y);
  std::vector<Element2D*> members;
  for (const ContourLink* l = pieces->first; l; l = l->next) members.push_back(l->element);
  dissolve_contour(pieces);
  for (Element2D* m : members) {
    if (!between(m, b1, b2)) {
      delete_element(m);
      continue;
    }
    Undo_createE(m);
    DrawElement2D(m);
  }
}

}  // namespace

void TrimBetweenCommand() {
  for (;;) {
    ObjectRef2D b1{}, b2{};
    if (PickObject2D(kBoundaryPrompt, kLinesArcsSplines, &b1) < 1) return;
    if (PickObject2D(kBoundaryPrompt, kLinesArcsSplines, &b2) < 1) return;
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kCutPrompt, kLinesArcsSplines, &list) < 1 || !list) {
      FreeSelection2D(&list);
      return;
    }
    Element2D* first = static_cast<Element2D*>(b1.object);
    Element2D* second = static_cast<Element2D*>(b2.object);
    DrawElement2D(first);
    DrawElement2D(second);
    Undo_beginStep();
    std::vector<Element2D*> cut;
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->kind == kKindElement && n->ref->object != first && n->ref->object != second)
        cut.push_back(static_cast<Element2D*>(n->ref->object));
    FreeSelection2D(&list);
    for (Element2D* e : cut) cut_one(e, first, second);
    Undo_closeStep();
  }
}
