#pragma once
// The side profile of a shaped cutter (flat tip, corner radius, tapered
// flank) as the engraving and the toolpath display use it: the radius at a
// height above the tip, the height at a radius, the depth of the tip at
// which the profile passes through the surface at a distance, and the
// stepping along the corner radius between two distances.

namespace zor2d {

struct CutterGeometry {
  double D = 0;      // effective diameter
  double R = 0;      // corner radius
  double konus = 0;  // taper angle from the vertical, degrees
  double d = 0;      // effective tip diameter
  double L = 0;      // cutter length
};

// The one profile of the process (the display sets it from the tool line
// of the file it draws).
CutterGeometry& cutter_geometry();
void SetCutterProfile(double D, double R, double konus, double d, double L);
int CutterIsFlat();
double CutterRadiusAtHeight(double h);
double HeightAtCutterRadius(double r);
double CutterDepthAtDistance(double r);

// The stepper: its last point and distance, and whether the next target is
// a start.
void ResetProfileStepper();
void SetProfileStepper(double x, double y, double r, int start);
void SetProfileStepperStart(int start);
int ProfileStepperStart();
void GetProfileStepper(double* x, double* y, double* r);
// Between the stepper's last point and the target (x, y) at distance r:
// 1 with an intermediate point on the corner radius (more follow), 0 with
// the target itself.
int NextProfileBreakPoint(double x, double y, double r, double* ox, double* oy, double* orr);

}  // namespace zor2d
