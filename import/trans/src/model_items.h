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

struct CurveItem {
  int type = kItemPolyline;
  std::vector<P3> points;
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

}  // namespace trans
