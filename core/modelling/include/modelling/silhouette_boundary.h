#pragma once
// Silhouette boundaries of surfaces and the distance measure their start
// filter shares with the shell fillet.
#include "model/obj3d.h"

extern "C" {
// Distance from the point to the polyline entity; 10000.0 when no segment
// lies nearer than that.
double PointPolylineDistance(const double point[3], Obj3D* polyline);
}
