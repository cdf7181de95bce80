#pragma once
// The cutter seen by the drop-cutter and the pass engines: the half
// silhouette in (r, z) as a chain of arcs and straight segments, a main and
// a previous (rework) cutter, one of them active.
#include "mesh/machining_state.h"

namespace zor::mesh {

// Straight segments carry this radius; anything above ArcLimit is straight.
constexpr double kHuge = 1e13;
constexpr double kStraightRadius = 0.01 * kHuge;
constexpr double kArcLimit = 0.0001 * kHuge;

// Fills the main profile from n nodes and their segment radii and returns
// its MaxR; -1 when out of memory (the profile is left empty).
double BuildCutterProfile(int n, const double* r, const double* z, const double* rho);
double BuildReworkCutterProfile(int n, const double* r, const double* z, const double* rho);
void SelectMainCutterProfile();
void SelectReworkCutterProfile();
// Frees both profiles; the active profile is emptied with them so that it
// never points at freed tables.
void FreeCutterProfiles();

// Height of the active profile at radius r (45 degrees beyond the cutter).
double ProfileZAtRadius(double r);
// dz/dr of the active profile at radius r: 1 beyond the cutter, kHuge
// where an arc ends vertically (the rim of a ball or a corner).
double ProfileSlopeAtRadius(double r);
// The profile point whose outward normal has the vertical component nz.
void CutterProfileAtSlope(double* r, double* z, double nz);
// Where the active profile touches a plane of normal n (turned upwards
// here): the plan direction (dx, dy) from the axis towards the contact
// ((0, 0) for a level plane) and the profile point (r, zp) whose normal
// matches; a plane too steep for every slope of the profile is met at the
// rim. false for a vertical plane (n.z below 1e-11).
bool ProfileTouchOfPlane(MeshPoint n, double* dx, double* dy, double* r, double* zp);
// Unit normal of the active profile at the offset (x, y) from the axis;
// flag 1 when found, else (0, 0, 1) and 0.
MeshPoint CutterProfileAtRadius(double x, double y, int* flag);
// Horizontal normal component at r, or -10 (vertical step) / -20 (small
// rounding radius); nothing is written beyond the cutter.
void ProfileNormalSineAtRadius(double r, double* out);

// Builds the effective cutter's profile, makes it active and the per-facet
// tables of the global model. 1, or 0 when out of memory.
int CutterSetup();

}  // namespace zor::mesh
