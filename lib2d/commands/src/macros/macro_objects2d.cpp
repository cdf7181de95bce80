// The object functions of the scripts: contours built member by member,
// copies and transformed copies of objects, the members of a contour, and
// the measures of one element (length, point at a length, direction,
// crossings with another, points along an arc).
#include <algorithm>
#include <cmath>

#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/copy2d.h"
#include "lib2d/macros2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/view2d.h"
#include "macro_args2d.h"

using namespace zor2d::macro;

namespace {

// Radians in one degree, the factor for script angles: 90 becomes about 1.5708.
constexpr double kDegree = 0.017453292519943;

// The record of a handle that must name an object: error 311 otherwise.
ObjectRef2D* object_ref(void** a, int k) {
  ObjectRef2D* r = ref_at(a, k);
  // Callers use the returned record without a check of their own, so they rely on ErrMes not
  // coming back here.
  if (!r || !r->object) ErrMes(kEmpty);
  return r;
}

// The cast is valid only for the element kind; contours, texts and dimensions give null, which
// each caller must test.
Element2D* element_of(const ObjectRef2D* r) {
  return r->kind == kKindElement ? static_cast<Element2D*>(r->object) : nullptr;
}

// The object copied through the current transform and drawn; the one it
// replaces erased and deleted, the record pointed at the copy.
void replace_by_copy(ObjectRef2D* r) {
  switch (r->kind) {
    case kKindElement: {
      auto* old = static_cast<Element2D*>(r->object);
      Element2D* copy = copy_element_transformed(old);
      // The copy is made before the old object is touched, so a failed copy leaves the drawing and
      // the record as they were.
      if (!copy) return;
      // Erasing needs the old element still alive, so it comes before the delete.
      EraseElement2D(old);
      delete_element(old);
      DrawElement2D(copy);
      r->object = copy;
      break;
    }
    case kKindContour: {
      auto* old = static_cast<Contour2D*>(r->object);
      Contour2D* copy = copy_contour(old);
      if (!copy) return;
      EraseContour2D(old);
      delete_contour(old);
      DrawContour2D(copy);
      r->object = copy;
      break;
    }
    case kKindText: {
      auto* old = static_cast<Text2D*>(r->object);
      Text2D* copy = copy_text(old);
      if (!copy) return;
      EraseText2D(old);
      delete_text(old);
      DrawText2D(copy);
      r->object = copy;
      break;
    }
    default: break;
  }
  // The sub-object belonged to the object just replaced, so the record must not keep pointing at
  // it.
  r->sub_object = nullptr;
}

// Shared tail of move, rotate, scale and mirror. The caller sets the transform first, the copy
// functions read it as shared state, and it is reset here so that later copies are not transformed
// as well.
int transformed(void** a) {
  replace_by_copy(object_ref(a, 0));
  set_transform_none();
  return 1;
}

// Status 1 and a false result when the handle names no element.
Element2D* element_or_status(void** a, int status) {
  Element2D* e = element_of(object_ref(a, 0));
  if (!e) int_at(a, status) = 1;
  return e;
}

}  // namespace

ZOR2D_MACRO_FN(create_contour) {
  // The handle starts without an object; add_elem_cont makes the contour when the first member
  // arrives. Until then object_ref rejects this handle as empty.
  ref_at(a, 0) = new_ref(kKindContour, nullptr);
  int_at(a, 1) = 1;
  return 1;
}

ZOR2D_MACRO_FN(add_elem_cont) {
  // The result is cleared first, so every early return below reports that nothing was added.
  int_at(a, 2) = 0;
  ObjectRef2D* c = ref_at(a, 0);
  ObjectRef2D* e = ref_at(a, 1);
  if (!c || !e) ErrMes(kEmpty);
  if (!e->object) return 0;
  if (c->kind != kKindContour) return 1;
  if (!c->object) {
    c->object = new_contour();
    if (!c->object) return 0;
  }
  auto* contour = static_cast<Contour2D*>(c->object);
  if (e->kind == kKindElement) {
    // The element's handle stays valid for the script after this, unlike that of a joined contour
    // below.
    int_at(a, 2) = add_contour_element(contour, static_cast<Element2D*>(e->object)) ? 1 : 0;
  } else if (e->kind == kKindContour && e->object != contour) {
    auto* other = static_cast<Contour2D*>(e->object);
    if (AppendContourToContour(contour, other)) {
      // After a successful append the other contour is dissolved, so its record is freed and the
      // script's variable set to null; otherwise the script would hold a handle to a contour that
      // is gone.
      dissolve_contour(other);
      free_ref(e);
      ref_at(a, 1) = nullptr;
      int_at(a, 2) = 1;
    }
  }
  return 1;
}

ZOR2D_MACRO_FN(dup_object) {
  ObjectRef2D* r = object_ref(a, 0);
  // The copy functions work through the current transform, so a move by (0, 0) gives a copy in the
  // same place.
  set_transform_move(0, 0);
  void* copy = nullptr;
  switch (r->kind) {
    case kKindElement:
      if (auto* e = copy_element_transformed(static_cast<Element2D*>(r->object))) DrawElement2D(e), copy = e;
      break;
    case kKindContour:
      if (auto* c = copy_contour(static_cast<Contour2D*>(r->object))) DrawContour2D(c), copy = c;
      break;
    case kKindText:
      if (auto* t = copy_text(static_cast<Text2D*>(r->object))) DrawText2D(t), copy = t;
      break;
    case kKindDimension:
      if (auto* d = copy_dimension(static_cast<Dimension2D*>(r->object))) DrawDimension2D(d), copy = d;
      break;
    default: break;
  }
  set_transform_none();
  // The second argument gets a record even when nothing was copied; its object is then null, and
  // functions that go through object_ref stop on it.
  ref_at(a, 1) = new_ref(r->kind, copy);
  return 1;
}

ZOR2D_MACRO_FN(move) {
  set_transform_move(real_at(a, 1), real_at(a, 2));
  return transformed(a);
}

ZOR2D_MACRO_FN(rotate) {
  // The script gives the angle in degrees, the transform takes radians.
  set_transform_rotate(real_at(a, 1), real_at(a, 2), real_at(a, 3) * kDegree);
  return transformed(a);
}

ZOR2D_MACRO_FN(scale) {
  set_transform_scale(real_at(a, 1), real_at(a, 2), real_at(a, 3));
  return transformed(a);
}

ZOR2D_MACRO_FN(mirror) {
  set_transform_mirror(real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4));
  return transformed(a);
}

ZOR2D_MACRO_FN(get_elements_from_contour) {
  const ObjectRef2D* r = ref_at(a, 0);
  if (!r) ErrMes(kWrongKind);
  if (!r->object) ErrMes(kEmpty);
  if (r->kind != kKindContour) ErrMes(kWrongKind);
  const auto* c = static_cast<const Contour2D*>(r->object);
  int n = 0;
  // The members are counted first, so that the array is sized once before it is filled.
  for (const ContourLink* l = c->first; l; l = l->next) ++n;
  ZslArray* handles = array_at(a, 1);
  ensure_size(handles, n, ZSL_HANDLE);
  int k = 0;
  for (const ContourLink* l = c->first; l; l = l->next, ++k) {
    handles->elements[k] = ZslValue{ZSL_HANDLE, {}};
    // Each new record points at the contour's own element, not at a copy, so a change made through
    // it reaches the contour.
    handles->elements[k].v.h = new_ref(kKindElement, l->element);
  }
  // The array may be longer than the contour, because ensure_size does not shrink it; the script
  // must go by this count.
  int_at(a, 2) = n;
  return 1;
}

ZOR2D_MACRO_FN(length_element) {
  const Element2D* e = element_or_status(a, 2);
  if (!e) return 0;
  real_at(a, 1) = contour_length(e);
  int_at(a, 2) = 0;
  return 1;
}

ZOR2D_MACRO_FN(point_on_element_by_length) {
  const Element2D* e = element_or_status(a, 5);
  if (!e) return 0;
  double x = 0, y = 0, t = 0;
  point_at_length(e, real_at(a, 1), &x, &y, &t);
  // The curve parameter is passed on for splines only; other element types report 0.
  real_at(a, 2) = x, real_at(a, 3) = y, real_at(a, 4) = e->type == kElemSpline ? t : 0;
  int_at(a, 5) = 0;
  return 1;
}

ZOR2D_MACRO_FN(diff_element) {
  const Element2D* e = element_or_status(a, 6);
  if (!e) return 0;
  // element_direction is given no point; it works from the nearest point set here, so this call
  // must come first.
  set_nearest_point(real_at(a, 1), real_at(a, 2), real_at(a, 3));
  double s = 0, c = 0;
  element_direction(e, &s, &c);
  real_at(a, 4) = s, real_at(a, 5) = c;
  int_at(a, 6) = 0;
  return 1;
}

// The crossings of two elements through the temporary points (not drawn),
// read back in order and erased.
ZOR2D_MACRO_FN(cross_points) {
  const ObjectRef2D* r1 = object_ref(a, 0);
  const ObjectRef2D* r2 = object_ref(a, 1);
  if (!element_of(r1) || !element_of(r2)) ErrMes(kWrongKind);
  // Points left from earlier work would be counted among the crossings, so the list is emptied
  // before the intersection.
  FreeTempPointsQuiet2D();
  SuppressTempPointDraw2D();
  IntersectElements2D(r1, r2);
  const int n = TempPointCount2D();
  // Arguments 2 to 5 are four parallel arrays: x, y and the two values of each point. Index i
  // means the same crossing in all four.
  for (int k = 2; k <= 5; ++k) ensure_size(array_at(a, k), n, ZSL_REAL);
  int i = 0;
  for (const TempPoint2D* p = FirstTempPoint2D(); p && i < n; p = NextTempPoint2D(const_cast<TempPoint2D*>(p)), ++i) {
    const double values[] = {p->x, p->y, p->value1, p->value2};
    for (int k = 0; k < 4; ++k) array_at(a, 2 + k)->elements[i] = ZslValue{ZSL_REAL, {values[k]}};
  }
  FreeTempPointsQuiet2D();
  int_at(a, 6) = n;
  // No crossing is not an error: the count is then 0 and the status still 0.
  int_at(a, 7) = 0;
  return 1;
}

ZOR2D_MACRO_FN(arc_appr_by_lines) {
  const ObjectRef2D* r = object_ref(a, 0);
  const Element2D* e = element_of(r);
  if (!e || e->type != kElemArc) ErrMes(kWrongKind);
  const ArcData2D& arc = e->geom.arc;
  // The arc is handed to the three-point row as if a script had called it: seven reals (start,
  // inner point, end, tolerance) in slots 0 to 6, then this call's arguments 1 to 4 in slots 7 to
  // 10. That makes the 11 arguments of ARC3P_APPR_BY_LINES, so a change to either signature must
  // be matched here.
  ZslPayload in[7] = {};
  const double v[] = {e->start->x, e->start->y, arc.inner_x, arc.inner_y, e->end->x, e->end->y, get_Zor_epsilon_2d()};
  void* args[11];
  for (int k = 0; k < 7; ++k) in[k].r = v[k], args[k] = &in[k];
  for (int k = 0; k < 4; ++k) args[7 + k] = a[1 + k];
  return zsl2d_arc3p_appr_by_lines(args);
}
