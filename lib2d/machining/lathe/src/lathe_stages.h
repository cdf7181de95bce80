#pragma once
// The stages of the lathe cutter set-up: the clipping of the working
// profile to what the insert's edges let it reach, and the path of the
// insert's nose centre along the clipped profile.
#include "lathe_profile.h"

namespace zor2d::lathe {

// The status message that shows how far a set-up has come.
void ShowSetupProgress(double percent);

// Clipping by an insert whose first edge leaves the tip in the direction
// rho and whose second edge in rho + epsilon (the nose angle).
void ClipProfileByInsert(LatheWork& w, double rho, double epsilon);

// The turn at a profile node: 0 at the first and the last node, else the
// angle from the incoming to the outgoing tangent (negative to the right).
double ProfileTurnAngle(const ProfileNode* predecessor, const ProfileNode* node);
// The equidistant at R on the tool side with corner arcs, run-in and
// run-out of length L, loops cut out; null when the profile has no
// element. The caller frees the path.
ProfileNode* BuildNoseCentrePath(const LatheWork& w, double R, double L);
ProfileNode* OffsetProfileByNose(const LatheWork& w, double R, double L);
ProfileNode* TrimOffsetLoops(ProfileNode* path);

}  // namespace zor2d::lathe
