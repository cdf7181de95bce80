#pragma once
// The raster the GDI tests draw into.
#include "platform/gdi.h"

namespace gditest {

// A memory context over a fresh bitmap, freed at the end of the test.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm;
  HGDIOBJ old;
  Canvas(int w, int h) : bm(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bm)) {}
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  plat::gdi::Image image() const { return plat::gdi::bitmap_image(bm); }
  int count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : image().pixels) n += p == c;
    return n;
  }
};

}  // namespace gditest
