// Placeable metafiles and the metafile stream of the plot target.
#include "lib2d/exchange/metafile_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/exchange/primitive_output.h"
#include "stroke_text.h"

namespace {

std::vector<uint8_t> Bytes(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::vector<uint8_t> b;
  for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<uint8_t>(c));
  return b;
}
int W16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }
uint32_t W32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(W16(b, at)) | static_cast<uint32_t>(static_cast<uint16_t>(W16(b, at + 2))) << 16;
}

// The records after the headers: function and parameters.
struct Rec {
  int function;
  std::vector<int> params;
};
std::vector<Rec> Records(const std::vector<uint8_t>& b) {
  std::vector<Rec> out;
  for (size_t at = 40; at + 6 <= b.size();) {
    const uint32_t words = W32(b, at);
    Rec r{static_cast<uint16_t>(W16(b, at + 4)), {}};
    for (uint32_t i = 3; i < words; ++i) r.params.push_back(W16(b, at + 2 * i));
    out.push_back(r);
    if (words < 3) break;
    at += 2 * words;
  }
  return out;
}

struct MetafileTest : ::testing::Test {
  std::FILE* f = nullptr;
  void SetUp() override { f = std::tmpfile(); }
  void TearDown() override { std::fclose(f); }
};

// Headers by the window's shape (a rotated drawing swaps width and
// height); the size in words written at the end;
// a window without extent writes nothing.
TEST_F(MetafileTest, HeadersAndSize) {
  struct Case {
    double xmax, ymax;
    int rotate, right, bottom;
  } cases[] = {{100, 100, 0, 10000, 10000}, {100, 50, 0, 10000, 5000}, {100, 50, 1, 5000, 10000}};
  for (const Case& c : cases) {
    std::FILE* g = std::tmpfile();
    ASSERT_EQ(zor2d::WMF_Init(g, 0, c.xmax, 0, c.ymax, c.rotate, 0.2, 0.1), 1);
    const double xs[3] = {0, 50, 100}, ys[3] = {0, 25, 0};
    EXPECT_EQ(zor2d::WMF_Polyline(g, xs, ys, 3), 1);
    ASSERT_EQ(zor2d::WMF_Term(g), 1);
    const std::vector<uint8_t> b = Bytes(g);
    std::fclose(g);
    EXPECT_EQ(W32(b, 0), 0x9AC6CDD7u);
    EXPECT_EQ(W16(b, 10), c.right);
    EXPECT_EQ(W16(b, 12), c.bottom);
    int sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(W16(b, i));
    EXPECT_EQ(static_cast<uint16_t>(W16(b, 20)), sum);
    EXPECT_EQ(W32(b, 22 + 6), (b.size() - 22) / 2);
    const std::vector<Rec> r = Records(b);
    ASSERT_EQ(r.size(), 7u + 3u + 1u);
    EXPECT_EQ(r[1].function, 0x02FA);
    EXPECT_EQ(r[1].params[1], 12) << "60 x the pen width";
    EXPECT_EQ(r[6].params, (std::vector<int>{c.bottom, c.right}));
    EXPECT_EQ(r[7].function, 0x0214);
    EXPECT_EQ(r.back().function, 0);
  }
  EXPECT_EQ(zor2d::WMF_Init(f, 5, 5, 3, 3, 0, 0.2, 0.1), 0);
  EXPECT_TRUE(Bytes(f).empty());
}

void Tick(const Text2D*, const char*, const double w[2], const double*, double* x, double* y, int draw) {
  if (draw) {
    zor2d::PrimMoveTo(*x, *y);
    zor2d::PrimLineTo(*x + w[0], *y + w[1]);
    zor2d::PrimArcTo(*x + 1.5 * w[0], *y, *x + 2 * w[0], *y);  // collinear: one line
  }
  *x += w[0];
  *y += w[1];
}

// Target 2 with only the metafile stream: nothing for a move, each line
// and arc as its own MOVETO and LINETO; a collinear arc is one line.
TEST_F(MetafileTest, PlotTargetWritesLinesWithTheirOwnMoves) {
  ASSERT_EQ(zor2d::WMF_Init(f, 0, 100, 0, 100, 0, 0.2, 0.1), 1);
  zor2d::SetTextStrokeRenderer(Tick);
  char s[] = "A";
  Text2D t = stroke_test::StraightText(s);
  t.x = 10, t.y = 10;
  zor2d::SetMetafileOutputStream(f);
  zor2d::SetPrimitiveOutput(zor2d::kPrimPlot);
  zor2d::OutputTextStrokes(&t);
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  zor2d::SetMetafileOutputStream(nullptr);
  zor2d::SetTextStrokeRenderer(nullptr);
  const std::vector<Rec> r = Records(Bytes(f));
  ASSERT_EQ(r.size(), 7u + 4u);
  // 110 x 110 with margins of 5.5: s = 10000 / 110; (10, 10) maps to
  // X = s * (10 + 5.5), Y = s * (105.5 - 10).
  const int X = static_cast<int>(10000.0 / 110 * 15.5), Y = static_cast<int>(10000.0 / 110 * 95.5);
  EXPECT_EQ(r[7].function, 0x0214);
  EXPECT_EQ(r[7].params, (std::vector<int>{Y, X}));
  EXPECT_EQ(r[8].function, 0x0213);
  EXPECT_EQ(r[9].function, 0x0214);
  EXPECT_EQ(r[10].function, 0x0213);
}

// Over a square window of 110 (with margins) the scale is 10000/110: a
// marker is a cross of 30 units each way, a circle one ellipse over its
// corners mapped one by one, the second pen replaces the first, the start
// point symbol's brush comes from the palette.
TEST_F(MetafileTest, MarkersCirclesPensAndTheStartPoint) {
  ASSERT_EQ(zor2d::WMF_Init(f, 0, 100, 0, 100, 0, 0.5, 0.25), 1);
  const size_t set_up = Records(Bytes(f)).size();
  zor2d::WmfMarker(f, 50, 50);
  zor2d::WmfCircle(f, 50, 50, 10);
  zor2d::WmfSelectSecondPen(f);
  zor2d::WmfStartPointSymbol(f, 50, 50);
  const std::vector<Rec> r = Records(Bytes(f));
  ASSERT_EQ(r.size(), set_up + 4 + 1 + 3 + 14);
  const Rec* m = &r[set_up];
  // (50, 50) maps to (5045, 5045): the frame starts 5.5 units before the drawing.
  EXPECT_EQ(m[0].function, 0x0214);
  EXPECT_EQ(m[0].params, (std::vector<int>{5045, 5015}));
  EXPECT_EQ(m[1].params, (std::vector<int>{5045, 5075}));
  EXPECT_EQ(m[2].params, (std::vector<int>{5015, 5045}));
  EXPECT_EQ(m[3].params, (std::vector<int>{5075, 5045}));
  EXPECT_EQ(m[4].function, 0x0418);
  EXPECT_EQ(m[4].params, (std::vector<int>{4136, 5954, 5954, 4136}));
  EXPECT_EQ(m[5].function, 0x01F0);
  EXPECT_EQ(m[6].function, 0x02FA);
  EXPECT_EQ(m[6].params[1], 15) << "60 x the second width";
  EXPECT_EQ(m[7].function, 0x012D);
  EXPECT_EQ(m[9].function, 0x02FC);
  EXPECT_EQ(m[9].params, (std::vector<int>{0, static_cast<int16_t>(168 | 168 << 8), 168, 0})) << "palette colour 7";
  EXPECT_EQ(m[11].function, 0x0817);
  EXPECT_EQ(m[13].function, 0x081A);
  EXPECT_EQ(m[13].params, (std::vector<int>{5125, 5045, 5045, 4965, 5125, 5125, 4965, 4965}));
}

}  // namespace
