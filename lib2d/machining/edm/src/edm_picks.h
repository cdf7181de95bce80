#pragma once
// What both wire EDM commands ask and do alike.
#include "contour/records.h"

namespace zor2d {

// A point picked with the prompt and shown; false unless one was given
// (`status`, where given, takes the answer: 0 none, below 0 cancelled).
bool PickShownPoint(int prompt, double p[2], int* status = nullptr);
// The blank contour turned so that it runs positively exactly when the
// start point lies inside it; its id 1 then, else 0.
void OrientBlankAround(const double start[2], BCnt* blank);

}  // namespace zor2d
