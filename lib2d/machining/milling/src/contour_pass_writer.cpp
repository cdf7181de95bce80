// A contour pass between two points of a contour: the approach, a straight
// or arc lead-in, the moves along the contour up to the end limit, a lead-
// out and the exit, with the radius compensation marks around the working
// moves.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/primitives.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920928955078125e-07;

struct V {
  double x = 0, y = 0;
};
V sub(V a, V b) { return {a.x - b.x, a.y - b.y}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double cross(V a, V b) { return a.x * b.y - a.y * b.x; }
double len(V a) { return std::hypot(a.x, a.y); }
V unit(V a) {
  const double l = len(a);
  return l > 0 ? V{a.x / l, a.y / l} : V{};
}

bool is_arc(const BCntElement* e) { return e->arcDir != 0; }

// The unit direction of travel of `e` at its start `s` (start) or at its
// end point (not start).
V travel(V s, const BCntElement* e, bool atStart) {
  if (!is_arc(e)) return unit({e->x - s.x, e->y - s.y});
  const V p = atStart ? s : V{e->x, e->y};
  const V r{p.x - e->cx, p.y - e->cy};
  return unit(e->arcDir > 0 ? V{-r.y, r.x} : V{r.y, -r.x});
}

// The contour of the list whose start, after restarting it at the start
// limit and then at the approach point, lies nearest to the approach
// point; null when a contour has no elements or a restart fails.
BCnt* choose_contour(BCnt* list, V approach, const DetailPoint& from, double t) {
  BCnt* best = nullptr;
  double bestD = 0;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) return nullptr;
    UpdateBCnt(c);
    if (RestartAtNearestPoint(from.x, from.y, &c->first) != 0) return nullptr;
    UpdateBCnt(c);
    if (Hypot2DSquared(c->first->x - approach.x, c->first->y - approach.y) >= t * t) {
      if (RestartAtNearestPoint(approach.x, approach.y, &c->first) != 0) return nullptr;
      UpdateBCnt(c);
    }
    c->last = LastElement(c->first);
    const double d = Hypot2D(c->first->x - approach.x, c->first->y - approach.y);
    if (!best || d < bestD) best = c, bestD = d;
  }
  return best;
}

class PassWriter {
 public:
  explicit PassWriter(const ContourPassEnds& e) : e_(e) {}
  int result = 0;

  void point(V p, int code = 0) {
    if (!result) result = WriteCodedPoint(p.x, p.y, kWorkLevel, code);
  }
  void marker_on() {
    if (result) return;
    if (e_.markerKind == 2) result = WriteToolpathMark700();
    else if (e_.markerKind == 3) result = WriteToolpathMark705();
    else if (e_.markerKind == 4) result = WriteToolpathMark706();
  }
  void marker_off() {
    if (!result && e_.markerKind > 1) result = WriteToolpathMark800();
  }
  void plunge(V p) {
    if (result) return;
    if (e_.transit) {
      result = WriteApproachPoints(e_.tx, e_.ty, p.x, p.y);
      return;
    }
    result = WriteCodedPoint(p.x, p.y, kApproachLevel, 0);
    if (!result) result = WriteCodedPoint(p.x, p.y, kWorkLevel, 0);
  }

  // The approach and the lead-in onto the contour at s, where it runs
  // along t.
  void lead_in(V s, V t, double T) {
    V a{e_.ax, e_.ay};
    if (e_.startOnContour) a = s;
    const V d = sub(a, s);
    const double D = len(d);
    const bool lead = D > kZero && !e_.startOnContour;
    if (!lead || !e_.plungeAtLead) plunge(a);
    if (!lead) return;
    if (std::fabs(dot(d, t)) >= 1.1 * T || std::fabs(e_.leadInAngle) < kZero) {
      V f{s.x + dot(d, t) * t.x, s.y + dot(d, t) * t.y};
      if (e_.plungeAtLead) plunge(f), a = f;
      if (len(sub(f, a)) > kZero || e_.plungeAtLead) marker_on();
      point(f);
      if (len(sub(f, s)) > kZero) point(s);
      return;
    }
    const double theta = std::atan2(s.y - a.y, s.x - a.x);
    double sweep = std::fabs(e_.leadInAngle);
    if (cross(d, t) <= 0) sweep = -sweep;
    const V first{a.x + D * std::cos(theta + sweep), a.y + D * std::sin(theta + sweep)};
    const V mid{a.x + D * std::cos(theta + sweep / 2), a.y + D * std::sin(theta + sweep / 2)};
    if (e_.plungeAtLead) plunge(first);
    marker_on();
    point(first);
    point(mid, -1);
    point(s);
  }

  // The lead-out from l, where the contour ran along t, and the exit.
  void lead_out(V l, V t, double T) {
    V x{e_.xx, e_.xy};
    if (e_.endOnContour) x = l;
    const V e = sub(x, l);
    const double D = len(e);
    const V u{-t.x, -t.y};
    if (!e_.endOnContour && D > kZero) {
      if (std::fabs(dot(e, u)) >= 1.1 * T || std::fabs(e_.leadOutAngle) < kZero) {
        if (e_.plungeAtLead) marker_off();
        const V f{l.x + dot(e, u) * u.x, l.y + dot(e, u) * u.y};
        if (len(sub(f, l)) > kZero) point(f);
      } else {
        const double theta = std::atan2(l.y - x.y, l.x - x.x);
        double sweep = std::fabs(e_.leadOutAngle);
        if (cross(e, u) <= 0) sweep = -sweep;
        if (e_.plungeAtLead) marker_off();
        point({x.x + D * std::cos(theta + sweep / 2), x.y + D * std::sin(theta + sweep / 2)}, -1);
        point({x.x + D * std::cos(theta + sweep), x.y + D * std::sin(theta + sweep)});
      }
    }
    if (!e_.plungeAtLead) {
      marker_off();
      point(x);
    }
  }

 private:
  const ContourPassEnds& e_;
};

}  // namespace

int WriteContourPassBetweenPoints(BCnt* list, const ContourPassEnds& ends) {
  const double T = get_Zor_epsilon_2d();
  BCnt* c = choose_contour(list, {ends.ax, ends.ay}, ends.start, T);
  if (!c) return 0;
  PassWriter w(ends);
  bool written = false;
  V prev{c->first->x, c->first->y}, along{};
  for (const BCntElement* e = c->first->next; e && !w.result; e = e->next) {
    if (is_arc(e)) {
      if (!written && std::hypot(e->cx - ends.start.x, e->cy - ends.start.y) <= T) {
        prev = {e->x, e->y};
        continue;
      }
      if (std::hypot(e->cx - ends.end.x, e->cy - ends.end.y) <= T) break;
    }
    if (!written) w.lead_in(prev, travel(prev, e, true), T);
    written = true;
    if (is_arc(e)) {
      double mx = 0, my = 0;
      ArcMidpoint(prev.x, prev.y, e, &mx, &my);
      w.point({mx, my}, -1);
    }
    w.point({e->x, e->y});
    along = travel(prev, e, false);
    prev = {e->x, e->y};
  }
  if (written) w.lead_out(prev, along, T);
  return w.result ? 0 : 1;
}

}  // namespace zor2d
