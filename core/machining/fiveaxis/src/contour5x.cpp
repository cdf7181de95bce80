// The 5-axis contour worker: samples along the guide, the surface point
// nearest to each, the tool axis by the rule, and the ball's tip kept the
// allowance off the surface.
#include "fiveaxis/contour5x.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/shell_state.h"
#include "fiveaxis/axis_laws5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/path5x_moves.h"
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

constexpr double kReprojectDistance = 0.01;
constexpr double kSameTip = 1e-05;

struct Sample {
  Point3d P, A;
  double t = 0, u = 0, v = 0;
};

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

// The foot of P on the surface, from the previous one when there is one.
bool foot(const SurfaceData* s, const Point3d& P, bool first, double& u, double& v) {
  double p[3] = {P.x, P.y, P.z};
  if (!first && ProjectPointToSurface(s, p, &u, &v, kStartGiven) == kProjFound) {
    double S[3], N[3];
    SurfaceNormalEval(s, u, v, S, N);
    if (model::len(P3(S) - P) <= kReprojectDistance) return true;
  }
  double u2 = u, v2 = v;
  if (ProjectPointToSurface(s, p, &u2, &v2, kStartNearest) != kProjFound) return !first;
  u = u2, v = v2;
  return true;
}

struct Frame {
  Point3d S, N;  // surface point, unit normal
};

Frame frame_at(const SurfaceData* s, double u, double v) {
  double S[3], N[3];
  SurfaceNormalEval(s, u, v, S, N);
  return {P3(S), unit_or(P3(N), {0, 0, 1})};
}

struct AxisRules {
  const ContourInput5x& in;
  int rule;
  std::vector<AxisKey5x> table;
  std::vector<std::pair<double, double>> pairs;
  CurveSamples5x second;

  Point3d axis(double t, const Frame& f) const {
    switch (rule) {
      case kRuleAxisLines: return interpolate_axis_table(t, table);
      case kRuleSecondCurve:
        if (!in.second) return {0, 0, 1};
        return unit_or(second.point_at(pairs.empty() ? t : sync_map(t, pairs)) - f.S, {0, 0, 1});
      case kRuleFixedPoint: return in.has_point ? unit_or(in.point - f.S, {0, 0, 1}) : Point3d{0, 0, 1};
      case kRuleLineFrame:
        if (!in.law1 && !in.law2) return unit_or(in.f1, {0, 0, 1});
        return axis_by_laws(t, in.law1, in.law2, in.f1, in.f2, in.f3);
      case kRuleSurfaceFrame: {
        if (!in.frame_surface) return double(in.side) * f.N;
        double p[3] = {f.S.x, f.S.y, f.S.z};
        return axis_by_laws_at_point(t, in.law1, in.law2, in.code1, in.code2, in.base_code, in.frame_surface, p);
      }
      default: return {0, 0, 1};
    }
  }
};

// The rule's tables: the axis lines by position along the guide, the
// synchronisation pairs by position on the guide.
bool prepare_rules(AxisRules& r, const CurveSamples5x& guide, double step) {
  if (r.rule == kRuleAxisLines) {
    for (const AxisLine5x& l : r.in.axis_lines)
      r.table.push_back({guide.fraction_of(l.first), unit_or(l.last - l.first, {0, 0, 1})});
    if (r.table.empty()) r.table.push_back({0, {0, 0, 1}});
    std::stable_sort(r.table.begin(), r.table.end(), [](const auto& a, const auto& b) { return a.s < b.s; });
    r.table.erase(std::unique(r.table.begin(), r.table.end(), [](const auto& a, const auto& b) { return a.s == b.s; }),
                  r.table.end());
    // Round a closed guide the table wraps: its end carries its start's direction.
    if (guide.closed && r.table.back().s < 1) r.table.push_back({1, r.table.front().d});
  }
  if (r.rule == kRuleSecondCurve && r.in.second) {
    if (!r.second.sample(r.in.second, step)) return false;
    for (const AxisLine5x& l : r.in.sync_lines) r.pairs.push_back({guide.fraction_of(l.first), r.second.fraction_of(l.last)});
    if (!r.pairs.empty()) r.pairs.push_back({1, 1});
    std::stable_sort(r.pairs.begin(), r.pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return true;
}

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

std::vector<double> guide_positions(Obj3D* guide, double step, double* length) {
  // Below the model's zero length a curve has none (the quadrature leaves
  // a trace of rounding on a curve of coincident points).
  double L = guide ? CurveLength(guide) : 0.0;
  if (!(L > model::kZeroLength)) L = 0.0;
  if (length) *length = L;
  if (!(L > 0) || !(step > 0) || !std::isfinite(L / step)) return {};
  const double count = std::max(std::ceil(L / step), 3.0);
  if (count > 1e7) return {};
  const int n = int(count);
  std::vector<double> t(n + 1);
  for (int i = 0; i <= n; ++i) t[i] = std::min(double(i) / n, 1.0);
  return t;
}

Point3d interpolate_axis_table(double t, const std::vector<AxisKey5x>& table) {
  if (table.empty()) return {0, 0, 1};
  Point3d d = table.front().d;
  if (t > table.front().s) {
    d = table.back().d;
    for (size_t k = 1; k < table.size(); ++k) {
      const AxisKey5x &a = table[k - 1], &b = table[k];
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

double sync_map(double t, const std::vector<std::pair<double, double>>& pairs) {
  std::pair<double, double> before{0, 0};
  for (const auto& p : pairs) {
    if (p.first >= t && before.first <= t) {
      const double f = p.first > before.first ? (t - before.first) / (p.first - before.first) : 1.0;
      return std::clamp(before.second + f * (p.second - before.second), 0.0, 1.0);
    }
    before = p;
  }
  return std::clamp(t, 0.0, 1.0);
}

int contour_5x_points(const ContourInput5x& in, const ContourParams5x& p, Path5xPoint** head) {
  if (!in.surface || !in.guide) return kNoPoints5x;
  double L = 0;
  const std::vector<double> ts = guide_positions(in.guide, p.step, &L);
  if (!(L > 0)) return kZeroLength5x;
  if (ts.empty()) return kNoPoints5x;
  CurveSamples5x guide;
  if (!guide.sample(in.guide, p.step)) return kNoPoints5x;
  AxisRules rules{in, p.rule, {}, {}, {}};
  if (!prepare_rules(rules, guide, p.step)) return kNoPoints5x;

  std::vector<Sample> samples;
  samples.reserve(ts.size());
  double u = 0, v = 0;
  for (double t : ts) {
    const Point3d P = guide.point_at(t);
    if (!foot(in.surface, P, samples.empty(), u, v)) return kNoPoints5x;
    samples.push_back({P, rules.axis(t, frame_at(in.surface, u, v)), t, u, v});
  }

  const double side = in.side < 0 ? -1.0 : 1.0;
  auto tip = [&](const Sample& s) {
    const Frame f = frame_at(in.surface, s.u, s.v);
    return f.S + side * (p.allowance + p.radius) * f.N - p.radius * s.A;
  };
  std::vector<Point3d> tips;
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
    if (k > 0) {
      const Sample& b = samples[k - 1];
      SurfaceLink link{b.u, b.v, s.u, s.v, {b.A.x, b.A.y, b.A.z}, {s.A.x, s.A.y, s.A.z}, side, p.radius, p.allowance};
      if (append_surface_link_5x(in.surface, link, head) != 0) return kNoMemory5x;
    }
    if (tips.empty() || model::len(C - tips.back()) > kSameTip) {
      const Path5xPoint r = point_record(C, s.A);
      if (Path5xPoint_Append(head, &r) != 0) return kNoMemory5x;
      tips.push_back(C);
    }
  }
  if (any_nonzero({p.lead_out[0], p.lead_out[1], p.lead_out[2], p.lead_out_clearance}) && tips.size() > 1) {
    const Point3d &C = tips.back(), &before = tips[tips.size() - 2], &A = samples.back().A;
    const double P[3] = {C.x, C.y, C.z}, Ax[3] = {A.x, A.y, A.z}, Q[3] = {before.x, before.y, before.z};
    const LeadMove m{1, p.lead_out_kind, p.lead_out[0], p.lead_out[1], p.lead_out[2], p.lead_out_clearance};
    if (append_lead_move_5x(P, Ax, Q, m, head) != 0) return kNoMemory5x;
  }
  return kDone5x;
}

}  // namespace zor::fiveaxis
