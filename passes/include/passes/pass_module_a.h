#pragma once
// Pass module A: zigzag pocketing. The area bounded by the pocket contours
// (the tool-centre contours: an outer contour with islands) is cleared by
// straight passes parallel to the hatch angle, one step apart. Two
// generators: the plain one cuts the hatch lines line by line and numbers
// them into passes; the contour-linked one joins the segments of the lines
// by moves along the contours, keeping the clearance from the limit
// contours, enters at a chosen kind and closes with a pass around the
// contours. The moves go into a new path of the path accumulator.
//
// Flags: 1 one-way hatching, 2 emission variant B, 4 enter at the larger
// end (climb), 8 contour passes first, 16 plain generator, 32 hatching
// restrictions, 128 skip the union of pocket and extra contours.
// Entry flags: 4 an entry point is given; 1 ramp, 16 helix (both select
// the contour-linked generator); 8 the entry is derived from the first
// segment. Direction: 1, -1 (hatch direction and contours reversed) or 0
// (the generator chooses the sense of each pass, no contour pass).
#include "contour/records.h"
#include "passes/export.h"

// Results of PassModuleARun.
inline constexpr int kPassADone = 0;
inline constexpr int kPassAFailed = 1;        // out of memory or a failed distance search
inline constexpr int kPassANothing = 2;       // the union gave nothing; inconsistent start pass
inline constexpr int kPassANoLines = 4;       // no hatch line crosses the pocket
inline constexpr int kPassANoPath = 5;        // the path could not be started or a contour pass failed
inline constexpr int kPassAPathFailed = 7;    // the path accumulator ran out of memory
inline constexpr int kPassACancelled = 10;

PASSES_API void PassModuleAInit(unsigned char flags, int entryFlags, int direction, double toolDiameter,
                     double cornerRadius, double toolLength, int toolPosition, double angle,
                     double entryX, double entryY, double secondX, double secondY, double step,
                     double allowance, double entryDiameter);
PASSES_API void PassModuleAGetParams(int* flags, int* entryFlags, int* direction, double* toolDiameter,
                          double* cornerRadius, double* toolLength, int* toolPosition,
                          double* angle, double* entryX, double* entryY, double* secondX,
                          double* secondY, double* step, double* allowance,
                          double* entryDiameter);
// Runs the module on copies of the three sets (limit, pocket, extra; each
// may be null); `path` receives the new path, which the caller frees with
// PathPointsFree. The engine tolerances in force before the run are
// restored on every way out.
PASSES_API int PassModuleARun(const BCnt* limit, const BCnt* pocket, const BCnt* extra, BCnt** path);
// Frees the working copies of a run that the 2D library keeps.
PASSES_API void FreeModuleASets();

// The global working tolerance the step is measured against (three times
// it is the smallest step). The host installs the shell's tolerance here;
// without a source 0.01 holds.
PASSES_API void SetPassModuleATolerance(double (*source)());

// The 2D library's way (when on): a hatch crossing is marked by the set
// of the contour it crosses (an end on an extra contour is an open side),
// not by side codes, and the pass along a pocket contour runs whole,
// whatever side codes its elements carry. Kept until changed.
PASSES_API void SetPassModuleAMarksBySet(int on);

// Cuts the stretch of `chain` from arc-length position a to b, ending at
// (px, py), into the current path: nothing below 5 x 2^-22; on a closed
// contour a stretch longer than half the contour goes the other way round
// through the contour's start.
int PassAEmitPiece(const BCntElement* chain, double a, double b, double px, double py);

// Hatch rows laid by the caller (the 2D library cuts its own hatch lines):
// the current context's rows, begun with the tolerance below which a segment
// is dropped, whether a segment needs an entry end (kind 1) and the
// widening used when segments of neighbouring rows are compared. Lines
// are started one after the other; a line's segments are given with the
// kind (1 may be entered, -1 not), position along the line, point and
// contour of each end, and the crossings that lie on the last segment
// after it. The sort flags order a line's segments and the last
// segment's crossings by position. All return 0.
int PassAHatchBegin(double tolerance, int entryCheck, double joinDistance);
int PassAHatchNewLine(int sort, int sortLast);
int PassAHatchCloseLine(int sort, int sortLast);
int PassAHatchAddSegment(int sort, int kind0, double pos0, double x0, double y0, double z0,
                         BCnt* contour0, int kind1, double pos1, double x1, double y1, double z1,
                         BCnt* contour1);
int PassAHatchAddCrossing(double pos, double x, double y, double z, BCnt* contour);
int PassAHatchAddCrossingKind(int kind, double pos, double x, double y, double z, BCnt* contour);
void PassAHatchFree();
// Several sets of rows side by side: each context holds the rows laid
// while it was current. Begin with a context makes a new one, current and
// empty (1 when out of memory); Attach makes a context current again (null:
// the module's own rows, which a run of the module also takes), its last
// line open for more segments; Free with a context frees its rows and it,
// and clears the pointer. The caller owns the contexts it made.
struct PassAHatchContext;
int PassAHatchBegin(double tolerance, int entryCheck, double joinDistance,
                    PassAHatchContext** context);
void PassAHatchAttach(PassAHatchContext* context);
void PassAHatchFree(PassAHatchContext** context);
// Walks the rows' passes from the start point (build mode: 1 start at the
// entry end nearest to (x, y), else at the first; 2 entry ends by kind; 4
// one way; 8 at the high end) straight into a new path: 2D moves, or 3D
// ones with `threeD`. 0, 1 out of memory, 2 a start pass that cannot be
// split, 7 the path accumulator failed; an empty walk leaves no path.
int PassABuildPath(int mode, int threeD, double x, double y, double z, BCnt** path);
