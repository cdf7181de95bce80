#pragma once
// Drawing of texts and dimensions: the characters stroked in the text's
// font (a text too small to be read as its outline box), dimensions with
// extension lines, arrowheads, leader and deviation texts, and a font's
// sample in a dialog's control. Erasing is drawing in model colour 15.
#include "lib2d/detail.h"
#include "platform/gdi.h"

// 0 when nothing was drawn (rejected, or the font cannot be had).
int DrawTextColoured2D(int model_colour, Text2D* t);
void DrawDimensionColoured2D(int model_colour, Dimension2D* d);
// In drawing colours, with the current arrow length. Style 1 one arrow at
// the first end, 2 at both ends.
void DrawDimLine2D(int colour, int style, double x1, double y1, double x2, double y2);
void DrawArcDimLine2D(int colour, int style, double x1, double y1, double x2, double y2, double cx, double cy,
                      double r);
void DrawDimLeader2D(int colour, Text2D* t, double tx, double ty, double x1, double y1, double x2, double y2);
// The text of a dimension and its deviation parts.
void DrawDimensionText2D(int model_colour, Text2D* t, double upper, double lower);
// The arrow length of the dimension drawn last (its text's height).
double CurrentArrowLength2D();
void SetArrowLength2D(double length);
// A sample of the font (its capitals, small letters, Cyrillic ones when it
// has them) in the box of a dialog's control, one world unit a pixel.
void PreviewFontText2D(HDC dc, const RECT& box, const char* font_name, int truetype);
// The character table of a font shown in place of the detail by every
// redraw, over the world window the drawing had when the table was first
// shown; null brings the detail back in that window. A font that cannot be
// loaded leaves the window empty.
void SetFontPreview2D(const char* font, int truetype);
int FontPreviewShown2D();
// The redraw's table: 1 when it is shown (the detail is then left out).
int DrawFontPreview2D();
