// One gesture of the user turned into a list of object references: a
// click, a window, a line, all objects, or the elements near a point.
#include "lib2d/group_list2d.h"

#include <algorithm>
#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace {


// Collects the objects a gesture selects into a linked list of references. make_group_list turns
// the kinds into pick flags, notes mode and kinds in the session, brings the coordinates to
// drawing units where needed and hands over to one collect function per gesture. Those walk the
// chains of the current detail, apply the colour, level, type, height and circle filters, and add
// what passes through Collector. The height and circle filters and the last mode belong to the
// session context, so they keep their values from one call to the next.
struct LastSelection2D {
  int mode = 0, kinds = 0;
};
LastSelection2D& last() {
  return session_context2d().parts.get<LastSelection2D>();
}

// The range test keeps the shift within the 16 bits of the mask: colour 3 passes with mask 0x0008,
// colour 16 or -1 passes with none.
bool colour_ok(int32_t colour, int mask) { return colour >= 0 && colour < 16 && (mask >> colour & 1); }

// Lines, arcs and splines have a flag each; every other element type goes by flag 1.
bool type_ok(const Element2D* e, int flags) {
  switch (e->type) {
    case kElemLine: return flags & 2;
    case kElemArc: return flags & 4;
    case kElemSpline: return flags & 8;
    default: return flags & 1;
  }
}

// The colour, level and type filters of an element; members only with
// flag 0x20 (and never when members_allowed is false).
bool element_ok(const Element2D* e, int flags, int mask, bool members_allowed) {
  // The collectors read e->start after this test, so an element without a start point must be
  // turned away here.
  if (!e->start || e->level <= 0) return false;
  const bool member = e->contour_count > 0;
  if (member && (!members_allowed || !(flags & kPickMembers2D))) return false;
  if (!colour_ok(member ? e->contour_colour : e->colour, mask)) return false;
  // A contour member is not tested for a shown level; its own level only has to be positive.
  if (!member && !IsLevelShown2D(e->level)) return false;
  return type_ok(e, flags) && ElementPassesCircleFilter2D(e);
}

bool contour_ok(const Contour2D* c, int mask) {
  return colour_ok(c->colour, mask) && IsLevelShown2D(c->level) && ContourPassesHeightFilter2D(c) &&
         ContourPassesCircleFilter2D(c);
}

template <class T>
bool shown_ok(const T* o, int mask) {
  return colour_ok(o->colour, mask) && IsLevelShown2D(o->level);
}

// Builds the list, newest first; out of memory ends the collection with
// message 201 and what was collected.
struct Collector {
  // Head of the list so far. A new record is put in front of it, so the list stays whole if the
  // next record cannot be made.
  ObjectList2D* list = nullptr;
  // Once set, add refuses everything and the collecting loops stop at their next test.
  bool full = false;
  bool add(int32_t kind, void* object, void* sub, double x, double y, double t) {
    if (full) return false;
    ObjectList2D* n = Undo_newRecord(list);
    if (!n) {
      full = true;  // Undo_newRecord showed message 201
      return false;
    }
    *n->ref = ObjectRef2D{kind, object, sub, 0, x, y, t};
    list = n;
    return true;
  }
};

// The reference point is the middle of the first member; a contour without members gets a null
// sub-object and zeros.
void contour_reference(Collector& out, Contour2D* c) {
  Element2D* first = c->first ? c->first->element : nullptr;
  double x = 0, y = 0, t = 0;
  if (first) ElementMidPoint2D(first, &x, &y, &t);
  out.add(kKindContour, c, first, x, y, t);
}

void collect_window(Collector& out, const Detail* d, int mode, int flags, int mask, const Window2DBox& w) {
  for (Element2D* e = d->first_element; e && !out.full; e = e->next)
    if (element_ok(e, flags, mask, true) && ElementInWindow2D(w, e)) out.add(kKindElement, e, e, e->start->x, e->start->y, 0);
  // Mode -2 gathers elements only, whatever other kinds the flags name.
  if (mode == -2) return;
  if (flags & kPickContours2D)
    for (Contour2D* c = d->first_contour; c && !out.full; c = c->next)
      if (c->level > 0 && contour_ok(c, mask) && ContourInWindow2D(w, c)) contour_reference(out, c);
  if (flags & kPickTexts2D)
    for (Text2D* t = d->first_text; t && !out.full; t = t->next)
      if (t->level > 0 && shown_ok(t, mask) && TextInWindow2D(w, t)) out.add(kKindText, t, nullptr, 0, 0, 0);
  if (flags & kPickDimensions2D)
    for (Dimension2D* m = d->first_dimension; m && !out.full; m = m->next)
      if (m->level > 0 && shown_ok(m, mask) && DimensionInWindow2D(w, m)) out.add(kKindDimension, m, nullptr, 0, 0, 0);
}

// Contour members are never listed singly here: a crossed contour is listed once, with the member
// that was crossed as its sub-object.
void collect_fence(Collector& out, const Detail* d, int flags, int mask, double x1, double y1, double x2, double y2) {
  double x, y, t;
  for (Element2D* e = d->first_element; e && !out.full; e = e->next)
    if (element_ok(e, flags, mask, false) && ElementCrossesFence2D(x1, y1, x2, y2, e)) {
      // The crossing test leaves its point in the shared pick state, so it has to be read before
      // the next element is tested.
      get_nearest_point(&x, &y, &t);
      out.add(kKindElement, e, e, x, y, t);
    }
  if (flags & kPickContours2D)
    for (Contour2D* c = d->first_contour; c && !out.full; c = c->next) {
      if (c->level <= 0 || !colour_ok(c->colour, mask) || !IsLevelShown2D(c->level)) continue;
      Element2D* m = FindContourElementByEnds(x1, y1, x2, y2, c);
      if (!m || !ContourPassesHeightFilter2D(c) || !ContourPassesCircleFilter2D(c)) continue;
      get_nearest_point(&x, &y, &t);
      out.add(kKindContour, c, m, x, y, t);
    }
  if (flags & kPickTexts2D)
    for (Text2D* s = d->first_text; s && !out.full; s = s->next)
      if (s->level > 0 && shown_ok(s, mask) && TextCrossesFence2D(x1, y1, x2, y2, s)) out.add(kKindText, s, nullptr, 0, 0, 0);
  if (flags & kPickDimensions2D)
    for (Dimension2D* m = d->first_dimension; m && !out.full; m = m->next)
      if (m->level > 0 && shown_ok(m, mask) && DimensionCrossesFence2D(x1, y1, x2, y2, m))
        out.add(kKindDimension, m, nullptr, 0, 0, 0);
}

void collect_all(Collector& out, const Detail* d, int flags, int mask) {
  for (Element2D* e = d->first_element; e && !out.full; e = e->next)
    if (element_ok(e, flags, mask, false)) out.add(kKindElement, e, e, e->start->x, e->start->y, 0);
  if (flags & kPickContours2D)
    for (Contour2D* c = d->first_contour; c && !out.full; c = c->next)
      if (c->level > 0 && c->first && contour_ok(c, mask)) contour_reference(out, c);
  if (flags & kPickTexts2D)
    for (Text2D* t = d->first_text; t && !out.full; t = t->next)
      if (t->level > 0 && shown_ok(t, mask)) out.add(kKindText, t, nullptr, 0, 0, 0);
  if (flags & kPickDimensions2D)
    for (Dimension2D* m = d->first_dimension; m && !out.full; m = m->next)
      if (m->level > 0 && shown_ok(m, mask)) out.add(kKindDimension, m, nullptr, 0, 0, 0);
}

void collect_near(Collector& out, const Detail* d, int flags, int mask, double x, double y) {
  set_locator2d(x, y);
  const double aperture = pick_aperture_units();
  set_pick_color_mask(mask);
  for (Element2D* e = d->first_element; e && !out.full; e = e->next) {
    if (!element_ok(e, flags, mask, true)) continue;
    // Set afresh for each element: every element within the aperture is wanted, so a distance left
    // by an earlier one must not decide about the next.
    pick_state2d().nearest = aperture;
    if (element_hits_aperture(e, flags)) out.add(kKindElement, e, e, e->start->x, e->start->y, 0);
  }
  // The colour mask is shared by all picking, so it is opened to all colours again.
  set_pick_color_mask(-1);
}

}  // namespace

HeightFilter2D& height_filter2d() {
  return session_context2d().parts.get<HeightFilter2D>();
}

bool ContourPassesHeightFilter2D(const Contour2D* c) {
  const HeightFilter2D& f = height_filter2d();
  if (!f.on) return true;
  // While the filter is on, a contour without a primitive record is refused, as no height can be
  // compared for it.
  if (!c->record || c->record->record_kind != kRecPrimitive) return false;
  // The primitive record keeps the contour's height in its parameters.
  const double z = c->height;
  const double t = get_Zor_epsilon_2d();
  // Both tests include their limits and widen them by the tolerance: with a range of 10 to 20, a
  // height of 20 passes.
  return f.range ? (f.low - t <= z && z <= f.high + t) : std::fabs(z - f.height) <= t;
}

CircleFilter2D& circle_filter2d() {
  return session_context2d().parts.get<CircleFilter2D>();
}

bool CircleRadiusAccepted2D(double r) {
  const CircleFilter2D& f = circle_filter2d();
  const double t = get_Zor_epsilon_2d();
  // Kind 0 compares with the single radius, any other kind with the range from rmin to rmax,
  // limits included.
  return f.kind == 0 ? std::fabs(r - f.r) <= t : f.rmin - t <= r && r <= f.rmax + t;
}

// True for a closed contour made only of arcs about one centre. The centre and radius come from
// the first arc and are written only on success.
bool ContourCircle2D(const Contour2D* c, double* cx, double* cy, double* r) {
  if (!c->first || c->start != c->end) return false;
  const Element2D* a = c->first->element;
  if (a->type != kElemArc) return false;
  const double tol = get_Zor_epsilon_2d();
  for (const ContourLink* l = c->first; l; l = l->next) {
    const Element2D* e = l->element;
    if (e->type != kElemArc || std::hypot(e->geom.arc.cx - a->geom.arc.cx, e->geom.arc.cy - a->geom.arc.cy) > tol)
      return false;
  }
  *cx = a->geom.arc.cx, *cy = a->geom.arc.cy, *r = a->geom.arc.r;
  return true;
}

bool ContourPassesCircleFilter2D(const Contour2D* c) {
  // With the filter on, a contour that is no circle is refused, whereas
  // ElementPassesCircleFilter2D lets elements of other types through.
  if (!circle_filter2d().on) return true;
  double cx, cy, r;
  return ContourCircle2D(c, &cx, &cy, &r) && CircleRadiusAccepted2D(r);
}

bool ElementPassesCircleFilter2D(const Element2D* e) {
  if (!circle_filter2d().on || e->type != kElemCircle) return true;
  return CircleRadiusAccepted2D(e->geom.radius);
}

int PickFlagsFromKinds2D(int kinds) {
  // Bit i of kinds becomes map[i]. The value 0x20 is left out of the table because the member flag
  // comes from the session's member picking. Kinds 14 (bits 1, 2 and 3) give 2 + 4 + 8 = 14, and
  // 46 with member picking on.
  static const int map[7] = {1, 2, 4, 8, 0x10, 0x40, 0x80};
  int flags = 0;
  for (int i = 0; i < 7; ++i)
    if (kinds >> i & 1) flags |= map[i];
  // When contours are asked for, a member stands for its contour, so it is not offered as an
  // element too.
  if (!(flags & kPickContours2D) && MemberPicking2D()) flags |= kPickMembers2D;
  return flags;
}

// make_group_list calls this before it looks for a detail, so a call that collects nothing also
// changes the remembered mode.
void SetSelectionMode2D(int mode, int kinds) { last() = LastSelection2D{mode, kinds}; }
void GetSelectionMode2D(int* mode, int* kinds) {
  if (mode) *mode = last().mode;
  if (kinds) *kinds = last().kinds;
}

// Modes 1, 2, 3 and 5 take device pixels, -2 and -5 drawing units; mode 4 uses no coordinates.
// Mode 1 returns 0 when nothing is picked. The other modes return 1 even with an empty list, so
// callers have to test the list itself.
extern "C" int make_group_list(int mode, int kinds, int colour_mask, double x1, double y1, double x2, double y2,
                               ObjectList2D** list) {
  *list = nullptr;
  const int flags = PickFlagsFromKinds2D(kinds);
  SetSelectionMode2D(mode, kinds);
  const Detail* d = current_detail();
  if (!d) return mode == 1 ? 0 : 1;
  const int mask = colour_mask & 0xFFFF;
  Collector out;
  switch (mode) {
    case 1: {
      ObjectRef2D ref{};
      // The pixels go in unconverted, since LocateObject2D converts them itself.
      if (LocateObject2D(x1, y1, flags, mask, &ref) != 1) return 0;
      // The circle filter is applied to the one object found: if that fails, the click picks
      // nothing and no farther object is tried.
      if (ref.kind == kKindContour && !ContourPassesCircleFilter2D(static_cast<Contour2D*>(ref.object))) return 0;
      if (ref.kind == kKindElement && !ElementPassesCircleFilter2D(static_cast<Element2D*>(ref.object))) return 0;
      if (!out.add(ref.kind, ref.object, ref.sub_object, ref.x, ref.y, ref.t)) return 0;
      break;
    }
    case 2:
    case -2: {
      if (mode == 2) DeviceToWorld2D(&x1, &y1), DeviceToWorld2D(&x2, &y2);
      // The corners may come in any order: (5, 9) and (2, 3) give x from 2 to 5 and y from 3 to 9.
      const Window2DBox w{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
      collect_window(out, d, mode, flags, mask, w);
      break;
    }
    case 3:
      DeviceToWorld2D(&x1, &y1), DeviceToWorld2D(&x2, &y2);
      collect_fence(out, d, flags, mask, x1, y1, x2, y2);
      break;
    case 4: collect_all(out, d, flags, mask); break;
    case 5:
    case -5:
      if (mode == 5) DeviceToWorld2D(&x1, &y1);
      collect_near(out, d, flags, mask, x1, y1);
      break;
    default: break;
  }
  *list = out.list;
  return 1;
}

