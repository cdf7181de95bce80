/*
 * Builds, edits and takes apart contours: chains of links, each pointing at an element, with a
 * start and an end point. add_contour_element picks the end that a new element joins by comparing
 * distances with the tolerance, then links it through append_contour_link or prepend_contour_link.
 * Linking raises the element's contour_count and unlinking lowers it. Which end grew last is kept
 * in the model state and settles later ties.
 */
#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "list2d.h"
#include "model_state.h"

namespace {

double dist(const DetailPoint* a, const DetailPoint* b) { return Hypot2D(a->x - b->x, a->y - b->y); }

void unlink_contour(Detail* d, Contour2D* c) { list_unlink(d->first_contour, d->last_contour, c); }

}  // namespace

// The contour has no members yet; add_contour_element takes a null start as the sign of that. The
// colour is asked for only after the allocation succeeded, so a failure uses up no step of the
// colour cycle.
Contour2D* new_contour() {
  ModelState2D& m = model2d();
  Detail* d = m.current;
  if (!d) return nullptr;
  DisplayLock2D lock;
  Contour2D* c = alloc_record2d<Contour2D>();
  if (!c) return nullptr;
  c->kind = kKindContour;
  c->level = GetWorkingLevel();
  c->colour = current_contour_color();
  list_append(d->first_contour, d->last_contour, c);
  set_detail_changed(1);
  return c;
}

// Adds the link without looking at geometry or at duplicates; the contour's start and end points
// are left to the caller.
ContourLink* append_contour_link(Contour2D* c, Element2D* e) {
  if (!c || !e) return nullptr;
  DisplayLock2D lock;
  ContourLink* l = alloc_record2d<ContourLink>();
  if (!l) return nullptr;
  l->element = e;
  list_append(c->first, c->last, l);
  ++e->contour_count;
  set_detail_changed(1);
  return l;
}

ContourLink* prepend_contour_link(Contour2D* c, Element2D* e) {
  if (!c || !e) return nullptr;
  DisplayLock2D lock;
  ContourLink* l = alloc_record2d<ContourLink>();
  if (!l) return nullptr;
  l->element = e;
  l->next = c->first;
  if (c->first) c->first->prev = l; else c->last = l;
  c->first = l;
  ++e->contour_count;
  set_detail_changed(1);
  return l;
}

// Matters only when a one-member contour is closed. The point is matched by address, not by
// position.
void set_preferred_start_point(DetailPoint* p) { model2d().preferred_start = p; }

int contour_member_count(const Contour2D* c) {
  int n = 0;
  for (const ContourLink* l = c ? c->first : nullptr; l; l = l->next) ++n;
  return n;
}

// Returns 1 when x was linked, 0 when it fits neither end. The distances e and f go from the
// contour's start to x's start and end, g and h from its end to the same two points.
int add_contour_element(Contour2D* c, Element2D* x) {
  ModelState2D& m = model2d();
  if (!c || !x || x->type == kElemMarker || !x->start || !x->end) {
    m.prepended_last = 0;
    return 0;
  }
  const double tol = settings2d().tolerance;
  auto front = [&]() {
    if (!prepend_contour_link(c, x)) return 0;
    m.prepended_last = 1;
    return 1;
  };
  auto back = [&]() {
    if (!append_contour_link(c, x)) return 0;
    m.prepended_last = 0;
    return 1;
  };
  // 1. empty contour
  if (!c->start) {
    c->start = x->start;
    c->end = x->end;
    int r = front();
    // front() has just set the flag, but a first member counts as appended.
    m.prepended_last = 0;
    return r;
  }
  const double e = dist(c->start, x->start), f = dist(c->start, x->end);
  const double g = dist(c->end, x->start), h = dist(c->end, x->end);
  const int F = m.prepended_last;
  // 2. closing a contour of one member
  if (c->first && c->first == c->last && dist(c->start, c->end) > tol && dist(x->start, x->end) > tol &&
      ((e < tol && h < tol) || (f < tol && g < tol))) {
    // The closed contour begins and ends at one point. For a line (0,0)-(10,0) closed by an arc
    // from (10,0) to (0,0), that is (10,0), or (0,0) if that point is preferred; the arc comes
    // first either way.
    if (c->start == m.preferred_start) c->end = c->start; else c->start = c->end;
    return front();
  }
  // 3.
  if (e < tol && e <= f && (h > tol || (h < tol && F))) {
    // x touches with its start, so its far end becomes the new contour start. If x would also
    // close the contour, this is done only when the last member was prepended.
    c->start = x->end;
    return front();
  }
  const bool rule5 = f < tol && f <= e;
  if (!rule5) {  // 4.
    if (g < tol && h >= g) {
      c->end = x->end;
      return back();
    }
  } else {  // 5.
    if (g > tol) {
      c->start = x->start;
      return front();
    }
    if (g < tol) {
      if (F) {
        c->start = x->start;
        return front();
      }
      if (h >= g) {
        c->end = x->end;
        return back();
      }
    }
  }
  // 6.
  if (h < tol && g >= h) {
    // x lies against the contour's direction: its end touches, so its start becomes the new
    // contour end.
    c->end = x->start;
    return back();
  }
  m.prepended_last = 0;
  return 0;
}

// Returns 1 while a contour remains. A sole member makes it dissolve the contour and return 0,
// after which c must not be used.
int remove_contour_end(int at_end, Contour2D* c) {
  if (!c || !c->first) return 0;
  if (c->first == c->last) {
    dissolve_contour(c);
    return 0;
  }
  DisplayLock2D lock;
  const double tol = settings2d().tolerance;
  ContourLink* l = at_end ? c->last : c->first;
  ContourLink* neighbour = at_end ? l->prev : l->next;
  if (at_end) {
    c->last = neighbour;
    neighbour->next = nullptr;
  } else {
    c->first = neighbour;
    neighbour->prev = nullptr;
  }
  Element2D* removed = l->element;
  --removed->contour_count;
  removed->contour_colour = 0;
  free2d(l);
  DetailPoint* contour_end = at_end ? c->end : c->start;
  DetailPoint* junction = removed->start == contour_end ? removed->end : removed->start;
  Element2D* mem = neighbour->element;
  const double dx = mem->start->x - junction->x, dy = mem->start->y - junction->y;
  // Takes the neighbour's own point at the junction, not the removed element's. With (0,0)-(10,0)
  // left, the junction (10,0) is 10 away from its start, so its end is chosen.
  DetailPoint* new_end = dx * dx + dy * dy >= tol * tol ? mem->end : mem->start;
  if (at_end) c->end = new_end; else c->start = new_end;
  set_detail_changed(1);
  return 1;
}

// The elements survive as free ones on the working level. The contour must belong to the current
// detail, whose list it is unlinked from.
void dissolve_contour(Contour2D* c) {
  Detail* d = model2d().current;
  if (!c || !d) return;
  DisplayLock2D lock;
  unlink_contour(d, c);
  const int level = GetWorkingLevel();
  for (ContourLink* l = c->first; l;) {
    ContourLink* next = l->next;
    if (l->element) {
      --l->element->contour_count;
      l->element->contour_colour = 0;
      l->element->level = level;
    }
    free2d(l);
    l = next;
  }
  release_record(c->record);
  free2d(c);
  set_detail_changed(1);
}

// Unlike dissolve_contour, deletes the members too; each count is lowered before delete_element
// sees the element.
void delete_contour(Contour2D* c) {
  Detail* d = model2d().current;
  if (!c || !d) return;
  DisplayLock2D lock;
  unlink_contour(d, c);
  release_record(c->record);
  for (ContourLink* l = c->first; l;) {
    ContourLink* next = l->next;
    if (l->element) {
      --l->element->contour_count;
      delete_element(l->element);
    }
    free2d(l);
    l = next;
  }
  free2d(c);
  set_detail_changed(1);
}

int contour_has_element(const Contour2D* c, const Element2D* e) {
  for (const ContourLink* l = c ? c->first : nullptr; l; l = l->next)
    if (l->element == e) return 1;
  return 0;
}

int contour_member_direction(const Contour2D* c, const Element2D* e, int* direction) {
  if (!c || !c->first || !c->start || !c->end) return 0;
  const double tol = settings2d().tolerance;
  // A member closed in itself has no farther end to tell the direction by, so it counts as
  // forward.
  if (dist(c->start, c->end) <= tol && c->first->element == e && dist(e->start, e->end) <= tol) {
    *direction = 1;
    return 1;
  }
  const DetailPoint* junction = c->start;
  for (const ContourLink* l = c->first; l; l = l->next) {
    const Element2D* m = l->element;
    int dir;
    // The end farther from the junction is where the path leaves the member. From (0,0), a member
    // stored as (10,0)-(0,0) gives -1 and moves the junction to (10,0).
    if (dist(m->end, junction) >= dist(m->start, junction)) {
      dir = 1;
      junction = m->end;
    } else {
      dir = -1;
      junction = m->start;
    }
    if (m == e) {
      *direction = dir;
      return 1;
    }
  }
  return 0;
}

Contour2D* last_contour() {
  Detail* d = model2d().current;
  return d ? d->last_contour : nullptr;
}
