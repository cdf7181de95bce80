#pragma once
// The work planes: every plane entity of the open model, newest first, from
// which the user chooses where to draw in 2D; and the 3D twins of the 2D
// library's points, lines, polygons and splines on those planes.
#include "base/export.h"
#include "model/obj3d.h"

struct WorkPlaneNode {
  WorkPlaneNode* next;
  Obj3D* plane;
};

extern "C" {

// A plane joins the list when it is created and leaves it when it is
// deleted; 0 when memory ran out.
int AddWorkPlane(Obj3D* plane);
void RemoveWorkPlane(Obj3D* plane);
// The head of the list (newest first).
WorkPlaneNode* WorkPlaneList();
int WorkPlaneCount();
// The plane of that name whose origin and axes each differ from the given
// ones by less than the smallest tolerance, or null.
Obj3D* FindWorkPlane(const char* name, const double origin[3], const double x_axis[3], const double y_axis[3]);
int PlaneNameExists(const char* name);
// The plane named "XY", or null.
ZOR3D_API Obj3D* GetCurrentPlane();

// ---- 3D twins of 2D objects (made by the 2D library) ----
ZOR3D_API Obj3D* ConvertPoint2D(double x, double y, double z, void* object, Obj3D* plane);
ZOR3D_API Obj3D* ConvertLine2D(const double p1[3], const double p2[3], void* object, Obj3D* plane);
Obj3D* ConvertPolygon2D(const double* points, int n, void* object, Obj3D* plane);
ZOR3D_API Obj3D* ConvertSpline2D(const double* points, int n, void* object, Obj3D* plane);
// Draws the twins of the plane again: shown when their 2D object is
// visible, drawn when shown on a level that is on.
ZOR3D_API void DisplayPlaneEntities(Obj3D* plane);

}  // extern "C"

namespace zor::model {
// Forgets every work plane (tests).
void reset_work_planes();
}  // namespace zor::model
