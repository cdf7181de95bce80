#pragma once
// Guarded view of a polyline held by its caller as an array of points. The
// points are addressed relative to a movable base, so that a fitting pass
// can treat the unprocessed tail as a polyline of its own; index -1 reads
// the point just before the base.
#include "kernel/vector3.h"
#include "kernel/xform3.h"

class bexPolylineAccess {
 public:
  bexPolylineAccess(Vector3* points, int size);
  ~bexPolylineAccess();

  void attach(Vector3* points, int size);
  // The point at base + index. A bad index is reported and answered with a
  // spare invalid point, never with memory outside the array.
  Vector3& point(int index);
  void set_point(int index, const Vector3& v);
  int count() const;
  void set_size(int n);
  void set_offset(int k);
  int offset() const { return offset_; }
  // Unit tangent at a point from its neighbours: mode 1 prefers the points
  // ahead, -1 those behind, 0 the central choice.
  Vector3 tangent(int index, int mode);
  // Index where the polyline first bends tighter than the radius.
  int smooth_run_end(int limit, double radius);

 private:
  bool index_ok(int index);

  Vector3* points_;
  int offset_ = 0;
  int size_;
  Vector3 spare_;
};
