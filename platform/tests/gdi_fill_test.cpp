// Filled figures, mapping modes and stretched pictures of the raster
// contexts.
#include <gtest/gtest.h>

#include <vector>

#include "gdi_canvas.h"
#include "platform/gdi.h"

namespace {

using gditest::Canvas;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// An outer square 0..20 and an inner square 5..15, the inner one given in
// the same or in the other direction.
std::vector<POINT> squares(bool inner_reversed) {
  std::vector<POINT> pts{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  std::vector<POINT> inner{{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  // Swapping the second and fourth corners reverses the walk but keeps the shape: (5,5), (5,15),
  // (15,15), (15,5).
  if (inner_reversed) std::swap(inner[1], inner[3]);
  pts.insert(pts.end(), inner.begin(), inner.end());
  return pts;
}

// One row of the table: the fill mode, the direction of the inner square, and whether the inner
// square ends up painted.
struct FillCase {
  int mode;
  bool inner_reversed;
  bool island_filled;
};

class PolyPolygonFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(PolyPolygonFill, IslandsFollowTheFillMode) {
  const FillCase c = GetParam();
  Canvas cv(30, 30);
  // Without an outline the brush alone colours pixels, which the exact counts below depend on.
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(cv.dc, brush);
  SetPolyFillMode(cv.dc, c.mode);
  std::vector<POINT> pts = squares(c.inner_reversed);
  const int counts[2] = {4, 4};
  ASSERT_TRUE(PolyPolygon(cv.dc, pts.data(), counts, 2));
  EXPECT_EQ(GetPixel(cv.dc, 2, 2), kRed);
  // (10,10) lies inside both squares. WINDING adds up directions: 1 + 1 = 2 fills, 1 - 1 = 0 does
  // not. ALTERNATE counts two edge crossings, an even number, and leaves the island empty
  // whichever way it runs.
  EXPECT_EQ(GetPixel(cv.dc, 10, 10) == kRed, c.island_filled);
  // Right and bottom edges are left out: 20 × 20 pixels, less the island.
  EXPECT_EQ(cv.count(kRed), c.island_filled ? 400 : 400 - 100);
  EXPECT_EQ(GetPixel(cv.dc, 20, 10), RGB(0, 0, 0));
  DeleteObject(brush);
}

// Only WINDING with both squares running the same way fills the island.
INSTANTIATE_TEST_SUITE_P(Modes, PolyPolygonFill,
                         ::testing::Values(FillCase{WINDING, true, false}, FillCase{WINDING, false, true},
                                           FillCase{ALTERNATE, false, false}, FillCase{ALTERNATE, true, false}));

TEST(GdiFill, PolygonOutlinesWithThePenAndRejectsBadInput) {
  Canvas cv(20, 20);
  // A width of 0 gives a line one pixel wide whatever the mapping.
  HPEN pen = CreatePen(PS_SOLID, 0, kGreen);
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(cv.dc, pen);
  SelectObject(cv.dc, brush);
  POINT tri[3] = {{2, 2}, {17, 2}, {2, 17}};
  ASSERT_TRUE(Polygon(cv.dc, tri, 3));
  EXPECT_EQ(GetPixel(cv.dc, 2, 2), kGreen);
  EXPECT_EQ(GetPixel(cv.dc, 10, 2), kGreen);
  // The slanted side runs along x + y = 19, so (5,5) with sum 10 is inside and (15,15) with sum 30
  // is outside.
  EXPECT_EQ(GetPixel(cv.dc, 5, 5), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 15, 15), RGB(0, 0, 0));
  // Too few points, a missing counts array and an unknown fill mode are each refused through the
  // return value.
  EXPECT_FALSE(Polygon(cv.dc, tri, 1));
  EXPECT_FALSE(PolyPolygon(cv.dc, tri, nullptr, 1));
  EXPECT_EQ(SetPolyFillMode(cv.dc, 7), 0);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(GdiFill, EllipseFillsTheInscribedDisc) {
  Canvas cv(40, 40);
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(cv.dc, brush);
  // With the right and bottom edges left out, the box covers pixels 0..20, which centres the disc
  // on (10,10) with a radius of about 10.
  ASSERT_TRUE(Ellipse(cv.dc, 0, 0, 21, 21));
  EXPECT_EQ(GetPixel(cv.dc, 10, 10), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(cv.dc, 20, 20), RGB(0, 0, 0));
  // About π·10² pixels.
  EXPECT_NEAR(cv.count(kRed), 314, 30);
  DeleteObject(brush);
}

TEST(GdiMapping, AnisotropicExtentsScaleAndFlipTheOutput) {
  Canvas cv(100, 50);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  SelectObject(cv.dc, pen);
  // The return value is the previous mode, which also shows that a new context starts in MM_TEXT.
  EXPECT_EQ(SetMapMode(cv.dc, MM_ANISOTROPIC), MM_TEXT);
  // Logical units of 0.1 pixel with y upwards, origin at the lower left.
  SetWindowOrgEx(cv.dc, 0, 0, nullptr);
  SetWindowExtEx(cv.dc, 1000, -500, nullptr);
  // Row 49 is the last of the 50 rows, so logical y = 0 falls on the bottom row.
  SetViewportOrgEx(cv.dc, 0, 49, nullptr);
  SetViewportExtEx(cv.dc, 100, 50, nullptr);
  MoveToEx(cv.dc, 100, 100, nullptr);
  LineTo(cv.dc, 500, 100);
  // x = 100 · 100 / 1000 = 10 and y = 49 + 100 · 50 / -500 = 39. The line's end maps to x = 50,
  // which stays unlit because a line leaves out its last pixel.
  EXPECT_EQ(GetPixel(cv.dc, 10, 39), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 49, 39), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 50, 39), RGB(0, 0, 0));
  SIZE previous{};
  // A zero extent is refused, yet the extent in force is still handed back.
  EXPECT_FALSE(SetWindowExtEx(cv.dc, 0, 5, &previous));
  EXPECT_EQ(previous.cx, 1000);
  // Back to pixels: extents drop to 1, origins stay.
  EXPECT_EQ(SetMapMode(cv.dc, MM_TEXT), MM_ANISOTROPIC);
  // In MM_TEXT the call reports success but must not take effect: with a window extent of 7 the
  // line to x = 5 would shrink and never reach pixel 4.
  EXPECT_TRUE(SetWindowExtEx(cv.dc, 7, 7, nullptr));
  // The origin set earlier survives the mode change and would otherwise push the line down to row
  // 49.
  SetViewportOrgEx(cv.dc, 0, 0, nullptr);
  MoveToEx(cv.dc, 0, 0, nullptr);
  LineTo(cv.dc, 5, 0);
  EXPECT_EQ(GetPixel(cv.dc, 4, 0), kRed);
  EXPECT_EQ(SetMapMode(cv.dc, 3), 0);
  DeleteObject(pen);
}

TEST(GdiDib, StretchDIBitsScalesBottomUpAndTopDownPictures) {
  // A 2 × 2 picture: blue-green-red bytes, rows padded to 8 bytes.
  const BYTE bottom_up[16] = {0, 0, 255, 0, 255, 0, 0, 0,   // bottom row: red, green
                              255, 0, 0, 255, 255, 255, 0, 0};  // top row: blue, white
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  Canvas cv(8, 8);
  // The result counts source rows, 2, not the 8 rows painted.
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 8, 8, 0, 0, 2, 2, bottom_up, &info, DIB_RGB_COLORS, SRCCOPY), 2);
  // Each source pixel becomes a 4 × 4 block, so the four corners show the four colours and each
  // colour covers 16 pixels.
  EXPECT_EQ(GetPixel(cv.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 7, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(cv.dc, 0, 7), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 7, 7), kGreen);
  EXPECT_EQ(cv.count(kRed), 16);
  // The same bytes top-down put the red row on top; a negative width mirrors.
  info.bmiHeader.biHeight = -2;
  // Starting at x = 8 with width -8 covers pixels 7 down to 0, so the first source column, red,
  // lands on the right.
  StretchDIBits(cv.dc, 8, 0, -8, 8, 0, 0, 2, 2, bottom_up, &info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(cv.dc, 7, 0), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 0, 0), kGreen);
  // Formats and operations the layer does not draw.
  info.bmiHeader.biBitCount = 8;
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 8, 8, 0, 0, 2, 2, bottom_up, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  info.bmiHeader.biBitCount = 24;
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 8, 8, 0, 0, 2, 2, bottom_up, &info, DIB_RGB_COLORS, SRCINVERT), 0);
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 8, 8, 0, 0, 2, 2, nullptr, &info, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(GdiDib, StretchDIBitsFollowsTheMapping) {
  const BYTE px[4] = {0, 0, 255, 0};  // one red pixel, 32 bits
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  Canvas cv(20, 20);
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  // Ten logical units span 20 pixels, so one unit is two pixels, and the negative height turns y
  // upwards from the origin at row 20.
  SetWindowExtEx(cv.dc, 10, -10, nullptr);
  SetViewportExtEx(cv.dc, 20, 20, nullptr);
  SetViewportOrgEx(cv.dc, 0, 20, nullptr);
  // Logical (0, 0)..(5, 5) is pixels 0..9 across, 10..19 down.
  StretchDIBits(cv.dc, 0, 0, 5, 5, 0, 0, 1, 1, px, &info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(cv.count(kRed), 100);
  EXPECT_EQ(GetPixel(cv.dc, 0, 19), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 9, 10), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 10, 10), RGB(0, 0, 0));
}

}  // namespace
