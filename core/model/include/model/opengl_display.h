#pragma once
// The shaded display: the OpenGL context of the graphic window with its
// fixed lights and materials and the shading settings; the drawing of the
// scene and of single entities (display lists, shaded meshes, adaptive
// curve polylines); the OpenGL selection; the characteristic points of
// trimming loops.
#include "base/export.h"
#include "model/entity_data.h"
#include "platform/win_types.h"

extern "C" {

// ---- Context and settings ----
// Window thread, message 1306: the context of the graphic window.
void CreateGLContext();
// 1 when a context exists and the fixed state is set up.
int InitGLState();
void MakeGLCurrent(int on);
void DeleteGLContext();
void ReadGLSettings(int* use_lists, int* blend_curves, int* surface_type);
void WriteGLSettings(int use_lists, int blend_curves, int surface_type);
void SetShadeAccuracy(double accuracy);
int GrowSceneRadius(Obj3D* e);
void DeleteEntityDisplayList(Obj3D* e);
void LogPixelFormat(HDC dc, const char* caption);
// 1 switched on (also when the OpenGL set-up failed), 0 already on or the
// meshes could not be made.
ZOR3D_API int ShadingOn();
ZOR3D_API int ShadingOff();

// ---- Drawing ----
ZOR3D_API int RedrawGL();
void RedrawGLKeepCurves();
int DrawEntityGL(Obj3D* e);
int DrawEntityGLBody(Obj3D* e);
void DrawEntityGLPlain(Obj3D* e);
void DrawCurveGLPlain(Obj3D* e);
void DrawSurfaceOutline(Obj3D* e, int with_width);
void DrawSurfaceWireframe(const SurfaceData* s);
int DrawSurfaceShaded(Obj3D* e, double accuracy);
void EntityScreenBox(Obj3D* e, int* x1, int* y1, int* x2, int* y2);
void DrawPointMarkerGL(const double point[3], int shape, int size);
void DrawGridGL();

// ---- Selection ----
// Hit records {names, min depth, max depth, name}; null with *hits = -1
// when the pick drawing was abandoned.
unsigned* GlSelect(int x, int y, int* hits);
void GlPickProjection(int x, int y, const double window[4], double radius, int rect[4]);
int DrawSurfacePickPolygons(Obj3D* e, double accuracy, const int rect[4]);
int IsShadedSurfaces();
int GlPickEntities(int x, int y);
// The hit chosen among n records: the nearest point, else the nearest
// curve, else the nearest of all; ties keep the earlier.
int GlChooseHitInBuffer(const unsigned* hits, int n);

// ---- Characteristic points of trimming loops ----
int SnapToLoopPoint(Obj3D* e, const double point[3], double result[3]);
int NearestLoopPoint(const double* points, int loops, const int* starts, const double point[3], double result[3]);
double PointSegmentDistance(const double a[3], const double b[3], const double p[3], double* t);
double SegmentSegmentDistance(const double a[3], const double b[3], const double c[3], const double d[3], double* s,
                              double* t);

}  // extern "C"

namespace zor::model {
// The scene radius of the projection box (1.0 for an empty model).
double scene_radius();
void compute_scene_radius();
// The "\OpenGL" settings as the drawing reads them.
struct GlSettings {
  int use_lists = 1;
  int blend_curves = 1;
  int surface_type = 1;  // bit 1 shaded, bit 2 wireframe
  int partial_draw = 0;
  int line_width = 1;
};
const GlSettings& gl_settings();
// The line width and the partial drawing, written with the next
// WriteGLSettings.
void set_gl_line_options(int line_width, int partial_draw);
void read_gl_settings();
// The pixels the OpenGL pick looks at round the device point (x, y): 4 x 4
// centred on it, or while the rubber band drags a rectangle, the rectangle
// between its anchor and (x, y), at least 1 pixel each way, centred on
// their integer midpoint.
struct PickArea {
  int cx = 0, cy = 0, width = 4, height = 4;
};
PickArea pick_area(int x, int y);
// Tests: forget the shading state (context deleted, shading off).
void reset_shading_for_tests();
}  // namespace zor::model
