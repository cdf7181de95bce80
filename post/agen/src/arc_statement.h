#pragma once
// Circular moves as ARCSLP statements: "ARCSLP/" with the plane (XY, ZX or
// YZ), the sense (CLW or CCLW, clockwise or not in the plane's axis pair
// as it is named: x, y; z, x; y, z), the end point, the centre's two
// coordinates in that pair's order and the radius.
#include <string>

namespace agen {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

enum class ArcPlane { XY, ZX, YZ };

struct AptArc {
  ArcPlane plane = ArcPlane::XY;
  bool clockwise = false;
  Point3 end;
  Point3 centre;  // the coordinate across the plane is the start's
  double radius = 0;
};

// Ends closer than this stand for one point (the APT text keeps four
// decimals): an arc between them is a full circle.
inline constexpr double kSamePoint = 5e-4;

std::string ArcStatement(const AptArc& arc);

// The arc of the circle through start, mid and end (in the plane of the
// three points) as the statements of the machine: one ARCSLP when the
// plane is parallel to XY, ZX or YZ, else straight moves along the arc
// within kChordTolerance. false when the points give no circle (they lie
// on one line, or two of them coincide): the caller moves straight.
inline constexpr double kChordTolerance = 0.001;
bool ArcThroughPoints(const Point3& start, const Point3& mid, const Point3& end, std::string* statements);

// The arc from start to end about the axis through (cx, cy) parallel to Z,
// turning clockwise or not in XY (a helix when the heights differ); a full
// circle, in two halves, when the ends coincide. false when an end lies
// farther than 0.001 from the circle of radius r.
bool ArcAboutCentre(const Point3& start, const Point3& end, double cx, double cy, double r, bool clockwise,
                    std::string* statements);

// "%.4f" with the trailing zeros (and a bare full stop) dropped.
std::string apt_number(double v);
std::string point_text(const Point3& p);

}  // namespace agen
