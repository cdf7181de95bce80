// The writers of the drawing export: plane mapping, plot, PostScript, DXF
// and IGES records, and the export files as wholes.
#include "lib2d/exchange/drawing_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "detail_fixture.h"
#include "lib2d/alloc2d.h"
#include "lib2d/create2d.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/dxf_writer.h"
#include "lib2d/exchange/iges_drawing.h"
#include "lib2d/exchange/plane_mapping.h"
#include "lib2d/exchange/plot_writer.h"
#include "lib2d/exchange/postscript_paths.h"
#include "model/iges_writer.h"
#include "platform/fault_injection.h"
#include "shown_errors.h"

namespace {

std::string Text(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  return out;
}

struct Stream : ::testing::Test {
  std::FILE* f = nullptr;
  void SetUp() override { f = std::tmpfile(); }
  void TearDown() override { std::fclose(f); }
};

TEST(PlaneMapping, DetailPointsIntoModelSpace) {
  struct Case {
    double n[3], u[3];
    double x, y, z, want[3];
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, 3, 4, 0, {3, 4, 0}},
      {{0, 0, 1}, {1, 0, 0}, 3, 4, 5, {3, 4, 5}},
      {{0, -1, 0}, {1, 0, 0}, 3, 4, 0, {3, 0, 4}},
  };
  for (const Case& c : cases) {
    set_plane_frame(c.n[0], c.n[1], c.n[2], c.u[0], c.u[1], c.u[2], 0, 0, 0);
    zor2d::PlaneMatrixFromAxes();
    double X, Y, Z;
    zor2d::PlaneXYZTo3DXYZ(c.x, c.y, c.z, &X, &Y, &Z);
    EXPECT_NEAR(X, c.want[0], 1e-12);
    EXPECT_NEAR(Y, c.want[1], 1e-12);
    EXPECT_NEAR(Z, c.want[2], 1e-12);
  }
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
  zor2d::PlaneMatrixFromAxes();
}

using PlotRecords = Stream;

// A drawing 100 wide: 100 plot units a drawing unit; turned with y from 10
// to 50, (xmin, 50) is the plot's origin; three points on a line are one line.
TEST_F(PlotRecords, MovesOfTheDrawing) {
  ASSERT_EQ(zor2d::PlotBegin(f, 0, 100, 0, 50, 0, 0.3, 0.1), 1);
  zor2d::PlotPenDown(f, 0, 0);
  zor2d::PlotLineTo(f, 1.234, 0);
  zor2d::PlotArc(f, 1.234, 0, 2, 0, 3, 0);
  zor2d::PlotMarker(f, 3, 0);
  zor2d::PlotDimensionWidth(f);
  zor2d::PlotEnd(f);
  EXPECT_EQ(Text(f),
            " IN; \n SP1; \nPW 0.3; \n PA0,0; \n  PD   0.00,   0.00\n  PA 123.40,   0.00\n  PA 300.00,   0.00\n"
            "  PD 100.00,   0.00\n  PD 500.00,   0.00\n  PU 500.00,   0.00\n  PU 300.00, 200.00\n"
            "  PD 300.00, 200.00\n  PD 300.00,-200.00\nPW 0.1; \n PA0,0;\n SP0;\n");
  ASSERT_EQ(zor2d::PlotBegin(f, 0, 100, 10, 50, 1, 0.3, 0.1), 1);
  double x = 0, y = 50;
  zor2d::PlotTransform(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

using PostScriptRecords = Stream;

TEST_F(PostScriptRecords, HeadColoursAndDate) {
  std::tm when{};
  when.tm_mday = 5, when.tm_mon = 2, when.tm_year = 107;
  zor2d::PsBoundingBox(f, -10, -5, 110, 55);
  zor2d::PsSetColour(f, 6);
  zor2d::PsSetColour(f, 15);
  zor2d::PsCreationDate(f, &when);
  EXPECT_EQ(Text(f),
            "%%BoundingBox: -28.346457 -14.173228 311.811027 155.905513\n0.659 0.329 0 rgb\n1 1 1 rgb\n"
            "%%CreationDate:  5-03-07\n");
}

// A spline over 1.5 .. 3 is the second half of interval 1 and interval 2.
TEST_F(PostScriptRecords, TrimmedSplineAsTwoCurves) {
  SplineNode2D n[4] = {};
  for (int i = 0; i < 4; ++i) {
    n[i].x = n[i].in_x = n[i].out_x = 10.0 * i;
    n[i].in_x -= 3, n[i].out_x += 3;
    n[i].next = i < 3 ? &n[i + 1] : nullptr;
  }
  SplineData2D s{1.5, 3, 4, n};
  zor2d::PsSplineCurves(f, &s);
  const std::string t = Text(f);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2) << t;
  EXPECT_NE(t.find(" 30.000000 0.000000 c\n"), std::string::npos) << t;
}

TEST(DxfRecords, ArcAnglesAndBulges) {
  const double h = std::sqrt(0.5);
  struct Case {
    const char* what;
    double a[2], m[2], e[2];
    double start, end, bulge;
  } cases[] = {
      {"counter-clockwise quarter", {1, 0}, {h, h}, {0, 1}, 0, 90, std::tan(M_PI / 8)},
      {"the same stored clockwise", {0, 1}, {h, h}, {1, 0}, 0, 90, -std::tan(M_PI / 8)},
      {"across 0 degrees", {std::cos(-M_PI / 18), std::sin(-M_PI / 18)}, {1, 0}, {std::cos(M_PI / 18), std::sin(M_PI / 18)},
       -10, 10, std::tan(M_PI / 36)},
      {"semicircle", {1, 0}, {0, 1}, {-1, 0}, 0, 180, 1},
      {"semicircle walked back", {-1, 0}, {0, 1}, {1, 0}, 0, 180, -1},
  };
  for (const Case& c : cases) {
    const zor2d::DxfArcAngles r = zor2d::DxfArcFromPoints(c.a[0], c.a[1], c.m[0], c.m[1], c.e[0], c.e[1], 0, 0);
    EXPECT_NEAR(r.start, c.start, 1e-9) << c.what;
    EXPECT_NEAR(r.end, c.end, 1e-9) << c.what;
    EXPECT_NEAR(r.bulge, c.bulge, 1e-9) << c.what;
  }
}

using DxfText = Stream;

// Alignment 0 writes no 72; a justification writes it with the point again.
TEST_F(DxfText, JustificationOnlyWhenAligned) {
  zor2d::DxfText(f, 1, 2, 0, 3.5, "A", 0, 1, 0, "STANDARD", 0);
  const std::string plain = Text(f);
  EXPECT_EQ(plain.find(" 72\n"), std::string::npos);
  EXPECT_EQ(plain.substr(plain.size() - 13), "  7\nSTANDARD\n");
  zor2d::DxfText(f, 1, 2, 0, 3.5, "A", 0, 1, 0, "STANDARD", 2);
  EXPECT_NE(Text(f).find(" 72\n2\n 11\n1.000000\n 21\n2.000000\n 31\n0.000000\n"), std::string::npos);
  // A line break inside the text would end the group: it becomes a blank.
  zor2d::DxfText(f, 1, 2, 0, 3.5, "A\nB\r", 0, 1, 0, "STANDARD", 0);
  EXPECT_NE(Text(f).find("  1\nA B \n 50\n"), std::string::npos);
}

// The detail of the export tests.
class DrawingExportFiles : public DetailTest {
 protected:
  static Contour2D* closed_contour(Element2D* a, Element2D* b, Element2D* c) {
    Contour2D* k = ZorCreCont2D();
    ZorAddElCont2D(k, a);
    ZorAddElCont2D(k, b);
    ZorAddElCont2D(k, c);
    k->selected = 1;
    return k;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// A closed contour: its members as vertices, the last repeating the first
// point; the middle member stored backwards is walked forwards; the
// members are not written again as free lines.
TEST_F(DrawingExportFiles, DxfContourIsOneClosedPolyline) {
  Element2D* a = create_line_nodraw(0, 0, 10, 0);
  Element2D* b = create_line_nodraw(10, 10, 10, 0);
  Element2D* c = create_line_nodraw(10, 10, 0, 0);
  a->selected = b->selected = c->selected = 1;
  closed_contour(a, b, c);
  ASSERT_EQ(zor2d::ExportDxfDrawing(path("c.dxf").c_str(), d_), 1);
  const std::string v = "  0\nVERTEX\n  8\n0\n 10\n";
  EXPECT_EQ(slurp(path("c.dxf")),
            "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0\n 20\n0\n 30\n0\n 70\n     2\n" +
                v + "0.000000\n 20\n0.000000\n 30\n0.000000\n" + v + "10.000000\n 20\n0.000000\n 30\n0.000000\n" + v +
                "10.000000\n 20\n10.000000\n 30\n0.000000\n" + v + "0.000000\n 20\n0.000000\n 30\n0.000000\n" +
                "  0\nSEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n");
}

// Three lines of a contour: 110 at D1, D3, D5 with status digit 1, the
// composite 102 at D7; a point before them "116,1.5,2,0,0;".
TEST_F(DrawingExportFiles, IgesEntitiesAndComposite) {
  Element2D* a = create_line_nodraw(0, 0, 10, 0);
  Element2D* b = create_line_nodraw(10, 0, 10, 10);
  Element2D* c = create_line_nodraw(10, 10, 0, 0);
  closed_contour(a, b, c);
  ASSERT_EQ(zor2d::ExportIgesDrawing(path("c.igs").c_str(), d_), 1);
  const std::string t = slurp(path("c.igs"));
  EXPECT_EQ(t.find('\r'), std::string::npos);
  for (const char* line : {"     110       1       0       1                                00010000D      1\n",
                           "     110       3       0       1                                00010000D      5\n",
                           "     102       4       0       1                                00000000D      7\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << t;
  EXPECT_NE(t.find("102,3,1,3,5;"), std::string::npos) << t;
  EXPECT_EQ(t.substr(0, 80), std::string("Generated by the IGES preprocessor KVARZ, Version 2.00,") +
                                 std::string(17, ' ') + "S      1");
  EXPECT_NE(t.find("S      2G      "), std::string::npos);
  Element2D* p = create_marker_nodraw(1.5, 2);
  p->selected = 1;
  d_->first_contour->selected = 0;
  // The point alone (elements come first; the contour is not picked).
  ASSERT_EQ(zor2d::ExportIgesDrawing(path("p.igs").c_str(), d_), 1);
  char line[81];
  std::snprintf(line, sizeof line, "%-64s %7dP%7d", "116,1.5,2,0,0;", 1, 1);
  EXPECT_NE(slurp(path("p.igs")).find(std::string(line) + "\n"), std::string::npos);
}

TEST(IgesDate, TwoDigitsEach) {
  std::tm when{};
  when.tm_year = 107, when.tm_mon = 2, when.tm_mday = 5, when.tm_hour = 14, when.tm_min = 3, when.tm_sec = 9;
  EXPECT_EQ(zor2d::IgesDateText(when), "070305.140309");
}

// A circle is a full arc with equal ends; a free element of a contour is
// written once, by its contour.
TEST_F(DrawingExportFiles, IgesCircleAndMembersOnce) {
  Element2D* k = create_circle_nodraw(1, 2, 3);
  k->selected = 1;
  Element2D* a = create_line_nodraw(0, 0, 10, 0);
  Element2D* b = create_line_nodraw(10, 0, 10, 10);
  Element2D* c = create_line_nodraw(10, 10, 0, 0);
  a->selected = 1;
  closed_contour(a, b, c);
  ASSERT_EQ(zor2d::ExportIgesDrawing(path("k.igs").c_str(), d_), 1);
  const std::string t = slurp(path("k.igs"));
  EXPECT_NE(t.find("100,0,1,2,4,2,4,2;"), std::string::npos) << t;
  EXPECT_EQ(count(t, "110,"), 3) << t;
}

// A plot whose extents collapse to a point is refused: error 801 and the
// file that was there stays as it was; so does one whose writing fails.
TEST_F(DrawingExportFiles, AFailedWriterKeepsTheOldFile) {
  create_marker_nodraw(5, 5)->selected = 1;
  spit(path("m.plt"), "old plot");
  EXPECT_EQ(zor2d::ExportPlotterDrawing(d_, path("m.plt").c_str(), 5, 5, 5, 5, 0, 0.3, 0.1, 0), 0);
  EXPECT_TRUE(error_was_shown(801));
  EXPECT_EQ(slurp(path("m.plt")), "old plot");
  EXPECT_EQ(zor2d::ExportMetafileDrawing(d_, path("m.plt").c_str(), 5, 5, 5, 5, 0, 0.3, 0.1, 0), 0);
  EXPECT_EQ(slurp(path("m.plt")), "old plot");
  // The box of a point still gets 10 x 10 units and margins.
  ASSERT_EQ(zor2d::ExportPostScriptDrawing(d_, path("m.eps").c_str(), 5, 5, 5, 5), 1);
  EXPECT_NE(slurp(path("m.eps")).find("%%BoundingBox: 11.338583 11.338583 17.007874 17.007874\n"), std::string::npos);
  spit(path("m.dxf"), "old dxf");
  plat::fault::fail_after(plat::fault::Point::file_rename, 0);
  EXPECT_EQ(zor2d::ExportDxfDrawing(path("m.dxf").c_str(), d_), 0);
  plat::fault::stop(plat::fault::Point::file_rename);
  EXPECT_EQ(slurp(path("m.dxf")), "old dxf");
  EXPECT_EQ(zor2d::ExportIgesDrawing(path("no_folder/m.igs").c_str(), d_), 0);
  EXPECT_TRUE(error_was_shown(101));
}

// Texts keep their position, height and angle; the detail's alignment
// (0 start, 1 end, 2 middle) becomes DXF's justification 0, 2 (right) and
// 1 (centre).
TEST_F(DrawingExportFiles, DxfTextJustificationFollowsTheAlignment) {
  for (const int alignment : {0, 1, 2}) {
    Text2D block{};
    block.string = dup_text2d("AB", 2);
    block.x = 3, block.y = 4, block.height = 5, block.width = 2.5, block.angle = 30, block.arc_r = -1;
    block.alignment = alignment;
    new_text(&block)->selected = 1;
  }
  ASSERT_EQ(zor2d::ExportDxfDrawing(path("t.dxf").c_str(), d_), 1);
  const std::string t = slurp(path("t.dxf"));
  EXPECT_EQ(count(t, "  0\nTEXT\n  8\n0\n 10\n3.000000\n 20\n4.000000\n 30\n0.000000\n 40\n5.000000\n  1\nAB\n"
                     " 50\n30.000000\n 41\n0.500000\n"),
            3);
  EXPECT_EQ(count(t, " 72\n"), 2);
  const size_t right = t.find(" 72\n2\n"), centre = t.find(" 72\n1\n");
  ASSERT_NE(right, std::string::npos);
  ASSERT_NE(centre, std::string::npos);
  EXPECT_LT(right, centre);
}

// In PostScript a point is an empty path in its colour; in a plot two
// elements of one colour select its pen once in colour mode 1.
TEST_F(DrawingExportFiles, PointPathsAndPensByColour) {
  Element2D* p = create_marker_nodraw(5, 5);
  Element2D* a = create_line_nodraw(0, 0, 10, 0);
  Element2D* b = create_line_nodraw(0, 10, 10, 10);
  p->selected = a->selected = b->selected = 1;
  p->colour = 4, a->colour = b->colour = 3;
  ASSERT_EQ(zor2d::ExportPostScriptDrawing(d_, path("p.eps").c_str(), 0, 0, 10, 10), 1);
  EXPECT_NE(slurp(path("p.eps")).find("n\n0.659 0 0 rgb\n5.000000 5.000000 m\ns\n"), std::string::npos);
  ASSERT_EQ(zor2d::ExportPlotterDrawing(d_, path("p.plt").c_str(), 0, 0, 10, 10, 0, 0.3, 0.1, 1), 1);
  const std::string plot = slurp(path("p.plt"));
  EXPECT_EQ(count(plot, "SP3;"), 1) << plot;
  EXPECT_EQ(count(plot, "SP4;"), 1) << plot;
}

}  // namespace
