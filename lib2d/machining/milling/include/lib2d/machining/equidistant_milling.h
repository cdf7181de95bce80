#pragma once
// Milling along one contour of the drawing, or a stretch of it, at an
// equidistant of half the cutter diameter plus the allowance on the side
// the user chooses, with an approach from a start point and a retract to
// an end point.
#include "contour/records.h"
#include "lib2d/detail.h"
#include "lib2d/machining/machining_params.h"

namespace zor2d {

// The contour of the list nearest to (x, y) after each contour's start was
// moved to its point nearest to (x, y); null for an empty list.
BCnt* NearestRestartedBCnt(BCnt* list, double x, double y);

// The ends of a contour pass between two points of a contour.
struct ContourPassEnds {
  double ax = 0, ay = 0;  // approach point
  double xx = 0, xy = 0;  // exit point
  DetailPoint start{}, end{};  // limits: an arc centred on the start is passed over, on the end ends the pass
  double leadInAngle = 0, leadOutAngle = 0;  // radians; 0 a straight lead
  int markerKind = 0;  // 2, 3, 4: compensation marks 700, 705, 706 (and 800 after)
  int transit = 0;     // descend from the transit point
  double tx = 0, ty = 0;
  int startOnContour = 0, endOnContour = 0;  // no lead-in, no lead-out
  int plungeAtLead = 0;  // plunge at the lead's first point, end at the lead-out's last
};
// The approach, the lead-in, the moves along the contour of the list that
// starts nearest to the approach point (each restarted at the start limit
// and then at the approach point), the lead-out and the exit, into the
// open text toolpath. 1 written; 0 for an empty list, a contour without
// elements, a failed restart or a failed write.
int WriteContourPassBetweenPoints(BCnt* list, const ContourPassEnds& ends);

// What the passes writer needs besides the final contour.
struct EquidistantEnds {
  double sx = 0, sy = 0;  // start point (approach)
  double rx = 0, ry = 0;  // end point (retract)
  double ax = 0, ay = 0, bx = 0, by = 0;  // the contour's points nearest to the start and the end
  double startAngle = 0, endAngle = 0;  // opening of the lead-in and lead-out, radians
  int correction = 1;  // the compensation setting plus 1: 1 none, 2 on (700), 3 left (705), 4 right (706)
  int entryType = 0;   // 1 descend from the work point
  double wx = 0, wy = 0;
  int startNear = 0, endNear = 0;  // the start or end point lies by the contour: no lead line
  int approach = 1;    // 1 down at the start point and the lead-in from there; 0 down at the lead
};

// The approach, the lead-in, the passes along the contour, the lead-out
// and the retract into the open text toolpath. 0 when written, else the
// writer's error.
int WriteEquidistantPasses(const BCnt* contour, const EquidistantEnds& e);

// The start pick moved off the contour: a point nearer than half the
// diameter to the contour point (px, py) is pushed along the line from
// it (or along the normal (nx, ny) when it lies on the contour) to the
// distance D/2 + approach + allowance.
void PushStartOffContour(double px, double py, double nx, double ny, double diameter, double approach,
                         double allowance, double* sx, double* sy);

// The machining contours of every object of a detail file (BuildBCnts'
// exact and closed-only modes), read beside the drawing, which stays as it
// was; null when the file cannot be read or gives none.
BCnt* ContoursOfDetailFile(const char* fileName, int exact, int closedOnly);

// The store mode of the picks: the picked object is also written to the
// detail file.
inline constexpr int kEqwPickStore = 1;

// Mode 1, or no file name: the user's picks of the work point, the side,
// the start and the end go into *params (the side, the direction, the
// start and end points and their positions on the contour) and the
// stretch's machining contour is returned; in mode 1 the picked contour or
// element is also written to the detail file. Mode 0 with a file name: the
// machining contours of every object of that detail file, the drawing
// left as it was. Null when cancelled or failed.
BCnt* MillContEqw_PickContour(MillContEqwParams* params, const Freza5Record& cutter, int mode,
                              const char* fileName);

// The run; with a file name the contour comes from that detail file and
// the picks from the block (as MillContEqw_PickContour stored them).
// 1 when "path.tmp" holds the toolpath.
int MillContEqw_Generate(MillContEqwParams params, Freza5Record cutter, const char* fileName);

}  // namespace zor2d

extern "C" int MillContEqwCommand(int);
