// The worker of milling between two lines: stations along both lines, the
// ruling's ends stood off the ruled surface, the tool lowered along each
// ruling onto the floor, and the passes stacked along the axis.
#include "fiveaxis/two_lines5x.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "fiveaxis/path5x_moves.h"
#include "fiveaxis/ruling_hits5x.h"
#include "fiveaxis/surface_lines5x.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "modelling/nearest_point.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;

// How far beyond line 2 a ruling is followed to find the floor, and
// beyond line 1 to find the upper surface.
constexpr double kReach = 300.0;

double tolerance() { return model::global_tolerance(); }

// The fallback stands in when v has no length to normalise.
Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

// How far the middle of the chord from a to b lies from the curve.
double chord_sag(Obj3D* curve, const Point3d& a, const Point3d& b) {
  const Point3d m = 0.5 * (a + b);
  const double p[3] = {m.x, m.y, m.z};
  double foot[3] = {m.x, m.y, m.z}, t = 0, t2 = 0;
  // Without a foot the sag counts as zero, so no stations are added for that chord.
  if (!NearestPointOnEntity(p, curve, foot, &t, &t2)) return 0.0;
  return model::len(model::P3(foot) - m);
}

// One station's tool placement on the lowest pass; the higher passes are derived from it by moving
// the tip along the axis.
struct Position {
  Point3d tip, axis;
  double step = 0;  // between passes, along the axis
};

// Deletes the entity on every way out of the scope, early returns included.
struct OwnedEntity {
  Obj3D* e = nullptr;
  ~OwnedEntity() {
    if (e) Obj3D_Delete(e);
  }
};

// The tool positions of the stations: the rulings stood off the ruled
// surface, lowered onto the offset floor; stations whose ruling misses the
// floor are left out.
int tool_positions(const TwoLinesInput5x& in, const TwoLinesParams5x& p, const CurveSamples5x& c1,
                   const CurveSamples5x& c2, const std::vector<TwoLinesStation5x>& stations,
                   std::vector<Position>& out) {
  const double R = p.corner_radius;
  // The floor is raised by corner radius plus allowance, so that hits on it are centres of the
  // tool's rounding. With R = 5 and allowance 0.5 the centre is 5.5 off the floor, and over a
  // level floor with an upright axis the tip ends 0.5 above it.
  OwnedEntity floor{offset_surface_copy(in.floor, (R + p.floor_allowance) * (in.floor_side < 0 ? -1 : 1))};
  if (!floor.e) return kNoMemory5x;
  RulingHits5x floor_hits(SurfaceOf(floor.e));
  RulingHits5x upper_hits(in.upper ? SurfaceOf(in.upper) : nullptr);
  const bool ball = is_ball_5x(p.diameter, R);
  // Signed distance of the axis from the ruled surface: diameter 10 and allowance 0.5 give 5.5, or
  // -5.5 on the other side.
  const double k = (p.diameter / 2 + p.side_allowance) * (in.side < 0 ? -1 : 1);
  const int passes = std::max(p.passes, 1);
  model::init_progress(kMessageProgressTwoLines);
  int result = kDone5x;
  for (size_t i = 0; i < stations.size(); ++i) {
    // Cancel and Esc leave the loop by break rather than return, so that the progress display is
    // closed below.
    if (model::progress(double(i) / double(stations.size()))) {
      result = kCancelled5x;
      break;
    }
    if (zor_esc_hit()) {
      result = kEsc5x;
      break;
    }
    const TwoLinesStation5x& st = stations[i];
    const Point3d P1 = c1.point_at(st.t1), P2 = c2.point_at(st.t2);
    Point3d X1 = P1, X2 = P2;
    if (!p.on_lines) {
      // The swapped operands in the second product make both normals tangent x (P2 - P1), so both
      // ends move to the same side when the lines run the same way. A tangent parallel to the
      // ruling gives a zero vector and leaves that end on its line.
      const Point3d n1 = unit_or(vec3_cross(c1.tangent_at(st.t1), P2 - P1), {0, 0, 0});
      const Point3d n2 = unit_or(vec3_cross(P1 - P2, c2.tangent_at(st.t2)), {0, 0, 0});
      X1 = P1 + k * n1, X2 = P2 + k * n2;
    }
    Point3d a = X1 - X2;
    const double span = model::len(a);
    if (!(vec3_normalize(&a) > 0)) continue;
    Point3d Q, tip;
    if (!floor_hits.line_hit(X1, -1.0 * a, span + kReach, Q)) continue;
    if (ball) {
      // Q is the ball's centre, and the tip lies one radius further down the axis.
      tip = Q - R * a;
    } else {
      Point3d H;
      // A tool with a flat face may touch the floor away from its axis, so the floor is tested
      // within a cylinder round the ruling, of the radius at which the corner centres run:
      // diameter 12 with corner 2 gives 4.
      if (!floor_hits.cylinder_top(X1, -1.0 * a, span + kReach, p.diameter / 2 - R, Q, H)) continue;
      tip = H - R * a;
    }
    double step = p.pass_step;
    if (in.upper) {
      Point3d U;
      step = upper_hits.line_hit(X1 + kReach * a, -1.0 * a, span + kReach, U) ? model::len(U - tip) / passes : 0.0;
    }
    out.push_back({tip, a, step});
  }
  model::close_progress();
  if (result != kDone5x) return result;
  // An empty result is an error here because the passes read the first and last positions
  // unconditionally.
  return out.empty() ? kNoPoints5x : kDone5x;
}

// The passes from the one farthest from the floor down to the floor's.
int emit_passes(const TwoLinesParams5x& p, bool both_closed, std::vector<Position>& positions, Path5xPoint** head) {
  const bool lead_in = lead_wanted_5x(p.lead_in, p.lead_in_clearance);
  const bool lead_out = lead_wanted_5x(p.lead_out, p.lead_out_clearance);
  bool first = true;
  int direction = 1;
  // Pass i lies i steps up the axis: with a step of 4 and 3 passes the tips are raised by 8, 4 and
  // then 0. The step belongs to the station, so passes need not be parallel.
  auto at = [&](const Position& q, int i) { return q.tip + (q.step * i) * q.axis; };
  for (int i = p.passes - 1; i >= 0; --i) {
    // Zigzag turns every second pass round on open lines. When both lines are closed, each pass
    // starts again at the same station and keeps its direction.
    const bool reversed = p.zigzag && !both_closed && direction < 0;
    if (reversed) std::reverse(positions.begin(), positions.end());
    const Position& q0 = positions.front();
    const Position& q1 = positions.size() > 1 ? positions[1] : q0;
    int result = kDone5x;
    // Without zigzag each pass gets its own lead-in; with it only the first does, as the passes
    // are joined directly.
    if ((!p.zigzag || first) && lead_in) {
      if (append_lead_at_5x(at(q0, i), q0.axis, at(q1, i), 0, p.lead_in_kind, p.lead_in, p.lead_in_clearance, head))
        result = kNoMemory5x;
      first = false;
    }
    for (size_t k = 0; k < positions.size() && result == kDone5x; ++k)
      if (append_cut_point_5x(at(positions[k], i), positions[k].axis, head)) result = kNoMemory5x;
    const Position& last = positions.back();
    const Position& before = positions.size() > 1 ? positions[positions.size() - 2] : last;
    const Point3d end = at(last, i), end_before = at(before, i);
    if (reversed) std::reverse(positions.begin(), positions.end());
    if (result != kDone5x) return result;
    if (p.zigzag && !both_closed) direction = -direction;
    // A zigzag goes straight on to the next pass and leads out only after the one on the floor.
    if (p.zigzag && i > 0) continue;
    if (lead_out &&
        append_lead_at_5x(end, last.axis, end_before, 1, p.lead_out_kind, p.lead_out, p.lead_out_clearance, head))
      return kNoMemory5x;
  }
  return kDone5x;
}

}  // namespace

// The diameter is twice the corner radius within the tolerance, so no flat face is left: 10 with a
// corner of 5 is a ball.
bool is_ball_5x(double diameter, double corner_radius) {
  return std::fabs(diameter - 2 * corner_radius) < tolerance();
}

// Stations are pairs of positions, one on each line, spread evenly over every section and made
// denser where either line bows away from the chord between neighbours. A failure is reported
// through result, and the caller must look at it before using the list.
std::vector<TwoLinesStation5x> two_lines_stations(const TwoLinesInput5x& in, double step, int* result) {
  std::vector<TwoLinesStation5x> out;
  MiddleInput5x sections_of{nullptr, in.line1, in.line2, in.pairs};
  const std::vector<MiddleSegment5x> sections = middle_segments(sections_of, step, result);
  if (*result != kDone5x) return out;
  CurveSamples5x c1, c2;
  if (!c1.sample(in.line1, step) || !c2.sample(in.line2, step)) {
    *result = kZeroLength5x;
    return out;
  }
  const double eps = tolerance();
  for (size_t s = 0; s < sections.size(); ++s) {
    const MiddleSegment5x& sec = sections[s];
    // Later sections skip k = 0, which would repeat the station that ended the section before.
    for (int k = s == 0 ? 0 : 1; k <= sec.n; ++k) {
      const TwoLinesStation5x here{sec.a1 + k * (sec.b1 - sec.a1) / sec.n, sec.a2 + k * (sec.b2 - sec.a2) / sec.n};
      if (!out.empty()) {
        // Taken by value because the insertions below can reallocate the vector.
        const TwoLinesStation5x before = out.back();
        const int m1 = link_point_count(chord_sag(in.line1, c1.point_at(before.t1), c1.point_at(here.t1)), eps);
        const int m2 = link_point_count(chord_sag(in.line2, c2.point_at(before.t2), c2.point_at(here.t2)), eps);
        // The line that needs more points decides for both, so the stations stay paired. They go
        // in at equal fractions: between 0.2 and 0.3, one extra point lands at 0.25.
        const int m = std::max(m1, m2);
        for (int j = 1; j <= m; ++j)
          out.push_back({before.t1 + j * (here.t1 - before.t1) / (m + 1),
                         before.t2 + j * (here.t2 - before.t2) / (m + 1)});
      }
      out.push_back(here);
    }
  }
  if (out.empty()) *result = kNoPoints5x;
  return out;
}

// Checks the input, then goes from stations to tool positions on the floor to the stacked passes,
// stopping at the first step that fails. The list is not touched before the last step, so an
// earlier error or a cancel adds nothing to it.
int two_lines_5x_points(const TwoLinesInput5x& in, const TwoLinesParams5x& p, Path5xPoint** head) {
  if (!in.line1 || !in.line2 || !in.floor || !SurfaceOf(in.floor)) return kNoPoints5x;
  // A corner radius beyond half the diameter leaves no flat face to rest
  // on: the cylinder about the axis would have a negative radius.
  if (!(p.step > 0) || p.corner_radius < 0 || p.corner_radius > p.diameter / 2 + tolerance()) return kNoPoints5x;
  // No passes means nothing to machine, which counts as success and leaves the list as it was.
  if (p.passes < 1) return kDone5x;
  int result = kDone5x;
  const std::vector<TwoLinesStation5x> stations = two_lines_stations(in, p.step, &result);
  if (result != kDone5x) return result;
  CurveSamples5x c1, c2;
  // Sampled with the same step as inside the station search, so that the stations' positions refer
  // to the same points on the lines.
  if (!c1.sample(in.line1, p.step) || !c2.sample(in.line2, p.step)) return kZeroLength5x;
  std::vector<Position> positions;
  result = tool_positions(in, p, c1, c2, stations, positions);
  if (result != kDone5x) return result;
  return emit_passes(p, c1.closed && c2.closed, positions, head);
}

}  // namespace zor::fiveaxis
