#pragma once
// What the planner's loop stages share beyond the public stages.
#include <vector>

#include "strategies/uv_plan.h"

namespace zor::strategies::uvplan {

// The vertex of every node and the vertex of the other end of its segment.
struct GraphIndex {
  GraphIndex();
  UvLoopStep step(int node) const;
  std::vector<int> vertex, other;
};

const UvSegment* step_segment(const UvLoopStep& st);
// Points 1.. of every step's segment after the first step's first point.
std::vector<UvPoint> loop_polygon(const StepChain& chain);
int UvPlanLoopArea(const StepChain& chain, double* area);

}  // namespace zor::strategies::uvplan
