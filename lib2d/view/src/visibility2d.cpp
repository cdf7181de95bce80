// Hiding objects and showing them again.
#include "lib2d/core_link.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"

namespace {

int32_t* colour_of(int32_t kind, void* object) {
  switch (kind) {
    case kKindElement: return &static_cast<Element2D*>(object)->colour;
    case kKindContour: return &static_cast<Contour2D*>(object)->colour;
    case kKindText: return &static_cast<Text2D*>(object)->colour;
    case kKindDimension: return &static_cast<Dimension2D*>(object)->colour;
    default: return nullptr;
  }
}

template <class T, class F>
void each(T* first, F&& f) {
  for (T* o = first; o; o = o->next) f(o);
}

}  // namespace

void HideObject2D(const ObjectRef2D* ref) {
  if (!ref || !ref->object) return;
  int32_t* colour = colour_of(ref->kind, ref->object);
  if (!colour || *colour < 0) return;
  switch (ref->kind) {
    case kKindElement: EraseElement2D(static_cast<Element2D*>(ref->object)); break;
    case kKindContour: EraseContour2D(static_cast<Contour2D*>(ref->object)); break;
    case kKindText: EraseText2D(static_cast<Text2D*>(ref->object)); break;
    case kKindDimension: EraseDimension2D(static_cast<Dimension2D*>(ref->object)); break;
    default: break;
  }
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
      for (ContourLink* l = c->first; l; l = l->next)
        if (l->element) l->element->contour_colour = c->colour;
    });
    each(d->first_element, [](Element2D* e) {
      if (e->contour_count == 0) e->colour = ~e->colour;
    });
    each(d->first_text, [](Text2D* t) { t->colour = ~t->colour; });
    each(d->first_dimension, [](Dimension2D* m) { m->colour = ~m->colour; });
  }
  RedrawDetail();
  set_detail_changed(1);
}
