#pragma once
// A proof that a stretch keeps farther than a limit from a convex closed
// chain, without measuring the two against each other pair by pair (not
// installed). Beside a convex contour, an offset of it lies at the offset
// distance everywhere, yet every pair of its segments and the contour's
// nearby ones has to be measured or bounded to show it: the offset runs
// alongside, and no box or run of segments parts the two. A convex chain
// lies wholly behind the line of each of its sides (and of each normal at a
// corner or along an arc), so a segment that lies beyond one such line by
// the limit keeps that far from all of the chain. The offset's segments
// each find theirs among the sides, corners and arcs they were made from,
// walking both chains in step.
#include "contour/stretches.h"

// Whether every segment of the pieces from `own` on (those shorter than
// `shortest` left out, as the distance searches leave them) keeps farther
// than `limit` from every point of the pieces from `target` on, by more than
// any rounding or tolerance of a measured distance: shown through the
// convexity of the closed chain the target pieces make (closed by a line
// when they do not close), *clear true; false when that cannot be shown,
// for the searches to decide. Calls ProgressStep(message, 3, k, n, 0)
// before the k-th of the n own pieces and returns its status when it stops
// the proof (Esc); 0 otherwise. Throws std::bad_alloc when out of memory.
int ConvexClearance(const PieceItem* own, const PieceItem* target, double limit, double shortest,
                    int message, bool* clear);

// Whether the pieces from `own` on hold in their box that of the pieces from
// `target` on (both there), as an offset all round a contour does: where
// they do not, ConvexClearance is not worth asking. It would fail an
// offset inwards (or one that does not go round), after building the
// target's chain for nothing.
bool OffsetHoldsBox(const PieceItem* own, const PieceItem* target);
