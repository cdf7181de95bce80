/*
 * Numbers the entities, points and attached records of a detail, using the same fields first as
 * marks and then as numbers. The Mark functions set point ids to 0 or 1, and NumberMarkedPoints
 * then turns nonzero ids into 1, 2, 3 in list order, so marking comes first. Contours, elements,
 * texts and dimensions are each counted separately, while records share one count.
 */
#include "lib2d/numbering2d.h"

namespace {

template <class F>
void for_each_record(Detail* d, F f) {
  for (Contour2D* c = d->first_contour; c; c = c->next) f(c->selected, c->record);
  for (Text2D* t = d->first_text; t; t = t->next) f(t->selected, t->record);
  for (Dimension2D* x = d->first_dimension; x; x = x->next) f(x->selected, x->record);
}

}  // namespace

int RenumberDetailEntities(Detail* d, int step) {
  if (!d) return step;
  int n = 0;
  // The comma expression advances n before storing it: step 2 gives 2, 4, 6, while step 0 clears
  // the numbers.
  for (Contour2D* c = d->first_contour; c; c = c->next) c->selected = (n += step, step ? n : 0);
  n = 0;
  for (Element2D* e = d->first_element; e; e = e->next) e->selected = (n += step, step ? n : 0);
  n = 0;
  for (Text2D* t = d->first_text; t; t = t->next) t->selected = (n += step, step ? n : 0);
  n = 0;
  for (Dimension2D* x = d->first_dimension; x; x = x->next) x->selected = (n += step, step ? n : 0);
  if (step == 0) {
    for (DetailPoint* p = d->points; p; p = p->next) p->id = 0;
    for_each_record(d, [](int, AttachedRecord2D* r) {
      if (r) r->number = 0;
    });
  }
  return step;
}

void MarkReferencedPoints(Detail* d) {
  for (DetailPoint* p = d->points; p; p = p->next) p->id = 0;
  for (Element2D* e = d->first_element; e; e = e->next) {
    if (e->start) e->start->id = 1;
    if (e->end) e->end->id = 1;
  }
}

void MarkPointsOfMarkedElements(Detail* d) {
  for (DetailPoint* p = d->points; p; p = p->next) p->id = 0;
  for (Element2D* e = d->first_element; e; e = e->next) {
    // Only elements with a nonzero number pass on their mark; a point shared with an unmarked
    // element stays marked.
    if (!e->selected) continue;
    if (e->start) e->start->id = 1;
    if (e->end) e->end->id = 1;
  }
}

void NumberMarkedPoints(Detail* d) {
  int n = 0;
  for (DetailPoint* p = d->points; p; p = p->next)
    if (p->id) p->id = ++n;
}

void NumberMarkedObjects(Detail* d) {
  int n = 0;
  for (Contour2D* c = d->first_contour; c; c = c->next)
    if (c->selected) c->selected = ++n;
  n = 0;
  for (Element2D* e = d->first_element; e; e = e->next)
    if (e->selected) e->selected = ++n;
  n = 0;
  for (Text2D* t = d->first_text; t; t = t->next)
    if (t->selected) t->selected = ++n;
  n = 0;
  for (Dimension2D* x = d->first_dimension; x; x = x->next)
    if (x->selected) x->selected = ++n;
}

void NumberRecords(Detail* d) {
  // All records are cleared first because zero means not yet numbered below. A record met again
  // through a second object then keeps its first number, and records of unnumbered objects stay at
  // zero.
  for_each_record(d, [](int, AttachedRecord2D* r) {
    if (r) r->number = 0;
  });
  int n = 0;
  for_each_record(d, [&n](int number, AttachedRecord2D* r) {
    if (r && number && r->number == 0) r->number = ++n;
  });
}
