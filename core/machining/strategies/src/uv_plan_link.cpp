// The planner's pass linking and its two entries: spans grouped into runs
// that follow each other along the contours, walked from the chosen pass
// end in zig-zag or one-way order into one path in (u, v).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/command_queries.h"
#include "base/messages.h"
#include "strategies/uv_plan.h"

namespace zor::strategies::uvplan {
namespace {

constexpr int kMsgNoPlan = 602, kMsgNoMemory = 201, kMsgEscaped = 702, kMsgGeometry = 705;

// The position of the walk. follow_contour travels from P to A, C is the place from which the next
// group is sought, and span is the span to which A belongs.
struct Walk {
  UvSpanEnd A, P, C;
  int start_end = 0;  // 0 end 1, 1 end 2
  int span = 0;
};
// One object shared by both stages: UvLinkGroupSpans sets the first span and its start end, and
// UvLinkWalk begins from them.
Walk& walk() {
  static Walk w;
  return w;
}

// Asks for the escape key on every fifth call only, to keep the tight loops cheap.
int poll_esc() {
  UvPlanState& s = uv_plan_state();
  if (++s.esc_counter < 5) return kOk;
  s.esc_counter = 0;
  return zor_esc_hit() ? kEscaped : kOk;
}

// The kinds used here are 0 for the first point, 1 for the far end of a span, 2 for travel along a
// contour and 4 for a jump.
void add(const UvSpanEnd& p, int kind) { uv_plan_state().path.push_back(UvPathPoint{p.u, p.v, kind}); }

const UvSegment* contour(int serial) {
  for (const UvSegment& c : uv_plan_state().segments)
    if (c.id == serial) return &c;
  return nullptr;
}

// While linking, end_kind holds the highest rank on the contour, which LinkSurfacePasses puts
// there beforehand. An unknown contour gives -1.
int highest_rank(int serial) {
  const UvSegment* c = contour(serial);
  return c ? c->end_kind : -1;
}

bool rank_neighbours(const UvSpanEnd& a, const UvSpanEnd& b) {
  return a.contour == b.contour && std::abs(a.rank - b.rank) == 1;
}
// Neighbours for the group search: ranks within one, or across the seam.
bool group_neighbours(const UvSpanEnd& a, const UvSpanEnd& b) {
  if (a.contour != b.contour) return false;
  if (std::abs(a.rank - b.rank) <= 1) return true;
  const int top = highest_rank(a.contour);
  // The contour is closed, so with a highest rank of 8 the ranks 8 and 1 are next to each other.
  return (a.rank == 1 && b.rank == top) || (b.rank == 1 && a.rank == top);
}

double manhattan(const UvSpanEnd& a, const UvSpanEnd& b) { return std::fabs(a.u - b.u) + std::fabs(a.v - b.v); }

// Adds the contour points between P and A, then A itself, going the shorter way round. On the same
// edge there is nothing between them and only A is added.
int follow_contour() {
  Walk& w = walk();
  const UvSpanEnd &P = w.P, &A = w.A;
  if (P.contour != A.contour) return kNoPlan;
  const UvSegment* c = contour(P.contour);
  if (!c) return kNoPlan;
  const std::vector<UvPoint>& p = c->pts;
  const int n = static_cast<int>(p.size());
  const double L = c->length, d = std::fabs(A.s - P.s);
  auto put = [&](int i) {
    if (i >= 0 && i < n) uv_plan_state().path.push_back(UvPathPoint{p[i].u, p[i].v, 2});
  };
  if (P.edge < A.edge) {
    // The direct way forward: from edge 2 to edge 5 it adds points 2, 3 and 4.
    if (d <= L - d) {
      for (int i = P.edge; i <= A.edge - 1; ++i) put(i);
    } else {
      // The way back across the seam. Point 0 stands for the last point as well, so the second
      // loop starts at n - 2 and the place isn't entered twice.
      for (int i = P.edge - 1; i >= 0; --i) put(i);
      for (int i = n - 2; i >= A.edge; --i) put(i);
    }
  } else if (P.edge > A.edge) {
    if (L - d < d) {
      // The way forward across the seam; it resumes at point 1 because the last point has already
      // covered point 0.
      for (int i = P.edge; i <= n - 1; ++i) put(i);
      for (int i = 1; i <= A.edge - 1; ++i) put(i);
    } else {
      for (int i = P.edge - 1; i >= A.edge; --i) put(i);
    }
  }
  add(A, 2);
  return kOk;
}

// The far end of the span of A: the end opposite to the start end, or
// the other one when that is where the tool is.
int take_far_end(int mode) {
  UvPlanState& s = uv_plan_state();
  Walk& w = walk();
  if (w.span < 0 || w.span >= static_cast<int>(s.spans.size())) return kNoPlan;
  const UvSpan& sp = s.spans[w.span];
  if (sp.e[0].contour < 0) return kNoPlan;
  w.P = w.C = w.A;
  UvSpanEnd far = sp.e[1 - w.start_end];
  if (far.contour == w.C.contour && far.rank == w.C.rank) far = sp.e[w.start_end];
  w.A = far;
  add(w.A, 1);
  s.span_group[w.span] = -1;
  w.C = w.A;
  // In one-way order the next pass starts from the side where this one was entered, so A and P
  // return there while C stays at the far end. In zig-zag order all three stay at the far end.
  if (mode == 1) w.A = w.P;
  w.P = w.A;
  return kOk;
}

struct Candidate {
  int group, span, direction;
  UvSpanEnd end;
};

// A group can be entered at its first span going up or at its last going down, and by either end
// of that span. One-way order allows only the start end, so that the passes run in one direction.
std::vector<Candidate> candidates(const UvPlanState::Group& g, int mode) {
  const UvPlanState& s = uv_plan_state();
  std::vector<Candidate> out;
  for (int k = 0; k < 4; ++k) {
    const int end = k % 2;
    if (mode == 1 && end != walk().start_end) continue;
    const int span = k < 2 ? g.first : g.last;
    out.push_back(Candidate{g.id, span, k < 2 ? 0 : 1, s.spans[span].e[end]});
  }
  return out;
}

// Chooses the next group and retires it by setting its id to -1. Returns -2 when an entry is next
// to C on the contour, -1 when the walk first has to go to P, and 0 when no group can be reached.
int next_group(int mode, int* group, int* direction) {
  UvPlanState& s = uv_plan_state();
  Walk& w = walk();
  for (UvPlanState::Group& g : s.groups) {
    if (g.id < 0) continue;
    for (const Candidate& c : candidates(g, mode))
      if (group_neighbours(c.end, w.C)) {
        w.A = c.end, w.P = w.C, w.span = c.span, *direction = c.direction, *group = g.id;
        g.id = -1;
        return -2;
      }
  }
  const Candidate* best = nullptr;
  UvSpanEnd best_h{};
  UvPlanState::Group* best_g = nullptr;
  double best_d = 1e300;
  std::vector<Candidate> kept;
  for (UvPlanState::Group& g : s.groups) {
    if (g.id < 0) continue;
    const std::vector<Candidate> cs = candidates(g, mode);
    for (const Candidate& c : cs)
      for (const UvPlanState::Group& h : s.groups) {
        // Only groups already retired can offer a place to leave from. The contour between such a
        // place and the new entry is then short.
        if (h.id >= 0) continue;
        for (int span : {h.first, h.last})
          for (const UvSpanEnd& H : s.spans[span].e) {
            if (!group_neighbours(H, c.end)) continue;
            // A place that is itself next to C on the contour is taken at once; otherwise the one
            // nearest in a straight line wins.
            if (rank_neighbours(H, w.C)) {
              w.A = c.end, w.P = H, w.span = c.span, *direction = c.direction, *group = g.id;
              g.id = -1;
              return -1;
            }
            const double d = std::hypot(H.u - w.C.u, H.v - w.C.v);
            if (d < best_d) {
              best_d = d, best_h = H, best_g = &g;
              // The candidate is copied, because the list it comes from ends with this round of
              // the loop.
              kept.assign(1, c);
              best = &kept[0];
            }
          }
      }
  }
  if (!best) return 0;
  w.A = best->end, w.P = best_h, w.span = best->span, *direction = best->direction, *group = best_g->id;
  best_g->id = -1;
  return -1;
}

// Moves to the span whose order is one higher, or one lower when going down. Returns 0 at the end
// of the group, -1 when a span was found, and 15 when neither of its ends is next to A in rank.
int next_in_group(int group, int direction) {
  UvPlanState& s = uv_plan_state();
  Walk& w = walk();
  const int want = s.span_order[w.span] + (direction == 0 ? 1 : -1);
  const int n = static_cast<int>(s.spans.size());
  int found = -1;
  if (direction == 0) {
    // Members were numbered in ascending span order, so looking in one direction is enough.
    for (int k = w.span; k < n && found < 0; ++k)
      if (s.span_group[k] == group && s.span_order[k] == want) found = k;
  } else {
    for (int k = w.span; k >= 0 && found < 0; --k)
      if (s.span_group[k] == group && s.span_order[k] == want) found = k;
  }
  if (found < 0) return 0;
  const UvSpan& sp = s.spans[found];
  w.C = w.A;
  if (rank_neighbours(sp.e[0], w.A)) {
    w.A = sp.e[0];
  } else if (rank_neighbours(sp.e[1], w.A)) {
    w.A = sp.e[1];
  } else {
    return 15;
  }
  s.span_group[found] = -1;
  w.span = found;
  return -1;
}

}  // namespace

// Collects spans that follow each other between the same two contours, so that each group can be
// machined without a jump search in between. Sets the start for UvLinkWalk too.
int UvLinkGroupSpans(int start_index) {
  UvPlanState& s = uv_plan_state();
  const int n = s.span_counter + 1;
  if (n < 1 || static_cast<int>(s.spans.size()) < n) return kNoPlan;
  s.span_group.assign(n, -1);
  s.span_order.assign(n, -1);
  s.groups.clear();
  Walk& w = walk();
  // start_index counts span ends from 1: index 3 is end 1 of span 1 and index 4 is end 2 of the
  // same span, spans being counted from 0. Values out of range go to the nearest span.
  const int k0 = std::clamp((start_index - 1) / 2, 0, n - 1);
  w.start_end = start_index % 2 == 0 ? 1 : 0;
  w.span = k0;
  // The start span forms group 0 alone, so the walk can machine it first and retire it as a whole.
  s.groups.push_back(UvPlanState::Group{0, 1, k0, k0});
  s.span_group[k0] = 0, s.span_order[k0] = 1;
  for (int i = 0; i < n; ++i) {
    if (s.span_group[i] >= 0) continue;
    if (int r = poll_esc()) return r;
    const int g = static_cast<int>(s.groups.size());
    UvPlanState::Group grp{g, 1, i, i};
    s.span_group[i] = g, s.span_order[i] = 1;
    for (int j = i + 1; j < n; ++j) {
      if (s.span_group[j] >= 0) continue;
      // The comparison is with the last span taken in, not the first, so the ranks may move on
      // step by step along the contours.
      const UvSpan& last = s.spans[grp.last];
      const UvSpan& sj = s.spans[j];
      // A pass without a fitting span ends the group. The break relies on the spans being in the
      // order of their passes.
      if (sj.pass > last.pass + 1) break;
      if (sj.e[0].contour == last.e[0].contour && sj.e[1].contour == last.e[1].contour &&
          std::abs(sj.e[0].rank - last.e[0].rank) == 1 && std::abs(sj.e[1].rank - last.e[1].rank) == 1) {
        s.span_group[j] = g, s.span_order[j] = ++grp.count;
        grp.last = j;
      }
    }
    s.groups.push_back(grp);
  }
  return kOk;
}

// Needs the groups from UvLinkGroupSpans. Machines the start span, then goes group by group, and
// inside each group span by span, travelling along the contour in between.
int UvLinkWalk(int mode) {
  UvPlanState& s = uv_plan_state();
  Walk& w = walk();
  const UvSpan& first = s.spans[w.span];
  w.A = first.e[w.start_end];
  add(w.A, 0);
  w.P = w.A;
  w.A = first.e[1 - w.start_end];
  add(w.A, 1);
  s.span_group[w.span] = -1;
  s.groups[0].id = -1;
  w.P = w.C = w.A;
  for (;;) {
    if (int r = poll_esc()) return r;
    int group = 0, direction = 0;
    const int r = next_group(mode, &group, &direction);
    if (r == 0) return kOk;
    // In zig-zag order a jump to a neighbouring end less than 0.7 away in u plus v is left out,
    // and the contour is followed from C instead.
    if (r == -1 && rank_neighbours(w.C, w.P) && manhattan(w.C, w.P) < 0.7 && mode == 0) {
      w.P = w.C;
    } else if (r == -1) {
      add(w.P, 4);
    }
    if (int f = follow_contour()) return f;
    if (int f = take_far_end(mode)) return f;
    for (;;) {
      if (int e = poll_esc()) return e;
      const int n = next_in_group(group, direction);
      if (n == 15) return kOk;
      if (n >= 0) break;
      // In one-way order the walk first jumps back to the side where the last span was entered.
      if (mode == 1) add(w.P, 4);
      if (int f = follow_contour()) return f;
      if (int f = take_far_end(mode)) return f;
    }
    // After the last span of a group, one-way order returns to its entry side, and the next group
    // is sought from there.
    if (mode == 1) {
      add(w.P, 4);
      w.C = w.P;
    }
    w.A = w.C;
  }
}

}  // namespace zor::strategies::uvplan

using namespace zor::strategies::uvplan;

namespace {

void show_code(int code) {
  if (code <= 0) return;
  // Memory and escape are picked out first, since the test for 6 and above covers whatever codes
  // remain.
  const int msg = code == kNoMemory ? kMsgNoMemory : code == kEscaped ? kMsgEscaped : code >= 6 ? kMsgGeometry : kMsgNoPlan;
  zor_error_message(msg);
}

// Uses malloc because the arrays go out to callers as plain memory for free. At least one element
// is requested, so an empty list isn't mistaken for a failed allocation; a real failure throws and
// is caught in the two entries.
template <class T>
T* heap_copy(const std::vector<T>& v) {
  T* p = static_cast<T*>(std::malloc(sizeof(T) * std::max<size_t>(v.size(), 1)));
  if (!p) throw std::bad_alloc();
  std::copy(v.begin(), v.end(), p);
  return p;
}

// Each stage works on the shared plan state the one before has left, and runs only if that one
// returned 0. The first failure code is the result.
int plan(const SurfaceData* surface, UVCurve* boundaries, std::vector<double>* u, std::vector<double>* v) {
  int r = UvPlanBoundary(surface, boundaries);
  if (!r) r = UvPlanSplitSelfCrossings();
  if (!r) r = UvPlanSplitMutualCrossings();
  if (!r) r = UvPlanBuildGraph();
  if (!r) r = UvPlanFindLoops();
  if (!r) r = UvPlanClassifyLoops();
  if (!r) r = UvPlanBuildContours();
  if (!r) r = UvPlanSweep(u, v);
  return r;
}

}  // namespace

extern "C" {

// Plans the passes and returns their points in two arrays, which the caller owns. After success
// the plan state is kept on purpose: LinkSurfacePasses reads its segments and spans. After a
// failure the state is released and the message shown.
int PlanSurfacePasses(const SurfaceData* surface, UVCurve* boundaries, double a, double step, double** u, double** v,
                      int* count) {
  *u = *v = nullptr;
  *count = 0;
  UvPlanState& s = uv_plan_state();
  // The reset comes before the settings, which it could otherwise wipe out.
  UvPlanReset();
  s.angle = a;
  s.spacing = step;
  s.surface = surface;
  std::vector<double> U, V;
  int r = kOk;
  try {
    r = plan(surface, boundaries, &U, &V);
    if (!r) {
      *u = heap_copy(U);
      *v = heap_copy(V);
      *count = static_cast<int>(U.size());
      return kOk;
    }
  } catch (const std::bad_alloc&) {
    // Only *u can be set when an allocation throws, because *v is the last one made.
    std::free(*u);
    *u = nullptr;
    r = kNoMemory;
  }
  UvPlanFree();
  show_code(r);
  return r;
}

// Links the spans of the last successful plan into one path. It clears only its own working lists,
// so the segments and spans remain after it.
int LinkSurfacePasses(int start, int mode, double** u, double** v, int** kinds, int* count) {
  *u = *v = nullptr;
  *kinds = nullptr;
  *count = 0;
  UvPlanState& s = uv_plan_state();
  int r = kOk;
  try {
    // Reuses end_kind for the highest rank on each contour, which the seam test needs; -1 marks a
    // contour that no span touches.
    for (UvSegment& c : s.segments) c.end_kind = -1;
    for (const UvSpan& sp : s.spans)
      for (const UvSpanEnd& e : sp.e)
        for (UvSegment& c : s.segments)
          if (c.id == e.contour && c.end_kind < e.rank) c.end_kind = e.rank;
    s.path.clear();
    r = UvLinkGroupSpans(start);
    if (!r) r = UvLinkWalk(mode);
    if (!r && s.path.empty()) r = kEmptyPath;
    if (!r) {
      std::vector<double> U, V;
      std::vector<int> K;
      for (const UvPathPoint& p : s.path) U.push_back(p.u), V.push_back(p.v), K.push_back(p.kind);
      *u = heap_copy(U);
      *v = heap_copy(V);
      *kinds = heap_copy(K);
      *count = static_cast<int>(K.size());
    }
  } catch (const std::bad_alloc&) {
    // *kinds is allocated last, so it is still null when one of the copies throws.
    std::free(*u), std::free(*v);
    *u = *v = nullptr;
    r = kNoMemory;
  }
  s.path.clear();
  s.span_group.clear();
  s.span_order.clear();
  s.groups.clear();
  show_code(r);
  return r;
}

}  // extern "C"
