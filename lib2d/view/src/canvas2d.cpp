/*
 * Draws lines, curves and filled shapes with GDI on the current 2D device context, using a colour
 * and line style held in the session context. The setters record that state; SelectPen2D turns it
 * into a GDI pen, and a Canvas2D built with a pen selects it on construction and releases it on
 * destruction. Fills go through FillScope, which swaps in a brush and puts the old one back. With
 * no device context the drawing methods do nothing.
 */
#include "lib2d/canvas2d.h"
#include "lib2d/context2d.h"

#include <cstdlib>

#include "lib2d/draw2d.h"
#include "lib2d/view2d.h"
#include "model/gdi_layer.h"

namespace {

// Current colour, style and pen of the 2D drawing (guarded by the
// display lock that every caller holds).
struct DrawState2D {
  int colour = 0;
  int style = 0;
  int wide = 0;
  HPEN pen = nullptr;
  HGDIOBJ previous_pen = nullptr;
};

DrawState2D& S() {
  return session_context2d().parts.get<DrawState2D>();
}

constexpr unsigned char kPalette[36][3] = {
    {0, 0, 0},       {0, 0, 168},     {0, 168, 0},     {0, 168, 168},   {168, 0, 0},     {168, 0, 168},
    {168, 84, 0},    {168, 168, 168}, {84, 84, 84},    {84, 84, 255},   {84, 255, 84},   {84, 255, 255},
    {255, 84, 84},   {252, 84, 255},  {255, 255, 84},  {255, 255, 255}, {100, 100, 100}, {255, 200, 84},
    {0, 0, 0},       {0, 0, 84},      {0, 84, 0},      {0, 84, 84},     {84, 0, 0},      {84, 0, 84},
    {84, 42, 0},     {84, 84, 84},    {42, 42, 42},    {42, 42, 127},   {42, 127, 42},   {42, 127, 127},
    {127, 42, 42},   {126, 42, 127},  {127, 127, 42},  {127, 127, 127}, {50, 50, 50},    {127, 100, 42},
};

constexpr int kModelColourMap[16] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 14, 15, 15, 0};
constexpr int kStyleTable[5] = {PS_SOLID, PS_DASH, PS_DOT, PS_DOT, PS_DOT};

// Colours from 20 up skip two numbers: 20 reads row 18 and 37 reads row 35, the last. Negative
// colours and those above 37 fall back to row 0, black.
int palette_index(int colour) {
  int i = colour < 20 ? colour : colour - 2;
  return i < 0 || i > 35 ? 0 : i;
}

}  // namespace

COLORREF PaletteColour2D(int colour) {
  const unsigned char* c = kPalette[palette_index(colour)];
  return RGB(c[0], c[1], c[2]);
}

// The mask keeps the index inside the 16 entries for any input: 16 wraps to entry 0, and -1 to
// entry 15.
int ModelColourToDraw2D(int model_colour) { return kModelColourMap[model_colour & 15]; }

// Without wide mode the colour is folded to 16 values, so 20 becomes 4. The mode is consulted only
// here, so set it before the colour.
void SetDrawColor2D(int c) { S().colour = S().wide ? c : c % 16; }
int CurrentDrawColor2D() { return S().colour; }
void SetWideColourMode2D(int on) { S().wide = on; }

// Only a nonzero style touches the background colour, which GDI can paint into the gaps of a
// broken line. The replaced colour is returned; 0 comes back when nothing was replaced.
COLORREF SetLineStyle2D(int style) {
  COLORREF previous = 0;
  if (style != 0) {
    if (HDC dc = GetDrawDC2D()) previous = SetBkColor(dc, gs_get_RGB(0));
  }
  S().style = style;
  return previous;
}

int CurrentLineStyle2D() { return S().style; }

// Plain GDI pens draw dashes and dots only at a width of one pixel, which 0 gives. Colours from 20
// up are thin as well.
int CurrentPenWidth2D() {
  if (S().style != 0 || S().colour >= 20) return 0;
  return view2d().pen_width;
}

// The pen is built when switched on, so a colour or style set while it is selected shows only
// after the next off and on.
void SelectPen2D(int on) {
  DrawState2D& s = S();
  HDC dc = GetDrawDC2D();
  if (on) {
    if (s.pen || !dc) return;
    int style = s.style >= 0 && s.style < 5 ? kStyleTable[s.style] : PS_SOLID;
    s.pen = CreatePen(style, CurrentPenWidth2D(), PaletteColour2D(s.colour));
    s.previous_pen = SelectObject(dc, s.pen);
  } else {
    if (!s.pen) return;
    // The old pen goes back first, because GDI must not delete a pen that is still selected.
    if (dc && s.previous_pen) SelectObject(dc, s.previous_pen);
    DeleteObject(s.pen);
    s.pen = nullptr;
    s.previous_pen = nullptr;
  }
}

// ---- Canvas2D ----

Canvas2D::Canvas2D(bool with_pen) : dc_(GetDrawDC2D()), pen_(with_pen) {
  if (pen_) SelectPen2D(1);
}

Canvas2D::~Canvas2D() {
  if (pen_) SelectPen2D(0);
}

void Canvas2D::move_to(int x, int y) {
  if (dc_) MoveToEx(dc_, x, y, nullptr);
}

void Canvas2D::line_to(int x, int y) {
  if (dc_) LineTo(dc_, x, y);
}

void Canvas2D::polyline(const POINT* points, int count) {
  if (dc_ && count > 1) Polyline(dc_, points, count);
}

void Canvas2D::bezier(const POINT points[4]) {
  if (dc_) PolyBezier(dc_, points, 4);
}

namespace {

// Selects a solid brush of the colour and winding fill for a scope.
struct FillScope {
  HDC dc;
  HBRUSH brush;
  HGDIOBJ old_brush;
  int old_mode;
  // The members are initialised in declaration order, so the brush exists before it is selected. A
  // negative colour means the current drawing colour.
  FillScope(HDC d, int colour)
      : dc(d),
        brush(CreateSolidBrush(PaletteColour2D(colour < 0 ? CurrentDrawColor2D() : colour))),
        old_brush(SelectObject(d, brush)),
        old_mode(SetPolyFillMode(d, WINDING)) {}
  ~FillScope() {
    if (old_mode) SetPolyFillMode(dc, old_mode);
    if (old_brush) SelectObject(dc, old_brush);
    DeleteObject(brush);
  }
};

}  // namespace

void Canvas2D::fill_polygons(int colour, const std::vector<POINT>& points, const std::vector<int>& counts) {
  if (!dc_ || counts.empty()) return;
  FillScope fill(dc_, colour);
  PolyPolygon(dc_, points.data(), counts.data(), static_cast<int>(counts.size()));
}

void Canvas2D::fill_ellipse(int colour, int left, int top, int right, int bottom) {
  if (!dc_) return;
  FillScope fill(dc_, colour);
  Ellipse(dc_, left, top, right, bottom);
}

void Canvas2D::fill_rectangle(int colour, int left, int top, int right, int bottom) {
  if (!dc_) return;
  FillScope fill(dc_, colour);
  Rectangle(dc_, left, top, right, bottom);
}

void Canvas2D::ellipse_outline(int left, int top, int right, int bottom) {
  if (!dc_) return;
  // Ellipse also fills its inside with the selected brush; the null brush leaves only the outline.
  // Being a stock object, it is not deleted.
  HGDIOBJ old = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  Ellipse(dc_, left, top, right, bottom);
  SelectObject(dc_, old);
}

void Canvas2D::rectangle_outline(int left, int top, int right, int bottom) {
  if (!dc_) return;
  HGDIOBJ old = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  Rectangle(dc_, left, top, right, bottom);
  SelectObject(dc_, old);
}
