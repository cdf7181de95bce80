// The PostScript outline import, the pasted sketch text and the background
// picture's raster block.
#include <cmath>
#include <string>
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "../src/eps_lines.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/exchange/raster_picture.h"
#include "model/levels.h"

namespace {

// Tests three ways of bringing outside content in, each by feeding short literal text and checking
// what comes out. Outline text goes through ImportEpsText or, one line at a time, through
// EpsParseLine; pasted sketch commands go through PasteCommandLine2D. Both imports add to the
// drawing behind d_, so the checks walk its element and contour lists, with the first and last
// pointers standing for the oldest and newest entries. The paste fixture derives from this one to
// share its element counter. The raster tests need no drawing: they parse a block into a
// BackgroundPicture, then write, move or reparse it.
class EpsImportTest : public DetailTest {
 protected:
  // A negative type counts every element in the drawing; any other value counts only the elements
  // of that type.
  int elements(int type = -1) const {
    int n = 0;
    for (Element2D* e = d_->first_element; e; e = e->next) n += type < 0 || e->type == type;
    return n;
  }
  // Measures the straight distance between the end points, so for an arc or a spline it is the
  // chord, not the length along the curve.
  static double length(const Element2D* e) { return std::hypot(e->end->x - e->start->x, e->end->y - e->start->y); }
};

TEST_F(EpsImportTest, MovesAndLinesMakeAContourInMillimetres) {
  ASSERT_EQ(zor2d::ImportEpsText("%!PS-Adobe-3.0\n0 0 m\n100 0 l\n100 100 l\n", "a.eps"), 1);
  ASSERT_EQ(elements(kElemLine), 2);
  // One file unit is 0.352778 mm, so a side of 100 units comes out as 35.2778.
  EXPECT_NEAR(length(d_->first_element), 35.2778, 1e-9);
  EXPECT_NEAR(length(d_->last_element), 35.2778, 1e-9);
  ASSERT_NE(d_->first_contour, nullptr);
  EXPECT_EQ(contour_member_count(d_->first_contour), 2);
}

TEST_F(EpsImportTest, ACurveIsASplineOfTwoNodesThenTheLine) {
  // The curve takes two control points and then its end, starting from the current point. It
  // leaves the current point at x = 30, which is where the following line must start. The text
  // also covers line ends of CR LF.
  ASSERT_EQ(zor2d::ImportEpsText("%!\r\n0 0 m\r\n10 0 20 10 30 0 c\r\n40 0 l\r\n", "a.eps"), 1);
  ASSERT_EQ(elements(), 2);
  ASSERT_EQ(d_->first_element->type, kElemSpline);
  EXPECT_EQ(d_->first_element->geom.spline.node_count, 2);
  EXPECT_NEAR(d_->last_element->start->x, 30 * 0.352778, 1e-9);
  EXPECT_NEAR(d_->last_element->end->x, 40 * 0.352778, 1e-9);
}

TEST_F(EpsImportTest, PrologAndSetupDrawNothing) {
  const std::string text = "%!\n%%BeginProlog\n0 0 m\n100 0 l\n%%EndProlog\n%%BeginSetup\n5 5 m\n9 9 l\n%%EndSetup\n";
  // The result is 1 although nothing is drawn: it reports that the text was accepted, not how many
  // elements were made.
  ASSERT_EQ(zor2d::ImportEpsText(text, "a.eps"), 1);
  EXPECT_EQ(elements(), 0);
}

TEST_F(EpsImportTest, ColoursAreMatchedToThePalette) {
  EXPECT_EQ(zor2d::NearestPaletteColor(255, 0, 0), 4);
  EXPECT_EQ(zor2d::NearestPaletteColor(255, 255, 255), 15);
  EXPECT_EQ(zor2d::NearestPaletteColor(0, 0, 0), 0);
  // Colour components in the file run from 0 to 1, while NearestPaletteColor takes 0 to 255; full
  // red ends at palette entry 4 either way.
  ASSERT_EQ(zor2d::ImportEpsText("%!\n1 0 0 rgb\n0 0 m\n10 0 l\n", "a.eps"), 1);
  ASSERT_NE(d_->first_contour, nullptr);
  EXPECT_EQ(d_->first_contour->colour, 4);
}

TEST_F(EpsImportTest, ALayerNamesANewLevelAfterTheHighest) {
  AddLevel(3, 1, "mine");
  // Read before the import, because the import itself adds levels and would raise the maximum.
  const int highest = GetMaxLevel();
  ASSERT_EQ(zor2d::ImportEpsText("%!\n(Outline) Ln\n0 0 m\n10 0 l\n(Second) Ln\n", "a.eps"), 1);
  EXPECT_STREQ(GetLevelComment(highest + 1), "Outline");
  EXPECT_STREQ(GetLevelComment(highest + 2), "Second");
  ASSERT_NE(d_->first_element, nullptr);
  // The line is drawn after the first Ln and before the second, so it belongs to the first new
  // level.
  EXPECT_EQ(d_->first_element->level, highest + 1);
  SetWorkingLevel(1);
}

TEST_F(EpsImportTest, TheTransformationOfOneFileDoesNotReachTheNext) {
  // The matrix doubles the coordinates, so 10 units become 20 * 0.352778 mm. Both imports land in
  // the same drawing: the first element comes from a.eps and the last from b.eps, which must be
  // back at plain scale.
  ASSERT_EQ(zor2d::ImportEpsText("%!\n2 0 0 2 0 0 @tm\n0 0 m\n10 0 l\n", "a.eps"), 1);
  ASSERT_EQ(zor2d::ImportEpsText("%!\n0 0 m\n10 0 l\n", "b.eps"), 1);
  EXPECT_NEAR(length(d_->first_element), 20 * 0.352778, 1e-9);
  EXPECT_NEAR(length(d_->last_element), 10 * 0.352778, 1e-9);
}

TEST_F(EpsImportTest, TextWithoutPostScriptIsRefused) {
  // The drawing commands are valid; only the leading %! is absent, and that alone refuses the text
  // before any element is made.
  EXPECT_EQ(zor2d::ImportEpsText("0 0 m\n10 0 l\n", "a.eps"), 0);
  EXPECT_TRUE(error_was_shown(777));
  EXPECT_EQ(elements(), 0);
}

TEST(EpsLines, OperandsNamesAndStrings) {
  const zor2d::EpsLine a = zor2d::EpsParseLine("1 2 3 4 5 6 c");
  EXPECT_EQ(a.code, zor2d::kEpsCurve);
  EXPECT_EQ(a.operands.size(), 6u);
  const zor2d::EpsLine b = zor2d::EpsParseLine("/_Helvetica 12 Tf");
  EXPECT_EQ(b.code, zor2d::kEpsFont);
  // The slash that marks a name is dropped, but the underscore after it stays.
  EXPECT_EQ(b.text, "_Helvetica");
  const zor2d::EpsLine c = zor2d::EpsParseLine("(Hello) Tx");
  EXPECT_EQ(c.code, zor2d::kEpsText);
  EXPECT_EQ(c.text, "Hello");
  EXPECT_EQ(zor2d::EpsParseLine("1 2 m x").code, 0);  // more than one word after the operands
  // Thirteen numbers are given; those beyond kEpsMaxOperands are not kept.
  EXPECT_EQ(zor2d::EpsParseLine("1 2 3 4 5 6 7 8 9 10 11 12 13 l").operands.size(), zor2d::kEpsMaxOperands);
}

// ---- Paste ----

class SketchPasteTest : public EpsImportTest {
 protected:
  // Paste state lives outside the drawing and carries over from one command line to the next, so
  // it is reset here to keep one test's lines from continuing another's.
  void SetUp() override {
    EpsImportTest::SetUp();
    zor2d::ResetSketchPaste2D();
  }
  // Drops the result of each line; a test that checks for refusal calls PasteCommandLine2D itself.
  void paste(std::initializer_list<const char*> lines) {
    for (const char* l : lines) PasteCommandLine2D(l);
  }
};

TEST_F(SketchPasteTest, LinesMakeOneClosedContour) {
  // Each l starts where the previous command ended. The last one returns to the point of the move,
  // so three lines close the contour and its start and end are the same.
  paste({"zorva", "m 0 0", "l 10 0", "l 10 10", "l 0 0"});
  ASSERT_NE(d_->first_contour, nullptr);
  EXPECT_EQ(d_->first_contour->next, nullptr);
  EXPECT_EQ(contour_member_count(d_->first_contour), 3);
  EXPECT_EQ(d_->first_contour->start, d_->first_contour->end);
}

TEST_F(SketchPasteTest, AnArcThroughThreePoints) {
  // The command gives a point on the arc and then its end. The circle through (0, 0), (5, 5) and
  // (10, 0) has its centre at (5, 0) and radius 5.
  paste({"zorva", "m 0 0", "a 5 5 10 0"});
  ASSERT_EQ(elements(kElemArc), 1);
  EXPECT_NEAR(d_->first_element->geom.arc.r, 5, 1e-9);
  EXPECT_NEAR(d_->first_element->geom.arc.cx, 5, 1e-9);
}

TEST_F(SketchPasteTest, ABezierSpanAndRefusedLines) {
  paste({"zorva", "m 0 0", "b 0 10 10 10 10 0"});
  ASSERT_EQ(elements(kElemSpline), 1);
  EXPECT_EQ(d_->first_element->geom.spline.node_count, 2);
  EXPECT_EQ(PasteCommandLine2D("l 5"), 0);  // a missing number
  EXPECT_EQ(PasteCommandLine2D("q 1 2"), 0);
  // Still the one spline: a refused line leaves no element behind.
  EXPECT_EQ(elements(), 1);
}

TEST_F(SketchPasteTest, WithoutAMoveTheElementsStayFree) {
  // It is m that opens a contour, so these lines are drawn but joined to none.
  paste({"zorva", "l 10 0", "l 10 10"});
  EXPECT_EQ(elements(kElemLine), 2);
  EXPECT_EQ(d_->first_contour, nullptr);
}

// ---- Picture ----

BackgroundPicture grey_picture() {
  // The parser wants three lines ahead of the bracketed matrix, whatever they say. After the
  // matrix come, among others, width 2, height 2, 8 bits and 1 channel, so the data is four pixels
  // of two hex digits each.
  const std::string block =
      "%BeginRaster\nRasterFormat\n[ ScaleX SkewX SkewY ScaleY ]\n[ 1 0 0 1 0 100 ] 0 0 2 2 2 2 8 1 0 \nXI\n%10203040\n%%EndData\n";
  BackgroundPicture p;
  std::string why;
  EXPECT_TRUE(zor2d::ParseRasterBlock(block, &p, &why)) << why;
  return p;
}

TEST(RasterPicture, AGreyPictureIsWrittenPixelByPixel) {
  const BackgroundPicture p = grey_picture();
  const std::string text = zor2d::WriteRasterBlock(p);
  EXPECT_NE(text.find("XI\n%10203040\n%%EndData\n"), std::string::npos) << text;
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(text.rfind("%BeginRaster\n", 0), 0u);
}

TEST(RasterPicture, AWrittenBlockReadsBackTheSame) {
  BackgroundPicture p = grey_picture();
  // Two pixels across 10.265433 make 5.1327165 each, more digits than a written scale keeps, so
  // the corners return only nearly equal while the bits must match exactly.
  p.x0 = 1.234567, p.x1 = 11.5, p.y0 = -3, p.y1 = 7.25;
  BackgroundPicture q;
  std::string why;
  ASSERT_TRUE(zor2d::ParseRasterBlock(zor2d::WriteRasterBlock(p), &q, &why)) << why;
  EXPECT_EQ(q.bits, p.bits);
  EXPECT_EQ(q.grey, 1);
  // Within the 6 digits of the scales, over the picture's extent.
  for (auto [a, b] : {std::pair{p.x0, q.x0}, {p.x1, q.x1}, {p.y0, q.y0}, {p.y1, q.y1}}) EXPECT_NEAR(a, b, 1e-5 * 20);
}

// A colour picture of 25 pixels: data lines of 10, 10 and 5 pixels; placed
// and moved, it keeps its size.
TEST(RasterPicture, ColourDataLinesAndPlacement) {
  std::string block = "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 25 1 25 1 8 3 0 \nXI\n%";
  for (int i = 0; i < 25; ++i) block += "0A0B0C";
  block += "\n%%EndData\n";
  BackgroundPicture p;
  std::string why;
  ASSERT_TRUE(zor2d::ParseRasterBlock(block, &p, &why)) << why;
  zor2d::SetPictureRect(p, 10, 60, 20, 22);
  const std::string text = zor2d::WriteRasterBlock(p);
  const size_t xi = text.find("XI\n");
  ASSERT_NE(xi, std::string::npos);
  std::vector<size_t> pixels;
  size_t start = xi + 3;
  // Walks the lines after XI up to the end mark. Without the leading percent sign, six hex digits
  // make one pixel, so a line of 61 characters holds 10.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line == "%%EndData") break;
    ASSERT_EQ(line[0], '%') << line;
    pixels.push_back((line.size() - 1) / 6);
  }
  EXPECT_EQ(pixels, (std::vector<size_t>{10, 10, 5}));
  EXPECT_NE(text.find("%0A0B0C0A0B0C"), std::string::npos);
  // The point given becomes the left and top edge. The picture was 50 wide and 2 high, so x runs
  // from -5 to 45 and y from 98 to 100.
  zor2d::MovePicture(p, -5, 100);
  EXPECT_DOUBLE_EQ(p.x0, -5);
  EXPECT_DOUBLE_EQ(p.x1, 45);
  EXPECT_DOUBLE_EQ(p.y1, 100);
  EXPECT_DOUBLE_EQ(p.y0, 98);
}

TEST(RasterPicture, CmykAndRowPadding) {
  int rgb[3];
  // Full magenta and yellow without cyan or black leave pure red.
  zor2d::CmykToRgb(0x00, 0xFF, 0xFF, 0x00, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 0);
  zor2d::CmykToRgb(0, 0, 0, 0xFF, rgb);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
  // Three pixels of four channels: red, black through all inks at full, and white through none.
  // Each is stored as three bytes.
  const std::string block =
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 3 1 3 1 8 4 0 \nXI\n%00FFFF00FFFFFFFF00000000\n%%EndData\n";
  BackgroundPicture p;
  std::string why;
  ASSERT_TRUE(zor2d::ParseRasterBlock(block, &p, &why)) << why;
  ASSERT_EQ(p.bits.size(), 12u);  // 9 bytes padded to 12
  EXPECT_EQ(p.bits[2], 255);      // red, stored blue, green, red
  EXPECT_EQ(p.bits[0], 0);
  EXPECT_EQ(p.bits[3] + p.bits[4] + p.bits[5], 0);
  EXPECT_EQ(p.bits[6] + p.bits[7] + p.bits[8], 3 * 255);
}

TEST(RasterPicture, BadBlocksAreRefused) {
  const char* cases[] = {
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 2 2 2 2 8 1 0 \n%00\n%%EndData\n",             // no XI
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 2 2 2 2 16 1 0 \nXI\n%00\n%%EndData\n",       // 2-byte pixels
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 2 2 2 2 8 1111111118 0 \nXI\n%00\n%%EndData\n",  // channels past int
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 99999 99999 1 1 8 1 0 \nXI\n%00\n%%EndData\n",  // too large
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 0 2 2 2 8 1 0 \nXI\n%00\n%%EndData\n",         // no width
      "a\nb\nc\n[ 1 0 0 1 0 0 ] 0 0 1 1 1 1 8 1 0 \nXI\n%zz\n%%EndData\n",         // no hex digit
      "a\nb\n[ 1 0 0 1 0 0 ] 0 0 1 1 1 1 8 1 0 \nXI\n%00\n%%EndData\n",            // no fourth line
  };
  // Every refusal must give a reason and leave no pixels. The picture and the reason are new for
  // each case, so nothing left from an earlier one can affect the checks.
  for (const char* c : cases) {
    BackgroundPicture p;
    std::string why;
    EXPECT_FALSE(zor2d::ParseRasterBlock(c, &p, &why)) << c;
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(p.bits.empty());
  }
}

}  // namespace
