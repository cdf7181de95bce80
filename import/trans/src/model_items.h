#pragma once
// What the IGES translator takes from a file, in the model's own terms:
// points, lines, polylines, splines of cubic Bezier spans (3n + 1 control
// points) and rational B-spline surfaces, each surface with its trimming
// loops in the surface's parameters scaled to 0..1.
#include <string>
#include <vector>

namespace trans {

struct P3 {
  double x = 0, y = 0, z = 0;
};

// Type bits of the model's entities.
enum ItemType : int { kItemPoint = 1, kItemSpline = 2, kItemLine = 8, kItemPolyline = 16 };

// A curve that is a circle or a piece of one: its centre, the unit normal
// of its plane and its radius; start, middle and end points in the
// curve's direction (start and end the same for a whole circle).
struct ArcShape {
  P3 centre, normal, start, middle, end;
  double radius = 0;
  bool whole = false;
};

struct CurveItem {
  int type = kItemPolyline;
  std::vector<P3> points;
  bool is_arc = false;  // arc holds the circle; points still its spline
  ArcShape arc{};
  int chain = 0;          // curves of one composite curve share a number (drawings only)
  bool reversed = false;  // runs against its chain's direction
};

struct SurfaceItem {
  int u_order = 0, v_order = 0;  // degree + 1
  int u_count = 0, v_count = 0;  // poles in u and in v
  double interval[4] = {0, 1, 0, 1};  // u min, u max, v min, v max
  std::vector<double> u_knots, v_knots;  // order + count each, never decreasing
  std::vector<double> weights;            // u_count x v_count, u outer
  std::vector<P3> poles;                  // as the weights
  std::vector<std::vector<P3>> loops;     // closed, outer first; (u, v, 0)
};

struct ModelItems {
  std::vector<CurveItem> curves;
  std::vector<SurfaceItem> surfaces;
  int skipped = 0;  // shapes that gave no item (reported)
};

// Writes the items as a model text file that the model loader merges; false
// when the file could not be written whole.
bool write_model_text(const std::string& path, const std::string& title, const ModelItems& items);

// Writes the curves as a 2D drawing file (.det) seen from above (z
// dropped): points as markers, lines, circles and arcs lying in planes
// parallel to the drawing as themselves, polylines as contours of lines,
// other curves as splines; the curves of a chain as one contour. The drawing holds at most 32767 elements; the
// curves beyond are counted in skipped. The number of elements written, or
// -1 when the file could not be written whole.
int write_drawing_text(const std::string& path, const std::string& title, const ModelItems& items, int& skipped);

}  // namespace trans
