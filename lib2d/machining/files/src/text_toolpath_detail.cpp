// The text toolpath operations that read the current detail.
#include <cmath>

#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {
namespace {

constexpr double kSamePoint = 1.1920928955078125e-07;

double Distance(const DetailPoint* a, const DetailPoint* b) { return std::hypot(a->x - b->x, a->y - b->y); }

}  // namespace

// Walks the links from the contour's start when point lies on it, otherwise backwards from the
// end; a null point also means backwards. Elements contribute just their end points, whatever
// their shape. Returns 1 on success and 0 for an incomplete contour or a failed write.
int WriteContourPolyline(const Contour2D* contour, const DetailPoint* point) {
  if (!contour || !contour->start || !contour->end) return 0;
  const bool forwards = point && Distance(point, contour->start) < kSamePoint;
  const DetailPoint* current = forwards ? contour->start : contour->end;
  const double tolerance = ToolpathTolerance2D();
  int r = 0;
  for (const ContourLink* link = forwards ? contour->first : contour->last; link && !r;
       link = forwards ? link->next : link->prev) {
    const Element2D* e = link->element;
    if (!e || !e->start || !e->end) continue;
    // An element may be stored against the walking direction: if its start is not at the current
    // position, it is taken as entered from its end.
    if (Distance(e->start, current) < tolerance) {
      r = WritePathPointIfMoved(e->start->x, e->start->y);
      current = e->end;
    } else {
      r = WritePathPointIfMoved(e->end->x, e->end->y);
      current = e->start;
    }
  }
  // The loop writes the point where each element is entered, so A-B, B-C gives A and B; this adds
  // the closing C.
  if (!r) r = WritePathPointIfMoved(current->x, current->y);
  return r ? 0 : 1;
}

int CheckNothingSelected2D() {
  const Detail* d = current_detail();
  if (!d) return 2;
  // Deleted objects keep their place with a level of 0 or below; they count as absent.
  for (const Contour2D* c = d->first_contour; c; c = c->next)
    if (c->level > 0 && c->selected) return 0;
  for (const Element2D* e = d->first_element; e; e = e->next)
    if (e->level > 0 && e->type != kElemMarker && e->selected) return 0;
  for (const Text2D* t = d->first_text; t; t = t->next)
    if (t->level > 0 && t->selected) return 0;
  return 2;
}

}  // namespace zor2d
