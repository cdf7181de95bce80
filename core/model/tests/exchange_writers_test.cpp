// The DXF and point-text writers and the point-text reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/dxf_writer.h"
#include "model/point_text.h"
#include "exchange_fixture.h"

namespace zor::model::test {
namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

using ExchangeWritersTest = SelectionTest;

TEST_F(ExchangeWritersTest, ADxfPointHasItsCoordinatesWithSixDecimals) {
  select({Obj3D_CreatePoint(1, 2, 3)});
  int result = 0;
  const std::string file = written([&](std::FILE* f) { result = DxfWriteEntities(f, list_); });
  EXPECT_EQ(result, 1);
  // The whole file is compared, so the padding of group codes to three characters and the CR LF
  // line ends are part of the check.
  EXPECT_EQ(file,
            "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPOINT\r\n  8\r\n0\r\n 10\r\n1.000000\r\n 20\r\n2.000000\r\n"
            " 30\r\n3.000000\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST_F(ExchangeWritersTest, APointChainIsAPolylineAndTheFileIsClosed) {
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 0, 0, 0);
  Obj3D_ChainAddPoint(chain, 1, 0, 0);
  Obj3D_ChainAddPoint(chain, 1, 1, 0);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  select({chain, Obj3D_CreateLine(a, b)});
  int result = 0;
  const std::string dxf = written([&](std::FILE* f) { result = DxfWriteEntities(f, list_); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(count_of(dxf, "VERTEX"), 3u);
  // The line breaks around LINE keep the end of POLYLINE from being counted.
  EXPECT_EQ(count_of(dxf, "\r\nLINE\r\n"), 1u);
  // The last 23 characters are the end of the section (5 + 8) and the end of the file (5 + 5).
  EXPECT_EQ(dxf.substr(dxf.size() - 23), "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  const std::string text = written([&](std::FILE* f) { result = TextWriteEntities(f, list_); });
  EXPECT_EQ(result, 1);
  // Each entity is written as its point count followed by one line per point: 3 for the chain,
  // then 2 for the line.
  EXPECT_EQ(text, " 3\r\n 0 0 0\r\n 1 0 0\r\n 1 1 0\r\n 2\r\n 0 0 0\r\n 1 0 0\r\n");
}

TEST_F(ExchangeWritersTest, ASplineIsSampledFromItsStartToItsEnd) {
  Obj3D* e = make_polyline({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
  // Swapping just the type bits keeps the other flags and turns the four polyline points into the
  // control points of one cubic span.
  e->type = (e->type & ~kTypeBits) | kTypeSpline;
  select({e});
  const std::string text = written([&](std::FILE* f) { TextWriteEntities(f, list_); });
  EXPECT_EQ(text.rfind(" 32\r\n 0 0 0\r\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 8), " 3 0 0\r\n");
}

TEST_F(ExchangeWritersTest, FacesTileTheSurfaceGridUFirst) {
  Obj3D* e = make_surface(kSurfBezierGrid);
  SurfaceData* s = SurfaceOf(e);
  s->offset = 0;
  s->u_range = s->v_range = 1;
  // Evenly spaced control points make the patch linear: x = 3u from i / 4 and y = 3v from i % 4.
  for (int i = 0; i < 16; ++i) s->h.bezier.points[i] = Point3d{double(i / 4), double(i % 4), 0};
  s->pts_per_vline = 5;
  s->pts_per_uline = 3;
  select({e});
  int result = 0;
  const std::string dxf = written([&](std::FILE* f) { result = DxfWriteFaces(f, list_); });
  EXPECT_EQ(result, 1);
  // Five points along one direction and three along the other leave 4 * 2 = 8 cells, with one face
  // for each.
  EXPECT_EQ(count_of(dxf, "3DFACE"), 8u);
  // The second face starts at (0, 0.5): v runs inside u.
  const size_t second = dxf.find("3DFACE", dxf.find("3DFACE") + 1);
  // The 16 characters skipped are the rest of the 3DFACE line and the layer pair, 8 each. The y of
  // 1.5 is 3 * 0.5, one step in v.
  EXPECT_EQ(dxf.substr(second, 60).find(" 10\r\n0.000000\r\n 20\r\n1.500000"), 16u);
}

TEST(PointText, EachLineIsReadInAnyNotation) {
  const std::vector<std::tuple<std::string, int, Point3d>> cases = {
      {"1,2,3", 3, {1, 2, 3}},   {"X=5 Y=6", 2, {5, 6, 0}},   {"1 2 3 4", 3, {1, 2, 3}},
      {"P1: 1e2; -2.5", 3, {1, 100, -2.5}}, {"", 0, {}},     {"no digits here", 0, {}}};
  for (const auto& [line, n, p] : cases) {
    // The 9s show that a line with two numbers has its z set to 0 rather than left as it was.
    double xyz[3] = {9, 9, 9};
    EXPECT_EQ(read_point_line(line.c_str(), xyz), n) << line;
    if (n < 2) continue;
    EXPECT_EQ(xyz[0], p.x) << line;
    EXPECT_EQ(xyz[1], p.y) << line;
    EXPECT_EQ(xyz[2], p.z) << line;
  }
}

TEST(PointText, LinesWithoutTwoNumbersEndAGroup) {
  std::FILE* f = std::tmpfile();
  // The two blank lines in a row must not make an empty group, and both kinds of line end are
  // mixed in. The groups are the first two lines, "7 8" and "9 9 9".
  std::fputs("1,2,3\r\nX=5 Y=6\r\n\r\n\r\n7 8\nend\n9 9 9\n", f);
  std::rewind(f);
  const auto groups = read_point_groups(f);
  std::fclose(f);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[1].size(), 1u);
  EXPECT_EQ(groups[2][0].z, 9);
}

}  // namespace
}  // namespace zor::model::test
