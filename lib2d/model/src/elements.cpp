/*
 * Creates, removes and looks up the elements of the current detail, and manages the Bezier nodes
 * that splines can share. Elements live in the detail's doubly linked list, while the session's
 * model state holds two cursors that let later lookups resume where the last one stopped. Deleting
 * clears a cursor that stands on the removed element, releases its points and frees spline nodes
 * only once no spline left in the list uses them.
 */
#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "list2d.h"
#include "model_state.h"

Element2D* new_element(int32_t type, const ElementGeometry2D* geom, DetailPoint* start, DetailPoint* end) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d) return nullptr;
  DisplayLock2D lock;
  Element2D* e = alloc_record2d<Element2D>();
  if (!e) return nullptr;
  e->kind = kKindElement;
  e->type = type;
  // A spline copies the node pointer, not the nodes, so several elements can hold one chain.
  if (geom) {
    switch (type) {
      case kElemArc: e->geom.arc = geom->arc; break;
      case kElemCircle: e->geom.radius = geom->radius; break;
      case kElemSpline: e->geom.spline = geom->spline; break;
      default: break;
    }
  }
  e->start = start;
  e->end = end;
  e->level = GetWorkingLevel();
  e->colour = current_element_color(type);
  list_append(d->first_element, d->last_element, e);
  set_detail_changed(1);
  return e;
}

void delete_element(Element2D* e) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  // An element that still belongs to a contour is refused; its contour count must be zero first.
  if (!e || !d || !d->first_element || e->contour_count > 0) return;
  DisplayLock2D lock;
  list_unlink(d->first_element, d->last_element, e);
  if (m.element_cursor == e) m.element_cursor = nullptr;
  if (m.spline_cursor == e) m.spline_cursor = nullptr;
  release_point(e->start);
  if (e->type != kElemMarker && e->type != kElemCircle) release_point(e->end);
  // This has to follow the unlink: the search for other holders walks the list and would otherwise
  // find e itself and keep the nodes.
  if (e->type == kElemSpline) free_unheld_spline_nodes(d, e->geom.spline.nodes);
  free2d(e);
  set_detail_changed(1);
}

Element2D* find_element_by_number(int32_t n) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d || n <= 0) {
    m.element_cursor = nullptr;
    return nullptr;
  }
  // Numbers are expected to rise along the list: from the cursor the search runs forward for a
  // larger number, else backward. With the cursor at 5, looking for 7 goes forward and 3 goes
  // back.
  Element2D* c = m.element_cursor;
  if (n == 1 || !c) c = d->first_element;
  Element2D* found = nullptr;
  if (c && c->selected < n) {
    for (Element2D* e = c; e; e = e->next)
      if (e->selected == n) { found = e; break; }
  } else {
    for (Element2D* e = c; e; e = e->prev)
      if (e->selected == n) { found = e; break; }
  }
  if (found) m.element_cursor = found;
  return found;
}

Element2D* next_spline_sharing_data(SplineNode2D* nodes) {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!nodes || !d) {
    m.spline_cursor = nullptr;
    m.spline_cursor_started = false;
    return nullptr;
  }
  Element2D* e = m.spline_cursor_started && m.spline_cursor ? m.spline_cursor->next : d->first_element;
  // Started with no cursor means the walk has ended, so it keeps returning null until a call with
  // null nodes resets it.
  if (m.spline_cursor_started && !m.spline_cursor) return nullptr;
  m.spline_cursor_started = true;
  for (; e; e = e->next) {
    if (e->type == kElemSpline && e->geom.spline.nodes == nodes) {
      m.spline_cursor = e;
      return e;
    }
  }
  m.spline_cursor = nullptr;
  return nullptr;
}

SplineNode2D* new_bezier_node(const double point[2], const double incoming[2], const double outgoing[2]) {
  SplineNode2D* n = alloc_record2d<SplineNode2D>();
  if (!n) return nullptr;
  n->x = point[0];
  n->y = point[1];
  n->in_x = incoming[0];
  n->in_y = incoming[1];
  n->out_x = outgoing[0];
  n->out_y = outgoing[1];
  set_detail_changed(1);
  return n;
}

void free_unheld_spline_nodes(Detail* d, SplineNode2D* nodes) {
  if (!nodes) return;
  for (Element2D* o = d->first_element; o; o = o->next)
    if (o->type == kElemSpline && o->geom.spline.nodes == nodes) return;
  free_spline_nodes(nodes);
}

void free_spline_nodes(SplineNode2D* first) {
  while (first) {
    SplineNode2D* next = first->next;
    free2d(first);
    first = next;
  }
}

Element2D* last_element() {
  Detail* d = model2d().current;
  return d ? d->last_element : nullptr;
}

int detail_has_arcs() {
  Detail* d = model2d().current;
  if (!d) return 0;
  for (Element2D* e = d->first_element; e; e = e->next) {
    // In a contour the contour's colour decides: an arc of colour 3 in a contour of colour -1 does
    // not count.
    if (e->type != kElemArc || e->level <= 0) continue;
    const int colour = e->contour_count > 0 ? e->contour_colour : e->colour;
    if (colour >= 0) return 1;
  }
  return 0;
}
