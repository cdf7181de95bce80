// What the punch tool page draws: the preview of the punch, clipped to its
// area and scaled to fit, and the pictures of the three punch kinds.
#include "punch_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gdi_canvas.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "selection_fixture.h"

namespace {

using namespace zor2d;

// Draws punch previews and punch kind pictures into memory and judges them by their pixels, not
// against stored images. The preview test relies on two colours: the canvas starts black and the
// preview paints its area white, so black outside the area shows that nothing spilled over, and
// non-white inside it is the punch. The second test compares the three kind bitmaps with each
// other.
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A memory picture to draw into, black at first.
using Picture = gditest::Canvas;

// The box of the pixels that are neither white nor the background.
struct Box {
  // Starts inverted, so the first pixel found sets all four sides. Test empty() before aspect():
  // an untouched box gives -1048576 / -1048576 = 1, which would pass for a round punch.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  double aspect() const { return double(right - left + 1) / (bottom - top + 1); }
};
// Scans the area with right and bottom exclusive, as a RECT is meant; the box it returns has
// inclusive sides.
Box drawn_box(const plat::gdi::Image& img, const RECT& area) {
  Box b;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (img.at(x, y) != kWhite)
        b.left = std::min(b.left, x), b.right = std::max(b.right, x), b.top = std::min(b.top, y),
        b.bottom = std::max(b.bottom, y);
  return b;
}

class PunchPictures : public SelectionTest {};

TEST_F(PunchPictures, PreviewFitsThePunchIntoItsAreaOnly) {
  BCnt* shape = BuildRectangleBCnt(0, 0, 10, 30, 0);  // a tall shape
  shape->value1 = 0, shape->value2 = 0;
  struct Case {
    const char* what;
    PunchPreview p;
    // The limits bracket width over height with room for line width and rounding: 40x20 gives 2,
    // turned by 90 degrees 0.5, the 10x30 shape about 0.33.
    double minAspect, maxAspect;  // of the drawn box; 0, 0 for nothing drawn
  };
  const Case cases[] = {
      {"rectangle 40x20", {0, 40, 20, 0, 0, 0, nullptr}, 1.6, 2.4},
      {"rectangle turned 90", {0, 40, 20, 0, 90, 0, nullptr}, 0.4, 0.65},
      {"rectangle rounded", {0, 40, 20, 5, 0, 0, nullptr}, 1.6, 2.4},
      {"round", {1, 0, 0, 0, 0, 5, nullptr}, 0.8, 1.25},
      {"shape", {2, 0, 0, 0, 0, 0, shape}, 0.25, 0.45},
      {"no shape", {2, 0, 0, 0, 0, 0, nullptr}, 0, 0},
      {"rectangle without size", {0, 0, 20, 0, 0, 0, nullptr}, 0, 0},
  };
  const RECT area{10, 10, 110, 90};
  for (const Case& c : cases) {
    Picture pic(120, 100);
    DrawPunchPreview(pic.dc, area, c.p);
    const auto img = pic.image();
    EXPECT_EQ(img.at(5, 5), kBlack) << c.what << ": outside the area";
    EXPECT_EQ(img.at(115, 95), kBlack) << c.what;
    EXPECT_EQ(img.at(11, 11), kWhite) << c.what << ": the area is white";
    const Box b = drawn_box(img, area);
    // A zero maximum marks the cases that must leave the area plain white.
    if (c.maxAspect == 0) {
      EXPECT_TRUE(b.empty()) << c.what;
      continue;
    }
    ASSERT_FALSE(b.empty()) << c.what;
    EXPECT_GE(b.aspect(), c.minAspect) << c.what;
    EXPECT_LE(b.aspect(), c.maxAspect) << c.what;
    EXPECT_GT(std::max(b.right - b.left, b.bottom - b.top), 50) << c.what << ": scaled to fit";
  }
  FreeBCntList(&shape);
}

TEST_F(PunchPictures, EachKindHasAPictureOfItsOwn) {
  plat::gdi::Image images[3];
  for (int k = 0; k < 3; ++k) {
    HBITMAP bm = PunchKindPicture(k, 32, 32);
    ASSERT_NE(bm, nullptr) << k;
    images[k] = plat::gdi::bitmap_image(bm);
    // The caller owns the bitmap; the image read from it is still used after this.
    DeleteObject(bm);
    int black = 0;
    for (COLORREF c : images[k].pixels) black += c == kBlack;
    EXPECT_GT(black, 40) << k << ": an outline";
    EXPECT_EQ(images[k].at(0, 0), kWhite) << k;
  }
  // The middle stays white because these two kinds are drawn as outlines, not filled.
  EXPECT_EQ(images[0].at(16, 16), kWhite);
  EXPECT_EQ(images[1].at(16, 16), kWhite);
  EXPECT_NE(images[0], images[1]);
  EXPECT_NE(images[1], images[2]);
  EXPECT_NE(images[0], images[2]);
  EXPECT_EQ(PunchKindPicture(0, 0, 10), nullptr);
}

}  // namespace
