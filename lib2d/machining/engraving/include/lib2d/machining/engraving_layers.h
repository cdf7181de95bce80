#pragma once
// Layered engraving of the engraving core: from the top down, each layer at
// the height where the cutter's profile has the layer's pass radius, the
// V-carve passes along the medial axis of the contours (for a flat end mill
// the offsets at the pass radius), and the inside of the offsets cleared by
// the zigzag module. The stored run works on the contours and cells kept
// from the previous run without building cells.
//
// Arguments: closed (nonzero: outer contours counter-clockwise, islands
// clockwise, regions linked, clearing allowed; negative: every contour also
// reversed once), separ (every contour counter-clockwise, no link matrix),
// inclin (entry kind 5 for passes at one depth; the V-carve overlap mode),
// order (0 each layer's pass after its clearing, 1 and 2 before, 3 the
// ordered V-carve writer without clearing, 4 clearing only), finishing (a
// rim traced first at dp / 2 + pp), outC (the outer contour gets no pass),
// sweep (not used here), hatch (the zigzag module's flag word), dp and pp
// (the rim), rl (the layer passes reversed).
//
// Results: 1 done; 0 when the contours could not be prepared, memory ran
// out, or the user stopped the run (message 702): a run cut short is not
// a toolpath to confirm. The passes go to the end of *out.
#include <vector>

#include "contour/records.h"

namespace zor2d {

struct LayerOptions {
  int closed = 0, separ = 0, inclin = 0, order = 0, finishing = 0, outC = 0, sweep = 0, hatch = 0;
  double dp = 0, pp = 0;
  int rl = 0;
};

// Takes over *contours (null afterwards).
int EngraveLayers(const LayerOptions& o, BCnt** contours, BCnt** out);
// 0 when the core holds no stored contours.
int EngraveLayersStored(const LayerOptions& o, BCnt** out);

// The same layers with the inside cleared by rings: closed offsets at the
// clearing step from the medial axis down to the layer's pass radius,
// tagged with their level (1 next to the contours) and joined by pass
// linking (order 1 from the contours inwards, 0 and 4 from the inside
// out). sweep must be 1 for the rings to be cut; order 4 makes the layer's
// offsets the ring next to the contours instead of a pass of their own.
int EngraveLayersSweep(const LayerOptions& o, BCnt** contours, BCnt** out);
int EngraveLayersSweepStored(const LayerOptions& o, BCnt** out);

// The rings of one layer: from the largest distance inside the cells down
// to the pass radius r, one clearing step s apart. The fresh sweep starts
// a step above the largest distance and stops short of r; the stored one
// starts at or below it and ends at r.
struct SweepRing {
  double radius;
  int level;
};
std::vector<SweepRing> PlanSweepRings(double largest, double r, double s, int order, bool stored);
// The radius the fresh sweep builds its cells at: half the smaller extent,
// at most 1000, or the rim when finishing asks for a smaller one.
double SweepCellRadius(double size, int finishing, double rim);
// Puts the non-empty rings in front of *accumulated, each closed and
// tagged with the level.
void AddLevelRings(BCnt** accumulated, BCnt* rings, int level);

// The clearing paths, first the first, then each time the one starting
// nearest the end of the last taken; empty paths dropped. Consumes the list.
BCnt* MergeNearestPaths(BCnt* paths);

}  // namespace zor2d
