// Machining contours back into drawing contours of lines and arcs.
#include <cmath>

#include "contour/primitives.h"
#include "lib2d/create2d.h"
#include "lib2d/detail.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/view2d.h"

namespace zor2d {

Contour2D* BCntToEntity(const BCntElement* first) {
  if (!first) return nullptr;
  Contour2D* c = new_contour();
  if (!c) return nullptr;
  double px = first->x, py = first->y;
  for (const BCntElement* e = first->next; e; e = e->next) {
    Element2D* made = nullptr;
    if (std::abs(e->arcDir) == 1) {
      double mx = 0, my = 0;
      ArcMidpoint(px, py, e, &mx, &my);
      made = create_arc_nodraw(px, py, mx, my, e->x, e->y, e->cx, e->cy, e->radius);
    } else {
      made = create_line_nodraw(px, py, e->x, e->y);
    }
    // Pieces the creators refuse (shorter than the tolerance) or that do
    // not join are left out.
    if (made) add_contour_element(c, made);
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

int BCntsToEntities(BCnt* list) {
  int n = 0;
  for (BCnt* h = list; h; h = h->next, ++n) h->owner = BCntToEntity(h->first);
  return n;
}

}  // namespace zor2d
