#pragma once
#include "contour/export.h"
// Equidistant offsets of machining contours.
//
// The parameter calls and `OffsetContours` are the engine's classic entry:
// the parameters are stored once and every run starts from the values last
// set. By default the request is handed whole to `OffsetContoursAlt`, the
// piece-based offset, which builds single offsets, layers, layers on both
// sides, spirals and rounded two- and three-pass offsets, selected by a mode
// number from 0 to 39.
//
// Every element is offset to the right of its direction of travel; the
// drivers reverse the caller's contours for the run, so the results lie to
// the left of the contours as given (inside a clockwise contour, outside a
// counter-clockwise one) and turn them back at the end unless asked to keep
// them reversed.
#include "contour/records.h"

// Results of the offset drivers.
inline constexpr int kOffsetDone = 0;
inline constexpr int kOffsetFailed = 1;        // out of memory, or a bounded search gave up
inline constexpr int kOffsetNothingToDo = 2;   // fewer than two elements to offset
inline constexpr int kOffsetNoResult = 3;      // the first layer or a pass made nothing
inline constexpr int kOffsetTooMany = 4;       // more than 10,000,000 elements
inline constexpr int kOffsetUnknownMode = 5;   // a mode the offset does not know
inline constexpr int kOffsetUnavailable = 6;   // the requested algorithm is not built
inline constexpr int kOffsetCancelled = 10;    // Esc

// Stores the parameters of the next runs. Angles in degrees, clamped to
// 0.1 .. 179.9 and kept in radians; when the upper limit is not 0.02 rad
// above the lower one it becomes 0 (no chamfer range).
CONTOUR_API void SetOffsetParams(double distance, double step, int mode, int levels, double angleA,
                     double angleB);
// As SetOffsetParams and stores the corner flags; with nonzero flags the two
// corner values are factors and are kept as passed.
CONTOUR_API void SetOffsetParamsEx(double distance, double step, int mode, int cornerFlags, int levels,
                       double angleA, double angleB);
CONTOUR_API void GetOffsetParams(double* distance, double* step, int* mode, int* levels, double* angleA,
                     double* angleB);
CONTOUR_API void GetOffsetParamsEx(double* distance, double* step, int* mode, int* cornerFlags, int* levels,
                       double* angleA, double* angleB);
// Nonzero (the default): OffsetContours forwards to OffsetContoursAlt.
CONTOUR_API void SetOffsetAlgorithm(int flag);
CONTOUR_API void SetOffsetOption(int value);

// Offsets the list by the stored parameters. `contours` is prepared in place
// (empty contours removed, elements renumbered); `result` receives the new
// contours. The caller's contours are never freed on failure.
CONTOUR_API int OffsetContours(int keepReversed, double accuracy, BCnt** contours, BCnt** result);

// The piece-based offset. `mode` (its magnitude) selects clean-up, distance
// and layer options; `extraLayers` further layers (layer modes 0 and 1);
// with cornerFlags 0 the corner limits are angles in radians (a convex
// corner whose inside angle is below the first is rounded, above the second
// sharp, chamfered between), otherwise factors of the step (bit 1 value 2:
// rounded corners and caps, bit value 4: extended corners at arcs, value 1
// no fillet). On failure the result is empty and the caller's contours stay
// (turned back to their direction unless keepReversed is set).
CONTOUR_API int OffsetContoursAlt(int keepReversed, double accuracy, int mode, int cornerFlags,
                      int extraLayers, double distance, double step, double cornerAngleMin,
                      double cornerAngleMax, BCnt** contours, BCnt** result);
