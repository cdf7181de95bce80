#pragma once
// The lookups of the obstacle sweep over the builder's list, built and
// freed by the cell build.
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "cell_obstacle_tree.h"
#include "cell_reach_disks.h"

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
    // The elements after the first, in chain order, and capsules holding
    // aligned spans of them: spans[k][i] the segments of elements
    // [i 2^k, (i + 1) 2^k). A capsule follows a stretch of a long thin
    // outline far more closely than a box does.
    // Made when a walk first asks for them.
    std::vector<BCntElement*> elements;
    std::vector<std::vector<CellReachDisks::Capsule>> spans;
    bool spansMade = false;
    int size = 0;  // its elements
  };
  std::unordered_map<int, std::pair<BCntElement*, BCnt*>> byId;
  // The run an element starts: its contour and the run's index.
  std::unordered_map<const BCntElement*, std::pair<const Contour*, int>> runOf;
  // An element's contour and its place in the contour's elements.
  std::unordered_map<const BCntElement*, std::pair<const Contour*, int>> elementOf;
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
  // Where an obstacle can still lower the current cell, and whether the
  // walk over the current contour asks it.
  CellReachDisks disks;
  bool disksOn = false;
  // Every contour's segments for the nearest-first search.
  CellObstacleTree tree;
};

// Visits the contours near a site whose box is site[] (x minimum, x
// maximum, y minimum, y maximum), each once: K, the contours too wide for
// the grid, then the grid's contours ring by ring outward from the site,
// the nearer boxes of a ring first. The reach is asked before each ring:
// the visit ends where the rings lie beyond it, so a cell that has closed
// near its site keeps the far contours from being met at all.
// Makes the elements and spans of contour c (k in the index), once.
void IndexElementSpans(CellSweepIndex* index, BCnt* c, CellSweepIndex::Contour* k);

void VisitNearContours(CellSweepIndex& index, const BCnt* K, const double site[4], const std::function<double()>& reach,
                       const std::function<void(int)>& visit);

}  // namespace zor2d
