// The worker of roughing between two guides: stations in step along both
// guides with the surface under each and the axis of each guide's rule,
// then the chosen rows across the band in every layer.
#include "fiveaxis/rough5x.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/command_queries.h"
#include "fiveaxis/axis_rules5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "fiveaxis/path5x_moves.h"
#include "fiveaxis/surface_foot5x.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;

constexpr double kSameTip = 0.001;
constexpr double kMaxRows = 1e5;

struct Station {
  double t1 = 0, t2 = 0;
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;  // feet of the guide points
  Point3d a1, a2;                         // the axes of the guides' rules
};

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

// A number at text[pos] (as a decimal), pos past the digits that follow
// its start; false when there is none.
bool read_number(const std::string& text, size_t& pos, double& out) {
  if (pos >= text.size()) return false;
  const char* start = text.c_str() + pos;
  char* end = nullptr;
  out = std::strtod(start, &end);
  if (end == start) return false;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  return true;
}

struct Worker {
  const RoughInput5x& in;
  const RoughParams5x& p;
  Path5xPoint** head;
  std::vector<Station> stations;
  AxisRules5x shared;  // the axis curve or point both guides follow

  // Every tip of the layers: the links between rows pass above them all.
  std::vector<Point3d> tips;
  // The end of the last row when no lead-out left it: the next row that
  // does not carry straight on from it starts with a link.
  bool open_end = false;
  Point3d end_tip, end_axis;

  Worker(const RoughInput5x& i, const RoughParams5x& q, Path5xPoint** h)
      : in(i), p(q), head(h), shared(i.axis1, i.shared_curve ? kRuleSecondCurve : kRuleAxisLines) {}

  int build_stations(const CurveSamples5x& c1, const CurveSamples5x& c2);
  void tool(double v, size_t k, bool reversed, double d_first, double d_last, Point3d& tip, Point3d& axis) const;
  double link_clearance(const Point3d& tip1, const Point3d& axis1, const Point3d& tip2, const Point3d& axis2) const;
  int link(const Point3d& tip, const Point3d& axis, bool lead_in);
  int row(double v, bool lead_in, bool lead_out, bool reversed, double d_first, double d_last, bool carries_on);
  int layers();
};

int Worker::build_stations(const CurveSamples5x& c1, const CurveSamples5x& c2) {
  int result = kDone5x;
  const std::vector<MiddleSegment5x> sections =
      middle_segments({nullptr, in.guide1, in.guide2, in.pairs}, p.step, &result);
  if (result != kDone5x) return result;
  AxisRules5x rules1(in.axis1, p.rule1), rules2(in.axis2, p.rule2);
  if (!rules1.prepare(&c1, p.step) || !rules2.prepare(&c2, p.step)) return kNoPoints5x;
  if (in.shared_curve && !shared.prepare(&c1, p.step)) return kNoPoints5x;
  Station st;
  for (size_t s = 0; s < sections.size(); ++s) {
    const MiddleSegment5x& sec = sections[s];
    for (int k = s == 0 ? 0 : 1; k <= sec.n; ++k) {
      if (zor_esc_hit()) return kEsc5x;
      st.t1 = sec.a1 + k * (sec.b1 - sec.a1) / sec.n;
      st.t2 = std::min(sec.a2 + k * (sec.b2 - sec.a2) / sec.n, 1.0);
      if (st.t1 > 1) continue;
      const bool first = stations.empty();
      if (!surface_foot_5x(in.surface, c1.point_at(st.t1), first, st.u1, st.v1) ||
          !surface_foot_5x(in.surface, c2.point_at(st.t2), first, st.u2, st.v2))
        return kNoPoints5x;
      st.a1 = rules1.axis(st.t1, surface_frame_5x(in.surface, st.u1, st.v1));
      st.a2 = rules2.axis(st.t2, surface_frame_5x(in.surface, st.u2, st.v2));
      stations.push_back(st);
    }
  }
  return stations.empty() ? kNoPoints5x : kDone5x;
}

// The tool at station k of the row at fraction v across the band, its
// stand-off growing from d_first at the row's first station to d_last at
// its last.
void Worker::tool(double v, size_t k, bool reversed, double d_first, double d_last, Point3d& tip,
                  Point3d& axis) const {
  const double f = p.rows > 1 ? (v - 1) / (p.rows - 1) : 0.5;
  const double side = in.side < 0 ? -1.0 : 1.0;
  const size_t n = stations.size();
  const Station& st = stations[reversed ? n - 1 - k : k];
  const double d = n > 1 ? d_first + double(k) * (d_last - d_first) / double(n - 1) : d_first;
  const SurfaceFrame5x fr = surface_frame_5x(in.surface, st.u1 + f * (st.u2 - st.u1), st.v1 + f * (st.v2 - st.v1));
  const Point3d C = fr.S + (d + p.allowance + p.radius) * side * fr.N;
  if (in.shared_point)
    axis = unit_or(in.axis1.point - C, {0, 0, 1});
  else if (in.shared_curve)
    axis = unit_or(shared.second.point_at(shared.pairs.empty() ? st.t1 : sync_map(st.t1, shared.pairs)) - C,
                   {0, 0, 1});
  else
    axis = unit_or(st.a1 + f * (st.a2 - st.a1), {0, 0, 1});
  tip = C - p.radius * axis;
}

// How far along their axes both ends of a link rise, so that the straight
// move between the raised points keeps a tool diameter above every tip of
// the layers, measured along the mean of the two axes.
double Worker::link_clearance(const Point3d& tip1, const Point3d& axis1, const Point3d& tip2,
                              const Point3d& axis2) const {
  const Point3d up = unit_or(axis1 + axis2, axis1);
  double top = -1e300;
  for (const Point3d& t : tips) top = std::max(top, vec3_dot(t, up));
  const double above = top + 2 * p.radius;
  double clearance = 2 * p.radius;
  for (const auto& [tip, axis] : {std::pair{tip1, axis1}, std::pair{tip2, axis2}})
    clearance = std::max(clearance, (above - vec3_dot(tip, up)) / std::max(vec3_dot(axis, up), 0.1));
  return clearance;
}

// The link from the open end of the last row to a row starting at tip:
// up the tool axis, over, and (unless a lead-in takes the tool down) down
// the next axis onto the row.
int Worker::link(const Point3d& tip, const Point3d& axis, bool lead_in) {
  const double clearance = link_clearance(end_tip, end_axis, tip, axis);
  const double none[3] = {0, 0, 0};
  open_end = false;
  if (append_lead_at_5x(end_tip, end_axis, end_tip, 1, 0, none, clearance, head)) return kNoMemory5x;
  if (!lead_in && append_lead_at_5x(tip, axis, tip, 0, 0, none, clearance, head)) return kNoMemory5x;
  return kDone5x;
}

// One row at its fraction across the band, its stand-off growing from
// d_first at its first station to d_last at its last; carries_on when it
// turns back from the end of the row before (zigzag) and needs no link.
int Worker::row(double v, bool lead_in, bool lead_out, bool reversed, double d_first, double d_last,
                bool carries_on) {
  const size_t n = stations.size();
  lead_in = lead_in && lead_wanted_5x(p.lead_in, p.lead_in_clearance);
  lead_out = lead_out && lead_wanted_5x(p.lead_out, p.lead_out_clearance);
  Point3d last_tip, last_axis, before_tip;
  size_t written = 0;
  for (size_t k = 0; k < n; ++k) {
    if (zor_esc_hit()) return kEsc5x;
    Point3d tip, axis;
    tool(v, k, reversed, d_first, d_last, tip, axis);
    if (k == 0 && open_end && !carries_on && link(tip, axis, lead_in) != kDone5x) return kNoMemory5x;
    if (k == 0 && lead_in) {
      Point3d next = tip, next_axis;
      if (n > 1) tool(v, 1, reversed, d_first, d_last, next, next_axis);
      if (append_lead_at_5x(tip, axis, next, 0, p.lead_in_kind, p.lead_in, p.lead_in_clearance, head))
        return kNoMemory5x;
    }
    if (written == 0 || model::len(tip - last_tip) > kSameTip) {
      if (append_cut_point_5x(tip, axis, head)) return kNoMemory5x;
      before_tip = written ? last_tip : tip;
      last_tip = tip, last_axis = axis, ++written;
    }
  }
  if (!written) return kDone5x;
  open_end = !lead_out;
  end_tip = last_tip, end_axis = last_axis;
  if (lead_out &&
      append_lead_at_5x(last_tip, last_axis, before_tip, 1, p.lead_out_kind, p.lead_out, p.lead_out_clearance, head))
    return kNoMemory5x;
  return kDone5x;
}

int Worker::layers() {
  const std::vector<RowRange5x> ranges = parse_rows(p.row_text, p.rows);
  std::vector<double> order;
  for (const RowRange5x& r : ranges)
    for (double v : rows_of(r)) order.push_back(v);
  for (int L = p.layers; L >= 0; --L)
    for (double v : order)
      for (size_t k = 0; k < stations.size(); ++k) {
        Point3d tip, axis;
        tool(v, k, false, L * p.spacing_first, L * p.spacing_last, tip, axis);
        tips.push_back(tip);
      }
  for (int L = p.layers; L >= 0; --L) {
    if (zor_esc_hit()) return kEsc5x;
    const double dF = L * p.spacing_first, dL = L * p.spacing_last;
    for (size_t i = 0; i < order.size(); ++i) {
      const bool last = i + 1 == order.size();
      int result = kDone5x;
      if (!p.zigzag)
        result = row(order[i], true, true, false, dF, dL, false);
      else if (i % 2 == 0)
        result = row(order[i], i == 0, last, false, dF, dL, i > 0);
      else
        result = row(order[i], false, last, true, dL, dF, true);  // each station keeps its stand-off
      if (result != kDone5x) return result;
    }
  }
  return kDone5x;
}

}  // namespace

std::vector<RowRange5x> parse_rows(const std::string& whole, int rows) {
  const std::string text = whole.substr(0, whole.find(';') == std::string::npos ? whole.size() : whole.find(';') + 1);
  if (text.empty() || text == ";") return {{1, double(rows), 1}};
  std::vector<RowRange5x> out;
  size_t pos = 0;
  double a = 0, b = 0, s = 0;
  while (read_number(text, pos, a)) {
    const char c = pos < text.size() ? text[pos] : '\0';
    if (c == ',') {
      out.push_back({a, a, 1}), ++pos;
    } else if (c == ';') {
      out.push_back({a, a, 1});
      break;
    } else if (c == '/') {
      out.push_back({a, a, 1});
      while (pos < text.size() && !std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    } else if (c == '>') {
      ++pos;
      if (!read_number(text, pos, b)) break;
      const char d = pos < text.size() ? text[pos] : '\0';
      if (d == ',') {
        out.push_back({a, b, 1}), ++pos;
      } else if (d == ';') {
        out.push_back({a, b, 1});
        break;
      } else if (d == '/') {
        ++pos;
        if (!read_number(text, pos, s)) break;
        out.push_back({a, b, s});
        if (pos < text.size() && text[pos] == ',') ++pos;
      } else {
        break;
      }
    } else {
      break;
    }
  }
  return out;
}

std::vector<double> rows_of(const RowRange5x& r) {
  std::vector<double> out;
  // A step of 0 would repeat the first row for ever; the step's sign is
  // the way from the first row to the last.
  const double step = std::fabs(r.step);
  if (!(step > 0) || !std::isfinite(r.first) || !std::isfinite(r.last)) return out;
  const double way = r.last >= r.first ? 1.0 : -1.0;
  for (double v = r.first; way * (r.last - v) >= 0 && out.size() < kMaxRows; v += way * step) out.push_back(v);
  return out;
}

int rough_5x_points(const RoughInput5x& in, const RoughParams5x& p, Path5xPoint** head) {
  if (!in.surface || !in.guide1 || !in.guide2 || !(p.step > 0) || p.rows < 1) return kNoPoints5x;
  CurveSamples5x c1, c2;
  if (!c1.sample(in.guide1, p.step) || !c2.sample(in.guide2, p.step)) return kZeroLength5x;
  Worker w(in, p, head);
  const int result = w.build_stations(c1, c2);
  return result != kDone5x ? result : w.layers();
}

}  // namespace zor::fiveaxis
