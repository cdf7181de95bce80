/*
 * Implements a composite curve built from cubic Bezier pieces, whose list, parameter ranges and
 * cached length are held by giCompCurve. Segments handed to the append, insert and replace methods
 * first pass type_ok, which is why the static casts to giBezSeg elsewhere hold. While
 * default_param_ is set, piece i must cover exactly [i, i+1], so lookups truncate the parameter
 * instead of searching. Edits that break this numbering finish with make_default_param. The
 * smoothing methods move hull points of the stored pieces in place, so the cached length is reset
 * before they start.
 */
#include "kernel/gicombez.h"

#include <cmath>
#include <new>

#include "kernel/angle.h"
#include "kernel/giassert.h"
#include "kernel/xform3.h"

namespace {
constexpr const char* gi_assert_unit = "GICOMBEZ";
}

GI_IMPLEMENT_CLASS(giCompBez, giCompCurve)

giCompBez::giCompBez(const Vector3* points, int count) : default_param_(1) {
  GI_CHECK(points != nullptr && count > 0, "invalid argument | zero ptr");
  GI_CHECK(count >= 4, "invalid argument | few points");
  // Neighbouring spans share an end point, so n spans need 3n + 1 points: 4, 7, 10 and so on.
  GI_CHECK(count % 3 == 1, "invalid argument | not a spline");
  if (!points) return;
  // Only whole spans are read: a record of the wrong count never makes
  // the conversion read past its last point.
  for (int j = 0; 3 * j + 3 < count; ++j) {
    // With 7 points, j = 0 starts at point 0 and j = 1 at point 3; j = 2 would need point 9, so
    // the loop ends.
    giBezSeg s(points + 3 * j);
    // The qualified call skips the type and joint checks of the override, which hold here by
    // construction because consecutive spans read the same shared point.
    giCompCurve::append(s);
  }
}

giCompBez::~giCompBez() = default;

// seg gives null for an index out of range, and the callers here use the result untested, so i
// must name an existing piece.
giBezSeg* giCompBez::bez(int i) const {
  return static_cast<giBezSeg*>(gi_cast(GI_CLASS(giBezSeg), seg(i)));
}

int giCompBez::type_ok(const giCurve& curve) const {
  int ok = curve.is_kind_of(GI_CLASS(giBezSeg));
  GI_CHECK(ok, "type mismatch");
  return ok;
}

giCurve* giCompBez::clone() const {
  // The flag goes to the constructor and the pieces are copied with their own parameters, so the
  // clone has the same parametrization. The caller owns the result; a half-filled copy is deleted
  // and null returned.
  giCompBez* c = new (std::nothrow) giCompBez(default_param_);
  if (c && !copy_pieces_to(*c)) {
    delete c;
    return nullptr;
  }
  return c;
}

// In the default parametrization the index is the whole part of u. With 3 pieces, 1.7 gives 1 and
// the joint 2.0 gives 2, the later piece. Values outside the range are clamped, and -1 is returned
// for an empty curve alone.
int giCompBez::param2index(double u) const {
  if (!default_param_) return giCompCurve::param2index(u);
  GI_CHECK(!is_empty(), "empty curve");
  GI_CHECK(u >= the_u_start && u <= the_u_end, "invalid index");
  if (is_empty()) return -1;
  int n = num_segs();
  if (u < the_u_start) u = the_u_start;
  if (u > the_u_end) u = the_u_end;
  int i = static_cast<int>(u);
  // The end parameter has no piece starting at it: with 3 pieces u = 3.0 truncates to 3 and must
  // become 2.
  if (u == the_u_end) i = static_cast<int>(the_u_end) - 1;
  if (i >= n) i = n - 1;
  if (i < 0) i = 0;
  return i;
}

double giCompBez::piece_start(double u) const {
  if (!default_param_) return giCompCurve::piece_start(u);
  double s = std::trunc(u);
  // The curve end counts as part of the last piece: with 3 pieces, u = 1.4 gives 1 and u = 3 gives
  // 2 rather than 3.
  if (s == the_u_end) s -= 1.0;
  GI_CHECK(the_u_start <= s && s < the_u_end, "defect");
  return s;
}

double giCompBez::piece_end(double u) const {
  if (!default_param_) return giCompCurve::piece_end(u);
  double s = std::trunc(u) + 1.0;
  // Mirrors piece_start: with 3 pieces u = 1.4 gives 2 and the joint 2 gives 3, but u = 3 would
  // give 4 and is pulled back to 3.
  if (s > the_u_end) s -= 1.0;
  GI_CHECK(the_u_start < s && s <= the_u_end, "defect");
  return s;
}

int giCompBez::append(const giCurve& curve, double t0, double t1) {
  if (!type_ok(curve)) return 0;
  GI_CHECK(t0 < t1, "invalid parameters");
  if (!is_empty()) GI_CHECK(t0 == the_u_end, "ends don't match");
  // A piece from 2 to 3 fits the default numbering; one from 2 to 2.5 would make the truncating
  // lookup pick wrong pieces later.
  if (default_param_) GI_CHECK(t0 == std::trunc(t0) && t1 - t0 == 1.0, "parametrization not default");
  return giCompCurve::append(curve, t0, t1);
}

int giCompBez::append(const giCurve& curve) {
  if (!type_ok(curve)) return 0;
  if (!is_empty()) {
    const giBezSeg& b = static_cast<const giBezSeg&>(curve);
    Vector3 end = value(the_u_end);
    // The joint must match exactly, with no tolerance, since is_continuous also compares joint
    // coordinates for equality.
    GI_CHECK(b.is_valid() && (end - b.hull(0)).length() == 0.0, "discontinuity");
  }
  return giCompCurve::append(curve);
}

int giCompBez::insert(int i, const giCurve& curve, double t0, double t1) {
  if (!type_ok(curve)) return 0;
  // The default numbering is not checked here, because replace and split insert pieces at
  // fractional parameters and renumber afterwards. Any other caller has to do the same while the
  // default parametrization is on.
  return giCompCurve::insert(i, curve, t0, t1);
}

// Cuts [u0, u1] out of the segment and appends the cut as a whole segment. The new piece therefore
// takes the parameter length of the cut segment's own range, not u1 - u0.
int giCompBez::append_sub_segment(const giCurve& curve, double u0, double u1) {
  if (!type_ok(curve)) return 0;
  const giBezSeg& b = static_cast<const giBezSeg&>(curve);
  GI_CHECK(b.is_valid(), "invalid bezie");
  GI_CHECK(0.0 <= u0 && u0 < u1, "invalid u0");
  GI_CHECK(u1 <= 1.0, "invalid u1");
  if (!b.is_valid()) return 0;
  giBezSeg part;
  b.sub_segment(part, u0, u1);
  return append(part);
}

// Puts the segment in place of the stretch [t0, t1], keeping the uncovered parts of the pieces at
// both ends. Take pieces [0,1], [1,2], [2,3] with t0 = 0.5 and t1 = 2.5: the left rest [0,0.5],
// the new piece [0.5,2.5] and the right rest [2.5,3] go in front of the three old pieces, which
// are then removed. The segment must start and end exactly on the curve.
void giCompBez::replace(const giCurve& curve, double t0, double t1) {
  if (!type_ok(curve)) return;
  const giBezSeg& b = static_cast<const giBezSeg&>(curve);
  GI_CHECK(is_continuous(1), "not continuous");
  GI_CHECK(the_u_start <= t0 && t0 < t1, "invalid t0");
  GI_CHECK(t1 <= the_u_end, "invalid t1");
  GI_CHECK(b.is_valid(), "invalid seg");
  if (!b.is_valid() || is_empty() || !(the_u_start <= t0 && t0 < t1 && t1 <= the_u_end)) return;
  GI_CHECK((value(t0) - b.hull(0)).length() == 0.0, "start points don't coincide");
  GI_CHECK((value(t1) - b.hull(3)).length() == 0.0, "end points don't coincide");
  // At an interior joint param2index returns the piece after t1, which must stay; at the curve end
  // it returns the last piece, which must go. This adds that one piece to the removal range.
  int at_end = t1 == the_u_end ? 1 : 0;
  // Both indexes are looked up before the first insert, because fractional ranges would defeat the
  // truncating lookup. From here on they are shifted by hand.
  int i0 = param2index(t0), i1 = param2index(t1);
  const CompCurveSeg* a = piece(i0);
  GI_CHECK(a->t1() > t0, "param2index - bugger!");
  double a_t0 = a->t0();
  // Part of the first piece lies before t0 and is saved as its own piece. When t0 falls on a joint
  // there is nothing to save.
  if (a_t0 < t0) {
    giBezSeg left;
    static_cast<const giBezSeg*>(a->curve())->sub_segment(left, 0.0, a->to_local(t0));
    insert(i0, left, a_t0, t0);
    ++i0;
    // The old pieces have all moved one place back, so the index of the last one follows.
    ++i1;
  }
  insert(i0, b, t0, t1);
  int k = i0 + 1;
  // The segment just inserted pushed the piece that holds t1 from i1 to i1 + 1.
  const CompCurveSeg* last = piece(i1 + 1);
  if (last && last->t0() < t1 && t1 < last->t1()) {
    giBezSeg right;
    static_cast<const giBezSeg*>(last->curve())->sub_segment(right, last->to_local(t1), 1.0);
    insert(k, right, t1, last->t1());
    ++k;
    // Two pieces now stand in front of the old ones, the new segment and the right rest, and the
    // partly covered piece itself has to be removed too. In the example above i1 goes from 3 to 5,
    // the last old piece.
    i1 += 2;
  }
  // The new pieces stand in front of the old ones they cover, so the
  // parameters stayed contiguous while they went in.
  for (int i = i1 + at_end; i >= k; --i) remove(i);
  GI_CHECK(is_continuous(1), "not continuous");
  // The default numbering gives each piece length 1, so parameters behind the replaced stretch may
  // change and callers must not keep old ones.
  if (default_param_) make_default_param();
}

// Cuts the piece holding t in two without changing the shape; a t on a joint or at the curve end
// leaves the curve alone. In the default parametrization, split(1.5) on three pieces gives four,
// and the cut point then has parameter 2.
void giCompBez::split(double t) {
  GI_CHECK(is_continuous(1), "not continuous");
  GI_CHECK(the_u_start <= t && t <= the_u_end, "invalid t");
  if (is_empty() || !(the_u_start <= t && t <= the_u_end)) return;
  int i = param2index(t);
  const CompCurveSeg* p = piece(i);
  GI_CHECK(p->t1() > t, "param2index - bugger!");
  if (p->t0() == t || !(p->t1() > t)) return;
  double s = p->to_local(t);
  double a = p->t0(), b = p->t1();
  giBezSeg left, right;
  const giBezSeg* old = static_cast<const giBezSeg*>(p->curve());
  // Both halves are computed before the list changes, because removing the old piece deletes the
  // curve they are read from.
  old->sub_segment(left, 0.0, s);
  old->sub_segment(right, s, 1.0);
  insert(i, left, a, t);
  insert(i + 1, right, t, b);
  // The two halves went in at i and i + 1, which moved the old piece to i + 2.
  remove(i + 2);
  GI_CHECK(is_continuous(1), "not continuous");
  if (default_param_) make_default_param();
}

// Renumbers the pieces so that piece i covers [i, i+1]: [0,1], [1,1.5], [1.5,2] become [0,1],
// [1,2], [2,3]. Shapes stay as they are, but parameters obtained earlier may now point elsewhere.
void giCompBez::make_default_param() {
  GI_CHECK(is_continuous(1), "not continuous");
  default_param_ = 1;
  double e = the_u_start;
  int i = 0;
  for (auto* n = pieces_.first_node(); n; n = n->next, ++i) {
    CompCurveSeg* p = n->item;
    GI_CHECK(p->t0() == e, "parametric discontinuity");
    GI_CHECK(p->t1() > p->t0(), "parametric order violation");
    // The old end is read before set_params overwrites it; the next piece is checked against the
    // old numbering.
    e = p->t1();
    p->set_params(i, i + 1.0);
  }
  GI_CHECK(e == the_u_end, "parametric discontinuity");
  the_u_start = 0.0;
  the_u_end = num_segs();
}

// Leaves the present parameters as they are and only lifts the unit-length rule, so later appends
// may use any range and lookups go back to the search in giCompCurve.
void giCompBez::release_default_param() {
  if (!is_empty()) GI_CHECK(is_continuous(1), "not continuous");
  default_param_ = 0;
}

int giCompBez::has_short_piece(double min_len) const {
  GI_CHECK(!is_empty(), "invalid compbez");
  for (auto* n = pieces_.first_node(); n; n = n->next)
    if (static_cast<const giBezSeg*>(n->item->curve())->hull_length() <= min_len) return 1;
  return 0;
}

// Merges short pieces into a neighbour by moving that neighbour's end hull point and stretching
// its range over the gap. The first piece hands its start to the second; later ones hand their end
// to the piece before. At least one piece remains, since the loop never removes index 0.
void giCompBez::remove_short_pieces(double min_len) {
  GI_CHECK(!is_empty(), "invalid compbez");
  if (num_segs() < 2) return;
  reset_length();
  auto is_short = [min_len](const CompCurveSeg* p) {
    return static_cast<const giBezSeg*>(p->curve())->hull_length() <= min_len;
  };
  if (is_short(piece(0))) {
    CompCurveSeg* p0 = piece(0);
    CompCurveSeg* p1 = piece(1);
    Vector3 start = static_cast<giBezSeg*>(p0->curve())->hull(0);
    static_cast<giBezSeg*>(p1->curve())->set_hull(0, start);
    // The range is widened before the removal because remove takes the_u_start from the piece that
    // becomes first.
    p1->set_params(p0->t0(), p1->t1());
    remove(0);
  }
  // kept is the index just before i at every step. After a removal i stays put, because the next
  // piece has moved into its place.
  int kept = 0;
  for (int i = 1; i < num_segs();) {
    CompCurveSeg* p = piece(i);
    if (is_short(p)) {
      CompCurveSeg* prev = piece(kept);
      static_cast<giBezSeg*>(prev->curve())->set_hull(3, static_cast<giBezSeg*>(p->curve())->hull(3));
      prev->set_params(prev->t0(), p->t1());
      remove(i);
    } else {
      kept = i++;
    }
  }
  if (default_param_) make_default_param();
}

// Returns 0 for an empty curve, an invalid piece, a gap or overlap in the parameters, or a piece
// off the default numbering. Parameters are compared exactly; the geometry of the joints is left
// to is_continuous with the given order.
int giCompBez::is_consistent(int order) const {
  if (is_empty()) {
    GI_CHECK(the_length == -1.0 && the_u_start == 0.0 && the_u_end == 0.0, "invalid object");
    return 0;
  }
  GI_CHECK(the_u_start < the_u_end, "parameters mismatch");
  double e = the_u_start;
  int i = 0;
  for (auto* n = pieces_.first_node(); n; n = n->next, ++i) {
    const CompCurveSeg* p = n->item;
    if (!p->curve() || !p->curve()->is_valid()) return 0;
    if (p->t0() != e || p->t1() <= p->t0()) return 0;
    if (default_param_ && (p->t0() != i || p->t1() != i + 1.0)) return 0;
    e = p->t1();
  }
  GI_CHECK(e == the_u_end, "ends do not match");
  return is_continuous(order) ? 1 : 0;
}

namespace {

// The turn of the bend about the pivot: alpha scaled so that a point at the
// pivot's first leg turns fully and the turn fades to none at distance L.
struct Bend {
  Vector3 pivot;
  Vector3 axis;
  Angle alpha;
  // d0 is the length of the leg being bent and L the distance at which the bend has died out. init
  // succeeds only with L > d0, which keeps the divisor in turn above zero.
  double d0 = 0.0, L = 0.0;

  // Sets up the bend of leg v (from the pivot) towards want; false when the
  // leg already points that way or the bend is undefined.
  bool init(const Vector3& o, const Vector3& v, const Vector3& want, double far) {
    pivot = o;
    d0 = v.length();
    if (d0 == 0.0) return false;
    alpha.set_between(v, want);
    // This cosine is reached at an angle of about 4.5e-8 radians, where the cross product would
    // hardly give a usable axis.
    if (alpha.cos() > 0.999999999999999) return false;
    axis = v.cross(want);
    // Exactly opposite directions leave no axis to turn about.
    GI_CHECK(axis.length() != 0.0, "zero length");
    if (axis.length() == 0.0) return false;
    L = far;
    return L > d0;
  }

  // With d0 = 2 and L = 10, a point at distance 2 turns by the full alpha, one at 4 by 0.75 * 2/4
  // = 0.375 alpha, and one at 10 not at all. Dividing by d makes the arc a point travels, rather
  // than its angle, fall off linearly.
  Vector3 turn(const Vector3& p) const {
    Vector3 w = p - pivot;
    double d = w.length();
    if (d == 0.0) return p;
    double f = (L - d) / (L - d0);
    Angle a = (f * d0 / d) * alpha;
    return Xform3::rotation(pivot, axis, a).apply(p);
  }
};

// The point dividing the segment from a to b in the ratio la : lb (a when
// both are 0).
Vector3 divide(const Vector3& a, const Vector3& b, double la, double lb) {
  // With la = 1 and lb = 3 the result lies a quarter of the way from a to b. Two zero lengths
  // would divide zero by zero.
  if (la + lb == 0.0) return a;
  return a + scale3(la / (la + lb), b - a);
}

}  // namespace

// Turns the first leg of piece left_node into the direction tan and spreads the bend over the
// pieces up to last. The start point and the last two hull points of piece last do not move, so
// the far end keeps its tangent.
void giCompBez::bend_left(int left_node, int last, const Vector3& tan) {
  giBezSeg* first = bez(left_node);
  Bend b;
  if (!b.init(first->hull(0), first->hull(1) - first->hull(0), tan,
              (bez(last)->hull(2) - first->hull(0)).length()))
    return;
  double prev_last_leg = 0.0;
  for (int k = left_node; k <= last; ++k) {
    giBezSeg* s = bez(k);
    // Leg lengths are taken before their hull points move, here and for the last leg below, so the
    // joint is placed by the old proportions.
    double first_leg = s->first_leg_length();
    s->set_hull(1, b.turn(s->hull(1)));
    if (k > left_node) {
      giBezSeg* prev = bez(k - 1);
      // Putting the joint on the line between its two turned neighbours keeps both legs in one
      // direction, so an inner joint stays smooth.
      Vector3 q = divide(prev->hull(2), s->hull(1), prev_last_leg, first_leg);
      prev->set_hull(3, q);
      s->set_hull(0, q);
    }
    prev_last_leg = s->last_leg_length();
    if (k == last) break;
    s->set_hull(2, b.turn(s->hull(2)));
  }
}

// The mirror image of bend_left, walking from last back to left_node about the end point. The leg
// there runs backwards from the end point, hence -tan. Hull point 1 of piece left_node stays, so a
// tangent set by bend_left survives.
void giCompBez::bend_right(int left_node, int last, const Vector3& tan) {
  giBezSeg* end = bez(last);
  Bend b;
  if (!b.init(end->hull(3), end->hull(2) - end->hull(3), -tan,
              (end->hull(3) - bez(left_node)->hull(1)).length()))
    return;
  double later_first_leg = 0.0;
  for (int k = last; k >= left_node; --k) {
    giBezSeg* s = bez(k);
    double last_leg = s->last_leg_length();
    s->set_hull(2, b.turn(s->hull(2)));
    if (k < last) {
      giBezSeg* later = bez(k + 1);
      // With two zero legs the joint goes to the neighbour already turned, as in bend_left; divide
      // would return the other one.
      Vector3 q = last_leg + later_first_leg == 0.0 ? later->hull(1)
                                                    : divide(s->hull(2), later->hull(1), last_leg, later_first_leg);
      s->set_hull(3, q);
      later->set_hull(0, q);
    }
    later_first_leg = s->first_leg_length();
    if (k == left_node) break;
    s->set_hull(1, b.turn(s->hull(1)));
  }
}

// Nodes count joints: node i is the start of piece i and node n the end of the curve, so nodes 1
// and 3 enclose pieces 1 and 2. Tangents point forward along the curve, and a zero tangent leaves
// that end unbent.
void giCompBez::set_end_tangents(int left_node, const Vector3& left_tan, int right_node,
                                 const Vector3& right_tan) {
  const int n = num_segs();
  GI_CHECK(left_node >= 0, "invalid argument | left_node too small");
  GI_CHECK(left_node < right_node && right_node <= n, "invalid argument | right_node too big");
  GI_CHECK(!left_tan.is_invalid(), "invalid argument | invalid left_tan");
  GI_CHECK(!right_tan.is_invalid(), "invalid argument | invalid right_tan");
  reset_length();
  if (left_node < 0 || !(left_node < right_node && right_node <= n) || left_tan.is_invalid() ||
      right_tan.is_invalid())
    return;
  const int last = right_node - 1;
  if (left_tan.length() != 0.0) bend_left(left_node, last, left_tan);
  if (right_tan.length() != 0.0) bend_right(left_node, last, right_tan);
}

// Walks the inner joints and bends the run before each kink towards a common tangent, which then
// also becomes the start tangent of the next run. The list ends must be ascending, because the
// scan through it only moves forward.
void giCompBez::smooth_from(const int* ends, int nends) {
  const int n = num_segs();
  int left_node = 0;
  // Starting with the curve's own first leg keeps the start tangent unchanged, since a leg that
  // already has the wanted direction is not bent.
  Vector3 left_tan = bez(0)->hull(1) - bez(0)->hull(0);
  int e = 1;  // next entry of ends to look at
  for (int i = 1; i < n; ++i) {
    Vector3 a = bez(i - 1)->hull(3) - bez(i - 1)->hull(2);
    Vector3 b = bez(i)->hull(1) - bez(i)->hull(0);
    bool kink = false;
    if (a.length() != 0.0 && b.length() != 0.0) {
      Angle g;
      g.set_between(a, b);
      // A kink is an angle above roughly 0.26 degrees. A leg of zero length has no direction and
      // is never reported as one.
      kink = g.cos() < 0.99999;
    }
    while (ends && e < nends && ends[e] < i) ++e;
    if (kink) {
      // The legs are averaged unnormalized, so the longer one has more influence on the common
      // direction.
      Vector3 m = scale3(0.5, a + b);
      set_end_tangents(left_node, left_tan, i, m);
      left_tan = m;
      left_node = i;
    } else if (ends && e < nends && ends[e] == i) {
      // A listed joint that needs no smoothing: the next bend starts here
      // with a free end, so it does not reach back past this joint.
      left_node = i;
      left_tan = Vector3(0, 0, 0);
    }
  }
  // left_node is still 0 when no joint was bent or listed, and then the curve is left untouched.
  if (left_node > 0) set_end_tangents(left_node, left_tan, n, bez(n - 1)->hull(3) - bez(n - 1)->hull(2));
}

void giCompBez::smooth_joints() {
  GI_CHECK(!is_empty(), "invalid compbez");
  reset_length();
  if (is_empty()) return;
  smooth_from(nullptr, 0);
}

void giCompBez::smooth_joints(const int* ends, int nends) {
  GI_CHECK(!is_empty(), "invalid compbez");
  GI_CHECK(nends > 1, "too few ends");
  // The first entry stands for the curve start, which is why smooth_from begins looking at entry
  // 1.
  GI_CHECK(ends != nullptr && nends > 0 && ends[0] == 0, "start is crap");
  GI_CHECK(is_consistent(0), "invalid curve");
  reset_length();
  if (is_empty() || !ends || nends < 1) return;
  smooth_from(ends, nends);
  GI_CHECK(is_consistent(1), "invalid curve");
}
