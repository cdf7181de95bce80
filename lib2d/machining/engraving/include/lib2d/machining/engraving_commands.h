#pragma once
// The engraving commands of the machining group that run the engraving
// core: the 3D engraving (layers of a shaped cutter), the cone engraving
// (a round groove of a ball-nosed cutter following the region's width) and
// the spider (the skeleton of the contours, layer by layer). Each loads its
// parameter tables, shows its dialog, builds machining contours from the
// picked closed objects and writes "path.tmp"; 1 when it did.
#include "contour/records.h"
#include "lib2d/machining/machining_params.h"

namespace zor2d {

// The generation of the 3D engraving from the blocks, the geometry from
// the detail file (picked when no name is given). 1 when "path.tmp" was
// written.
int Engraving3d_Generate(const Engraving3dParams& strategy, const Freza5Record& cutter, const char* fileName);
// The contours to engrave: none when the previous ones are reused, else
// picked (no file name) or read from the detail file; the core's stored
// contours are dropped when new ones are built. The caller's list.
BCnt* Engraving3d_GetContours(int closed, int usePrevGeom, const char* fileName);
// The picked objects written as a detail file; 1, or 0 when nothing was
// picked or the file could not be written (nothing is picked with
// usePrevGeom, result 1).
int Engraving3d_PickGeometry(int closed, int usePrevGeom, const char* fileName);

// The spider's state that lasts between runs: the clearing step and the
// tip diameter it was taken from.
struct SpiderRunState {
  double step = 0.5;
  double tip = 0.0;
};
SpiderRunState& spider_run_state();
// The step for a tip diameter (and remembers the tip).
double SpiderStepForTip(double tipDiameter);
// The cone engraving's groove radius: from the depth and the largest angle
// (type 0), else the cutter's length.
double ConeGrooveRadius(int type, double depth, double maxAngleDegrees, double length);

// Registers the three commands and the operation back ends.
void Zor2DRegisterEngravingCommands();

}  // namespace zor2d

extern "C" {
int Engraving3dCommand(int usePrevGeom);
int SpiderCommand(int usePrevGeom);
int CongraveCommand(int);
}
