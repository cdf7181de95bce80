#pragma once
// The area a tool of any outline covers along a contour or at points.
//
// The tool outline (the shape) is a closed machining contour with a
// reference point R, the point of the tool the path is written for.
//
// QuasiEquidistant: the reference-point positions at which the tool touches
// the path: { p + R - X } for every path point p and shape point X, the
// shape mirrored through R swept along the path. Its outer boundary is the
// path of R around the outside of a closed path, its islands the path of R
// around the inside. keep: 0 both, 1 only the islands (inside), 2 only the
// outer boundaries (outside).
//
// SweepBCntAlongPath: the area the shape itself covers while R runs along
// the path ({ p + X - R }).
//
// StampBCntAtPoints: the area the shape covers with R put on each point of
// a chain (punch hits).
//
// The caller's path and shape are never changed (each operation works on
// copies); the result is a new contour list the caller frees with
// FreeBCntList, null on failure. The engine tolerances are put back on every
// way out. Results: 0 done (out may be null), 1 out of memory (error 201),
// 2 degenerate shape, 4 unusable input (error 806), 5 path or shape invalid,
// 10 cancelled by Esc (error 702), or another engine code.
//
// One operation at a time, in the worker thread of the running command.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

ZOR2D_API int QuasiEquidistant(const BCnt* path, const BCnt* shape, double rx, double ry, int keep,
                               BCnt** out);
ZOR2D_API int SweepBCntAlongPath(const BCnt* path, const BCnt* shape, double rx, double ry,
                                 BCnt** out);
// 1 also for an invalid or open shape (no message).
ZOR2D_API int StampBCntAtPoints(const BCntElement* points, const BCnt* shape, double rx, double ry,
                                BCnt** out);

// The interactive commands behind the script functions QUASIEQ, CNTQUASI
// and PTSQUASI: pick the shape (a closed contour) and its reference point,
// then the path contour (or the points), show the area and, confirmed,
// store it as drawing contours in one undo step.
ZOR2D_API void QuasiEquidistantCommand2D();
ZOR2D_API void SweepContourCommand2D();
ZOR2D_API void StampPointsCommand2D();

}  // namespace zor2d
