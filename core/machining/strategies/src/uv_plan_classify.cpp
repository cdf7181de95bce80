// The planner's loop classification: duplicates dropped, overlapping
// islands merged, and every loop found to bound the region (level 1) or
// to lie outside it (level -1), from one cached relation between loops.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "strategies/uv_plan.h"
#include "uv_plan_internal.h"

namespace zor::strategies::uvplan {
namespace {

// The square of the longest gap that the graph stage bridges. Areas below it are treated as
// negligible when nested loops compete.
constexpr double kSmallArea = kBridge * kBridge;

struct Tagged {
  double u, v;
  int tag;  // 1-based step number; negated once tried
};

// A closed polygon whose start isn't repeated. The box starts inside out so that the first point
// sets all four limits. index() has to run before at(); the cells hold positions in p, so tags may
// change afterwards without a new index.
struct Poly {
  std::vector<Tagged> p;
  double umin = 1e20, umax = -1e20, vmin = 1e20, vmax = -1e20;
  // The points by cells of a few EPS, to find the one at a place at once.
  std::unordered_map<uint64_t, std::vector<int>> cells;
  static constexpr double kCell = 4 * kEps;
  // The column fills the upper 32 bits and the row the lower 32. Two cells that share a key cost
  // only extra comparisons, because at() checks the real distance.
  static uint64_t key(int64_t i, int64_t j) { return (static_cast<uint64_t>(i) << 32) ^ static_cast<uint32_t>(j); }
  void index() {
    for (int k = 0; k < static_cast<int>(p.size()); ++k)
      cells[key(std::llround(std::floor(p[k].u / kCell)), std::llround(std::floor(p[k].v / kCell)))].push_back(k);
  }
  // The first point within EPS of (u, v), or null.
  Tagged* at(double u, double v) {
    // A cell is four EPS wide, so a point within EPS lies in the same cell or in one touching it.
    // Nine cells are enough.
    const int64_t i0 = std::llround(std::floor(u / kCell)), j0 = std::llround(std::floor(v / kCell));
    // The lowest index wins, so the answer doesn't depend on the order in which cells are visited.
    int best = -1;
    for (int64_t i = i0 - 1; i <= i0 + 1; ++i)
      for (int64_t j = j0 - 1; j <= j0 + 1; ++j) {
        auto it = cells.find(key(i, j));
        if (it == cells.end()) continue;
        for (int k : it->second)
          if (std::fabs(p[k].u - u) < kEps && std::fabs(p[k].v - v) < kEps && (best < 0 || k < best)) best = k;
      }
    return best < 0 ? nullptr : &p[best];
  }
};

Poly polygon_of(const UvLoop& loop) {
  Poly out;
  for (size_t k = 0; k < loop.steps.size(); ++k) {
    const std::vector<UvPoint>& pts = step_segment(loop.steps[k])->pts;
    // A segment's first point is the end of the step before it, and for the first step the end of
    // the last one, so it is skipped. Tags start at 1 because 0 could not be negated to mark a
    // tried edge.
    for (size_t i = 1; i < pts.size(); ++i) {
      out.p.push_back(Tagged{pts[i].u, pts[i].v, static_cast<int>(k) + 1});
      out.umin = std::min(out.umin, pts[i].u), out.umax = std::max(out.umax, pts[i].u);
      out.vmin = std::min(out.vmin, pts[i].v), out.vmax = std::max(out.vmax, pts[i].v);
    }
  }
  return out;
}

struct Crossing {
  double value;
  int loop;  // 1 or 2
};

// The scanline's crossings with a polygon, the closing edge first; the
// line moves by EPS whenever an edge ends on it.
int scan(const Poly& P, int flag, double* line, int tag, std::vector<Crossing>* out) {
  const size_t n = P.p.size();
  for (size_t k = 0; k < n; ++k) {
    const Tagged& a = P.p[k == 0 ? n - 1 : k - 1];
    const Tagged& b = P.p[k];
    // With flag 0 the line is v = *line and the crossings are values of u; with flag 1 the two
    // change places.
    const double c0 = flag ? a.u : a.v, c1 = flag ? b.u : b.v;
    const double x0 = flag ? a.v : a.u, x1 = flag ? b.v : b.u;
    if (k % 20 == 19 && UvPlanTick()) return kEscaped;
    for (;;) {
      const bool on0 = std::fabs(c0 - *line) < kEps, on1 = std::fabs(c1 - *line) < kEps;
      // An edge lying on the line gives no crossing; its neighbours decide.
      if (on0 && on1) break;
      if (on0 || on1) {
        *line += kEps;
        continue;
      }
      // Both ends on one side means no crossing. Past this test c0 and c1 differ, so the division
      // is sound: an edge from 0 to 4 with x from 10 to 18, cut at 1, gives 12.
      if ((c0 < *line) == (c1 < *line)) break;
      out->push_back(Crossing{x0 + (x1 - x0) * (*line - c0) / (c1 - c0), tag});
      break;
    }
  }
  return UvPlanTick();
}

// One coordinate within the box's range is enough; the point need not be in the box. A line that
// then misses one of the loops is caught in relation, which asks for another point.
bool box_inside(const Poly& B, double u, double v, bool strict) {
  if (strict) return (B.vmin < v && v < B.vmax) || (B.umin < u && u < B.umax);
  return (B.vmin <= v && v <= B.vmax) || (B.umin <= u && u <= B.umax);
}

// The next test point: the midpoint of an untried edge of `from` that
// the other polygon's box holds, not at a shared point. False when none.
bool test_point(Poly& from, Poly& other, const Poly& box, bool strict, double* mu, double* mv) {
  const size_t n = from.p.size();
  const Tagged* F = nullptr;
  for (size_t i = 0; i < n; ++i) {
    Tagged& pt = from.p[i];
    if (pt.tag < 0) continue;
    // F is the first untried point of this call. For its own edge the test below demands half an
    // edge of at least 5 EPS in u or v, which passes over tiny edges.
    if (!F) F = &pt;
    const Tagged& prev = from.p[i == 0 ? n - 1 : i - 1];
    const double u = (prev.u + pt.u) / 2, v = (prev.v + pt.v) / 2;
    const bool far = std::fabs(u - F->u) >= 5 * kEps || std::fabs(v - F->v) >= 5 * kEps;
    if (!box_inside(box, u, v, strict) || !far) {
      // Each edge looked at is marked as tried, so repeated calls move on and the loop in relation
      // comes to an end.
      pt.tag = -pt.tag;
      continue;
    }
    Tagged* q = other.at(pt.u, pt.v);
    pt.tag = -pt.tag;
    // The other loop has a point at the same place. Both are marked as tried and the search goes
    // on, since the loops touch there.
    if (q) {
      q->tag = -std::abs(q->tag);
      continue;
    }
    *mu = u, *mv = v;
    return true;
  }
  return false;
}

void untry(Poly& P) {
  for (Tagged& t : P.p) t.tag = std::abs(t.tag);
}

void sort_and_untie(std::vector<Crossing>& c) {
  // Crossings closer than this count as tied and keep the order they came in, with loop 1 before
  // loop 2.
  const double tie = 0.1 * kEps;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t k = 1; k < c.size(); ++k)
      if (c[k].value <= c[k - 1].value && std::fabs(c[k].value - c[k - 1].value) >= tie) {
        std::swap(c[k], c[k - 1]);
        swapped = true;
      }
  }
  const int n = static_cast<int>(c.size());
  auto near = [&](int a, int b) { return std::fabs(c[a].value - c[b].value) < tie; };
  // Tied crossings are ordered from f, the first crossing without a tied neighbour. A tied pair is
  // swapped when that brings crossings of one loop together: 5 of loop 1, 5 of loop 2, 8 of loop 1
  // becomes 2, 1, 1. The pass limit ends the work even if swaps keep occurring.
  for (int pass = 0, swapped = 1; swapped && pass < 4 * n + 4; ++pass) {
    swapped = 0;
    int f = 0;
    while (f < n && ((f > 0 && near(f, f - 1)) || (f + 1 < n && near(f, f + 1)))) ++f;
    // With every crossing tied there is nothing to order from, so the order stays.
    if (f >= n) return;
    for (int p = f - 2; p >= 0; --p) {
      const int q = p + 1;
      if (near(p, q) && c[p].loop != c[q].loop && q + 1 < n && c[q].loop != c[q + 1].loop) {
        std::swap(c[p], c[q]);
        swapped = 1;
      }
    }
    // The same towards higher values, looking back at the crossing before the pair.
    for (int p = f + 2; p < n; ++p) {
      const int q = p - 1;
      if (near(p, q) && c[p].loop != c[q].loop && q - 1 >= 0 && c[q].loop != c[q - 1].loop) {
        std::swap(c[p], c[q]);
        swapped = 1;
      }
    }
  }
}

// Reads the nesting from the order of the loops along the line. The order 1,1,2,2 gives 0 (apart),
// 1,2,2,1 gives -2 (loop 2 inside loop 1), 2,1,1,2 gives -1 (loop 1 inside loop 2) and 1,2,1,2
// gives -4 (overlapping). The list must not be empty; relation sees to that.
int decide(const std::vector<Crossing>& c) {
  size_t k = 0;
  while (k < c.size() && c[k].loop == c[0].loop) ++k;
  if (k % 2 == 0) return 0;
  if (c.back().loop == c[0].loop) return c[0].loop == 1 ? -2 : -1;
  return -4;
}

// Compares two loops along one line through an edge midpoint. Returns 0 apart, -1 A inside B, -2 B
// inside A, -3 the same loop, -4 overlapping, and a positive code on failure.
int relation(const UvLoop& A, const UvLoop& B) {
  Poly PA = polygon_of(A), PB = polygon_of(B);
  if (PA.p.empty() || PB.p.empty()) return 0;
  // Loops whose boxes don't meet are apart, without any scan.
  if (!(PA.vmin <= PB.vmax && PB.vmin <= PA.vmax && PA.umin <= PB.umax && PB.umin <= PA.umax)) return 0;
  PA.index();
  PB.index();
  Poly common;
  common.umin = std::max(PA.umin, PB.umin), common.umax = std::min(PA.umax, PB.umax);
  common.vmin = std::max(PA.vmin, PB.vmin), common.vmax = std::min(PA.vmax, PB.vmax);
  int flag = 0;
  for (;;) {
    double mu = 0, mv = 0;
    if (!test_point(PA, PB, PB, true, &mu, &mv) && !test_point(PB, PA, common, false, &mu, &mv)) {
      // Lines of constant v are tried first, then lines of constant u with all edges untried
      // again. If neither yields a test point, as when every point is shared, the loops count as
      // the same.
      if (flag == 1) return -3;
      untry(PA), untry(PB);
      flag = 1;
      continue;
    }
    double line = flag ? mu : mv;
    std::vector<Crossing> ca, cb;
    if (int r = scan(PA, flag, &line, 1, &ca)) return r;
    // B is scanned on the line as A's scan left it, which may have moved by a few EPS.
    if (int r = scan(PB, flag, &line, 2, &cb)) return r;
    // A closed loop is crossed an even number of times. No crossing or an odd number says nothing
    // useful, so the next test point is taken.
    if (ca.empty() || ca.size() % 2 || cb.empty() || cb.size() % 2) continue;
    ca.insert(ca.end(), cb.begin(), cb.end());
    sort_and_untie(ca);
    return decide(ca);
  }
}

// Compares vertex numbers only, a cheap test that spares phase_one the scan for loops that don't
// touch.
bool shares_vertex(const UvLoop& a, const UvLoop& b) {
  for (const UvLoopStep& x : a.steps)
    for (const UvLoopStep& y : b.steps)
      if (x.sv == y.sv || x.sv == y.ev || x.ev == y.sv || x.ev == y.ev) return true;
  return false;
}

int step_in_loop(const UvLoopStep& st, const StepChain& loop) {
  const UvPlanState& s = uv_plan_state();
  if (st.node < 0 || st.node >= static_cast<int>(s.nodes.size())) return kNoPlan;
  const std::vector<UvPoint>& p = step_segment(st)->pts;
  // A segment without an edge has no midpoint; count_sides counts this -1 on neither side.
  if (p.size() < 2) return -1;
  // swap is 1 when the first edge runs at least as much along v as along u.
  const int swap = std::fabs(p[1].u - p[0].u) <= std::fabs(p[1].v - p[0].v) ? 1 : 0;
  return UvPointInLoop((p[0].u + p[1].u) / 2, (p[0].v + p[1].v) / 2, loop, swap);
}

// Counts the steps [from, to] of a chain that lie outside (0) and inside
// (-2) of the other loop; a failure code in *fail.
void count_sides(const StepChain& c, size_t from, size_t to, const StepChain& other, int* out, int* in, int* fail) {
  *out = *in = 0;
  for (size_t k = from; k <= to && k < c.size() && !*fail; ++k) {
    const int r = step_in_loop(c[k], other);
    if (r > 0) *fail = r;
    if (r == 0) ++*out;
    if (r == -2) ++*in;
  }
}

// A's chain becomes the boundary of the union of A and B.
int merge_loops(StepChain& A, StepChain& B) {
  size_t x = A.size(), y = 0;
  for (size_t i = 0; i < A.size() && x == A.size(); ++i)
    for (size_t j = 0; j < B.size(); ++j)
      if (A[i].sv == B[j].sv) {
        x = i, y = j;
        break;
      }
  // With no common start vertex there is nothing to join: A stays as it is and B is emptied.
  if (x == A.size()) {
    B.clear();
    return kOk;
  }
  // Both chains are closed, so they can be turned to begin at the common vertex without changing
  // their shape.
  std::rotate(A.begin(), A.begin() + x, A.end());
  std::rotate(B.begin(), B.begin() + y, B.end());
  StepChain out;
  size_t a = 0, b = 0;
  int fail = 0;
  // Each round takes from both chains the piece up to the next common end vertex and decides which
  // piece bounds the union.
  while (a < A.size() && b < B.size()) {
    size_t ae = A.size() - 1, be = B.size() - 1;
    bool found = false;
    for (size_t i = a; i < A.size() && !found; ++i)
      for (size_t j = b; j < B.size(); ++j)
        if (A[i].ev == B[j].ev) {
          ae = i, be = j, found = true;
          break;
        }
    int a_out, a_in, b_out, b_in;
    count_sides(A, a, ae, B, &a_out, &a_in, &fail);
    count_sides(B, b, be, A, &b_out, &b_in, &fail);
    if (fail) return fail;
    // Both pieces are kept when each has steps outside the other loop and B's piece ends where A's
    // begins. Otherwise B's piece is taken if none of it lies inside A, and A's piece if some
    // does.
    if (a_out > 0 && b_out > 0 && A[a].sv == B[be].ev) {
      out.insert(out.end(), A.begin() + a, A.begin() + ae + 1);
      out.insert(out.end(), B.begin() + b, B.begin() + be + 1);
    } else if (b_in == 0) {
      out.insert(out.end(), B.begin() + b, B.begin() + be + 1);
    } else {
      out.insert(out.end(), A.begin() + a, A.begin() + ae + 1);
    }
    a = ae + 1, b = be + 1;
  }
  int o, in;
  // One chain has run out. The rest of the other belongs to the boundary only if none of it lies
  // inside.
  if (a >= A.size() && b < B.size()) {
    count_sides(B, b, B.size() - 1, A, &o, &in, &fail);
    if (!fail && in == 0) out.insert(out.end(), B.begin() + b, B.end());
  } else if (b >= B.size() && a < A.size()) {
    count_sides(A, a, A.size() - 1, B, &o, &in, &fail);
    if (!fail && in == 0) out.insert(out.end(), A.begin() + a, A.end());
  }
  if (fail) return fail;
  A = std::move(out);
  B.clear();
  return kOk;
}

// A merged loop keeps its serial but not its shape, so results stored under that serial would no
// longer hold.
void forget_relations(int serial) {
  auto& r = uv_plan_state().relations;
  r.erase(std::remove_if(r.begin(), r.end(), [&](const UvLoopRelation& x) { return x.a == serial || x.b == serial; }),
          r.end());
}

// Erases B from the list, so the caller has to fetch its next position beforehand.
int merge_into(UvLoop& A, LoopList::iterator B) {
  if (int r = merge_loops(A.steps, B->steps)) return r;
  forget_relations(A.serial);
  forget_relations(B->serial);
  uv_plan_state().loops.erase(B);
  return kOk;
}

// Phase 1: duplicates, nesting and overlaps among loops of one orientation.
int phase_one() {
  UvPlanState& s = uv_plan_state();
  LoopList& L = s.loops;
  const double n = static_cast<double>(L.size());
  int i = 0;
  for (auto A = L.begin(); A != L.end();) {
    // Spreads the loops over 83 to 89: three loops give 85, 87 and 89. A value behind the progress
    // already reached is replaced by one slightly ahead, so the display doesn't run back.
    double p = 83 + 6 * ++i / n;
    if (p < s.progress) p = s.progress + 0.011;
    if (int r = UvPlanProgress(p)) return r;
    bool a_removed = false;
    for (auto B = L.begin(); B != L.end() && !a_removed;) {
      if (B == A || B->orientation != A->orientation || !shares_vertex(*A, *B)) {
        ++B;
        continue;
      }
      const int r = UvPlanLoopRelation(*A, *B);
      if (r > 0) return r;
      auto next = std::next(B);
      const bool ccw = A->orientation == -1;
      if (r == -3) {
        L.erase(B);
      } else if (!ccw && (r == -4 || r == -1 || r == -2)) {
        if (int m = merge_into(*A, B)) return m;
      } else if (ccw && r == -1) {
        // Of two nested counter-clockwise loops the inner one stays, unless its area is
        // negligible; then the outer one stays. The branch for -2 is the same rule with the roles
        // exchanged.
        if (A->area < kSmallArea) a_removed = true;
        else L.erase(B);
      } else if (ccw && r == -2) {
        if (B->area >= kSmallArea) a_removed = true;
        else L.erase(B);
      }
      B = next;
    }
    // A is erased only here, because the inner loop still compares against it.
    A = a_removed ? L.erase(A) : std::next(A);
  }
  return kOk;
}

// Phase 2, one step: the first outermost unclassified loop gets its level.
// 1 when a loop was taken, 0 when none is left.
int take_outermost(int* taken) {
  UvPlanState& s = uv_plan_state();
  LoopList& L = s.loops;
  *taken = 0;
  const double n = static_cast<double>(L.size());
  int i = 0;
  for (auto A = L.begin(); A != L.end(); ++A) {
    if (A->level != 0) continue;
    double p = 89 + 6 * ++i / n;
    if (p < s.progress) p = s.progress + 0.02;
    if (int r = UvPlanProgress(p)) return r;
    bool inside = false;
    for (auto B = L.begin(); B != L.end(); ++B) {
      // Loops that already have a level no longer count, so what lay inside them can become
      // outermost on a later call.
      if (B == A || B->level != 0) continue;
      const int r = UvPlanLoopRelation(*A, *B);
      if (r > 0) return r;
      // Two equal loops cancel each other. Both iterators are spent after this, so the search
      // returns and is started afresh.
      if (r == -3) {
        L.erase(B);
        L.erase(A);
        *taken = 1;
        return kOk;
      }
      if (r == -1) {
        inside = true;
        break;
      }
    }
    if (inside) continue;
    *taken = 1;
    // Nothing unclassified surrounds this loop, so there is no region for it to cut from, and it
    // is dropped.
    if (A->orientation == 0) {
      L.erase(A);
      return kOk;
    }
    std::vector<UvLoop*> kids;
    for (auto B = L.begin(); B != L.end(); ++B) {
      if (B == A || B->level != 0) continue;
      const int r = UvPlanLoopRelation(*A, *B);
      if (r > 0) return r;
      if (r == -2) kids.push_back(&*B);
    }
    // Only the loops directly inside A remain: one that lies inside another child is removed. The
    // search restarts after each removal because the indices shift.
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t x = 0; x < kids.size() && !changed; ++x)
        for (size_t y = x + 1; y < kids.size() && !changed; ++y) {
          const int r = UvPlanLoopRelation(*kids[x], *kids[y]);
          if (r > 0) return r;
          if (r == -2) kids.erase(kids.begin() + y), changed = true;
          else if (r == -1) kids.erase(kids.begin() + x), changed = true;
        }
    }
    double ccw_area = 0.0;
    for (const UvLoop* k : kids)
      if (k->orientation == -1) ccw_area += k->area;
    // A counter-clockwise child of real size takes over as the boundary, so A gets -1. That child
    // keeps level 0 and is classified by a later call.
    const bool excluded = ccw_area > kSmallArea;
    A->level = excluded ? -1 : 1;
    for (UvLoop* k : kids) {
      if (excluded && k->orientation == 0) k->level = -1;
      if (!excluded) k->level = k->orientation == -1 ? -1 : 1;
    }
    return kOk;
  }
  return kOk;
}

}  // namespace

// Results are stored per pair of serials. A pair stored the other way round is used only for -1
// and -2, which are exchanged: A inside B, asked as B and A, is -2.
int UvPlanLoopRelation(const UvLoop& A, const UvLoop& B) {
  UvPlanState& s = uv_plan_state();
  for (const UvLoopRelation& r : s.relations) {
    if (r.a == A.serial && r.b == B.serial) return r.result;
    if (r.a == B.serial && r.b == A.serial && (r.result == -1 || r.result == -2)) return r.result == -1 ? -2 : -1;
  }
  const int result = relation(A, B);
  // Failure codes aren't stored, so an escape doesn't pass for a relation later.
  if (result <= 0) s.relations.push_back(UvLoopRelation{A.serial, B.serial, result});
  return result;
}

// Phase one has to come first: the levels are given on the assumption that touching loops of one
// orientation have been reduced. After that each call settles at least one loop, by a level or by
// erasing it, until none is taken.
int UvPlanClassifyLoops() {
  if (int r = phase_one()) return r;
  for (int taken = 1; taken;)
    if (int r = take_outermost(&taken)) return r;
  return kOk;
}

}  // namespace zor::strategies::uvplan
