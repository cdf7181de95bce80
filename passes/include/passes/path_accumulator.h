#pragma once
// The path accumulator: the pass modules append their moves as coded points
// to one path, a contour head whose elements are the moves (each element's id
// is its move code, its kind the move's kind number, its point the move's
// target; the codes are in passes/move_codes.h). One path at a time; a move
// that repeats the previous one (same code, same point within 2^-22) is
// dropped.
//
// Results: 0 done, 7 out of memory.
#include "contour/records.h"
#include "passes/export.h"
#include "passes/move_codes.h"

inline constexpr int kPathOutOfMemory = 7;
inline constexpr double kPathRepeatDistance = 2.384185791015625e-7;  // 2^-22

PASSES_API int PathPointsBegin(BCnt** out);
PASSES_API void PathPointsFree(BCnt** path);

int PathAddPoint(int code, double x, double y, double z, int kind);
PASSES_API int PathAddElementAs(int code, int kind, const BCntElement* element);

PASSES_API int PathAddM1(double x, double y);
PASSES_API int PathAddM2();
PASSES_API int PathAddM3(double x, double y);
PASSES_API int PathAddM4(double x, double y);
int PathAddM5(double x, double y);
PASSES_API int PathAddXY(double x, double y, int kind);
int PathAdd700(double x, double y, int kind);
int PathAdd800(double x, double y, int kind);
int PathAddMarker(int code);
PASSES_API int PathAddM6(double x, double y, double z);
PASSES_API int PathAddM7(double z);
PASSES_API int PathAddM8(double x, double y, double z);
PASSES_API int PathAddM9(double x, double y, double z);
PASSES_API int PathAddM10(double x, double y, double z);
PASSES_API int PathAddXYZ(double x, double y, double z, int kind);
PASSES_API int PathAddElement(const BCntElement* element, int kind);
int PathAddElementB(const BCntElement* element, int kind);
int PathAddElementM5(const BCntElement* element);
int PathAddElementM10(const BCntElement* element);

// An arc about (cx, cy) from the last point; the caller adds its end point as
// the next point move. A degenerate arc, or one without a start, adds nothing.
int PathAddArc(double cx, double cy, double radius, double z, int sense);

// Takes the last move off the path: 1 with its predecessor's point in the
// outputs, 0 when nothing (or the only move) was there.
int PathTakeBackPoint(double* x, double* y, double* z);

// The path point filter: on only when the distance reaches tolFar.
PASSES_API void SetPathPointFilter(int on, double distance);
PASSES_API void GetPathPointFilter(int* on, double* distance);

// Toolpath header values kept for the 2D library's path writer.
void SetPathTitle(const char* text);
int SetPathHeaderMode(int mode);
void SetPathModuleOptions(double optionA, double optionB);
void SetPathFramePoints(double x1, double y1, double z1, double x2, double y2, double z2,
                        double x3, double y3, double z3);

// The same operations under the names the 2D library calls them by.
inline int AddPathPointM4(double x, double y) { return PathAddM4(x, y); }
inline int PathAddElementCoded(int code, int kind, const BCntElement* element) {
  return PathAddElementAs(code, kind, element);
}
inline int AddPathArcFlagged(const BCntElement* arc, int kind) { return PathAddElement(arc, kind); }
inline void SetPathToolName(const char* text) { SetPathTitle(text); }

// Read access to the accumulator's state (the header values and the cursor).
struct PathAccumulatorState {
  BCnt* path;
  BCntElement* cursor;
  double lastX, lastY, lastZ;
  int lastCode;
  int filterOn;
  double filterDistance;
  char title[256];
  int headerMode;
  double optionA, optionB;
  double framePoints[9];
  int frameGiven;
};
PASSES_API const PathAccumulatorState& GetPathAccumulatorState();
