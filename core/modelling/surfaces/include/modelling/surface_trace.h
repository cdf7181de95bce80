#pragma once
// Tracing one branch of the intersection curve of two surfaces by
// predictor-corrector marching in the four parameters p = (uA, vA, uB, vB).
// A seed is pulled onto the intersection by a Newton corrector, then the
// branch is followed both ways until a domain side, a closed loop, a stall,
// a turn-back, a recorded branch it runs onto, or a failure. A step is
// halved until its chord's midpoint lies within the tolerance of the curve
// and the chord keeps to the curve's direction, so that a branch never
// jumps to a neighbouring one. Recorded branches index their segments in
// an R-tree, so that a later seed converging onto one of them is dropped
// after its first step.
#include <vector>

#include "kernel/rtree.h"
#include "model/entity_data.h"

struct TracePoint {
  TracePoint* next = nullptr;
  TracePoint* prev = nullptr;
  double P[3] = {};  // the point of surface B at (uB, vB)
  double p[4] = {};  // uA, vA, uB, vB
};

// A branch: a doubly linked list of points.
class TraceList {
 public:
  TraceList() = default;
  ~TraceList() { clear(); }
  TraceList(const TraceList&) = delete;
  TraceList& operator=(const TraceList&) = delete;

  // Adds a node at the end (direction 0) or at the front (direction 1).
  void link(TracePoint* node, int direction);
  void clear();
  TracePoint* first = nullptr;
  TracePoint* last = nullptr;
  int count = 0;
};

// Collects hit values of an R-tree query.
class RT_HITCOLLECTOR final : public RT_VISITOR<float, 3> {
 public:
  void visitNode(const RT_ABSTRACTNODE<float, 3>&) override {}
  void visitData(const RT_BOX<float, 3>&, int id) override { hits.push_back(id); }
  std::vector<int> hits;
};

// The recorded branches of one surface pair and the index of their
// segments. A segment's data value is its index in `segments`, the table
// of the segments' first points (a pointer does not fit the tree's value).
class TraceCollector {
 public:
  TraceCollector() : tree(0.5f, 10, RTREE_RSTAR) {}
  ~TraceCollector() { clear(); }
  TraceCollector(const TraceCollector&) = delete;
  TraceCollector& operator=(const TraceCollector&) = delete;

  // Takes the branch and indexes its segments; false when the index failed.
  bool record(TraceList* branch);
  // True when X lies within tol of a segment of a recorded branch.
  bool covers_point(const double X[3], double tol);
  void clear();

  std::vector<TraceList*> branches;
  std::vector<TracePoint*> segments;
  RT_RTREE<float, 3> tree;
  RT_HITCOLLECTOR hits;
};

// What every step of one pair reads: the parameter limits of the two
// surfaces (their ranges start at 0) and the two tolerances.
struct TraceDomain {
  double max[4] = {1, 1, 1, 1};
  double tolM = 0.01;  // marching: step, duplicate and closing tests
  double tolC = 0.01;  // corrector acceptance and boundary end
};

// 1 when a branch was recorded, 0 when none was (no convergence, a touching
// seed, a duplicate, too short, Esc), -1 when memory ran out (message 201
// shown).
int TraceIntersectionBranch(TraceCollector& collector, const SurfaceData* A, const SurfaceData* B, const double seed[4],
                            const TraceDomain& domain);

// Pulls start onto the intersection by least-norm Newton steps: true when
// q converged there without moving farther than `reach` from start (the
// sum of the four parameters' moves), false when it did not, or the
// Jacobian lost rank.
bool PullOntoIntersection(const SurfaceData* A, const SurfaceData* B, const TraceDomain& domain,
                          const double start[4], double q[4], double reach);

// Parts of the marching that tests check on their own.
int ClipStepToDomain(const TraceDomain& domain, const double p[4], const double in[4], double out[4]);
int ClampToDomain(const TraceDomain& domain, double p[4]);
bool PointNearSegment(const double a[3], const double b[3], const double X[3], double tol);
bool BranchKeepsDirection(const TraceList& branch, const double p[4], int direction);
bool BranchKeepsMoving(const TraceList& branch, int direction);
