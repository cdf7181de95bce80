// Text strokes in the core's model text.
#include "lib2d/exchange/model_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/primitive_output.h"
#include "stroke_text.h"

namespace {

void Corner(const Text2D*, const char*, const double w[2], const double h[2], double* x, double* y, int draw) {
  if (draw) {
    zor2d::PrimMoveTo(*x, *y);
    zor2d::PrimLineTo(*x + w[0], *y + w[1]);
    zor2d::PrimLineTo(*x + w[0] + h[0], *y + w[1] + h[1]);
  }
  *x += w[0];
  *y += w[1];
}

// The flush and rewind are needed when going from writing to reading on one stream. fgets keeps
// the line end, so the expected strings carry it too.
std::vector<std::string> Lines(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::vector<std::string> out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) out.push_back(buf);
  return out;
}

// One curve entity per stroke: its head, extents and count written over
// their placeholders at the end, two lines as 4 + 3 Bezier points (the
// joint once), only the last point with mark 0; points lie in the
// detail's plane.
TEST(ModelText, StrokesAsCurveEntitiesWithJointsOnce) {
  // The plane lies at z = 2, so a point written without the mapping would show up as z = 0.
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 2);
  zor2d::ModelTextPlaneFromNormal();
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  zor2d::ModelTextSetStream(f);
  zor2d::SetTextStrokeRenderer(Corner);
  char s[] = "A";
  Text2D t = stroke_test::StraightText(s);
  t.level = 3;
  t.colour = 6;
  zor2d::SetPrimitiveOutput(zor2d::kPrimModelText);
  zor2d::OutputTextStrokes(&t);
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  zor2d::SetTextStrokeRenderer(nullptr);
  // The writer lets go of the stream before it is closed below.
  zor2d::ModelTextSetStream(nullptr);
  const std::vector<std::string> lines = Lines(f);
  std::fclose(f);
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
  ASSERT_EQ(lines.size(), 5u + 7u);
  EXPECT_EQ(lines[0], ":ENTITY\n");
  EXPECT_EQ(lines[1], "   2    3 type, level\n");
  EXPECT_EQ(lines[2], "   1    6    0 visibility color style\n");
  double e[6];
  ASSERT_EQ(std::sscanf(lines[3].c_str(), "%lf %lf %lf %lf %lf %lf", &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]), 6);
  // The stroke runs (0, 0), (4, 0), (4, 5), so x spans 0 to 4, y 0 to 5, and z stays at 2.
  const double want[6] = {0, 4, 0, 5, 2, 2};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(e[i], want[i]) << i;
  EXPECT_EQ(lines[4], "    7    0.00000e+00    0\n");
  for (size_t i = 5; i < lines.size(); ++i) {
    double x, y, z;
    int mark;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %d", &x, &y, &z, &mark), 4) << lines[i];
    EXPECT_EQ(mark, i + 1 == lines.size() ? 0 : 1) << i;
    EXPECT_EQ(z, 2);
  }
  // The points start at index 5, so index 8 is the fourth: the end of the first line and the start
  // of the second.
  EXPECT_EQ(lines[8], "    4.00000e+00    0.00000e+00    2.00000e+00    1\n") << "the joint once, continuing";
}

}  // namespace
