#pragma once
// Skeleton engraving: the medial axis of closed contours cut layer by
// layer. The axis chains are built once (cut where their distance falls
// below the pass radius, their tips marked); every layer writes them at its
// height through the spider emitter, in 3D or flat with lines and arcs
// fitted into the result.
#include "contour/records.h"

namespace zor2d {

// The axis chains of a copy of `contours` into *chains. 1 done; 0 when the
// loop removal failed (no chains) or the user stopped the cell build (the
// chains of the cells built so far are made).
int BuildSkeletonChains(const BCnt* contours, BCnt** chains, double radius);
// mode goes to the emitter (2 leaves out what a neighbour pass cut); s3d
// nonzero writes 3D passes. The layers go to the end of *out. 1 done; 0
// when there was nothing to engrave or the user stopped the run (702).
int EngraveSkeletonLayers(int mode, int s3d, const BCnt* contours, BCnt** out);

}  // namespace zor2d
