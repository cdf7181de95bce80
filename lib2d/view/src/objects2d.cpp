// Drawing and erasing the objects of the detail, contour colours, levels
// and the background picture.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "lib2d/canvas2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/text_draw2d.h"
#include "lib2d/view2d.h"
#include "shell/redraw_thread.h"

namespace {

// The geometry of an element in a drawing colour.
void draw_geometry(Element2D* e, int colour, int marker) {
  // The start point must exist, which both callers check; lines and arcs read the end point as
  // well.
  switch (e->type) {
    case kElemMarker: gr_point(colour, marker, e->start->x, e->start->y); break;
    case kElemLine: DrawLine2D(colour, e->start->x, e->start->y, e->end->x, e->end->y); break;
    case kElemArc: {
      const ArcData2D& a = e->geom.arc;
      DrawArc2D(colour, e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, a.cx, a.cy, a.r);
      break;
    }
    case kElemCircle: DrawCircle2D(colour, e->start->x, e->start->y, e->geom.radius); break;
    case kElemSpline: DrawSpline2D(colour, &e->geom.spline); break;
    default: break;
  }
}

template <class F>
void for_members(Contour2D* c, F&& f) {
  // The link is read again after f returns, so f must not free it.
  for (ContourLink* l = c->first; l; l = l->next)
    if (l->element) f(l->element);
}

}  // namespace

int IsLevelShown2D(int level) { return level <= 0 ? 0 : GetLevelState(level); }

int DrawElement2D(Element2D* e) {
  if (!e || !e->start) return 0;
  int colour;
  // A free element answers for its own level and colour. A contour member goes by contour_colour
  // alone, which ColourContourMembers2D leaves at -1 when no shown contour claims it.
  if (e->contour_count == 0) {
    if (!IsLevelShown2D(e->level)) return 0;
    colour = e->colour;
  } else {
    colour = e->contour_colour;
  }
  // The test looks at the low byte as a signed number: -1 is skipped, and so is 200, which becomes
  // -56.
  if (static_cast<signed char>(colour) < 0) return 0;
  int draw = ModelColourToDraw2D(colour);
  int marker = 1;
  if (e->selected) {
    SetLineStyle2D(4);
    if (e->type == kElemMarker) marker = 3;
  }
  draw_geometry(e, draw, marker);
  if (e->selected) SetLineStyle2D(0);
  return 1;
}

void EraseElement2D(Element2D* e) {
  if (!e || !e->start) return;
  // The marker size must match the one drawn, so callers erase before they change the selected
  // flag.
  draw_geometry(e, 0, e->selected && e->type == kElemMarker ? 3 : 1);
}

// Two passes are needed because contours may share an element: resetting and colouring in one pass
// would wipe a colour given by an earlier contour. The first shown contour in the list wins, so an
// element in contours coloured 3 and then 5 gets 3. An aborted redraw leaves the members partly
// coloured.
void ColourContourMembers2D(Contour2D* first) {
  for (Contour2D* c = first; c; c = c->next) {
    for_members(c, [](Element2D* e) { e->contour_colour = -1; });
    if (RedrawAborted2D()) return;
  }
  for (Contour2D* c = first; c; c = c->next) {
    if (IsLevelShown2D(c->level) && c->colour >= 0) {
      for_members(c, [c](Element2D* e) {
        if (e->contour_colour == -1) {
          e->contour_colour = c->colour;
          e->selected = c->selected;
        }
      });
    }
    if (RedrawAborted2D()) return;
  }
}

int DrawContour2D(Contour2D* c) {
  if (!c || !IsLevelShown2D(c->level)) return 0;
  // Here this contour's colour and selection replace whatever a shared member had from another
  // contour.
  for_members(c, [c](Element2D* e) {
    e->contour_colour = c->colour;
    e->selected = c->selected;
    DrawElement2D(e);
  });
  return 1;
}

namespace {

// Gives the members their colours again from the detail's contours while
// this contour's own colour is held back.
void recolour_without(Contour2D* c) {
  int32_t own = c->colour;
  // A negative colour fails the colour test in ColourContourMembers2D, so shared members fall to
  // another shown contour and the rest stay at -1.
  c->colour = -1;
  if (Detail* d = current_detail()) ColourContourMembers2D(d->first_contour);
  c->colour = own;
}

}  // namespace

void EraseContour2D(Contour2D* c) {
  if (!c) return;
  for_members(c, [](Element2D* e) {
    EraseElement2D(e);
    // Set here too, since the recolouring does nothing without a current detail; members still at
    // -1 are then skipped by the redraw below.
    e->contour_colour = -1;
  });
  recolour_without(c);
  for_members(c, [](Element2D* e) { DrawElement2D(e); });
}

void EraseContourMembers2D(Contour2D* c) {
  if (!c) return;
  for_members(c, [](Element2D* e) {
    e->contour_colour = -1;
    EraseElement2D(e);
  });
}

void ReleaseContourMembers2D(Contour2D* c) {
  if (!c) return;
  for_members(c, [](Element2D* e) {
    EraseElement2D(e);
    e->contour_colour = -1;
    // Cleared after the erase, which needs the old flag for the marker size; a remaining contour
    // may set it again while recolouring.
    e->selected = 0;
  });
  recolour_without(c);
  for_members(c, [](Element2D* e) {
    // While the count is nonzero, DrawElement2D reads contour_colour, so a member of this contour
    // alone needs its own colour copied there to show again.
    if (e->contour_colour == -1 && e->contour_count == 1) e->contour_colour = e->colour;
    DrawElement2D(e);
  });
}

void PassContourSelection2D(Contour2D* c) {
  if (!c || !IsLevelShown2D(c->level)) return;
  for_members(c, [c](Element2D* e) { e->selected = c->selected; });
}

int DrawText2D(Text2D* t) {
  if (!t || !IsLevelShown2D(t->level)) return 0;
  // A negative colour is returned as it is with nothing drawn, so only a result of 1 means the
  // text was drawn.
  if (t->colour < 0) return t->colour;
  DrawTextColoured2D(t->colour, t);
  return 1;
}

void EraseText2D(Text2D* t) {
  if (t) DrawTextColoured2D(15, t);
}

int DrawDimension2D(Dimension2D* d) {
  if (!d || !IsLevelShown2D(d->level)) return 0;
  if (d->colour < 0) return d->colour;
  DrawDimensionColoured2D(d->colour, d);
  return 1;
}

void EraseDimension2D(Dimension2D* d) {
  if (d) DrawDimensionColoured2D(15, d);
}

// ---- Background picture ----

BackgroundPicture& background_picture2d() {
  return session_context2d().parts.get<BackgroundPicture>();
}

int HasBackgroundPicture2D() {
  const BackgroundPicture& p = background_picture2d();
  return !p.bits.empty() && p.shown ? 1 : 0;
}

void DrawBackgroundPicture2D() {
  View2D& v = view2d();
  HDC dc = GetDrawDC2D();
  if (!dc || v.pixel_width < 1 || v.pixel_height < 1 || RedrawAborted2D()) return;
  // The picture paints itself into a copy of the window under a mapping
  // whose logical unit is the world unit times the factor.
  HDC mem = CreateCompatibleDC(dc);
  // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give a
  // monochrome copy.
  HBITMAP bm = mem ? CreateCompatibleBitmap(dc, v.pixel_width, v.pixel_height) : nullptr;
  if (!bm) {
    if (mem) DeleteDC(mem);
    return;
  }
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(mem, 0, 0, v.pixel_width, v.pixel_height, dc, v.left, v.top, SRCCOPY);
  int px0, py0;
  WorldToPixel2D(0, 0, &px0, &py0);
  // Pixels per world unit: 800 pixels across 200 units give 4.
  const double factor = v.pixel_width_d / (v.xmax - v.xmin);
  SetMapMode(mem, MM_ANISOTROPIC);
  // The negative window height turns y upwards at one logical unit per pixel, and the origin puts
  // logical 0 on the world origin. With left = 10 and px0 = 110 the origin is -100, so logical 0
  // lands on column 100 of the copy.
  SetWindowOrgEx(mem, -(px0 - v.left), py0 - v.top, nullptr);
  SetWindowExtEx(mem, v.pixel_width, -v.pixel_height, nullptr);
  SetViewportExtEx(mem, v.pixel_width, v.pixel_height, nullptr);
  const BackgroundPicture& p = background_picture2d();
  const BITMAPINFOHEADER& h = p.info.bmiHeader;
  // The picture's rectangle in logical units; bottom-up rows put its
  // first row at the bottom, that is at the larger logical y after the flip.
  int lx0 = static_cast<int>(std::lround(p.x0 * factor)), lx1 = static_cast<int>(std::lround(p.x1 * factor));
  int ly0 = static_cast<int>(std::lround(p.y1 * factor)), ly1 = static_cast<int>(std::lround(p.y0 * factor));
  // For y0 = 0, y1 = 50 and factor 4 the height passed is 0 - 200 = -200, which the upward axis
  // turns into a positive one on the device. A top-down bitmap has a negative biHeight, hence the
  // absolute value.
  StretchDIBits(mem, lx0, ly0, lx1 - lx0, ly1 - ly0, 0, 0, h.biWidth, std::abs(h.biHeight), p.bits.data(), &p.info,
                DIB_RGB_COLORS, SRCCOPY);
  // Back to plain pixels, or the copy to the window would read its source rectangle through the
  // picture's mapping.
  SetMapMode(mem, MM_TEXT);
  SetWindowOrgEx(mem, 0, 0, nullptr);
  if (!RedrawAborted2D()) BitBlt(dc, v.left, v.top, v.pixel_width, v.pixel_height, mem, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
  // first.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
}
