// The path along one drawing contour with its approach and retract.
#include "lib2d/machining/contour_path_writer.h"

#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "base/messages.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Writes the tool path along a drawing contour: a lead-in, the contour's members from the entry
// vertex onward, and a lead-out. Writer::run first settles whether the contour is open and where
// the leads touch it. Then find_entry chooses vertex, member and direction, approach writes the
// lead-in, walk steps from member to member, and retract follows if walk stopped at the exit.
// These steps share on_, which tells whether a compensation mark is in force, so their order
// matters. A false from a step becomes 0 in run.
constexpr int kEntryOffContour = 807;
constexpr double kZero = 1.1920928955078125e-07;  // 2^-23

struct Pt {
  double x = 0, y = 0;
};

Pt of(const DetailPoint* p) { return {p->x, p->y}; }
double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool same(Pt a, Pt b) { return dist(a, b) <= get_Zor_epsilon_2d(); }

std::vector<const Element2D*> members_of(const Contour2D* c) {
  std::vector<const Element2D*> m;
  if (c)
    for (const ContourLink* l = c->first; l; l = l->next)
      if (l->element) m.push_back(l->element);
  return m;
}

// The end of the member farther from p.
Pt far_end(const Element2D* e, Pt p) {
  // A tie goes to the start, so a member whose ends coincide gives that same point back. When p is
  // one end the result is the other, which is how walk, member_walk and count_visits step from
  // vertex to vertex whichever way a member was drawn.
  const Pt s = of(e->start), t = of(e->end);
  return dist(s, p) >= dist(t, p) ? s : t;
}

bool line_or_arc(const Element2D* e) { return e->type == kElemLine || e->type == kElemArc; }

// The distance of the pick from a member (the aperture test from a start
// distance of 1000) and the parameter of the nearest spline point.
double pick_distance(const Element2D* e, Pt pick, double* parameter) {
  // Locator and norm are shared pick state, so they are set anew for each member, and parameter
  // and distance are read directly after the test.
  set_locator2d(pick.x, pick.y);
  set_norma(1000.0);
  element_hits_aperture(e, 47);
  if (parameter) *parameter = nearest_parameter();
  return pick_state2d().nearest;
}

struct Pair {
  Pt a, b;
  bool given = false;
};

Pair pair_of(const ContourPathEnds& e) {
  if (e.point) return {of(e.point), of(e.point), true};
  if (e.element) return {of(e.element->start), of(e.element->end), true};
  if (e.contour && e.contour->start && e.contour->end) return {of(e.contour->start), of(e.contour->end), true};
  return {};
}

bool at(const Pair& p, Pt q) { return p.given && (same(p.a, q) || same(p.b, q)); }

int count_visits(const Contour2D* contour, Pt q);

class Writer {
 public:
  explicit Writer(const ContourPathRequest& r) : r_(r), m_(members_of(r.contour)) {}
  int run();

 private:
  struct Entry {
    Pt p;
    int member = 0;
    int dir = 1;
  };
  bool find_entry(Entry* e);
  int choose_direction(int before, int after, bool atStart);
  bool approach(Pt p);
  bool approach_contour(const Contour2D* c, Pt outer);
  bool walk(const Entry& e, Pt* end, bool* retract);
  bool retract(Pt p);
  bool member_walk(const Contour2D* c, Pt from, bool retracting);
  bool spline(const Element2D* e, Pt to, int dir);
  bool point(Pt p, int code = 0) { return WriteCodedPoint(p.x, p.y, 0.0, code) == 0; }
  bool marker_on() {
    on_ = true;
    return (r_.compensationKind == 0   ? WriteToolpathMark705()
            : r_.compensationKind == 1 ? WriteToolpathMark706()
                                       : WriteToolpathMark700()) == 0;
  }
  bool marker_off() {
    on_ = false;
    return WriteToolpathMark800() == 0;
  }
  // Only lines and arcs switch the compensation here, and on_ keeps a mark from being repeated
  // while it is in force. True also means that there was nothing to write; false is a failed
  // write.
  bool switches(const Element2D* e) {
    if (line_or_arc(e) && e == r_.compensationOn && !on_) return marker_on();
    if (line_or_arc(e) && e == r_.compensationOff && on_) return marker_off();
    return true;
  }

  const ContourPathRequest& r_;
  std::vector<const Element2D*> m_;
  Pair entry_, exit_;
  bool open_ = false;
  bool on_ = false;
};

int Writer::choose_direction(int before, int after, bool atStart) {
  double tb = 0, ta = 0;
  const Pt pick{r_.pickX, r_.pickY};
  const double db = pick_distance(m_[before], pick, &tb);
  const double da = pick_distance(m_[after], pick, &ta);
  // A contour of one spline has the same member on both sides of its seam, so the half of the
  // parameter range decides instead of the distances. With parameters 0 to 4 a pick at 1 gives -1,
  // and spline() runs a closed spline unreversed for -1, so the picked half is cut first.
  if (before == after && m_[before]->type == kElemSpline) {
    const SplineData2D& s = m_[before]->geom.spline;
    return ta < (s.first_param + s.last_param) / 2 ? -1 : 1;
  }
  if (atStart) return db <= da && db >= kZero ? -1 : 1;
  return da <= db || da <= kZero ? 1 : -1;
}

bool Writer::find_entry(Entry* e) {
  const Pt start = of(r_.contour->start), end = of(r_.contour->end);
  const int n = static_cast<int>(m_.size());
  if (open_ && at(entry_, start)) {
    *e = {start, 0, 1};
    return true;
  }
  if (open_ && at(entry_, end)) {
    *e = {end, n - 1, -1};
    return true;
  }
  if (!open_ && at(entry_, start)) {
    const int dir = choose_direction(n - 1, 0, true);
    *e = {start, dir > 0 ? 0 : n - 1, dir};
    return true;
  }
  Pt v = start;
  // After far_end, v is the vertex shared by members k - 1 and k. Forward starts with member k,
  // backward with k - 1, so the pick is compared with just these two.
  for (int k = 1; k < n; ++k) {
    v = far_end(m_[k - 1], v);
    if (!at(entry_, v)) continue;
    const int dir = choose_direction(k - 1, k, false);
    *e = {v, dir > 0 ? k : k - 1, dir};
    return true;
  }
  return false;
}

bool Writer::spline(const Element2D* e, Pt to, int dir) {
  const SplineData2D& s = e->geom.spline;
  const bool closed = same(of(e->start), of(e->end));
  const bool reversed = closed ? dir > 0 : same(to, of(e->start));
  const int n = s.node_count;
  // Reversing n nodes mirrors a parameter t to n - 1 - t: with 5 nodes and a range of 1 to 4, the
  // reversed range is 0 to 3.
  double t0 = reversed ? n - 1 - s.last_param : s.first_param;
  double t1 = reversed ? n - 1 - s.first_param : s.last_param;
  try {
    std::vector<double> x(3 * n), y(3 * n), px(kCrlaprCapacity), py(kCrlaprCapacity), rad(kCrlaprCapacity),
        cx(kCrlaprCapacity), cy(kCrlaprCapacity);
    std::vector<int> codes(kCrlaprCapacity);
    GetSplineBezierPoints(s, x.data(), y.data(), reversed ? 1 : 0);
    const double tol = get_Zor_epsilon_2d();
    while (std::fabs(t1 - t0) > kZero) {
      int count = 0;
      if (crlapr(x.data(), y.data(), &t0, &t1, &tol, px.data(), py.data(), codes.data(), &count, rad.data(),
                 cx.data(), cy.data()) <= 0)
        return false;
      // The first and last points of a batch are skipped; the ends of the spline itself are
      // written by walk.
      for (int k = 1; k < count - 1; ++k)
        if (!point({px[k], py[k]}, codes[k] < 0 ? -1 : 0)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Writer::walk(const Entry& e, Pt* end_at, bool* retract) {
  const int n = static_cast<int>(m_.size());
  const Pt start = of(r_.contour->start), end = of(r_.contour->end);
  Pt p = e.p;
  int i = e.member, visits = 1;
  bool wrapped = false, first = true;
  for (;;) {
    const Element2D* m = m_[i];
    if (!point(p) || !switches(m)) return false;
    // A contour may pass the exit vertex more than once, so the walk stops there only when its own
    // tally has caught up with count_visits. With a count of 2, the first arrival raises visits to
    // 2 and goes on, and the second stops. The first pass is exempt because entry and exit may be
    // the same vertex.
    if (!first && at(exit_, p)) {
      if (count_visits(r_.contour, p) <= visits) break;
      ++visits;
    }
    first = false;
    const Pt q = far_end(m, p);
    if (m->type == kElemSpline && !spline(m, q, e.dir)) return false;
    if (m->type == kElemArc && !point({m->geom.arc.inner_x, m->geom.arc.inner_y}, -1)) return false;
    p = q;
    i += e.dir;
    if (i < 0 || i >= n) {
      if (open_ || wrapped) {
        const Element2D* last = m_[e.dir > 0 ? n - 1 : 0];
        // switches ignores a member that is neither line nor arc, so a compensation end set on
        // such a last member is written here, before the final point.
        if (last == r_.compensationOff && !line_or_arc(last) && on_ && !marker_off()) return false;
        if (!point(p)) return false;
        *end_at = p;
        *retract = at(exit_, p);
        return true;
      }
      wrapped = true;
      i = e.dir > 0 ? 0 : n - 1;
      p = e.dir > 0 ? start : end;
    }
    // Meeting the entry member again after the seam means a full lap, and p is then the entry
    // vertex. A lead-out follows only if the exit lies there too.
    if (wrapped && i == e.member) {
      if (!point(p)) return false;
      *end_at = p;
      *retract = at(exit_, p);
      return true;
    }
  }
  *end_at = p;
  *retract = true;
  return true;
}

bool Writer::approach(Pt p) {
  const ContourPathEnds& a = r_.entry;
  // The lead-in begins at its end away from the contour. The entry vertex is written by walk, so a
  // straight lead element adds no further point here.
  Pt outer = p;
  if (a.element) outer = far_end(a.element, p);
  else if (a.contour) outer = same(of(a.contour->start), p) ? of(a.contour->end) : of(a.contour->start);
  const bool ok = r_.approachForm == 1 ? WriteApproachPoints(r_.descentX, r_.descentY, outer.x, outer.y) == 0
                                       : WritePathMoveXY(outer.x, outer.y, 0) == 0;
  if (!ok) return false;
  if (a.element) {
    if (line_or_arc(a.element) && a.element == r_.compensationOn && !marker_on()) return false;
    if (a.element->type == kElemArc) return point({a.element->geom.arc.inner_x, a.element->geom.arc.inner_y}, -1);
    return true;
  }
  if (a.contour) return member_walk(a.contour, outer, false);
  return true;
}

// The members of an approach or retract contour from the end at `from`.
bool Writer::member_walk(const Contour2D* c, Pt from, bool retracting) {
  std::vector<const Element2D*> ms = members_of(c);
  const bool forward = same(of(c->start), from);
  Pt p = from;
  for (size_t k = 0; k < ms.size(); ++k) {
    const Element2D* m = ms[forward ? k : ms.size() - 1 - k];
    if (!retracting && line_or_arc(m) && m == r_.compensationOn && !on_ && !marker_on()) return false;
    if (retracting && m == r_.compensationOff && on_ && !marker_off()) return false;
    if (m->type == kElemSpline) return false;
    if (m->type == kElemArc && !point({m->geom.arc.inner_x, m->geom.arc.inner_y}, -1)) return false;
    p = far_end(m, p);
    if (!point(p)) return false;
  }
  return true;
}

bool Writer::retract(Pt p) {
  const ContourPathEnds& x = r_.exit;
  if (x.element) {
    if (x.element == r_.compensationOff && on_ && !marker_off()) return false;
    if (x.element->type == kElemArc && !point({x.element->geom.arc.inner_x, x.element->geom.arc.inner_y}, -1))
      return false;
    return point(far_end(x.element, p));
  }
  if (x.contour) return member_walk(x.contour, p, true);
  return true;
}

int Writer::run() {
  if (m_.empty() || !r_.contour->start || !r_.contour->end) return 0;
  open_ = !same(of(r_.contour->start), of(r_.contour->end));
  entry_ = pair_of(r_.entry);
  exit_ = pair_of(r_.exit);
  Entry e;
  if (!find_entry(&e)) {
    error_message2d(kEntryOffContour);
    return 0;
  }
  if ((r_.entry.point || r_.entry.element || r_.entry.contour) && !approach(e.p)) return 0;
  bool retracting = false;
  Pt end = e.p;
  if (!walk(e, &end, &retracting)) return 0;
  // retracting stays false when the walk ended away from the exit; the path then has no lead-out
  // and run still returns 1.
  if (retracting && !retract(end)) return 0;
  return 1;
}

}  // namespace

int WriteContourPath2D(const ContourPathRequest& r) {
  if (!r.contour) return 0;
  Writer w(r);
  return w.run();
}

int CountContourVisits(const Contour2D* contour, const DetailPoint* entry, const DetailPoint* point) {
  (void)entry;  // the walk always starts at the contour's start point
  return point ? count_visits(contour, of(point)) : 0;
}

namespace {

int count_visits(const Contour2D* contour, Pt q) {
  if (!contour || !contour->start || !contour->end) return 0;
  Pt p = of(contour->start);
  // The start point of a closed contour counts once at the outset and again on the return: 2 for
  // the start corner of a square, 1 for another corner.
  int count = same(p, of(contour->end)) && same(p, q) ? 1 : 0;
  for (const Element2D* m : members_of(contour)) {
    p = far_end(m, p);
    if (same(p, q)) ++count;
  }
  return count;
}

}  // namespace

}  // namespace zor2d
