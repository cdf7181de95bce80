#pragma once
// Drilling toolpaths (kind 9) from the drawing: point markers and circles
// picked in the detail (circles filtered by radius while the filter panel
// is open), points picked by hand, or the plunge points of a stored
// toolpath; and the point-by-point engraving of the marking command.
namespace zor2d {

// The drilling tool of the detail written at the head of a new "path.tmp":
// tool line, header, the drill's name and, with `kind` nonzero, the
// toolpath kind; false when it cannot be created.
bool CreateDrillingToolpath(const char* name, int kind);
// The name of the drill of the last drilling dialog.
const char* DrillName2D();
// The temporary points written as an engraving: the move to the first,
// then each reached as its first value says (0 lifted, 1 rapid at the
// working level, 2 cutting).
void WritePickedEngraving();

}  // namespace zor2d

extern "C" {
// Argument 0 the picked markers and circles, 1 hand-picked points, 2 the
// points of a stored toolpath; 1 when "path.tmp" holds the toolpath.
int DrillingCommand(int argument);
// The points of a chosen stored toolpath as drill positions; 1 written.
int DrillToolpathPoints();
// Hand-picked drill positions; 1 when the input ended normally (whether or
// not "path.tmp" could be made), 0 after Esc or without a point.
int DrillAtPickedPoints();
// A polyline picked point by point, each point reached lifted (0), in
// rapid (1) or cutting (2) as the move-kind panel says; the same results.
int EngraveAtPickedPoints();
// The plunge points of a text toolpath written as drill positions into the
// toolpath the caller keeps open.
void DrillAtToolpathPoints(const char* path);
}

void Zor2DRegisterDrilling();
