// Cutting elements at a point or lengthening them to it, alone or inside
// their contours, as records of the open undo step.
#include "lib2d/element_edits2d.h"

#include <cmath>

#include "lib2d/copy2d.h"
#include "lib2d/core_link.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/select2d.h"

namespace {

// Edits elements by replacing them: a free element, or the whole contour that holds it, is copied
// in place, the copy is cut or lengthened, and then the copy is recorded as created and the
// original as deleted. A split is tried first, and an end is moved to the point only when the
// split reports -1. The break, trim and fillet functions record into a step the caller has opened,
// while CornerElementPair2D opens and closes its own. MoveElementEnd2D and the SplitOrExtend
// functions record nothing and change the very element they are given.
double dist_sq(const DetailPoint* p, double x, double y) {
  return (p->x - x) * (p->x - x) + (p->y - y) * (p->y - y);
}


// The end of a free element the point lengthens: for a spline by its
// parameter, else the nearer end (the start when strictly nearer).
bool extend_at_start(const Element2D* e, double x, double y, double param) {
  if (e->type == kElemSpline) return param < e->geom.spline.first_param;
  return dist_sq(e->start, x, y) < dist_sq(e->end, x, y);
}

bool extendable(const Element2D* e) { return e->type == kElemLine || e->type == kElemArc || e->type == kElemSpline; }

// Splits the element at the point (a spline at the parameter); 1 cut, 0 at an end, -1 not cut.
int try_split(Element2D* e, double x, double y, double param, Element2D** part) {
  // The split function takes no spline parameter but reads it from this shared state, so it must
  // be stored just before the call. For a spline running from 0 to 3, a parameter of 1.5 gives
  // parts 0 to 1.5 and 1.5 to 3.
  if (e->type == kElemSpline) drafting_edits2d().spline_param = param;
  return split_element_at_point_ex(e, x, y, part);
}

Contour2D* copy_holding(Contour2D* c, Element2D* e, Element2D** member) {
  // The copy functions take their transform from state set beforehand; a move by zero puts the
  // copy exactly over the original.
  set_transform_move(0, 0);
  const ObjectRef2D r = copy_contour_find_element(c, e);
  *member = static_cast<Element2D*>(r.sub_object);
  return static_cast<Contour2D*>(r.object);
}

// A free element replaced by its edited copy in the open step; the copy
// and the second part, if any.
Element2D* break_free(Element2D* e, double x, double y, double param, int at_start, Element2D** copy_out) {
  set_transform_move(0, 0);
  Element2D* copy = copy_element_transformed(e);
  if (copy_out) *copy_out = copy;
  if (!copy) return nullptr;
  // A negative at_start leaves the choice of end to the point or parameter; 0 or 1 names the end,
  // which counts only if the element is lengthened and not cut.
  Element2D* part = at_start < 0 ? SplitOrExtendFree2D(copy, x, y, param) : SplitOrExtendEnd2D(copy, x, y, param, at_start);
  Undo_createE(copy);
  if (part) Undo_createE(part);
  Undo_deleteE(e);
  // Null means either that copying failed or that there is no second part; copy_out tells the two
  // apart.
  return part;
}

void break_member(Element2D* e, double x, double y, double param) {
  Contour2D* c = find_contour_of_element(e);
  if (!c) return;
  Element2D* member = nullptr;
  Contour2D* copy = copy_holding(c, e, &member);
  if (!copy) return;
  if (member) SplitOrExtendInContour2D(member, copy, x, y, param);
  Undo_createC(copy);
  Undo_deleteC(c);
}

void break_one(Element2D* e, double x, double y, double param, int at_start) {
  if (!e) return;
  // The named end is passed on for a free element only. A member's end is worked out from the
  // point, since an end joined to a neighbour must stay where it is.
  if (e->contour_count > 0) break_member(e, x, y, param);
  else break_free(e, x, y, param, at_start, nullptr);
}

// The contour holding both elements, or null.
Contour2D* shared_contour(const Element2D* a, const Element2D* b) {
  if (!a || !b || a->contour_count == 0 || b->contour_count == 0) return nullptr;
  // The search keeps its place outside this loop, as the next call is given only the element, so
  // no other contour search may run in between.
  for (Contour2D* c = find_contour_of_element(a); c; c = find_next_contour_of_element(a))
    if (contour_has_element(c, b)) return c;
  return nullptr;
}

// Both members cut inside one copy of their contour; the copy and the two
// member copies.
Contour2D* break_in_shared(Contour2D* c, Element2D* a, double x1, double y1, double p1, Element2D* b, double x2,
                           double y2, double p2, Element2D** ma, Element2D** mb) {
  set_transform_move(0, 0);
  // One copy takes both cuts, so the contour is replaced once and not once for each member.
  const ObjectRef2D r = copy_contour_map_elements(c, a, b, mb);
  Contour2D* copy = static_cast<Contour2D*>(r.object);
  *ma = static_cast<Element2D*>(r.sub_object);
  if (!copy) return nullptr;
  if (*ma) SplitOrExtendInContour2D(*ma, copy, x1, y1, p1);
  // The first cut leaves this member usable: a split keeps the old element as its start half and
  // links a new one in for the rest.
  if (*mb) SplitOrExtendInContour2D(*mb, copy, x2, y2, p2);
  Undo_createC(copy);
  Undo_deleteC(c);
  return copy;
}

// Distance from the pick point to a part with the aperture test.
double pick_distance(const Element2D* e, double x, double y) {
  set_locator2d(x, y);
  // The test reports through this shared field, so it is first set to a huge value that a real hit
  // will undercut.
  pick_state2d().nearest = 3.4028234663852886e38;
  element_hits_aperture(e, 1 | 2 | 4 | 8);
  return pick_state2d().nearest;
}

void trim_free(Element2D* e, double x, double y, double param, double px, double py) {
  Element2D* copy = nullptr;
  Element2D* part = break_free(e, x, y, param, -1, &copy);
  // Without a second part the element was lengthened or left as it was, and nothing is trimmed.
  // Otherwise the copy holds the start half and the part the end half. With distances 2 and 5 the
  // part is deleted; equal distances fail the strict test, and the copy is deleted.
  if (!part || !copy) return;
  // The farther part goes; on a tie the part on the end side.
  Undo_deleteE(pick_distance(copy, px, py) < pick_distance(part, px, py) ? part : copy);
}

void fillet_free(Element2D* e, double x, double y, double param, Element2D* arc) {
  Element2D* copy = nullptr;
  Element2D* part = break_free(e, x, y, param, -1, &copy);
  if (!part || !copy) return;
  // The split of the copy is the last one recorded.
  drop_piece_toward_undo(arc, x, y);
}

// The part of a cut member that meets the arc.
Element2D* part_at_arc(Element2D* member, Element2D* second, Element2D* arc) {
  // Direction 1 keeps the member itself. Direction 0 takes the new second part, or the member when
  // it was not cut. Other results mean that no part meets the arc.
  const int j = junction_direction(member, arc);
  if (j == 1) return member;
  if (j == 0) return second ? second : member;
  return nullptr;
}

}  // namespace

// Moves the start (or the end) of e to (x, y); a spline takes the
// parameter at that end.
void MoveElementEnd2D(Element2D* e, bool at_start, double x, double y, double param) {
  DetailPoint* old_point = at_start ? e->start : e->end;
  // The new point is had before anything changes, so a failure leaves the element as it was.
  DetailPoint* p = create_point(x, y);
  if (!p) return;
  EraseElement2D(e);
  {
    DisplayLock2D lock;
    if (e->type == kElemSpline) (at_start ? e->geom.spline.first_param : e->geom.spline.last_param) = param;
    (at_start ? e->start : e->end) = p;
  }
  // Contours are matched by the old point's address, so this comes before the element's hold on
  // that point is released.
  ReplaceContourEndPoint2D(e, old_point, p);
  DrawElement2D(e);
  release_point(old_point);
  set_detail_changed(1);
}

void ReplaceContourEndPoint2D(Element2D* e, DetailPoint* old_point, DetailPoint* new_point) {
  Detail* d = current_detail();
  if (!e || e->contour_count == 0 || !d) return;
  DisplayLock2D lock;
  for (Contour2D* c = d->first_contour; c; c = c->next) {
    // Start and end are tested separately, because a sole member is both first and last. Comparing
    // addresses also works for a member the contour runs through backwards.
    if (c->first && c->first->element == e && c->start == old_point) c->start = new_point;
    if (c->last && c->last->element == e && c->end == old_point) c->end = new_point;
  }
}

Element2D* SplitOrExtendFree2D(Element2D* e, double x, double y, double param) {
  if (!e) return nullptr;
  Element2D* part = nullptr;
  const int r = try_split(e, x, y, param, &part);
  // Take a line from (0,0) to (10,0). Point (4,0) cuts it and the piece from 4 to 10 is returned.
  // Point (10,0) gives 0 and changes nothing. Point (13,0) gives -1, and the squared distances 169
  // and 9 choose the end, which moves to 13.
  if (r != -1 || e->contour_count > 0 || !extendable(e)) return part;
  MoveElementEnd2D(e, extend_at_start(e, x, y, param), x, y, param);
  return nullptr;
}

Element2D* SplitOrExtendEnd2D(Element2D* e, double x, double y, double param, int at_start) {
  if (!e) return nullptr;
  Element2D* part = nullptr;
  const int r = try_split(e, x, y, param, &part);
  if (r != -1 || e->contour_count > 0 || !extendable(e)) return part;
  MoveElementEnd2D(e, at_start != 0, x, y, param);
  return nullptr;
}

Element2D* SplitOrExtendInContour2D(Element2D* member, Contour2D* c, double x, double y, double param) {
  if (!member || !c || !c->first) return nullptr;
  Element2D* part = nullptr;
  const int r = try_split(member, x, y, param, &part);
  if (r != -1 || !extendable(member)) return part;
  const bool first = c->first->element == member, last = c->last->element == member;
  // A member inside the chain is joined at both ends, so a point beyond it changes nothing.
  if (!first && !last) return nullptr;
  const bool at_start = extend_at_start(member, x, y, param);
  if (c->first != c->last) {
    // Only a free end of the chain may move.
    const DetailPoint* moving = at_start ? member->start : member->end;
    // Suppose the first of several members runs forward from (0,0) to (10,0). Point (12,0) would
    // move the joint at 10 and is refused, while (-2,0) moves the chain's open start.
    if (!((first && moving == c->start) || (last && moving == c->end))) return nullptr;
  }
  MoveElementEnd2D(member, at_start, x, y, param);
  return nullptr;
}

void BreakElementAt2D(Element2D* e, double x, double y, double param) { break_one(e, x, y, param, -1); }

void BreakElementEndAt2D(Element2D* e, double x, double y, double param, int at_start) {
  // The flag is reduced to 1 or 0, since a negative value would mean that the end is to be chosen
  // by distance.
  break_one(e, x, y, param, at_start ? 1 : 0);
}

void BreakElementPairAt2D(Element2D* a, double x1, double y1, double p1, Element2D* b, double x2, double y2,
                          double p2) {
  if (Contour2D* c = shared_contour(a, b)) {
    Element2D *ma = nullptr, *mb = nullptr;
    break_in_shared(c, a, x1, y1, p1, b, x2, y2, p2, &ma, &mb);
    return;
  }
  BreakElementAt2D(a, x1, y1, p1);
  BreakElementAt2D(b, x2, y2, p2);
}

void TrimElementPairAt2D(Element2D* a, double x1, double y1, double p1, Element2D* b, double x2, double y2,
                         double p2, double pick1_x, double pick1_y, double pick2_x, double pick2_y) {
  if (Contour2D* c = shared_contour(a, b)) {
    Element2D *ma = nullptr, *mb = nullptr;
    break_in_shared(c, a, x1, y1, p1, b, x2, y2, p2, &ma, &mb);
    return;
  }
  // Only a free element loses a part here. A contour member is cut or lengthened, and both its
  // pieces stay in the contour.
  if (a && a->contour_count == 0) trim_free(a, x1, y1, p1, pick1_x, pick1_y);
  else BreakElementAt2D(a, x1, y1, p1);
  if (b && b->contour_count == 0) trim_free(b, x2, y2, p2, pick2_x, pick2_y);
  else BreakElementAt2D(b, x2, y2, p2);
}

void FilletElementPairAt2D(Element2D* a, double x1, double y1, double p1, Element2D* b, double x2, double y2,
                           double p2, Element2D* arc) {
  if (Contour2D* c = shared_contour(a, b)) {
    Element2D *ma = nullptr, *mb = nullptr;
    set_transform_move(0, 0);
    const ObjectRef2D r = copy_contour_map_elements(c, a, b, &mb);
    Contour2D* copy = static_cast<Contour2D*>(r.object);
    ma = static_cast<Element2D*>(r.sub_object);
    if (!copy) return;
    Element2D* sa = ma ? SplitOrExtendInContour2D(ma, copy, x1, y1, p1) : nullptr;
    Element2D* sb = mb ? SplitOrExtendInContour2D(mb, copy, x2, y2, p2) : nullptr;
    Element2D* ka = ma ? part_at_arc(ma, sa, arc) : nullptr;
    Element2D* kb = mb ? part_at_arc(mb, sb, arc) : nullptr;
    // The arc is built in only when a part meeting it was found on both sides; otherwise the copy
    // is recorded with just the cuts. Recording comes last, when the copy has its final members.
    if (ka && kb) rebuild_contour_around(copy, 1, ka, 1, kb, arc);
    Undo_createC(copy);
    Undo_deleteC(c);
    return;
  }
  for (int i = 0; i < 2; ++i) {
    Element2D* e = i == 0 ? a : b;
    const double x = i == 0 ? x1 : x2, y = i == 0 ? y1 : y2, p = i == 0 ? p1 : p2;
    if (e && e->contour_count == 0) fillet_free(e, x, y, p, arc);
    else BreakElementAt2D(e, x, y, p);
  }
}

void CornerElementPair2D(int trim_mode, ObjectRef2D* first, ObjectRef2D* second) {
  ObjectRef2D* refs[2] = {first, second};
  for (ObjectRef2D* r : refs) {
    // A picked contour is narrowed to its member, because the intersection and the casts below
    // work on elements.
    if (r && r->kind == kKindContour && r->sub_object) {
      r->kind = kKindElement;
      r->object = r->sub_object;
    }
  }
  SuppressTempPointDraw2D();
  IntersectElements2D(first, second);
  double x = 0, y = 0, t1 = 0, t2 = 0;
  const int status = ChooseTempPoint2D(&x, &y, &t1, &t2);
  // The undo step is opened only once a point is chosen, so a corner without an intersection
  // leaves no empty step.
  if (status != 0 && TempPointCount2D() > 0) {
    auto* a = static_cast<Element2D*>(first->object);
    auto* b = static_cast<Element2D*>(second->object);
    Undo_beginStep();
    // Both elements share the point, but each has its own parameter there. Mode 2 keeps all
    // pieces; other modes use the pick positions to decide which part of a free element stays.
    if (trim_mode == 2) BreakElementPairAt2D(a, x, y, t1, b, x, y, t2);
    else TrimElementPairAt2D(a, x, y, t1, b, x, y, t2, first->x, first->y, second->x, second->y);
    Undo_closeStep();
  }
  EndCommand2D();
}
