// The parts of a dimension as the core's entities, through the one
// dimension geometry of the screen and the outputs.
#include "lib2d/detail.h"
#include "lib2d/dimension_geometry2d.h"
#include "lib2d/exchange/core_objects.h"

namespace zor2d {

void convert_dimension_to_core(Dimension2D* d, Obj3D* plane) {
  if (!d) return;
  const bool own = !CoreConversionActive();
  if (own) begin_core_conversion(plane);
  struct Target {
    Dimension2D* d;
    Obj3D* plane;
  } target{d, plane};
  DimensionWriter w;
  w.segment = [](double x1, double y1, double x2, double y2, void* u) {
    SetCoreConversionObject(static_cast<Target*>(u)->d);
    core_line(x1, y1, x2, y2);
  };
  w.arc = [](double x1, double y1, double xm, double ym, double x2, double y2, void* u) {
    SetCoreConversionObject(static_cast<Target*>(u)->d);
    core_arc(x1, y1, xm, ym, x2, y2);
  };
  w.text = [](const Text2D*, double, double, void* u) {
    auto* t = static_cast<Target*>(u);
    ConvertDimensionTextToCore(t->d, t->plane);
  };
  w.user = &target;
  w.last_kind = 12;
  WriteDimension(*d, w);
  if (own) end_core_conversion();
}

}  // namespace zor2d
