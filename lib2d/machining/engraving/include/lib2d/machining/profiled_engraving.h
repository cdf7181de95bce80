#pragma once
// Passes of a groove whose depth and width follow a profile along a centre
// line, bounded by boundary contours. The centre line's elements carry the
// groove's height in z and a relative width in `param`; the boundaries are
// closed or open contours around it. Three kinds of passes: the stretches
// of the boundaries alongside the centre line, the centre line cut to the
// regions the boundaries enclose, and offsets of the centre line on both
// sides at distances that follow the relative widths. Every pass gets ramps
// and a pass number (0 the centre, odd the first offset family, even the
// second, the boundary stretches closing the families); the passes are put
// in order and returned as one contour: per pass a marker (id -4, kind 2)
// and its elements (id 1, kind 1, the direction of travel in `param`).
//
// Depths deeper than one layer step are cut in layers: level i of a piece
// cuts the stretches below -(i - 1) x step, no deeper than -i x step.
//
// One run at a time; the engine tolerances are (0.00001, 0.00005) during a
// run and restored after it.
#include "contour/records.h"

namespace zor2d {

inline constexpr int kProfileBadStep = 2;  // a step of 0 or less: refused

struct ProfileSettings {
  int mode = 2;  // 0 boundaries only, 2 also the offsets, other the centre too
  int oddFirst = 0, orderKind = 0, byLevel = 0;
  double depth = 0.05, angle = 60.0, maxDepth = 2.0, layerStep = 0.5;
  double widthStepHigh = 0.1, widthStepLow = 0.1, entryAngle = 30.0, exitAngle = 45.0;
};

// 0 done (also for a missing list: no output); kProfileBadStep; else the
// code of the first failing engine operation (the output freed). The
// caller's lists are not changed; *out is the caller's.
int ProfiledEngravingPasses(const BCnt* centre, const BCnt* boundaries, const ProfileSettings& s, BCnt** out);
// Gives the centre line's first contour a double-tent profile (0.1 deep at
// the ends and the middle, 0.3 at the quarters) and runs with fixed
// settings; changes both lists' elements.
int ProfiledEngravingTest(BCnt* centre, BCnt* boundaries, BCnt** out);

// Removes the inner points of runs of lines that lie near the chord
// through the run, in 3D.
void SimplifyStraightRuns(BCntElement* chain);
// The pass number the order picks next: the largest (or, with highest 0,
// the smallest) number >= 0 of the parity among the passes of the level
// (0 any); -1 when there is none. Exposed for its tests.
struct ProfilePassKey {
  int number, level;
};
int ProfiledPassNumber(const ProfilePassKey* passes, int count, int highest, int odd, int level);
// The order of the passes (their positions in `passes`) by the rule.
void ProfiledPassOrder(ProfilePassKey* passes, int count, int oddFirst, int orderKind, int byLevel, int* order,
                       int* ordered);

}  // namespace zor2d
