/*
 * Builds one tool path, element by element, in the shared gPath state. PathPointsBegin makes the
 * contour that holds the elements and must come before the adders. The point and marker adders go
 * through Add, which drops repeats and lets Append link a new element behind the cursor;
 * PathAddArc calls Append directly. The last point and code are the reference for the repeat test
 * and the position for calls that give none, so they have to follow the chain's end.
 */
#include "passes/path_accumulator.h"

#include <cmath>
#include <cstring>

#include "contour/progress.h"
#include "contour/tolerances.h"
#include "passes_context.h"

namespace {

PathAccumulatorState& gPath = gPassesContext.path;

// The engine reset clears the last point, the cursor and the last code; the
// path itself belongs to its caller and is not freed.
void ResetAccumulator() {
  gPath.lastX = gPath.lastY = gPath.lastZ = 0.0;
  gPath.cursor = nullptr;
  gPath.lastCode = 0;
}

struct ResetHookInstaller {
  ResetHookInstaller() { SetEngineResetHook(&ResetAccumulator); }
} gInstallResetHook;

// Appends a move after the cursor; the adder family's common step.
int Append(int code, int kind, int arcDir, double x, double y, double z, double cx, double cy,
           double radius) {
  BCntElement* cur = gPath.cursor;
  if (AddBCntElement(&cur, code, kind, arcDir, x, y, z, cx, cy, radius, 0, 0, 0, 0))
    return kPathOutOfMemory;
  if (gPath.path) {
    if (!gPath.path->first) gPath.path->first = cur;
    gPath.path->last = cur;
  }
  gPath.cursor = cur;
  return 0;
}

// Code and position must both match: after (5, 5) with code 0, the same point with code -5 is
// still added. Dropped points do not move the reference, so tiny steps add up until one exceeds
// kPathRepeatDistance.
bool Repeats(int code, double x, double y, double z) {
  double d = std::hypot(std::hypot(x - gPath.lastX, y - gPath.lastY), z - gPath.lastZ);
  return d <= kPathRepeatDistance && gPath.lastCode == code;
}

int Add(int code, double x, double y, double z, int kind, int arcDir = 0, double cx = 0,
        double cy = 0, double radius = 0) {
  if (Repeats(code, x, y, z)) return 0;
  // The last point and code change only once the element is in the chain; a dropped repeat returns
  // 0 just like an added point.
  if (int st = Append(code, kind, arcDir, x, y, z, cx, cy, radius)) return st;
  gPath.lastX = x;
  gPath.lastY = y;
  gPath.lastZ = z;
  gPath.lastCode = code;
  return 0;
}

}  // namespace

const PathAccumulatorState& GetPathAccumulatorState() { return gPath; }

int PathPointsBegin(BCnt** out) {
  gPath.lastX = gPath.lastY = gPath.lastZ = 0.0;
  // With 100 instead of 0, a first point at the origin with code 0 is not taken for a repeat of
  // the zeroed last point.
  gPath.lastCode = 100;
  gPath.cursor = nullptr;
  gPath.path = nullptr;
  *out = nullptr;
  BCnt* head = nullptr;
  if (AddBCnt(&head, 0, nullptr, nullptr, 0)) return kPathOutOfMemory;
  gPath.path = head;
  *out = head;
  return 0;
}

// Also forgets the path being built when the argument is null, so PathPointsBegin is needed before
// further points.
void PathPointsFree(BCnt** path) {
  gPath.lastX = gPath.lastY = gPath.lastZ = 0.0;
  gPath.lastCode = 100;
  if (path) FreeBCntList(path);
  gPath.path = nullptr;
  gPath.cursor = nullptr;
}

int PathAddPoint(int code, double x, double y, double z, int kind) {
  return Add(code, x, y, z, kind);
}

int PathAddElementAs(int code, int kind, const BCntElement* e) {
  return Add(code, e->x, e->y, e->z, kind, e->arcDir, e->cx, e->cy, e->radius);
}

int PathAddM1(double x, double y) { return Add(-1, x, y, 0.0, 2); }
int PathAddM2() { return Add(-2, gPath.lastX, gPath.lastY, 0.0, 0); }
int PathAddM3(double x, double y) { return Add(-3, x, y, 0.0, 2); }
int PathAddM4(double x, double y) { return Add(-4, x, y, 0.0, 2); }
int PathAddM5(double x, double y) { return Add(-5, x, y, 0.0, 0); }
int PathAddXY(double x, double y, int kind) { return Add(0, x, y, 0.0, kind); }
int PathAdd700(double x, double y, int kind) { return Add(700, x, y, 0.0, kind); }
int PathAdd800(double x, double y, int kind) { return Add(800, x, y, 0.0, kind); }
// The same marker twice in a row is dropped as a repeat. A marker changes lastCode, though, so a
// point repeated right after it is kept.
int PathAddMarker(int code) {
  return Add(code, gPath.lastX, gPath.lastY, gPath.lastZ, kPathNoPointKind);
}
int PathAddM6(double x, double y, double z) { return Add(-6, x, y, z, 6); }
int PathAddM7(double z) { return Add(-7, gPath.lastX, gPath.lastY, z, 0); }
int PathAddM8(double x, double y, double z) { return Add(-8, x, y, z, 6); }
int PathAddM9(double x, double y, double z) { return Add(-9, x, y, z, 6); }
int PathAddM10(double x, double y, double z) { return Add(-10, x, y, z, 0); }
int PathAddXYZ(double x, double y, double z, int kind) { return Add(0, x, y, z, kind); }
int PathAddElement(const BCntElement* e, int kind) { return PathAddElementAs(0, kind, e); }
int PathAddElementB(const BCntElement* e, int kind) { return PathAddElementAs(0, kind, e); }
int PathAddElementM5(const BCntElement* e) { return PathAddElementAs(-5, 0, e); }
int PathAddElementM10(const BCntElement* e) { return PathAddElementAs(-10, 0, e); }

// Writes a record with centre, radius and, in kind, the sense; the arc's end point must follow as
// its own element. The record skips the repeat test and sets lastCode, so an end point with
// another code is kept even where a full circle returns to its start. A radius below tolAccuracy,
// a zero sense or an empty path adds nothing and returns 0.
int PathAddArc(double cx, double cy, double radius, double z, int sense) {
  if (radius < gEngineTol.tolAccuracy || sense == 0) return 0;
  if (!gPath.path || !gPath.path->first) return 0;
  if (int st = Append(kPathArcCode, sense, 0, gPath.lastX, gPath.lastY, z, cx, cy, radius))
    return st;
  gPath.lastZ = z;
  gPath.lastCode = kPathArcCode;
  return 0;
}

int PathTakeBackPoint(double* x, double* y, double* z) {
  *x = *y = *z = 0.0;
  BCnt* p = gPath.path;
  if (!p || !p->first || !gPath.cursor) return 0;
  if (gPath.cursor == p->first || !p->first->next) {
    FreeBCntElements(&p->first);
    p->last = nullptr;
    gPath.cursor = nullptr;
    return 0;
  }
  BCntElement* before = p->first;
  while (before->next && before->next != gPath.cursor) before = before->next;
  if (before->next != gPath.cursor) {
    // The cursor is off the chain: report the chain's end and free nothing.
    gPath.cursor = before;
  } else {
    BCntElement* old = gPath.cursor;
    FreeBCntElements(&old);  // the cursor is the chain's last element
    before->next = nullptr;
    gPath.cursor = before;
  }
  p->last = before;  // never left pointing at a freed element
  // The repeat test steps back as well: after (0, 0), (5, 0) and a take-back, (5, 0) can be added
  // again.
  gPath.lastCode = before->id;
  gPath.lastX = *x = before->x;
  gPath.lastY = *y = before->y;
  gPath.lastZ = *z = before->z;
  return 1;
}

void SetPathPointFilter(int on, double distance) {
  gPath.filterDistance = distance;
  gPath.filterOn = (distance >= gEngineTol.tolFar) ? on : 0;  // unordered gives 0 too
}

void GetPathPointFilter(int* on, double* distance) {
  *on = gPath.filterOn;
  *distance = gPath.filterDistance;
}

void SetPathTitle(const char* text) {
  std::memset(gPath.title, 0, sizeof gPath.title);
  // For text of 250 characters or more strncpy writes no terminator; the closing zero then comes
  // from the memset, so title must be longer than 250 bytes.
  if (text) std::strncpy(gPath.title, text, 250);
}

int SetPathHeaderMode(int mode) { return gPath.headerMode = mode; }

void SetPathModuleOptions(double a, double b) {
  gPath.optionA = a;
  gPath.optionB = b;
}

void SetPathFramePoints(double x1, double y1, double z1, double x2, double y2, double z2,
                        double x3, double y3, double z3) {
  const double v[9] = {x1, y1, z1, x2, y2, z2, x3, y3, z3};
  std::memcpy(gPath.framePoints, v, sizeof v);
  gPath.frameGiven = 1;
}
