#pragma once
// Temporary construction points: what a 2D command has picked or computed
// so far, kept in a list until the command ends, a second list of mark
// points, a saved copy, the one highlight shape, and the conversions of the
// points into elements, contours and spline nodes.
#include "lib2d/detail.h"

struct TempPoint2D {
  double x, y;
  TempPoint2D* next;
  double value1, value2;  // data attached by the caller
};

// ---- Adding and removing (under the display lock, drawn after it) ----
void AddTempPoint2D(double x, double y);
void AddTempPointDir2D(double x, double y, double value1, double value2);
void AddTempPointUnique2D(double x, double y);
void AddTempPointMin2D(double x, double y, double value, double distance);
void AddTempPointQuiet2D(double x, double y);
void RemoveTempPoint2D(TempPoint2D* p);
TempPoint2D* RemoveLastTempPoint2D();
extern "C" void EndCommand2D();
void FreeTempPointsQuiet2D();
void ShowTempPoints2D(int colour);
void SuppressTempPointDraw2D();
int TempPointDrawing2D();
int TempPointColour2D();

// ---- Reading ----
TempPoint2D* FirstTempPoint2D();
TempPoint2D* LastTempPoint2D();
TempPoint2D* NextTempPoint2D(TempPoint2D* p);
TempPoint2D* PrevTempPoint2D(TempPoint2D* p);
int TempPointCount2D();
int TempPointIndex2D(const TempPoint2D* p);
TempPoint2D* NearestTempPoint2D(double x, double y);
TempPoint2D* NearestTempPointToLocator2D();
TempPoint2D* CopyTempPointsToArrays2D(int count, double* x, double* y, double* v1, double* v2);
int TempPointsExtents2D(double* x, double* y, double* width, double* height);

// ---- Mark points and the saved copy ----
void AddMarkPoint2D(double x, double y);
void ClearMarkPoints2D();
void RedrawMarkPoints2D();
TempPoint2D* NearestMarkPoint2D(double x, double y);
void SaveTempPoints2D();
void FreeSavedTempPoints2D();
TempPoint2D* FirstSavedTempPoint2D();

// ---- Highlight shape: kind 0 none, 1 point, 2 line, 3 arc ----
struct HighlightShape2D {
  int kind = 0;
  double x[3] = {}, y[3] = {};
  int colour = 0;
};
void SetHighlightShape2D(int kind, double x1, double y1, double x2, double y2, double x3, double y3);
const HighlightShape2D& CurrentHighlightShape2D();
void ClearHighlightShape2D();

// ---- Conversions ----
Element2D* TempLineToElement2D();
Element2D* TempArcToElement2D();
Contour2D* TempPolylineToContour2D();
Contour2D* TempPolylineToContourNoDraw2D();
Contour2D* TempPolylineToContourQuiet2D();
void TempPointsToMarkers2D();
SplineNode2D* TempPointsToNodes2D();
SplineNode2D* TempPolygonToBezierNodes2D();
SplineNode2D* TempValuesAlongPath2D(double* total);
SplineNode2D* TempValues2AlongPath2D(double* total);
void ContourVerticesToTempPoints2D(const Contour2D* c);
void SplineControlsToTempPoints2D(const SplineData2D* s);
void TempPointsToSplineControls2D(SplineData2D* s);
// 1 moved, 0 refused (the new place lies within the tolerance of a
// neighbour).
int MoveTempPoint2D(int keep_smooth, TempPoint2D* p, double x, double y);

// How the points are drawn: the view registers its marker drawing and the
// contour drawing; without them nothing is drawn. Colour 0 erases.
struct TempPointDrawHooks2D {
  void (*marker)(int colour, double x, double y) = nullptr;
  int (*contour)(Contour2D* c) = nullptr;
  // Undo records of made markers (the journal lies above the model).
  void (*created)(Element2D* e) = nullptr;
  void (*close_step)() = nullptr;
};
TempPointDrawHooks2D& temp_point_draw_hooks2d();
// Back to the state at load: lists freed, drawing on, colour 15 (tests).
void reset_temp_points2d();
