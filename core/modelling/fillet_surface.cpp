// The fillet surface of a traced piece through a net of section arcs and
// longitudinal curves.
#include "modelling/fillet_surface.h"

namespace zor::modelling {

Obj3D* FilletSurfaceFromCurves(Obj3D*, Obj3D*, Obj3D*, Obj3D** curve1, Obj3D** curve2, int*, double, int, int) {
  *curve1 = *curve2 = nullptr;
  return nullptr;
}
int ThinChainTriple(Obj3D* const[3], FilletRows*) { return 0; }
int BuildFilletNet(const FilletRows&, EntListNode**, EntListNode**, Obj3D**, Obj3D**, int*, int*, double, int, double) {
  return 0;
}
int FilletSectionSpans(double, double) { return 0; }
int SelectNetSections(const FilletRows&, std::vector<int>*, const CurveRecord*, double, int, double) { return 0; }
int NearestSectionIndex(const CurveRecord*, double, const FilletRows&, int, int) { return -1; }

}  // namespace zor::modelling
