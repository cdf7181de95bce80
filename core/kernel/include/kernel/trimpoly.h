#pragma once
// The trimming loops of one trimmed surface in its parameter plane (loop 0
// the outer boundary, the others holes), and the split of a parameter-plane
// polyline into the stretches inside the trimmed region. Breaks are
// polyline parameters (vertex index plus the fraction to the next vertex),
// ascending; taken in pairs they bound the inside stretches.
#include <vector>

#include "base/export.h"
#include "kernel/boxtree.h"

class ZOR3D_API TrimPolygon {
 public:
  explicit TrimPolygon(int n);
  ~TrimPolygon();
  TrimPolygon(const TrimPolygon&) = delete;
  TrimPolygon& operator=(const TrimPolygon&) = delete;

  // Loop i: count closed points of three doubles (held, not copied).
  // Returns the loop's reversed flag.
  int add_loop(int i, const double* points, int count);
  void split(const double* points, int count);
  int break_count() const { return static_cast<int>(breaks.size()); }
  double break_value(int k) const;
  // Keeps only the stretches inside both polygons' regions (both must have
  // split polylines of the same size).
  void intersect(const TrimPolygon& other);
  void reset();

 private:
  struct Loop {
    BoxTree tree;
    const double* points = nullptr;
    int count = 0;
    int reversed = 0;
  };
  // Crossings of the polyline with loop i, merged into `breaks`; the
  // inside states at the polyline's two ends.
  void split_by_loop(int i, const double* points, int count, int* start, int* end);

  int n_loops = 0;
  Loop* loops = nullptr;
  BoxTree* polyline = nullptr;
  int polyline_points = 0;
  std::vector<double> breaks;
};

// Internal steps, open for tests.
namespace trim_detail {
// 1 when the loop's shoelace sum is <= 0 (clockwise or degenerate).
int LoopIsReversed(const double* points, int count);
// 1 inside, -1 outside, 0 on the loop.
int PointInLoop(const double p[2], const double* points, int count);
// Crossing of the polyline segment P0 -> P1 with the loop segment L0 -> L1:
// t (and t2 for an overlap) along the polyline segment, code 1 into the
// region, 0 out of it, -1 along the loop.
bool SegmentCrossing(const double* L0, const double* L1, int reversed, const double* P0, const double* P1,
                     double* t, double* t2, int* code);
// Merges one loop's crossings (parameters and codes) into breaks; start and
// end receive the inside states at the polyline's ends (-1 undetermined).
void MergeLoopCrossings(std::vector<double>& breaks, std::vector<double> t, std::vector<int> codes, int* start,
                        int* end, int count);
}  // namespace trim_detail
