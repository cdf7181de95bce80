#pragma once
// Distance tests of stretches to piece groups that stop at a limit, and
// searches from a stretch already grouped.
#include "contour/contour_distance.h"

// Whether some point of the stretch p1..p2 of the contour comes nearer than
// `limit` to the groups' pieces (the decision PiecePiecesDistance gives with
// that limit, without measuring the nearest distance exactly).
int PiecePiecesNearer(const BCnt* contour, double p1, double p2, PieceGroup* groups, int mode,
                      const BCnt* filter, double limit, bool* nearer);
// The searches of PiecePiecesDistance and PiecePiecesNearer from a stretch already grouped (as ContourPieceToGroup
// builds it; null when the stretch is too short to measure), for a caller
// that measures one stretch against several targets or keeps its group.
int GroupPiecesDistance(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                        BCnt** nearest, double* ownPos, double* otherPos, double* dist);
int GroupPiecesNearer(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                      double limit, bool* nearer);
