// The planner's parallel sweep: region contours in the sweep frame,
// scanlines whose spacing follows the surface step across the passes, and
// the spans between paired crossings with their ranks along the contours.
#include <algorithm>
#include <cmath>

#include "kernel/step_uv.h"
#include "strategies/uv_plan.h"
#include "uv_plan_internal.h"

namespace zor::strategies::uvplan {
namespace {

constexpr int kMaxScanlines = 10000;
constexpr int kMaxSpans = 15000;
constexpr int kSteps = 20;
constexpr int kMaxRetakes = 8;  // a scanline moved off vertices this often is taken as it is

struct UvCrossing {
  double x;
  int contour, edge, dir;
  double s;
};

void rotate(double u, double v, double* x, double* y) {
  const UvPlanState& st = uv_plan_state();
  *x = st.cs * u + st.sn * v;
  *y = st.cs * v - st.sn * u;
}

// The crossings of the scanline *y with the contours. A scanline through a
// contour vertex is moved up by EPS; the crossings found before the move
// are then taken again at the new height, so that every crossing, and the
// span ends mapped back from them with *y, lie on one line (a crossing
// kept from the old height would sit EPS / slope off where the edge meets
// the line the span runs along).
std::vector<UvCrossing> scanline(double* y_inout) {
  double y = *y_inout;
  std::vector<UvCrossing> c;
  for (int again = 0;; ++again) {
    const double at = y;
    c.clear();
    for (const UvSegment& k : uv_plan_state().segments) {
      if (y < k.ymin || y > k.ymax) continue;
      for (size_t i = 1; i < k.rot.size(); ++i) {
        const UvPoint& a = k.rot[i - 1];
        const UvPoint& b = k.rot[i];
        for (;;) {
          if ((a.v + kEps < y && b.v + kEps < y) || (a.v - kEps > y && b.v - kEps > y) ||
              (std::fabs(y - a.v) < 2 * kEps && std::fabs(y - b.v) < 2 * kEps))
            break;
          if (std::fabs(y - a.v) < kEps || std::fabs(y - b.v) < kEps) {
            y += kEps;
            continue;
          }
          const double x = a.u + (y - a.v) * (b.u - a.u) / (b.v - a.v);
          c.push_back(
              UvCrossing{x, k.id, static_cast<int>(i), b.v >= a.v ? 1 : -1, b.s - std::hypot(b.v - y, b.u - x)});
          break;
        }
      }
    }
    if (y == at || again == kMaxRetakes) break;
  }
  *y_inout = y;
  if (c.size() < 2) return {};
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t k = 1; k < c.size(); ++k)
      if (c[k].x <= c[k - 1].x && std::fabs(c[k].x - c[k - 1].x) >= kEps) {
        std::swap(c[k], c[k - 1]);
        swapped = true;
      }
  }
  // Touching pairs go; of two same-direction neighbours one is kept, so
  // that the directions alternate.
  std::vector<UvCrossing> out;
  for (size_t i = 0; i < c.size(); ++i) {
    if (out.empty()) {
      out.push_back(c[i]);
      continue;
    }
    UvCrossing& p = out.back();
    const UvCrossing& q = c[i];
    if (std::fabs(p.x - q.x) <= 4 * kEps) {
      if (p.dir != q.dir) out.pop_back();
    } else if (p.dir == q.dir) {
      if (p.dir == -1) p = q;
    } else {
      out.push_back(q);
    }
  }
  return out;
}

// The spans of one scanline; *next the step to the next scanline.
int make_spans(double y, const std::vector<UvCrossing>& c, double* next) {
  UvPlanState& st = uv_plan_state();
  double best = 1e20;
  ++st.pass_counter;
  static thread_local double steps[kSteps] = {};
  for (size_t i = 0; i + 1 < c.size(); i += 2) {
    if (++st.span_counter > kMaxSpans) return kNoPlan;
    UvSpan sp;
    for (int e = 0; e < 2; ++e) {
      const UvCrossing& x = c[i + e];
      double u = st.cs * x.x - st.sn * y, v = st.cs * y + st.sn * x.x;
      u = std::clamp(u, st.in_min_u, st.in_max_u);
      v = std::clamp(v, st.in_min_v, st.in_max_v);
      sp.e[e] = UvSpanEnd{u, v, x.contour, -1, x.edge, x.s};
    }
    sp.pass = st.pass_counter;
    sp.number = st.span_counter;
    st.spans.push_back(sp);
    // A failed step evaluation leaves nothing to trust: the floor rules.
    double fresh[kSteps];
    const StepAcrossFn fn = st.step_fn ? st.step_fn : &StepUV;
    if (fn(st.surface, sp.e[0].u, sp.e[0].v, sp.e[1].u, sp.e[1].v, fresh, kSteps) == 0) {
      std::copy(fresh, fresh + kSteps, steps);
    } else {
      std::fill(steps, steps + kSteps, 0.0);
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (int k = 0; k < kSteps; ++k) {
        if (steps[k] >= kEps) continue;
        double from = 0.0;
        if (k == 0) from = steps[1];
        else if (k == kSteps - 1) from = steps[k - 1];
        else from = steps[k - 1] >= kEps ? steps[k - 1] : steps[k + 1];
        if (from >= kEps) steps[k] = from, changed = true;
      }
    }
    for (int k = 0; k < kSteps; ++k) {
      if (steps[k] < best) best = steps[k];
      if (best < st.step_floor) {
        best = st.step_floor;
        break;
      }
    }
  }
  *next = std::min(best, 2 * st.pitch);
  return kOk;
}

int rank_spans() {
  UvPlanState& st = uv_plan_state();
  for (UvSpan& s : st.spans) {
    if (int r = UvPlanTick()) return r;
    for (int e = 0; e < 2; ++e) {
      int rank = 1;
      for (const UvSpan& o : st.spans) {
        if (&o == &s) continue;
        for (const UvSpanEnd& x : o.e)
          if (x.contour == s.e[e].contour && x.s < s.e[e].s) ++rank;
      }
      s.e[e].rank = rank;
    }
    if (s.e[0].contour == s.e[1].contour) ++s.e[s.e[1].s <= s.e[0].s ? 0 : 1].rank;
  }
  return kOk;
}

}  // namespace

int UvPlanBuildContours() {
  UvPlanState& st = uv_plan_state();
  if (std::none_of(st.loops.begin(), st.loops.end(), [](const UvLoop& l) { return l.level > 0; })) return kNoPlan;
  st.cs = std::cos(st.angle);
  st.sn = std::sin(st.angle);
  st.sweep_ymin = 1e10, st.sweep_ymax = -1e10;
  SegmentList contours;
  int serial = 0;
  for (const UvLoop& l : st.loops) {
    if (l.level <= 0) continue;
    UvSegment c;
    c.id = ++serial;
    c.start_kind = 0;
    c.end_kind = -1;
    c.ymin = 1e10, c.ymax = -1e10;
    for (const UvPoint& p : loop_polygon(l.steps)) {
      if (!c.pts.empty() && std::fabs(p.u - c.pts.back().u) <= kEps && std::fabs(p.v - c.pts.back().v) <= kEps)
        continue;
      UvPoint q = p;
      q.s = c.pts.empty() ? 0.0 : c.pts.back().s + std::hypot(p.u - c.pts.back().u, p.v - c.pts.back().v);
      c.pts.push_back(q);
      UvPoint r{0, 0, q.s};
      rotate(q.u, q.v, &r.u, &r.v);
      c.rot.push_back(r);
      if (c.rot.size() > 1) {
        c.ymin = std::min(c.ymin, r.v), c.ymax = std::max(c.ymax, r.v);
        st.sweep_ymin = std::min(st.sweep_ymin, r.v), st.sweep_ymax = std::max(st.sweep_ymax, r.v);
      }
    }
    c.length = c.pts.back().s;
    contours.push_back(std::move(c));
  }
  st.segments = std::move(contours);
  st.nodes.clear();
  st.vertices.clear();
  st.loops.clear();
  st.relations.clear();
  st.serial = serial;
  return kOk;
}

// The heights just beyond the top and the bottom of every island (a
// clockwise contour), m outside it, in ascending order. Passes laid only
// at the adaptive step could leave up to a whole step between an island's
// extreme and the first pass that runs past it, and there the material
// is cut from one side only: a pass at each of these heights, with the
// passes next to it half a step off, keeps what is left along the
// island's top and bottom within the scallop.
std::vector<double> island_extremes(double m) {
  const UvPlanState& st = uv_plan_state();
  std::vector<double> out;
  for (const UvSegment& k : st.segments) {
    double area = 0.0;
    for (size_t i = 1; i < k.rot.size(); ++i) area += (k.rot[i - 1].v + k.rot[i].v) * (k.rot[i].u - k.rot[i - 1].u);
    if (area < 0.0) continue;  // counter-clockwise: a region's own boundary
    for (const double y : {k.ymin - m, k.ymax + m})
      if (y > st.sweep_ymin + m && y < st.sweep_ymax - m) out.push_back(y);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int UvPlanSweep(std::vector<double>* u, std::vector<double>* v) {
  UvPlanState& st = uv_plan_state();
  const double Q = st.spacing < 0.0001 ? 0.001 : st.spacing;
  const double m = std::max(0.01 * Q, 2e-5);
  const double H = st.sweep_ymax - st.sweep_ymin;
  const int N = static_cast<int>(std::clamp(std::trunc(H / Q + 1), 1.0, 10000.0));
  st.pitch = (std::fabs(H) - 2 * m) / N;
  st.step_floor = st.pitch * (N > 1000 ? 0.1 : N > 100 ? 0.01 : 0.001);
  st.step_floor = std::max(st.step_floor, 10 * kEps);
  double y = st.sweep_ymin + m;
  const std::vector<double> extremes = island_extremes(m);
  auto extreme = extremes.begin();
  bool beyond_extreme = false;
  enum { kNormal, kNearEnd, kLast } state = kNormal;
  int k = 0;
  while (y < st.sweep_ymax) {
    double at = y;
    const std::vector<UvCrossing> c = scanline(&at);
    ++k;
    if (int r = UvPlanProgress(95 + 4.5 * k / (N + 1))) return r;
    if (k > kMaxScanlines) return kNoPlan;
    if (c.empty()) {
      y += st.pitch;
      continue;
    }
    double step = 0.0;
    if (int r = make_spans(at, c, &step)) return r;
    if (state == kLast) break;
    if (state == kNormal) {
      // Around an island's extreme the passes come at most half a step
      // apart: the material between the island's side, nearly parallel to
      // the passes there, and the nearest pass is cut from one side only.
      while (extreme != extremes.end() && *extreme <= y + m) ++extreme;
      const double ahead = beyond_extreme ? step / 2 : step;
      beyond_extreme = false;
      if (extreme != extremes.end() && *extreme < y + ahead) {
        if (*extreme - y > ahead / 2) {
          y += (*extreme - y) / 2;
        } else {
          y = *extreme++;
          beyond_extreme = true;
        }
      } else if (y + 2.2 * step <= st.sweep_ymax - m) {
        y += ahead;
      } else {
        state = kNearEnd;
        y += (st.sweep_ymax - y - m) / 2;
      }
    } else {
      y = st.sweep_ymax - m;
      state = kLast;
    }
  }
  if (int r = rank_spans()) return r;
  u->clear(), v->clear();
  for (const UvSpan& s : st.spans)
    for (const UvSpanEnd& e : s.e) u->push_back(e.u), v->push_back(e.v);
  return kOk;
}

}  // namespace zor::strategies::uvplan
