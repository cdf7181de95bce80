#pragma once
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
};

namespace uvpost {

// Scans a toolpath file (text, APT or binary form). quick = 0 stops as soon
// as the kind is known. 1 when the file was read, 0 when it could not be
// opened.
int Toolpath_params(const char* path, int* kind, double* value, double* start_height, double* tool1,
                    double* tool2, double* tool3, double* tool6, double* tool7, int* tool_number,
                    int* moves, double* running_time, int* cycle_mode, int quick);

// The allowance (record 1006) of the file last scanned by Toolpath_params.
double ToolpathAllowance();

// Copies the heights and feedrates a text toolpath carries; false when the
// file could not be opened (nothing changed).
bool ToolpathTechnologyRead(const char* path, double* hsf, double* hbeg, double* hwrk, double* slice,
                            double* fsf, double* fplng, double* frdc, double* fwrk, double* feed6,
                            double* feed7, double* spnd);

// The circle through three points of a plane. false when they are
// collinear (|det| < 2^-23) or so far out that their circle lies beyond the
// doubles; direction +1, or -1 when det > 0.
bool CircleThrough3Points(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                          double* cy, double* radius, int* direction);

}  // namespace uvpost
