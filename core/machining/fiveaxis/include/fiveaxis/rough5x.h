#pragma once
#include <string>
#include <vector>
#include "fiveaxis/contour5x.h"
#include "fiveaxis/path5x_points.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// Roughing between two guides: a ball end mill in rows along two guide
// curves on or near a surface, row beside row across the band between them
// in the surface's parameters, in layers that come down to the surface
// along its normal; the tool axis given at each guide by its own rule and
// blended across the band.

namespace zor::fiveaxis {

struct RoughParams5x {
  double radius = 5, allowance = 0;
  int rows = 1;
  int lead_in_kind = 0, lead_out_kind = 0;
  double lead_in[3] = {}, lead_out[3] = {};
  double lead_in_clearance = 0, lead_out_clearance = 0;
  double step = 1;
  bool zigzag = false;
  int rule1 = kRuleSurfaceFrame, rule2 = kRuleSurfaceFrame;
  std::string row_text;
  int layers = 0;  // layers above the last: word 36 down to 0
  double spacing_first = 0, spacing_last = 0;
};

struct RoughInput5x {
  const SurfaceData* surface = nullptr;
  int side = 1;
  Obj3D* guide1 = nullptr;
  Obj3D* guide2 = nullptr;
  std::vector<Point3d> pairs;              // corresponding points: near guide 1, near guide 2, ...
  ContourInput5x axis1, axis2;             // the axis rule's inputs at each guide
  bool shared_curve = false, shared_point = false;  // both guides follow the same axis curve or point
};

struct RowRange5x {
  double first = 1, last = 1, step = 1;
};
// The row selection text read up to its first ";": "a," one row, "a>b,"
// or "a>b;" rows a to b, "a>b/s" every s-th; a number with nothing after
// it is left out. Empty text: rows 1 to rows.
std::vector<RowRange5x> parse_rows(const std::string& text, int rows);
// The rows of a range in order; none for a step of 0.
std::vector<double> rows_of(const RowRange5x& r);

// The worker: the layers of rows appended to *head; a Result5x code.
int rough_5x_points(const RoughInput5x& in, const RoughParams5x& p, Path5xPoint** head);

}  // namespace zor::fiveaxis
