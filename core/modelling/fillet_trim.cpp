// Surface intersection in parameter space and the trimming of fillet and
// base surfaces.
#include "modelling/fillet_trim.h"

namespace zor::modelling {

EntListNode* IntersectSurfacesUV(Obj3D*, Obj3D*) { return nullptr; }
void TrimSurfaceAlongLine(Obj3D*, const Point3d[4], double) {}
Obj3D* OrientedUVProjection(Obj3D*, Obj3D*, Obj3D*, Obj3D*, int) { return nullptr; }
int SideOfUVCurve(const SurfaceData*, const Point3d*, int, Point3d, Point3d, int*) { return 0; }
int TrimSurfaceByCurveCopy(Obj3D*, Obj3D*) { return 0; }

}  // namespace zor::modelling
