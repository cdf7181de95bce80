#pragma once
// Which of the two offsets OffsetContours runs.
#include "contour/offset.h"

// The flag SetOffsetAlgorithm stored last (nonzero: the piece-based offset).
int GetOffsetAlgorithm();
