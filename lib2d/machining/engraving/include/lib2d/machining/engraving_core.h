#pragma once
// The engraving core's parameters and state: the values the commands set
// before a run, the working state of the cell build and the walks, and the
// contours (with their cells) of the last layer, kept for a later run.
#include <cstdint>

#include "contour/records.h"

namespace zor2d {

struct CellPiece;

struct MillCore {
  // Parameters.
  double radius = 1000.0, joinFactor = 10.0, lowLimit = 1.0, safeZ = 10.0, intool2 = 0.0, transZ = 0.0;
  double topZ = 0.0, curZ = 0.0, mitreLimit = 0.2, intool = 0.0, depth = 0.0, layerStep = 0.0;
  double clearStep = 0.0, hatchAngle = 0.0, downPlus = 0.0, deltaH = 0.0;
  int arcInterp = 1;
  double cornerDepth = 0.1, cornerBallRadius = 0.1, cornerAngle = 10.0, cornerFactor = 0.1;
  int cornerDoCorners = 0;
  double cornerFilling = 0.8;
  int cornerMode = 0;
  // The first and second corner angles of the shared offset settings
  // (degrees): the mitre limit and the cell reach follow the first.
  double cutterAngle = 178.0, secondAngle = 0.0;
  // Working state.
  BCnt* stored = nullptr;  // StoredMillContours
  double storedRadius = 0;
  BCnt* rimRing = nullptr;
  int8_t* linkMatrix = nullptr;  // ContourLinkMatrix, owned by the entry that built it
  int contourCount = 0, elementCount = 0;
  BCnt* outer = nullptr;
  int* orientations = nullptr;
  double baseReach = 2100.0;
  double maxCellRadius = 0;
  int traceLimited = 0;
  double traceLimitRadius = 0;
  double pocketRadius = 0;
};
MillCore& mill_core();

void SetContourMillParams(double radius, double low, double safeZ, double intool2, double transZ,
                                    double topZ);
void SetContourMillPassParams(double intool, double depth, double layerStep, double clearStep,
                                        double hatchAngle, double downPlus, double deltaH, int arcInterp);
void SetCornerEngraveParams(double depth, double ballRadius, double angleDegrees, int doCorners,
                                      double filling, int mode);
// The reach of the next cell build: 2.1 x the pass radius, 10 x when the
// cutter's corner angle is below 90 degrees.
void SetMillCoreBaseReach();
int MillCoreHasContours();
void FreeMillCoreContours();
void FreeStoredMillContours();
// Copies every contour of `source` with both cells of every element into
// the builder's list starting from `target`; the head of that list. The
// copies hold no arc or point record links: those die with their build.
BCnt* CopyBCntsWithCells(BCnt* target, const BCnt* source);
void FreeMillCoreCells();
void SplitCellPieceAtRadius(CellPiece* piece, double r);
void ReverseBCntList(BCnt* list);
// Registers FreeMillCoreContours for the file commands of the 2D mode.
int Zor2DRegisterEngravingCoreEntries();

}  // namespace zor2d
