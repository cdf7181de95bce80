// Spline elements from the B-spline frames of smoothed DXF polylines: the
// quadratic frame (smoothing type 5) and the cubic one (type 6), its open
// form over clamped knots and its closed form over even knots.
#include <algorithm>
#include <vector>

#include "dxf_import_context.h"

namespace zor2d {
namespace {

// One on-curve point of a cubic Bezier chain with the control points before and after it, each as
// x and y. A segment takes p and out of one node and in and p of the next.
struct Node {
  double p[2], in[2], out[2];
};

// The nodes as one spline element; the first node has no incoming and the
// last no outgoing control point (they sit on the node).
Element2D* make_nodes(DxfImport& im, std::vector<Node>& nodes) {
  if (nodes.size() < 2) return nullptr;
  nodes.front().in[0] = nodes.front().p[0], nodes.front().in[1] = nodes.front().p[1];
  nodes.back().out[0] = nodes.back().p[0], nodes.back().out[1] = nodes.back().p[1];
  SplineNode2D* first = nullptr;
  SplineNode2D* last = nullptr;
  for (const Node& n : nodes) {
    SplineNode2D* s = new_bezier_node(n.p, n.in, n.out);
    if (!s) {
      // Until spline_nodes takes the chain over, only first holds it, so the nodes made so far are
      // freed before the throw.
      free_spline_nodes(first);
      throw std::bad_alloc();
    }
    (last ? last->next : first) = s;
    last = s;
  }
  return im.spline_nodes(first, static_cast<int>(nodes.size()), im.colour.spline);
}

// Repeated knots of the clamped form give zero divisors; such a term counts as 0, the usual
// B-spline convention, which keeps NaN out of the sums.
double safe_div(double a, double b) { return b == 0 ? 0 : a / b; }

}  // namespace

double DxfKnot::operator()(int i) const {
  if (even) return i;
  // With m = 5, indices 0 to 3 give 0, index 4 gives 1, and 5 and above give 2. The repeated end
  // values make the open curve start and end on its outer frame points.
  return i < 4 ? 0 : std::min(i, m) - 3;
}

// Point of the curve at knot a, where just three cubic basis functions are non-zero. Even knots
// give the weights 1/6, 4/6 and 1/6 for B, C and D.
double DxfCubicNode(const DxfKnot& t, int a, double B, double C, double D) {
  const double tm2 = t(a - 2), tm1 = t(a - 1), t0 = t(a), tp1 = t(a + 1), tp2 = t(a + 2);
  return D * safe_div((t0 - tm1) * (t0 - tm1), (tp2 - tm1) * (tp1 - tm1)) +
         B * safe_div((tp1 - t0) * (tp1 - t0), (tp1 - tm2) * (tp1 - tm1)) +
         C * (safe_div((t0 - tm2) * (tp1 - t0), (tp1 - tm2) * (tp1 - tm1)) +
              safe_div((t0 - tm1) * (tp2 - t0), (tp2 - tm1) * (tp1 - tm1)));
}

// Derivative of the same curve by the knot parameter; even knots reduce it to (D - B) / 2.
double DxfCubicSlope(const DxfKnot& t, int a, double B, double C, double D) {
  const double tm2 = t(a - 2), tm1 = t(a - 1), t0 = t(a), tp1 = t(a + 1), tp2 = t(a + 2);
  return D * safe_div(3 * (t0 - tm1), (tp1 - tm1) * (tp2 - tm1)) +
         B * safe_div(3 * (t0 - tp1), (tp1 - tm2) * (tp1 - tm1)) +
         C * (safe_div(2 * tm2 + tp1 - 3 * t0, (tp1 - tm2) * (tp1 - tm1)) +
              safe_div(2 * tp2 + tm1 - 3 * t0, (tp1 - tm1) * (tp2 - tm1)));
}

Element2D* DxfQuadraticBspline(DxfImport& im, const std::vector<DxfVertex>& P, bool closed) {
  const int k = static_cast<int>(P.size());
  if (closed ? k < 2 : k < 3) return nullptr;
  auto at = [&](int i) { return P[static_cast<size_t>(((i % k) + k) % k)]; };
  std::vector<Node> nodes;
  // The inner node between P[i] and P[i + 1].
  auto inner = [&](int i) {
    const DxfVertex a = at(i), b = at(i + 1);
    const double d[2] = {b.x - a.x, b.y - a.y};
    Node n{};
    n.p[0] = (a.x + b.x) / 2, n.p[1] = (a.y + b.y) / 2;
    // The quadratic's control points are the frame points; raised to a cubic, the handles lie a
    // third of the side from its middle. For a side from 0 to 6 the node is at 3, in at 1 and out
    // at 5.
    n.in[0] = a.x + d[0] / 6, n.in[1] = a.y + d[1] / 6;
    n.out[0] = n.p[0] + d[0] / 3, n.out[1] = n.p[1] + d[1] / 3;
    return n;
  };
  if (closed) {
    // Running to i = k makes the last node repeat the first, which closes the curve; at() wraps
    // the index.
    for (int i = 0; i <= k; ++i) nodes.push_back(inner(i));
  } else {
    Node first{};
    first.p[0] = P[0].x, first.p[1] = P[0].y;
    first.out[0] = P[0].x + 2 * (P[1].x - P[0].x) / 3, first.out[1] = P[0].y + 2 * (P[1].y - P[0].y) / 3;
    nodes.push_back(first);
    // The end nodes replace the middles of the first and last side, so k = 4 leaves one inner node
    // and k = 3 none.
    for (int i = 1; i <= k - 3; ++i) nodes.push_back(inner(i));
    Node last{};
    const DxfVertex a = P[k - 2], b = P[k - 1];
    last.p[0] = b.x, last.p[1] = b.y;
    last.in[0] = a.x + (b.x - a.x) / 3, last.in[1] = a.y + (b.y - a.y) / 3;
    nodes.push_back(last);
  }
  return make_nodes(im, nodes);
}

Element2D* DxfCubicBspline(DxfImport& im, const std::vector<DxfVertex>& P, bool closed) {
  const int n = static_cast<int>(P.size());
  if (n < 3) return nullptr;
  const DxfKnot t{closed ? n + 7 : n, closed};
  auto node = [&](int a, const DxfVertex& B, const DxfVertex& C, const DxfVertex& D) {
    Node r{};
    r.p[0] = DxfCubicNode(t, a, B.x, C.x, D.x), r.p[1] = DxfCubicNode(t, a, B.y, C.y, D.y);
    const double s[2] = {DxfCubicSlope(t, a, B.x, C.x, D.x), DxfCubicSlope(t, a, B.y, C.y, D.y)};
    // Neighbouring nodes are one knot unit apart, so a third of the slope is the Bezier handle.
    r.in[0] = r.p[0] - s[0] / 3, r.in[1] = r.p[1] - s[1] / 3;
    r.out[0] = r.p[0] + s[0] / 3, r.out[1] = r.p[1] + s[1] / 3;
    return r;
  };
  std::vector<Node> nodes;
  if (closed) {
    // Even knots enter only as differences, so the offset of 3 in the knot index does not change
    // the result.
    for (int j = 1; j <= n; ++j) nodes.push_back(node(j + 3, P[(j - 1) % n], P[j % n], P[(j + 1) % n]));
    nodes.push_back(nodes.front());
  } else {
    for (int a = 3; a <= n; ++a) nodes.push_back(node(a, P[a - 3], P[a - 2], P[a - 1]));
  }
  return make_nodes(im, nodes);
}

}  // namespace zor2d
