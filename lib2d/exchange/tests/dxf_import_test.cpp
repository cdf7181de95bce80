// The DXF import: the reading layer (block replay, extrusion, colours,
// layers), the entities, the polylines and the faults that refuse a file.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../src/dxf_import_context.h"
#include "dxf_fixture.h"
#include "lib2d/copy2d.h"
#include "lib2d/param2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/transform2d.h"
#include "model/levels.h"

namespace {

using zor2d::DxfColorToIndex;
using utils::dxf_axes;

std::string line_entity(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
  return dxf_groups({{0, "LINE"}, {8, layer}, {10, std::to_string(x1)}, {20, std::to_string(y1)}, {30, "0"},
                     {11, std::to_string(x2)}, {21, std::to_string(y2)}, {31, "0"}});
}

std::string block(const std::string& name, const std::string& contents) {
  return dxf_groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, name}}) +
         contents + dxf_groups({{0, "ENDBLK"}, {8, "0"}});
}

std::string insert(const std::string& name, std::initializer_list<std::pair<int, std::string>> more) {
  return dxf_groups({{0, "INSERT"}, {8, "0"}, {2, name}}) + dxf_groups(more);
}

std::string arc_entity(double r, double a1, double a2) {
  return dxf_groups({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, std::to_string(r)},
                     {50, std::to_string(a1)}, {51, std::to_string(a2)}});
}

std::string circle_entity(double cx, double cy, double r) {
  return dxf_groups({{0, "CIRCLE"}, {8, "0"}, {10, std::to_string(cx)}, {20, std::to_string(cy)}, {30, "0"},
                     {40, std::to_string(r)}});
}

// ---- The reading layer ----

TEST(DxfColours, NumbersMapToThePalette) {
  const std::pair<int, int> cases[] = {{7, 6},   {250, 6},  {255, 6},  {0, -1},  {256, -2}, {1, 3},
                                       {2, 8},   {5, 7},    {16, 6},   {17, 3},  {20, 10},  {46, 5},
                                       {76, 1},  {110, 9},  {116, 2},  {156, 0}, {190, 11}, {196, 4},
                                       {230, 10}, {236, 3}, {-3, 0},   {300, 0}};
  for (const auto& [number, index] : cases) EXPECT_EQ(DxfColorToIndex(number), index) << number;
}

TEST(DxfExtrusion, ArbitraryAxis) {
  const zor2d::DxfExtrusion up = dxf_axes(0, 0, 1);
  EXPECT_TRUE(up.present);
  double x = 3, y = 4, z = 5;
  utils::DxfOcsToWcs(up, x, y, z);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 4);
  EXPECT_DOUBLE_EQ(z, 5);
  // (0, 0, -1): X = (-1, 0, 0), Y = (0, 1, 0): x and z change sign.
  const zor2d::DxfExtrusion down = dxf_axes(0, 0, -1);
  utils::DxfOcsToWcs(down, x, y, z);
  EXPECT_DOUBLE_EQ(x, -3);
  EXPECT_DOUBLE_EQ(y, 4);
  EXPECT_DOUBLE_EQ(z, -5);
  EXPECT_FALSE(dxf_axes(0, 0, 0).present);
}

// INSERT 70 = 3, 71 = 2: six copies; copy (c, r) is offset by c × 44 and
// r × 45 before the 90° rotation about the insertion point.
TEST_F(DxfImportTest, InsertArrayPlacesEveryCopy) {
  const std::string text =
      dxf_drawing("", {}, block("B", line_entity(0, 0, 1, 0)),
                  insert("B", {{10, "100"}, {20, "0"}, {30, "0"}, {50, "90"}, {70, "3"}, {71, "2"}, {44, "10"}, {45, "20"}}));
  ASSERT_EQ(import(text, 2), 1);
  std::vector<std::pair<double, double>> starts;
  for (Element2D* e = d_->first_element; e; e = e->next) {
    ASSERT_EQ(e->type, kElemLine);
    // The rotated unit line runs along +y from its start.
    const double sx = std::min(e->start->y, e->end->y) == e->start->y ? e->start->x : e->end->x;
    starts.emplace_back(std::round(sx), std::round(std::min(e->start->y, e->end->y)));
  }
  ASSERT_EQ(starts.size(), 6u);
  std::sort(starts.begin(), starts.end());
  const std::vector<std::pair<double, double>> want = {{80, 0}, {80, 10}, {80, 20}, {100, 0}, {100, 10}, {100, 20}};
  EXPECT_EQ(starts, want);
}

TEST_F(DxfImportTest, TheLaterOfTwoBlocksOfOneNameWins) {
  const std::string text = dxf_drawing("", {}, block("B", line_entity(0, 0, 5, 0)) + block("B", line_entity(0, 0, 0, 7)),
                                       insert("B", {{10, "0"}, {20, "0"}, {30, "0"}}));
  ASSERT_EQ(import(text, 3), 1);
  ASSERT_EQ(count_elements(), 1);
  EXPECT_NEAR(std::fabs(d_->first_element->end->y - d_->first_element->start->y), 7, 1e-9);
}

TEST_F(DxfImportTest, ANestedInsertGoesThroughTheInnerFrameFirst) {
  const std::string inner = block("IN", line_entity(0, 0, 1, 0));
  const std::string outer = block("OUT", insert("IN", {{10, "10"}, {20, "0"}, {30, "0"}}));
  ASSERT_EQ(import(dxf_drawing("", {}, inner + outer, insert("OUT", {{10, "0"}, {20, "100"}, {41, "2"}, {42, "2"}})), 1), 1);
  ASSERT_EQ(count_elements(), 1);
  const Element2D* e = d_->first_element;
  EXPECT_NEAR(std::min(e->start->x, e->end->x), 20, 1e-9);
  EXPECT_NEAR(std::max(e->start->x, e->end->x), 22, 1e-9);
  EXPECT_NEAR(e->start->y, 100, 1e-9);
}

// A block that inserts itself stops at the nesting bound: the import is
// refused and takes back what it made.
TEST_F(DxfImportTest, SelfInsertionIsRefusedAndTakenBack) {
  line(0, 0, 50, 50);  // the user's own line stays
  const std::string text =
      dxf_drawing("", {}, block("S", line_entity(0, 0, 1, 0) + insert("S", {{10, "1"}})), insert("S", {{10, "0"}}));
  EXPECT_EQ(import(text), 0);
  EXPECT_TRUE(error_was_shown(zor2d::kDxfBlockFault));
  EXPECT_EQ(count_elements(), 1);
}

TEST_F(DxfImportTest, LayersGoToTheLevelsTheirEntriesName) {
  const std::string text = dxf_drawing("", {"WALLS", "LINEAR"}, "",
                                       line_entity(0, 0, 1, 0, "LINEAR") + line_entity(0, 0, 0, 1, "WALLS") +
                                           line_entity(0, 0, 1, 1, "OTHER"));
  ASSERT_EQ(import(text, 3), 1);
  std::vector<int> levels;
  for (Element2D* e = d_->first_element; e; e = e->next) levels.push_back(e->level);
  EXPECT_EQ(levels, (std::vector<int>{2, 1, 3}));
  EXPECT_STREQ(GetLevelComment(1), "WALLS");
  EXPECT_STREQ(GetLevelComment(2), "LINEAR");
}

// ---- Entities ----

TEST_F(DxfImportTest, AnArcUnderUnequalScalesBecomesASpline) {
  const std::string blocks = block("A", arc_entity(5, 0, 90));
  ASSERT_EQ(import(dxf_drawing("", {}, blocks, insert("A", {{41, "2"}, {42, "1"}})), 2), 1);
  ASSERT_EQ(count_elements(), 1);
  EXPECT_EQ(d_->first_element->type, kElemSpline);
}

TEST_F(DxfImportTest, AnArcUnderEqualScalesStaysAnArcOfDoubleRadius) {
  const std::string blocks = block("A", arc_entity(5, 0, 90));
  ASSERT_EQ(import(dxf_drawing("", {}, blocks, insert("A", {{41, "2"}, {42, "2"}})), 2), 1);
  ASSERT_EQ(count_elements(), 1);
  ASSERT_EQ(d_->first_element->type, kElemArc);
  EXPECT_NEAR(d_->first_element->geom.arc.r, 10, 1e-9);
}

TEST_F(DxfImportTest, ACircleIsAContourOfTwoHalvesWithItsPrimitive) {
  ASSERT_EQ(import(dxf_drawing("", {}, "", circle_entity(3, 4, 5)), 1), 1);
  ASSERT_EQ(count_contours(), 1);
  const Contour2D* c = d_->first_contour;
  EXPECT_EQ(contour_member_count(c), 2);
  ASSERT_NE(c->record, nullptr);
  EXPECT_EQ(c->record->record_kind, kRecPrimitive);
  EXPECT_DOUBLE_EQ(c->record->d[2], 5);
  EXPECT_DOUBLE_EQ(c->record->d[4], 3);
  EXPECT_DOUBLE_EQ(c->record->d[5], 4);
}

TEST_F(DxfImportTest, ACircleUnderUnequalScalesIsTwoFreeSplines) {
  ASSERT_EQ(import(dxf_drawing("", {}, block("C", circle_entity(0, 0, 5)), insert("C", {{41, "2"}, {42, "1"}})), 2), 1);
  EXPECT_EQ(count_contours(), 0);
  EXPECT_EQ(count_elements(kElemSpline), 2);
}

TEST_F(DxfImportTest, ColourByBlockTakesTheHeadersDefault) {
  const std::string header = dxf_groups({{9, "$CECOLOR"}, {62, "256"}});
  const std::string entity = dxf_groups({{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  ASSERT_EQ(import(dxf_drawing(header, {}, "", entity), 1), 1);
  ASSERT_EQ(count_elements(), 1);
  EXPECT_EQ(d_->first_element->colour, 8);
}

struct TextCase {
  int justify;
  double width;  // the character width made
  int alignment;
};

TEST_F(DxfImportTest, TextJustifications) {
  const TextCase cases[] = {{0, 4, 0}, {1, 4, 2}, {2, 4, 1}, {5, 10, 0}};
  for (const TextCase& c : cases) {
    const std::string entity =
        dxf_groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "40"}, {21, "0"}, {40, "4"}, {1, "ABCD"},
                    {72, std::to_string(c.justify)}});
    const Text2D* before = d_->last_text;
    ASSERT_EQ(import(dxf_drawing("", {}, "", entity), 1), 1) << c.justify;
    const Text2D* t = d_->last_text;
    ASSERT_NE(t, before) << c.justify;
    EXPECT_STREQ(t->string, "ABCD");
    EXPECT_DOUBLE_EQ(t->width, c.width) << c.justify;
    EXPECT_EQ(t->alignment, c.alignment) << c.justify;
  }
}

// "$DWGCODEPAGE" dos850 marks the texts as written in the OEM code page:
// TEXT strings are turned into the ANSI one, byte by byte, and a character
// the ANSI page lacks (box drawing, shades) becomes "?". Dimension texts
// and the texts of other files stay as read.
TEST_F(DxfImportTest, OemTextsAreConvertedUnderDos850) {
  struct Case {
    const char* oem;
    const char* ansi;
  };
  const Case cases[] = {
      {"A1", "A1"},                 // plain letters and digits
      {"\x8F\xE0\xA8", "\xCF\xF0\xE8"},  // letters
      {"\xF0\xF1", "\xA8\xB8"},       // letters with diaeresis
      {"\xF8" "5", "\xB0" "5"},         // the degree sign
      {"\xDA\xC4\xB3", "???"},        // box drawing
      {"\xB0" "x", "?x"},              // a shade: no ANSI character
  };
  const std::string dos850 = dxf_groups({{9, "$DWGCODEPAGE"}, {3, "dos850"}});
  for (const Case& c : cases) {
    const std::string entity = dxf_groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "4"}, {1, c.oem}});
    ASSERT_EQ(import(dxf_drawing(dos850, {}, "", entity), 1), 1) << c.ansi;
    ASSERT_NE(d_->last_text, nullptr);
    EXPECT_STREQ(d_->last_text->string, c.ansi) << c.ansi;
    ASSERT_EQ(import(dxf_drawing("", {}, "", entity), 1), 1) << c.ansi;
    EXPECT_STREQ(d_->last_text->string, c.oem) << "without dos850: " << c.ansi;
  }
  const std::string dimension =
      dxf_groups({{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {11, "0"}, {21, "0"}, {70, "0"}, {1, "\xF8" "5"}});
  ASSERT_EQ(import(dxf_drawing(dos850, {}, "", dimension)), 1);
  EXPECT_STREQ(d_->last_text->string, "\xF8" "5");
}

TEST_F(DxfImportTest, TraceThreeDLineAndDimensionText) {
  const std::string header = dxf_groups({{9, "$DIMTXT"}, {40, "2.5"}});
  const std::string entities =
      dxf_groups({{0, "TRACE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {12, "0"}, {22, "5"},
                  {13, "10"}, {23, "5"}}) +
      dxf_groups({{0, "3DLINE"}, {8, "0"}, {10, "20"}, {20, "0"}, {11, "30"}, {21, "0"}}) +
      dxf_groups({{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "0"}, {20, "0"}, {11, "40"}, {21, "7"}, {70, "0"},
                  {1, "25"}});
  ASSERT_EQ(import(dxf_drawing(header, {}, "", entities), 1), 1);
  // The trace: a contour P0 P1 P3 P2 round its four corners.
  ASSERT_EQ(count_contours(), 1);
  EXPECT_EQ(count_elements(kElemLine), 5);
  const Text2D* t = d_->last_text;
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->string, "25");
  EXPECT_DOUBLE_EQ(t->x, 40);
  EXPECT_DOUBLE_EQ(t->y, 7);
  EXPECT_DOUBLE_EQ(t->height, 2.5);
  EXPECT_DOUBLE_EQ(t->width, 2.5);
}

// ---- Polylines ----

std::string lwpolyline(std::initializer_list<std::array<double, 3>> vertices, int flags) {
  std::string s = dxf_groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(vertices.size())}, {70, std::to_string(flags)}});
  for (const auto& v : vertices)
    s += dxf_groups({{10, std::to_string(v[0])}, {20, std::to_string(v[1])}, {42, std::to_string(v[2])}});
  return s;
}

TEST_F(DxfImportTest, BulgeOneIsAHalfCircle) {
  ASSERT_EQ(import(dxf_drawing("", {}, "", lwpolyline({{0, 0, 1}, {2, 0, 0}}, 0)), 1), 1);
  ASSERT_EQ(count_elements(), 1);
  const Element2D* e = d_->first_element;
  ASSERT_EQ(e->type, kElemArc);
  EXPECT_NEAR(e->geom.arc.inner_x, 1, 1e-9);
  EXPECT_NEAR(e->geom.arc.inner_y, -1, 1e-9);
  EXPECT_NEAR(e->geom.arc.cx, 1, 1e-9);
  EXPECT_NEAR(e->geom.arc.cy, 0, 1e-9);
  EXPECT_NEAR(e->geom.arc.r, 1, 1e-9);
}

TEST_F(DxfImportTest, AClosedPolylineRepeatingItsFirstVertexGetsNoClosingSegment) {
  ASSERT_EQ(import(dxf_drawing("", {}, "", lwpolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, 1)), 1), 1);
  EXPECT_EQ(count_elements(), 3);
  ASSERT_EQ(count_contours(), 1);
  EXPECT_EQ(contour_member_count(d_->first_contour), 3);
}

TEST_F(DxfImportTest, AClosedPolylineGetsItsClosingSegment) {
  ASSERT_EQ(import(dxf_drawing("", {}, "", lwpolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1)), 1), 1);
  EXPECT_EQ(count_elements(kElemLine), 3);
}

std::string polyline(int flags, std::initializer_list<std::array<double, 3>> vertices) {
  std::string s = dxf_groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, std::to_string(flags)}});
  for (const auto& v : vertices)
    s += dxf_groups({{0, "VERTEX"}, {8, "0"}, {10, std::to_string(v[0])}, {20, std::to_string(v[1])}, {30, "0"},
                     {42, std::to_string(v[2])}});
  return s + dxf_groups({{0, "SEQEND"}, {8, "0"}});
}

TEST_F(DxfImportTest, A3DPolylineIsFreeLinesAPlainOneAContourWithItsBulges) {
  ASSERT_EQ(import(dxf_drawing("", {}, "", polyline(8, {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}})), 1), 1);
  EXPECT_EQ(count_contours(), 0);
  EXPECT_EQ(count_elements(kElemLine), 2);
  ASSERT_EQ(import(dxf_drawing("", {}, "", polyline(0, {{20, 0, 0}, {30, 0, 1}, {30, 10, 0}})), 1), 1);
  ASSERT_EQ(count_contours(), 1);
  EXPECT_EQ(contour_member_count(d_->first_contour), 2);
  EXPECT_EQ(count_elements(kElemArc), 1);
}

std::string polyline_groups(std::initializer_list<std::pair<int, std::string>> header,
                            std::initializer_list<std::array<double, 2>> vertices) {
  std::string s = dxf_groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}}) + dxf_groups(header);
  for (const auto& v : vertices)
    s += dxf_groups({{0, "VERTEX"}, {8, "0"}, {10, std::to_string(v[0])}, {20, std::to_string(v[1])}, {30, "0"}});
  return s + dxf_groups({{0, "SEQEND"}, {8, "0"}});
}

TEST_F(DxfImportTest, AMeshMakesItsRowsAsRingsAndAQuadraticFrameASpline) {
  // A polygon mesh of 2 rows of 3: each row a ring of three lines.
  const std::string mesh = polyline_groups({{70, "16"}, {71, "2"}, {72, "3"}},
                                           {{0, 0}, {10, 0}, {10, 10}, {0, 20}, {10, 20}, {10, 30}});
  ASSERT_EQ(import(dxf_drawing("", {}, "", mesh), 1), 1);
  EXPECT_EQ(count_elements(kElemLine), 6);
  EXPECT_EQ(count_contours(), 1);
  // A quadratic frame (smoothing 5) of four control points: two segments
  // from the first control point to the last.
  const std::string frame = polyline_groups({{70, "4"}, {75, "5"}}, {{100, 0}, {110, 10}, {120, 0}, {130, 10}});
  ASSERT_EQ(import(dxf_drawing("", {}, "", frame), 1), 1);
  ASSERT_EQ(count_elements(kElemSpline), 1);
  const Element2D* e = d_->last_element;
  ASSERT_EQ(e->type, kElemSpline);
  EXPECT_EQ(e->geom.spline.node_count, 3);
  EXPECT_DOUBLE_EQ(e->start->x, 100);
  EXPECT_DOUBLE_EQ(e->end->x, 130);
  EXPECT_DOUBLE_EQ(e->end->y, 10);
}

TEST(DxfCubicFrame, EvenKnotsGiveTheUniformNodeAndSlope) {
  const zor2d::DxfKnot even{0, true};
  const double B = 1, C = 5, D = 3;
  for (int a : {3, 4, 9}) {
    EXPECT_DOUBLE_EQ(zor2d::DxfCubicNode(even, a, B, C, D), (B + 4 * C + D) / 6) << a;
    EXPECT_DOUBLE_EQ(zor2d::DxfCubicSlope(even, a, B, C, D), (D - B) / 2) << a;
  }
  // Clamped knots: the open frame starts on its first control point.
  const zor2d::DxfKnot clamped{6, false};
  EXPECT_DOUBLE_EQ(zor2d::DxfCubicNode(clamped, 3, B, C, D), B);
}

TEST_F(DxfImportTest, ASplineBecomesABezierSpline) {
  std::string s = dxf_groups({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}});
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) s += dxf_groups({{40, std::to_string(k)}});
  for (auto p : {std::pair{0, 0}, {10, 20}, {20, 20}, {30, 0}})
    s += dxf_groups({{10, std::to_string(p.first)}, {20, std::to_string(p.second)}, {30, "0"}});
  ASSERT_EQ(import(dxf_drawing("", {}, "", s), 1), 1);
  ASSERT_EQ(count_elements(kElemSpline), 1);
  const Element2D* e = d_->first_element;
  EXPECT_NEAR(e->start->x + e->end->x, 30, 1e-6);
}

std::string ellipse_entity(double major, double from, double to) {
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%.17g", from);
  std::snprintf(b, sizeof b, "%.17g", to);
  return dxf_groups({{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, std::to_string(major)},
                     {21, "0"}, {31, "0"}, {40, "0.5"}, {41, a}, {42, b}});
}

// An ELLIPSE runs counter-clockwise from its start parameter to its end,
// one turn at most: an end below the start crosses parameter 0 (the right
// half of the ellipse 10 x 5 from (0, -5) to (0, 5)); an end a billion
// radians on is the angle it comes to, reached without fitting the turns
// in between.
TEST_F(DxfImportTest, AnEllipseRunsCounterClockwiseForOneTurnAtMost) {
  const double kPi = 3.141592653589793;
  const double far = std::fmod(1e9, 2 * kPi);
  struct Case {
    double from, to;
    double first[2], last[2];
    double min_x;  // no node left of it
  } cases[] = {
      {1.5 * kPi, 0.5 * kPi, {0, -5}, {0, 5}, -1e-6},
      {0, 1e9, {10, 0}, {10 * std::cos(far), 5 * std::sin(far)}, -10.001},
      {0.5 * kPi, 0.5 * kPi, {0, 5}, {0, 5}, -10.001},
  };
  std::string entities;
  for (const Case& c : cases) entities += ellipse_entity(10, c.from, c.to);
  ASSERT_EQ(import(dxf_drawing("", {}, "", entities), 3), 1);
  ASSERT_EQ(count_elements(kElemSpline), 3);
  const Element2D* e = d_->first_element;
  for (const Case& c : cases) {
    EXPECT_NEAR(e->start->x, c.first[0], 1e-6) << c.from;
    EXPECT_NEAR(e->start->y, c.first[1], 1e-6) << c.from;
    EXPECT_NEAR(e->end->x, c.last[0], 1e-6) << c.from;
    EXPECT_NEAR(e->end->y, c.last[1], 1e-6) << c.from;
    int nodes = 0;
    for (const SplineNode2D* n = e->geom.spline.nodes; n; n = n->next, ++nodes) {
      EXPECT_GE(n->x, c.min_x) << c.from;
      EXPECT_NEAR(n->x * n->x / 100 + n->y * n->y / 25, 1, 1e-3) << c.from;
    }
    EXPECT_LE(nodes, 200) << c.from;
    e = e->next;
  }
}

// The splines an import makes count against its bound, replays included:
// an ellipse makes its points from a dozen groups, so a block of one placed
// a million times is refused rather than fitted a million times.
TEST_F(DxfImportTest, TheSplinePointsOfAnImportAreBounded) {
  zor2d::DxfLimits limits;
  limits.max_spline_points = 10'000;
  const std::string blocks = block("E", ellipse_entity(10, 0, 6.28));
  ASSERT_EQ(import(dxf_drawing("", {}, blocks, insert("E", {{70, "10"}})), 1, limits), 1);
  EXPECT_EQ(count_elements(kElemSpline), 10);
  plat::ui::reset();
  const std::string many = block("R", insert("E", {{70, "1000"}}));
  EXPECT_EQ(zor2d::ImportDxfText(dxf_drawing("", {}, blocks + many, insert("R", {{70, "1000"}})), limits, "many.dxf"), 0);
  EXPECT_TRUE(error_was_shown(zor2d::kDxfTooLarge));
  EXPECT_EQ(count_elements(), 10);
}

// ---- Drawings as other programs write them (tests/data) ----

// The circle's record holds what the circle command puts there, so that a
// copy, an edit or a measurement of it reads radius and centre.
TEST_F(DxfImportTest, AnImportedCircleIsRecordedAsTheCircleCommandRecordsIt) {
  ASSERT_EQ(import_file("circle.dxf", 1), 1);
  ASSERT_EQ(count_contours(), 1);
  const PrimitiveRecord2D* r = d_->first_contour->record;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, kPrimCircle);
  Contour2D* drawn = create_circle_prim(10, 20, 5, 0, 0, 0, 0);
  ASSERT_NE(drawn, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(r->d[i], drawn->record->d[i]) << "slot " << i;
  set_transform_move(30, 0);
  PrimitiveRecord2D* copy = copy_primitive_record(r);
  set_transform_none();
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->d[2], 5);
  EXPECT_DOUBLE_EQ(copy->d[4], 40);
  EXPECT_DOUBLE_EQ(copy->d[5], 20);
  release_record(copy);
}

// A layer keeps its level from one import to the next, and a new layer
// takes the next level rather than one an earlier file named.
TEST_F(DxfImportTest, LayerLevelsCarryOverFromOneImportToTheNext) {
  ASSERT_EQ(import_file("layer_walls.dxf", 1), 1);
  ASSERT_EQ(import_file("layer_texts.dxf", 1), 1);
  ASSERT_NE(d_->first_element, nullptr);
  ASSERT_NE(d_->last_text, nullptr);
  EXPECT_EQ(d_->first_element->level, 1);
  EXPECT_EQ(d_->last_text->level, 2);
  EXPECT_STREQ(GetLevelComment(1), "WALLS");
  EXPECT_STREQ(GetLevelComment(2), "TEXTS");
  ASSERT_EQ(import_file("layer_walls.dxf", 1), 1);
  EXPECT_EQ(d_->last_element->level, 1);
  EXPECT_EQ(GetMaxLevel() >= 2, true);
}

// Without a LAYER table every layer still gets a level of its own, named
// after it and switched on: the drawing can be seen and picked.
TEST_F(DxfImportTest, LayersWithoutATableGoToLevelsThatAreOn) {
  for (int level = 1; level <= 3; ++level) SetLevelState(level, 0);
  ASSERT_EQ(import_file("no_layer_table.dxf", 2), 1);
  ASSERT_EQ(count_contours(), 1);
  const int cut = d_->first_contour->level;
  EXPECT_STREQ(GetLevelComment(cut), "CUT");
  EXPECT_EQ(GetLevelState(cut), 1);
  const int zero = d_->last_element->level;
  EXPECT_NE(zero, cut);
  EXPECT_STREQ(GetLevelComment(zero), "0");
  EXPECT_EQ(GetLevelState(zero), 1);
}

// The 2D settings' code page: 0 converts the texts from the OEM code
// page (0x8F is П), 1 keeps them as read.
TEST_F(DxfImportTest, TheTextCodePageOfTheSettingsApplies) {
  text_code_page2d() = 0;
  ASSERT_EQ(import_file("oem_text.dxf", 1), 1);
  ASSERT_NE(d_->last_text, nullptr);
  EXPECT_STREQ(d_->last_text->string, "\xCF\xF0\xE8");
  text_code_page2d() = 1;
  ASSERT_EQ(import_file("oem_text.dxf", 1), 1);
  EXPECT_STREQ(d_->last_text->string, "\x8F\xE0\xA8");
}

// Bit 128 of a POLYLINE (the linetype runs on over the vertices) leaves it
// a plain polyline: a contour whose bulge stays an arc.
TEST_F(DxfImportTest, APolylineWithTheLinetypeFlagKeepsItsArcs) {
  ASSERT_EQ(import_file("polyline_linetype.dxf", 1), 1);
  ASSERT_EQ(count_contours(), 1);
  EXPECT_EQ(contour_member_count(d_->first_contour), 3);
  EXPECT_EQ(count_elements(kElemArc), 1);
  EXPECT_EQ(count_elements(kElemLine), 2);
  ASSERT_EQ(import_file("polyline_linetype_closed.dxf", 1), 1);
  EXPECT_EQ(count_contours(), 2);
  EXPECT_EQ(contour_member_count(d_->last_contour), 3);
  EXPECT_EQ(count_elements(kElemArc), 2);
}

// A centred TEXT of a block goes where the insert puts the block: the
// middle of its alignment points (5, 5) lands at (105, 105).
TEST_F(DxfImportTest, AJustifiedTextOfABlockIsPlacedWithTheInsert) {
  ASSERT_EQ(import_file("block_text.dxf", 2), 1);
  const Text2D* t = d_->last_text;
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->string, "MID");
  EXPECT_DOUBLE_EQ(t->x, 105);
  EXPECT_DOUBLE_EQ(t->y, 105);
  EXPECT_EQ(t->alignment, 2);
  // Turned by 90 degrees and scaled by 2 the text turns and grows with it.
  const std::string turned = dxf_drawing("", {}, block("T", dxf_groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"},
                                                                        {40, "2.5"}, {1, "UP"}})),
                                         insert("T", {{10, "50"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"}}));
  ASSERT_EQ(import(turned, 2), 1);
  t = d_->last_text;
  EXPECT_NEAR(t->x, 50, 1e-9);
  EXPECT_NEAR(t->y, 0, 1e-9);
  EXPECT_NEAR(t->angle, 90, 1e-9);
  EXPECT_NEAR(t->height, 5, 1e-9);
}

// A rational SPLINE (a quarter of the circle of radius 10) keeps its
// weights whether they come as one run before the control points or each
// after its point: every node of the spline made lies on the circle.
TEST_F(DxfImportTest, ARationalSplineKeepsItsWeightsInEitherOrder) {
  for (const char* file : {"spline_weights_first.dxf", "spline_weights_interleaved.dxf"}) {
    ASSERT_EQ(import_file(file, 1), 1) << file;
    const Element2D* e = d_->last_element;
    ASSERT_NE(e, nullptr) << file;
    ASSERT_EQ(e->type, kElemSpline) << file;
    for (const SplineNode2D* n = e->geom.spline.nodes; n; n = n->next)
      EXPECT_NEAR(std::hypot(n->x, n->y), 10, 1e-4) << file;
  }
}

// ---- Faults ----

struct FaultCase {
  const char* what;
  std::string text;
  int error;
};

TEST_F(DxfImportTest, FaultsRefuseTheFileAndTakeBackWhatItMade) {
  const std::string good = line_entity(0, 0, 1, 0);
  const FaultCase cases[] = {
      {"a code line that is no number", dxf_drawing("", {}, "", good + "x\ny\n" + good), zor2d::kDxfBadGroup},
      {"a coordinate that is no number", dxf_drawing("", {}, "", good + dxf_groups({{0, "LINE"}, {10, "abc"}})),
       zor2d::kDxfBadGroup},
      {"ENDBLK outside a block", dxf_drawing("", {}, "", good + dxf_groups({{0, "ENDBLK"}})), zor2d::kDxfBlockFault},
      {"no ENTITIES section", dxf_groups({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {0, "EOF"}}),
       zor2d::kDxfNoEntities},
      {"too many copies", dxf_drawing("", {}, block("B", good), insert("B", {{70, "5000"}, {71, "5000"}})),
       zor2d::kDxfTooLarge},
      // The fit of a tolerance of 0.01 would take some 10^8 points.
      {"an ellipse too large for its tolerance", dxf_drawing("", {}, "", good + ellipse_entity(1e28, 0, 6.28)),
       zor2d::kDxfTooLarge},
  };
  for (const FaultCase& c : cases) {
    plat::ui::reset();
    ASSERT_EQ(count_elements(), 0) << c.what;
    EXPECT_EQ(zor2d::ImportDxfText(c.text, {}, "bad.dxf"), 0) << c.what;
    EXPECT_TRUE(error_was_shown(c.error)) << c.what;
    EXPECT_EQ(count_elements(), 0) << c.what;
  }
}

TEST_F(DxfImportTest, AFileEndingInsideAnEntityKeepsWhatWasRead) {
  const std::string text = dxf_groups({{0, "SECTION"}, {2, "ENTITIES"}}) + line_entity(0, 0, 1, 0) +
                           dxf_groups({{0, "LINE"}, {10, "5"}, {20, "5"}, {11, "9"}});
  EXPECT_EQ(zor2d::ImportDxfText(text, {}, "cut.dxf"), 1);
  EXPECT_TRUE(error_was_shown(zor2d::kDxfTruncated));
  EXPECT_EQ(count_elements(), 2);
}

TEST_F(DxfImportTest, TheToleranceIsRestored) {
  const double before = get_Zor_epsilon_2d();
  import(dxf_drawing("", {}, "", line_entity(0, 0, 1, 0)));
  EXPECT_EQ(get_Zor_epsilon_2d(), before);
  zor2d::ImportDxfText("0\nSECTION\nbad\n", {}, "bad.dxf");
  EXPECT_EQ(get_Zor_epsilon_2d(), before);
}

}  // namespace
