// Extension of fillet pieces to the surface boundaries.
#include "modelling/fillet_extension.h"

namespace zor::modelling {

int ExtendFilletPiece(int, Obj3D**[3], Obj3D* boundary[2], Obj3D**[2], int[2], const SurfaceData*, const SurfaceData*,
                      int, Obj3D*, double) {
  // Both entries are cleared before the return, so the caller finds null there and not an old
  // pointer.
  boundary[0] = boundary[1] = nullptr;
  return 0;
}
int ExtendPieceEnd(int, int, Obj3D* const[3], const SurfaceData*, Point3d, Point3d, EndExtension*, double) { return 0; }
int ExtendPieceChains(int, int, Obj3D**[3], Obj3D**[2], const EndExtension&) { return 0; }
int ExtendChainByPoints(int, Obj3D**, const std::vector<Point3d>&) { return 0; }
// The result is null for each list, so a caller tests it before use.
Obj3D* PolylineFromPointList(const std::vector<Point3d>&) { return nullptr; }
int ExtendEndAlongTangent(int, int, Obj3D* const[3], const SurfaceData*, Point3d, Point3d, EndExtension*, double) {
  return 0;
}
int ExtendEndAlongParameterLine(int, int, Obj3D* const[3], const SurfaceData*, Point3d, Point3d, EndExtension*,
                                double) {
  return 0;
}
// The output point is left untouched, so it may be read only after a result other than 0.
int ParameterExitPoint(const SurfaceData*, Point3d, Point3d, Point3d*) { return 0; }
// The limit is 600 steps whatever the argument.
int TangentMarchStepLimit(double) { return 600; }

}  // namespace zor::modelling
