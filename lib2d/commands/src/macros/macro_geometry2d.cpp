// The geometry functions of the scripts: points, lines and arcs made in
// the current detail and drawn at once, removal, and questions about arcs
// and circles. Angles come in degrees and leave as radians.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lib2d/create2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/geometry2d.h"
#include "lib2d/macros2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "macro_args2d.h"

using namespace zor2d::macro;

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kPi = 3.14159265358979323846;
// Lower limit for input: create_arc_cr2a needs a radius above it, and arc3p_appr_by_lines a t of
// at least this much, which also keeps t from being zero or negative under the square root.
constexpr double kTiny = 1.1920929e-7;

// A created element into a new handle; made 1, or 0 with an empty object.
int element_result(void** a, int handle, int made, Element2D* e) {
  // A record is made even when e is null, so a script can hold a non-null handle with nothing
  // behind it. That is why the functions below test r->object as well as r.
  ref_at(a, handle) = new_ref(kKindElement, e);
  int_at(a, made) = e ? 1 : 0;
  return 1;
}

Element2D* arc_through(double x1, double y1, double x2, double y2, double x3, double y3) {
  double cx = 0, cy = 0, r = 0;
  int direction = 0, collinear = 0;
  dug(x1, y1, x2, y2, x3, y3, &cx, &cy, &r, &direction, &collinear);
  // Points on one line have no centre or radius to build from; the null travels through
  // element_result and reaches the script as made 0.
  if (collinear) return nullptr;
  return create_arc(x1, y1, x2, y2, x3, y3, cx, cy, r);
}

// Callers dereference the result with no test of their own, so they depend on ErrMes not returning
// for a null handle.
ObjectRef2D* checked_ref(void** a, int k) {
  ObjectRef2D* r = ref_at(a, k);
  if (!r) ErrMes(kEmpty);
  return r;
}

// Erased (when asked), deleted from the detail, the record freed and the
// variable emptied.
int remove_object(void** a, bool erase) {
  ObjectRef2D* r = checked_ref(a, 0);
  // A record whose object was never made is left as it is, and the variable keeps it.
  if (!r->object) return 0;
  switch (r->kind) {
    case kKindElement:
      // Erasing must come before deleting, since it still needs the object.
      if (erase) EraseElement2D(static_cast<Element2D*>(r->object));
      delete_element(static_cast<Element2D*>(r->object));
      break;
    case kKindContour:
      if (erase) EraseContour2D(static_cast<Contour2D*>(r->object));
      delete_contour(static_cast<Contour2D*>(r->object));
      break;
    case kKindText:
      if (erase) EraseText2D(static_cast<Text2D*>(r->object));
      delete_text(static_cast<Text2D*>(r->object));
      break;
    default:
      ref_at(a, 0) = nullptr;
      return 1;
  }
  free_ref(r);
  // With the variable emptied, a second removal through it ends in kEmpty instead of reaching the
  // freed record.
  ref_at(a, 0) = nullptr;
  return 1;
}

// Start and end angle of an arc from (xs, ys) through (xm, ym) to (xe, ye)
// about (cx, cy): the start angle turned by a full turn so that the angles
// run in the arc's direction.
void arc_angles(double xs, double ys, double xm, double ym, double xe, double ye, double cx, double cy, double* a0,
                double* a1) {
  *a0 = std::atan2(ys - cy, xs - cx);
  *a1 = std::atan2(ye - cy, xe - cx);
  // Cross product of start-to-middle and start-to-end: positive for a counter-clockwise arc,
  // negative for a clockwise one. atan2 alone cannot tell which way round the arc goes.
  const double d = (xm - xs) * (ye - ys) - (xe - xs) * (ym - ys);
  // Example: start at 90 degrees, middle at 180, end at -90 gives d > 0, so the start becomes -270
  // and the angles rise by 180 through the middle point. In the clockwise case below, -90 to 90
  // through 180 becomes 270 falling to 90.
  if (d > 0 && *a0 > *a1) *a0 -= 2 * kPi;
  if (d < 0 && *a1 > *a0) *a0 += 2 * kPi;
}

}  // namespace

ZOR2D_MACRO_FN(create_point) { return element_result(a, 2, 3, create_marker(real_at(a, 0), real_at(a, 1))); }

ZOR2D_MACRO_FN(create_line) {
  return element_result(a, 4, 5, create_line(real_at(a, 0), real_at(a, 1), real_at(a, 2), real_at(a, 3)));
}

ZOR2D_MACRO_FN(create_line_ar) {
  // The angle is measured from the x axis: from (0, 0) with 90 degrees and length 5 the line ends
  // at (0, 5).
  const double x = real_at(a, 0), y = real_at(a, 1), angle = real_at(a, 2) * kDegree, length = real_at(a, 3);
  return element_result(a, 4, 5, create_line(x, y, x + length * std::cos(angle), y + length * std::sin(angle)));
}

ZOR2D_MACRO_FN(create_arc_3p) {
  return element_result(
      a, 6, 7, arc_through(real_at(a, 0), real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5)));
}

ZOR2D_MACRO_FN(create_arc_cr2a) {
  const double cx = real_at(a, 0), cy = real_at(a, 1), r = real_at(a, 2);
  // The middle angle decides which way round the arc goes. 350 to 370 has its middle at 360 and is
  // a short arc; 350 to 10 has it at 180 and takes the long way.
  const double a1 = real_at(a, 3) * kDegree, a2 = real_at(a, 4) * kDegree, am = a1 + (a2 - a1) / 2;
  Element2D* e = nullptr;
  if (r > kTiny)
    e = create_arc(cx + r * std::cos(a1), cy + r * std::sin(a1), cx + r * std::cos(am), cy + r * std::sin(am),
                   cx + r * std::cos(a2), cy + r * std::sin(a2), cx, cy, r);
  ref_at(a, 5) = new_ref(kKindElement, e);
  int_at(a, 6) = e ? 0 : 1;  // this row reports a failure, not a success
  return 1;
}

ZOR2D_MACRO_FN(remove) { return remove_object(a, true); }
ZOR2D_MACRO_FN(rmvnerase) { return remove_object(a, false); }

ZOR2D_MACRO_FN(obj_type) {
  const ObjectRef2D* r = ref_at(a, 0);
  // A null handle ends quietly with 0 and no result written, while a record without an object
  // raises kEmpty.
  if (!r) return 0;
  if (!r->object) ErrMes(kEmpty);
  if (r->kind == kKindContour || r->kind == kKindText) {
    int_at(a, 1) = r->kind;
  } else if (r->kind == kKindElement) {
    // Indexed by the element's type. Arc and circle share the value 4, so a script cannot tell
    // them apart by this result.
    static const int kTypeBits[] = {1, 2, 4, 4, 8};  // point, line, arc, circle, spline
    const int type = static_cast<const Element2D*>(r->object)->type;
    // The range test guards the table; a type outside it leaves the script's variable unchanged.
    if (type >= 0 && type <= kElemSpline) int_at(a, 1) = kTypeBits[type];
  }
  return 1;
}

ZOR2D_MACRO_FN(obj_end_points) {
  const ObjectRef2D* r = ref_at(a, 0);
  if (!r) return 0;
  if (!r->object) ErrMes(kEmpty);
  const DetailPoint *s = nullptr, *e = nullptr;
  if (r->kind == kKindElement) {
    s = static_cast<const Element2D*>(r->object)->start;
    e = static_cast<const Element2D*>(r->object)->end;
  } else if (r->kind == kKindContour) {
    s = static_cast<const Contour2D*>(r->object)->start;
    e = static_cast<const Contour2D*>(r->object)->end;
  }
  // Texts and other kinds never set s, so they end here with the four results untouched.
  if (!s) return 0;
  // An object with a start but no end reports the start twice: a point at (3, 4) gives 3, 4, 3, 4.
  if (!e) e = s;
  real_at(a, 1) = s->x, real_at(a, 2) = s->y, real_at(a, 3) = e->x, real_at(a, 4) = e->y;
  return 1;
}

ZOR2D_MACRO_FN(arc3p_cr) {
  double cx = 0, cy = 0, r = 0;
  int direction = 0, collinear = 0;
  dug(real_at(a, 0), real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5), &cx, &cy, &r,
      &direction, &collinear);
  // On failure only the status is written; centre and radius keep their old values.
  if (collinear) {
    int_at(a, 9) = 1;
    return 1;
  }
  real_at(a, 6) = cx, real_at(a, 7) = cy, real_at(a, 8) = r;
  int_at(a, 9) = 0;
  return 1;
}

ZOR2D_MACRO_FN(arc_par) {
  const ObjectRef2D* r = checked_ref(a, 0);
  if (!r->object) ErrMes(kEmpty);
  const auto* e = static_cast<const Element2D*>(r->object);
  // The kind is tested first, so the cast pointer is read only when it really is an element.
  // Circles are refused too, with status 1.
  if (r->kind != kKindElement || e->type != kElemArc) {
    int_at(a, 6) = 1;
    return 1;
  }
  const ArcData2D& arc = e->geom.arc;
  double a0 = 0, a1 = 0;
  // The arc's stored inner point serves as the middle point. The resulting angles are radians,
  // rising for a counter-clockwise arc and falling for a clockwise one, and may lie outside -pi to
  // pi.
  arc_angles(e->start->x, e->start->y, arc.inner_x, arc.inner_y, e->end->x, e->end->y, arc.cx, arc.cy, &a0, &a1);
  real_at(a, 1) = arc.cx, real_at(a, 2) = arc.cy, real_at(a, 3) = arc.r, real_at(a, 4) = a0, real_at(a, 5) = a1;
  int_at(a, 6) = 0;
  return 1;
}

ZOR2D_MACRO_FN(arc3p_appr_by_lines) {
  const double x1 = real_at(a, 0), y1 = real_at(a, 1), x2 = real_at(a, 2), y2 = real_at(a, 3);
  const double x3 = real_at(a, 4), y3 = real_at(a, 5), t = real_at(a, 6);
  double cx = 0, cy = 0, r = 0;
  int direction = 0, collinear = 0;
  if (t >= kTiny) dug(x1, y1, x2, y2, x3, y3, &cx, &cy, &r, &direction, &collinear);
  if (t < kTiny || collinear) {
    int_at(a, 10) = 1;
    return 0;
  }
  const double length = arc_length(x1, y1, x2, y2, x3, y3, cx, cy, r);
  // n counts points, not pieces, and aims at a spacing of about sqrt(r * t). With r = 100, t = 1
  // and a half circle of length 314.16, the spacing is 10 and n = 32. At least 2 are needed,
  // because the angle step divides by n - 1.
  const int n = std::max(2, static_cast<int>(std::ceil(length / std::sqrt(r * t))));
  double a0 = 0, a1 = 0;
  arc_angles(x1, y1, x2, y2, x3, y3, cx, cy, &a0, &a1);
  // The arrays only ever grow, so they may hold more than n elements; the count in argument 9
  // tells the script how many belong to this arc.
  ensure_size(array_at(a, 7), n, ZSL_REAL);
  ensure_size(array_at(a, 8), n, ZSL_REAL);
  for (int i = 0; i < n; ++i) {
    // i = 0 gives a0 and i = n - 1 gives a1, so both ends of the arc are among the points.
    const double angle = a0 + i * (a1 - a0) / (n - 1);
    array_at(a, 7)->elements[i] = ZslValue{ZSL_REAL, {cx + r * std::cos(angle)}};
    array_at(a, 8)->elements[i] = ZslValue{ZSL_REAL, {cy + r * std::sin(angle)}};
  }
  int_at(a, 9) = n;
  int_at(a, 10) = 0;
  return 1;
}

ZOR2D_MACRO_FN(create_tmp_point) {
  AddTempPoint2D(real_at(a, 0), real_at(a, 1));
  return 1;
}

ZOR2D_MACRO_FN(remove_tmp_points) {
  (void)a;
  EndCommand2D();
  return 1;
}

namespace {

// The colour word of an element, contour or text (null for other kinds).
int32_t* colour_of(const ObjectRef2D* r) {
  // Returns the address of the colour inside the object, so display and hide can change it in
  // place. r->object must not be null.
  switch (r->kind) {
    case kKindElement: return &static_cast<Element2D*>(r->object)->colour;
    case kKindContour: return &static_cast<Contour2D*>(r->object)->colour;
    case kKindText: return &static_cast<Text2D*>(r->object)->colour;
    default: return nullptr;
  }
}

}  // namespace

// A hidden object (negative colour) is shown again and drawn.
ZOR2D_MACRO_FN(display) {
  const ObjectRef2D* r = ref_at(a, 0);
  if (!r || !r->object) return 0;
  int32_t* colour = colour_of(r);
  if (!colour) return 0;
  // The complement undoes itself and keeps colour 0 distinguishable: 5 is hidden as -6 and 0 as
  // -1. It is restored before drawing, so the object is drawn in its real colour.
  if (*colour < 0) *colour = ~*colour;
  if (r->kind == kKindElement) DrawElement2D(static_cast<Element2D*>(r->object));
  if (r->kind == kKindContour) DrawContour2D(static_cast<Contour2D*>(r->object));
  if (r->kind == kKindText) DrawText2D(static_cast<Text2D*>(r->object));
  return 1;
}

// A shown object is erased and hidden; a hidden one is left alone.
ZOR2D_MACRO_FN(hide) {
  const ObjectRef2D* r = ref_at(a, 0);
  if (!r || !r->object) return 0;
  int32_t* colour = colour_of(r);
  // Complementing an already hidden colour would make it visible again, hence the early return.
  if (!colour || *colour < 0) return 1;
  // Erasing comes before the colour is complemented, while the object still carries its visible
  // colour.
  if (r->kind == kKindElement) EraseElement2D(static_cast<Element2D*>(r->object));
  if (r->kind == kKindContour) EraseContour2D(static_cast<Contour2D*>(r->object));
  if (r->kind == kKindText) EraseText2D(static_cast<Text2D*>(r->object));
  *colour = ~*colour;
  return 1;
}
