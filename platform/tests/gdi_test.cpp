/*
 * Draws into small rasters through GDI calls and reads the pixels back, covering lines, mix modes,
 * dashes, fills, clipping, gradients, paths, blits and PNG files. The drawing tests use a fresh
 * Canvas that starts out black, and their exact pixel counts rely on that. Selected objects, mix
 * mode, background colour and clipping stay in the context until replaced, so the order of the
 * calls decides what each drawing does.
 */
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gdi_canvas.h"
#include "platform/window.h"

namespace {

using gditest::Canvas;

constexpr COLORREF kRed = RGB(255, 0, 0);
// 166 is 0xA6, the high byte of the 16-bit blue 0xA600 that ends the gradient below, so the two
// can be compared exactly.
constexpr COLORREF kBlue = RGB(0, 0, 166);

TEST(Gdi, LinesLeaveOutTheirLastPixelAndPolylinesTouchJointsOnce) {
  Canvas c(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  SelectObject(c.dc, pen);
  MoveToEx(c.dc, 2, 2, nullptr);
  LineTo(c.dc, 7, 2);
  EXPECT_EQ(GetPixel(c.dc, 2, 2), kRed);
  EXPECT_EQ(GetPixel(c.dc, 6, 2), kRed);
  EXPECT_EQ(GetPixel(c.dc, 7, 2), 0u);
  // A one-point polyline made into a step to the pixel below lights one pixel.
  POINT one[2] = {{10, 10}, {10, 11}};
  Polyline(c.dc, one, 2);
  EXPECT_EQ(GetPixel(c.dc, 10, 10), kRed);
  EXPECT_EQ(GetPixel(c.dc, 10, 11), 0u);
  // Five pixels from the line, x = 2..6, and one from the polyline.
  EXPECT_EQ(c.count(kRed), 6);
  // Under XOR a closed polyline's corners are not cancelled by the next segment.
  SetROP2(c.dc, R2_XORPEN);
  POINT sq[5] = {{1, 12}, {5, 12}, {5, 16}, {1, 16}, {1, 12}};
  // On black, XOR with red gives red once and black again if repeated, so a corner drawn by both
  // of its segments would vanish.
  Polyline(c.dc, sq, 5);
  EXPECT_EQ(GetPixel(c.dc, 5, 12), kRed);
  EXPECT_EQ(GetPixel(c.dc, 5, 16), kRed);
  EXPECT_EQ(GetPixel(c.dc, 1, 16), kRed);
  DeleteObject(pen);
}

TEST(Gdi, MixModesCombinePenAndDestination) {
  struct Case {
    int mode;
    COLORREF pen, dst, want;
  };
  // Each row gives mode, pen, destination and expected result. For R2_XORPEN, 0x0000FF ^ 0x00FF0F
  // = 0x00FFF0; R2_NOT ignores the pen and inverts 0x00FF00 within 24 bits to 0xFF00FF.
  const Case cases[] = {
      {R2_COPYPEN, 0x123456, 0xABCDEF, 0x123456}, {R2_XORPEN, 0x0000FF, 0x00FF0F, 0x00FFF0},
      {R2_NOT, 0x123456, 0x00FF00, 0xFF00FF},     {R2_NOP, 0x123456, 0xABCDEF, 0xABCDEF},
      {R2_BLACK, 0x123456, 0xABCDEF, 0x000000},   {R2_WHITE, 0x123456, 0xABCDEF, 0xFFFFFF},
      {R2_MERGEPEN, 0x0000F0, 0x00000F, 0x0000FF}, {R2_MASKPEN, 0x0000F0, 0x0000FF, 0x0000F0},
  };
  for (const Case& k : cases) {
    Canvas c(3, 1);
    SetPixel(c.dc, 0, 0, k.dst);
    HPEN pen = CreatePen(PS_SOLID, 0, k.pen);
    SelectObject(c.dc, pen);
    SetROP2(c.dc, k.mode);
    MoveToEx(c.dc, 0, 0, nullptr);
    // The end point is left out, so this step touches pixel 0 alone.
    LineTo(c.dc, 1, 0);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), k.want) << "mode " << k.mode;
    DeleteObject(pen);
  }
}

TEST(Gdi, XorDrawingTwiceRestoresTheRasterBitForBit) {
  Canvas c(120, 90);
  // A busy background: a gradient and some copied lines.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {120, 90, 0xFF00, 0x8000, 0xA600, 0}};
  GRADIENT_RECT gr{0, 1};
  GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
  HPEN thin = CreatePen(PS_SOLID, 0, RGB(10, 200, 30));
  HPEN dots = CreatePen(PS_DOT, 0, RGB(255, 255, 84));
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(84, 84, 255));
  HBRUSH brush = CreateSolidBrush(RGB(168, 0, 168));
  // Taken after the gradient and before any XOR drawing; this is the state the second pass has to
  // bring back.
  const plat::gdi::Image before = c.image();
  auto draw = [&] {
    // Some points lie outside the 120 × 90 raster, so clipped segments must also hit the same
    // pixels in both passes.
    POINT zig[6] = {{-30, 5}, {60, 80}, {70, 10}, {119, 89}, {5, 60}, {200, -40}};
    SelectObject(c.dc, thin);
    Polyline(c.dc, zig, 6);
    SelectObject(c.dc, dots);
    SetBkColor(c.dc, RGB(0, 0, 0));
    POINT bez[7] = {{3, 3}, {100, 0}, {0, 90}, {110, 80}, {60, 40}, {20, 85}, {118, 2}};
    PolyBezier(c.dc, bez, 7);
    SelectObject(c.dc, wide);
    Polyline(c.dc, zig + 1, 4);
    SelectObject(c.dc, brush);
    Rectangle(c.dc, 30, 20, 80, 50);
  };
  SetROP2(c.dc, R2_XORPEN);
  draw();
  // Without this check, drawing nothing at all would also pass the comparison after the second
  // pass.
  EXPECT_NE(c.image(), before);
  draw();
  EXPECT_EQ(c.image(), before);
  DeleteObject(thin);
  DeleteObject(dots);
  DeleteObject(wide);
  DeleteObject(brush);
}

TEST(Gdi, DottedPensPaintTheirGapsInTheBackgroundColourWhenOpaque) {
  Canvas c(40, 3);
  HPEN dots = CreatePen(PS_DOT, 0, kRed);
  SelectObject(c.dc, dots);
  SetBkColor(c.dc, kBlue);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 40, 1);
  EXPECT_GT(c.count(kRed), 10);
  // In opaque mode, which is in force until SetBkMode below, each of the 40 pixels is either dash
  // or gap.
  EXPECT_EQ(c.count(kRed) + c.count(kBlue), 40);
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 2, nullptr);
  LineTo(c.dc, 40, 2);
  // The transparent line adds the same number of red pixels as the first and no blue ones. Half
  // the red is therefore one line's dashes, and the blue is still the first line's gaps: 40 less
  // those dashes.
  EXPECT_EQ(c.count(kBlue), 40 - c.count(kRed) / 2);
  DeleteObject(dots);
}

TEST(Gdi, RectanglesFillRectsAndClippingLimitAllOutput) {
  Canvas c(10, 10);
  HBRUSH b = CreateSolidBrush(kBlue);
  HPEN p = CreatePen(PS_SOLID, 0, kRed);
  SelectObject(c.dc, b);
  SelectObject(c.dc, p);
  Rectangle(c.dc, 0, 0, 10, 10);
  // The outline of a 10 × 10 square has 4 · 9 = 36 pixels, leaving 8 × 8 = 64 for the brush.
  EXPECT_EQ(c.count(kRed), 36);
  EXPECT_EQ(c.count(kBlue), 64);
  RECT r{2, 2, 5, 4};
  FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Right and bottom are left out: (5 - 2) · (4 - 2) = 6 pixels.
  EXPECT_EQ(c.count(0), 6);
  HRGN clip = CreateRectRgn(0, 0, 3, 10);
  SelectClipRgn(c.dc, clip);
  RECT all{0, 0, 10, 10};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The fill asks for the whole raster, but only the region's 3 × 10 pixels may change.
  EXPECT_EQ(c.count(RGB(255, 255, 255)), 30);
  // A null region lifts the clipping; otherwise (9,9) would still be out of reach.
  SelectClipRgn(c.dc, nullptr);
  EXPECT_NE(SetPixel(c.dc, 9, 9, 0), CLR_INVALID);
  DeleteObject(clip);
  DeleteObject(b);
  DeleteObject(p);
}

TEST(Gdi, VerticalGradientRunsFromTheTopColourToTheBottomColour) {
  Canvas c(4, 100);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 100, 0, 0, 0xA600, 0}};
  GRADIENT_RECT gr{0, 1};
  ASSERT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  // The lower vertex sits at y = 100, just outside the raster, yet the last row must already show
  // the full end colour.
  EXPECT_EQ(GetPixel(c.dc, 3, 99), kBlue);
  for (int y = 1; y < 100; ++y) EXPECT_GE(GetBValue(GetPixel(c.dc, 2, y)), GetBValue(GetPixel(c.dc, 2, y - 1)));
  EXPECT_FALSE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_TRIANGLE));
}

TEST(Gdi, FlattenedPathsStartAndEndOnTheControlPolygonEnds) {
  Canvas c(10, 10);
  POINT bez[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  ASSERT_TRUE(BeginPath(c.dc));
  PolyBezier(c.dc, bez, 4);
  EndPath(c.dc);
  // Null buffers with size 0 only ask for the number of points, here the four control points as
  // recorded.
  EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), 4);
  ASSERT_TRUE(FlattenPath(c.dc));
  int n = GetPath(c.dc, nullptr, nullptr, 0);
  ASSERT_GT(n, 8);
  std::vector<POINT> pts(n);
  std::vector<BYTE> types(n);
  // A buffer one entry short is refused with -1 instead of being filled in part.
  EXPECT_EQ(GetPath(c.dc, pts.data(), types.data(), n - 1), -1);
  ASSERT_EQ(GetPath(c.dc, pts.data(), types.data(), n), n);
  EXPECT_EQ(types[0], PT_MOVETO);
  EXPECT_EQ(types[n - 1], PT_LINETO);
  EXPECT_EQ(pts[n - 1].x, 100);
  EXPECT_EQ(pts[n - 1].y, 0);
  // The top of the arch lies at 75 (the curve's own midpoint).
  LONG top = 0;
  for (POINT p : pts) top = std::max(top, p.y);
  // At the middle of the curve y = (0 + 3 · 100 + 3 · 100 + 0) / 8 = 75.
  EXPECT_EQ(top, 75);
  // Nothing was drawn while the path was open.
  EXPECT_EQ(c.count(0), 100);
}

TEST(Gdi, WindowsDrawIntoARasterOfTheirClientSizeAndBlitsCopyBetweenContexts) {
  HWND w = CreateWindowExA(0, "STATIC", "", WS_VISIBLE, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HDC wdc = GetDC(w);
  HDC mem = CreateCompatibleDC(wdc);
  HBITMAP bm = CreateCompatibleBitmap(wdc, 30, 20);
  // The previous bitmap is kept so that it can be selected again before bm is deleted.
  HGDIOBJ old = SelectObject(mem, bm);
  EXPECT_NE(old, nullptr);
  SetPixel(mem, 4, 5, kRed);
  ASSERT_TRUE(BitBlt(wdc, 0, 0, 30, 20, mem, 0, 0, SRCCOPY));
  plat::gdi::Image img = plat::gdi::window_image(w);
  ASSERT_EQ(img.width, 30);
  ASSERT_EQ(img.height, 20);
  EXPECT_EQ(img.at(4, 5), kRed);
  EXPECT_EQ(SelectObject(mem, old), static_cast<HGDIOBJ>(bm));
  // The window grows: what was drawn stays where the sizes overlap.
  MoveWindow(w, 0, 0, 50, 40, FALSE);
  // The image is fetched again after the resize, because the earlier one describes the 30 × 20
  // raster.
  img = plat::gdi::window_image(w);
  EXPECT_EQ(img.width, 50);
  EXPECT_EQ(img.at(4, 5), kRed);
  EXPECT_EQ(CreateCompatibleBitmap(wdc, 0, 5), nullptr);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(w, wdc);
  DestroyWindow(w);
  // A destroyed window yields an empty image, so callers can test the width.
  EXPECT_EQ(plat::gdi::window_image(w).width, 0);
}

TEST(Gdi, PngFilesKeepEveryPixelAndAFailedWriteLeavesNothing) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "zor_gdi_png";
  fs::create_directories(dir);
  plat::gdi::Image img{3, 2, {RGB(1, 2, 3), RGB(255, 0, 0), 0, RGB(0, 0, 166), RGB(252, 84, 255), 0xFFFFFF}};
  std::string err;
  ASSERT_TRUE(plat::gdi::write_png(img, dir / "a.png", &err)) << err;
  plat::gdi::Image back;
  ASSERT_TRUE(plat::gdi::read_png(dir / "a.png", back, &err)) << err;
  EXPECT_EQ(back, img);
  EXPECT_FALSE(plat::gdi::write_png(img, dir / "missing" / "b.png", &err));
  // The failed write must not create the missing parent folder either.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_FALSE(plat::gdi::read_png(dir / "none.png", back, &err));
  {
    FILE* f = std::fopen((dir / "bad.png").c_str(), "wb");
    std::fputs("not a picture at all", f);
    // Closing flushes the text to disk, so the reader meets a file that exists but holds no PNG
    // data, unlike none.png, which is absent.
    std::fclose(f);
  }
  EXPECT_FALSE(plat::gdi::read_png(dir / "bad.png", back, &err));
  fs::remove_all(dir);
}

}  // namespace
