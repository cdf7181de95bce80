// The plot file writer and the plotter target of the primitive output.
#include "lib2d/exchange/plot_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/settings2d.h"
#include "stroke_text.h"

namespace {

std::string Read(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  return out;
}

struct PlotFile : ::testing::Test {
  std::FILE* f = nullptr;
  void SetUp() override {
    f = std::tmpfile();
    ASSERT_NE(f, nullptr);
  }
  void TearDown() override { std::fclose(f); }
  std::string Body() {
    const std::string all = Read(f);
    const std::string head = " IN; \n SP1; \nPW 0.3; \n PA0,0; \n";
    EXPECT_EQ(all.substr(0, head.size()), head);
    return all.substr(std::min(head.size(), all.size()));
  }
};

// 10000 units on the larger side, turned or not; two decimals.
TEST_F(PlotFile, PointsMappedOntoThePlot) {
  struct Case {
    int turned;
    const char* line;
  } cases[] = {{0, "  PD1000.00, 500.00\n"}, {1, "  PD4500.00,1000.00\n"}};
  for (const Case& c : cases) {
    ASSERT_EQ(zor2d::PlotBegin(f, 0, 100, 0, 50, c.turned, 0.3, 0.1), 1);
    double x = 10, y = 5;
    zor2d::PlotTransform(&x, &y);
    std::rewind(f);
    ASSERT_EQ(zor2d::PlotPenDown(f, 10, 5), 1);
    std::fflush(f);
    const std::string out = Read(f);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
  EXPECT_EQ(zor2d::PlotBegin(f, 5, 5, 1, 1, 0, 0.3, 0.1), 0) << "a drawing without extent";
}

// A line to the last position is left out; a piece is four moves.
TEST_F(PlotFile, RepeatedPositionsLeftOutAndPieces) {
  ASSERT_EQ(zor2d::PlotBegin(f, 0, 100, 0, 100, 0, 0.3, 0.1), 1);
  zor2d::PlotPenDown(f, 0, 0);
  zor2d::PlotLineTo(f, 0.00001, 0);
  zor2d::PlotLineTo(f, 1, 0);
  zor2d::PlotLinePiece(f, 0, 0, 2, 0);
  zor2d::PlotSelectPen(f, 3);
  zor2d::PlotSelectPen(f, 3);
  EXPECT_EQ(Body(),
            "  PD   0.00,   0.00\n  PA 100.00,   0.00\n"
            "  PU   0.00,   0.00\n  PD   0.00,   0.00\n  PD 200.00,   0.00\n  PU 200.00,   0.00\n"
            "SP3;\n ");
}

// An arc as chords on its circle (turned step by step, so drifting outwards
// by well under the tolerance), ending on its end point; a finer tolerance
// gives more.
TEST_F(PlotFile, ArcsAsChords) {
  const ToleranceScope2D tolerance(0.025);  // a chord measure of 0.2
  ASSERT_EQ(zor2d::PlotBegin(f, -10, 10, -10, 10, 0, 0.3, 0.1), 1);
  zor2d::PlotPenDown(f, 10, 0);
  zor2d::PlotArc(f, 10, 0, 0, 10, -10, 0);
  const std::string body = Body();
  int chords = 0;
  double x = 0, y = 0;
  for (size_t p = body.find("PA"); p != std::string::npos; p = body.find("PA", p + 1)) {
    ASSERT_EQ(std::sscanf(body.c_str() + p, "PA%lf,%lf", &x, &y), 2);
    EXPECT_NEAR(std::hypot(x - 5000, y - 5000), 5000, 10) << x << " " << y;
    EXPECT_GE(y, 5000 - 0.01);
    ++chords;
  }
  EXPECT_EQ(chords, 23);  // pi / sqrt(0.2 / 10) steps and the end point
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 5000, 1e-9);
}

// Target 2: each stroke a pen-up move, a pen-down and its lines; the pen
// goes up at the end of the stroke. Without a plotter stream nothing is
// written.
TEST_F(PlotFile, PlotterTargetOfTheTextStrokes) {
  ASSERT_EQ(zor2d::PlotBegin(f, 0, 100, 0, 100, 0, 0.3, 0.1), 1);
  zor2d::SetTextStrokeRenderer(stroke_test::Baseline);
  char s[] = "AB";
  Text2D t = stroke_test::StraightText(s);
  zor2d::SetPrimitiveOutput(zor2d::kPrimPlot);
  zor2d::OutputTextStrokes(&t);
  zor2d::SetPlotterOutputStream(f);
  zor2d::OutputTextStrokes(&t);
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  zor2d::SetPlotterOutputStream(nullptr);
  zor2d::SetTextStrokeRenderer(nullptr);
  EXPECT_EQ(Body(),
            "  PU   0.00,   0.00\n  PD   0.00,   0.00\n  PA 400.00,   0.00\n"
            "  PU 400.00,   0.00\n  PU 400.00,   0.00\n  PD 400.00,   0.00\n  PA 800.00,   0.00\n"
            "  PU 800.00,   0.00\n");
}

}  // namespace
