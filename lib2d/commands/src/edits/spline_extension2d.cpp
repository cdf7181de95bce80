// Lengthening or shortening a spline element along its node list, which
// other spline elements may share: inside the list the end moves to the
// parameter at the new length; beyond either end of the list the end
// span is continued smoothly by a new node, and every element on the list
// keeps describing its own curve.
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/curve_fitting.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/modify_commands2d.h"
#include "lib2d/settings2d.h"
#include "base/messages.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kImpossible = 308;
constexpr double kListEndMargin = 0.01;

// Length along the list from its start to parameter p.
double length_to(const SplineData2D& s, double p) {
  if (p <= 0) return 0;
  SplineData2D part = s;
  part.first_param = 0, part.last_param = p;
  return spline_length(part);
}

// Every element on the node list, the given one included.
std::vector<Element2D*> sharers(const SplineNode2D* nodes) {
  std::vector<Element2D*> out;
  const Detail* d = current_detail();
  for (Element2D* e = d ? d->first_element : nullptr; e; e = e->next)
    if (e->type == kElemSpline && e->geom.spline.nodes == nodes) out.push_back(e);
  return out;
}

// A new first node continuing the first span backwards by length; the
// sharers' parameters move up by one.
bool prepend_node(Element2D* e, double length, double* x, double* y) {
  SplineNode2D* first = e->geom.spline.nodes;
  SplineNode2D* second = first ? first->next : nullptr;
  if (!second) return false;
  const double sx[4] = {second->x, second->in_x, first->out_x, first->x};
  const double sy[4] = {second->y, second->in_y, first->out_y, first->y};
  double ox[4], oy[4];
  extension_span(sx, sy, length, ox, oy);
  const double p[2] = {ox[3], oy[3]}, in[2] = {0, 0}, out[2] = {ox[2], oy[2]};
  SplineNode2D* n = new_bezier_node(p, in, out);
  if (!n) return false;
  first->in_x = ox[1], first->in_y = oy[1];
  n->next = first;
  for (Element2D* s : sharers(first)) {
    SplineData2D& g = s->geom.spline;
    g.nodes = n, g.node_count += 1, g.first_param += 1, g.last_param += 1;
  }
  *x = ox[3], *y = oy[3];
  return true;
}

// A new last node continuing the last span by length.
bool append_node(Element2D* e, double length, double* x, double* y) {
  SplineNode2D* last = e->geom.spline.nodes;
  SplineNode2D* before = nullptr;
  while (last && last->next) before = last, last = last->next;
  if (!before) return false;
  const double sx[4] = {before->x, before->out_x, last->in_x, last->x};
  const double sy[4] = {before->y, before->out_y, last->in_y, last->y};
  double ox[4], oy[4];
  extension_span(sx, sy, length, ox, oy);
  const double p[2] = {ox[3], oy[3]}, in[2] = {ox[2], oy[2]}, out[2] = {0, 0};
  SplineNode2D* n = new_bezier_node(p, in, out);
  if (!n) return false;
  last->out_x = ox[1], last->out_y = oy[1];
  last->next = n;
  for (Element2D* s : sharers(e->geom.spline.nodes)) s->geom.spline.node_count += 1;
  *x = ox[3], *y = oy[3];
  return true;
}

}  // namespace

bool ExtendSplineElement2D(Element2D* e, double px, double py, double d) {
  SplineData2D& s = e->geom.spline;
  const double t = get_Zor_epsilon_2d();
  const bool at_start = std::hypot(e->start->x - px, e->start->y - py) < std::hypot(e->end->x - px, e->end->y - py);
  const double pm = at_start ? s.first_param : s.last_param, pf = at_start ? s.last_param : s.first_param;
  const double sm = length_to(s, pm), sf = length_to(s, pf);
  const double total = length_to(s, s.node_count - 1 - kListEndMargin);
  const bool outward_up = pm > pf;
  double target = outward_up ? sm + d : sm - d;
  if (std::fabs(target) < t) target = 0;
  if (std::fabs(target - total) < t) target = total;
  if (outward_up ? target - t < sf : target + t > sf) {
    error_message2d(kImpossible);
    return false;
  }
  double x = 0, y = 0, param = 0;
  if (target < 0) {
    if (!prepend_node(e, -target, &x, &y)) return false;
  } else if (target > total) {
    if (!append_node(e, target - total, &x, &y)) return false;
    param = s.node_count - 1;
  } else {
    std::vector<double> xs(3 * s.node_count), ys(3 * s.node_count);
    if (!spline_tables(s, xs.data(), ys.data()) ||
        !spline_point_at_length(xs.data(), ys.data(), target, &param, &x, &y, 0, s.node_count - 1, t))
      return false;
  }
  MoveElementEnd2D(e, at_start, x, y, param);
  return true;
}
