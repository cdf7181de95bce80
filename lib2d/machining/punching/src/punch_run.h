#pragma once
// What the punch generators share: the picked part of a contour between two
// points, the work file of a run and its hand-over to the confirmation.
#include "contour/records.h"
#include "lib2d/machining/punching.h"

struct Contour2D;
struct ObjectRef2D;

namespace zor2d {

// How the part is picked: modes 0 (rectangular), 1 (round; `onContour`
// without the side question) and 5 (combined).
struct PartPickMode {
  int mode = 0;
  bool onContour = false;
};

// A picked part of a contour: the copy it was cut from, the part itself
// (one machining contour) and the answers given on the way.
struct PartPick {
  Contour2D* wrapper = nullptr;  // a picked element as a contour of its own
  Contour2D* copy = nullptr;
  BCnt* part = nullptr;
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0;  // the picks' projections
  double q1x = 0, q1y = 0, q2x = 0, q2y = 0;  // the picks, off the contour
  int s = 0;      // side: -1 as first shown, +1 turned
  int M = 1;      // direction at the first point
  int D = 1;      // direction the part is built in
  int O = 1;      // order in which the hits are written
  bool element = false;  // a single element was picked
  bool closed = false;
  PartPick() = default;
  PartPick(const PartPick&) = delete;
  PartPick& operator=(const PartPick&) = delete;
  ~PartPick();
};

// Picks the contour, the side, the two points and the direction, and
// builds the part; false when cancelled or nothing could be built.
bool PickContourPart(const PartPickMode& mode, double R, PartPick* pick);
// A whole closed contour picked (mask 16) as machining contours; null when
// cancelled. `ref` receives the pick.
BCnt* PickClosedContour(ObjectRef2D* ref);
// The side question at the member nearest to the pick: the accepted sign
// (-1 as first shown, +1 turned), 0 when cancelled.
int AskPunchSide(const Contour2D* c, double x, double y);

// "path.tmp" under the next toolpath name; false when it cannot be made.
bool OpenPunchToolpath();
// Closes it and hands it to the confirmation (a failed write removes it).
void ConfirmPunchToolpath();
// The detail's punch imprints forgotten and the temporary points erased.
void EndPunchRun();

}  // namespace zor2d
