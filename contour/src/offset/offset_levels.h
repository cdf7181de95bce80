#pragma once
// The level-by-level offset: each level offsets every element of its input
// contours on its own, joins the pieces at the corners (round, sharp or
// chamfered by the corner angle limits) and removes the loops and the
// stretches that come nearer to the input than the offset distance.
#include "contour/records.h"
#include "offset_context.h"

// Marks (in `pointFlag`) the end caps of open contours during a level.
inline constexpr int kOffsetCapFlag = 3;
// The part of a cap between a crossing with another contour and the offset
// side: it stays in the result.
inline constexpr int kOffsetKeptCapFlag = 4;

// The state of one run, handed to every step.
struct OffsetIRun {
  OffsetParams params{};
  double accuracy = 0;         // at least 10 * 2^-23
  double far = 0;              // 3 * accuracy
  double distance = 0;         // the distance of the level (or pass) being made
  double validityRadius = 0;   // results nearer than this to a run input are dropped
  int level = 0;               // 1-based; the id of the level's results
  BCnt* input = nullptr;       // the contours the level offsets
  BCnt* result = nullptr;      // the contours the level makes
  BCnt* output = nullptr;      // the finished contours of all levels so far
  BCnt* runInputs = nullptr;   // the prepared input list (owned by the caller)
  double progress = 0;         // value reported with message 960
};

// The run itself: the caller's contours are prepared in place and kept on
// every way out; `result` gets the new contours.
int OffsetContoursLevels(int keepReversed, double accuracy, BCnt** contours, BCnt** result);

int TakeLevelInput(OffsetIRun& run, int reverse, int level, int takeAll);
int OffsetLevel(OffsetIRun& run, int level);

// One raw, joined offset contour per source contour (two or one loop in
// mode 3) appended after *tail: 0, 1 out of memory, 3 the contour collapses,
// 10 Esc.
int OffsetJoinedContour(OffsetIRun& run, BCnt* source, int bothSides, double share, int n,
                        int* counter, BCnt** tail);

// Cuts the level's contours at their crossings with themselves and each
// other, keeps the stretches that keep the distance from the level's input
// and joins them into contours again. 0, 1, 3 nothing left, 10 Esc.
int ResolveOffsetLevel(OffsetIRun& run);
// Restarts closed results at their newest source element and drops those
// too near to the run's input. 0, 3 nothing left.
int FinishOffsetLevel(OffsetIRun& run);
