#pragma once
// Cutting parts out along their contours: the cutting dialog's values
// turned into the cutting driver's settings, the picks of contours,
// piercing points or lead-in lines, bridge points or jump lines, and the
// command that writes "path.tmp" and asks for its confirmation.
#include "contour/records.h"
#include "lib2d/machining/cutting_pages.h"
#include "passes/pass_module_c_cut.h"

struct ObjectList2D;

namespace zor2d {

// What the command derives from the dialog's values before it picks.
struct CuttingSetup {
  ModuleCCutParams cut;  // the driver's values (start and bridge lists not set)
  double diameter = 0;   // tool diameter: twice the kerf offset
  int askStartLines = 0; // the start list is made of lead-in lines, not points
};

// The approach/retract set (0 when every switch is off: message 815), the
// correction code, the entry set and every value handed to the driver.
CuttingSetup DeriveCuttingSetup(const CuttingParams& p);

// The start list from picked point elements: each point at least the far
// tolerance away from every cutting contour; the points on a contour are
// left out. The bridge list from point elements on a contour. The list is
// a chain of elements whose point and second point (param, paramIn) are
// the point; 1 when out of memory.
int PointsToCuttingList(const ObjectList2D* picked, const BCnt* contours, int onContour,
                        BCntElement** out);
// Lead-in lines (crossing no contour, first segment at least minLength
// long) or jump lines (crossing a contour) into the start or bridge list,
// from the line's first point to its second. 1 when out of memory or the
// crossings fail.
int LinesToCuttingList(BCnt* lines, BCnt* contours, int mustCross, double minLength,
                       BCntElement** out);

}  // namespace zor2d

extern "C" int CuttingCommand(int);
