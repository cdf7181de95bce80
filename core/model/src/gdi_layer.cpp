// The GDI drawing layer: palettes, pens, mapping, background, primitives
// and the per-entity screen images.
#include "model/gdi_layer.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "model/entity_data.h"
#include "model/session.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/views.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "base/shell_calls.h"
#include "base/shell_state.h"

namespace zor::model {
namespace {

constexpr int kNoMemory = 201;
constexpr int kImageExists = 650;
constexpr int kImageOpenErase = 651;
constexpr int kNoImage = 652;
constexpr const char* kSubkey = "\\GKS";
// GDI takes polylines and Bezier polylines in pieces of these sizes.
constexpr int kPolylineChunk = 15000;
// A Bezier polyline needs 3k + 1 points. 15001 is 3 * 5000 + 1, so pieces that share their end
// point are cut between curves and not within one.
constexpr int kBezierChunk = 15001;

// The first index is Layer::palette. Entry 0 is the background, which is also used for erasing and
// for the gaps of dotted lines; palette 1 has it light and entry 15 black.
constexpr COLORREF kMain[2][16] = {
    {RGB(0, 0, 0), RGB(0, 0, 168), RGB(0, 168, 0), RGB(0, 168, 168), RGB(168, 0, 0), RGB(168, 0, 168),
     RGB(168, 84, 0), RGB(168, 168, 168), RGB(84, 84, 84), RGB(84, 84, 255), RGB(84, 255, 84), RGB(84, 255, 255),
     RGB(255, 84, 84), RGB(252, 84, 255), RGB(255, 255, 84), RGB(255, 255, 255)},
    {RGB(210, 210, 210), RGB(0, 0, 168), RGB(0, 168, 0), RGB(0, 168, 168), RGB(168, 0, 0), RGB(168, 0, 168),
     RGB(168, 84, 0), RGB(168, 168, 168), RGB(84, 84, 84), RGB(84, 84, 255), RGB(84, 255, 84), RGB(84, 255, 255),
     RGB(255, 84, 84), RGB(252, 84, 255), RGB(255, 255, 84), RGB(0, 0, 0)},
};
// The darker counterparts of kMain, used for pens 32 to 47.
constexpr COLORREF kDim[2][16] = {
    {RGB(0, 0, 0), RGB(0, 0, 63), RGB(0, 63, 0), RGB(0, 63, 63), RGB(63, 0, 0), RGB(63, 0, 42), RGB(63, 32, 0),
     RGB(63, 63, 53), RGB(32, 32, 32), RGB(32, 32, 126), RGB(32, 126, 32), RGB(32, 126, 126), RGB(126, 32, 32),
     RGB(126, 32, 126), RGB(126, 126, 32), RGB(180, 180, 180)},
    {RGB(84, 84, 84), RGB(0, 0, 42), RGB(0, 42, 0), RGB(0, 42, 42), RGB(42, 0, 0), RGB(42, 0, 42), RGB(42, 21, 0),
     RGB(42, 42, 42), RGB(21, 21, 21), RGB(21, 21, 84), RGB(21, 84, 21), RGB(21, 84, 84), RGB(84, 21, 21),
     RGB(84, 21, 84), RGB(84, 84, 21), RGB(0, 0, 0)},
};
// Gradient vertex channels: black at the top, dark blue at the bottom.
constexpr COLOR16 kGradTop[3] = {0x0000, 0x0000, 0x0000};
// GradientFill takes 16-bit channels; code that needs a COLORREF shifts them right by 8, so 0xA600
// becomes 166.
constexpr COLOR16 kGradBottom[3] = {0x0000, 0x0000, 0xA600};

// The state behind the functions of this layer. The handles and images are plain pointers without
// a destructor: gks_free_pens releases the pens, brushes and background, gks_clear_image_cache the
// images.
struct Layer {
  // Drawing state.
  int colour = 7;
  int line_type = 0;
  int marker_shape = 1;
  int marker_size = 0;
  // When set, primitives go into the open image but are not drawn.
  int record_only = 0;
  int curve_tag = 0;
  int face_tag = 0;
  // 0 before set-up or after the pens are freed, 1 when ready, 2 while an image is being recorded.
  int layer = 0;
  int op = 0;
  int scheme = 0;
  int palette = 0;  // 1 for scheme 1
  int drag = 0;
  int selection_mode = 0;
  // Mapping.
  int W = 0, H = 0;
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
  // Device x is sx * x + tx, and device y is H - (sy * y + ty), because device rows count
  // downward.
  double sx = 1, sy = 1, tx = 0, ty = 0;
  double aspect = 1.0;
  // Pens and brushes.
  HPEN pens[48] = {};
  HBRUSH brushes[16] = {};
  // Images.
  GksImage* head = nullptr;
  // The image created last, or a neighbour of the one erased last. Searches start here, so ids
  // close to each other are found in few steps.
  GksImage* cursor = nullptr;
  // Background.
  HDC grad_dc = nullptr;
  HBITMAP grad_bitmap = nullptr;
  // The bitmap the memory DC came with; it has to be selected again before the DC is deleted.
  HGDIOBJ grad_old = nullptr;
  int grad_w = 0, grad_h = 0;
  bool grad_loaded = false;
  bool grad_unavailable = false;
  bool grad_available_for_tests = true;
  // Counting of GDI calls (tests).
  bool counting = false;
  std::vector<GksCall> calls;
};

// The graphic window's drawing state is the session's: it lives as long as
// the process, so the redraw thread never meets it destroyed.
Layer& L() { return cached_session_state<Layer>(); }

HDC cur_dc() { return gksGetCurDC(); }

COLORREF main_colour(int i) { return kMain[L().palette][i & 15]; }

int read_setting(const char* name, int fallback) {
  int v = 0;
  return registry_read_int(name, kSubkey, &v) ? v : fallback;
}

HGDIOBJ select_pen(int type, int colour) {
  // Three rows of 16 pens: type 0 solid, 1 dotted, 2 dim. Type 1 with colour 4 is pen 20. The
  // colour must already be within 0 to 15.
  HPEN p = L().pens[type * 16 + colour];
  HDC dc = cur_dc();
  if (!dc || !p) return nullptr;
  // Hands back the object selected before, so a caller can restore it as fill_solid does.
  return SelectObject(dc, p);
}

// In opaque mode GDI fills the gaps of a dotted pen with the DC's background colour, so that
// colour has to match entry 0 of the palette.
void set_dot_background() {
  if (HDC dc = cur_dc()) SetBkColor(dc, main_colour(0));
}

// Keeps values within -16384 to 16383, so the difference of two of them is at most 32767 and still
// fits a signed 16-bit number.
int clamp16(double v) {
  if (!(v > -16384.0)) return -16384;  // NaN goes to the low edge too
  if (v > 16383.0) return 16383;
  return static_cast<int>(v);  // toward zero
}

void to_device(const double* xs, const double* ys, int n, POINT* out) {
  const Layer& l = L();
  for (int i = 0; i < n; ++i) {
    out[i].x = clamp16(l.sx * xs[i] + l.tx);
    // Turns the y axis over: with H = 100, sy = 100 and ty = 0, y = 0.25 lands on row 75.
    out[i].y = clamp16(l.H - (l.sy * ys[i] + l.ty));
  }
}

void gdi_polyline(HDC dc, const POINT* p, int m) {
  if (L().counting) L().calls.push_back({0, m});
  Polyline(dc, p, m);
}
void gdi_bezier(HDC dc, const POINT* p, int m) {
  if (L().counting) L().calls.push_back({1, m});
  PolyBezier(dc, p, static_cast<DWORD>(m));
}

// m points in pieces of at most chunk points, each piece starting at the
// last point of the one before: polylines go in pieces of 15000, Bezier
// polylines of 15001.
void draw_in_chunks(const POINT* p, int m, int chunk, void (*draw)(HDC, const POINT*, int)) {
  HDC dc = cur_dc();
  if (!dc) return;
  int start = 0;
  if (m >= chunk) {
    // Each full piece advances by chunk - 1 points because the joint is shared. For m = 30000 and
    // chunk = 15000 this gives 2 pieces, starting at 0 and 14999, and the last call draws the 2
    // points from 29998.
    const int full = (m - 1) / (chunk - 1);
    for (int c = 0; c < full; ++c) draw(dc, p + c * (chunk - 1), chunk);
    start = (chunk - 1) * full;
  }
  draw(dc, p + start, m - start);
}

void draw_polyline_points(const POINT* p, int m) { draw_in_chunks(p, m, kPolylineChunk, gdi_polyline); }
void draw_bezier_points(const POINT* p, int n) { draw_in_chunks(p, n, kBezierChunk, gdi_bezier); }

void draw_marker_points(const POINT* p, int n, int shape) {
  HDC dc = cur_dc();
  if (!dc) return;
  // Half the width of the marker: sizes 0 to 2 give 2 to 4 pixels.
  const int s = L().marker_size + 2;
  for (int i = 0; i < n; ++i) {
    const LONG x = p[i].x, y = p[i].y;
    POINT m[5];
    // Shape 0 is a closed square. Any other value is a cross in one stroke: down one diagonal,
    // back to the centre, up to the right and down to the left.
    if (shape == 0) {
      m[0] = {x - s, y - s};
      m[1] = {x - s, y + s};
      m[2] = {x + s, y + s};
      m[3] = {x + s, y - s};
      m[4] = {x - s, y - s};
    } else {
      m[0] = {x - s, y - s};
      m[1] = {x + s, y + s};
      m[2] = {x, y};
      m[3] = {x + s, y - s};
      // One pixel beyond the corner, because Polyline does not draw its last point.
      m[4] = {x - s - 1, y + s + 1};
    }
    gdi_polyline(dc, m, 5);
  }
}

// Puts a primitive at the front of the open image; the cache takes the points.
void record(POINT* pts, int count, int kind, int style) {
  Layer& l = L();
  GksImage* img = l.cursor;
  // Points are kept only while an image is open; otherwise they are freed here. In either case pts
  // must come from malloc and the caller must not touch it afterwards.
  if (l.layer != 2 || !img || !(img->flags & kImageOpen)) {
    std::free(pts);
    return;
  }
  auto* prim = static_cast<GksPrimitive*>(std::malloc(sizeof(GksPrimitive)));
  if (!prim) {
    zor_error_message(kNoMemory);
    std::free(pts);
    return;
  }
  prim->points = pts;
  prim->colour = l.colour;
  // For a polyline this leaves out the extra point that gks_polyline adds, so the box ignores it
  // and replay_image passes count + 1.
  prim->count = count;
  prim->style = style;
  prim->curve = l.curve_tag;
  prim->face = l.face_tag;
  prim->kind = kind;
  // Starts inside out, so the first point sets all four edges. The callers have already turned
  // away counts below 1.
  RECT b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < count; ++i) {
    b.left = std::min(b.left, pts[i].x);
    b.top = std::min(b.top, pts[i].y);
    b.right = std::max(b.right, pts[i].x);
    b.bottom = std::max(b.bottom, pts[i].y);
  }
  prim->box = b;
  // Since new primitives go to the front, a replay draws the one recorded last first.
  prim->next = img->primitives;
  img->primitives = prim;
}

GksImage* find_image(int id) {
  Layer& l = L();
  // The list is in ascending id order, so comparing with the starting image tells which single
  // direction to search. From 9 in a list 1, 4, 9, a search for 5 goes back to 4 and ends with
  // null. The cursor itself is not moved.
  GksImage* g = l.cursor ? l.cursor : l.head;
  if (!g) return nullptr;
  if (g->id < id) {
    while (g && g->id < id) g = g->next;
  } else {
    while (g && g->id > id) g = g->prev;
  }
  return g && g->id == id ? g : nullptr;
}

void free_primitives(GksImage* img) {
  for (GksPrimitive* p = img->primitives; p;) {
    GksPrimitive* next = p->next;
    std::free(p->points);
    std::free(p);
    p = next;
  }
  img->primitives = nullptr;
}

// Draws an image again: mode 0 in the background colour with solid pens
// (erasing), mode 1 as recorded.
void replay_image(GksImage* img, int mode, bool free_after) {
  Layer& l = L();
  const int saved_colour = l.colour, saved_shape = l.marker_shape;
  for (GksPrimitive* p = img->primitives; p; p = p->next) {
    // Erasing uses colour 0 and solid pens, which also cover the gaps of a dotted line. The mask
    // keeps a recorded colour within the pen table.
    const int colour = mode == 0 ? 0 : p->colour & 15;
    if (p->kind == kPrimMarkers) {
      l.colour = colour;
      select_pen(l.line_type, colour);
      if (!l.record_only) draw_marker_points(p->points, p->count, p->style);
      continue;
    }
    int type = mode == 0 ? 0 : p->style;
    // Any style but solid and dim is drawn dotted, the same rule as in gs_set_line_type.
    if (type != 0 && type != 2) {
      type = 1;
      set_dot_background();
    }
    l.colour = colour;
    l.line_type = type;
    select_pen(type, colour);
    if (l.record_only) continue;
    // The recorded count leaves out the extra end point, which is drawn again here.
    if (p->kind == kPrimPolyline) draw_polyline_points(p->points, p->count + 1);
    else draw_bezier_points(p->points, p->count);
  }
  if (free_after) free_primitives(img);
  // The colour and marker shape return to what they were, but the line type is left solid.
  l.line_type = 0;
  l.colour = saved_colour;
  select_pen(0, saved_colour);
  l.marker_shape = saved_shape;
}

void make_pens() {
  Layer& l = L();
  int width = read_setting("LineWidth", 0);
  // A setting out of range falls back to 0, which GDI draws one pixel wide.
  if (width < 0 || width > 3) width = 0;
  for (int c = 0; c < 16; ++c) {
    l.pens[c] = CreatePen(PS_SOLID, width, kMain[l.palette][c]);
    // Dotted pens ignore the width setting, because GDI draws a PS_DOT pen wider than one pixel as
    // solid.
    l.pens[16 + c] = CreatePen(PS_DOT, 0, kMain[l.palette][c]);
    l.pens[32 + c] = CreatePen(PS_SOLID, 0, kDim[l.palette][c]);
    l.brushes[c] = CreateSolidBrush(kMain[l.palette][c]);
  }
}

void fill_solid(int W, int H) {
  HDC dc = cur_dc();
  if (!dc) return;
  // The pen and brush of the drawing state are put back afterwards, so
  // that what is drawn next keeps the current colour.
  HGDIOBJ pen = select_pen(0, 0);
  HGDIOBJ brush = L().brushes[0] ? SelectObject(dc, L().brushes[0]) : nullptr;
  // The outline is drawn with the background pen too, so no border shows.
  Rectangle(dc, 0, 0, W, H);
  if (pen) SelectObject(dc, pen);
  if (brush) SelectObject(dc, brush);
}

int mul_div(int a, int b, int c) {
  // The product is formed in 64 bits so that it cannot overflow. Half the divisor is added away
  // from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. The divisor must be positive.
  long long p = static_cast<long long>(a) * b;
  long long q = c;
  long long r = (p >= 0 ? p + q / 2 : p - q / 2) / q;  // rounded half away from zero
  return static_cast<int>(r);
}

// The gradient without the system's routine: at most 128 bands of equal
// height, the rows left over in the bottom colour.
void banded_gradient(HDC dc, int W, int H) {
  const int n = H + 1;
  // With at least two rows there are at least two bands, so b - 1 below is not zero.
  if (n < 2 || W < 1) return;
  // For H = 600, n is 601 and 128 bands of 4 rows cover rows 0 to 511. The rest is 89, so the last
  // fill runs from row 511 to the bottom edge.
  const int b = std::min(n, 128), bh = n / b;
  int top[3], bottom[3];
  for (int k = 0; k < 3; ++k) {
    top[k] = kGradTop[k] >> 8;
    bottom[k] = kGradBottom[k] >> 8;
  }
  auto band = [&](int y0, int y1, COLORREF c) {
    HBRUSH br = CreateSolidBrush(c);
    RECT r{0, y0, W, y1};
    FillRect(dc, &r, br);
    DeleteObject(br);
  };
  for (int i = 0; i < b; ++i) {
    int ch[3];
    // Runs from the top colour at band 0 to exactly the bottom colour at the last: with 128 bands,
    // blue is 0, then 84 at band 64 and 166 at band 127.
    for (int k = 0; k < 3; ++k) ch[k] = top[k] + mul_div(i, bottom[k] - top[k], b - 1);
    band(i * bh, (i + 1) * bh, RGB(ch[0], ch[1], ch[2]));
  }
  const int rest = n % b;
  if (rest) band(H - rest, H, RGB(bottom[0], bottom[1], bottom[2]));
}

// The system's gradient routine, looked up once; tests may take it away.
bool gradient_routine() {
  Layer& l = L();
  // The answer is remembered in two flags, so a change of grad_available_for_tests has no effect
  // until both are cleared.
  if (l.grad_unavailable) return false;
  if (!l.grad_loaded) {
    if (!l.grad_available_for_tests) {
      l.grad_unavailable = true;
      return false;
    }
    l.grad_loaded = true;
  }
  return true;
}

void render_gradient(HDC dc, int W, int H) {
  if (gradient_routine()) {
    TRIVERTEX v[2] = {{0, 0, kGradTop[0], kGradTop[1], kGradTop[2], 0},
                      {W, H, kGradBottom[0], kGradBottom[1], kGradBottom[2], 0}};
    // The numbers are indices into v: the two vertices are opposite corners of the area.
    GRADIENT_RECT r{0, 1};
    GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
  } else {
    banded_gradient(dc, W, H);
  }
}

}  // namespace

GksState gks_state() {
  const Layer& l = L();
  return GksState{l.colour, l.line_type, l.marker_shape, l.marker_size, l.record_only, l.curve_tag, l.face_tag,
                  l.layer,  l.op,        l.W,            l.H,           l.sx,          l.sy,        l.tx,
                  l.ty,     l.scheme};
}
GksImage* gks_first_image() { return L().head; }
GksImage* gks_find_image(int id) { return find_image(id); }
void gks_set_gradient_available(bool available) {
  L().grad_available_for_tests = available;
  L().grad_loaded = false;
  L().grad_unavailable = false;
  // The cached bitmap goes as well, so the next background is rendered by the routine now chosen.
  gks_free_background();
}
void gks_count_calls(bool on) {
  L().counting = on;
  L().calls.clear();
}
const std::vector<GksCall>& gks_calls() { return L().calls; }

void gks_reset_for_tests() {
  gks_clear_image_cache(0);
  // The pen table stays empty after this, and select_pen returns null until gks_init_pens fills it
  // again.
  gks_free_pens();
  Layer& l = L();
  l.colour = 7;
  l.line_type = 0;
  l.marker_shape = 1;
  l.marker_size = 0;
  l.record_only = 0;
  l.curve_tag = l.face_tag = 0;
  l.layer = 0;
  l.op = 0;
  l.scheme = 0;
  l.palette = 0;
  l.drag = 0;
  l.selection_mode = 0;
  l.W = l.H = 0;
  l.xmin = l.ymin = 0;
  l.xmax = l.ymax = 1;
  l.sx = l.sy = 1;
  l.tx = l.ty = 0;
  l.aspect = 1.0;
  l.grad_available_for_tests = true;
  l.grad_loaded = l.grad_unavailable = false;
  l.counting = false;
  l.calls.clear();
}

void set_selection_colour_mode(int mode) { L().selection_mode = mode; }

}  // namespace zor::model

using namespace zor::model;

const GksOutput gks_output[3] = {gks_markers, gks_polyline, gks_bezier};

// ---- Drawing state shared with the 2D library ----

HPEN gs_get_pen(int index) { return index >= 0 && index < 48 ? L().pens[index] : nullptr; }
HBRUSH gs_get_brush(int colour) { return L().brushes[colour & 15]; }
COLORREF gs_get_RGB(int colour) { return main_colour(colour); }

HGDIOBJ gs_set_color(int colour) {
  L().colour = colour % 16;
  return select_pen(L().line_type, L().colour);
}

HGDIOBJ gs_set_line_type(int type) {
  if (type < 0 || type > 2) type = 1;
  // Must be done for the dotted type only; the other pens have no gaps.
  if (type == 1) set_dot_background();
  L().line_type = type;
  return select_pen(type, L().colour);
}

// Adapts the state to the window size and reports new size over old: a width going from 800 to
// 1200 gives 1.5. The first call has no old size and gives 1. A window without area keeps the old
// mapping and also gives 1.
void gs_reset(double* ratio_x, double* ratio_y) {
  Layer& l = L();
  l.layer = 1;
  double rx = 1.0, ry = 1.0;
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  if (W >= 1 && H >= 1) {
    DisplayLock lock;
    rx = l.W ? static_cast<double>(W) / l.W : 1.0;
    ry = l.H ? static_cast<double>(H) / l.H : 1.0;
    l.W = W;
    l.H = H;
    l.xmin = l.ymin = 0;
    l.xmax = l.ymax = 1;
    // The world window becomes the unit square, so the scales equal the size in pixels.
    l.sx = W;
    l.sy = H;
    l.tx = l.ty = 0;
    l.aspect = static_cast<double>(H) / W;
    l.line_type = 0;
    l.colour = 7;
    select_pen(0, 7);
    l.marker_shape = 1;
    ResizeMemoryDC(W, H);
  }
  if (ratio_x) *ratio_x = rx;
  if (ratio_y) *ratio_y = ry;
}

// Operation 24 draws with XOR, so drawing the same thing twice removes it. The previous operation
// is returned for the caller to put back.
int set_operation(int op) {
  int previous = L().op;
  if (HDC dc = cur_dc()) SetROP2(dc, op == 24 ? R2_XORPEN : R2_COPYPEN);
  L().op = op;
  return previous;
}

int GetMrkSize() { return L().marker_size; }
// Read from the registry and not from the pens, so a width just set is reported before the pens
// are rebuilt.
int GksGetPenWidth() { return read_setting("LineWidth", 0); }
int ZorGetWhiteColorIndex() { return L().scheme == 1 ? 0 : 15; }
int GetBackgroundMode() { return L().scheme; }

// The colours are filled in whatever the scheme is; the result tells whether the gradient is in
// use.
bool GetBackgroundColors(COLORREF* top, COLORREF* bottom) {
  if (top) *top = RGB(kGradTop[0] >> 8, kGradTop[1] >> 8, kGradTop[2] >> 8);
  if (bottom) *bottom = RGB(kGradBottom[0] >> 8, kGradBottom[1] >> 8, kGradBottom[2] >> 8);
  return L().scheme == 2;
}

void ZorDrawBackground() {
  DisplayLock lock;
  Layer& l = L();
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  if (l.scheme != 2) {
    fill_solid(W, H);
    return;
  }
  HDC dc = cur_dc();
  if (!dc) return;
  // The gradient is rendered once for each window size and then only copied.
  if (!(l.grad_bitmap && l.grad_w == W && l.grad_h == H)) {
    if (l.grad_dc) {
      // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
      // before the two deletions.
      SelectObject(l.grad_dc, l.grad_old);
      DeleteDC(l.grad_dc);
      l.grad_dc = nullptr;
    }
    if (l.grad_bitmap) {
      DeleteObject(l.grad_bitmap);
      l.grad_bitmap = nullptr;
    }
    l.grad_dc = CreateCompatibleDC(GethDC());
    // Made from GethDC(), because a new memory DC holds a monochrome bitmap and one made from it
    // would be monochrome too.
    l.grad_bitmap = l.grad_dc ? CreateCompatibleBitmap(GethDC(), W, H) : nullptr;
    if (!l.grad_dc || !l.grad_bitmap) {
      if (l.grad_dc) DeleteDC(l.grad_dc);
      l.grad_dc = nullptr;
      // Without the bitmap the background is plain colour 0. The DC has been released, so the next
      // call tries again.
      fill_solid(W, H);
      return;
    }
    l.grad_old = SelectObject(l.grad_dc, l.grad_bitmap);
    l.grad_w = W;
    l.grad_h = H;
    render_gradient(l.grad_dc, W, H);
  }
  BitBlt(dc, 0, 0, W, H, l.grad_dc, 0, 0, SRCCOPY);
}

// ---- Set-up and settings ----

void gks_init_pens() {
  Layer& l = L();
  SelectDrawTarget(0);
  l.scheme = read_setting("ColorScheme", 0);
  // Schemes 0 and 2 share palette 0; they differ only in the background.
  l.palette = l.scheme == 1 ? 1 : 0;
  for (HPEN& p : l.pens)
    if (p) DeleteObject(p);
  for (HBRUSH& b : l.brushes)
    if (b) DeleteObject(b);
  // Overwrites every handle deleted above, which is why the tables are not cleared first.
  make_pens();
  int m = read_setting("MrkSize", 0);
  l.marker_size = m >= 0 && m <= 2 ? m : 0;
}

void gks_free_background() {
  Layer& l = L();
  if (l.grad_dc) {
    SelectObject(l.grad_dc, l.grad_old);
    DeleteDC(l.grad_dc);
  }
  if (l.grad_bitmap) DeleteObject(l.grad_bitmap);
  l.grad_dc = nullptr;
  l.grad_bitmap = nullptr;
  l.grad_w = l.grad_h = 0;
  // Lets gradient_routine decide anew when the background is next rendered.
  l.grad_loaded = false;
  l.grad_unavailable = false;
}

void gks_free_pens() {
  Layer& l = L();
  // Stock objects are selected into both DCs first, since a pen or brush that is still selected
  // cannot be deleted.
  if (HDC dc = GethDC()) {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
  }
  if (HDC dc = cur_dc()) {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
  }
  for (HPEN& p : l.pens) {
    if (p) DeleteObject(p);
    p = nullptr;
  }
  for (HBRUSH& b : l.brushes) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  ResizeMemoryDC(-1, -1);
  gks_free_background();
  // Keeps gks_begin_image from opening images until gs_reset or gks_reinit_pens has run.
  l.layer = 0;
}

void gks_reinit_pens() {
  gks_init_pens();
  L().layer = 1;
}

void gks_set_pen_width(int width) {
  if (width < 0 || width > 3) width = 0;
  // Only the setting is stored; the pens change at the next gks_init_pens.
  registry_write_int("LineWidth", kSubkey, width);
}

void gks_set_color_scheme(int scheme) {
  if (scheme < 0 || scheme > 2) return;
  registry_write_int("ColorScheme", kSubkey, scheme);
  // The background follows at once, but the palette and pens wait for gks_init_pens.
  L().scheme = scheme;
}

void gks_set_marker_size(int size) {
  if (size < 0 || size > 2) size = 0;
  registry_write_int("MrkSize", kSubkey, size);
  L().marker_size = size;
}

// ---- Mapping ----

void gks_set_window(double x1, double x2, double y1, double y2) {
  Layer& l = L();
  l.xmin = std::min(x1, x2);
  l.xmax = std::max(x1, x2);
  l.ymin = std::min(y1, y2);
  l.ymax = std::max(y1, y2);
  // A range with almost no width would make the scale explode, so the former scale stays in force.
  if (l.xmax - l.xmin > FLT_EPSILON) l.sx = l.W / (l.xmax - l.xmin);
  if (l.ymax - l.ymin > FLT_EPSILON) l.sy = l.H / (l.ymax - l.ymin);
  // Puts the lower edge at 0: with W = 800 and x from 10 to 50, sx is 20 and tx is -200, so 50
  // maps to 800.
  l.tx = -l.sx * l.xmin;
  l.ty = -l.sy * l.ymin;
}

double gks_get_aspect() { return L().aspect; }

void gks_world_to_device(double* x, double* y) {
  const Layer& l = L();
  *x = l.sx * *x + l.tx;
  *y = l.H - (l.sy * *y + l.ty);
}

void gks_point_to_device(double x, double y, int* ix, int* iy) {
  gks_world_to_device(&x, &y);
  // Converting a double outside the int range is undefined in C++, so values are limited first.
  // Unlike clamp16 this keeps the full int range, and NaN gives INT_MIN.
  auto clamp32 = [](double v) {
    if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
  };
  *ix = clamp32(x);
  *iy = clamp32(y);
}

void gks_points_to_device(const double* xs, const double* ys, int n, POINT* points) { to_device(xs, ys, n, points); }

void gks_device_to_world(double* x, double* y) {
  const Layer& l = L();
  // Nothing can be inverted with a scale near zero, so the point is left as it came in.
  if (std::fabs(l.sx) < DBL_EPSILON || std::fabs(l.sy) < DBL_EPSILON) return;
  *x = (*x - l.tx) / l.sx;
  *y = ((l.H - *y) - l.ty) / l.sy;
}

// ---- Pens and state ----

void gks_select_pen(int colour, int type) {
  if (type < 0 || type > 2) type = 1;
  if (type == 1) set_dot_background();
  L().colour = colour % 16;
  L().line_type = type;
  select_pen(type, L().colour);
}

void gks_set_marker_color(int colour, int shape) {
  L().marker_shape = shape;
  L().colour = colour % 16;
  select_pen(L().line_type, L().colour);
}

void gks_set_marker_shape(int shape) { L().marker_shape = shape; }
void gks_select_default_pen() { gks_select_pen(7, 0); }
void gks_set_record_only(int on) { L().record_only = on; }
void gks_set_curve_tag(int n) { L().curve_tag = n; }
void gks_set_face_tag(int n) { L().face_tag = n; }
void SetDragDrawMode(int on) { L().drag = on; }
int GetDragDrawMode() { return L().drag; }

void SetSelectionColorMode(int mode) {
  // Set before the redraw, so that the entities are drawn with the new mode.
  L().selection_mode = mode;
  DisplayLock lock;
  for (Obj3D* e = model_list().head; e; e = e->next) RedrawSelectedEntity(e);
  for (Obj3D* e = pending_list().head; e; e = e->next) RedrawSelectedEntity(e);
}

int GetSelectionColorMode() { return L().selection_mode; }

// ---- Primitives ----

namespace {
POINT* convert(const double* xs, const double* ys, int n, int extra) {
  // The extra places at the end are left unset for the caller to fill. The buffer then passes on
  // to record.
  auto* pts = static_cast<POINT*>(std::malloc(sizeof(POINT) * static_cast<size_t>(n + extra)));
  if (!pts) {
    zor_error_message(kNoMemory);
    return nullptr;
  }
  to_device(xs, ys, n, pts);
  return pts;
}
}  // namespace

int gks_markers(const double* xs, const double* ys, int n) {
  // Nothing to draw counts as success, and the code below relies on at least one point.
  if (n < 1) return 1;
  POINT* pts = convert(xs, ys, n, 0);
  if (!pts) return 0;
  // Drawing has to come before record, which frees the points when no image is open.
  if (!L().record_only) draw_marker_points(pts, n, L().marker_shape);
  record(pts, n, kPrimMarkers, L().marker_shape);
  return 1;
}

int gks_polyline(const double* xs, const double* ys, int n) {
  if (n < 1) return 1;
  POINT* pts = convert(xs, ys, n, 1);
  if (!pts) return 0;
  // One more point, a pixel below the last, so that the last pixel is lit.
  pts[n] = POINT{pts[n - 1].x, pts[n - 1].y + 1};
  if (!L().record_only) draw_polyline_points(pts, n + 1);
  // Passes n and not n + 1, so the added point is left out of the count and the box.
  record(pts, n, kPrimPolyline, L().line_type);
  return 1;
}

int gks_bezier(const double* xs, const double* ys, int n) {
  if (n < 1) return 1;
  POINT* pts = convert(xs, ys, n, 0);
  if (!pts) return 0;
  // PolyBezier needs 3k + 1 points: a start, then two control points and an end for each curve.
  if (!L().record_only) draw_bezier_points(pts, n);
  record(pts, n, kPrimBezier, L().line_type);
  return 1;
}

// ---- Screen images ----

int gks_begin_image(int id) {
  Layer& l = L();
  if (l.layer < 1) return 0;
  if (find_image(id)) {
    zor_error_message(kImageExists);
    return 0;
  }
  auto* img = static_cast<GksImage*>(std::malloc(sizeof(GksImage)));
  if (!img) {
    zor_error_message(kNoMemory);
    return 0;
  }
  *img = GksImage{id, kImageNew, nullptr, nullptr, nullptr};
  // Linked in id order, the search starting at the cursor.
  GksImage* g = l.cursor ? l.cursor : l.head;
  if (!g) {
    l.head = img;
  } else {
    while (g->id > id && g->prev) g = g->prev;
    while (g->id < id && g->next) g = g->next;
    // The walk back and then forward stops at the first image with a larger id, or at the last
    // one. Adding 7 to 2, 5, 10 with the cursor at 10 goes back to 5, on to 10, and links in
    // before 10.
    if (g->id < id) {  // after g (g is the last)
      img->prev = g;
      img->next = g->next;
      if (g->next) g->next->prev = img;
      g->next = img;
    } else {  // before g
      img->next = g;
      img->prev = g->prev;
      if (g->prev) g->prev->next = img;
      else l.head = img;
      g->prev = img;
    }
  }
  // record writes into the image at the cursor, so the new image has to become the cursor before
  // anything is drawn.
  l.cursor = img;
  l.layer = 2;
  return 1;
}

void gks_end_image(int id) {
  if (GksImage* img = find_image(id)) {
    img->flags &= ~kImageOpen;
    L().layer = 1;
  }
}

void gks_erase_image(int id) {
  Layer& l = L();
  GksImage* img = find_image(id);
  if (!img) return;
  // An open image is still being recorded into, so it must be ended before it can be erased.
  if (img->flags & kImageOpen) {
    zor_error_message(kImageOpenErase);
    return;
  }
  // Painting over also covers pixels that other images have there; a replay brings those back.
  replay_image(img, 0, true);
  // Moved to a neighbour before the image is freed, so the cursor does not point at freed memory.
  // Erasing the only image leaves it null.
  l.cursor = img->next ? img->next : img->prev;
  if (img->prev) img->prev->next = img->next;
  else l.head = img->next;
  if (img->next) img->next->prev = img->prev;
  std::free(img);
}

void gks_set_image_pickable(int id, int on) {
  GksImage* img = find_image(id);
  if (!img) {
    zor_error_message(kNoImage);
    return;
  }
  if (on) img->flags |= kImagePickable;
  else img->flags &= ~kImagePickable;
}

void gks_replay_images(int with_background) {
  DisplayLock lock;
  if (with_background) ZorDrawBackground();
  for (GksImage* g = L().head; g; g = g->next) {
    if (g->flags & kImageShown) replay_image(g, 1, false);
    // Stops after the current image when more than one view request is waiting, leaving the
    // remaining images undrawn.
    if (zor::base::pending_view_requests() > 1) break;
  }
}

// The caller must hold the display lock. Unlike gks_replay_images this runs through the whole list
// without looking at waiting requests.
void gks_replay_images_nolock() {
  for (GksImage* g = L().head; g; g = g->next)
    if (g->flags & kImageShown) replay_image(g, 1, false);
}

void gks_clear_image_cache(int with_background) {
  DisplayLock lock;
  Layer& l = L();
  for (GksImage* g = l.head; g;) {
    GksImage* next = g->next;
    // The primitives are dropped without painting over them, so the screen changes only if the
    // background is drawn below.
    free_primitives(g);
    std::free(g);
    g = next;
  }
  // With the cursor null, record discards new points even if an image was open.
  l.head = l.cursor = nullptr;
  if (with_background) ZorDrawBackground();
}
