#pragma once
// Device contexts that draw into an in-memory raster, Win32-shaped. Every
// window has a raster of its client size (made on first use, resized when
// the window's size changes); memory device contexts draw into bitmaps.
// Pixels are COLORREF values (0x00BBGGRR). Drawing follows the GDI rules
// the system relies on: lines leave out their last pixel, pens combine
// with the destination through the raster operation (XOR included),
// gradients and blits copy. One lock guards all objects, so contexts may
// be used from any thread; the system serialises its drawing itself.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win_types.h"

using HGDIOBJ = void*;
struct HPEN__;
using HPEN = HPEN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HRGN__;
using HRGN = HRGN__*;
using COLOR16 = WORD;
using ULONG = DWORD;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Kinds for GetCurrentObject.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_BITMAP = 7;

// Mix modes (SetROP2): the result bit is bit (2·pen + destination) of
// (mode − 1).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operations of BitBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Path point types.
constexpr BYTE PT_CLOSEFIGURE = 1;
constexpr BYTE PT_LINETO = 2;
constexpr BYTE PT_BEZIERTO = 4;
constexpr BYTE PT_MOVETO = 6;

// Gradient fill.
struct TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;  // the colour byte in the high byte
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
struct GRADIENT_RECT {
  ULONG_PTR UpperLeft;
  ULONG_PTR LowerRight;
};
constexpr ULONG_PTR GRADIENT_FILL_RECT_H = 0;
constexpr ULONG_PTR GRADIENT_FILL_RECT_V = 1;
constexpr ULONG_PTR GRADIENT_FILL_TRIANGLE = 2;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

// ---- Device contexts ----------------------------------------------------------
// The context of a window's client area (null window: a context that draws
// nowhere, good as the model of compatible contexts).
HDC GetDC(HWND hwnd);
// The window a device context draws on (null for memory and screen contexts).
HWND WindowFromDC(HDC hdc);
int ReleaseDC(HWND hwnd, HDC hdc);
// A memory context, holding a 1 × 1 bitmap until another is selected.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A bitmap of width × height pixels, black; null for a size below 1 or
// beyond what the layer holds.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);

// ---- Objects -----------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int index);
// Selects a pen, brush, bitmap (memory contexts) or clipping region and
// returns the object of that kind selected before (regions: nonzero).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);
// Stock objects are never deleted; contexts keep what they have selected.
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, void* out);  // bitmaps: BITMAP

// ---- State ----------------------------------------------------------------------
int SetROP2(HDC hdc, int mode);  // returns the previous mode, 0 on failure
int GetROP2(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);

// ---- Clipping -------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// A null region removes the clipping.
int SelectClipRgn(HDC hdc, HRGN region);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int ERROR_REGION = 0;

// ---- Output ---------------------------------------------------------------------
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
// 3k + 1 points: k cubic spans, flattened to lines.
BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count);
// Outline with the pen, inside with the brush, both through the mix mode.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// left..right − 1 × top..bottom − 1 with the brush colour, mix mode aside.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG count, void* meshes, ULONG mesh_count, ULONG mode);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);

// ---- Filled figures ---------------------------------------------------------
// Fill modes of polygons: alternate (even-odd) or winding (non-zero).
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC hdc, int mode);  // returns the previous mode, 0 on failure
int GetPolyFillMode(HDC hdc);
// The inside (pixel centres within the figure under the fill mode) with
// the brush, then each closed outline with the pen, both through the mix
// mode. PolyPolygon fills all its polygons as one figure, so that an
// island inside an outer polygon stays empty under either mode when it
// runs the other way, and under the alternate mode always.
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
// The ellipse inscribed in the box, filled and outlined as a polygon.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);

// ---- Mapping modes ----------------------------------------------------------
// Logical coordinates of the output calls become device pixels through
//   device = (logical − window origin) · viewport extent / window extent
//            + viewport origin
// per axis. MM_TEXT keeps the extents at 1 (SetWindowExtEx and
// SetViewportExtEx are ignored there); MM_ANISOTROPIC takes them as set.
// The output calls (MoveToEx, LineTo, Polyline, PolyBezier, Rectangle,
// Polygon, PolyPolygon, Ellipse, StretchDIBits) map; pixel access
// (SetPixel, GetPixel, FillRect, BitBlt, GradientFill) and paths stay in
// device pixels.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;
struct SIZE {
  LONG cx;
  LONG cy;
};
int SetMapMode(HDC hdc, int mode);  // previous mode; 0 for a mode other than the two
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
// A zero extent is refused (FALSE), as the mapping would divide by it.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous);

// ---- Device-independent bitmaps ------------------------------------------------
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: rows from the bottom; negative: from the top
  WORD biPlanes;
  WORD biBitCount;  // 24 or 32
  DWORD biCompression;  // BI_RGB
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
// Stretches the source rectangle of a DIB (pixel rows padded to four
// bytes, blue-green-red) over the destination rectangle (logical
// coordinates; a negative width or height mirrors), nearest pixel, with
// SRCCOPY. The source y counts from the picture's first stored row
// (bottom row of a bottom-up picture). Returns the rows drawn, 0 on a
// bad picture or an unsupported format or operation.
int StretchDIBits(HDC hdc, int x_dest, int y_dest, int dest_width, int dest_height, int x_src, int y_src,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Paths ----------------------------------------------------------------------
// Between BeginPath and EndPath the line and curve calls add to the
// context's path instead of drawing.
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL FlattenPath(HDC hdc);
// count 0: the number of points; else fills both arrays when they hold
// the path (the count), −1 when not.
int GetPath(HDC hdc, POINT* points, BYTE* types, int count);

namespace plat::gdi {

// A copy of the pixels of a window or bitmap, row by row from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Image&) const = default;
};

Image window_image(HWND hwnd);   // empty for a window without area
Image bitmap_image(HBITMAP bitmap);

// The points a cubic span from p0 to p3 is drawn through (the same that
// PolyBezier draws and FlattenPath keeps), p0 first, p3 last.
std::vector<POINT> flatten_bezier(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3);

// PNG files (8-bit RGB). The file is replaced only after a checked write;
// false with the reason in error otherwise.
bool write_png(const Image& image, const std::filesystem::path& path, std::string* error = nullptr);
bool read_png(const std::filesystem::path& path, Image& image, std::string* error = nullptr);
bool write_window_png(HWND hwnd, const std::filesystem::path& path, std::string* error = nullptr);
bool write_bitmap_png(HBITMAP bitmap, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace plat::gdi

// Fonts, text output, system colours and frames.
#include "platform/gdi_text.h"
