/*
 * Gives the tool axis at fraction t of the guide under one of the axis rules. prepare must run
 * before axis: it builds the direction table for axis lines, or samples the second curve and
 * builds its position pairs. axis then only reads them, together with the frame of the current
 * surface point.
 */
#include "fiveaxis/axis_rules5x.h"

#include <algorithm>

#include "fiveaxis/axis_laws5x.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator-;
using model::operator*;

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

}  // namespace

bool AxisRules5x::prepare(const CurveSamples5x* guide, double step) {
  // Without a guide every line sits at position 0, so only the first direction survives the
  // removal of duplicates.
  auto position = [&](const Point3d& p) { return guide ? guide->fraction_of(p) : 0.0; };
  if (rule == kRuleAxisLines) {
    for (const AxisLine5x& l : in.axis_lines)
      table.push_back({position(l.first), unit_or(l.last - l.first, {0, 0, 1})});
    if (table.empty()) table.push_back({0, {0, 0, 1}});
    // The stable sort keeps pick order among equal positions, so the line picked first wins when
    // duplicates are removed.
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.s < b.s; });
    table.erase(std::unique(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.s == b.s; }),
                table.end());
    // Round a closed guide the table wraps: its end carries its start's direction.
    if ((!guide || guide->closed) && table.back().s < 1) table.push_back({1, table.front().d});
  }
  if (rule == kRuleSecondCurve && in.second) {
    if (!second.sample(in.second, step)) return false;
    if (guide)
      for (const AxisLine5x& l : in.sync_lines) pairs.push_back({position(l.first), second.fraction_of(l.last)});
    // Ties the ends of both curves together once the user has given at least one pair.
    if (!pairs.empty()) pairs.push_back({1, 1});
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return true;
}

Point3d AxisRules5x::axis(double t, const SurfaceFrame5x& f) const {
  switch (rule) {
    case kRuleAxisLines: return interpolate_axis_table(t, table);
    case kRuleSecondCurve:
      if (!in.second) return {0, 0, 1};
      // Points from the surface point towards the matching point of the second curve; without
      // pairs, equal fractions match.
      return unit_or(second.point_at(pairs.empty() ? t : sync_map(t, pairs)) - f.S, {0, 0, 1});
    case kRuleFixedPoint: return in.has_point ? unit_or(in.point - f.S, {0, 0, 1}) : Point3d{0, 0, 1};
    case kRuleLineFrame:
      if (!in.law1 && !in.law2) return unit_or(in.f1, {0, 0, 1});
      return axis_by_laws(t, in.law1, in.law2, in.f1, in.f2, in.f3);
    case kRuleSurfaceFrame: {
      // The normal is flipped when the side is negative.
      if (!in.frame_surface) return double(in.side < 0 ? -1 : 1) * f.N;
      double p[3] = {f.S.x, f.S.y, f.S.z};
      return axis_by_laws_at_point(t, in.law1, in.law2, in.code1, in.code2, in.base_code, in.frame_surface, p);
    }
    default: return {0, 0, 1};
  }
}

}  // namespace zor::fiveaxis
