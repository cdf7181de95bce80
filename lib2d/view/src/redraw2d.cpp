// The redraw of the detail: background, grid, contour colours, elements,
// texts, dimensions, the core's objects in the plane, the start point and
// what the running command shows, with abort checks between objects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "contour/primitives.h"
#include "lib2d/context2d.h"
#include "contour/records.h"
#include "lib2d/canvas2d.h"
#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_draw2d.h"
#include "lib2d/view2d.h"
#include "model/gdi_layer.h"
#include "shell/redraw_thread.h"
#include "utils/file_utils.h"

namespace {

// Paints the 2D detail in a fixed order, from the background to the toolpaths, so that later items
// lie over earlier ones. RedrawDetail prepares the window and background and hands over to
// DrawDetailContents2D, which gives up between objects when another redraw is waiting.
// DrawDetailAll2D draws the same objects and overlays without those checks, for example into a
// device context given by the caller. Higher layers join in through session hooks that may be
// unset, and the SetShown functions only store what a later redraw will show.
View2D& V() { return view2d(); }

struct DetailFilePath2D {
  std::string path = "unknown.det";
};
std::string& detail_path() { return session_context2d().parts.get<DetailFilePath2D>().path; }

void clear_background() {
  const View2D& v = V();
  HDC dc = GetDrawDC2D();
  if (!dc) return;
  if (v.own_context) {
    ZorDrawBackground();
    return;
  }
  // A printed page stays white.
  RECT r{0, 0, v.pixel_width, v.pixel_height};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void draw_machine_table(double x, double y, double w, double h) {
  int a, b, c, d;
  WorldToPixel2D(x, y, &a, &b);
  WorldToPixel2D(x + w, y + h, &c, &d);
  SetDrawColor2D(V().own_context ? 15 : 0);
  Canvas2D cv;
  cv.fill_rectangle(V().own_context ? 0 : 15, std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
}

void fetch_start_point() {
  View2D& v = V();
  if (auto f = redraw_hooks2d().start_point) {
    // A local takes the flag, so the view's own flag changes only when the hook reports success.
    int shown = v.start_shown;
    if (f(&v.start_x, &v.start_y, &v.start_z, &shown)) v.start_shown = shown;
  }
}

template <class T, class F>
bool draw_list(T* first, F&& draw, bool checks) {
  for (T* o = first; o; o = o->next) {
    draw(o);
    // The test comes after the draw, so a list that is not empty draws at least its first object
    // even with a redraw pending.
    if (checks && RedrawAborted2D()) return false;
  }
  return true;
}

void draw_core_objects() {
  SetWideColourMode2D(1);
  for_each_core_entity_in_plane([](const CoreEntityInPlane2D& e) {
    int colour = ModelColourToDraw2D(e.colour) + 20;
    const double* p = e.uv;
    if (e.kind == 1) {
      gr_point(colour, 2, p[0], p[1]);
    } else if (e.kind == 2 && e.count >= 2) {
      DrawLine2D(colour, p[0], p[1], p[2], p[3]);
    } else if (e.kind == 3) {
      // count is a number of points, two values each: four points give three segments.
      for (int i = 0; i + 1 < e.count; ++i) DrawLine2D(colour, p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]);
    } else if (e.kind == 4 && e.count >= 2) {
      const View2D& v = V();
      // Neighbouring curves share an end point, so the index moves by 3: seven points give curves
      // over points 0 to 3 and 3 to 6. Points that do not complete a curve are left out.
      for (int i = 0; i + 3 < e.count && i < e.count - 1; i += 3) {
        const double x[4] = {p[2 * i], p[2 * i + 2], p[2 * i + 4], p[2 * i + 6]};
        const double y[4] = {p[2 * i + 1], p[2 * i + 3], p[2 * i + 5], p[2 * i + 7]};
        SetDrawColor2D(colour);
        DrawBezier2D(0, 1, x, y, v.clip_xmin, v.clip_ymin, v.clip_xmax, v.clip_ymax);
      }
    }
    return !RedrawAborted2D();
  });
}

// Grid, contour colours, elements, texts, dimensions, the core's objects
// and the start point; each list stops at a pending redraw.
void draw_detail_objects(Detail* d, bool checks) {
  DrawGrid2D();
  if (d) {
    // Contour colours first, so that each member is drawn once by the
    // element list in the colour of its first visible contour.
    ColourContourMembers2D(d->first_contour);
    draw_list(d->first_element, [](Element2D* e) { DrawElement2D(e); }, checks);
    draw_list(d->first_text, [](Text2D* t) { DrawText2D(t); }, checks);
    draw_list(d->first_dimension, [](Dimension2D* t) { DrawDimension2D(t); }, checks);
  }
  if (IsMode2D() != 2 && settings2d().show3d) {
    draw_core_objects();
    if (auto f = redraw_hooks2d().mark_points) f();
  }
  fetch_start_point();
  DrawStartPoint2D(V().start_x, V().start_y);
}

void draw_shown_bcnts() {
  const View2D& v = V();
  for (BCnt* h = v.shown_bcnts; h; h = h->next) {
    const BCntElement* e = h->first;
    if (!e) continue;
    double px = e->x, py = e->y;
    // The first element only supplies the start point; each later one is drawn from the end of the
    // one before it.
    for (e = e->next; e; e = e->next) {
      // RedrawDetail already holds this lock when it gets here, so the lock has to nest.
      DisplayLock2D lock;
      if (e->arcDir != 0) {
        double mx, my;
        ArcMidpoint(px, py, e, &mx, &my);
        DrawArc2D(15, px, py, mx, my, e->x, e->y, e->cx, e->cy, e->radius);
      } else {
        DrawLine2D(15, e->x, e->y, px, py);
      }
      px = e->x, py = e->y;
    }
  }
  // Each segment takes four values, x and y of both ends. An incomplete group at the end is
  // ignored: ten values give two segments.
  for (size_t i = 0; i + 3 < v.shown_segments.size(); i += 4)
    DrawLine2D(15, v.shown_segments[i], v.shown_segments[i + 1], v.shown_segments[i + 2], v.shown_segments[i + 3]);
}

// Steps 6 to the end of a redraw: what the command shows, then toolpaths.
bool draw_command_overlays(bool checks) {
  RedrawHooks2D& h = redraw_hooks2d();
  if (h.highlights) h.highlights();
  if (checks && RedrawAborted2D()) return false;
  if (h.highlight_shape) h.highlight_shape();
  if (checks && RedrawAborted2D()) return false;
  draw_shown_bcnts();
  if (checks && RedrawAborted2D()) return false;
  if (h.selection_marks) h.selection_marks();
  if (checks && RedrawAborted2D()) return false;
  if (h.direction_mark) h.direction_mark();
  if (checks && RedrawAborted2D()) return false;
  View2D& v = V();
  auto drawer = toolpath_drawer2d().draw;
  if (!v.toolpath_path.empty()) {
    if (drawer)
      drawer(v.toolpath_path.c_str(), v.toolpath_number, 15, v.toolpath_offset_form ? v.toolpath_dx : 0,
             v.toolpath_offset_form ? v.toolpath_dy : 0);
    DrawSafePlane2D(14);
    if (checks && RedrawAborted2D()) return false;
  }
  for (size_t i = 0; i < v.toolpath_list.size(); ++i) {
    std::string path = DetailToolpathPath2D(detail_path(), v.toolpath_list[i]);
    // The colour goes down by one per listed toolpath, 15 for the first and 14 for the second.
    if (drawer) drawer(path.c_str(), v.toolpath_list[i], 15 - static_cast<int>(i), 0, 0);
    if (checks && RedrawAborted2D()) return false;
  }
  return true;
}

}  // namespace

RedrawHooks2D& redraw_hooks2d() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<RedrawHooks2D>();
}

ToolpathDrawer2D& toolpath_drawer2d() {
  // Wiring of the session: the machining layer fills it once when the
  // library is loaded.
  return session_context2d().parts.get<ToolpathDrawer2D>();
}

int RedrawAborted2D() {
  auto pending = redraw_hooks2d().pending_redraws;
  // A count of 1 lets the drawing go on; only 2 or more stops it. DrawReq() supplies the count
  // when no hook is set.
  return (pending ? pending() : DrawReq()) > 1;
}

void SetDetailPath2D(const char* path) { detail_path() = path && *path ? path : "unknown.det"; }
const std::string& DetailPath2D() { return detail_path(); }

std::string DetailToolpathPath2D(const std::string& path, int number) {
  // The extension is the number as "%-3d" writes it, less the blanks the
  // file system drops (the toolpath store's naming).
  char ext[16];
  // Number 7 is written as 7 and two blanks, then trimmed to 7; 1234 has no padding to trim.
  std::snprintf(ext, sizeof ext, "%-3d", number);
  for (size_t len = std::strlen(ext); len > 0 && ext[len - 1] == ' '; --len) ext[len - 1] = '\0';
  return ReplacePathParts(path.c_str(), nullptr, ext);
}

int RedrawDetail() {
  View2D& v = V();
  if (!v.initialised) return 0;
  v.pen_width = GksGetPenWidth();
  FitWindowToAspect2D();
  int shown = 0, base = 0;
  double dx = 0, dy = 0;
  if (auto f = redraw_hooks2d().machine_table) f(&shown, &base, &dx, &dy);
  clear_background();
  if (shown) {
    double x = 0, y = 0;
    if (base == 1 || base == 0) {
      fetch_start_point();
      // Base 0 centres the table on the start point, base 1 puts its lowest x and y there, and
      // other values use the origin. With a start x of 100 and a width of 40, base 0 spans 80 to
      // 120 and base 1 spans 100 to 140.
      x = v.start_x - (base == 0 ? dx / 2 : 0);
      y = v.start_y - (base == 0 ? dy / 2 : 0);
    }
    draw_machine_table(x, y, dx, dy);
  }
  DisplayLock2D lock;
  DrawDetailContents2D();
  return 1;
}

void DrawDetailContents2D() {
  SetLineStyle2D(0);
  RedrawHooks2D& h = redraw_hooks2d();
  if (h.rubber_band) h.rubber_band(0, 0, 2);
  if (DrawFontPreview2D()) return;
  if (HasBackgroundPicture2D()) DrawBackgroundPicture2D();
  if (RedrawAborted2D()) return;
  draw_detail_objects(current_detail(), true);
  if (RedrawAborted2D()) return;
  draw_command_overlays(true);
}

void DrawDetailAll2D(Detail* d) {
  SetLineStyle2D(0);
  if (DrawFontPreview2D()) return;
  // Passing false keeps pending redraws from cutting the picture short.
  draw_detail_objects(d, false);
  draw_command_overlays(false);
}

void DrawDetailToDC2D(HDC dc, int pixel_width, int pixel_height, double x0, double y0, double width, double height) {
  HandedOverContext2D scope(dc, pixel_width, pixel_height);
  SetWorldBounds2D(x0, y0, width, height);
  UpdatePixelExtent2D();
  FitWindowToAspect2D();
  DrawDetailAll2D(current_detail());
}

void ResetDrawTools2D() {
  if (HDC dc = GetDrawDC2D()) {
    // GDI cannot properly delete a pen or brush that is still selected into a context, so stock
    // objects take their place.
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
  }
  // RedrawDetail returns 0 from here on until the view is initialised again.
  V().initialised = 0;
}

void DrawGrid2D() {
  double sx = 0, sy = 0, snap = 0;
  if (!GetGrid2D(&sx, &sy, &snap)) return;
  const View2D& v = V();
  // Too dense a grid is skipped: a window 1000 wide needs a spacing of at least 12.5 in both
  // directions.
  if (sx <= 0 || sy <= 0 || std::min(sx, sy) * 80 < v.width) return;
  SetLineStyle2D(4);
  // Starts on a multiple of the spacing. With a spacing of 10, an xmin of 23 starts at 20, just
  // outside the window, and -23 starts at -20, because fmod keeps the sign of its first argument.
  double x = v.xmin - std::fmod(v.xmin, sx), y = v.ymin - std::fmod(v.ymin, sy);
  double x_end = v.xmax, y_end = v.ymax;
  // Both directions advance together until both have passed their ends, so the one that finishes
  // first goes on producing lines beyond the window.
  while (!(x > x_end && y > y_end)) {
    DrawLine2D(7, x, v.ymin, x, v.ymax);
    DrawLine2D(7, v.xmin, y, v.xmax, y);
    x += sx;
    y += sy;
  }
  SetLineStyle2D(0);
}

void DrawSafePlane2D(int colour) {
  const View2D& v = V();
  if (!v.safe_plane_shown) return;
  SetLineStyle2D(4);
  DrawLine2D(colour, v.safe_x0, v.safe_y0, v.safe_x1, v.safe_y0);
  DrawLine2D(colour, v.safe_x0, v.safe_y1, v.safe_x1, v.safe_y1);
  DrawLine2D(colour, v.safe_x0, v.safe_y1, v.safe_x0, v.safe_y0);
  DrawLine2D(colour, v.safe_x1, v.safe_y1, v.safe_x1, v.safe_y0);
  SetLineStyle2D(0);
}

extern "C" void set_safe_plane2D(int show, double x0, double y0, double x1, double y1) {
  // The old rectangle is painted over in colour 0 while its coordinates are still stored; after
  // the assignment they are lost. This does nothing if no rectangle was shown, just as the last
  // call does nothing when show is 0.
  DrawSafePlane2D(0);
  {
    DisplayLock2D lock;
    View2D& v = V();
    v.safe_plane_shown = show;
    v.safe_x0 = x0, v.safe_y0 = y0, v.safe_x1 = x1, v.safe_y1 = y1;
  }
  DrawSafePlane2D(14);
}

void SetShownToolpath2D(const char* path, int number) {
  View2D& v = V();
  v.toolpath_path = path ? path : "";
  v.toolpath_number = number;
  v.toolpath_offset_form = 0;
}

void SetShownToolpathSub2D(const char* path, int number, double dx, double dy) {
  // This call clears the offset form, so it has to come before the form and its offsets are set.
  SetShownToolpath2D(path, number);
  View2D& v = V();
  v.toolpath_offset_form = 1;
  v.toolpath_dx = dx;
  v.toolpath_dy = dy;
}

void SetShownToolpathList2D(const int* numbers, int count) {
  View2D& v = V();
  v.toolpath_list.assign(numbers && count > 0 ? numbers : nullptr, numbers && count > 0 ? numbers + count : nullptr);
}

void SetShownBCnts2D(BCnt* list, const std::vector<double>* segments) {
  View2D& v = V();
  // The list is kept by pointer and must stay alive until another one, or null, is set here; the
  // segments are copied.
  v.shown_bcnts = list;
  v.shown_segments = segments ? *segments : std::vector<double>{};
}
