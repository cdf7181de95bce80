// Rebuilding a contour's member list after a corner element (a rounding
// arc or a chamfer line) has been put between two trimmed members: the
// corner element goes between the two kept parts and the cut-away parts
// between them leave the contour (and the drawing, when nothing else holds
// them).
#include <utility>
#include <vector>

#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace {

bool near(const DetailPoint* p, const DetailPoint* q) {
  return p && q && Hypot2D(p->x - q->x, p->y - q->y) < get_Zor_epsilon_2d();
}

// The member whose far end, walking from the contour's start, touches p.
ContourLink* member_reaching(const Contour2D* c, const DetailPoint* p, const DetailPoint* q) {
  const DetailPoint* walk = c->start;
  for (ContourLink* l = c->first; l && walk; l = l->next) {
    walk = member_far_end(l->element, walk);
    if (near(walk, p) || (q && near(walk, q))) return l;
  }
  return nullptr;
}

// The kept part next to the corner, looked up from the given element.
Element2D* kept_part(const Contour2D* c, Element2D* given, const Element2D* n) {
  const DetailPoint* end = (near(n->start, given->start) || near(n->start, given->end)) ? n->start : n->end;
  if (near(c->start, end) && c->first && c->first->element == given) return c->last->element;
  if (near(c->end, end) && c->last && c->last->element == given) return nullptr;
  ContourLink* l = member_reaching(c, end, nullptr);
  if (!l) return given;
  if (l->element != given) return l->element;
  return l->next ? l->next->element : nullptr;
}

// The new member sequence of the contour; false when there is none to make.
bool corner_sequence(const Contour2D* c, Element2D* a, Element2D* b, Element2D* n, std::vector<Element2D*>* seq) {
  const bool at_both_ends = (near(n->start, c->start) && near(n->end, c->end)) ||
                            (near(n->start, c->end) && near(n->end, c->start));
  if (at_both_ends) {
    // The corner closes the chain between its two free ends: every member
    // stays and the corner follows the last.
    for (const ContourLink* l = c->first; l; l = l->next) seq->push_back(l->element);
    seq->push_back(n);
    return true;
  }
  const ContourLink* found = member_reaching(c, n->start, n->end);
  if (!found) return false;
  auto kept = [&](const Element2D* e) { return e == a || e == b; };
  if (kept(found->element)) {
    const ContourLink* l = c->first;
    for (; l && !kept(l->element); l = l->next) seq->push_back(l->element);
    if (!l) return false;
    const Element2D* other = l->element == a ? b : a;
    seq->push_back(l->element);
    seq->push_back(n);
    for (l = l->next; l && l->element != other; l = l->next) {}
    for (; l; l = l->next) seq->push_back(l->element);
    return true;
  }
  // The contour starts inside the cut-away corner.
  seq->push_back(n);
  const ContourLink* l = found->next;
  if (!l) return true;
  seq->push_back(l->element);
  for (l = l->next; l; l = l->next) {
    seq->push_back(l->element);
    if (kept(l->element)) break;
  }
  return true;
}

void drop_links(Contour2D* t) {
  for (ContourLink* l = t->first; l;) {
    ContourLink* next = l->next;
    --l->element->contour_count;
    free2d(l);
    l = next;
  }
  t->first = t->last = nullptr;
}

// A new contour on the level of c holding the sequence, or null (nothing
// left behind) when it cannot be had whole.
Contour2D* contour_of(const Contour2D* c, const std::vector<Element2D*>& seq) {
  Contour2D* t = new_contour();
  if (!t) return nullptr;
  t->level = c->level;
  t->colour = c->colour;
  t->height = c->height;
  t->second = c->second;
  for (Element2D* e : seq) {
    if (!add_contour_element(t, e)) {
      drop_links(t);
      delete_contour(t);
      return nullptr;
    }
  }
  return t;
}

bool prepare(Contour2D* c, int flag_a, Element2D*& a, int flag_b, Element2D*& b, Element2D* n,
             std::vector<Element2D*>* seq) {
  if (drafting_edits2d().trim_mode == 2 || !n || !c || !b || !contour_has_element(c, b)) return false;
  if (!flag_a && a) a = kept_part(c, a, n);
  if (!flag_b && b) b = kept_part(c, b, n);
  return corner_sequence(c, a, b, n, seq);
}

}  // namespace

void rebuild_contour_around(Contour2D* c, int flag_a, Element2D* a, int flag_b, Element2D* b, Element2D* n) {
  std::vector<Element2D*> seq;
  if (!prepare(c, flag_a, a, flag_b, b, n, &seq)) return;
  Contour2D* t = contour_of(c, seq);
  if (!t) return;
  EraseContour2D(c);
  {
    DisplayLock2D lock;
    std::swap(c->first, t->first);
    std::swap(c->last, t->last);
    std::swap(c->start, t->start);
    std::swap(c->end, t->end);
    delete_contour(t);
  }
  DrawContour2D(c);
}

void rebuild_contours_around(int flag_a, Element2D* a, int flag_b, Element2D* b, Element2D* n) {
  Detail* d = current_detail();
  Contour2D* first_built = nullptr;
  for (Contour2D* c = d ? d->first_contour : nullptr; c && c != first_built;) {
    Contour2D* next = c->next;
    Element2D *ka = a, *kb = b;
    std::vector<Element2D*> seq;
    if (contour_has_element(c, a) && prepare(c, flag_a, ka, flag_b, kb, n, &seq)) {
      if (Contour2D* t = contour_of(c, seq)) {
        if (c->record) {
          hold_record(c->record);
          t->record = c->record;
        }
        if (!first_built) first_built = t;
        if (next == nullptr) next = t;
        EraseContour2D(c);
        delete_contour(c);
        DrawContour2D(t);
      }
    }
    c = next;
  }
}
