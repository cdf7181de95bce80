#pragma once
// The pass planner of the surface-UV strategies, in the parameter plane of
// one surface: the boundary polylines become a planar graph of segments,
// its closed loops are found and classified into the region and its
// islands, straight passes of the chosen angle are swept across the region
// with a spacing that follows the surface, and a second call links the
// spans into one path from a chosen pass end along the region's contours.
//
// One planner runs at a time: its state is one object that the two entries
// share. No UI here apart from the progress and error messages.
#include <cstdint>
#include <list>
#include <vector>

#include "kernel/surface_record.h"
#include "strategies/uv_passes.h"

namespace zor::strategies::uvplan {

constexpr double kEps = 1.1920928955078125e-7;  // 2^-23, coincidence in (u, v)
constexpr double kBridge = 0.0005;              // largest gap bridged between ends

// Result codes of the stages and entries.
enum : int {
  kOk = 0,
  kNoSegment = 1,   // message 602
  kNoMemory = 2,    // message 201
  kEmptyPath = 4,   // message 602
  kEscaped = 5,     // message 702
  kNoPlan = 10,     // message 705
};

struct UvPoint {
  double u = 0.0, v = 0.0, s = 0.0;
};

// A boundary segment, or after the sweep's first step a region contour.
struct UvSegment {
  int id = 0;
  int start_kind = -1, end_kind = -1;  // a contour keeps its highest span-end rank in end_kind
  double ymin = 0.0, ymax = 0.0, length = 0.0;
  std::vector<UvPoint> pts;
  std::vector<UvPoint> rot;  // contours: {x, y, s} in the sweep frame
};
using SegmentList = std::list<UvSegment>;

struct UvEndpoint {
  double u = 0.0, v = 0.0;
  UvSegment* seg = nullptr;
  int id = 0;
  int end = 0;  // 0 first point, 1 last point
};

struct UvNode {
  UvSegment* seg = nullptr;
  double u = 0.0, v = 0.0;
  int id = 0, end = 0, used = 0;
};

struct UvVertex {
  double u = 0.0, v = 0.0;
  int first = 0, last = 0;
};

struct UvLoopStep {
  int node = 0, last_tried = -1, sv = 0, ev = 0;
};
using StepChain = std::vector<UvLoopStep>;

struct UvLoop {
  StepChain steps;
  int orientation = 0;  // -1 counter-clockwise, 0 clockwise
  double area = 0.0;
  int level = 0;        // 1 bounds the region, -1 excluded
  int serial = 0;       // identity for the relation cache
};
using LoopList = std::list<UvLoop>;

struct UvLoopRelation {
  int a = 0, b = 0;  // loop serials
  int result = 0;
};

struct UvSpanEnd {
  double u = 0.0, v = 0.0;
  int contour = 0, rank = -1, edge = 0;
  double s = 0.0;
};

struct UvSpan {
  UvSpanEnd e[2];
  int pass = 0, number = 0;
};

struct UvPathPoint {
  double u, v;
  int kind;  // 0 start, 1 along a pass, 2 along a contour, 4 a jump
};

// The surface steps across the passes: StepUV unless a test puts its own.
using StepAcrossFn = short (*)(const SurfaceData* surface, double u1, double v1, double u2, double v2, double* out,
                               short n);
// Seconds of the progress rule: the system clock unless a test puts its own.
using ClockFn = long (*)();

struct UvPlanState {
  SegmentList segments;
  int serial = 0;
  std::vector<UvEndpoint> endpoints;
  std::vector<UvNode> nodes;
  std::vector<UvVertex> vertices;
  LoopList loops;
  int loop_serial = 0;
  std::vector<UvLoopRelation> relations;
  std::vector<UvSpan> spans;
  int pass_counter = -1, span_counter = -1;
  std::vector<UvPathPoint> path;
  double min_u = 1e10, max_u = -1e10, min_v = 1e10, max_v = -1e10;
  double in_min_u = 0.0, in_max_u = 0.0, in_min_v = 0.0, in_max_v = 0.0;
  double pitch = 0.001, angle = 0.0, spacing = 0.0, sn = 0.0, cs = 1.0;
  double sweep_ymin = 0.0, sweep_ymax = 0.0;
  double progress = 0.0;
  long progress_time = 0;
  double step_floor = 0.0;
  double extension = 1.0;  // end extension of open boundary curves ("ExtEnd")
  const SurfaceData* surface = nullptr;
  StepAcrossFn step_fn = nullptr;
  ClockFn clock_fn = nullptr;
  int esc_counter = 0;
  // Span table and groups of the linking.
  struct Group {
    int id, count, first, last;
  };
  std::vector<int> span_group, span_order;
  std::vector<Group> groups;
};
UvPlanState& uv_plan_state();

// Sets every field to its entry value (keeps the angle, spacing, extension
// and the test hooks) and frees what the state holds.
void UvPlanReset();
void UvPlanFree();
// The progress rule: 0, or 5 on Esc.
int UvPlanProgress(double percent);
// The next progress tick of the loops without a range of their own.
int UvPlanTick(double step = 0.011, double cap = 100.0);

// ---- Boundary and crossings ----
int UvPlanBoundary(const SurfaceData* surface, UVCurve* list);
void UvPlanBoxCrossing(double ua, double va, double ub, double vb, double* u, double* v);
int UvEdgeCrossing(const UvPoint& a1, const UvPoint& a2, const UvPoint& b1, const UvPoint& b2, UvPoint* x);
// Splits *seg at x on its edge k; *seg then names the first piece.
int UvPlanSplitSegment(SegmentList::iterator* seg, const UvPoint& x, int k);
int UvPlanSplitSelfCrossings();
int UvPlanSplitMutualCrossings();
// ---- End-point graph ----
int UvPlanBuildGraph();
double UvPointEdgeDistance(const UvPoint& p, const UvPoint& a, const UvPoint& b, UvPoint* foot, double limit);
// ---- Loops ----
int UvPlanFindLoops();
int UvPointInLoop(double u, double v, const StepChain& loop, int swap);
int UvPlanClassifyLoops();
int UvPlanLoopRelation(const UvLoop& a, const UvLoop& b);
// ---- Sweep and linking ----
int UvPlanBuildContours();
int UvPlanSweep(std::vector<double>* u, std::vector<double>* v);
int UvLinkGroupSpans(int start_index);
int UvLinkWalk(int mode);

}  // namespace zor::strategies::uvplan

extern "C" {

// The pass ends of the region inside the boundary list (taken over and
// freed), passes of angle a (radians) spaced step apart in (u, v): two
// heap arrays, end 1 and end 2 of every span in sweep order. 0, or a
// positive code whose message has been shown.
int PlanSurfacePasses(const SurfaceData* surface, UVCurve* boundaries, double a, double step, double** u, double** v,
                      int* count);
// The linked path of the last plan from the 1-based pass end start, in
// zig-zag (mode 0) or one-way (mode 1) order: heap arrays of u, v and move
// kinds. 0, or a positive code whose message has been shown.
int LinkSurfacePasses(int start, int mode, double** u, double** v, int** kinds, int* count);

}  // extern "C"
