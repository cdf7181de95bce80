// Direction reversal of contours, elements and spline node lists.
#include "lib2d/direction_reversal.h"

#include <utility>

#include "lib2d/detail.h"

// Reverses contours and elements in place by exchanging their ends and relinking their chains;
// reverse_object picks the routine by kind and element type. Several spline elements may share one
// node list, each with its own parameter range, so reversing one has to adjust the others in the
// current detail as well.
void reverse_contour(Contour2D* c) {
  if (!c) return;
  std::swap(c->start, c->end);
  std::swap(c->first, c->last);
  // first is already the old last link, and after its swap next leads to the old predecessor.
  for (ContourLink* l = c->first; l; l = l->next) std::swap(l->prev, l->next);
}

void reverse_spline(SplineData2D* s) {
  if (!s || !s->nodes) return;
  SplineNode2D* reversed = nullptr;
  for (SplineNode2D* n = s->nodes; n;) {
    SplineNode2D* next = n->next;
    std::swap(n->in_x, n->out_x);
    std::swap(n->in_y, n->out_y);
    n->next = reversed;
    reversed = n;
    n = next;
  }
  s->nodes = reversed;
  // The range is mirrored within 0 to node_count - 1: with 5 nodes, 0.5 to 3 becomes 1 to 3.5.
  const double top = s->node_count - 1;
  const double t0 = s->first_param, t1 = s->last_param;
  s->first_param = top - t1;
  s->last_param = top - t0;
}

void reverse_spline_element(Element2D* e) {
  if (!e || e->type != kElemSpline) return;
  SplineData2D& own = e->geom.spline;
  const SplineNode2D* shared = own.nodes;
  const double top = own.node_count - 1;
  bool seenSelf = false;
  if (Detail* d = current_detail())
    for (Element2D* o = d->first_element; o; o = o->next) {
      if (o->type != kElemSpline || o->geom.spline.nodes != shared) continue;
      std::swap(o->start, o->end);
      if (o == e) {
        // Its range is left to reverse_spline below; mirroring it here too would undo the change.
        seenSelf = true;
        continue;
      }
      const double t0 = o->geom.spline.first_param, t1 = o->geom.spline.last_param;
      o->geom.spline.first_param = top - t1;
      o->geom.spline.last_param = top - t0;
    }
  // An element outside the current detail's list was not met by the loop, so its ends are swapped
  // here.
  if (!seenSelf) std::swap(e->start, e->end);
  reverse_spline(&own);
  // The other elements point at the list's old first node.
  if (Detail* d = current_detail())
    for (Element2D* o = d->first_element; o; o = o->next)
      if (o != e && o->type == kElemSpline && o->geom.spline.nodes == shared)
        o->geom.spline.nodes = own.nodes;
}

void reverse_object(const ObjectRef2D* ref) {
  if (!ref || ref->selected == 1 || !ref->object) return;
  if (ref->kind == kKindContour) {
    reverse_contour(static_cast<Contour2D*>(ref->object));
    return;
  }
  if (ref->kind != kKindElement) return;
  auto* e = static_cast<Element2D*>(ref->object);
  if (e->type == kElemSpline)
    reverse_spline_element(e);
  else if (e->type == kElemLine || e->type == kElemArc)
    std::swap(e->start, e->end);
}
