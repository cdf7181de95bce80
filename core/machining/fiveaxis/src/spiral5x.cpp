// Spiral milling: the boundaries sampled into two rails of (u, v) points
// with a tool axis at each, the spiral walked between them by blending the
// rails turn by turn, the tips kept the allowance off the surface with
// points added where the surface bulges between two of them.
#include "fiveaxis/spiral5x.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "fiveaxis/axis_rules5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/path5x_moves.h"
#include "fiveaxis/surface_closure.h"
#include "fiveaxis/surface_foot5x.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;

// The sum of the chords falls slightly short of a curved line's true length, which is enough for
// choosing the number of rail points.
constexpr int kLoopLengthSteps = 768;
// Compared while the count is still a double, since converting a value too large for int is
// undefined.
constexpr double kMaxRailPoints = 1e7;

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

// d the short way round a range of r; x brought back into [0, r].
double short_way(double d, double r) { return r > 0 ? d - r * std::round(d / r) : d; }
double fold(double x, double r) {
  // Only one range is added or taken off, so x must lie within one range of either end: with r =
  // 360, 370 gives 10 and -10 gives 350, but 800 gives 440. The value r itself stays r and does
  // not become 0.
  if (!(r > 0)) return x;
  if (x > r) return x - r;
  if (x < 0) return x + r;
  return x;
}

// The length of the loop-direction parameter line at the run position.
double loop_length(const SurfaceData* s, bool loop_u, double run) {
  const double range = loop_u ? s->u_range : s->v_range;
  double length = 0, before[3] = {0, 0, 0};
  for (int i = 0; i <= kLoopLengthSteps; ++i) {
    const double w = range * i / kLoopLengthSteps;
    double P[3];
    GeomQuery(s, loop_u ? w : run, loop_u ? run : w, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (i > 0) length += std::hypot(P[0] - before[0], P[1] - before[1], P[2] - before[2]);
    std::copy(P, P + 3, before);
  }
  return length;
}

// A guide's rail: the feet of its points at s = 0, 1/n, .. 1.
bool guide_rail(const SurfaceData* s, const CurveSamples5x& guide, int n, std::vector<Point3d>& uv) {
  // Each foot after the first starts its search from the one before, so neighbouring guide points
  // tend to get neighbouring feet where the surface has several candidates.
  double u = 0, v = 0;
  for (int k = 0; k <= n; ++k) {
    if (!surface_foot_5x(s, guide.point_at(double(k) / n), k == 0, u, v)) return false;
    uv.push_back({u, v, 0});
  }
  return true;
}

// A parameter line's rail: from the seam, n + 1 steps of 1/n of the loop
// each way round, at the run fraction.
void band_rail(const SpiralInput5x& in, double run_fraction, int n, std::vector<Point3d>& uv) {
  const SurfaceData* s = in.surface;
  const double L = in.loop_u ? s->u_range : s->v_range, run = run_fraction * (in.loop_u ? s->v_range : s->u_range);
  double w = in.seam * L;
  for (int k = 0; k <= n; ++k) {
    // w moves before it is stored, so the rail starts one step past the seam and its last point
    // repeats the first. With L = 360, n = 4, seam 0 and dir 1 the values are 90, 180, 270, 360,
    // 90.
    w = fold(w + (in.dir < 0 ? -1.0 : 1.0) * L / n, L);
    uv.push_back(in.loop_u ? Point3d{w, run, 0} : Point3d{run, w, 0});
  }
}

// Appends one axis for each rail point, from the rule evaluated at the point's fraction of the
// rail and the surface frame there. The rails must be complete before this runs, as the fractions
// come from their point count.
int rail_axes(const SpiralInput5x& in, const ContourInput5x& def, int rule, const CurveSamples5x* guide,
              double step, const std::vector<Point3d>& uv, std::vector<Point3d>& axes) {
  AxisRules5x rules(def, rule);
  if (!rules.prepare(guide, step)) return kNoPoints5x;
  // An axis curve followed round a closed guide closes itself.
  if (rule == kRuleSecondCurve && def.second && !rules.second.closed) return kNotClosed5x;
  // At least 1, so that a rail of a single point does not divide by zero.
  const size_t n = uv.size() > 1 ? uv.size() - 1 : 1;
  for (size_t k = 0; k < uv.size(); ++k)
    axes.push_back(rules.axis(double(k) / n, surface_frame_5x(in.surface, uv[k].x, uv[k].y)));
  return kDone5x;
}

struct Tip {
  Point3d at, axis;
  double u = 0, v = 0;
};

// The ball centre stands radius + allowance off the surface on the chosen side, and the tip lies
// one radius down the axis from it. With radius 5, allowance 1 and the axis along that side's
// normal, the tip is 6 - 5 = 1 off the surface.
Tip tip_of(const SurfaceData* s, double u, double v, const Point3d& axis, const SpiralInput5x& in,
           const SpiralParams5x& p) {
  const SurfaceFrame5x f = surface_frame_5x(s, u, v);
  const double side = in.side < 0 ? -1.0 : 1.0;
  return {f.S + (p.allowance + p.radius) * side * f.N - p.radius * axis, axis, u, v};
}

}  // namespace

// Pass 0 is the whole first rail, pass 1 the blended turns, pass 2 the second rail. Point 0 is
// left out after the first rail because a rail's last point already closes the loop there. Rails
// of 5 points with 2 turns give 5 + 2 * 4 + 4 = 17 samples. With no turns the blending loop is
// skipped, and with it the divisions by turns.
std::vector<SpiralSample5x> spiral_samples(const SpiralRails5x& r, int turns) {
  std::vector<SpiralSample5x> out;
  const size_t M = std::min(r.uv1.size(), r.uv2.size());
  if (M == 0 || r.a1.size() < M || r.a2.size() < M) return out;
  out.reserve(M * size_t(std::max(turns, 0) + 2));
  for (size_t k = 0; k < M; ++k) out.push_back({r.uv1[k].x, r.uv1[k].y, r.a1[k], double(k) / M, 0});
  const double L = r.loop_range;
  for (int j = 0; j < turns; ++j)
    for (size_t k = 1; k < M; ++k) {
      const Point3d &p1 = r.uv1[k], &p2 = r.uv2[k];
      // Only the loop direction wraps. From 350 to 10 on a range of 360 the plain difference is
      // -340 and the short way 20, so two turns move 10 each instead of unwinding nearly a whole
      // loop.
      double du = (p2.x - p1.x) / turns, dv = (p2.y - p1.y) / turns;
      (r.loop_u ? du : dv) = short_way(r.loop_u ? p2.x - p1.x : p2.y - p1.y, L) / turns;
      // f counts turns and runs from 1/M to turns - 1/M, so the blend stops just short of the
      // second rail, which pass 2 then follows exactly.
      const double f = j + double(k) / M;
      double u = p1.x + du * f, v = p1.y + dv * f;
      (r.loop_u ? u : v) = fold(r.loop_u ? u : v, L);
      // Blended linearly and made unit again; where opposite axes cancel out, the first rail's
      // axis is used.
      const Point3d a = unit_or(r.a1[k] + (f / turns) * (r.a2[k] - r.a1[k]), r.a1[k]);
      out.push_back({u, v, a, f, 1});
    }
  for (size_t k = 1; k < M; ++k) out.push_back({r.uv2[k].x, r.uv2[k].y, r.a2[k], double(turns) + double(k) / M, 2});
  return out;
}

// Both rails get the same number of points, so that point k of one pairs with point k of the other
// when they are blended. The axes come last, one for each finished rail point, and the end rule is
// evaluated only if the start rule succeeded.
int spiral_rails(const SpiralInput5x& in, const SpiralParams5x& p, SpiralRails5x& out) {
  const SurfaceData* s = in.surface;
  // A spacing of 0 would never end the rails.
  if (!s || !(p.spacing > 0)) return kNoPoints5x;
  out = SpiralRails5x{};
  out.loop_u = in.loop_u;
  out.loop_range = in.loop_u ? s->u_range : s->v_range;
  const bool guided = in.guide1 && in.guide2;
  CurveSamples5x g1, g2;
  double L1 = 0, L2 = 0;
  if (guided) {
    if (!g1.sample(in.guide1, p.spacing) || !g2.sample(in.guide2, p.spacing)) return kZeroLength5x;
    if (!g1.closed || !g2.closed) return kNotClosed5x;
    L1 = g1.length, L2 = g2.length;
  } else {
    // Measured along the two edges of the surface, not along the band's own start and end lines,
    // so moving the band does not change the point count.
    const double far = in.loop_u ? s->v_range : s->u_range;
    L1 = loop_length(s, in.loop_u, far), L2 = loop_length(s, in.loop_u, 0);
    if (!(L1 > 0) || !(L2 > 0)) return kNoPoints5x;
  }
  // The longer loop sets the count: lengths 100 and 62 with spacing 3 give 34 steps and 35 points
  // on both rails, closer together on the shorter one.
  const double count = std::ceil(std::max(L1, L2) / p.spacing);
  // Written as a negated comparison so that a NaN count is refused as well.
  if (!(count >= 1) || count > kMaxRailPoints) return kNoPoints5x;
  const int n = int(count);
  if (guided) {
    if (!guide_rail(s, g1, n, out.uv1) || !guide_rail(s, g2, n, out.uv2)) return kNoPoints5x;
  } else {
    band_rail(in, in.start, n, out.uv1);
    band_rail(in, in.end, n, out.uv2);
  }
  int result = rail_axes(in, in.start_axis, p.start_rule, guided ? &g1 : nullptr, p.spacing, out.uv1, out.a1);
  if (result == kDone5x)
    result = rail_axes(in, in.end_axis, p.end_rule, guided ? &g2 : nullptr, p.spacing, out.uv2, out.a2);
  return result;
}

// Builds the rails, samples the spiral and appends tips to the list in machining order: lead-in,
// cut points with their link points, lead-out. On an error or Esc the points already appended are
// left in the list for the caller.
int spiral_5x_points(const SpiralInput5x& in, const SpiralParams5x& p, Path5xPoint** head) {
  SpiralRails5x rails;
  const int result = spiral_rails(in, p, rails);
  if (result != kDone5x) return result;
  const size_t M = rails.uv1.size();
  if (M < 2) return kNoPoints5x;
  // The pass count includes the two rails: 5 passes make 3 blended turns, while 2 or fewer make
  // none and leave just the rails.
  const std::vector<SpiralSample5x> samples = spiral_samples(rails, std::max(p.passes - 2, 0));
  const SurfaceData* s = in.surface;
  auto tip = [&](double u, double v, const Point3d& a) { return tip_of(s, u, v, a, in, p); };
  // A lead belongs to a full spiral; when a single boundary is asked for, both leads are dropped.
  const bool leads = !p.start_only && !p.end_only;
  if (leads && lead_wanted_5x(p.lead_in, p.lead_in_clearance)) {
    const Tip first = tip(rails.uv1[0].x, rails.uv1[0].y, rails.a1[0]);
    const Tip second = tip(rails.uv1[1].x, rails.uv1[1].y, rails.a1[1]);
    if (append_lead_at_5x(first.at, first.axis, second.at, 0, p.lead_in_kind, p.lead_in, p.lead_in_clearance, head))
      return kNoMemory5x;
  }
  bool has_previous = false;
  Tip previous;
  // Folded parameters can jump across the seam between neighbours, say from 359 to 1 on a range of
  // 360, so the closure goes along with each link.
  const int closure = surface_closure(s);
  for (const SpiralSample5x& q : samples) {
    if (q.pass == 1 && zor_esc_hit()) return kEsc5x;
    const bool shown = q.pass == 0 ? !p.end_only : q.pass == 1 ? !p.start_only && !p.end_only : !p.start_only;
    if (!shown) continue;
    const Tip t = tip(q.u, q.v, q.axis);
    // The previous tip is the last one kept, so samples filtered out above never start a link. The
    // link points must go in before the sample's own point to keep the list in travel order.
    if (has_previous && !p.no_refine) {
      const SurfaceLink link{previous.u, previous.v, q.u, q.v,
                             {previous.axis.x, previous.axis.y, previous.axis.z}, {q.axis.x, q.axis.y, q.axis.z},
                             in.side < 0 ? -1.0 : 1.0, p.radius, p.allowance, closure};
      if (append_surface_link_5x(s, link, head) != 0) return kNoMemory5x;
    }
    if (append_cut_point_5x(t.at, t.axis, head)) return kNoMemory5x;
    previous = t, has_previous = true;
  }
  // The last two points of the second rail are evaluated afresh, with the neighbour before the end
  // in the role that the second point has for the lead-in.
  if (leads && lead_wanted_5x(p.lead_out, p.lead_out_clearance)) {
    const Tip last = tip(rails.uv2[M - 1].x, rails.uv2[M - 1].y, rails.a2[M - 1]);
    const Tip before = tip(rails.uv2[M - 2].x, rails.uv2[M - 2].y, rails.a2[M - 2]);
    if (append_lead_at_5x(last.at, last.axis, before.at, 1, p.lead_out_kind, p.lead_out, p.lead_out_clearance, head))
      return kNoMemory5x;
  }
  return kDone5x;
}

}  // namespace zor::fiveaxis
