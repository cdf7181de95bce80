#pragma once
// The 2D view: the world window of the graphic window, the mapping from
// detail coordinates to its pixels, and the redraw that paints the detail
// (background, grid, contours and elements, texts, dimensions, the core's
// objects in the detail's plane, start point, what the running command
// shows) with abort checks against newer redraw requests.
#include <cstdint>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/export.h"
#include "platform/gdi.h"

struct BCnt;

// One view per process.
struct View2D {
  int left = 0, top = 0, right = 0, bottom = 0;  // client rectangle, pixels
  int pixel_width = 0, pixel_height = 0;
  double pixel_width_d = 0, pixel_height_d = 0;
  double aspect = 0.75;
  double xmin = -100, ymin = -75, width = 200, height = 150, xmax = 100, ymax = 75;
  double clip_xmin = -100, clip_xmax = 100, clip_ymin = -75, clip_ymax = 75;
  double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
  int transform_mode = 0;  // 0 none, 1 shift, 2 rotate (previews of transforms)
  double shift_dx = 0, shift_dy = 0, rot_cx = 0, rot_cy = 0, rot_angle = 0;
  int own_context = 1;       // 1: the core's drawing context; 0: the handed-over one
  HDC handed_over = nullptr;
  int initialised = 0;
  int pen_width = 1;
  double start_x = 0, start_y = 0, start_z = 0;
  int start_shown = 1;
  int safe_plane_shown = 0;
  double safe_x0 = 0, safe_y0 = 0, safe_x1 = 0, safe_y1 = 0;
  std::string toolpath_path;  // empty: no toolpath shown
  int toolpath_number = 0, toolpath_offset_form = 0;
  double toolpath_dx = 0, toolpath_dy = 0;
  std::vector<int> toolpath_list;
  BCnt* shown_bcnts = nullptr;
  std::vector<double> shown_segments;  // x1, y1, x2, y2 per segment
  double mark_x = 0, mark_y = 0;  // written by the contour drawing
  // The view's scale value: 100 at start, following the zoom of the detail
  // window (halved when the window's width is halved). The drawing of the
  // engraving cells marks the cutter only at points nearer than this to
  // the contours, where its outline still shows on the screen.
  double scale_value = 100.0;
};

ZOR2D_API View2D& view2d();
// Back to the state at load (tests).
ZOR2D_API void reset_view2d();

// ---- Mapping ----
ZOR2D_API void SetPixelRect2D(int left, int top, int right, int bottom);
// The pixel rectangle of the core's graphic window (entering the 2D mode
// and after a resize).
void TakeGraphicWindowRect2D();
ZOR2D_API void InitView2D();
void UpdatePixelExtent2D();
void ScaleWorldWindow2D(double kx, double ky);
void FitWindowToAspect2D();
// Sets the world window (lower left corner, size); the second form
// refits it to the aspect.
void SetWorldBounds2D(double x0, double y0, double width, double height);
ZOR2D_API void SetWorldWindow2D(double x0, double y0, double width, double height);
// The view's pixel rectangle, world window and aspect, kept in one slot
// while the view draws somewhere else.
void SaveViewState2D();
void RestoreViewState2D();
// Drawing into a context handed over (a printer page, a dialog's control)
// for a scope: the display lock is held, the view saved, the pixel
// rectangle (0, 0, width, height) taken; all is put back at the end.
class HandedOverContext2D {
 public:
  HandedOverContext2D(HDC dc, int pixel_width, int pixel_height);
  ~HandedOverContext2D();
  HandedOverContext2D(const HandedOverContext2D&) = delete;
  HandedOverContext2D& operator=(const HandedOverContext2D&) = delete;
};
void WorldToPixel2D(double x, double y, int* px, int* py);
void PixelToWorld2D(int px, int py, double* x, double* y);
void LineToPixels2D(double x1, double y1, double x2, double y2, int* px1, int* py1, int* px2, int* py2);
void SetShiftTransform2D(double dx, double dy);
void SetRotateTransform2D(double cx, double cy, double angle);
void ClearTransform2D();
HDC GetDrawDC2D();

// ---- Redraw ----
ZOR2D_API int RedrawDetail();
void DrawDetailContents2D();
void DrawDetailAll2D(Detail* d);
void DrawDetailToDC2D(HDC dc, int pixel_width, int pixel_height, double x0, double y0, double width, double height);
void ResetDrawTools2D();
void DrawGrid2D();
void DrawStartPoint2D(double x, double y);
void DrawSafePlane2D(int colour);
// 1 when a newer redraw is pending (the core's DrawReq above 1).
int RedrawAborted2D();

// ---- What every redraw shows besides the detail ----
void SetShownToolpath2D(const char* path, int number);
void SetShownToolpathSub2D(const char* path, int number, double dx, double dy);
void SetShownToolpathList2D(const int* numbers, int count);
void SetShownBCnts2D(BCnt* list, const std::vector<double>* segments);
extern "C" void set_safe_plane2D(int show, double x0, double y0, double x1, double y1);
// The detail file's path the toolpath list is found beside ("unknown.det"
// until the detail is stored).
void SetDetailPath2D(const char* path);
const std::string& DetailPath2D();
// The path of toolpath n of the detail stored at detail_path: the
// extension is the number as the toolpath store names it.
std::string DetailToolpathPath2D(const std::string& detail_path, int number);

// The toolpath drawing of the 2D toolpath files registers itself here;
// without one shown toolpaths are not drawn. colour is the toolpath colour.
struct ToolpathDrawer2D {
  void (*draw)(const char* path, int number, int colour, double dx, double dy) = nullptr;
};
ToolpathDrawer2D& toolpath_drawer2d();

// The background picture the detail may carry: a device-independent
// bitmap (bottom-up, 24 or 32 bits) over a world rectangle.
struct BackgroundPicture {
  std::vector<uint8_t> bits;
  BITMAPINFO info{};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, bottom, right, top
  int shown = 0;
  int grey = 0;  // read from one grey channel: written back as grey
  // No picture: no pixels, the rectangle 0, not shown.
  void ResetPicture() { *this = BackgroundPicture{}; }
};
BackgroundPicture& background_picture2d();
int HasBackgroundPicture2D();
void DrawBackgroundPicture2D();

// ---- Objects ----
int DrawElement2D(Element2D* e);
void EraseElement2D(Element2D* e);
int DrawContour2D(Contour2D* c);
void EraseContour2D(Contour2D* c);
void EraseContourMembers2D(Contour2D* c);
void ReleaseContourMembers2D(Contour2D* c);
void PassContourSelection2D(Contour2D* c);
void ColourContourMembers2D(Contour2D* first);
int DrawText2D(Text2D* t);
void EraseText2D(Text2D* t);
int DrawDimension2D(Dimension2D* d);
void EraseDimension2D(Dimension2D* d);
int IsLevelShown2D(int level);

// What other parts of the 2D library add to a redraw register here; a
// missing hook is skipped. Start point and machine table come from the
// technology settings.
struct RedrawHooks2D {
  // 1 with the start point (x, y, z) and its show flag.
  int (*start_point)(double* x, double* y, double* z, int* shown) = nullptr;
  // The machine table: show flag, base (0 centred, 1 at the start point),
  // size.
  void (*machine_table)(int* shown, int* base, double* dx, double* dy) = nullptr;
  void (*highlights)() = nullptr;        // previews and temporary points of the command
  void (*highlight_shape)() = nullptr;   // the highlight shape
  void (*selection_marks)() = nullptr;   // direction marks of the selected objects
  void (*direction_mark)() = nullptr;    // the direction mark
  void (*mark_points)() = nullptr;       // mark points of the core's objects
  void (*rubber_band)(int x, int y, int mode) = nullptr;
  // Redraw requests pending (the core's DrawReq; tests put their own).
  int (*pending_redraws)() = nullptr;
};
RedrawHooks2D& redraw_hooks2d();
