// Tangent arcs of a given radius between two objects (points, lines, arcs
// and splines; fillets of two elements), or from a picked point to an
// object: the pair put in a fixed order, the picked contours walked member
// by member, and the constructions through points and between lines.
#include <cmath>
#include <vector>

#include "drawing_steps2d.h"
#include "tangent_arc_steps2d.h"
#include "lib2d/context2d.h"
#include "lib2d/drafting_solvers.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d::drawing {

int ArcPointLineRadius2D(const Point2D& p, Element2D* line, double r) {
  const Point2D a = start_of(line), b = end_of(line);
  bool beyond = false;
  // The line taken from end to start, then from start to end; once more
  // on the line from the foot of the point to its far end when a result
  // lay beyond the ends.
  Point2D from[2] = {b, a}, to[2] = {a, b};
  for (int pass = 0; pass < 2; ++pass) {
    for (int v = 0; v < 2; ++v) {
      Point2D c, m, t;
      const int err = zor2d::arc_point_line_tangent(p, from[v], to[v], r, &c, &m, &t);
      if (err == zor2d::kArcOutsideSegment) beyond = true;
      if (err) continue;
      const int status = offer_arc(t, m, p, c, r, [&](Element2D* arc) {
        BreakElementAt2D(line, t.x, t.y, 0);
        drop_piece_toward_undo(arc, t.x, t.y);
      });
      if (status != 0) return status;
    }
    if (pass == 1 || !beyond || !is_free(line)) break;
    Point2D foot;
    pl(a.x, a.y, b.x, b.y, p.x, p.y, &foot.x, &foot.y);
    const Point2D far = std::hypot(a.x - foot.x, a.y - foot.y) > std::hypot(b.x - foot.x, b.y - foot.y) ? a : b;
    from[0] = far, to[0] = foot, from[1] = foot, to[1] = far;
  }
  return 0;
}

namespace {

// Fillets of two lines in the four directions (the first line's changing
// slowest); `beyond` notes a result beyond the ends.
int line_line_pass(Element2D* a, Element2D* b, const Point2D la[2][2], const Point2D lb[2][2], double r,
                   bool* beyond) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      zor2d::Fillet2D f;
      const int err = zor2d::fillet_line_line(la[i][0], la[i][1], lb[j][0], lb[j][1], r, &f);
      if (err == zor2d::kArcOutsideSegment) *beyond = true;
      if (err) continue;
      const int status = offer_arc(f.t1, f.m, f.t2, f.c, r, [&](Element2D* arc) {
        FilletElementPairAt2D(a, f.t1.x, f.t1.y, 0, b, f.t2.x, f.t2.y, 0, arc);
      });
      if (status != 0) return status;
    }
  return 0;
}

}  // namespace

int ArcLineLineRadius2D(Element2D* a, Element2D* b, double r) {
  const Point2D a1 = start_of(a), a2 = end_of(a), b1 = start_of(b), b2 = end_of(b);
  const Point2D la[2][2] = {{a1, a2}, {a2, a1}}, lb[2][2] = {{b1, b2}, {b2, b1}};
  bool beyond = false;
  const int status = line_line_pass(a, b, la, lb, r, &beyond);
  if (status != 0 || !beyond || !is_free(a) || !is_free(b)) return status;
  // The lines run on to their crossing: each from one of its ends to it.
  Point2D x;
  if (!IntersectLines2D(a1, a2, b1, b2, &x)) return 0;
  const Point2D xa[2][2] = {{a1, x}, {a2, x}}, xb[2][2] = {{b1, x}, {b2, x}};
  bool unused = false;
  return line_line_pass(a, b, xa, xb, r, &unused);
}

}  // namespace zor2d::drawing

namespace {

using namespace zor2d::drawing;

constexpr int kRadius = 173, kTrimQuestion = 298, kTrimAlternatives = 299;
constexpr int kRadiusTooSmall = 274;

struct TangentArcValues {
  double radius = 10;
  int trim = 1;
};
TangentArcValues& V() {
  return session_context2d().parts.get<TangentArcValues>();
}

// One object of a pair: an element, or the picked point of the
// point-first mode (no element).
struct PairObject {
  Element2D* e = nullptr;
  int type = kElemMarker;
  Point2D p{};
};

PairObject object_of(Element2D* e) {
  PairObject o;
  o.e = e, o.type = e->type;
  if (e->type == kElemMarker) o.p = start_of(e);
  return o;
}

// Orders the pair so that each type combination reaches one construction
// and runs it: the status.
int construct_pair(PairObject first, PairObject second, double r, const Point2D& pick) {
  auto rank = [](int t) { return t == kElemMarker ? 0 : t == kElemLine ? 1 : t == kElemArc ? 2 : 3; };
  const int a = rank(first.type), b = rank(second.type);
  // (point, line), (arc, point), (line or spline, arc), (spline, point)
  // and (spline, line) are exchanged.
  if ((a == 0 && b == 1) || (a == 2 && b == 0) || ((a == 1 || a == 3) && b == 2) || (a == 3 && b <= 1))
    std::swap(first, second);
  const int ta = first.type, tb = second.type;
  if (ta == kElemMarker && tb == kElemMarker) return ArcPointPointRadius2D(first.p, second.p, r);
  if (ta == kElemLine && tb == kElemMarker) return ArcPointLineRadius2D(second.p, first.e, r);
  if (ta == kElemMarker && tb == kElemArc) return ArcPointArcRadius2D(first.p, second.e, r);
  if (ta == kElemLine && tb == kElemLine) return ArcLineLineRadius2D(first.e, second.e, r);
  if (ta == kElemArc && tb == kElemLine) return ArcArcLineRadius2D(first.e, second.e, r, pick);
  if (ta == kElemArc && tb == kElemArc) return ArcArcArcRadius2D(first.e, second.e, r, pick);
  if (ta == kElemMarker && tb == kElemSpline) return ArcPointSplineRadius2D(first.p, second.e, r);
  if ((ta == kElemLine || ta == kElemArc || ta == kElemSpline) && tb == kElemSpline)
    return ArcSplineRadius2D(first.e, second.e, r, pick);
  return 0;
}

}  // namespace

int zor2d::drawing::ConstructArcPair2D(Element2D* first, Element2D* second, double r, const Point2D& pick) {
  return construct_pair(object_of(first), object_of(second), r, pick);
}

namespace {

// The radius; false when the dialog was cancelled. A point first needs a
// radius above the tolerance: a sharp corner needs two objects.
bool ask_radius(bool point_first) {
  for (;;) {
    if (edit_params2d(0, kRadius, &V().radius) != 1) return false;
    if (!point_first || V().radius > get_Zor_epsilon_2d()) return true;
    error_message2d(kRadiusTooSmall);
  }
}

// Tries the picked pair, then the combinations of contour members: the
// status of the last construction.
int walk_pair(const ObjectRef2D& first, const PairObject* point, const ObjectRef2D& second, double r) {
  std::vector<PairObject> firsts;
  if (point) firsts.push_back(*point);
  else if (Element2D* e = element_of(first)) firsts.push_back(object_of(e));
  Element2D* picked_second = element_of(second);
  if (!picked_second || firsts.empty()) return 0;
  const Point2D pick{second.x, second.y};
  int status = construct_pair(firsts[0], object_of(picked_second), r, pick);
  if (status != 0) return status;
  if (!point && first.kind == kKindContour) {
    firsts.clear();
    for (Element2D* e : members_of(first)) firsts.push_back(object_of(e));
  }
  if (firsts.size() <= 1 && second.kind != kKindContour) return 0;
  for (const PairObject& a : firsts)
    for (Element2D* b : members_of(second)) {
      if (a.e == b || (a.e == firsts[0].e && b == picked_second)) continue;
      status = construct_pair(a, object_of(b), r, pick);
      if (status != 0 || zor_esc_hit()) return status;
    }
  return 0;
}

}  // namespace

void TangentArcRadius2D(int mode) {
  TangentArcValues& v = V();
  const int choice = get_alternative2d(kTrimQuestion, kTrimAlternatives, 2, v.trim);
  if (choice < 1) return;
  v.trim = choice;
  set_trim_mode(choice);
  for (;;) {
    ObjectRef2D first{}, second{};
    PairObject point;
    if (mode == 1) {
      if (pick_point(kPointPrompt, &point.p.x, &point.p.y) < 1) return;
      AddTempPoint2D(point.p.x, point.p.y);
    } else if (PickObject2D(0, 31, &first) < 1) {
      return;
    }
    do {
      if (PickObject2D(kSecondPrompt, 31, &second) < 1) return;
    } while (mode == 0 && element_of(second) == element_of(first));
    if (!ask_radius(mode == 1)) return;
    if (v.radius <= get_Zor_epsilon_2d()) {
      CornerElementPair2D(v.trim, &first, &second);
      continue;
    }
    if (walk_pair(first, mode == 1 ? &point : nullptr, second, v.radius) < 0) return;
  }
}

int ArcPointPointRadius2D(const Point2D& p1, const Point2D& p2, double r) {
  const double d = std::hypot(p2.x - p1.x, p2.y - p1.y);
  if (d < get_Zor_epsilon_2d()) return 1;
  for (int variant = 1; variant <= 2; ++variant) {
    const double signed_r = variant == 1 ? r : -r;
    Point2D c, m;
    double radius = std::fabs(r);
    if (std::fabs(d - 2 * r) >= get_Zor_epsilon_2d()) {
      if (zor2d::arc_through_two_points(p2, p1, signed_r, 1, &c, &m)) continue;
    } else {
      // The half circle on the two points.
      radius = d / 2;
      c = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
      const Point2D h{(p1.x - p2.x) / 2, (p1.y - p2.y) / 2};
      m = variant == 1 ? Point2D{c.x + h.y, c.y - h.x} : Point2D{c.x - h.y, c.y + h.x};
    }
    const int status = offer_arc(p2, m, p1, c, radius, [](Element2D*) {});
    if (status != 0) return status;
  }
  return 0;
}

extern "C" int ArcOnObjects2D(int mode) {
  TangentArcRadius2D(mode);
  return 0;
}
