#pragma once
// Axis-aligned box of the R-tree, in the tree's coordinate type. All
// comparisons and products stay in that type (single precision for the
// system's one tree), so that splits and subtree choices do not depend on
// how a compiler widens intermediate values.
#include <limits>

// Tolerance of the box comparisons: just below single-precision epsilon.
constexpr float kRtBoxTolerance = 1.19209e-07f;

template <class T, int D>
struct RT_BOX {
  T min[D];
  T max[D];
  mutable T vol;  // cached volume; negative while not computed

  static constexpr T big() { return std::numeric_limits<T>::max(); }

  static RT_BOX empty() {
    RT_BOX b;
    for (int d = 0; d < D; ++d) {
      b.min[d] = big();
      b.max[d] = -big();
    }
    b.vol = -1;
    return b;
  }
  static RT_BOX of_point(const T* p) {
    RT_BOX b;
    for (int d = 0; d < D; ++d) b.min[d] = b.max[d] = p[d];
    b.vol = -1;
    return b;
  }

  bool is_empty() const { return min[0] == big(); }

  T volume() const {
    if (vol >= 0) return vol;
    T v = 1;
    for (int d = 0; d < D; ++d) v *= max[d] - min[d];
    vol = v;
    return v;
  }

  void unite(const RT_BOX& o) {
    for (int d = 0; d < D; ++d) {
      if (o.min[d] < min[d]) min[d] = o.min[d];
      if (o.max[d] > max[d]) max[d] = o.max[d];
    }
    vol = -1;
  }
  static RT_BOX united(const RT_BOX& a, const RT_BOX& b) {
    RT_BOX r = a;
    r.unite(b);
    return r;
  }

  bool contains(const RT_BOX& o) const {
    for (int d = 0; d < D; ++d)
      if (!(min[d] <= o.min[d] && max[d] >= o.max[d])) return false;
    return true;
  }
  bool overlaps(const RT_BOX& o) const {
    for (int d = 0; d < D; ++d)
      if (!(min[d] <= o.max[d] && max[d] >= o.min[d])) return false;
    return true;
  }
  bool equals(const RT_BOX& o) const {
    const T k = T(kRtBoxTolerance);
    for (int d = 0; d < D; ++d) {
      const T a = min[d] - o.min[d], b = max[d] - o.max[d];
      if (a > k || -a > k || b > k || -b > k) return false;
    }
    return true;
  }

  T centre(int d) const { return (min[d] + max[d]) * T(0.5); }

  void inflate(T amount) {
    if (is_empty()) return;
    for (int d = 0; d < D; ++d) {
      min[d] -= amount;
      max[d] += amount;
    }
    vol = -1;
  }

  T overlap_volume(const RT_BOX& o) const {
    if (!overlaps(o)) return 0;
    T v = 1;
    for (int d = 0; d < D; ++d) {
      const T hi = max[d] < o.max[d] ? max[d] : o.max[d];
      const T lo = min[d] > o.min[d] ? min[d] : o.min[d];
      v *= hi - lo;
    }
    return v;
  }

  // Total length of the box's edges.
  T margin() const {
    T s = 0;
    for (int d = 0; d < D; ++d) s += max[d] - min[d];
    return T(4) * s;
  }
};

// Bounding box of n boxes (the empty box when n is 0).
template <class T, int D>
RT_BOX<T, D> rt_bounding_box(const RT_BOX<T, D>* boxes, int n) {
  RT_BOX<T, D> b = RT_BOX<T, D>::empty();
  for (int i = 0; i < n; ++i) b.unite(boxes[i]);
  return b;
}

// Bounding box of the boxes picked by n indices.
template <class T, int D>
RT_BOX<T, D> rt_bounding_box(const RT_BOX<T, D>* boxes, const int* index, int n) {
  RT_BOX<T, D> b = RT_BOX<T, D>::empty();
  for (int i = 0; i < n; ++i) b.unite(boxes[index[i]]);
  return b;
}
