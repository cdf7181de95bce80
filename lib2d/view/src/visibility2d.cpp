// Hiding objects and showing them again.
#include "lib2d/core_link.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/object_ops2d.h"

namespace {

// The next pointer is read after f returns, so f must not free or unlink the object.
template <class T, class F>
void each(T* first, F&& f) {
  for (T* o = first; o; o = o->next) f(o);
}

}  // namespace

void HideObject2D(const ObjectRef2D* ref) {
  if (!ref || !ref->object) return;
  if (ref->kind < 0) return;
  // The sign of the colour carries the visibility: hiding stores the bitwise complement, so 5
  // becomes -6 and 0 becomes -1. A negative colour is already hidden, and flipping it again would
  // show the object.
  int32_t* colour = object_fields2d(ref->kind, ref->object).colour;
  if (!colour || *colour < 0) return;
  // Erasing comes first, while the object still has its visible colour.
  erase_object2d(ref->kind, ref->object, true);
  DisplayLock2D lock;
  *colour = ~*colour;
}

void ShowHiddenObjects2D() {
  Detail* d = current_detail();
  if (!d) return;
  auto show = [](int32_t& colour) {
    if (colour >= 0) return;
    DisplayLock2D lock;
    colour = ~colour;
  };
  each(d->first_contour, [&](Contour2D* c) { show(c->colour); });
  each(d->first_element, [&](Element2D* e) { show(e->colour); });
  each(d->first_text, [&](Text2D* t) { show(t->colour); });
  each(d->first_dimension, [&](Dimension2D* m) { show(m->colour); });
  RedrawDetail();
  set_detail_changed(1);
}

void InvertVisibility2D() {
  Detail* d = current_detail();
  if (!d) return;
  {
    DisplayLock2D lock;
    each(d->first_contour, [](Contour2D* c) {
      c->colour = ~c->colour;
      // Elements hold a copy of their contour's colour, which has to follow the flip.
      for (ContourLink* l = c->first; l; l = l->next)
        if (l->element) l->element->contour_colour = c->colour;
    });
    each(d->first_element, [](Element2D* e) {
      // Elements that belong to a contour keep their own colour here; only free ones are flipped.
      if (e->contour_count == 0) e->colour = ~e->colour;
    });
    each(d->first_text, [](Text2D* t) { t->colour = ~t->colour; });
    each(d->first_dimension, [](Dimension2D* m) { m->colour = ~m->colour; });
  }
  RedrawDetail();
  set_detail_changed(1);
}
