#pragma once
// The order in which the layer engine machines its regions: numbers that
// make columns through the layers (or run layer by layer), and the regions
// the given start point lies in.
#include <cstddef>
#include <vector>

#include "strategies/layer_engine.h"

namespace zor::strategies {

// Layer k's numbers from the columns of the layer above: the first child of
// a number continues it, further children take the numbers after it (the
// greater numbers of the layers so far move up), and what has no parent
// above gets the numbers after the highest.
void NumberColumns(std::vector<std::vector<int>>& order, const std::vector<int>& parent, std::size_t k);

// Numbers every region of every layer. 0, or 1 out of memory.
int OrderLayerRegions();
// With a start point: the region of the first layer that holds it (or lies
// nearest) and, below it, the child region that does.
void MarkStartRegions();
bool layer_region_is_start(int layer, int region);
// Whether a start region of the layer may be entered from the start point:
// no part section, extra contour or boundary at the entry point, around a
// sloped entry or across the first move.
bool StartEntryClear(const LayerRecord* l, const BCntRegion* region);

}  // namespace zor::strategies
