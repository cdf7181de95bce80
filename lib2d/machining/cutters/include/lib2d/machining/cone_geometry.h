#pragma once
// Sizes of a conical cutter: a tip of diameter tip_diameter, a corner
// radius, flanks at the taper angle. The cutting length and the diameter
// depend on each other: the tool dialogs let the user enter one and show
// the other.
namespace zor2d {

struct ConeShape {
  double tip_diameter = 0.0;  // Min_diametr
  double corner_radius = 0.0; // Radius
  double taper = 0.0;         // Konus, degrees
  double length = 0.0;        // the current cutting length
};

// Angles, tapers and parameters below this count as zero.
inline constexpr double kZeroAngle = 1.1920928955078125e-07;  // 2^-23
inline constexpr double kDegree = 0.017453292519943295;

// Radius of the cone at height z above the tip; tolerance is the 2D tolerance.
double ConeRadiusAt(const ConeShape& c, double z, double tolerance);
// Height at which the cone reaches radius r (0 below the tip; without a
// taper the larger of the corner height and the current length).
double ConeLengthAt(const ConeShape& c, double r, double tolerance);

// The dependent size of a conical cutter for the sizing mode: mode 1 takes
// the length and gives the diameter, mode 0 takes the diameter and gives
// the length.
void ConeDependentSize(int mode, const ConeShape& c, double tolerance, double* diameter, double* length);

}  // namespace zor2d
