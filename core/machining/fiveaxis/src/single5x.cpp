// The worker of the single-surface spiral: the two closed curves sampled
// into (u, v) rows on the surface, the spiral between them, the samples
// refined where the surface bulges between them, and a tool position per
// sample.
#include "fiveaxis/single5x.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/command_queries.h"
#include "fiveaxis/axis_laws5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/path5x_moves.h"
#include "fiveaxis/surface_foot5x.h"
#include "fiveaxis/two_lines5x.h"
#include "model/eval_services.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;

constexpr double kMinLead = 2.0;
// Limit on samples per loop times rows, before refinement. It is tested on a double, so a tiny
// step is refused before the count is cast to int.
constexpr double kMaxSamples = 1e7;

double tolerance() { return model::global_tolerance(); }

// A path sample: the place on the surface and the tilt wanted there, kept together so that
// refinement can interpolate both.
struct UV {
  double u = 0, v = 0, tilt = 0;
};

// d brought to the short way round a range of U (into [-U/2, U/2]).
double short_way(double d, double U) { return U > 0 ? d - U * std::round(d / U) : d; }
// u brought into [0, U).
double wrap(double u, double U) { return U > 0 ? u - U * std::floor(u / U) : u; }

// The rows {uA, vA, uB, vB} of the two curves at t = 0, 1/n, .. and 1.
int sample_rows(const SingleInput5x& in, const CurveSamples5x& c1, const CurveSamples5x& c2, int n,
                std::vector<UV>& a, std::vector<UV>& b) {
  // Gives n + 1 entries per curve, paired by equal t: entry i of a and entry i of b are the two
  // ends the spiral blends between.
  a.reserve(n + 10), b.reserve(n + 10);
  // The feet live outside the loop so that each call gets the previous sample's foot back; only
  // the first call is flagged as a start.
  double ua = 0, va = 0, ub = 0, vb = 0;
  for (int i = 0; i <= n; ++i) {
    if (zor_esc_hit()) return kEsc5x;
    const double t = std::min(double(i) / n, 1.0);
    if (!surface_foot_5x(in.surface, c1.point_at(t), i == 0, ua, va)) return kNoPoints5x;
    if (!surface_foot_5x(in.surface, c2.point_at(t), i == 0, ub, vb)) return kNoPoints5x;
    a.push_back({ua, va, 0}), b.push_back({ub, vb, 0});
  }
  return kDone5x;
}

// The first curve's loop, the spiral turns, the second curve's loop.
std::vector<UV> path_samples(const std::vector<UV>& a, const std::vector<UV>& b, int n, const SingleParams5x& p,
                             double U) {
  std::vector<UV> out;
  out.reserve(size_t(n) * std::max(p.rows, 2) + 10);
  // Stops before entry n, which lies at t = 1 and would repeat the start of the closed curve.
  for (int i = 0; i < n; ++i) out.push_back({a[i].u, a[i].v, p.tilt1});
  // The two boundary loops count as rows, so 5 rows leave 3 spiral turns. With 2 rows there are
  // none, and tilt_step must avoid the division by zero.
  const int turns = p.rows - 2;
  double tilt = p.tilt1;
  const double tilt_step = turns >= 1 ? (p.tilt2 - p.tilt1) / (double(n) * turns) : 0.0;
  for (int j = 1; j <= turns; ++j)
    for (int i = 0; i < n; ++i) {
      // Each turn covers 1/turns of the way from a to b, growing evenly with i. With 2 turns and a
      // difference of 10, the first runs from 0 to just under 5 and the second from 5 to just
      // under 10. For u the short way matters: with U = 360, going from 350 to 10 is +20, not
      // -340.
      const double du = short_way(b[i].u - a[i].u, U) / turns, dv = (b[i].v - a[i].v) / turns;
      out.push_back({wrap(a[i].u + (j - 1) * du + i * du / n, U), a[i].v + (j - 1) * dv + i * dv / n, tilt});
      tilt += tilt_step;
    }
  for (int i = 0; i < n; ++i) out.push_back({b[i].u, b[i].v, p.tilt2});
  return out;
}

// Samples added between two neighbours where the surface between them
// bulges from their chord by the tolerance or more.
std::vector<UV> refined(const SurfaceData* s, const std::vector<UV>& path, double U) {
  std::vector<UV> out;
  out.reserve(path.size());
  const double eps = tolerance();
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    const UV &x = path[k], &y = path[k + 1];
    out.push_back(x);
    const double du = short_way(y.u - x.u, U), dv = y.v - x.v;
    const Point3d mid = 0.5 * (surface_frame_5x(s, x.u, x.v).S + surface_frame_5x(s, y.u, y.v).S);
    // Sag is measured at one place, the parameter midpoint, against the middle of the chord.
    const double sag = model::len(surface_frame_5x(s, wrap(x.u + du / 2, U), x.v + dv / 2).S - mid);
    // A sag of 0.035 at a tolerance of 0.01 gives m = 3, so samples go in at 1/4, 1/2 and 3/4. The
    // negated test below also skips a NaN before it could reach the cast to int.
    const double m = eps > 0 ? std::floor(sag / eps) : 0.0;
    if (!(m >= 1)) continue;
    for (int i = 1; i <= int(std::min(m, 1e4)); ++i) {
      const double f = i / (m + 1);
      out.push_back({wrap(x.u + f * du, U), x.v + f * dv, x.tilt + f * (y.tilt - x.tilt)});
    }
  }
  // The loop writes only the left sample of each pair, so the last one is added here.
  if (!path.empty()) out.push_back(path.back());
  return out;
}

struct Tool {
  Point3d tip, axis;
};

// Works back from the contact point: out along the normal by allowance and corner radius, sideways
// to the tool's centre line, then down the axis by the corner radius. For diameter 10 and corner
// radius 2 the sideways part is 3; a ball has none. When the axis lies along the normal there is
// no sideways direction and the shift is left out.
Tool tool_at(const SurfaceData* s, const UV& q, const SingleInput5x& in, const SingleParams5x& p, double lead) {
  SurfaceFrame5x f = surface_frame_5x(s, q.u, q.v);
  const Point3d N = (in.side < 0 ? -1.0 : 1.0) * f.N;
  const Point3d t = single_axis(N, lead, q.tilt);
  const double R = p.corner_radius;
  Point3d tip = f.S + (p.allowance + R) * N - R * t;
  if (!is_ball_5x(p.diameter, R)) {
    Point3d across = N - vec3_dot(N, t) * t;
    if (vec3_normalize(&across) > 0) tip = tip + (p.diameter / 2 - R) * across;
  }
  return {tip, t};
}

}  // namespace

double single_lead_angle(double asked) {
  if (asked >= 0 && asked < kMinLead) return kMinLead;
  if (asked < 0 && asked > -kMinLead) return -kMinLead;
  return asked;
}

// Starts from the normal flattened into the YZ plane, turns it by the lead about -x, then by the
// tilt about the cross product of -x and N. A normal along x flattens to nothing, so N itself is
// the start.
Point3d single_axis(const Point3d& N, double lead, double tilt) {
  const Point3d minus_x{-1, 0, 0};
  Point3d m{0, N.y, N.z};
  if (!(vec3_normalize(&m) > 0)) m = N;
  Point3d t = rotated(m, minus_x, lead);
  t = rotated(t, vec3_cross(minus_x, N), tilt);
  return vec3_normalize(&t) > 0 ? t : N;
}

int single_5x_points(const SingleInput5x& in, const SingleParams5x& p, Path5xPoint** head) {
  if (!in.surface || !in.curve1 || !in.curve2 || !(p.step > 0) || p.rows < 2) return kNoPoints5x;
  // A larger corner radius would make the sideways shift in tool_at negative.
  if (p.corner_radius < 0 || p.corner_radius > p.diameter / 2 + tolerance()) return kNoPoints5x;
  CurveSamples5x c1, c2;
  if (!c1.sample(in.curve1, p.step) || !c2.sample(in.curve2, p.step)) return kZeroLength5x;
  if (!c1.closed || !c2.closed) return kNotClosed5x;
  const double eps = tolerance();
  if (c1.length <= eps || c2.length <= eps) return kZeroLength5x;
  // The longer curve sets the count for both: lengths 95 and 60 with step 10 give n = 10.
  const double count = std::ceil(std::max(c1.length, c2.length) / p.step);
  if (!(count >= 1) || count * std::max(p.rows, 2) > kMaxSamples) return kNoPoints5x;
  const int n = int(count);
  std::vector<UV> a, b;
  int result = sample_rows(in, c1, c2, n, a, b);
  if (result != kDone5x) return result;
  const double U = in.surface->u_range;
  const std::vector<UV> path = refined(in.surface, path_samples(a, b, n, p, U), U);
  const double lead_angle = single_lead_angle(p.lead_angle);
  // All positions are computed before anything is appended, so Esc up to here leaves the caller's
  // list untouched. The leads also need the neighbouring tips for their direction.
  std::vector<Tool> tools;
  tools.reserve(path.size());
  for (const UV& q : path) {
    if (zor_esc_hit()) return kEsc5x;
    tools.push_back(tool_at(in.surface, q, in, p, lead_angle));
  }
  const Tool &first = tools.front(), &second = tools.size() > 1 ? tools[1] : first;
  if (lead_wanted_5x(p.lead_in, p.lead_in_clearance) &&
      append_lead_at_5x(first.tip, first.axis, second.tip, 0, p.lead_in_kind, p.lead_in, p.lead_in_clearance, head))
    return kNoMemory5x;
  for (const Tool& t : tools)
    if (append_cut_point_5x(t.tip, t.axis, head)) return kNoMemory5x;
  const Tool &last = tools.back(), &before = tools.size() > 1 ? tools[tools.size() - 2] : last;
  if (lead_wanted_5x(p.lead_out, p.lead_out_clearance) &&
      append_lead_at_5x(last.tip, last.axis, before.tip, 1, p.lead_out_kind, p.lead_out, p.lead_out_clearance, head))
    return kNoMemory5x;
  return kDone5x;
}

}  // namespace zor::fiveaxis
