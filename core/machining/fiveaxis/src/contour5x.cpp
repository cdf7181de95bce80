// The 5-axis contour worker: samples along the guide, the surface point
// nearest to each, the tool axis by the rule, and the ball's tip kept the
// allowance off the surface.
#include "fiveaxis/contour5x.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/shell_state.h"
#include "fiveaxis/axis_rules5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/path5x_moves.h"
#include "fiveaxis/surface_closure.h"
#include "fiveaxis/surface_foot5x.h"
#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/point_projection.h"
#include "model/surface_normal.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;
using model::P3;

// A tip no farther than this from the last one written is left out, so repeated cut points stay
// off the path.
constexpr double kSameTip = 1e-05;

struct Sample {
  Point3d P, A;
  double t = 0, u = 0, v = 0;
};

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

using Frame = SurfaceFrame5x;

Frame frame_at(const SurfaceData* s, double u, double v) { return surface_frame_5x(s, u, v); }

Path5xPoint point_record(const Point3d& C, const Point3d& A) {
  Path5xPoint r{};
  r.x = C.x, r.y = C.y, r.z = C.z;
  r.i = A.x, r.j = A.y, r.k = A.z;
  r.code = 4;
  r.kind = 1;
  return r;
}

bool any_nonzero(std::initializer_list<double> values) {
  for (double v : values)
    if (v != 0) return true;
  return false;
}

}  // namespace

// Splits the guide into equal fractions from 0 to 1, at least three spans and none longer than
// step. Length 10 with step 3 gives ceil(3.33) = 4 spans, so 0, 0.25, 0.5, 0.75, 1. *length is set
// even when the result is empty, which lets the caller tell a zero-length guide from an unusable
// step.
std::vector<double> guide_positions(Obj3D* guide, double step, double* length) {
  // Below the model's zero length a curve has none (the quadrature leaves
  // a trace of rounding on a curve of coincident points).
  double L = guide ? CurveLength(guide) : 0.0;
  if (!(L > model::kZeroLength)) L = 0.0;
  if (length) *length = L;
  if (!(L > 0) || !(step > 0) || !std::isfinite(L / step)) return {};
  const double count = std::max(std::ceil(L / step), 3.0);
  // Past this limit the result is empty rather than coarser; it also keeps the conversion to int
  // in range.
  if (count > 1e7) return {};
  const int n = int(count);
  std::vector<double> t(n + 1);
  for (int i = 0; i <= n; ++i) t[i] = std::min(double(i) / n, 1.0);
  return t;
}

// The keys must be in rising order of s; outside them the first or last direction holds. With
// (0,0,1) at s = 0 and (1,0,0) at s = 0.5, t = 0.25 gives (0.5, 0, 0.5), which is then brought to
// unit length. Two opposite directions cancel half way and give the fallback (0,0,1).
Point3d interpolate_axis_table(double t, const std::vector<AxisKey5x>& table) {
  if (table.empty()) return {0, 0, 1};
  Point3d d = table.front().d;
  if (t > table.front().s) {
    d = table.back().d;
    for (size_t k = 1; k < table.size(); ++k) {
      const AxisKey5x &a = table[k - 1], &b = table[k];
      // An exact hit takes the key as it stands, so of two keys at one s the earlier holds there
      // and the later just beyond. A span of no width cannot pass the next test, which keeps the
      // division below from dividing by zero.
      if (t == b.s) {
        d = b.d;
        break;
      }
      if (a.s <= t && t < b.s) {
        d = a.d + (t - a.s) / (b.s - a.s) * (b.d - a.d);
        break;
      }
    }
  }
  return unit_or(d, {0, 0, 1});
}

// Piecewise linear, starting from an implied pair (0, 0). With pairs (0.5, 0.2) and (1, 1), t =
// 0.75 is half way through the second span and gives 0.6. Beyond the last pair t maps to itself,
// so a list meant to cover the whole curve must end at first = 1.
double sync_map(double t, const std::vector<std::pair<double, double>>& pairs) {
  std::pair<double, double> before{0, 0};
  for (const auto& p : pairs) {
    if (p.first >= t && before.first <= t) {
      // A leading pair with first = 0 makes a span of no width; f = 1 then takes that pair's own
      // value instead of dividing by zero.
      const double f = p.first > before.first ? (t - before.first) / (p.first - before.first) : 1.0;
      return std::clamp(before.second + f * (p.second - before.second), 0.0, 1.0);
    }
    before = p;
  }
  return std::clamp(t, 0.0, 1.0);
}

// Works in two passes: all samples are taken before anything is written, because the lead-in needs
// the second tip, and a missing foot then returns with the list untouched. After Esc or a failed
// append in the second pass, the records already written stay in *head for the caller to keep or
// free.
int contour_5x_points(const ContourInput5x& in, const ContourParams5x& p, Path5xPoint** head) {
  if (!in.surface || !in.guide) return kNoPoints5x;
  double L = 0;
  const std::vector<double> ts = guide_positions(in.guide, p.step, &L);
  if (!(L > 0)) return kZeroLength5x;
  if (ts.empty()) return kNoPoints5x;
  CurveSamples5x guide;
  if (!guide.sample(in.guide, p.step)) return kNoPoints5x;
  AxisRules5x rules(in, p.rule);
  if (!rules.prepare(&guide, p.step)) return kNoPoints5x;

  std::vector<Sample> samples;
  samples.reserve(ts.size());
  double u = 0, v = 0;
  for (double t : ts) {
    const Point3d P = guide.point_at(t);
    // u and v live outside the loop, so each call starts from the previous foot's parameters; the
    // flag is true for the first sample alone.
    if (!surface_foot_5x(in.surface, P, samples.empty(), u, v)) return kNoPoints5x;
    samples.push_back({P, rules.axis(t, frame_at(in.surface, u, v)), t, u, v});
  }

  const double side = in.side < 0 ? -1.0 : 1.0;
  // The ball's centre lies radius + allowance from the surface along the normal, and the tip one
  // radius back from it along the axis. With radius 5, allowance 0.5 and the axis along the
  // normal, the tip stands 5.5 - 5 = 0.5 off the surface.
  auto tip = [&](const Sample& s) {
    const Frame f = frame_at(in.surface, s.u, s.v);
    return f.S + side * (p.allowance + p.radius) * f.N - p.radius * s.A;
  };
  std::vector<Point3d> tips;
  const int closure = surface_closure(in.surface);
  for (size_t k = 0; k < samples.size(); ++k) {
    if (zor_esc_hit()) return kEsc5x;
    const Sample& s = samples[k];
    const Point3d C = tip(s);
    if (k == 0 && any_nonzero({p.lead_in[0], p.lead_in[1], p.lead_in[2], p.lead_in_clearance}) && samples.size() > 1) {
      const Point3d next = tip(samples[1]);
      const double P[3] = {C.x, C.y, C.z}, A[3] = {s.A.x, s.A.y, s.A.z}, Q[3] = {next.x, next.y, next.z};
      const LeadMove m{0, p.lead_in_kind, p.lead_in[0], p.lead_in[1], p.lead_in[2], p.lead_in_clearance};
      if (append_lead_move_5x(P, A, Q, m, head) != 0) return kNoMemory5x;
    }
    // The link starts from the previous sample, not the last tip written, and goes in before this
    // sample's own point to keep the path in order.
    if (k > 0) {
      const Sample& b = samples[k - 1];
      SurfaceLink link{b.u, b.v, s.u, s.v, {b.A.x, b.A.y, b.A.z}, {s.A.x, s.A.y, s.A.z}, side, p.radius, p.allowance,
                       closure};
      if (append_surface_link_5x(in.surface, link, head) != 0) return kNoMemory5x;
    }
    if (tips.empty() || model::len(C - tips.back()) > kSameTip) {
      const Path5xPoint r = point_record(C, s.A);
      if (Path5xPoint_Append(head, &r) != 0) return kNoMemory5x;
      tips.push_back(C);
    }
  }
  // The direction comes from the last two tips written, which are known to differ; a path of one
  // tip has none and gets no lead-out.
  if (any_nonzero({p.lead_out[0], p.lead_out[1], p.lead_out[2], p.lead_out_clearance}) && tips.size() > 1) {
    const Point3d &C = tips.back(), &before = tips[tips.size() - 2], &A = samples.back().A;
    const double P[3] = {C.x, C.y, C.z}, Ax[3] = {A.x, A.y, A.z}, Q[3] = {before.x, before.y, before.z};
    const LeadMove m{1, p.lead_out_kind, p.lead_out[0], p.lead_out[1], p.lead_out[2], p.lead_out_clearance};
    if (append_lead_move_5x(P, Ax, Q, m, head) != 0) return kNoMemory5x;
  }
  return kDone5x;
}

}  // namespace zor::fiveaxis
