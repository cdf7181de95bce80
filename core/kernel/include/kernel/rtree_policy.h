#pragma once
// Where a new entry of the R-tree goes and how an overflowing node is
// divided, for the three policies. The functions see a node only as its
// entry boxes, so the tree and the tests call them alike.
#include <algorithm>

#include "kernel/rtree_box.h"

enum { RTREE_LINEAR = 0, RTREE_QUADRATIC = 1, RTREE_RSTAR = 2 };

// The numbers a split works with, derived by the tree from its settings.
struct RtSplitSettings {
  int policy = RTREE_RSTAR;
  int capacity = 10;        // M
  int split_minimum = 4;    // m
  int distributions = 5;    // D
  int minimum_fill = 5;
  int near_minimum = 32;    // candidates of the least-overlap choice
};

namespace rtree_policy {

// Least volume growth; equal growths go to the smaller entry.
template <class T, int D>
int least_growth(const RT_BOX<T, D>* e, int n, const RT_BOX<T, D>& box) {
  T best = RT_BOX<T, D>::big();
  int pick = -1;
  for (int i = 0; i < n; ++i) {
    const T v = e[i].volume();
    const T g = RT_BOX<T, D>::united(e[i], box).volume() - v;
    if (g < best || (pick >= 0 && g == best && v < e[pick].volume())) {
      best = g;
      pick = i;
    }
  }
  return pick;
}

template <class T>
struct RtCandidate {
  int index;
  T growth, volume;
};

// Least overlap growth, for nodes whose children are leaves.
template <class T, int D>
int least_overlap_growth(const RT_BOX<T, D>* e, int n, const RT_BOX<T, D>& box, int near_minimum) {
  if (n <= 0) return -1;
  RtCandidate<T> cand[64];
  RtCandidate<T>* c = n <= 64 ? cand : new RtCandidate<T>[n];
  int least = 0;
  for (int i = 0; i < n; ++i) {
    const T v = e[i].volume();
    c[i] = {i, RT_BOX<T, D>::united(e[i], box).volume() - v, v};
    if (c[i].growth < c[least].growth || (c[i].growth == c[least].growth && v < c[least].volume)) least = i;
  }
  int pick = least;
  if (c[least].growth != T(kRtBoxTolerance)) {
    int count = n;
    if (n > near_minimum) {
      std::stable_sort(c, c + n, [](const RtCandidate<T>& a, const RtCandidate<T>& b) { return a.growth < b.growth; });
      count = near_minimum;
    }
    T best_sum = RT_BOX<T, D>::big();
    const RtCandidate<T>* best = nullptr;
    for (int k = 0; k < count; ++k) {
      const RT_BOX<T, D> grown = RT_BOX<T, D>::united(e[c[k].index], box);
      T sum = 0;
      for (int j = 0; j < n; ++j) {
        if (j == c[k].index) continue;
        const T o = grown.overlap_volume(e[j]);
        if (o == 0) continue;
        sum += o - e[c[k].index].overlap_volume(e[j]);
      }
      if (!best || sum < best_sum || (sum == best_sum && (c[k].growth < best->growth ||
                                                          (c[k].growth == best->growth && c[k].volume < best->volume)))) {
        best_sum = sum;
        best = &c[k];
      }
    }
    pick = best->index;
  }
  if (c != cand) delete[] c;
  return pick;
}

// The entry of an index node of `level` to descend into; -1 for a node
// without entries or an unknown policy.
template <class T, int D>
int choose_entry(const RT_BOX<T, D>* e, int n, int level, const RT_BOX<T, D>& box, const RtSplitSettings& s) {
  switch (s.policy) {
    case RTREE_LINEAR:
    case RTREE_QUADRATIC:
      return least_growth(e, n, box);
    case RTREE_RSTAR:
      return level == 1 ? least_overlap_growth(e, n, box, s.near_minimum) : least_growth(e, n, box);
    default:
      return -1;
  }
}

// Seeds of the linear split: the pair most separated along one axis.
template <class T, int D>
void linear_seeds(const RT_BOX<T, D>* e, int n, int& a, int& b) {
  T best = -RT_BOX<T, D>::big();
  a = 0;
  b = 0;
  for (int d = 0; d < D; ++d) {
    int high_min = 0, low_max = 0;
    T lowest = e[0].min[d], highest = e[0].max[d];
    for (int i = 1; i < n; ++i) {
      if (e[i].min[d] > e[high_min].min[d]) high_min = i;
      if (e[i].max[d] < e[low_max].max[d]) low_max = i;
      lowest = std::min(lowest, e[i].min[d]);
      highest = std::max(highest, e[i].max[d]);
    }
    T width = highest - lowest;
    if (width <= 0) width = 1;
    const T separation = (e[high_min].min[d] - e[low_max].max[d]) / width;
    if (separation > best) {
      best = separation;
      a = low_max;
      b = high_min;
    }
  }
  if (a == b) {
    if (b < n - 1)
      ++b;
    else
      --a;
  }
}

// Seeds of the quadratic split: the pair that wastes the most volume.
template <class T, int D>
void quadratic_seeds(const RT_BOX<T, D>* e, int n, int& a, int& b) {
  T best = -RT_BOX<T, D>::big();
  a = 0;
  b = 1;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const T waste = RT_BOX<T, D>::united(e[i], e[j]).volume() - e[i].volume() - e[j].volume();
      if (waste > best) {
        best = waste;
        a = i;
        b = j;
      }
    }
}

// Linear or quadratic split of n entries into g1 and g2; false when the
// groups do not account for every entry.
template <class T, int D>
bool classic_split(const RT_BOX<T, D>* e, int n, const RtSplitSettings& s, int* g1, int& n1, int* g2, int& n2) {
  int a, b;
  if (s.policy == RTREE_QUADRATIC)
    quadratic_seeds(e, n, a, b);
  else
    linear_seeds(e, n, a, b);
  bool assigned[64] = {};
  n1 = n2 = 0;
  g1[n1++] = a;
  g2[n2++] = b;
  assigned[a] = assigned[b] = true;
  RT_BOX<T, D> box1 = e[a], box2 = e[b];
  int remaining = n - 2;
  while (remaining > 0) {
    if (s.minimum_fill - n1 == remaining || s.minimum_fill - n2 == remaining) {
      const bool first = s.minimum_fill - n1 == remaining;
      for (int i = 0; i < n; ++i)
        if (!assigned[i]) {
          (first ? g1[n1++] : g2[n2++]) = i;
          assigned[i] = true;
        }
      break;
    }
    int pick = -1;
    T d1 = 0, d2 = 0, best = -1;
    for (int i = 0; i < n; ++i) {
      if (assigned[i]) continue;
      const T e1 = RT_BOX<T, D>::united(box1, e[i]).volume() - box1.volume();
      const T e2 = RT_BOX<T, D>::united(box2, e[i]).volume() - box2.volume();
      const T diff = e1 > e2 ? e1 - e2 : e2 - e1;
      if (pick < 0 || (s.policy == RTREE_QUADRATIC && diff > best)) {
        pick = i;
        best = diff;
        d1 = e1;
        d2 = e2;
        if (s.policy != RTREE_QUADRATIC) break;
      }
    }
    bool to_first;
    if (d1 != d2)
      to_first = d1 < d2;
    else if (box1.volume() != box2.volume())
      to_first = box1.volume() < box2.volume();
    else
      to_first = n1 <= n2;
    if (to_first) {
      g1[n1++] = pick;
      box1.unite(e[pick]);
    } else {
      g2[n2++] = pick;
      box2.unite(e[pick]);
    }
    assigned[pick] = true;
    --remaining;
  }
  return n1 + n2 == n;
}

// Sum of the margins of the D distributions of a sorted list.
template <class T, int D>
T distribution_margins(const RT_BOX<T, D>* e, const int* order, int n, const RtSplitSettings& s) {
  T sum = 0;
  for (int k = 1; k <= s.distributions; ++k) {
    const int first = s.split_minimum - 1 + k;
    sum += rt_bounding_box(e, order, first).margin() + rt_bounding_box(e, order + first, n - first).margin();
  }
  return sum;
}

// R* split: the axis with the least margin sum, then the distribution
// with the least overlap (then the least volume).
template <class T, int D>
void rstar_split(const RT_BOX<T, D>* e, int n, const RtSplitSettings& s, int* g1, int& n1, int* g2, int& n2) {
  int by_min[64], by_max[64];
  for (int i = 0; i < n; ++i) by_min[i] = by_max[i] = i;
  T best_margin = RT_BOX<T, D>::big();
  int axis = 0;
  bool use_max = false;
  for (int d = 0; d < D; ++d) {
    std::stable_sort(by_min, by_min + n, [&](int a, int b) { return e[a].min[d] < e[b].min[d]; });
    std::stable_sort(by_max, by_max + n, [&](int a, int b) { return e[a].max[d] < e[b].max[d]; });
    const T sl = distribution_margins(e, by_min, n, s);
    const T su = distribution_margins(e, by_max, n, s);
    const T value = sl <= su ? sl : su;
    if (value < best_margin) {
      axis = d;
      best_margin = value;
      use_max = su <= sl;
    }
  }
  // The list keeps the order of its last sort (by min on the last axis).
  if (use_max)
    std::stable_sort(by_min, by_min + n, [&](int a, int b) { return e[a].max[axis] < e[b].max[axis]; });
  else
    std::stable_sort(by_min, by_min + n, [&](int a, int b) { return e[a].min[axis] < e[b].min[axis]; });
  T best_overlap = RT_BOX<T, D>::big(), best_volume = RT_BOX<T, D>::big();
  int best_k = 1;
  for (int k = 1; k <= s.distributions; ++k) {
    const int first = s.split_minimum - 1 + k;
    const RT_BOX<T, D> b1 = rt_bounding_box(e, by_min, first);
    const RT_BOX<T, D> b2 = rt_bounding_box(e, by_min + first, n - first);
    const T o = b1.overlap_volume(b2);
    const T v = b1.volume() + b2.volume();
    if (o < best_overlap || (o == best_overlap && v < best_volume)) {
      best_overlap = o;
      best_volume = v;
      best_k = k;
    }
  }
  n1 = s.split_minimum - 1 + best_k;
  n2 = n - n1;
  std::copy(by_min, by_min + n1, g1);
  std::copy(by_min + n1, by_min + n, g2);
}

}  // namespace rtree_policy
