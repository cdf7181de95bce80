// The model reaches the curve numerics it needs through its hook table,
// filled when the library is loaded.
#include "lib2d/bezier_nodes.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/curve_hooks2d.h"

namespace {

[[maybe_unused]] const bool g_curve_hooks = [] {
  CurveHooks2D& h = curve_hooks2d();
  h.arc_to_bezier = arc_to_bezier;
  h.bezier_nearest_farthest = bezier_nearest_farthest;
  return true;
}();

}  // namespace
