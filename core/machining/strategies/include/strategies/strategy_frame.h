#pragma once
// What the 3D strategies share: the work files of the layer-based
// strategies and the pass step of the surface strategies.
#include "base/export.h"

extern "C" {

// Deletes, each only when it exists in the current folder and in this
// order, "cikleq.beg", "kapmah.beg", "cont.beg", "cont.end", "path.tmp"
// and "cont.ogr".
ZOR3D_API void DeleteMillWorkFiles();

// The step across the passes that leaves a scallop of height h between
// passes of a cutter of radius r over a surface whose most negative normal
// curvature across the passes is k (0 when it is nowhere concave): the
// flat step, or the step over the concave radius 1/|k| (at least 10 h).
// A scallop higher than the radius is told (error 601) and taken as the
// radius; a step below 2^-22 becomes 0.05 of the pass spacing.
ZOR3D_API double ScallopStep(double r, double h, double k, double spacing);

}  // extern "C"
