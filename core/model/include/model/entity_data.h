#pragma once
// Type data of the entities: one block per entity, its layout given by the
// type bit. Points are three doubles.
#include <cstdint>

#include "base/export.h"
#include "model/ent_list.h"
#include "model/obj3d.h"

struct Point3d {
  double x, y, z;
};

// A point entity, and one node of a point chain.
struct PointNode {
  PointNode* next;
  PointNode* prev;
  int32_t number;  // 1-based position in a chain; 0 for a point entity
  Point3d point;
  int32_t mark;
};

// Lines (2 points), polylines, splines (3k + 1 Bezier control points) and
// the curve pieces held by surfaces.
struct CurveRecord {
  CurveRecord* next;  // links inside a surface's list of curve records
  CurveRecord* prev;
  int32_t number;     // number inside its surface
  int32_t count;
  Point3d* points;
  double carried;     // a real kept with the record and written with it
  Obj3D* carrier;     // the surface it lies on (flag kTypeOnSurface)
  // The shaded display's cache of the screen polyline (owned arrays).
  int32_t strip_count;  // -1 when invalid
  int32_t strip_capacity;
  int32_t* strip_ends;
  int32_t point_capacity;
  Point3d* cache_points;
};

struct PointChain {
  int32_t words[3];
  PointNode* head;
  PointNode* tail;
  int32_t count;
  double carried;
  Obj3D* carrier;
};

enum SurfaceKind : int32_t {
  kSurfRuled = 0,
  kSurfRevolution = 1,
  kSurfSweep = 2,
  kSurfPatchGrid = 3,
  kSurfArcSweep = 4,
  kSurfBezierGrid = 5,
  kSurfSpline = 6,
};

struct RuledPart {
  CurveRecord* first;
  CurveRecord* second;
};
struct RevolutionPart {
  CurveRecord* curve;
  double axis_dir[3];
  double axis_point[3];
  double angle;
};
struct SweepPart {
  int32_t mode;
  int32_t words[3];
  CurveRecord* curves[5];  // guide, profile, three frame curves
};
struct BoundaryEntry {
  CurveRecord* curve;
  double start;
  double end;
};
struct PatchRecord {
  int32_t boundary[4];
  double twist[4][3];
};
struct PatchGridPart {
  CurveRecord* first_head;
  CurveRecord* first_tail;
  CurveRecord* second_head;
  CurveRecord* second_tail;
  BoundaryEntry* boundaries;  // (c + 1)·r + (r + 1)·c entries
  PatchRecord* patches;       // c·r records
};
struct ArcSweepPart {
  CurveRecord* spine;
  CurveRecord* dir1;
  CurveRecord* dir2;
  double* angles;  // angle_count + 1
  double radius;
  int32_t angle_count;
};
struct BezierGridPart {
  int32_t n;
  int32_t m;
  Point3d* points;  // n × m control points
};
class BsplSurface;  // the kernel's B-spline or NURBS surface
struct SplinePart {
  BsplSurface* surface;
  double u_interval[2];
  double v_interval[2];
};

union SurfaceKindPart {
  RuledPart ruled;
  RevolutionPart revolution;
  SweepPart sweep;
  PatchGridPart grid;
  ArcSweepPart arc;
  BezierGridPart bezier;
  SplinePart spline;
};

struct SurfaceData {
  int32_t words[2];
  int32_t number;
  int32_t kind;
  double u_range;  // largest u (the smallest is 0)
  double v_range;
  int32_t trim_count;     // trimmed: number of display polylines
  int32_t* trim_starts;   // trimmed: trim_count + 1 entries
  Point3d* display;       // display lines, owned
  int32_t pts_per_vline;
  int32_t pts_per_uline;
  int32_t vline_count;
  int32_t uline_count;
  SurfaceKindPart h;
  double offset;
  EntListNode* curves;    // curves lying on it, owned by the surface
  int32_t orientation;
};

struct ShellData {
  int32_t count;
  Obj3D** members;   // owned, on no list
  int32_t* flags;
};

struct PlaneData {
  char name[256];
  double origin[3];
  double x_axis[3];
  double y_axis[3];
  void* detail;  // the plane's 2D detail
};

// Typed views of an entity's data (null when the type does not match).
inline PointNode* PointOf(Obj3D* e) { return e && (e->type & kTypePoint) ? static_cast<PointNode*>(e->data) : nullptr; }
inline CurveRecord* CurveOf(Obj3D* e) {
  return e && (e->type & (kTypeLine | kTypePolyline | kTypeSpline)) ? static_cast<CurveRecord*>(e->data) : nullptr;
}
inline PointChain* ChainOf(Obj3D* e) { return e && (e->type & kTypeChain) ? static_cast<PointChain*>(e->data) : nullptr; }
inline SurfaceData* SurfaceOf(Obj3D* e) { return e && (e->type & kTypeSurface) ? static_cast<SurfaceData*>(e->data) : nullptr; }
inline ShellData* ShellOf(Obj3D* e) { return e && (e->type & kTypeShell) ? static_cast<ShellData*>(e->data) : nullptr; }
inline PlaneData* PlaneOf(Obj3D* e) { return e && (e->type & kTypePlane) ? static_cast<PlaneData*>(e->data) : nullptr; }

// Number of display points of a surface: the last trim start when trimmed,
// else the points of the v-lines and u-lines.
int SurfaceDisplayCount(const Obj3D* surface);

extern "C" {

// ---- Constructors: new entities on the pending list ----
Obj3D* Obj3D_CreatePoint(double x, double y, double z);
Obj3D* Obj3D_NewPoint(double x, double y, double z);
Obj3D* Obj3D_CreatePointCommitted(double x, double y, double z);
ZOR3D_API Obj3D* Obj3D_CreatePointInModel(double x, double y, double z);
Obj3D* Obj3D_CreateLine(const double p1[3], const double p2[3]);
Obj3D* Obj3D_CreatePolyline(int n);
ZOR3D_API Obj3D* Obj3D_PolylineFromPoints(const double* points, int n);
Obj3D* Obj3D_CreateChain();
ZOR3D_API Obj3D* Obj3D_CreateSurface();
Obj3D* Obj3D_CreateShell();
ZOR3D_API Obj3D* Obj3D_CreatePlane();

// ---- Changes of type data ----
int Obj3D_ChainAddPoint(Obj3D* chain, double x, double y, double z);
int Obj3D_ChainRemoveLast(Obj3D* chain);
Obj3D* Obj3D_CurveToChain(Obj3D* curve);
Obj3D* Obj3D_ChainToPolyline(Obj3D* chain);
int Obj3D_AttachToSurface(Obj3D* curve, Obj3D* surface);
int Obj3D_ShellAddSurface(Obj3D* shell, Obj3D* surface, int flag);
ZOR3D_API void Obj3D_SetPlaneFrame(Obj3D* plane, const double origin[3], const double x_axis[3], const double y_axis[3]);
void Obj3D_GetPlaneFrame(Obj3D* plane, double origin[3], double x_axis[3], double y_axis[3]);
ZOR3D_API void GetPlanePosition_2D(Obj3D* plane, double origin[3], double v[3], double x_axis[3]);

}  // extern "C"

namespace zor::model {
// A new curve record of n points (count n, points zeroed); null when no
// memory (no message).
ZOR3D_API CurveRecord* new_curve_record(int n);
// A copy of a record: number, count and points; cache and carried value
// start empty. Null when no memory.
CurveRecord* copy_curve_record(const CurveRecord* from);
void free_curve_record(CurveRecord* record);
}  // namespace zor::model
