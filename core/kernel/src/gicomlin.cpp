/*
 * Implements a polyline as a composite curve that accepts only straight segments, each with its
 * own parameter range. Storage, lookup and evaluation come from giCompCurve; the overrides add a
 * type check and exact tests at the joints. A polyline is refined through insert_vertex, which
 * splits an existing piece and keeps the ranges contiguous.
 */
#include "kernel/gicomlin.h"

#include <new>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GICOMLIN";
}

GI_IMPLEMENT_CLASS(giCompLine, giCompCurve)

giCompLine::~giCompLine() = default;

giLineSeg* giCompLine::line(int i) const {
  return static_cast<giLineSeg*>(gi_cast(GI_CLASS(giLineSeg), seg(i)));
}

int giCompLine::type_ok(const giCurve& curve) const {
  int ok = curve.is_kind_of(GI_CLASS(giLineSeg));
  GI_CHECK(ok, "type mismatch");
  return ok;
}

giCurve* giCompLine::clone() const {
  giCompLine* c = new (std::nothrow) giCompLine;
  // The clone owns copies of the segments with the same parameters; if memory runs out the partial
  // copy is deleted and null returned.
  if (c && !copy_pieces_to(*c)) {
    delete c;
    return nullptr;
  }
  return c;
}

int giCompLine::append(const giCurve& curve, double t0, double t1) {
  if (!type_ok(curve)) return 0;
  GI_CHECK(t0 < t1, "invalid parameters");
  if (!is_empty()) GI_CHECK(t0 == the_u_end, "ends don't match");
  return giCompCurve::append(curve, t0, t1);
}

int giCompLine::append(const giCurve& curve) {
  if (!type_ok(curve)) return 0;
  if (!is_empty()) {
    const giLineSeg& l = static_cast<const giLineSeg&>(curve);
    GI_CHECK((value(the_u_end) - l.point(0)).length() == 0.0, "discontinuity");
  }
  return giCompCurve::append(curve);
}

int giCompLine::insert(int i, const giCurve& curve, double t0, double t1) {
  if (!type_ok(curve)) return 0;
  return giCompCurve::insert(i, curve, t0, t1);
}

// Splits the piece containing t at the point p, which need not lie on the old line. With one
// segment from (0,0) to (10,0) over [0,1], adding (4,3) at 0.4 gives (0,0)-(4,3) over [0,0.4] and
// (4,3)-(10,0) over [0.4,1].
int giCompLine::insert_vertex(const Vector3& p, double t) {
  GI_CHECK(!is_empty(), "invalid argument | empty list");
  GI_CHECK(the_u_start < t && t < the_u_end, "invalid argument | t not within range");
  if (is_empty() || !(the_u_start < t && t < the_u_end)) return 0;
  int i = param2index(t);
  CompCurveSeg* s = piece(i);
  double a = s->t0(), b = s->t1();
  GI_CHECK(t > a, "invalid parameter");
  // A vertex on a joint would leave a segment of no parameter length.
  if (!(t > a)) return 0;
  giLineSeg* c = static_cast<giLineSeg*>(s->curve());
  Vector3 old_start = c->point(0);
  giLineSeg first(old_start, p);
  // The old piece becomes the right half in place, so only the left half needs new memory and a
  // failed insert can be undone by restoring two values.
  s->set_params(t, b);
  c->point(0) = p;
  if (insert(i, first, a, t)) return 1;
  // Out of memory: the polyline stays as it was.
  s->set_params(a, b);
  c->point(0) = old_start;
  return 0;
}

// An empty polyline counts as not consistent. Neighbouring ranges must meet exactly, while the end
// points of the segments are not compared.
int giCompLine::is_consistent() const {
  if (is_empty()) {
    GI_CHECK(the_length == -1.0 && the_u_start == 0.0 && the_u_end == 0.0, "invalid object");
    return 0;
  }
  GI_CHECK(the_u_start < the_u_end, "parameters mismatch");
  double e = the_u_start;
  for (auto* n = pieces_.first_node(); n; n = n->next) {
    const CompCurveSeg* p = n->item;
    if (!p->curve() || !p->curve()->is_valid()) return 0;
    if (p->t0() != e || p->t1() <= p->t0()) return 0;
    e = p->t1();
  }
  GI_CHECK(e == the_u_end, "ends do not match");
  return 1;
}
