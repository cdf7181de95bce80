#pragma once
#include "uvpost/export.h"
// What a toolpath file holds, for the program composition, the toolpath
// list and the technology card: its kind, tool, start height, number of
// moves and running time; and the heights and feedrates it carries.

// Kinds a toolpath file reports.
enum ToolpathKind {
  kToolpathApt = 1000,
  kToolpathPunch = 30,
  kToolpath2D = 0,
  kToolpath3D = 1,
  kToolpath5D = 2,
  kToolpath4D = -2,
  kToolpathCycle = -1,
  kToolpathBinaryCycle = -16,
  kToolpathLatheContour = 16,
  kToolpathLatheRoughing = 17,
};

namespace uvpost {

// Scans a toolpath file (text, APT or binary form). quick = 0 stops as soon
// as the kind is known. 1 when the file was read, 0 when it could not be
// opened.
UVPOST_API int Toolpath_params(const char* path, int* kind, double* value, double* start_height, double* tool1,
                    double* tool2, double* tool3, double* tool6, double* tool7, int* tool_number,
                    int* moves, double* running_time, int* cycle_mode, int quick);

// The allowance (record 1006) of the file last scanned by Toolpath_params.
double ToolpathAllowance();

// Copies the heights and feedrates a text toolpath carries; false when the
// file could not be opened (nothing changed).
UVPOST_API bool ToolpathTechnologyRead(const char* path, double* hsf, double* hbeg, double* hwrk, double* slice,
                            double* fsf, double* fplng, double* frdc, double* fwrk, double* feed6,
                            double* feed7, double* spnd);

// How a move of a toolpath is fed, by the feed index of its point: 0
// plunge, 1 and 4 working, 5 reduced; 2, 3 and 6 rapid traverse; other
// indexes name no feed.
enum class FeedUse { Rapid, Plunge, Work, Reduced, None };
UVPOST_API FeedUse FeedOfIndex(int index);

// The height a coded z of a 2D toolpath stands for: at or below 2^-23 the
// working height, up to 2 one above it, up to 501 the begin height, up to
// 1001 the safe height; higher values stand as they are.
UVPOST_API double CodedHeight(double z, double safe, double begin, double work);

// The circle through three points of a plane. false when they are
// collinear (|det| < 2^-23) or so far out that their circle lies beyond the
// doubles; direction +1, or -1 when det > 0 (the points turning clockwise).
UVPOST_API bool CircleThrough3Points(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                          double* cy, double* radius, int* direction);

}  // namespace uvpost
