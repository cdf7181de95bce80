#pragma once
// Two-axis wire EDM: the passes along a part contour at falling
// allowances, each entered and left by a lead of one of five shapes, with
// the moves on which the wire compensation is switched, the travel in air
// up to the blank, a stop that leaves a bridge and stops at picked points;
// and the work file "path.tmp" written from the resulting path list.
//
// The caller sets the engine tolerances (accuracy 0.001, far 0.1 times the
// 2D tolerance) and orients a closed part contour (+1 with the start point
// inside, -1 outside) before the call.
#include "contour/records.h"

namespace zor2d {

// Move codes of the path list.
inline constexpr int kEdmStop = 0;        // the machine stops on reaching the point
inline constexpr int kEdmCut = 1;
inline constexpr int kEdmCutSwitch = 2;   // cut on which the compensation switches
inline constexpr int kEdmAir = 3;         // move in air, before the blank is reached
inline constexpr int kEdmAirSwitch = 4;

// Approach modes (`Rbp`).
inline constexpr int kEdmRadialArc = 0, kEdmPerpendicular = 1, kEdmTangentCircles = 2,
                     kEdmTangentArc = 3, kEdmDirectArc = 4;

// The values of one operation, read by the lead builders and the writer.
struct EdmContext {
  double R = 0.0;        // radius of the lead arcs
  double LR = 0.0;       // length of the straight lead moves
  int change = 0;        // successive passes run in opposite directions
  double p1[2] = {0, 0};  // where the wire is threaded
  double p2[2] = {0, 0};  // the end point of a pass with id +1
  double angleA = 178.0, angleB = 0.0;  // the offset corner angles, degrees
  int closed = 0;        // the part contour is closed
  int warning = 0;       // a fallback lead was used
};

// The inputs of Edm2AxisPath besides the contours and the path list.
struct EdmRequest {
  double wireRadius = 0.0;
  double e1 = 0.0;       // allowance of the last pass
  int numEq = 0;         // passes beyond the first
  double en = 0.0;       // allowance step between passes
  int change = 0;
  int direction = 0;     // 0, +1 or -1: the first pass's direction sign
  int reverse = 0;       // every pass runs against the contour's direction
  int mode = 0;          // approach mode; other values act as 4 with the warning
  double bridge = 0.0;   // bridge length, 0 for none
  double R = 0.0, alphaIn = 0.0, alphaOut = 0.0, LR = 0.0;
  double p1[2] = {0, 0}, p2[2] = {0, 0};
  int endMode = 0;       // 0 free exits, 1 the last pass ends at a point, 2 every pass
  double angleA = 178.0, angleB = 0.0;
};

// A stop point picked on the drawing.
struct EdmStopPoint {
  double x, y;
};

// 0 done, 1 out of memory, 2 an unusable contour or a failed first-pass
// mark, 3 an offset failed or a level vanished. On failure *path is null.
// ctx receives the operation's values and the warning flag (*warning too,
// set to 1 on a fallback lead, otherwise unchanged).
int Edm2AxisPath(EdmContext& ctx, BCnt* contours, BCnt* blank, const EdmStopPoint* stops,
                 int stopCount, const EdmRequest& req, BCnt** path, int* warning);

// The pass contours, farthest first: ids +1, -1, ... (all +1 without a
// direction sign), every element code 1, each with a side point before its
// start and after its end. 0, or 3 (the list freed).
int EdmPassContours(const EdmContext& ctx, BCnt* contours, double e1, int numEq, double en,
                    int direction, int reverse, BCnt** passes);

// Writes the path list as "path.tmp" (text toolpath form): 0 written, also
// for a null or empty path (no file then), 5 when the file cannot be made
// or written (an earlier file stays as it was).
int WriteEdmPathFile(const EdmContext& ctx, const BCnt* path, double t1, double t2, double t3);
int WriteEdmPathFileTo(const char* fileName, const EdmContext& ctx, const BCnt* path, double t1,
                       double t2, double t3);

// The ends of a pass as the lead builders see them: the side point A one
// unit off the start (or end) on the approach side, the point S itself and
// T one unit along the travel into the pass (back along it at the end).
struct EdmPassEnd {
  double a[2], s[2], t[2];
};

// One lead as an element chain (first element its start point, codes in
// the ids). 0 built or no shape (*lead null), 1 out of memory.
// `switchOnPass` is set when mode 4 leaves the lead empty and the
// compensation must switch on the pass's own first (last) move.
int EdmLeadIn(const EdmContext& ctx, int mode, const double p[2], const EdmPassEnd& end,
              double alpha, BCntElement** lead, bool* switchOnPass);
// A lead-out to z, or (z null) the mode's free exit.
int EdmLeadOut(const EdmContext& ctx, int mode, const EdmPassEnd& end, double alpha,
               const double* z, BCntElement** lead, bool* switchOnPass);

// +1 or -1: the side on which a lead turns at the pass end.
int EdmSideSign(const double a[2], const double s[2], const double t[2]);

}  // namespace zor2d
