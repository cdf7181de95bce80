#pragma once
// The objects behind the device-context handles, shared by the drawing,
// text and composition sources of the layer. One recursive lock guards
// them all (state().mutex).
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace plat::gdi::impl {

// Largest raster the layer makes (pixels): a bitmap request beyond it fails
// as an out-of-memory bitmap would.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// A pixel of a window's raster that lets what lies below show through on
// the screen (group boxes); drawing never makes it, as colours are masked.
constexpr COLORREF kTransparent = 0x01000000;

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> px;
  Raster(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
};

enum class Kind { Pen, Brush, Bitmap, Region, Dc, Font };

struct Object {
  Kind kind;
  bool stock = false;
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
};

struct Pen : Object {
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
  Pen() : Object(Kind::Pen) {}
};

struct Brush : Object {
  bool null = false;
  COLORREF color = 0;
  Brush() : Object(Kind::Brush) {}
};

struct Bitmap : Object {
  std::shared_ptr<Raster> raster;
  Bitmap() : Object(Kind::Bitmap) {}
};

struct Region : Object {
  RECT rect{0, 0, 0, 0};
  Region() : Object(Kind::Region) {}
};

// A logical font: what CreateFont asked for; the text source finds the
// face and size that draw it.
struct Font : Object {
  int height = 0;  // < 0 character height, > 0 cell height, 0 the default
  int weight = 400;
  bool italic = false;
  bool underline = false;
  std::string face;
  Font() : Object(Kind::Font) {}
};

struct PathPoint {
  POINT pt;
  BYTE type;
};

struct Dc : Object {
  HWND window = nullptr;
  bool memory = false;
  bool screen = false;  // GetDC(null): draws nowhere
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Font> font;
  HGDIOBJ font_handle = nullptr;
  COLORREF text_color = 0;
  UINT text_align = 0;
  int stretch_mode = 3;
  HGDIOBJ pen_handle = nullptr;
  HGDIOBJ brush_handle = nullptr;
  HGDIOBJ bitmap_handle = nullptr;
  HGDIOBJ own_bitmap = nullptr;
  int rop2 = R2_COPYPEN;
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  POINT cur{0, 0};
  std::optional<RECT> clip;
  bool path_open = false;
  bool path_done = false;
  std::vector<PathPoint> path;
  int fill_mode = ALTERNATE;
  int map_mode = MM_TEXT;
  POINT win_org{0, 0}, vp_org{0, 0};
  SIZE win_ext{1, 1}, vp_ext{1, 1};
  Dc() : Object(Kind::Dc) {}
};

struct State {
  std::recursive_mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  std::unordered_map<HWND, std::shared_ptr<Raster>> surfaces;
  uintptr_t next = 0x20000;
};

inline State& state() {
  static State* s = new State;  // never destroyed: threads may draw at exit
  return *s;
}

inline HGDIOBJ add_object(std::shared_ptr<Object> o) {
  State& s = state();
  uintptr_t h = s.next++;
  s.objects[h] = std::move(o);
  return reinterpret_cast<HGDIOBJ>(h);
}

template <class T>
inline std::shared_ptr<T> get(HGDIOBJ h, Kind kind) {
  State& s = state();
  auto it = s.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == s.objects.end() || it->second->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(it->second);
}

inline std::shared_ptr<Dc> get_dc(HDC hdc) { return get<Dc>(hdc, Kind::Dc); }

struct DPoint {
  double x, y;
};

// Logical coordinates to device pixels (exact, before rounding).
inline DPoint to_device_exact(const Dc& dc, POINT p) {
  if (dc.map_mode == MM_TEXT)
    return DPoint{double(p.x) - dc.win_org.x + dc.vp_org.x, double(p.y) - dc.win_org.y + dc.vp_org.y};
  return DPoint{(double(p.x) - dc.win_org.x) * dc.vp_ext.cx / dc.win_ext.cx + dc.vp_org.x,
                (double(p.y) - dc.win_org.y) * dc.vp_ext.cy / dc.win_ext.cy + dc.vp_org.y};
}

inline LONG round_coordinate(double v) { return static_cast<LONG>(std::lround(std::clamp(v, -1e9, 1e9))); }

inline POINT to_device(const Dc& dc, POINT p) {
  if (dc.map_mode == MM_TEXT && dc.win_org.x == dc.vp_org.x && dc.win_org.y == dc.vp_org.y) return p;
  DPoint d = to_device_exact(dc, p);
  return POINT{round_coordinate(d.x), round_coordinate(d.y)};
}

inline std::vector<POINT> to_device(const Dc& dc, const POINT* points, size_t count) {
  std::vector<POINT> out(points, points + count);
  for (POINT& p : out) p = to_device(dc, p);
  return out;
}

// Stock objects are made once, at fixed handles 0x100 + index.
inline void make_stock() {
  State& s = state();
  if (s.objects.count(0x100)) return;
  auto brush = [&](int index, bool null, COLORREF c) {
    auto b = std::make_shared<Brush>();
    b->null = null;
    b->color = c;
    b->stock = true;
    s.objects[0x100 + index] = b;
  };
  auto pen = [&](int index, int style, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    p->stock = true;
    s.objects[0x100 + index] = p;
  };
  brush(WHITE_BRUSH, false, RGB(255, 255, 255));
  brush(1, false, RGB(192, 192, 192));
  brush(2, false, RGB(128, 128, 128));
  brush(3, false, RGB(64, 64, 64));
  brush(BLACK_BRUSH, false, RGB(0, 0, 0));
  brush(NULL_BRUSH, true, 0);
  pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
  pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
  pen(NULL_PEN, PS_NULL, 0);
  // The fonts of windows and dialogs: DejaVu Sans, 11-pixel characters
  // (a 13-pixel line), close to the dialog font the templates were laid
  // out for; the fixed ones in DejaVu Sans Mono.
  auto font = [&](int index, const char* face) {
    auto f = std::make_shared<Font>();
    f->height = -11;
    f->face = face;
    f->stock = true;
    s.objects[0x100 + index] = f;
  };
  font(OEM_FIXED_FONT, "DejaVu Sans Mono");
  font(ANSI_FIXED_FONT, "DejaVu Sans Mono");
  font(ANSI_VAR_FONT, "DejaVu Sans");
  font(SYSTEM_FONT, "DejaVu Sans");
  font(SYSTEM_FIXED_FONT, "DejaVu Sans Mono");
  font(DEFAULT_GUI_FONT, "DejaVu Sans");
}

inline HGDIOBJ stock_handle(int index) { return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x100 + index)); }

// The raster a context draws into right now: a window's surface follows
// the window's client size (pixels kept where the sizes overlap).
inline std::shared_ptr<Raster> surface_of(HWND hwnd) {
  RECT r;
  State& s = state();
  if (!GetClientRect(hwnd, &r)) {
    s.surfaces.erase(hwnd);
    return nullptr;
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  auto& surface = s.surfaces[hwnd];
  if (w < 1 || h < 1) {
    surface.reset();
    return nullptr;
  }
  if (!surface || surface->width != w || surface->height != h) {
    auto fresh = std::make_shared<Raster>(w, h);
    if (surface) {
      for (int y = 0; y < std::min(h, surface->height); ++y)
        for (int x = 0; x < std::min(w, surface->width); ++x)
          fresh->px[static_cast<size_t>(y) * w + x] = surface->px[static_cast<size_t>(y) * surface->width + x];
    }
    surface = fresh;
  }
  return surface;
}

inline std::shared_ptr<Raster> target_of(Dc& dc) {
  if (dc.screen) return nullptr;
  if (dc.memory) return dc.bitmap ? dc.bitmap->raster : nullptr;
  // What is drawn on a window shows on the screen at its next picture.
  plat::screen::changed();
  return surface_of(dc.window);
}

inline COLORREF mix(int rop2, COLORREF pen, COLORREF dst) {
  unsigned f = static_cast<unsigned>(rop2 - 1) & 15;
  uint32_t r = 0;
  if (f & 1) r |= ~pen & ~dst;
  if (f & 2) r |= ~pen & dst;
  if (f & 4) r |= pen & ~dst;
  if (f & 8) r |= pen & dst;
  return r & 0x00FFFFFF;
}

// Drawing into one raster through one context's clipping and mix mode.
struct Painter {
  Raster& r;
  const Dc& dc;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // writable box, exclusive right/bottom
  Painter(Raster& raster, const Dc& d) : r(raster), dc(d) {
    x1 = r.width;
    y1 = r.height;
    if (dc.clip) {
      x0 = std::max(x0, static_cast<int>(dc.clip->left));
      y0 = std::max(y0, static_cast<int>(dc.clip->top));
      x1 = std::min(x1, static_cast<int>(dc.clip->right));
      y1 = std::min(y1, static_cast<int>(dc.clip->bottom));
    }
  }
  bool inside(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  void plot(int x, int y, COLORREF c, int rop) {
    if (!inside(x, y)) return;
    COLORREF& d = r.px[static_cast<size_t>(y) * r.width + x];
    d = mix(rop, c & 0x00FFFFFF, d);
  }
  void put(int x, int y, COLORREF c) {
    if (inside(x, y)) r.px[static_cast<size_t>(y) * r.width + x] = c & 0x00FFFFFF;
  }
};


}  // namespace plat::gdi::impl
