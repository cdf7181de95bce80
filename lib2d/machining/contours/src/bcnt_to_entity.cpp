// Machining contours back into drawing contours of lines and arcs.
#include <cmath>

#include "contour/primitives.h"
#include "lib2d/create2d.h"
#include "lib2d/detail.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace zor2d {
namespace {

// The drawing element from the previous point to the element's point: an
// arc through its middle, else a line; null when the creators refuse it
// (shorter than the tolerance).
Element2D* MakeElement(double px, double py, const BCntElement* e) {
  if (std::abs(e->arcDir) == 1) {
    double mx = 0, my = 0;
    ArcMidpoint(px, py, e, &mx, &my);
    return create_arc_nodraw(px, py, mx, my, e->x, e->y, e->cx, e->cy, e->radius);
  }
  return create_line_nodraw(px, py, e->x, e->y);
}

}  // namespace

Contour2D* BCntToEntity(const BCntElement* first) {
  if (!first) return nullptr;
  Contour2D* c = new_contour();
  if (!c) return nullptr;
  double px = first->x, py = first->y;
  for (const BCntElement* e = first->next; e; e = e->next) {
    // Pieces that do not join are left out.
    if (Element2D* made = MakeElement(px, py, e)) add_contour_element(c, made);
    px = e->x;
    py = e->y;
  }
  if (!c->start || !c->end) {
    dissolve_contour(c);
    return nullptr;
  }
  DrawContour2D(c);
  return c;
}

void BCntToFreeElements(const BCntElement* first) {
  if (!first) return;
  double px = first->x, py = first->y;
  for (const BCntElement* e = first->next; e; e = e->next) {
    MakeElement(px, py, e);
    px = e->x;
    py = e->y;
  }
}

void BCntsToFreeElements(const BCnt* list) {
  for (const BCnt* h = list; h; h = h->next) BCntToFreeElements(h->first);
}

int BCntsToEntities(BCnt* list) {
  int n = 0;
  for (BCnt* h = list; h; h = h->next, ++n) h->owner = BCntToEntity(h->first);
  return n;
}

int all_BCnts_to_2D(BCnt* list) {
  ToleranceScope2D scope(1.1920928955078125e-7);
  return BCntsToEntities(list);
}

}  // namespace zor2d
