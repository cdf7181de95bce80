// The preview of the punch tool page and the pictures of the punch kinds,
// drawn by the system's own raster.
#include "punch_pictures.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "platform/window.h"

namespace zor2d {
namespace {

constexpr double kZeroAngle = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943;

// The extents of one contour of a list.
void contour_extents(const BCnt* c, double* w, double* h) {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  // The extents function works on a list, so a copy with its link cut limits it to this contour.
  // The copy shares the original's elements and must not be freed.
  BCnt one = *c;
  one.next = nullptr;
  BCntListExtents(&one, &xmin, &xmax, &ymin, &ymax);
  *w = xmax - xmin, *h = ymax - ymin;
}

void draw_shape(HDC dc, const RECT& a, const BCnt* c, double refX, double refY) {
  if (!c || !c->first) return;
  double w = 0, h = 0;
  contour_extents(c, &w, &h);
  if (std::max(w, h) <= 0) return;
  // The shape handed to the drawing points into this object, which therefore has to live until the
  // call returns.
  const PunchOutline outline(c, refX, refY);
  PreviewPunchShape2D(dc, a.left, a.top, a.right, a.bottom, 7, w, h, &outline.shape);
}

}  // namespace

PunchOutline::PunchOutline(const BCnt* contour, double refX, double refY) {
  // The first element becomes node kind 0, the start; later ones are 2 with an arc direction and 1
  // without. A null contour leaves the list empty and the count 0.
  if (contour)
    for (const BCntElement* e = contour->first; e; e = e->next)
      nodes.push_back({e == contour->first ? 0 : (e->arcDir ? 2 : 1), e->x, e->y, e->arcDir, e->cx, e->cy,
                       e->radius});
  // The pointer is taken only after the last node has been added, since a growing vector may move
  // its storage.
  shape.nodes = nodes.data(), shape.count = static_cast<int>(nodes.size());
  shape.ref_x = refX, shape.ref_y = refY;
}

void DrawPunchPreview(HDC dc, const RECT& area, const PunchPreview& p) {
  if (!dc) return;
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &area, white);
  DeleteObject(white);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  if (p.k == 0 && p.w > 0 && p.h > 0) {
    // Built as in RectPunchAsShape, so the preview turns and rounds the rectangle the same way.
    // The outline belongs to this function and is freed after drawing.
    set_bcnt_exact_join(0);
    BCnt* outline = BuildRectangleBCnt(0, 0, p.w, p.h, p.corner);
    if (outline && std::fabs(p.angle) > kZeroAngle) RotateBCntList(outline, 0, 0, p.angle * kDegree);
    draw_shape(dc, area, outline, 0, 0);
    FreeBCntList(&outline);
  } else if (p.k == 1 && p.radius > 0) {
    PreviewPunchShape2D(dc, area.left, area.top, area.right, area.bottom, 5, 2 * p.radius, 2 * p.radius, nullptr);
  } else if (p.k == 2 && p.shape) {
    draw_shape(dc, area, p.shape, p.shape->value1, p.shape->value2);
  }
  // Removes the clip region altogether, including one the caller had set on this device context
  // before the call.
  SelectClipRgn(dc, nullptr);
}

void DrawPunchPreviewControl(HWND control, const PunchPreview& p) {
  if (!control) return;
  RECT area{};
  GetClientRect(control, &area);
  // The context is borrowed from the control and has to be given back on the same path that drew
  // with it.
  HDC dc = GetDC(control);
  if (!dc) return;
  DrawPunchPreview(dc, area, p);
  ReleaseDC(control, dc);
}

HBITMAP PunchKindPicture(int k, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory context holds a monochrome bitmap, so the picture created to match it is
  // monochrome too, which is enough for black on white.
  HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
  if (!picture) {
    DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, picture);
  RECT all{0, 0, width, height};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The empty brush leaves the inside of the figures in the white already painted.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int w = width, h = height;
  if (k == 0) {
    Rectangle(dc, w / 8, h / 4, w - w / 8, h - h / 4);
  } else if (k == 1) {
    // Multiplying before dividing saves whole pixels: a 32 x 32 picture gives 64 / 3 = 21, where
    // dividing first would give 20.
    const int d = std::min(w, h) * 2 / 3;
    Ellipse(dc, (w - d) / 2, (h - d) / 2, (w + d) / 2, (h + d) / 2);
  } else {
    // A punch of a free form: a notched plate.
    const POINT figure[] = {{w / 8, h / 4},         {w / 2, h / 8},     {w - w / 8, h / 4},
                            {w - w / 8, h - h / 4}, {w / 2, h - h / 4}, {w / 2, h / 2},
                            {w / 4, h / 2},         {w / 4, h - h / 8}, {w / 8, h - h / 8}};
    Polygon(dc, figure, static_cast<int>(std::size(figure)));
  }
  // The old objects go back before the context is deleted; the bitmap has to be deselected so that
  // the caller can use and delete it.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return picture;
}

}  // namespace zor2d
