#pragma once
// The lookups of the obstacle sweep over the builder's list, built and
// freed by the cell build.
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"

namespace zor2d {

// The sweep's lookups. Elements by id; per contour its runs of elements
// that share a point bucket, in chain order, with the united boxes of
// aligned blocks of 2^k runs, so that a walk passes over a stretch of
// buckets out of reach with a few tests instead of one per bucket; and a
// grid over the contours' boxes, so that a site meets only the contours
// near it instead of every contour of the list.
struct CellSweepIndex {
  struct Box {
    double xmin, xmax, ymin, ymax;
    bool empty;  // no bucket: never in reach
  };
  struct Run {
    BCntElement* last;
    const BCntPointBucket* bucket;
  };
  struct Contour {
    std::vector<Run> runs;
    std::vector<std::vector<Box>> blocks;  // blocks[k][i]: runs [i 2^k, (i + 1) 2^k)
  };
  std::unordered_map<int, std::pair<BCntElement*, BCnt*>> byId;
  // The run an element starts: its contour and the run's index.
  std::unordered_map<const BCntElement*, std::pair<const Contour*, int>> runOf;
  std::vector<Contour> contours;
  // The contours in list order, and their grid.
  std::vector<BCnt*> list;
  std::unordered_map<const BCnt*, int> position;
  double gx0 = 0, gy0 = 0, cell = 1;
  int gw = 0, gh = 0;
  std::vector<std::vector<int>> grid;
  std::vector<int> wide;  // contours over too many grid cells, always met
  std::vector<int> stamp;
  int query = 0;
};

// The positions of the contours whose boxes may meet the box
// [x0, x1] x [y0, y1], and K's, in list order.
std::vector<int> NearContours(CellSweepIndex& index, const BCnt* K, double x0, double x1, double y0, double y1);

}  // namespace zor2d
