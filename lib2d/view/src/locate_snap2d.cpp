// Picking one object under the cursor, confirming and highlighting it, and
// the snapping of point input to element points, centres, midpoints, end
// points and crossings.
#include <cmath>

#include "lib2d/core_link.h"
#include "lib2d/context2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "base/input_wait.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/messages2d.h"

namespace {

// Finds the object nearest to the cursor, highlights it for confirmation, and moves a clicked
// point onto nearby geometry. The searches leave their distance and point in one shared pick
// state, so each result is read before the next search overwrites it. LocateObject2D weighs
// elements against texts and dimensions and may raise an element to its contour. The snap
// functions take cursor pixels and return 1 with the point replaced by drawing units, or 0 with it
// unchanged.
constexpr double kFar = 3.4028234663852886e38;
constexpr int kHighlight = 14;
constexpr int kConfirmQuestion = 74;
constexpr int kCrossKinds = 14;  // lines, arcs, splines

// One slot for the whole session: a second highlight before the first is taken off would overwrite
// the colour to be put back.
struct Popup2DColour {
  int32_t saved = 0;
};
Popup2DColour& popup() {
  return session_context2d().parts.get<Popup2DColour>();
}

bool colour_in(int32_t colour, int mask) { return colour >= 0 && colour < 16 && (mask >> colour & 1); }

// The colour field a highlight changes: a contour member's contour colour.
int32_t* shown_colour(const ObjectRef2D* r) {
  if (r->kind == kKindElement) {
    auto* e = static_cast<Element2D*>(r->object);
    if (e->contour_count > 0) return &e->contour_colour;
  }
  return object_fields2d(r->kind, r->object).colour;
}

// Cursor pixels to drawing units, the locator and a fresh pick state.
void start_at(double* x, double* y) {
  DeviceToWorld2D(x, y);
  set_locator2d(*x, *y);
  // Clears the point of an earlier search.
  set_nearest_point(0, 0, 0);
}

int snapped(double* x, double* y, double* z, double sx, double sy) {
  *x = sx, *y = sy;
  if (z) *z = 0;
  return 1;
}

// The arc length of an element from its start to t of its length.
bool point_at_half(const Element2D* e, double* x, double* y) {
  switch (e->type) {
    case kElemLine:
      *x = (e->start->x + e->end->x) / 2, *y = (e->start->y + e->end->y) / 2;
      return true;
    case kElemArc: {
      const ArcData2D& a = e->geom.arc;
      // Angles of the start, inner and end point about the centre; the inner point tells which way
      // round the arc runs.
      const double a0 = std::atan2(e->start->y - a.cy, e->start->x - a.cx);
      const double am = std::atan2(a.inner_y - a.cy, a.inner_x - a.cx);
      const double a1 = std::atan2(e->end->y - a.cy, e->end->x - a.cx);
      auto ccw = [](double from, double to) {
        // fmod keeps the sign of its argument, so a negative difference is lifted into the range
        // from 0 to a full turn.
        double d = std::fmod(to - from, 2 * M_PI);
        return d < 0 ? d + 2 * M_PI : d;
      };
      double span = ccw(a0, a1);
      // Start and end at the same angle mean a full circle, not an arc of no length.
      if (span < 1e-12) span = 2 * M_PI;
      // If the counter-clockwise way from start to end meets the inner point, the arc runs that
      // way. With start 0, end 90 and inner 45 degrees the middle is 45. With inner 180 the arc
      // runs clockwise over 270 degrees and the middle is -135.
      const bool counter = ccw(a0, am) <= span;
      const double mid = counter ? a0 + span / 2 : a0 - (2 * M_PI - span) / 2;
      *x = a.cx + a.r * std::cos(mid), *y = a.cy + a.r * std::sin(mid);
      return true;
    }
    case kElemSpline: {
      double t;
      ElementMidPoint2D(e, x, y, &t);
      return true;
    }
    default: return false;
  }
}

}  // namespace

extern "C" void DeviceToWorld2D(double* x, double* y) {
  // The pixels are copied as whole numbers before the call, so the same variables can take the
  // result; fractions are cut off.
  PixelToWorld2D(static_cast<int>(*x), static_cast<int>(*y), x, y);
}

extern "C" void request_locator_2D(double* x, double* y) {
  if (IsMode2D() != 0) DeviceToWorld2D(x, y);
}

extern "C" int SnapToGrid2D(double* x, double* y) {
  double sx = 0, sy = 0, snap = 0;
  // A step of zero or less is refused before it is used as a divisor.
  if (!GetGrid2D(&sx, &sy, &snap) || sx <= 0 || sy <= 0) return 0;
  const double gx = std::round(*x / sx) * sx, gy = std::round(*y / sy) * sy;
  // Both axes must lie within the share snap of a step. With a step of 10 and a snap of 0.3, 42
  // moves to 40, but 45 is 5 away from 50 and stays.
  if (std::fabs(gx - *x) > snap * sx || std::fabs(gy - *y) > snap * sy) return 0;
  *x = gx, *y = gy;
  return 1;
}

// Takes cursor pixels and returns 1 with ref filled, or -1. On -1 ref may already be partly
// written, so its contents count only after a 1.
int LocateObject2D(double x, double y, int pick_flags, int colour_mask, ObjectRef2D* ref) {
  set_pick_color_mask(colour_mask & 0xFFFF);
  start_at(&x, &y);
  // Opens the colour mask again on every return below.
  struct ResetMask {
    ~ResetMask() { set_pick_color_mask(-1); }
  } reset;
  // Only the low six flags concern elements, contours and members; texts and dimensions have their
  // own searches.
  Element2D* e = find_element_near(pick_flags & 0x3F);
  // Distance and point of the element are kept now, because the searches for texts and dimensions
  // overwrite both.
  const double d = e ? pick_state2d().nearest : kFar;
  double nx, ny, nt;
  get_nearest_point(&nx, &ny, &nt);
  if (pick_flags & kPickTexts2D) {
    Text2D* t = find_text_near();
    // A text has to be strictly nearer than the element. It is then returned at once, without a
    // comparison with the dimensions.
    if (t && pick_state2d().nearest < d) {
      get_nearest_point(&ref->x, &ref->y, &ref->t);
      ref->kind = kKindText, ref->object = t, ref->sub_object = t;
      return 1;
    }
  }
  if (pick_flags & kPickDimensions2D) {
    Dimension2D* m = find_dimension_near();
    if (m && pick_state2d().nearest < d) {
      get_nearest_point(&ref->x, &ref->y, &ref->t);
      ref->kind = kKindDimension, ref->object = m, ref->sub_object = m;
      return 1;
    }
  }
  if (!e) return -1;
  ref->kind = kKindElement, ref->object = e, ref->sub_object = e;
  if (pick_flags & kPickContours2D) {
    Contour2D* c = e->contour_count > 0 ? find_contour_of_element(e) : nullptr;
    // A contour in an unwanted colour is dropped, and the element found is offered instead unless
    // only contours were asked for.
    if (c && !colour_in(c->colour, colour_mask)) c = nullptr;
    if (c) {
      // A contour that fails the height filter ends the pick with nothing instead of falling back
      // to its member.
      if (!ContourPassesHeightFilter2D(c) || !c->first) return -1;
      ref->kind = kKindContour, ref->object = c;
    } else if ((pick_flags & 0xFF) == kPickContours2D) {
      return -1;
    }
  }
  ref->x = nx, ref->y = ny, ref->t = nt;
  return 1;
}

void HighlightObject2D(const ObjectRef2D* ref) {
  if (!ref || !ref->object) return;
  int32_t* c = shown_colour(ref);
  if (!c) return;
  // Has to be read before the field is changed, as UnhighlightObject2D knows the old colour only
  // from here.
  popup().saved = *c;
  {
    DisplayLock2D lock;
    *c = kHighlight;
  }
  draw_object2d(ref->kind, ref->object);
}

// Expects the object highlighted last, since the saved colour belongs to that one.
void UnhighlightObject2D(const ObjectRef2D* ref) {
  if (!ref || !ref->object) return;
  int32_t* c = shown_colour(ref);
  if (!c) return;
  {
    DisplayLock2D lock;
    *c = popup().saved;
  }
  draw_object2d(ref->kind, ref->object);
}

// 0 stands both for no object and for a refusal. The colour is back in place before the answer is
// returned.
extern "C" int zor_confirm_object(ObjectRef2D* ref) {
  if (!ref || !ref->object) return 0;
  HighlightObject2D(ref);
  const int answer = get_alternative_u2d(kConfirmQuestion, 0, 1, 1);
  UnhighlightObject2D(ref);
  return answer;
}

extern "C" int confirm_group_list(ObjectList2D** list) {
  if (!list || !*list) return 0;
  // Both passes use the same tests, so the nodes that are highlighted are also the ones restored.
  auto each = [&](bool show) {
    for (ObjectList2D* n = *list; n; n = n->next) {
      ObjectRef2D* r = n->ref;
      if (!r || !r->object) continue;
      if (r->kind == kKindElement && static_cast<Element2D*>(r->object)->contour_count > 0) continue;
      int32_t* c = object_fields2d(r->kind, r->object).colour;
      if (!c) continue;
      {
        DisplayLock2D lock;
        // Each node keeps its own old colour, as the single slot used by HighlightObject2D could
        // not serve a whole list.
        if (show) n->saved_colour = *c, *c = kHighlight;
        else *c = n->saved_colour;
      }
      draw_object2d(r->kind, r->object);
    }
  };
  each(true);
  const int answer = get_alternative_u2d(kConfirmQuestion, 0, 1, 1);
  each(false);
  return answer;
}

// ---- Snapping ----

extern "C" int zor_point_on_curve(double* x, double* y, double* z) {
  double wx = *x, wy = *y;
  start_at(&wx, &wy);
  // No aperture test follows, unlike in zor_center: the nearest element is taken at whatever
  // distance the search accepts.
  if (!find_element_near(31)) return 0;
  double nx, ny, nt;
  get_nearest_point(&nx, &ny, &nt);
  return snapped(x, y, z, nx, ny);
}

extern "C" int zor_center(double* x, double* y, double* z) {
  double wx = *x, wy = *y;
  start_at(&wx, &wy);
  const double aperture = pick_aperture_units();
  Element2D* e = find_element_near(31);
  if (!e || pick_state2d().nearest > aperture) return 0;
  // A free element has a centre here only if it is an arc; a member goes by the record of its
  // contour.
  if (e->contour_count == 0) {
    if (e->type != kElemArc) return 0;
    return snapped(x, y, z, e->geom.arc.cx, e->geom.arc.cy);
  }
  set_pick_color_mask(-1);
  Contour2D* c = find_contour_of_element(e);
  const AttachedRecord2D* r = c ? c->record : nullptr;
  // Only primitive records of types 1 to 4 give a centre; other contours do not snap.
  if (!r || r->record_kind != kRecPrimitive || r->type < 1 || r->type > 4) return 0;
  // The primitive record keeps the figure's centre in its first parameters.
  return snapped(x, y, z, r->d[0], r->d[1]);
}

extern "C" int zor_midlpoint(double* x, double* y, double* z) {
  double wx = *x, wy = *y;
  start_at(&wx, &wy);
  Element2D* e = find_element_near(31);
  if (!e || e->contour_count > 0) return 0;
  double mx, my;
  if (!point_at_half(e, &mx, &my)) return 0;
  return snapped(x, y, z, mx, my);
}

// The position is left as it was unless a candidate lies within the
// aperture: a snap that fails does not move the cursor's point.
extern "C" int zor_find_marker(double* x, double* y, double* z) {
  double wx = *x, wy = *y;
  DeviceToWorld2D(&wx, &wy);
  // The sum of both offsets, not the straight distance: with an aperture of 5, a point 3 across
  // and 3 up counts as 6 and is out of reach.
  auto dist = [&](double px, double py) { return std::fabs(px - wx) + std::fabs(py - wy); };
  const DetailPoint* p = nearest_element_end_point(wx, wy);
  const TempPoint2D* t = NearestTempPoint2D(wx, wy);
  const TempPoint2D* m = NearestMarkPoint2D(wx, wy);
  if (!p && !t && !m) return 0;
  // An absent candidate is put at kFar and so loses to a present one.
  const double dp = p ? dist(p->x, p->y) : kFar, dt = t ? dist(t->x, t->y) : kFar, dm = m ? dist(m->x, m->y) : kFar;
  double cx, cy, d;
  // On equal distances an element's end point goes before a temporary point, and that before a
  // mark. The last branch is reached only when the mark is the nearest, so m is not null there.
  if (p && dp <= dt && dp <= dm) cx = p->x, cy = p->y, d = dp;
  else if (t && dt <= dp && dt <= dm) cx = t->x, cy = t->y, d = dt;
  else cx = m->x, cy = m->y, d = dm;
  if (d > pick_aperture_units()) return 0;
  return snapped(x, y, z, cx, cy);
}

extern "C" int zor_cross_point(double* x, double* y, double* z) {
  const double aperture = pick_aperture_units();
  double wx = *x, wy = *y;
  DeviceToWorld2D(&wx, &wy);
  ObjectList2D* list = nullptr;
  SetMemberPicking2D(1);
  // Mode -5 takes the point in drawing units and collects elements only, so the casts below need
  // no test of the kind.
  make_group_list(-5, kCrossKinds, 0xFFFF, wx, wy, 0, 0, &list);
  SetMemberPicking2D(0);
  if (!list) return 0;
  bool found = false;
  double bx = 0, by = 0, bd = 0;
  const double tol = get_Zor_epsilon_2d();
  // The crossings are measured here and not put among the command's
  // temporary points, which stay as the command left them.
  for (ObjectList2D* a = list; a; a = a->next)
    for (ObjectList2D* b = a->next; b; b = b->next) {
      auto* ea = static_cast<Element2D*>(a->ref->object);
      auto* eb = static_cast<Element2D*>(b->ref->object);
      if (ea == eb) continue;
      ElementCrossings2D(ea, eb, [&](double px, double py) {
        for (const Element2D* e : {ea, eb}) {
          set_locator2d(px, py);
          // The limit is the drawing tolerance, not the cursor's aperture, and is set again for
          // each element: the crossing has to lie on both curves themselves.
          pick_state2d().nearest = tol;
          if (!element_hits_aperture(e, 46)) return;
        }
        const double d = std::hypot(px - wx, py - wy);
        // The first crossing has to lie within the aperture of the cursor; a later one replaces it
        // only if it is nearer.
        if ((!found && d < aperture) || (found && d < bd)) found = true, bx = px, by = py, bd = d;
      });
    }
  Undo_freeStep(&list);
  SetMemberPicking2D(1);
  if (!found) return 0;
  return snapped(x, y, z, bx, by);
}
