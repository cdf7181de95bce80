#pragma once
// The core's own small graphics kernel over the device contexts: the
// palettes of the colour schemes, pens and brushes made from them, the
// current colour, line type and marker shape, the mapping from view
// coordinates to the pixels of the graphic window, the view background and
// three output primitives (markers, polylines, Bezier polylines). While an
// entity is drawn every primitive is also recorded, in device pixels, in a
// screen image kept under the entity's id: one entity can be erased
// without its geometry and the window repainted from memory, and the hit
// tests search the images.
#include <cstdint>
#include <vector>

#include "base/export.h"
#include "platform/gdi.h"

// One recorded primitive (device pixels).
struct GksPrimitive {
  GksPrimitive* next;  // the primitive recorded before it
  POINT* points;       // owned; a polyline holds count + 1 points
  int32_t colour;
  int32_t count;
  int32_t style;       // line type; markers: the marker shape
  int32_t curve;       // curve number when recorded
  int32_t face;        // face number when recorded
  int32_t kind;        // 0 polyline, 1 Bezier polyline, 2 markers
  RECT box;            // left = min x, top = min y, right = max x, bottom = max y
};

// Image flags.
enum : uint32_t {
  kImageShown = 1,
  kImageOpen = 4,
  kImagePickable = 8,
  kImageNew = kImageShown | kImageOpen | kImagePickable,
};

// The screen image of one entity id; the images form a list in ascending id.
struct GksImage {
  int32_t id;
  uint32_t flags;
  GksImage* next;
  GksImage* prev;
  GksPrimitive* primitives;  // newest first
};

enum GksPrimitiveKind : int32_t { kPrimPolyline = 0, kPrimBezier = 1, kPrimMarkers = 2 };

// The three output routines in the order markers, polyline, Bezier polyline.
using GksOutput = int (*)(const double* xs, const double* ys, int n);
extern "C" const GksOutput gks_output[3];

extern "C" {

// ---- Drawing state shared with the 2D library ----
HPEN gs_get_pen(int index);       // line type × 16 + colour, 0..47
HBRUSH gs_get_brush(int colour);
ZOR3D_API COLORREF gs_get_RGB(int colour);  // current main palette
HGDIOBJ gs_set_color(int colour);
HGDIOBJ gs_set_line_type(int type);
ZOR3D_API void gs_reset(double* ratio_x, double* ratio_y);
int set_operation(int op);        // 24: XOR pen, else copy pen
ZOR3D_API int GetMrkSize();
ZOR3D_API int GksGetPenWidth();
ZOR3D_API void ZorDrawBackground();
int ZorGetWhiteColorIndex();

// ---- Set-up and settings ----
ZOR3D_API void gks_init_pens();
ZOR3D_API void gks_free_pens();
void gks_free_background();
void gks_reinit_pens();
void gks_set_pen_width(int width);
void gks_set_color_scheme(int scheme);
void gks_set_marker_size(int size);
int GetBackgroundMode();
bool GetBackgroundColors(COLORREF* top, COLORREF* bottom);

// ---- Mapping ----
void gks_set_window(double x1, double x2, double y1, double y2);
double gks_get_aspect();
void gks_world_to_device(double* x, double* y);
void gks_point_to_device(double x, double y, int* ix, int* iy);
void gks_points_to_device(const double* xs, const double* ys, int n, POINT* points);
void gks_device_to_world(double* x, double* y);

// ---- Pens and state ----
void gks_select_pen(int colour, int type);
void gks_set_marker_color(int colour, int shape);
void gks_set_marker_shape(int shape);
void gks_select_default_pen();
void gks_set_record_only(int on);
void gks_set_curve_tag(int n);
void gks_set_face_tag(int n);
void SetDragDrawMode(int on);
int GetDragDrawMode();
void SetSelectionColorMode(int mode);

// ---- Primitives (view coordinates) ----
int gks_markers(const double* xs, const double* ys, int n);
int gks_polyline(const double* xs, const double* ys, int n);
int gks_bezier(const double* xs, const double* ys, int n);

// ---- Screen images ----
int gks_begin_image(int id);
void gks_end_image(int id);
void gks_erase_image(int id);
void gks_set_image_pickable(int id, int on);
void gks_replay_images(int with_background);
void gks_replay_images_nolock();
void gks_clear_image_cache(int with_background);

}  // extern "C"

namespace zor::model {

// The layer's internal state, for the hit tests and the tests.
struct GksState {
  int colour;
  int line_type;
  int marker_shape;
  int marker_size;
  int record_only;
  int curve_tag;
  int face_tag;
  int layer;  // 0 no pens, 1 ready, 2 recording an image
  int op;
  int width;
  int height;
  double sx, sy, tx, ty;
  int scheme;
};
GksState gks_state();
// First image (lowest id) and the image of an id (null when none).
GksImage* gks_first_image();
GksImage* gks_find_image(int id);
// The gradient routine: tests take it away to see the banded fill.
void gks_set_gradient_available(bool available);
// The GDI calls of the output primitives: for every Polyline and
// PolyBezier call its point count, while counting is on.
void gks_count_calls(bool on);
struct GksCall {
  int kind;  // 0 Polyline, 1 PolyBezier
  int count;
};
const std::vector<GksCall>& gks_calls();
// Back to the state at load (tests).
void gks_reset_for_tests();

}  // namespace zor::model
