#pragma once
// What the DXF entity readers share during one import: the reader, the
// entity's level, the colours of the kinds the entities set, the header
// values and the makers of the detail's objects.
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/exchange/dxf_reader.h"

namespace zor2d {

// The current colours the entities set by their group 62, by kind.
struct DxfColours {
  int contour = 0, text = 0, spline = 0, line = 0, arc = 0, marker = 0;
};

struct DxfImport {
  explicit DxfImport(DxfReader& r) : reader(r) {}
  DxfReader& reader;
  int level = 0;             // the current entity's level
  DxfColours colour;
  int default_colour = 6;    // for colours by block and by layer
  double dim_text_height = 3.5;
  // Texts are converted from the OEM code page: the 2D settings' choice,
  // unless the file's "$DWGCODEPAGE" names its own (dos850 or ANSI_1251).
  bool oem_texts = false;
  std::string truncated;     // the entity the file ended in, when it did

  int new_layers = 0;        // layer names this import added
  int64_t spline_points = 0;  // control points of the splines made

  // Counts the control points of a spline about to be made against the
  // import's bound.
  void count_spline_points(size_t n);

  // The level of a layer name (a LAYER entry's or an entity's group 8):
  // the level it went to before, else the next one, named after the layer
  // and switched on, so that what the file holds can be seen.
  int DxfLayerLevel(const std::string& name);
  // Group 8: the entity's level; group 62: the mapped colour (the default
  // for by-block and by-layer).
  void take_layer() { level = DxfLayerLevel(std::string(reader.word())); }
  int mapped_colour() const;
  // An entity's group 62 (colour, -1 when it had none) becomes the current
  // colour of the kinds it sets.
  enum Kinds { kContour = 1, kText = 2, kSpline = 4, kLine = 8, kArc = 16, kMarker = 32 };
  void take_colour(int colour, int kinds);
  // Reads the next group of an entity; false (and the entity's name kept)
  // when the file ends inside it.
  bool next_in(const char* entity);

  // Makers: the objects get the entity's level and the given colour.
  Element2D* line(double x1, double y1, double x2, double y2, int colour);
  Element2D* arc(const double s[2], const double m[2], const double e[2], const double c[2], double r, int colour);
  // A spline through a Bezier polygon of 3n + 1 points.
  Element2D* spline(const std::vector<double>& xs, const std::vector<double>& ys, int colour);
  // The same through the count points of arrays a fit allocated: they are
  // freed whether the spline is made, left out or refused.
  Element2D* spline_taking(double* xs, double* ys, int count, int colour);
  Element2D* spline_nodes(SplineNode2D* first, int node_count, int colour);
  Contour2D* contour(int colour);
  // Adds the element to the contour; one that does not join stays free.
  void append(Contour2D* c, Element2D* e);
  // A contour that received nothing is dropped.
  void finish(Contour2D* c);
};

// The Bezier polygon (3n + 1 points) of the arc from s through m to e about
// c with radius r.
void DxfArcToBezier(const double s[2], const double m[2], const double e[2], const double c[2], double r,
                       std::vector<double>* xs, std::vector<double>* ys);
// The arc from s through m to e (unplaced points) placed: an arc element
// while the placement keeps it circular, else a spline through its placed
// Bezier polygon; a line when the placed points lie on one line.
Element2D* dxf_placed_arc(DxfImport& im, const double s[2], const double m[2], const double e[2],
                          const double c[2], double r, int colour, bool straight_as_line);

// A polyline vertex: its point and the bulge of the segment it starts.
struct DxfVertex {
  double x = 0, y = 0, z = 0, bulge = 0;
};

// The bulge segment from a to b (unplaced points): an arc, a spline under a
// distorting placement, a line when the placed points lie on one line;
// nothing when the points coincide.
Element2D* DxfBulgeArc(DxfImport& im, const DxfVertex& a, const DxfVertex& b, int colour);

// The knots of a cubic frame: clamped over m (t(i) = 0 below 4, then
// min(i, m) - 3), or evenly spaced (t(i) = i).
struct DxfKnot {
  int m = 0;
  bool even = false;
  double operator()(int i) const;
};
// The curve point and its slope at knot a from three consecutive control
// values; over even knots (B + 4C + D)/6 and (D - B)/2.
double DxfCubicNode(const DxfKnot& t, int a, double B, double C, double D);
double DxfCubicSlope(const DxfKnot& t, int a, double B, double C, double D);
// Spline elements of the quadratic and cubic frames (placed points).
Element2D* DxfQuadraticBspline(DxfImport& im, const std::vector<DxfVertex>& frame, bool closed);
Element2D* DxfCubicBspline(DxfImport& im, const std::vector<DxfVertex>& frame, bool closed);

// The contour of the first `segments` segments of the vertex ring: lines
// between vertices that differ, bulge arcs in arc_colour, the lines in the
// current contour colour; a contour that receives nothing is dropped.
void dxf_vertex_contour(DxfImport& im, const std::vector<DxfVertex>& v, size_t segments, int arc_colour);

// A POLYLINE's header: flags (70), mesh counts (71, 72), smoothing type
// (75) and normal; every POLYLINE starts from a cleared one.
struct DxfPolyline {
  int flags = 0, m = 0, n = 0, smoothing = 0;
  double normal[3] = {0, 0, 0};
  // Bit 128 only says that the linetype runs on across the vertices; the
  // other bits tell what kind of polyline it is.
  int kind() const { return flags & ~128; }
  bool closed() const { return flags & 1; }
  // 3D polylines and meshes place their vertices as they are read.
  bool placed_when_read() const { return kind() >= 4; }
};
// POLYLINE: the header read with the code-0 keyword current; the maker
// reads its VERTEX entities up to SEQEND (left current) and makes the
// objects. LWPOLYLINE, SPLINE: read with their code-0 keyword current, the
// group after them left current.
DxfPolyline DxfReadPolylineHeader(DxfImport& im);
void DxfMakePolyline(DxfImport& im, const DxfPolyline& p);
void DxfReadLwPolyline(DxfImport& im);
void DxfReadSpline(DxfImport& im);

}  // namespace zor2d
