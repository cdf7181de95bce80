// The planner's loop search: the directed cycles of the segment graph,
// tightened towards its faces, with their orientation and area; the
// point-in-loop test they share with the classification.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "strategies/uv_plan.h"
#include "uv_plan_internal.h"

namespace zor::strategies::uvplan {
namespace {

// Bounds of the depth-first walks: a graph needing more gives no plan.
constexpr long kWalkLimit = 2000000;

}  // namespace

// A vertex owns the nodes first to last inclusive, and this turns those ranges round so that a
// node finds its vertex directly. Two nodes with the same segment pointer are its ends, so
// other[k] is the vertex reached by following k's segment. Build it again whenever nodes or
// vertices change.
GraphIndex::GraphIndex() {
  const UvPlanState& s = uv_plan_state();
  const int n = static_cast<int>(s.nodes.size());
  vertex.assign(n, 0);
  for (int v = 0; v < static_cast<int>(s.vertices.size()); ++v)
    for (int k = s.vertices[v].first; k <= s.vertices[v].last && k < n; ++k) vertex[k] = v;
  other.assign(n, 0);
  std::unordered_map<const UvSegment*, std::vector<int>> ends;
  for (int k = 0; k < n; ++k) ends[s.nodes[k].seg].push_back(k);
  for (int k = 0; k < n; ++k)
    for (int j : ends[s.nodes[k].seg])
      if (j != k) {
        other[k] = vertex[j];
        break;
      }
}

UvLoopStep GraphIndex::step(int node) const { return UvLoopStep{node, -1, vertex[node], other[node]}; }

const UvSegment* step_segment(const UvLoopStep& st) { return uv_plan_state().nodes[st.node].seg; }

// Segments are joined in their stored direction, which holds because the walks take only nodes
// whose end is 0. The first point of each segment is left out after the first, since it repeats
// the joint.
std::vector<UvPoint> loop_polygon(const StepChain& chain) {
  std::vector<UvPoint> poly;
  if (chain.empty()) return poly;
  poly.push_back(step_segment(chain[0])->pts.front());
  for (const UvLoopStep& st : chain) {
    const std::vector<UvPoint>& p = step_segment(st)->pts;
    poly.insert(poly.end(), p.begin() + 1, p.end());
  }
  return poly;
}

// Casts a line of constant u (constant v with swap) through the point, sorts the crossings
// together with the point's own coordinate and reads the answer from its rank: 0 outside, -2
// inside, -1 within kEps of the boundary, -3 undecided, or kEscaped.
int UvPointInLoop(double u, double v, const StepChain& loop, int swap) {
  double a = swap ? v : u;
  const double b = swap ? u : v;
  int result = 0;
  struct Entry {
    double value;
    bool self;
  };
  std::vector<Entry> entries{{b, true}};
  const double e1 = 0.1 * kEps, e3 = 0.03 * kEps;
  for (const UvLoopStep& st : loop) {
    if (UvPlanTick()) return kEscaped;
    const std::vector<UvPoint>& p = step_segment(st)->pts;
    for (size_t i = 1; i < p.size(); ++i) {
      if (i % 20 == 0 && UvPlanTick()) return kEscaped;
      const double a1 = swap ? p[i - 1].v : p[i - 1].u, b1 = swap ? p[i - 1].u : p[i - 1].v;
      const double a2 = swap ? p[i].v : p[i].u, b2 = swap ? p[i].u : p[i].v;
      for (;;) {
        // Edges along the line are skipped, as are those that miss it. What remains has a1 and a2
        // apart, so the division below has a nonzero divisor.
        if ((std::fabs(a - a1) < e1 && std::fabs(a - a2) < e1) || std::max(a1, a2) < a || a < std::min(a1, a2)) break;
        // A line through the upper end of an edge could count the joint twice, so the line is
        // shifted slightly and this edge tried again. Later edges use the shifted line.
        if (std::fabs(a - std::max(a1, a2)) < e3) {
          a += e3;
          result = -3;
          continue;
        }
        const double x = b1 + (b2 - b1) * (a - a1) / (a2 - a1);
        entries.push_back(Entry{std::clamp(x, std::min(b1, b2), std::max(b1, b2)), false});
        break;
      }
    }
  }
  const size_t n = entries.size();
  if (n == 1) return result;
  if (n % 2 == 0) return -3;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t k = 1; k < n; ++k)
      if (entries[k].value <= entries[k - 1].value && std::fabs(entries[k].value - entries[k - 1].value) >= e1) {
        std::swap(entries[k], entries[k - 1]);
        swapped = true;
      }
  }
  size_t pos = 0;
  while (!entries[pos].self) ++pos;
  if ((pos > 0 && std::fabs(entries[pos - 1].value - b) < kEps) ||
      (pos + 1 < n && std::fabs(entries[pos + 1].value - b) < kEps))
    return -1;
  // With crossings at 2 and 6, a point at 4 sorts to pos 1 and is inside, while one at 8 sorts to
  // pos 2 and is outside.
  return (pos + 1) % 2 == 1 ? 0 : -2;
}

// Appends the next untried outgoing segment at the chain's end vertex. last_tried stays in the
// step, so once a caller pops the new step the next call goes on with its sibling; -1 means all
// are used up.
int next_step(const GraphIndex& g, StepChain& chain) {
  const UvPlanState& s = uv_plan_state();
  UvLoopStep& last = chain.back();
  if (last.ev < 0 || last.ev >= static_cast<int>(s.vertices.size())) return kNoPlan;
  const UvVertex& vx = s.vertices[last.ev];
  for (int c = last.last_tried < 0 ? vx.first : last.last_tried + 1; c <= vx.last; ++c) {
    if (s.nodes[c].end != 0) continue;
    last.last_tried = c;
    chain.push_back(g.step(c));
    return kOk;
  }
  return -1;
}

namespace {

int first_starting_at(const StepChain& chain, int vertex, size_t from = 0) {
  for (size_t i = from; i < chain.size(); ++i)
    if (chain[i].sv == vertex) return static_cast<int>(i);
  return -1;
}

// Puts the detour into the loop where it leaves and rejoins it: 1 spliced,
// 0 no place yet, -1 not usable.
int splice_detour(const StepChain& detour, StepChain& loop) {
  const UvLoopStep& b = detour.back();
  if (first_starting_at(detour, b.ev) >= 0) return -1;
  const int X = first_starting_at(loop, b.ev);
  int Y = -1;
  for (size_t i = 0; i < loop.size(); ++i)
    if (loop[i].ev == detour.front().sv) {
      Y = static_cast<int>(i);
      break;
    }
  if (X < 0 || Y < 0) return 0;
  // In a loop A-B-C-D a detour from B to D gives Y = 0 and X = 3: step 0 is kept, the detour
  // replaces steps 1 and 2, and step 3 follows. Step 0 always survives.
  StepChain out(loop.begin(), loop.begin() + Y + 1);
  out.insert(out.end(), detour.begin(), detour.end());
  if (X <= Y) {
    // Rejoining before the point of departure closes a loop only at the very start, where the
    // detour itself becomes the tail.
    if (X != 0) return -1;
  } else {
    out.insert(out.end(), loop.begin() + X, loop.end());
  }
  loop = std::move(out);
  return 1;
}

// The depth-first detour from node c into the loop's interior: 1 spliced,
// 0 none, or a failure code.
int try_detour(const GraphIndex& g, int c, StepChain& loop, long* budget) {
  StepChain detour{g.step(c)};
  int r = splice_detour(detour, loop);
  if (r) return r == 1 ? 1 : 0;
  for (;;) {
    if (--*budget < 0) return kNoPlan;
    const int n = next_step(g, detour);
    if (n > 0) return n;
    if (n < 0) {
      if (detour.size() == 1) return 0;
      detour.pop_back();
      continue;
    }
    r = splice_detour(detour, loop);
    if (r == 1) return 1;
    // The detour ran into itself or rejoined at an unusable place, so only its last step is undone
    // and its siblings are tried next.
    if (r < 0) detour.pop_back();
  }
}

// 1 when the loop was rerouted, 0 when no step gives a detour.
int tighten_once(const GraphIndex& g, StepChain& loop, long* budget) {
  const UvPlanState& s = uv_plan_state();
  for (size_t st = 1; st < loop.size(); ++st) {
    const int w = loop[st].sv;
    if (w < 0 || w >= static_cast<int>(s.vertices.size())) return kNoPlan;
    for (int c = s.vertices[w].first; c <= s.vertices[w].last; ++c) {
      if (s.nodes[c].end == 1 || c == loop[st].node) continue;
      // A segment of the loop itself lies on it: every midpoint is on the
      // boundary, which leads nowhere.
      if (std::any_of(loop.begin(), loop.end(), [&](const UvLoopStep& x) { return s.nodes[x.node].seg == s.nodes[c].seg; }))
        continue;
      const std::vector<UvPoint>& p = s.nodes[c].seg->pts;
      for (size_t e = 1; e < p.size(); ++e) {
        const double mu = (p[e - 1].u + p[e].u) / 2, mv = (p[e - 1].v + p[e].v) / 2;
        // The test line is laid across the edge's dominant direction, so that it does not run
        // along the candidate itself.
        const int swap = std::fabs(p[e].u - p[e - 1].u) <= std::fabs(p[e].v - p[e - 1].v) ? 1 : 0;
        if (UvPlanTick()) return kEscaped;
        const int r = UvPointInLoop(mu, mv, loop, swap);
        if (r > 0) return r;
        // An undecided or boundary midpoint says nothing about the side, so the next edge is
        // asked; the first clear answer settles the candidate.
        if (r == -3 || r == -1) continue;
        if (r == -2) {
          const int d = try_detour(g, c, loop, budget);
          if (d == 1) return -1;  // rerouted: start again
          if (d > 0) return d;
        }
        break;
      }
    }
  }
  return kOk;
}

int tighten_loop(const GraphIndex& g, StepChain& loop, long* budget) {
  for (;;) {
    const int r = tighten_once(g, loop, budget);
    // Zero means nothing is left to tighten and a positive value is a failure. The negative value
    // stands for a reroute, after which the changed loop is scanned from its beginning.
    if (r >= 0) return r;
    if (--*budget < 0) return kNoPlan;
  }
}

// The closed walk from node k, empty when there is none.
int walk_from(const GraphIndex& g, int k, StepChain* chain, long* budget) {
  *chain = StepChain{g.step(k)};
  if ((*chain)[0].sv == (*chain)[0].ev) return kOk;
  for (;;) {
    if (--*budget < 0) return kNoPlan;
    const int r = next_step(g, *chain);
    if (r > 0) return r;
    if (r == 0) {
      const int s = first_starting_at(*chain, chain->back().ev);
      if (s < 0) continue;
      // Only a return to the first vertex closes the walk. Meeting a later vertex of the chain
      // would leave a tail outside the cycle, so that step is popped below like a dead end.
      if (s == 0) return chain->size() > 1 ? tighten_loop(g, *chain, budget) : kOk;
    }
    if (chain->size() == 1) {
      chain->clear();
      return kOk;
    }
    chain->pop_back();
  }
}

}  // namespace

// Sums signed trapezoids under the edges: (0,0), (0,1), (1,1), (1,0) and back gives S = 1, so
// clockwise with v upwards returns 0 and the reverse -1. A negligible area returns -2.
int UvPlanLoopArea(const StepChain& chain, double* area) {
  const std::vector<UvPoint> p = loop_polygon(chain);
  double S = 0.0;
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (std::fabs(p[i + 1].u - p[i].u) >= 0.01 * kEps) S += (p[i].v + p[i + 1].v) * (p[i + 1].u - p[i].u) / 2;
  if (std::fabs(S) < 0.0005 * kEps) {
    *area = 0.0;
    return -2;
  }
  *area = std::fabs(S);
  return S >= 0 ? 0 : -1;
}

int UvPlanFindLoops() {
  UvPlanState& s = uv_plan_state();
  const GraphIndex g;
  const int N = static_cast<int>(s.nodes.size());
  // One budget serves all start nodes, so the limit bounds the whole search and not each walk.
  long budget = kWalkLimit;
  int result = kOk;
  for (int k = 0; k < N && !result; ++k) {
    double p = 78 + 5.0 * k / N;
    if (p < s.progress) p = s.progress + 0.02;
    if ((result = UvPlanProgress(p))) break;
    if (s.nodes[k].end == 1) continue;
    StepChain chain;
    if ((result = walk_from(g, k, &chain, &budget))) break;
    if (chain.empty()) continue;
    // used is only recorded here and does not stop a later start node, so the same cycle can be
    // listed again with another first step and its own serial.
    for (const UvLoopStep& st : chain) {
      if (st.node < 0 || st.node >= N) return kNoPlan;
      s.nodes[st.node].used = 1;
    }
    UvLoop loop;
    loop.steps = std::move(chain);
    loop.serial = ++s.loop_serial;
    s.loops.push_back(std::move(loop));
  }
  if (!result && s.loops.empty()) result = kNoPlan;
  for (auto it = s.loops.begin(); !result && it != s.loops.end();) {
    const int r = UvPlanLoopArea(it->steps, &it->area);
    if (r == -2) {
      it = s.loops.erase(it);
      continue;
    }
    it->orientation = r;
    ++it;
  }
  if (result) s.loops.clear();
  return result;
}

}  // namespace zor::strategies::uvplan
