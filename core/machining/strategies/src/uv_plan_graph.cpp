// The planner's end-point graph: segment ends sorted by position, small
// gaps bridged to the nearest end or edge, dangling segments dropped, and
// the nodes and vertices on which the loop search walks.
#include <algorithm>
#include <cmath>

#include "strategies/uv_plan.h"

namespace zor::strategies::uvplan {
namespace {

// Tests each coordinate by itself, so the tolerance is a square and not a circle.
bool same_end(const UvEndpoint& a, const UvEndpoint& b) {
  return std::fabs(a.u - b.u) <= kEps && std::fabs(a.v - b.v) <= kEps;
}

// The order of the array: u ascending, v ascending within EPS of u;
// coincident entries keep their order (adjacent swaps until none is left).
void sort_endpoints(std::vector<UvEndpoint>& e) {
  // An insertion by neighbour swaps. Its purpose is that ends at one place stand next to each
  // other, on which unmatched and the building of vertices rely.
  for (size_t k = 1; k < e.size(); ++k) {
    for (size_t i = k; i > 0; --i) {
      UvEndpoint& a = e[i - 1];
      UvEndpoint& b = e[i];
      if (std::fabs(b.u - a.u) < kEps && std::fabs(b.v - a.v) < kEps) break;
      bool swap = std::fabs(b.u - a.u) < kEps && b.v < a.v + 0.1 * kEps;
      if (!swap) swap = std::fabs(b.u - a.u) >= kEps && b.u < a.u - 0.1 * kEps;
      if (!swap) break;
      std::swap(a, b);
    }
  }
}

// Looks only at the two neighbours, so the array has to be sorted.
bool unmatched(const std::vector<UvEndpoint>& e, size_t k) {
  const bool before = k > 0 && same_end(e[k], e[k - 1]);
  const bool after = k + 1 < e.size() && same_end(e[k], e[k + 1]);
  return !before && !after;
}

double dist(double u1, double v1, double u2, double v2) { return std::hypot(u2 - u1, v2 - v1); }

// A two-point bridge from e to (u, v) that continues e's segment in its
// own direction, at the head of the list.
UvSegment* add_bridge(const UvEndpoint& e, double u, double v, std::vector<UvEndpoint>& extra, int other_id) {
  UvPlanState& s = uv_plan_state();
  UvSegment b;
  b.id = e.seg->id;
  b.start_kind = b.end_kind = 1;
  b.pts.resize(2);
  // If e is the end of its segment (end 1), the bridge starts at e and finishes at (u, v); if e is
  // a start, the bridge finishes at e. The direction of travel so carries through the joint.
  b.pts[1 - e.end] = UvPoint{e.u, e.v};
  b.pts[e.end] = UvPoint{u, v};
  // The segments live in a list, so the addresses held by the endpoints stay valid when one is
  // added.
  s.segments.push_front(std::move(b));
  UvSegment* seg = &s.segments.front();
  // The new ends are collected apart, because the callers are still stepping through the endpoint
  // array by index.
  extra.push_back(UvEndpoint{e.u, e.v, seg, e.id, 1 - e.end});
  extra.push_back(UvEndpoint{u, v, seg, other_id, e.end});
  return seg;
}

void merge_extras(std::vector<UvEndpoint>& extra) {
  if (extra.empty()) return;
  std::vector<UvEndpoint>& e = uv_plan_state().endpoints;
  e.insert(e.end(), extra.begin(), extra.end());
  sort_endpoints(e);
}

// Enters each segment twice, its first point as end 0 and its last as end 1. A closed segment's
// two entries match each other.
int make_endpoints() {
  UvPlanState& s = uv_plan_state();
  if (s.segments.empty()) return kNoPlan;
  s.endpoints.clear();
  s.endpoints.reserve(2 * s.segments.size() + 1);
  for (UvSegment& seg : s.segments) {
    s.endpoints.push_back(UvEndpoint{seg.pts.front().u, seg.pts.front().v, &seg, seg.id, 0});
    s.endpoints.push_back(UvEndpoint{seg.pts.back().u, seg.pts.back().v, &seg, seg.id, 1});
  }
  sort_endpoints(s.endpoints);
  return kOk;
}

int merge_endpoints() {
  std::vector<UvEndpoint>& e = uv_plan_state().endpoints;
  if (e.size() < 2) return kNoPlan;
  std::vector<UvEndpoint> extra;
  for (size_t k = 0; k < e.size(); ++k) {
    if (!unmatched(e, k)) continue;
    int best = -1;
    // The reach shrinks to the nearest end found so far; at equal distance the later entry wins.
    double bd = kBridge;
    for (size_t f = 0; f < e.size(); ++f) {
      if (f == k) continue;
      const double d = dist(e[k].u, e[k].v, e[f].u, e[f].v);
      if (d <= bd) bd = d, best = static_cast<int>(f);
    }
    // An end already at the same place needs no bridge, which would have no length.
    if (best < 0 || same_end(e[k], e[best])) continue;
    add_bridge(e[k], e[best].u, e[best].v, extra, e[best].id);
  }
  merge_extras(extra);
  return kOk;
}

// Joins the ends still loose to the nearest edge of another segment, splitting that segment at the
// foot so that a vertex can arise there.
int chain_endpoints() {
  UvPlanState& s = uv_plan_state();
  std::vector<UvEndpoint>& e = s.endpoints;
  if (e.size() < 2) return kNoPlan;
  std::vector<UvEndpoint> extra;
  const size_t count = e.size();
  for (size_t k = 0; k < count; ++k) {
    if (!unmatched(e, k)) continue;
    const UvPoint P{e[k].u, e[k].v};
    double best = kBridge;
    SegmentList::iterator T = s.segments.end();
    int edge = 0;
    UvPoint X;
    for (auto it = s.segments.begin(); it != s.segments.end(); ++it) {
      if (&*it == e[k].seg) continue;
      for (int j = 1; j < static_cast<int>(it->pts.size()); ++j) {
        UvPoint foot;
        // The best distance so far serves as the limit, so an edge farther away comes back as more
        // than the limit and is passed over.
        const double d = UvPointEdgeDistance(P, it->pts[j - 1], it->pts[j], &foot, best);
        if (d <= best) best = d, T = it, edge = j, X = foot;
      }
    }
    // Nothing within reach: the end stays loose, and finish_endpoints deals with its segment.
    if (T == s.segments.end()) continue;
    UvSegment* old = &*T;
    const size_t before = s.segments.size();
    UvPlanSplitSegment(&T, X, edge);
    // The list grows only when the segment was really split, and only then are there two new ends
    // at the foot.
    if (s.segments.size() != before) {
      UvSegment* A = &*T;
      UvSegment* B = &*std::next(T);
      extra.push_back(UvEndpoint{X.u, X.v, A, A->id, 1});
      extra.push_back(UvEndpoint{X.u, X.v, B, A->id, 0});
      // Entries of the old segment move to the half that has their end: a start goes to A, an end
      // to B. The collected extras are included, since earlier rounds may have put ends of this
      // segment there.
      for (auto* list : {&e, &extra})
        for (UvEndpoint& x : *list)
          if (x.seg == old) x.seg = x.end == 0 ? A : B;
    }
    // A point already on the edge is joined by the split alone.
    if (std::fabs(P.u - X.u) > kEps || std::fabs(P.v - X.v) > kEps) add_bridge(e[k], X.u, X.v, extra, T->id);
  }
  merge_extras(extra);
  return kOk;
}

int finish_endpoints() {
  UvPlanState& s = uv_plan_state();
  std::vector<UvEndpoint>& e = s.endpoints;
  if (e.size() < 2) return kNoPlan;
  for (size_t k = 0; k < e.size();) {
    if (!unmatched(e, k)) {
      ++k;
      continue;
    }
    UvSegment* dead = e[k].seg;
    // The entries go before the segment, because they point into it.
    e.erase(std::remove_if(e.begin(), e.end(), [&](const UvEndpoint& x) { return x.seg == dead; }), e.end());
    s.segments.remove_if([&](const UvSegment& x) { return &x == dead; });
  }
  if (e.empty()) return kNoPlan;
  s.nodes.clear();
  // Nodes keep the order of the endpoints, so a node's number is its place in the sorted array.
  for (const UvEndpoint& x : e) s.nodes.push_back(UvNode{x.seg, x.u, x.v, x.id, x.end, 0});
  s.vertices.clear();
  // Each vertex covers a run of nodes from first to last: places P, P, Q, Q, Q give 0 to 1 and 2
  // to 4. A run's last is filled in when the next begins, and the final one after the loop.
  s.vertices.push_back(UvVertex{e[0].u, e[0].v, 0, 0});
  for (size_t k = 1; k < e.size(); ++k) {
    if (std::fabs(e[k].u - e[k - 1].u) > kEps || std::fabs(e[k].v - e[k - 1].v) > kEps) {
      s.vertices.back().last = static_cast<int>(k) - 1;
      s.vertices.push_back(UvVertex{e[k].u, e[k].v, static_cast<int>(k), 0});
    }
  }
  s.vertices.back().last = static_cast<int>(e.size()) - 1;
  return kOk;
}

// The graph stage's fixed progress values become the progress value
// whether or not they were shown.
int fixed_progress(double p) {
  if (int r = UvPlanProgress(p)) return r;
  uv_plan_state().progress = p;
  return kOk;
}

}  // namespace

// Distance from p to the edge from a to b, with its foot. For the edge (0,0) to (10,0) and limit
// 5, p = (4,3) gives 3 with foot (4,0), and p = (12,1) gives about 2.24 with foot b. Beyond the
// limit the result is limit + 0.01 and the foot means nothing.
double UvPointEdgeDistance(const UvPoint& p, const UvPoint& a, const UvPoint& b, UvPoint* foot, double limit) {
  *foot = a;
  const double L = dist(a.u, a.v, b.u, b.v);
  // An edge this short has no usable direction, and dividing by its length would fail.
  if (L < kEps) return dist(p.u, p.v, b.u, b.v);
  const double eu = b.u - a.u, ev = b.v - a.v, pu = p.u - a.u, pv = p.v - a.v;
  const double h = std::fabs(eu * pv - ev * pu) / L;
  if (h <= limit) {
    const double t = (eu * pu + ev * pv) / L;
    // A foot slightly past either end is accepted and pulled back to that end.
    if (-limit <= t && t <= L + limit) {
      if (t < 0) return dist(p.u, p.v, a.u, a.v);
      if (t > L) {
        *foot = b;
        return dist(p.u, p.v, b.u, b.v);
      }
      *foot = UvPoint{a.u + eu * t / L, a.v + ev * t / L};
      return h;
    }
  }
  return limit + 0.01;
}

// Ends are joined to ends first, then the loose ones to edges, and what still dangles is dropped
// last; another order would drop segments that could be joined. The nodes point into the segments,
// so both are cleared together on failure. The endpoints serve only this stage and are always
// released.
int UvPlanBuildGraph() {
  UvPlanState& s = uv_plan_state();
  int r = make_endpoints();
  if (!r) r = merge_endpoints();
  if (!r) r = fixed_progress(76.5);
  if (!r) r = chain_endpoints();
  if (!r) r = fixed_progress(78.0);
  if (!r) r = finish_endpoints();
  if (r) {
    s.segments.clear();
    s.nodes.clear();
    s.vertices.clear();
  }
  s.endpoints.clear();
  s.endpoints.shrink_to_fit();
  return r;
}

}  // namespace zor::strategies::uvplan
