#pragma once
// The refinement of result cycles with their length and area known, and
// their conversion to combine nodes keeping both.
#include "contour/combine.h"

// Keep rule of the refinement: 1 the pieces leaving a cycle into its inside
// cut it, 0 those leaving to its outside.
int CycleKeepSide(int mode, int orientation);
// RefineCycle for a cycle whose GroupArrayLengthArea the caller has: `*length`
// and `*area` hold it on entry and the refined cycle's on return.
int RefineMeasuredCycle(PieceGroup* groups, int mode, PieceCycle* cycle, double* length,
                        double* area);
// CycleToCombineNode, the node keeping the cycle's length and area for its nesting
// when they are its own (no bridge dropped, the outline closes on itself).
int MeasuredCycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, double length,
                               double area, CombineNode** result);
