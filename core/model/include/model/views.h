#pragma once
// What the graphic window of the 3D mode shows and from where: the four
// views (0 XY, 1 XZ, 2 YZ, 3 arbitrary) and their windows, the rotation
// matrix of the arbitrary view, the projection of model points into view
// coordinates, the drawing of one entity in the colour its state asks
// for, the regeneration and repaint of the scene, the grid and the
// off-screen memory device context.
#include "base/export.h"
#include "platform/gdi.h"

struct Obj3D;
struct SurfaceData;

struct ViewWindow {
  double x1, x2, y1, y2;
};

extern "C" {

// ---- View state and windows ----
int GetCurrentView();
ZOR3D_API void SetView(int n);
void SelectView(int n);
void GetViewRecord(ViewWindow* window, int n);
void SetViewWindow(double x1, double x2, double y1, double y2, int n);
ZOR3D_API void ZoomToRect(double x1, double x2, double y1, double y2);
void ZoomBack();
void FitViewToWindow();
void ViewFitWindow();  // the graphic window's size handling calls it
void AutoScale();
void ZoomByFactor(double f);
// The window given made to keep its centre and gain the graphic window's
// proportions (and a size when it has none).
void NormalizeViewWindow(ViewWindow* w);

// ---- View matrix ----
void view_rotate(double angle, double ax, double ay, double az);
void view_default();
void view_identity();
void view_get_matrix(double m[9]);
void view_set_matrix(const double m[9]);
void view_transform_point(double* x, double* y, double* z);
void view_project_xz(double* x, double y, double* z);
void view_gl_matrix(double m[16]);
void rotate_point_axis(double* x, double* y, double* z, double angle, double ax, double ay, double az);

// ---- Projection ----
void ModelToView2(double x, double y, double z, double* u, double* v);
void ModelToView3(double x, double y, double z, double* u, double* v, double* w);
void ProjectPoints(const double* points, double* u, double* v, int n);
int gks_draw_points3d(double* x, double* y, double* z, int n);
int DrawPolyline3D(const double* points, int n);
void ProjectPointsToDevice(const double* points, double* u, double* v, int n);
int ProjectedDeviceRect(const double* points, int n, int* left, int* bottom, int* right, int* top);
int GetWorkView();
void SetWorkView(int view);
void GetWorkViewNormal(double n[3]);
double GetWorkDepth();
// The third coordinate of what is built in the work plane, until changed.
void SetWorkDepth(double depth);

// ---- Drawing and redrawing ----
int zor_display_entity(Obj3D* e);
int gks_draw_entity(Obj3D* e);
void GetEntityDrawStyle(Obj3D* e, int* colour, int* line_type);
int DrawSurfaceIsoLines(const SurfaceData* s);
void RegenerateView();
void RedrawView();
void RedrawViewBuffered();
int GetSelectionColorMode();
void RedrawSelectedEntity(Obj3D* e);
void DrawShellFaceImage(Obj3D* shell, int face);
void Obj3D_AddPending(Obj3D* e);

// ---- Grid ----
ZOR3D_API void GetGridParams(double* dx, double* dy, double* sens, int* on);
ZOR3D_API void SetGridParams(double dx, double dy, double sens, int on);
int GetGridSnapParams(double* dx, double* dy, double* sens);
void ToggleGrid();
void DrawGrid();

// ---- Memory device context ----
HDC SelectDrawTarget(int use_memory);
ZOR3D_API HDC gksGetCurDC();
int BlitMemoryDC();
// The scene of the graphic window drawn onto dc, scaled from the window's
// client size to width x height: the background rectangle, then every
// shown entity image (the view's printing).
ZOR3D_API void DrawSceneToDC(HDC dc, int width, int height);
int ResizeMemoryDC(int width, int height);
void WriteMemoryDCPixelFormat(const char* caption);

}  // extern "C"

namespace zor::model {

// The entity colour table: an entity's colour index to the palette index.
extern const int kColourMap[16];
// The scratch buffer of the drawing (doubles); null with error 201 when it
// cannot grow.
double* scratch_buffer(int doubles);
// Sets the selection colour mode without redrawing (the layer's setter
// redraws).
void set_selection_colour_mode(int mode);
// Reads "Sys/Main/" GridDX, GridDY, GridSens, Depth, nPoints.
void read_view_parameters();
// Back to the state at load (tests).
void reset_views_for_tests();

}  // namespace zor::model
