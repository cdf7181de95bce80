#pragma once
// What a command shows from its temporary construction points while it
// collects input: a line, an arc, a Bezier control polygon, a polyline, a
// path of tool imprints, punch hits, and the highlight shape. Each preview
// remembers its last drawing so that a redraw can show it again; colour 0
// erases.
#include "lib2d/draw2d.h"

int DrawTempLine2D(int colour);
int DrawTempArc2D(int colour);
void DrawTempBezier2D(int colour);
void DrawTempPolyline2D(int colour);
int DrawTempPolylineTo2D(double x, double y, int count);
int DrawSavedPolylineTo2D(double x, double y, int count);
void DrawTempPath2D(int colour, int mode, double size);
void DrawPunchHits2D(int colour, int kind, double width, double height, const PunchShape2D* shape);
void RedrawHighlights2D();
void DrawHighlightShape2D();
void EraseHighlightShape2D();
// The tool shape a path preview draws at a point (the interactive input
// of the drafting commands registers it); without one a marker is drawn.
struct ToolShapeDrawer2D {
  void (*draw)(int colour, int mode, double size, double x0, double y0, double x1, double y1) = nullptr;
};
ToolShapeDrawer2D& tool_shape_drawer2d();
// Forgets the remembered previews (tests).
void reset_temp_previews2d();
