// Picking in the current detail: every object test rejects by boxes first,
// then measures the object against the locator and lowers the nearest
// distance when it comes nearer. The walks stop once the distance is below
// 2^-23.
#include "lib2d/pick2d.h"
#include "lib2d/context2d.h"

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_layout2d.h"
#include "model/obj3d.h"

namespace {

// One threshold for lengths, direction vectors and spline parameters alike, so changing it shifts
// every one of those tests together.
constexpr double kEps = 1.1920929e-7;

PickState2D& st() { return pick_state2d(); }

// Level 0 and negative levels count as hidden without asking GetLevelState.
bool level_shown(int32_t level) { return level > 0 && GetLevelState(level) > 0; }
// Bit n of the mask admits colour n: a mask of 5 (binary 101) lets colours 0 and 2 through. The
// range test must come first, since shifting by a negative or too large count is undefined; it
// also makes every negative colour unpickable.
bool mask_allows(int32_t colour) {
  return colour >= 0 && colour < 16 && (st().colour_mask >> colour & 1) != 0;
}
// Elements that belong to at least one contour are judged by contour_colour, and picking does not
// look at their own level.
bool is_member(const Element2D* e) { return e->contour_count > 0; }

// A circle with a radius below the current distance is measured by its centre, a larger one by its
// outline. With centre (0,0), r = 5, nearest = 1 and the locator at (3.3,4.4), m is 5.5, so the
// distance becomes 0.5 and the nearest point (3,4).
void test_circle(double cx, double cy, double r) {
  const double d = st().nearest, lx = st().locator_x, ly = st().locator_y;
  if (r < d) {
    test_point_near(cx, cy);
    return;
  }
  if (lx + d < cx - r || lx - d > cx + r || ly + d < cy - r || ly - d > cy + r) return;
  const double m = Hypot2D(lx - cx, ly - cy);
  const double dist = std::fabs(m - r);
  // At the exact centre m is 0 and the direction to the outline is undefined, so the division
  // below must not be reached.
  if (dist < d && m > 0) {
    st().nearest = dist;
    st().nearest_x = cx + r * (lx - cx) / m, st().nearest_y = cy + r * (ly - cy) / m;
  }
}

// Node k sits at index 3k of the tables and span k uses entries 3k to 3k + 3. A spline parameter
// therefore splits into a whole part that picks the span and a fraction that runs along it.
// Nothing changes when there are fewer than two nodes or the tables cannot be made.
void test_spline(const SplineData2D& s) {
  if (s.node_count < 2) return;
  std::vector<double> x(3 * s.node_count), y(3 * s.node_count);
  if (!spline_tables(s, x.data(), y.data())) return;
  double lo = s.first_param, hi = s.last_param;
  if (hi > s.node_count - 1) hi = s.node_count - 1;
  double nd, fd, sn, sf;
  spline_nearest_farthest(&st().locator_x, &st().locator_y, x.data(), y.data(), &lo, &hi, &nd, &fd, &sn, &sf);
  if (nd < st().nearest) {
    int k = static_cast<int>(std::floor(sn));
    double u = sn - k;
    // The last node has no span of its own, so it is read as the end of the span before. With 4
    // nodes and sn = 3, k becomes 2 and u becomes 1, reading entries 6 to 9; k = 3 would read
    // entry 12 of a table that ends at 11.
    if (k >= s.node_count - 1) k = s.node_count - 2, u = 1.0;
    st().nearest = nd;
    st().nearest_x = bezier_value(u, x[3 * k], x[3 * k + 1], x[3 * k + 2], x[3 * k + 3]);
    st().nearest_y = bezier_value(u, y[3 * k], y[3 * k + 1], y[3 * k + 2], y[3 * k + 3]);
    // The parameter is kept beside the point because spline_direction takes its tangent there.
    st().nearest_t = sn;
  }
}

// The corners of the box a text stored from its last layout.
void text_box_corners(const Text2D* t, double cx[4], double cy[4]) {
  // Negative width or height turns the box to the other side of the anchor. The corners go round
  // the outline in order, which lets callers join corner i to (i + 1) % 4. With the anchor at
  // (0,0), L = 10, H = 2 and no angle or slant they are (0,0), (10,0), (10,2), (0,2).
  double L = t->laid_length;
  if (t->width < 0) L = -L;
  double ax = t->x, ay = t->y;
  zor2d::TextAnchorPoint(t, &ax, &ay);
  const double a = t->angle * 0.017453292519943295;
  // The rising side stands 90 degrees from the baseline less the slant, so a slant of 15 on level
  // text gives a side at 75 degrees.
  const double b = a - t->slant * 0.017453292519943295 + 1.5707963267948966;
  double H = t->high_extent;
  if (t->height < 0) H = -H;
  cx[0] = ax, cy[0] = ay;
  cx[1] = ax + L * std::cos(a), cy[1] = ay + L * std::sin(a);
  cx[2] = cx[1] + H * std::cos(b), cy[2] = cy[1] + H * std::sin(b);
  cx[3] = ax + H * std::cos(b), cy[3] = ay + H * std::sin(b);
}

// Where the search for the contours of an element stopped.
struct ContourSearch2D {
  Contour2D* last_found = nullptr;
};
// Returned by reference so callers can assign to it. It points at a contour of the detail's list,
// and find_next_contour_of_element reads its next field, so that contour must still exist when the
// search goes on.
Contour2D*& last_contour_found() { return session_context2d().parts.get<ContourSearch2D>().last_found; }

}  // namespace

// Clearing the search position as well makes find_next_contour_of_element return null until a new
// search is begun.
void reset_pick_state2d() {
  pick_state2d() = PickState2D{};
  last_contour_found() = nullptr;
}

// Turns the aperture from graph window units into drawing units through the ratio of the two
// widths. A window 200 wide shown on a width of 1000 with an aperture of 5 gives 1.0. The absolute
// value keeps the distance from going negative.
double pick_aperture_units() {
  const Detail* d = current_detail();
  const double world = d ? d->window[2] : settings2d().window[2];
  int width = 0;
  zor_get_graph_window(nullptr, nullptr, &width, nullptr, nullptr, nullptr);
  // Keeps the division below defined when no usable width is reported.
  if (width <= 0) width = 1;
  return std::fabs(world) / width * st().aperture;
}

// Returns 1 only when this element lowered st().nearest, so the caller must set the locator and a
// starting distance first. Flag 1 admits markers and circles, 2 lines, 4 arcs and 8 splines; 16
// and 32 concern contour members.
int element_hits_aperture(const Element2D* e, int flags) {
  const bool member = is_member(e);
  if (!member && !level_shown(e->level)) return 0;
  if (!mask_allows(member ? e->contour_colour : e->colour)) return 0;
  const double before = st().nearest;
  const int type_bit = e->type == kElemLine ? 2 : e->type == kElemArc ? 4 : e->type == kElemSpline ? 8 : 1;
  switch (e->type) {
    case kElemMarker:
      if (flags & 1) test_point_near(e->start->x, e->start->y);
      break;
    case kElemCircle:
      if (flags & 1) test_circle(e->start->x, e->start->y, e->geom.radius);
      break;
    default: {
      // Without 16 the type's own bit is needed, and members also need 32. With 16 any member
      // passes whatever its type, while a free element still needs its type bit. So 2 tests free
      // lines only, 34 all lines, 16 members only, and 47 every type with members included.
      const bool candidate = (flags & (type_bit | 16)) && ((flags & (16 | 32)) || !member) &&
                             (!(flags & 16) || (flags & type_bit) || member);
      if (!candidate) break;
      if (e->type == kElemLine) {
        test_segment_near(e->start->x, e->start->y, e->end->x, e->end->y);
      } else if (e->type == kElemArc) {
        const ArcData2D& a = e->geom.arc;
        test_arc_near(e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, a.cx, a.cy, a.r);
      } else if (e->type == kElemSpline) {
        test_spline(e->geom.spline);
      }
    }
  }
  return st().nearest < before ? 1 : 0;
}

// The starting distance is the aperture, so farther elements are not found. Each hit lowers the
// distance, which makes the last hit the nearest one; at equal distance the earlier element in the
// list stays.
Element2D* find_element_near(int flags) {
  const Detail* d = current_detail();
  if (!d) return nullptr;
  st().nearest = pick_aperture_units();
  Element2D* found = nullptr;
  for (Element2D* e = d->first_element; e; e = e->next) {
    if (e == st().skip) continue;
    if (is_member(e) && e->contour_colour < 0) continue;
    if (element_hits_aperture(e, flags)) found = e;
    if (st().nearest < kEps) break;
  }
  return found;
}

Element2D* pick_contour_member(const Contour2D* c) {
  const Detail* d = current_detail();
  // Starting from the window width instead of the aperture lets members far from the locator be
  // measured too. If none comes nearer, the answer is the first member with the contour's start as
  // nearest point, and null for a contour without members.
  st().nearest = d ? d->window[2] : settings2d().window[2];
  if (c->start) st().nearest_x = c->start->x, st().nearest_y = c->start->y;
  Element2D* best = c->first ? c->first->element : nullptr;
  double bx = st().nearest_x, by = st().nearest_y;
  for (const ContourLink* l = c->first; l; l = l->next) {
    if (element_hits_aperture(l->element, 47)) {
      best = l->element;
      bx = st().nearest_x, by = st().nearest_y;
    }
    if (st().nearest < kEps) break;
  }
  // Puts back the point that goes with the returned member, or the starting point when no member
  // was hit.
  st().nearest_x = bx, st().nearest_y = by;
  return best;
}

// The text's box is compared with a square of half side nearest around the locator, so the
// costlier character test runs only when a hit is possible.
int text_hits_aperture(const Text2D* t) {
  const double before = st().nearest, d = before;
  Box2D box;
  text_extents(&box, t);
  if (box.empty() || box.xmax < st().locator_x - d || box.xmin > st().locator_x + d ||
      box.ymax < st().locator_y - d || box.ymin > st().locator_y + d)
    return 0;
  if (!pick_text_characters(t)) {
    // A text whose font cannot be had is measured by its box outline.
    double cx[4], cy[4];
    text_box_corners(t, cx, cy);
    for (int i = 0; i < 4; ++i) test_segment_near(cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4]);
  }
  return st().nearest < before ? 1 : 0;
}

Text2D* find_text_near() {
  const Detail* d = current_detail();
  if (!d) return nullptr;
  st().nearest = pick_aperture_units();
  Text2D* found = nullptr;
  for (Text2D* t = d->first_text; t; t = t->next) {
    // A negative colour takes a text out of picking, as does a hidden level or a colour outside
    // the mask.
    if (t->colour < 0 || !mask_allows(t->colour) || !level_shown(t->level)) continue;
    if (text_hits_aperture(t)) found = t;
    if (st().nearest < kEps) break;
  }
  return found;
}

// Unlike plain text there is no rejection by box here: the characters are tried at once, and the
// extents are worked out only when that fails, to be measured as an outline.
int dimension_text_hits_aperture(const Text2D* block, double upper, double lower) {
  const double before = st().nearest;
  if (!pick_dimension_text_characters(block, upper, lower)) {
    Box2D box;
    dimension_text_extents(&box, block, upper, lower);
    if (!box.empty()) {
      const double xs[4] = {box.xmin, box.xmax, box.xmax, box.xmin};
      const double ys[4] = {box.ymin, box.ymin, box.ymax, box.ymax};
      for (int i = 0; i < 4; ++i) test_segment_near(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]);
    }
  }
  return st().nearest < before ? 1 : 0;
}

// The text's own result can be ignored, because the distance is compared with its value from
// before both the text and the lines. The indices in each case pair the points of pts that are
// joined by a line.
int dimension_hits_aperture(const Dimension2D* dim) {
  const double before = st().nearest;
  dimension_text_hits_aperture(&dim->text, dim->upper_dev, dim->lower_dev);
  const Point2D* p = dim->pts;
  auto seg = [&](int a, int b) { test_segment_near(p[a].x, p[a].y, p[b].x, p[b].y); };
  switch (dim->dim_kind) {
    case kDimAngular: {
      seg(0, 2), seg(1, 3), seg(3, 4);
      const double cx = dim->text.arc_cx, cy = dim->text.arc_cy;
      const double r = Hypot2D(p[2].x - cx, p[2].y - cy);
      // The arc test needs a point inside the arc: the middle of the chord from point 2 to point 3
      // is pushed out from the centre to radius r. With centre (0,0) and points (1,0) and (0,1),
      // the middle (0.5,0.5) becomes about (0.707,0.707). When the middle falls on the centre
      // there is no direction to push in, and the arc is left out.
      double mx = (p[2].x + p[3].x) / 2 - cx, my = (p[2].y + p[3].y) / 2 - cy;
      const double ml = Hypot2D(mx, my);
      if (ml > 0) {
        mx = cx + mx / ml * r, my = cy + my / ml * r;
        test_arc_near(p[2].x, p[2].y, mx, my, p[3].x, p[3].y, cx, cy, r);
      }
      break;
    }
    case kDimRadius:
    case kDimDiameter: seg(0, 1); break;
    case kDimAligned:
    case kDimVertical:
    case kDimHorizontal: seg(0, 2), seg(1, 3), seg(2, 3), seg(3, 4); break;
    default: break;
  }
  return st().nearest < before ? 1 : 0;
}

Dimension2D* find_dimension_near() {
  const Detail* d = current_detail();
  if (!d) return nullptr;
  st().nearest = pick_aperture_units();
  Dimension2D* found = nullptr;
  for (Dimension2D* m = d->first_dimension; m; m = m->next) {
    if (m->colour < 0 || !mask_allows(m->colour) || !level_shown(m->level)) continue;
    if (dimension_hits_aperture(m)) found = m;
    if (st().nearest < kEps) break;
  }
  return found;
}

namespace {
// The contour passed in is itself a candidate, so a search that goes on must pass the next one.
// Passing null gives null.
Contour2D* contour_of_element_from(Contour2D* c, const Element2D* e) {
  for (; c; c = c->next)
    if (c->colour >= 0 && level_shown(c->level) && contour_has_element(c, e)) return c;
  return nullptr;
}
}  // namespace

// Begins a search that find_next_contour_of_element carries on. There is one position per session,
// so a second search begun in between replaces the first.
Contour2D* find_contour_of_element(const Element2D* e) {
  const Detail* d = current_detail();
  last_contour_found() = d ? contour_of_element_from(d->first_contour, e) : nullptr;
  return last_contour_found();
}

Contour2D* find_next_contour_of_element(const Element2D* e) {
  // Once a search has run out the position is null, and further calls keep returning null until a
  // new search begins.
  if (!last_contour_found()) return nullptr;
  last_contour_found() = contour_of_element_from(last_contour_found()->next, e);
  return last_contour_found();
}

// Looks at the whole detail with no aperture limit and leaves the pick state alone. Distance is
// |dx| + |dy|, which can rank points differently from straight distance: seen from (0,0), the
// point (5,0) at 5 beats (3,3) at 6.
const DetailPoint* nearest_element_end_point(double x, double y) {
  const Detail* d = current_detail();
  if (!d) return nullptr;
  const DetailPoint* best = nullptr;
  double best_d = 0;
  auto consider = [&](const DetailPoint* p) {
    if (!p) return;
    const double m = std::fabs(p->x - x) + std::fabs(p->y - y);
    if (!best || m < best_d) best = p, best_d = m;
  };
  for (const Element2D* e = d->first_element; e; e = e->next) {
    // An element needs a colour of its own that is not negative; beyond that a member depends on
    // its contour colour and a free element on its level.
    if (e->colour < 0 || (is_member(e) ? e->contour_colour < 0 : !level_shown(e->level))) continue;
    consider(e->start);
    if (e->type != kElemMarker) consider(e->end);
  }
  return best;
}

void find_continuation_at_contour_end(ObjectRef2D* out, const Contour2D* c, const Element2D* end_member,
                                      int flag) {
  *out = ObjectRef2D{};
  const Detail* d = current_detail();
  // With a single member, first and last are the same element and would not tell which end is
  // meant, so the result stays empty.
  if (!d || !c->first || c->first == c->last) return;
  const bool is_first = c->first->element == end_member, is_last = c->last->element == end_member;
  if (!is_first && !is_last) return;
  const DetailPoint* at = is_last ? c->end : c->start;
  if (!at) return;
  // Comparing squares spares a root for each point tested.
  const double tol = get_Zor_epsilon_2d(), tol2 = tol * tol;
  auto near = [&](const DetailPoint* p) {
    return p && (p->x - at->x) * (p->x - at->x) + (p->y - at->y) * (p->y - at->y) < tol2;
  };
  Element2D* found = nullptr;
  int n = 0;
  for (Element2D* e = d->first_element; e; e = e->next) {
    // Only end_member itself is passed over, so another member of c that touches this end is
    // counted too.
    if (e == end_member || e->colour < 0 || e->contour_colour < 0 || !level_shown(e->level)) continue;
    if (near(e->start) || near(e->end)) {
      found = e;
      ++n;
    }
  }
  // The continuation must be unique: with two or more elements at the point the choice is open and
  // the result stays empty. An element with both ends there counts once.
  if (n != 1) return;
  if (flag && found->contour_count == 1) {
    // This call moves the session's contour search, so a caller in the middle of a
    // find_next_contour_of_element loop loses its place.
    Contour2D* owner = find_contour_of_element(found);
    // The whole contour is offered only when the found element is its first or last member; an
    // inner member falls through and is returned as a plain element.
    if (owner && level_shown(owner->level) &&
        ((owner->first && owner->first->element == found) || (owner->last && owner->last->element == found))) {
      out->kind = kKindContour;
      out->object = owner;
      out->sub_object = found;
      return;
    }
  }
  out->kind = kKindElement;
  out->object = found;
}

// ---- directions ----

void line_direction(double x1, double y1, double x2, double y2, double* s, double* c) {
  // Gives sine and cosine of the direction from the first point to the second: (0,0) to (3,4)
  // yields 0.8 and 0.6. Points closer than the threshold yield 0 and 0, which avoids a division by
  // a vanishing length.
  const double l = Hypot2D(x2 - x1, y2 - y1);
  if (l > kEps) {
    *s = (y2 - y1) / l, *c = (x2 - x1) / l;
  } else {
    *s = 0, *c = 0;
  }
}

// Takes the tangent at st().nearest_x and nearest_y, so a pick of this same arc must come first.
// The radius direction is turned by 90 degrees counterclockwise: at (1,0) on a unit circle about
// the origin that gives s = 1 and c = 0, straight up.
void arc_direction(const Element2D* e, double* s, double* c) {
  const ArcData2D& a = e->geom.arc;
  if (a.r <= 0) {
    *s = 0, *c = 0;
    return;
  }
  *s = (st().nearest_x - a.cx) / a.r;
  *c = -(st().nearest_y - a.cy) / a.r;
  const double turn = (a.inner_x - e->start->x) * (e->end->y - e->start->y) -
                      (a.inner_y - e->start->y) * (e->end->x - e->start->x);
  // (inner - start) x (end - start) < 0: the arc runs clockwise.
  if (turn < 0) *s = -*s, *c = -*c;
}

// Uses st().nearest_t, so it must have been set for this same spline, by a pick or by end_angle.
// The result stays 0 and 0 when no direction can be had.
void spline_direction(const SplineData2D& sp, double* s, double* c) {
  *s = 0, *c = 0;
  if (sp.node_count < 2) return;
  std::vector<double> x(3 * sp.node_count), y(3 * sp.node_count);
  if (!spline_tables(sp, x.data(), y.data())) return;
  double t = st().nearest_t;
  int k = static_cast<int>(std::floor(t));
  // Holds the span between the first and the last, so that the last node is read as the end of its
  // span and 3k + 3 stays inside the tables.
  if (k > sp.node_count - 2) k = sp.node_count - 2;
  if (k < 0) k = 0;
  double u = t - k;
  if (u < kEps) u = 0;
  if (u > 0.9999999) u = 1;
  auto derivative = [&](double v, double* dx, double* dy) {
    bezier_value_deriv(v, x[3 * k], x[3 * k + 1], x[3 * k + 2], x[3 * k + 3], dx);
    bezier_value_deriv(v, y[3 * k], y[3 * k + 1], y[3 * k + 2], y[3 * k + 3], dy);
  };
  double dx, dy;
  derivative(u, &dx, &dy);
  // The derivative vanishes where a control point coincides with its node. A small step to the
  // side finds a usable tangent: forward from u = 0, and backward from u = 1, where going forward
  // would leave the span.
  if (Hypot2D(dx, dy) < kEps) {
    const double tol = get_Zor_epsilon_2d();
    u = u + tol < 1 ? u + tol : u - tol;
    derivative(u, &dx, &dy);
  }
  const double l = Hypot2D(dx, dy);
  if (l < kEps) return;
  *s = dy / l, *c = dx / l;
}

// The direction comes back through s and c while the return value is 0 in each case. Markers and
// circles leave both untouched, so callers should set them beforehand.
int element_direction(const Element2D* e, double* s, double* c) {
  switch (e->type) {
    case kElemLine: line_direction(e->start->x, e->start->y, e->end->x, e->end->y, s, c); break;
    case kElemArc: arc_direction(e, s, c); break;
    case kElemSpline: spline_direction(e->geom.spline, s, c); break;
    default: break;
  }
  return 0;
}

namespace {
// Runs a pick of the element at its own end point to fill the nearest point that the direction
// functions read. This overwrites the locator and the pick distance, so an earlier pick result is
// gone afterwards.
double end_angle(const Element2D* e, const DetailPoint* at, bool reverse) {
  const Detail* d = current_detail();
  set_locator2d(at->x, at->y);
  st().nearest = d ? d->window[2] : settings2d().window[2];
  // The end is recognised by the point's address, not its coordinates. Setting the parameter
  // beforehand gives the right end even if the pick below does not update it.
  if (e->type == kElemSpline) st().nearest_t = at == e->start ? e->geom.spline.first_param : e->geom.spline.last_param;
  // The value 46 is 2 + 4 + 8 + 32: lines, arcs and splines, contour members included.
  element_hits_aperture(e, 46);
  double s = 0, c = 0;
  element_direction(e, &s, &c);
  if (reverse) s = -s, c = -c;
  // The angle lies between -180 and 180 degrees; s = 1 and c = 0 give 90, and the reversed
  // direction gives -90.
  return std::atan2(s, c) * 57.29577951308232;
}
}  // namespace

// Both angles point along the element from start to end, so a line from (0,0) to (1,1) gives 45 at
// either end.
void element_start_angle(const Element2D* e, double* degrees) { *degrees = end_angle(e, e->start, false); }
void element_end_angle(const Element2D* e, double* degrees) { *degrees = end_angle(e, e->end, false); }

void contour_start_angle(const Contour2D* c, double* degrees) {
  // Without members or a start point *degrees is not written, so the caller must give it a value
  // first.
  if (!c->first || !c->start) return;
  const Element2D* e = c->first->element;
  // A member may be stored against the contour's direction, and its tangent is then turned round.
  // A member that starts and ends on the same point is not treated as reversed.
  const bool reversed = e->end == c->start && e->start != c->start;
  *degrees = end_angle(e, c->start, reversed);
}

void contour_end_angle(const Contour2D* c, double* degrees) {
  if (!c->last || !c->end) return;
  const Element2D* e = c->last->element;
  // The mirror of the start case: here the member runs backward if the contour ends at the
  // member's start.
  const bool reversed = e->start == c->end && e->end != c->end;
  *degrees = end_angle(e, c->end, reversed);
}

// ---- extents ----

void extend_box_by_arc(Box2D* box, double sx, double sy, double ix, double iy, double ex, double ey,
                       double cx, double cy, double r) {
  // Besides its ends, an arc can reach an extreme only at the four axis points of its circle, and
  // it contains those on the inner point's side of the chord. For a half circle from (1,0) over
  // (0,1) to (-1,0), the point (0,1) is added and (0,-1) is not, giving y from 0 to 1.
  box->add(sx, sy);
  box->add(ex, ey);
  const double inner = side_of_chord(sx, sy, ex, ey, ix, iy);
  const double px[4] = {cx + r, cx - r, cx, cx}, py[4] = {cy, cy, cy + r, cy - r};
  for (int i = 0; i < 4; ++i) {
    const double s = side_of_chord(sx, sy, ex, ey, px[i], py[i]);
    if ((s > 0 && inner > 0) || (s < 0 && inner < 0)) box->add(px[i], py[i]);
  }
}

void spline_extents(Box2D* box, const Element2D* e) {
  const SplineData2D& s = e->geom.spline;
  if (s.last_param - s.first_param < kEps) return;
  double x1, y1, x2, y2, s1, s2;
  // Extreme points in x (tangent parallel to y) and in y (parallel to x).
  const double dirs[2][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}};
  for (const auto& d : dirs) {
    // The argument 1 begins the search and 0 carries it on with the same direction; each round
    // hands over up to two points, and 0 or less ends it.
    int n = spline_tangent_parallel_next(e, 1, d[0], d[1], d[2], d[3], &x1, &y1, &x2, &y2, &s1, &s2);
    while (n > 0) {
      box->add(x1, y1);
      if (n > 1) box->add(x2, y2);
      n = spline_tangent_parallel_next(e, 0, d[0], d[1], d[2], d[3], &x1, &y1, &x2, &y2, &s1, &s2);
    }
  }
  int i = 0;
  // Node i lies at parameter i, and the slack keeps a node sitting exactly on a range limit.
  for (const SplineNode2D* n = s.nodes; n; n = n->next, ++i)
    if (i >= s.first_param - kEps && i <= s.last_param + kEps) box->add(n->x, n->y);
}

// Adds to the box without clearing it. Text on an arc is enclosed by two arcs, at radius R and at
// R + H.
void text_extents(Box2D* box, const Text2D* t) {
  if (t->layout == 2 && t->arc_r > 0) {
    double ax = t->x, ay = t->y;
    zor2d::TextAnchorPoint(t, &ax, &ay);
    double L = t->width < 0 ? -t->laid_length : t->laid_length;
    double H = t->height < 0 ? -t->high_extent : t->high_extent;
    const double R = t->arc_r, cx = t->arc_cx, cy = t->arc_cy;
    // The text runs clockwise from the anchor's angle, arc length over radius giving the sweep: L
    // = 10 on R = 10 covers 1 radian. The middle angle supplies the inner point for the arc's box.
    const double f0 = std::atan2(ay - cy, ax - cx), f1 = f0 - L / R, fm = (f0 + f1) / 2;
    for (double rr : {R, R + H}) {
      // A negative height larger than the radius makes R + H negative, where no arc exists.
      if (rr <= 0) continue;
      extend_box_by_arc(box, cx + rr * std::cos(f0), cy + rr * std::sin(f0), cx + rr * std::cos(fm),
                        cy + rr * std::sin(fm), cx + rr * std::cos(f1), cy + rr * std::sin(f1), cx, cy, rr);
    }
    return;
  }
  double cx[4], cy[4];
  text_box_corners(t, cx, cy);
  for (int i = 0; i < 4; ++i) box->add(cx[i], cy[i]);
}

void dimension_text_extents(Box2D* box, const Text2D* block, double u, double l) {
  // Works on a copy, so the lengthened laid_length never reaches the dimension's own text.
  Text2D t = *block;
  const int len = t.string ? static_cast<int>(std::strlen(t.string)) : 0;
  char bu[64], bl[64];
  std::snprintf(bu, sizeof bu, "D%lg", u);
  std::snprintf(bl, sizeof bl, "D%lg", l);
  const int n = static_cast<int>(std::max(std::strlen(bu), std::strlen(bl)));
  double factor = 1;
  if (len > 0) {
    // Widens the box by the share of extra characters. For a text of 4 characters with 0.1 and
    // 0.2, both strings have 4 characters and the factor is 1 + 5 / 4 = 2.25. Equal values, or
    // only one above the threshold, add half as much: 1 + 5 / 8 = 1.625. An empty text keeps
    // factor 1, which avoids dividing by 0.
    if (u > kEps && l > kEps && std::fabs(u - l) > kEps)
      factor = 1 + (n + 1.0) / len;
    else if (u > kEps || l > kEps)
      factor = 1 + (n + 1.0) / (2.0 * len);
  }
  t.laid_length *= factor;
  text_extents(box, &t);
}

void dimension_extents(Box2D* box, const Dimension2D* d) {
  dimension_text_extents(box, &d->text, d->upper_dev, d->lower_dev);
  // The range test relies on the order of the dimension kinds in their enumeration; a kind
  // inserted between the two limits would also get four points.
  const int points = d->dim_kind >= kDimAligned && d->dim_kind <= kDimAngular ? 4 : 3;
  for (int i = 0; i < points; ++i) box->add(d->pts[i].x, d->pts[i].y);
}

void extend_box_by_picture(Box2D* box) {
  double x0, y0, x1, y1;
  // The hook is optional, and the box stays as it was when there is none or it reports no picture.
  if (text_layout_hooks().picture_box && text_layout_hooks().picture_box(&x0, &y0, &x1, &y1)) {
    box->add(x0, y0);
    box->add(x1, y1);
  }
}

// Calls visit for each visible entity with its points in plane coordinates, until visit returns
// false. The return value is 0 without a detail or without memory for the first buffers, and 1
// otherwise, also after an early stop.
int for_each_core_entity_in_plane(const std::function<bool(const CoreEntityInPlane2D&)>& visit) {
  const Detail* d = current_detail();
  if (!d) return 0;
  // The detail's plane: origin, normal, x axis; y = normal x x-axis.
  const double* o = d->plane;
  const double* n = d->plane + 3;
  const double* ax = d->plane + 6;
  // The cross product gives the second axis: normal (0,0,1) with x axis (1,0,0) yields (0,1,0).
  const double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2], n[0] * ax[1] - n[1] * ax[0]};
  std::vector<double> points, uv;
  try {
    points.resize(3 * 64);
    uv.resize(2 * 64);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (Obj3D* e = Obj3D_GetFirst(); e; e = Obj3D_GetNext(e)) {
    int kind = 0, count = 0, colour = 0, level = 0, visible = 0;
    if (!Obj3D_GetInfo(e, &kind, &count, &colour, &level, &visible)) continue;
    if (!visible || level <= 0 || GetLevelState(level) <= 0 || count <= 0) continue;
    try {
      // The buffers only grow and are reused, so the uv pointer is valid only during the visit; a
      // visitor that wants to keep the points must copy them.
      if (points.size() < 3 * static_cast<size_t>(count)) points.resize(3 * static_cast<size_t>(count));
      if (uv.size() < 2 * static_cast<size_t>(count)) uv.resize(2 * static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      break;
    }
    if (Obj3D_GetData(e, points.data()) != 1) continue;
    for (int i = 0; i < count; ++i) {
      const double* p = &points[3 * i];
      const double v[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
      // Dot products with the two axes drop the part along the normal. The results are true
      // lengths only if the plane's vectors have unit length.
      uv[2 * i] = v[0] * ax[0] + v[1] * ax[1] + v[2] * ax[2];
      uv[2 * i + 1] = v[0] * ay[0] + v[1] * ay[1] + v[2] * ay[2];
    }
    if (!visit(CoreEntityInPlane2D{kind, colour, count, uv.data()})) break;
  }
  return 1;
}

int core_entities_extents(Box2D* box) {
  // Returns 0 with the box untouched when 3D entities are not to count. A return of 1 does not
  // promise that anything was added.
  if (IsMode2D() == 2 || !settings2d().show3d) return 0;
  return for_each_core_entity_in_plane([box](const CoreEntityInPlane2D& e) {
    for (int i = 0; i < e.count; ++i) box->add(e.uv[2 * i], e.uv[2 * i + 1]);
    return true;
  });
}

// Returns 0 and leaves the four outputs unwritten when there is no detail or nothing visible to
// measure.
extern "C" int minmax_element(double* x, double* y, double* width, double* height) {
  const Detail* d = current_detail();
  if (!d) return 0;
  Box2D box;
  for (const Element2D* e = d->first_element; e; e = e->next) {
    // Contour members are judged here by their own colour and level, unlike in picking.
    if (e->colour < 0 || !level_shown(e->level)) continue;
    if (e->start) box.add(e->start->x, e->start->y);
    if (e->end) box.add(e->end->x, e->end->y);
    if (e->type == kElemArc) {
      const ArcData2D& a = e->geom.arc;
      extend_box_by_arc(&box, e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, a.cx, a.cy, a.r);
    } else if (e->type == kElemCircle) {
      box.add(e->start->x - e->geom.radius, e->start->y - e->geom.radius);
      box.add(e->start->x + e->geom.radius, e->start->y + e->geom.radius);
    } else if (e->type == kElemSpline) {
      const SplineData2D& s = e->geom.spline;
      int i = 0;
      const SplineNode2D* last = nullptr;
      for (const SplineNode2D* n = s.nodes; n; n = n->next, ++i) {
        // The in point belongs to the span before a node and the out point to the span after, so
        // each is added only when that neighbour is in range too. For parameters 1 to 3, node 1
        // gives itself and its out point, node 2 all three, and node 3 its in point and itself.
        if (i < s.first_param - kEps || i > s.last_param + kEps) continue;
        if (last) box.add(n->in_x, n->in_y);
        box.add(n->x, n->y);
        if (i + 1 <= s.last_param + kEps && n->next) box.add(n->out_x, n->out_y);
        last = n;
      }
    }
  }
  for (const Text2D* t = d->first_text; t; t = t->next)
    if (t->colour >= 0 && level_shown(t->level)) text_extents(&box, t);
  for (const Dimension2D* m = d->first_dimension; m; m = m->next)
    if (m->colour >= 0 && level_shown(m->level)) dimension_extents(&box, m);
  if (box.empty()) return 0;
  *x = box.xmin, *y = box.ymin;
  *width = box.xmax - box.xmin, *height = box.ymax - box.ymin;
  return 1;
}
