/*
 * Implements the Win32 GDI calls on rasters held in memory. Handles are keys into one object table
 * in state(), and the entry points take its mutex before they look anything up; the drawing
 * helpers take no lock and count on their caller holding it. A drawing call usually finds its
 * context, maps its points to device pixels, asks target_of for the raster and paints through a
 * Painter, which carries the bounds that may be touched. While a path is open, the line and curve
 * calls record their points instead of painting. Contexts share ownership of the objects selected
 * into them, so erasing a handle does not pull an object away from a context that still uses it.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/window.h"
#include "gdi_impl.h"
#include "screen_frames.h"

namespace plat::gdi {
namespace {

using namespace impl;

// Pixels of the segment a → b by Bresenham's walk, b itself left out when
// last is false.
template <class F>
void walk_line(POINT a, POINT b, bool last, F&& f) {
  // 64 bits, because the difference of two 32-bit coordinates can overflow 32 bits.
  int64_t x = a.x, y = a.y;
  int64_t dx = std::llabs(static_cast<int64_t>(b.x) - a.x), dy = -std::llabs(static_cast<int64_t>(b.y) - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // dy is kept negative, so err is the balance of both axes. From (0,0) to (3,1) it starts at 3 -
  // 1 = 2 and the walk visits (0,0), (1,0), (2,1), (3,1).
  int64_t err = dx + dy;
  while (true) {
    bool at_end = x == b.x && y == b.y;
    if (at_end && !last) break;
    f(static_cast<int>(x), static_cast<int>(y));
    if (at_end) break;
    // Both tests use this one value, taken before err changes, so that a single step may move
    // along x and y together.
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A segment is cut to a generous box around the raster first, so that
// far-off coordinates cost no walk of millions of pixels.
bool clip_segment(POINT& a, POINT& b, int w, int h, int margin) {
  // Liang-Barsky clipping: t0 and t1 bound the part of the segment inside the box, as fractions of
  // its length. With w = 100 and margin 3, a level line from x = -1000 to 1000 keeps t from 0.4985
  // to 0.5515, which is x = -3 to 103.
  double xa = a.x, ya = a.y, xb = b.x, yb = b.y;
  double lo_x = -margin, lo_y = -margin, hi_x = w + margin, hi_y = h + margin;
  double t0 = 0, t1 = 1, dx = xb - xa, dy = yb - ya;
  // Narrows t0..t1 by one side of the box. A negative p means the segment enters across that side,
  // a positive p that it leaves; with p = 0 it runs parallel and q alone tells whether it is
  // inside. False means that nothing is left.
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
    return true;
  };
  if (!edge(-dx, xa - lo_x) || !edge(dx, hi_x - xa) || !edge(-dy, ya - lo_y) || !edge(dy, hi_y - ya)) return false;
  // An end that needs no cut keeps its exact integer value; both ends are computed from the saved
  // originals.
  if (t0 > 0) a = POINT{static_cast<LONG>(std::lround(xa + t0 * dx)), static_cast<LONG>(std::lround(ya + t0 * dy))};
  if (t1 < 1) b = POINT{static_cast<LONG>(std::lround(xa + t1 * dx)), static_cast<LONG>(std::lround(ya + t1 * dy))};
  return true;
}

// Draws connected segments through points with the context's pen. Thin
// pens leave out the last pixel of each segment (so joints are touched
// once); wide pens paint a round brush along each segment, every pixel of
// the call once.
void stroke(Dc& dc, const std::vector<POINT>& pts) {
  if (pts.size() < 2 || !dc.pen || dc.pen->style == PS_NULL) return;
  auto raster = target_of(dc);
  if (!raster) return;
  Painter p(*raster, dc);
  const Pen& pen = *dc.pen;
  int width = std::max(1, pen.width);
  // Wider than the brush's reach of half the width, so the ends made by clipping lie out of sight.
  int margin = width + 2;
  if (width == 1) {
    // Dots and dashes run on along the whole call; gaps take the
    // background colour in the opaque mode.
    int on = pen.style == PS_DOT ? 3 : 6, off = pen.style == PS_DOT ? 3 : 2;
    bool patterned = pen.style == PS_DOT || pen.style == PS_DASH;
    // Counts the pixels walked across all segments. For a dash, phases 0 to 5 take the pen, 6 and
    // 7 are the gap, and 8 starts the next dash.
    long phase = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      POINT a = pts[i], b = pts[i + 1];
      bool cut_end = false;
      POINT b0 = b;
      if (!clip_segment(a, b, raster->width, raster->height, margin)) continue;
      // The last pixel is left to the next segment only when it is the real end; an end made by
      // clipping is no joint, so it is drawn.
      cut_end = b.x != b0.x || b.y != b0.y;
      walk_line(a, b, cut_end, [&](int x, int y) {
        if (!patterned || phase % (on + off) < on) p.plot(x, y, pen.color, dc.rop2);
        else if (dc.bk_mode == OPAQUE) p.plot(x, y, dc.bk_color, dc.rop2);
        ++phase;
      });
    }
    return;
  }
  // Brush prints overlap heavily along a line. The pixels are collected first and plotted once
  // each, since an operation such as XOR would undo itself on a second touch.
  std::vector<uint64_t> cells;
  double rad = width / 2.0;
  int reach = width / 2;
  // The offsets of a disc around the pen position. Width 2 has radius 1 and gives a plus of five
  // pixels; width 3 has radius 1.5 and gives the full 3 × 3 block.
  std::vector<std::pair<int, int>> brush;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (dx * dx + dy * dy <= rad * rad) brush.emplace_back(dx, dy);
  // Packs y into the upper and x into the lower 32 bits. The casts through uint32_t keep a
  // negative x from spilling its sign into y.
  auto key = [](int x, int y) { return (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x); };
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    POINT a = pts[i], b = pts[i + 1];
    if (!clip_segment(a, b, raster->width, raster->height, margin)) continue;
    walk_line(a, b, true, [&](int x, int y) {
      for (auto [dx, dy] : brush)
        if (p.inside(x + dx, y + dy)) cells.push_back(key(x + dx, y + dy));
    });
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first; it also puts the
  // pixels in row order.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  for (uint64_t c : cells)
    p.plot(static_cast<int32_t>(static_cast<uint32_t>(c)), static_cast<int32_t>(c >> 32), pen.color, dc.rop2);
}

// Appends a cubic curve to out as line points by halving it until the pieces are flat. A start
// point equal to the last one in out is not repeated, so consecutive spans can be appended to one
// list.
void flatten_into(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, std::vector<POINT>& out) {
  struct P {
    double x, y;
  };
  auto rec = [&](auto&& self, P a, P b, P c, P d, int depth) -> void {
    // Flat when both inner control points lie within a quarter pixel of
    // the chord (measured along the larger axis distance).
    double ux = 3 * b.x - 2 * a.x - d.x, uy = 3 * b.y - 2 * a.y - d.y;
    // u and v are three times the offsets of b and c from the points one third and two thirds
    // along the chord a to d.
    double vx = 3 * c.x - a.x - 2 * d.x, vy = 3 * c.y - a.y - 2 * d.y;
    double flat = std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy);
    // The limit works out at 1 for the squared sum. With a = (0,0), b = (3,1), c = (6,0), d =
    // (9,0), uy is 3, the sum 9, and the curve is split. The depth limit ends the recursion in any
    // case.
    if (depth >= 16 || flat <= 16 * 0.25 * 0.25) {
      POINT q{static_cast<LONG>(std::lround(d.x)), static_cast<LONG>(std::lround(d.y))};
      if (out.empty() || out.back().x != q.x || out.back().y != q.y) out.push_back(q);
      return;
    }
    // De Casteljau's construction: the midpoints yield the control points of both halves, which
    // meet at m on the curve.
    P ab{(a.x + b.x) / 2, (a.y + b.y) / 2}, bc{(b.x + c.x) / 2, (b.y + c.y) / 2}, cd{(c.x + d.x) / 2, (c.y + d.y) / 2};
    P abc{(ab.x + bc.x) / 2, (ab.y + bc.y) / 2}, bcd{(bc.x + cd.x) / 2, (bc.y + cd.y) / 2};
    P m{(abc.x + bcd.x) / 2, (abc.y + bcd.y) / 2};
    self(self, a, ab, abc, m, depth + 1);
    self(self, m, bcd, cd, d, depth + 1);
  };
  if (out.empty() || out.back().x != p0.x || out.back().y != p0.y) out.push_back(p0);
  rec(rec, P{double(p0.x), double(p0.y)}, P{double(p1.x), double(p1.y)}, P{double(p2.x), double(p2.y)},
      P{double(p3.x), double(p3.y)}, 0);
  // The end point is always the span's own, even when rounding merged it.
  if (out.back().x != p3.x || out.back().y != p3.y) out.push_back(p3);
}

// Gives a new context its pen, brush and font. make_stock comes first because the lookups need the
// stock objects in the table. Pointer and handle are set as pairs: drawing uses the pointer, while
// SelectObject and GetCurrentObject hand out the handle.
void select_defaults(Dc& dc) {
  make_stock();
  dc.pen = get<Pen>(stock_handle(BLACK_PEN), Kind::Pen);
  dc.pen_handle = stock_handle(BLACK_PEN);
  dc.brush = get<Brush>(stock_handle(WHITE_BRUSH), Kind::Brush);
  dc.brush_handle = stock_handle(WHITE_BRUSH);
  dc.font = get<Font>(stock_handle(SYSTEM_FONT), Kind::Font);
  dc.font_handle = stock_handle(SYSTEM_FONT);
}

// Paints a rectangle in device pixels, right and bottom edge excluded, asking color for each pixel
// that lies within the painter's bounds.
void fill_rows(Dc& dc, RECT r, const std::function<COLORREF(int, int)>& color) {
  auto raster = target_of(dc);
  if (!raster) return;
  Painter p(*raster, dc);
  int l = std::max<int>(r.left, p.x0), t = std::max<int>(r.top, p.y0);
  int rr = std::min<int>(r.right, p.x1), b = std::min<int>(r.bottom, p.y1);
  for (int y = t; y < b; ++y)
    for (int x = l; x < rr; ++x) p.put(x, y, color(x, y));
}

Image image_of(const Raster* r) {
  Image img;
  if (!r) return img;
  img.width = r->width;
  img.height = r->height;
  // The pixels are copied, so the image stays usable after the lock is released.
  img.pixels = r->px;
  return img;
}

}  // namespace

std::vector<POINT> flatten_bezier(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3) {
  std::vector<POINT> out;
  flatten_into(p0, p1, p2, p3, out);
  return out;
}

// A window's picture is its own pixels with its visible children over
// them, as the screen shows it.
Image window_image(HWND hwnd) { return plat::screen::client_picture(hwnd); }

Image bitmap_image(HBITMAP bitmap) {
  std::lock_guard lk(state().mutex);
  auto b = get<Bitmap>(bitmap, Kind::Bitmap);
  return image_of(b ? b->raster.get() : nullptr);
}

bool write_window_png(HWND hwnd, const std::filesystem::path& path, std::string* error) {
  Image img = window_image(hwnd);
  if (img.width < 1) {
    if (error) *error = "the window has no picture";
    return false;
  }
  return write_png(img, path, error);
}

// The lock is held only while bitmap_image copies the pixels, not while the file is written.
bool write_bitmap_png(HBITMAP bitmap, const std::filesystem::path& path, std::string* error) {
  Image img = bitmap_image(bitmap);
  if (img.width < 1) {
    if (error) *error = "no such bitmap";
    return false;
  }
  return write_png(img, path, error);
}

}  // namespace plat::gdi

using namespace plat::gdi;
using namespace plat::gdi::impl;

HDC GetDC(HWND hwnd) {
  std::lock_guard lk(state().mutex);
  auto dc = std::make_shared<Dc>();
  if (hwnd) {
    // A null handle asks for the screen, but a handle that is no window is an error.
    if (!IsWindow(hwnd)) return nullptr;
    dc->window = hwnd;
  } else {
    dc->screen = true;
  }
  select_defaults(*dc);
  return static_cast<HDC>(add_object(dc));
}

HWND WindowFromDC(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->window : nullptr;
}

int ReleaseDC(HWND, HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  // Memory contexts are refused here and have to go through DeleteDC, which also removes their
  // first bitmap.
  if (!dc || dc->memory) return 0;
  state().objects.erase(reinterpret_cast<uintptr_t>(hdc));
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  std::lock_guard lk(state().mutex);
  // The given context is only checked for validity; none of its settings are taken over.
  if (hdc && !get_dc(hdc)) return nullptr;
  auto dc = std::make_shared<Dc>();
  dc->memory = true;
  select_defaults(*dc);
  // The context's first bitmap: 1 × 1, kept until the context goes.
  auto bm = std::make_shared<Bitmap>();
  bm->raster = std::make_shared<Raster>(1, 1);
  // Marked as stock so that DeleteObject leaves it in place; DeleteDC removes it through
  // own_bitmap.
  bm->stock = true;
  dc->bitmap = bm;
  dc->bitmap_handle = dc->own_bitmap = add_object(bm);
  return static_cast<HDC>(add_object(dc));
}

BOOL DeleteDC(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  // Its own first bitmap goes with it.
  if (dc->own_bitmap) state().objects.erase(reinterpret_cast<uintptr_t>(dc->own_bitmap));
  // This drops the table's reference only. Objects selected into the context keep their own table
  // entries.
  state().objects.erase(reinterpret_cast<uintptr_t>(hdc));
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  std::lock_guard lk(state().mutex);
  if (hdc && !get_dc(hdc)) return nullptr;
  // The product is formed in 64 bits: 65536 × 65536 would overflow an int before it could be
  // compared with the limit.
  if (width < 1 || height < 1 || int64_t{width} * height > kMaxPixels) return nullptr;
  auto bm = std::make_shared<Bitmap>();
  bm->raster = std::make_shared<Raster>(width, height);
  return static_cast<HBITMAP>(add_object(bm));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  std::lock_guard lk(state().mutex);
  auto p = std::make_shared<Pen>();
  // Styles other than dot, dash and null are drawn as solid. A width of 0 is stored as it is, and
  // stroke raises it to one pixel.
  p->style = (style == PS_DOT || style == PS_DASH || style == PS_NULL) ? style : PS_SOLID;
  p->width = std::max(0, width);
  p->color = color & 0x00FFFFFF;
  return static_cast<HPEN>(add_object(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  std::lock_guard lk(state().mutex);
  auto b = std::make_shared<Brush>();
  b->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(add_object(b));
}

HGDIOBJ GetStockObject(int index) {
  std::lock_guard lk(state().mutex);
  make_stock();
  // Stock objects sit in the table at 0x100 plus their index, so an index without an object gives
  // null.
  return state().objects.count(0x100 + static_cast<uintptr_t>(index)) ? stock_handle(index) : nullptr;
}

// Puts an object into the slot that its kind selects and returns the handle that was there, which
// the caller can select again to restore the context. The kind tag is what makes the static casts
// below valid.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return nullptr;
  auto it = state().objects.find(reinterpret_cast<uintptr_t>(object));
  if (it == state().objects.end()) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (it->second->kind) {
    case Kind::Pen:
      previous = dc->pen_handle;
      dc->pen = std::static_pointer_cast<Pen>(it->second);
      dc->pen_handle = object;
      return previous;
    case Kind::Brush:
      previous = dc->brush_handle;
      dc->brush = std::static_pointer_cast<Brush>(it->second);
      dc->brush_handle = object;
      return previous;
    case Kind::Bitmap:
      // Only a memory context draws on a bitmap of its own; for windows and the screen the
      // selection fails.
      if (!dc->memory) return nullptr;
      previous = dc->bitmap_handle;
      dc->bitmap = std::static_pointer_cast<Bitmap>(it->second);
      dc->bitmap_handle = object;
      return previous;
    case Kind::Font:
      previous = dc->font_handle;
      dc->font = std::static_pointer_cast<Font>(it->second);
      dc->font_handle = object;
      return previous;
    case Kind::Region:
      // The rectangle is copied, so the region may be changed or deleted afterwards. The result is
      // a region code and not a previous handle.
      dc->clip = std::static_pointer_cast<Region>(it->second)->rect;
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SIMPLEREGION));
    case Kind::Dc:
      return nullptr;
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return nullptr;
  if (kind == OBJ_PEN) return dc->pen_handle;
  if (kind == OBJ_BRUSH) return dc->brush_handle;
  if (kind == OBJ_BITMAP) return dc->bitmap_handle;
  if (kind == OBJ_FONT) return dc->font_handle;
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard lk(state().mutex);
  auto it = state().objects.find(reinterpret_cast<uintptr_t>(object));
  // Contexts need ReleaseDC or DeleteDC instead.
  if (it == state().objects.end() || it->second->kind == Kind::Dc) return FALSE;
  // Reports success but keeps the object, because stock objects are shared by all contexts.
  if (it->second->stock) return TRUE;
  // A context that has the object selected still holds a shared pointer and goes on drawing with
  // it.
  state().objects.erase(it);
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  std::lock_guard lk(state().mutex);
  if (auto f = get<Font>(object, Kind::Font)) {
    // A null buffer asks for the size needed; a buffer that is too small gets 0 and is not
    // written.
    if (!out) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    LOGFONTA lf{};
    lf.lfHeight = f->height;
    lf.lfWeight = f->weight;
    lf.lfItalic = f->italic;
    lf.lfUnderline = f->underline;
    // One byte less than the field is copied, so the zeroed structure keeps a terminator after a
    // long name.
    f->face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    *static_cast<LOGFONTA*>(out) = lf;
    return sizeof(LOGFONTA);
  }
  auto bm = get<Bitmap>(object, Kind::Bitmap);
  if (!bm) return 0;
  if (!out) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  // Describes the raster as one plane of 32 bits, thus 4 bytes per pixel in each row. The pixel
  // pointer is null, so callers get the dimensions but no access to the data.
  BITMAP b{0, bm->raster->width, bm->raster->height, bm->raster->width * 4, 1, 32, nullptr};
  *static_cast<BITMAP*>(out) = b;
  return sizeof(BITMAP);
}

int SetROP2(HDC hdc, int mode) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  // 0 is the failure result, as no raster operation has that value.
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = dc->rop2;
  dc->rop2 = mode;
  return old;
}

int GetROP2(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->rop2 : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bk_color;
  // Only the three colour bytes are kept, so a stored colour can never equal CLR_INVALID.
  dc->bk_color = color & 0x00FFFFFF;
  return old;
}

COLORREF GetBkColor(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->bk_color : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->bk_mode;
  dc->bk_mode = mode;
  return old;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->cur;
  // The position is kept in logical units and mapped when a line is drawn, so a change of mapping
  // in between affects where that line starts.
  dc->cur = POINT{x, y};
  if (dc->path_open) dc->path.push_back({dc->cur, PT_MOVETO});
  return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  std::lock_guard lk(state().mutex);
  auto r = std::make_shared<Region>();
  // The corners are put in order, so they may be given in any order and the width and height are
  // never negative.
  r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return static_cast<HRGN>(add_object(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int SelectClipRgn(HDC hdc, HRGN region) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return ERROR_REGION;
  // A null region removes the clip altogether, whereas an empty region hides everything.
  if (!region) {
    dc->clip.reset();
    return SIMPLEREGION;
  }
  auto r = get<Region>(region, Kind::Region);
  if (!r) return ERROR_REGION;
  dc->clip = r->rect;
  return r->rect.right > r->rect.left && r->rect.bottom > r->rect.top ? SIMPLEREGION : NULLREGION;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return ERROR_REGION;
  RECT r{left, top, right, bottom};
  if (dc->clip)
    r = RECT{std::max(r.left, dc->clip->left), std::max(r.top, dc->clip->top), std::min(r.right, dc->clip->right),
             std::min(r.bottom, dc->clip->bottom)};
  // The clip can only shrink here. Ranges that do not meet give left beyond right, such as 0..10
  // cut with 20..30 giving 20..10, which is reported as NULLREGION.
  dc->clip = r;
  return r.right > r.left && r.bottom > r.top ? SIMPLEREGION : NULLREGION;
}

BOOL LineTo(HDC hdc, int x, int y) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  POINT to{x, y};
  if (dc->path_open) {
    dc->path.push_back({to, PT_LINETO});
  } else {
    // A thin pen leaves out the end pixel, which the next LineTo draws as its start, so a chain of
    // calls touches each joint once.
    stroke(*dc, {to_device(*dc, dc->cur), to_device(*dc, to)});
  }
  dc->cur = to;
  return TRUE;
}

// Draws from its own points alone and neither reads nor moves the current position.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->path_open) {
    dc->path.push_back({points[0], PT_MOVETO});
    for (int i = 1; i < count; ++i) dc->path.push_back({points[i], PT_LINETO});
    return TRUE;
  }
  stroke(*dc, to_device(*dc, points, static_cast<size_t>(count)));
  return TRUE;
}

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  // One start point and three more for each span: 4 and 7 points are valid, 6 are not. count is
  // unsigned, so 0 must be turned away before 1 is subtracted.
  if (!dc || !points || count < 1 || (count - 1) % 3 != 0) return FALSE;
  if (dc->path_open) {
    dc->path.push_back({points[0], PT_MOVETO});
    for (DWORD i = 1; i < count; ++i) dc->path.push_back({points[i], PT_BEZIERTO});
    return TRUE;
  }
  if (count == 1) return TRUE;
  std::vector<POINT> dev = to_device(*dc, points, count);
  std::vector<POINT> line;
  // Each span starts at the last point of the one before, hence the step of 3 over groups of 4.
  for (DWORD i = 0; i + 3 < count; i += 3) flatten_into(dev[i], dev[i + 1], dev[i + 2], dev[i + 3], line);
  // A curve that shrinks to one pixel yields one point, and stroke ignores fewer than two;
  // doubled, it still makes a dab with a wide pen.
  if (line.size() == 1) line.push_back(line[0]);
  stroke(*dc, line);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  POINT lt = to_device(*dc, POINT{left, top}), rb = to_device(*dc, POINT{right, bottom});
  left = lt.x, top = lt.y, right = rb.x, bottom = rb.y;
  // Put in order after the mapping, because a negative extent can turn the corners round.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  auto raster = target_of(*dc);
  if (!raster) return TRUE;
  Painter p(*raster, *dc);
  bool outline = dc->pen && dc->pen->style != PS_NULL;
  // Without a pen the inside reaches one pixel less to the right and below.
  int il = outline ? left + 1 : left, it = outline ? top + 1 : top;
  // Device corners 0 and 10 with a pen give a border at 0 and 9 and an inside of 1 to 8; without a
  // pen the inside is 0 to 8.
  int ir = outline ? right - 1 : right - 1, ib = outline ? bottom - 1 : bottom - 1;
  if (dc->brush && !dc->brush->null)
    for (int y = std::max(it, p.y0); y < std::min(ib, p.y1); ++y)
      for (int x = std::max(il, p.x0); x < std::min(ir, p.x1); ++x) p.plot(x, y, dc->brush->color, dc->rop2);
  if (outline && right - left >= 1 && bottom - top >= 1) {
    // The border of left..right − 1 × top..bottom − 1, each pixel once.
    int r = right - 1, b = bottom - 1;
    auto edge = [&](int x, int y) { p.plot(x, y, dc->pen->color, dc->rop2); };
    for (int x = left; x <= r; ++x) edge(x, top);
    if (b > top)
      for (int x = left; x <= r; ++x) edge(x, b);
    // The corners belong to the rows already drawn, and a rectangle one pixel wide has a single
    // side. Skipping both repeats matters for operations such as XOR.
    for (int y = top + 1; y < b; ++y) {
      edge(left, y);
      if (r > left) edge(r, y);
    }
  }
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  auto b = get<Brush>(brush, Kind::Brush);
  if (!dc || !rect || !b) return 0;
  // Painting with the null brush succeeds and changes nothing.
  if (b->null) return 1;
  // One colour: the rows filled whole (the screen fills large areas often).
  auto raster = target_of(*dc);
  if (!raster) return 1;
  Painter p(*raster, *dc);
  const int l = std::max<int>(rect->left, p.x0), t = std::max<int>(rect->top, p.y0);
  const int r = std::min<int>(rect->right, p.x1), bottom = std::min<int>(rect->bottom, p.y1);
  const COLORREF c = b->color & 0x00FFFFFF;
  // Writes straight into the raster, so the context's raster operation plays no part. The test l <
  // r keeps an empty span from giving fill_n a negative count or an index outside the row.
  for (int y = t; y < bottom && l < r; ++y) std::fill_n(&raster->px[static_cast<size_t>(y) * raster->width + l], r - l, c);
  return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return CLR_INVALID;
  auto raster = target_of(*dc);
  if (!raster) return CLR_INVALID;
  Painter p(*raster, *dc);
  // A pixel outside the painter's bounds is not set, and the result tells the caller so.
  if (!p.inside(x, y)) return CLR_INVALID;
  p.put(x, y, color);
  return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return CLR_INVALID;
  auto raster = target_of(*dc);
  // Reading is limited by the raster's edges only; the clip does not matter here.
  if (!raster || x < 0 || y < 0 || x >= raster->width || y >= raster->height) return CLR_INVALID;
  return raster->px[static_cast<size_t>(y) * raster->width + x];
}

BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG count, void* meshes, ULONG mesh_count, ULONG mode) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !vertices || !meshes || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) return FALSE;
  auto* rects = static_cast<GRADIENT_RECT*>(meshes);
  for (ULONG m = 0; m < mesh_count; ++m) {
    // Checked mesh by mesh, so rectangles before a bad index have already been painted when FALSE
    // is returned.
    if (rects[m].UpperLeft >= count || rects[m].LowerRight >= count) return FALSE;
    TRIVERTEX a = vertices[rects[m].UpperLeft], b = vertices[rects[m].LowerRight];
    if (a.x > b.x) std::swap(a.x, b.x);
    if (a.y > b.y) std::swap(a.y, b.y);
    bool vertical = mode == GRADIENT_FILL_RECT_V;
    int from = vertical ? a.y : a.x, span = vertical ? b.y - a.y : b.x - a.x;
    // The first row (column) has the first colour, the last the second.
    auto channel = [&](COLOR16 c0, COLOR16 c1, int pos) {
      // Dividing by span - 1 makes the last row reach the second colour exactly, and the minimum
      // of 1 avoids a division by zero. From 0 to 0xFF00 over 11 rows, row 5 gets 255 * 5 / 10 =
      // 127.
      int steps = std::max(1, span - 1);
      int v = (c0 >> 8) + ((c1 >> 8) - (c0 >> 8)) * std::clamp(pos - from, 0, steps) / steps;
      return static_cast<unsigned>(v);
    };
    RECT r{a.x, a.y, b.x, b.y};
    fill_rows(*dc, r, [&](int x, int y) {
      int pos = vertical ? y : x;
      return RGB(channel(a.Red, b.Red, pos), channel(a.Green, b.Green, pos), channel(a.Blue, b.Blue, pos));
    });
  }
  return TRUE;
}

// Combines a block of pixels with the destination at a scale of 1:1. The operation comes from rop
// alone and not from the context's drawing mode. Only the four source operations look at src, so
// it may be null for the others.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
  std::lock_guard lk(state().mutex);
  auto d = get_dc(dest);
  if (!d) return FALSE;
  auto dr = target_of(*d);
  bool needs_source = rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT;
  std::shared_ptr<Raster> sr;
  if (needs_source) {
    auto s = get_dc(src);
    if (!s) return FALSE;
    sr = target_of(*s);
    if (!sr) return TRUE;
    // A copy of the source keeps overlapping blits within one raster right.
    sr = std::make_shared<Raster>(*sr);
  }
  if (!dr) return TRUE;
  Painter p(*dr, *d);
  // PATCOPY paints black when the context has no brush or the null brush.
  COLORREF brush = d->brush && !d->brush->null ? d->brush->color : 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      int tx = x + i, ty = y + j;
      if (!p.inside(tx, ty)) continue;
      COLORREF& dp = dr->px[static_cast<size_t>(ty) * dr->width + tx];
      COLORREF sp = 0;
      if (needs_source) {
        int sx = src_x + i, sy = src_y + j;
        // Destination pixels whose source lies outside its raster keep their value.
        if (sx < 0 || sy < 0 || sx >= sr->width || sy >= sr->height) continue;
        sp = sr->px[static_cast<size_t>(sy) * sr->width + sx];
      }
      switch (rop) {
        case SRCCOPY: dp = sp; break;
        case SRCPAINT: dp |= sp; break;
        case SRCAND: dp &= sp; break;
        case SRCINVERT: dp ^= sp; break;
        // The mask keeps the unused top byte at zero, as in the other stored colours.
        case DSTINVERT: dp = ~dp & 0x00FFFFFF; break;
        case PATCOPY: dp = brush; break;
        case BLACKNESS: dp = 0; break;
        case WHITENESS: dp = 0x00FFFFFF; break;
        default: return FALSE;
      }
    }
  }
  return TRUE;
}

// Starts recording and discards an earlier path. path_open makes the drawing calls record;
// path_done, set by EndPath, is what FlattenPath and GetPath require, so neither works during
// recording.
BOOL BeginPath(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  dc->path.clear();
  dc->path_open = true;
  dc->path_done = false;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !dc->path_open) return FALSE;
  dc->path_open = false;
  dc->path_done = true;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  dc->path.clear();
  dc->path_open = dc->path_done = false;
  return TRUE;
}

BOOL FlattenPath(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !dc->path_done) return FALSE;
  std::vector<PathPoint> flat;
  for (size_t i = 0; i < dc->path.size(); ++i) {
    const PathPoint& pp = dc->path[i];
    // A curve takes three entries, and its start is the entry before them, hence i > 0.
    if (pp.type == PT_BEZIERTO && i + 2 < dc->path.size() && i > 0) {
      std::vector<POINT> line;
      flatten_into(dc->path[i - 1].pt, pp.pt, dc->path[i + 1].pt, dc->path[i + 2].pt, line);
      // Begins at 1, because the start point is already in flat as the end of the previous entry.
      for (size_t k = 1; k < line.size(); ++k) flat.push_back({line[k], PT_LINETO});
      // Together with the loop's own step this passes all three entries of the curve.
      i += 2;
    } else {
      flat.push_back(pp);
    }
  }
  dc->path = std::move(flat);
  return TRUE;
}

int GetPath(HDC hdc, POINT* points, BYTE* types, int count) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !dc->path_done) return -1;
  int n = static_cast<int>(dc->path.size());
  // A count of 0 asks how many points there are, so that the caller can size both arrays. A count
  // that is too small fails without writing anything.
  if (count == 0) return n;
  if (count < n || !points || !types) return -1;
  for (int i = 0; i < n; ++i) {
    points[i] = dc->path[i].pt;
    types[i] = dc->path[i].type;
  }
  return n;
}

// ---- Filled figures, mapping modes, DIBs ----------------------------------------

namespace {

// Fills the pixels whose centres lie inside the polygons under the fill
// mode: row y takes the crossings of the edges that span it (top end
// included, bottom end left out) and fills x from the first crossing up to
// the last pixel before the next, so that adjoining figures share no pixel.
// The edges are taken in order of their tops and each row looks only at the
// edges spanning it, so a figure of thousands of edges costs its edges and
// its rows, not their product.
void fill_polygons(Dc& dc, const std::vector<std::vector<DPoint>>& polygons, COLORREF colour) {
  auto raster = target_of(dc);
  if (!raster) return;
  Painter p(*raster, dc);
  // These start values stay reversed when there are no points, which the test below uses to return
  // early.
  double lo = 1e300, hi = -1e300;
  for (const auto& poly : polygons)
    for (const DPoint& q : poly) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
  if (lo > hi) return;
  // Only whole rows between the topmost and lowest point can be hit, cut to the painter's rows.
  int y_from = std::max(p.y0, static_cast<int>(std::ceil(lo))), y_to = std::min(p.y1 - 1, static_cast<int>(std::floor(hi)));
  if (y_from > y_to) return;
  struct Edge {
    DPoint a, b;
    double top, bottom;
    int dir;
  };
  std::vector<Edge> edges;
  for (const auto& poly : polygons) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const DPoint& a = poly[i];
      // The modulo joins the last point to the first, so polygons need not be closed by the
      // caller.
      const DPoint& b = poly[(i + 1) % poly.size()];
      // A level edge has no single crossing with a row and would divide by zero below.
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const double top = down ? a.y : b.y, bottom = down ? b.y : a.y;
      if (bottom <= y_from || top > y_to) continue;
      edges.push_back({a, b, top, bottom, down ? 1 : -1});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& u, const Edge& v) { return u.top < v.top; });
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> xs;
  std::vector<const Edge*> active;
  size_t next = 0;
  for (int y = y_from; y <= y_to; ++y) {
    while (next < edges.size() && edges[next].top <= y) active.push_back(&edges[next++]);
    // The bottom end is excluded, so at a corner where one edge ends and the next begins the row
    // counts one crossing and not two.
    std::erase_if(active, [y](const Edge* e) { return y >= e->bottom; });
    xs.clear();
    for (const Edge* e : active) xs.push_back({e->a.x + (y - e->a.y) * (e->b.x - e->a.x) / (e->b.y - e->a.y), e->dir});
    std::sort(xs.begin(), xs.end(), [](const Crossing& u, const Crossing& v) { return u.x < v.x; });
    int winding = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      // For two nested squares drawn in the same direction the inner one has winding 2: it is
      // filled under WINDING, while ALTERNATE sees an even count and leaves a hole.
      winding += dc.fill_mode == WINDING ? xs[k].dir : 1;
      bool inside = dc.fill_mode == WINDING ? winding != 0 : (winding & 1) != 0;
      if (!inside) continue;
      // Both ends are rounded up: crossings at 2.0 and 5.0 fill pixels 2, 3 and 4, and a neighbour
      // that starts at 5.0 takes pixel 5.
      int from = std::max(p.x0, static_cast<int>(std::ceil(xs[k].x)));
      int to = std::min(p.x1, static_cast<int>(std::ceil(xs[k + 1].x)));
      for (int x = from; x < to; ++x) p.plot(x, y, colour, dc.rop2);
    }
  }
}

// Brush inside, then every outline closed with the pen (device points).
void draw_figures(Dc& dc, const std::vector<std::vector<DPoint>>& polygons) {
  if (dc.brush && !dc.brush->null) fill_polygons(dc, polygons, dc.brush->color);
  for (const auto& poly : polygons) {
    if (poly.size() < 2) continue;
    std::vector<POINT> outline;
    for (const DPoint& q : poly) outline.push_back(POINT{round_coordinate(q.x), round_coordinate(q.y)});
    // Going back to the start draws the closing edge, and its omitted last pixel is the one the
    // first edge began with.
    outline.push_back(outline.front());
    stroke(dc, outline);
  }
}

std::vector<DPoint> device_polygon(const Dc& dc, const POINT* points, int count) {
  std::vector<DPoint> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    DPoint d = to_device_exact(dc, points[i]);
    // Rounded to whole pixels so that the fill has the same corners as the outline. The points
    // stay doubles because fill_polygons computes with them.
    out.push_back(DPoint{std::round(d.x), std::round(d.y)});
  }
  return out;
}

}  // namespace

int SetPolyFillMode(HDC hdc, int mode) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->fill_mode;
  dc->fill_mode = mode;
  return old;
}

int GetPolyFillMode(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->fill_mode : 0;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  // Takes no lock of its own and leaves that, with the checks, to PolyPolygon.
  return PolyPolygon(hdc, points, &count, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !points || !counts || polygons < 1) return FALSE;
  std::vector<std::vector<DPoint>> figures;
  const POINT* at = points;
  for (int k = 0; k < polygons; ++k) {
    // All counts are checked before anything is drawn, so a bad one leaves the raster unchanged.
    if (counts[k] < 2) return FALSE;
    figures.push_back(device_polygon(*dc, at, counts[k]));
    at += counts[k];
  }
  // The figures are filled in one go, so that overlapping ones can cut holes into each other under
  // the fill mode.
  draw_figures(*dc, figures);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  DPoint a = to_device_exact(*dc, POINT{left, top}), b = to_device_exact(*dc, POINT{right, bottom});
  // Right and bottom are excluded, hence the - 1: a box from 0 to 11 gives an ellipse across
  // pixels 0 to 10, with centre 5 and radius 5.
  double l = std::min(a.x, b.x), r = std::max(a.x, b.x) - 1, t = std::min(a.y, b.y), btm = std::max(a.y, b.y) - 1;
  if (r < l || btm < t) return TRUE;
  double cx = (l + r) / 2, cy = (t + btm) / 2, rx = (r - l) / 2, ry = (btm - t) / 2;
  // The number of corners grows with the size, within limits: radii of 5 and 5 give 20, and tiny
  // ellipses still get 8.
  int n = std::clamp(static_cast<int>((rx + ry) * 2), 8, 4096);
  std::vector<DPoint> poly;
  for (int i = 0; i < n; ++i) {
    double phi = 2 * M_PI * i / n;
    poly.push_back(DPoint{std::round(cx + rx * std::cos(phi)), std::round(cy + ry * std::sin(phi))});
  }
  draw_figures(*dc, {poly});
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
  int old = dc->map_mode;
  dc->map_mode = mode;
  // In MM_TEXT one unit is one pixel, so the scale is reset; the origins are kept.
  if (mode == MM_TEXT) dc->win_ext = dc->vp_ext = SIZE{1, 1};
  return old;
}

int GetMapMode(HDC hdc) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  return dc ? dc->map_mode : 0;
}

namespace {

// Shared body of the four origin and extent setters; field selects the member of the context to
// change. It takes the lock itself, so the setters do not.
template <class T, class U>
BOOL set_pair(HDC hdc, T Dc::*field, int x, int y, U* previous, bool extent) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  // Filled in before the checks, so the caller learns the current value even when the new one is
  // refused or ignored.
  if (previous) *previous = U{(*dc).*field};
  // A zero extent would leave the mapping without a usable scale; a zero origin is fine.
  if (extent && (x == 0 || y == 0)) return FALSE;
  // MM_TEXT has a fixed scale, so the call succeeds without storing anything.
  if (extent && dc->map_mode == MM_TEXT) return TRUE;
  (*dc).*field = T{x, y};
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) { return set_pair(hdc, &Dc::win_org, x, y, previous, false); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) { return set_pair(hdc, &Dc::vp_org, x, y, previous, false); }
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous) { return set_pair(hdc, &Dc::win_ext, x, y, previous, true); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous) { return set_pair(hdc, &Dc::vp_ext, x, y, previous, true); }

// Draws an uncompressed 24 or 32-bit picture, scaled, by going through the destination pixels and
// looking up the nearest source pixel for each. Enlarging thus leaves no gaps. Success returns the
// number of source rows, even when nothing was visible.
int StretchDIBits(HDC hdc, int x_dest, int y_dest, int dest_width, int dest_height, int x_src, int y_src,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  std::lock_guard lk(state().mutex);
  auto dc = get_dc(hdc);
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth < 1 || h.biHeight == 0)
    return 0;
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive counterpart.
  const int64_t width = h.biWidth, height = std::llabs(static_cast<int64_t>(h.biHeight));
  if (width * height > kMaxPixels) return 0;
  if (src_width == 0 || src_height == 0 || dest_width == 0 || dest_height == 0) return 0;
  // Rows are padded to a multiple of 4 bytes: three pixels of 24 bits take 9 bytes and a stride of
  // 12.
  const int64_t stride = ((width * h.biBitCount + 31) / 32) * 4;
  const bool bottom_up = h.biHeight > 0;
  auto raster = target_of(*dc);
  if (!raster) return static_cast<int>(std::abs(src_height));
  Painter p(*raster, *dc);
  // The destination corners in device pixels; the picture's first source
  // row goes to the destination's lower edge for bottom-up pictures.
  DPoint a = to_device_exact(*dc, POINT{x_dest, y_dest});
  DPoint b = to_device_exact(*dc, POINT{x_dest + dest_width, y_dest + dest_height});
  // Either value may be negative when the destination is mirrored; u and v still run from 0 to 1
  // across it.
  double dw = b.x - a.x, dh = b.y - a.y;
  // The two lengths are divisors below.
  if (std::fabs(dw) < 1e-9 || std::fabs(dh) < 1e-9) return 0;
  int x_from = std::max(p.x0, static_cast<int>(std::ceil(std::min(a.x, b.x))));
  int x_to = std::min(p.x1, static_cast<int>(std::ceil(std::max(a.x, b.x))));
  int y_from = std::max(p.y0, static_cast<int>(std::ceil(std::min(a.y, b.y))));
  int y_to = std::min(p.y1, static_cast<int>(std::ceil(std::max(a.y, b.y))));
  const auto* base = static_cast<const BYTE*>(bits);
  const int bytes = h.biBitCount / 8;
  for (int y = y_from; y < y_to; ++y) {
    double v = (y + 0.5 - a.y) / dh;  // 0 at the destination's top edge
    // With a two-row bottom-up picture drawn two pixels high, the top pixel has v = 0.25 and reads
    // row floor(0.75 * 2) = 1, the last one stored and the top of the picture.
    int64_t row = static_cast<int64_t>(std::floor(y_src + (bottom_up ? (1 - v) : v) * src_height));
    if (row < 0 || row >= height) continue;
    for (int x = x_from; x < x_to; ++x) {
      double u = (x + 0.5 - a.x) / dw;
      int64_t col = static_cast<int64_t>(std::floor(x_src + u * src_width));
      // Pixels that fall outside the picture leave the destination as it was.
      if (col < 0 || col >= width) continue;
      const BYTE* px = base + row * stride + col * bytes;
      // The picture stores blue first, then green and red, so the bytes are passed in reverse.
      p.put(x, y, RGB(px[2], px[1], px[0]));
    }
  }
  return static_cast<int>(std::abs(src_height));
}
