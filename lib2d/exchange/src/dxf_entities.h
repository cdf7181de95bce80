#pragma once
// The DXF entities other than polylines and splines; each reader is called with its
// code-0 keyword current and leaves the group after the entity current.
#include "dxf_import_context.h"

namespace zor2d {

// Each entity has a reader, which takes its groups and places its points,
// and a maker, which makes the detail's objects of what was read.
struct DxfXyz {
  double v[3] = {0, 0, 0};
};
struct DxfLine {
  DxfXyz a, b;
};
DxfLine DxfReadLine(DxfImport& im);
void DxfMakeLine(DxfImport& im, const DxfLine& line);

DxfXyz DxfReadPoint(DxfImport& im);
void DxfMakePoint(DxfImport& im, const DxfXyz& point);

// ARC and CIRCLE: the unplaced centre, radius and angles (degrees); the
// entity's extrusion is left current for the makers.
struct DxfArc {
  double c[3] = {0, 0, 0};
  double r = 0, a1 = 0, a2 = 360;
};
DxfArc DxfReadArc(DxfImport& im, const char* entity);
void DxfMakeArc(DxfImport& im, const DxfArc& arc);
// Two half arcs in a contour with a circle record; two free splines under
// a distorting placement.
void DxfMakeCircle(DxfImport& im, const DxfArc& circle);

// The four placed corners.
struct DxfTrace {
  double p[4][3] = {};
};
DxfTrace DxfReadTrace(DxfImport& im);
void DxfMakeTrace(DxfImport& im, const DxfTrace& trace);

// The unplaced centre and major axis (relative to it), the ratio of the
// axes and the parameter range; the extrusion is left current.
struct DxfEllipse {
  double c[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
  double ratio = 1, from = 0, to = 2 * 3.141592653589793;
};
DxfEllipse DxfReadEllipse(DxfImport& im);
void DxfMakeEllipse(DxfImport& im, const DxfEllipse& ellipse);

// TEXT and the text of DIMENSION: the text block (placed at its first
// point) owns its string until the maker hands it to the new text; the two
// alignment points as read and the horizontal justification.
struct DxfText {
  DxfText() = default;
  DxfText(const DxfText&) = delete;
  DxfText& operator=(const DxfText&) = delete;
  ~DxfText();
  Text2D t{};
  double first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
  int justify = 0;
};
void DxfReadText(DxfImport& im, DxfText& text);
void DxfReadDimension(DxfImport& im, DxfText& text);
void DxfMakeText(DxfImport& im, DxfText& text);

}  // namespace zor2d
