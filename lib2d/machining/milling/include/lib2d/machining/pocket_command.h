#pragma once
// Clearing the inside of closed contours with a milling cutter: offset
// pocketing (the tool follows successive inward offsets) and zigzag
// pocketing (parallel hatch lines clipped by the contours), each region
// of an outer contour with its islands machined by the pass modules and
// the regions' paths joined into one toolpath.
#include <functional>

#include "contour/records.h"
#include "lib2d/machining/pocket_pages.h"

namespace zor2d {

// Values both strategies derive from their parameters and the tool.
struct PocketDerived {
  double effectiveRadius = 0;  // D / 2 + allowance
  double step = 0;             // (D - 2R) x (1 - overlap)
  int entryKind = 2;           // by the plunge code
  double entrySize = 0;        // D, or the helix diameter for a helical plunge
  int direction = 1;           // -1, +1, 0 by the milling direction
};
PocketDerived DerivePocketValues(int mill, int cutting, double rScrew, double allowance, double overlap,
                                 double diameter, double cornerRadius);
// The number of offset passes over a pocket of the given extents.
int PocketPassCount(double width, double height, double step);
// The zigzag module's flags and direction (Transfer already cleared when
// Hatching is 0).
unsigned char ZigzagPocketFlags(const PocketShadingParams& p);
int ZigzagPocketDirection(const PocketShadingParams& p);

// Results of one module run and of the command.
inline constexpr int kPocketPath = 0, kPocketEmpty = 1, kPocketFailed = 2, kPocketEsc = 4;

// One module run over the flattened contours of a region into a path.
using PocketRegionRun = std::function<int(BCnt** contours, BCnt** path)>;
// Runs the module once per region (progress message 959 before each, Esc
// gives kPocketEsc) and joins the regions' paths: each later path's first
// move gets the code -3. The regions are freed. Result kPocketPath with
// the joined path, or kPocketEmpty when more regions were empty than
// failed, kPocketFailed otherwise.
int JoinRegionPaths(BCntRegion** regions, const PocketRegionRun& run, BCnt** joined);

}  // namespace zor2d

// Strategy 0 offset pocketing, 1 zigzag pocketing; confirms and stores the
// toolpath itself.
extern "C" int PocketCommand(int strategy);
