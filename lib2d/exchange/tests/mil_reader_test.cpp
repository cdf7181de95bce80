// The MIL reader: expressions and variables, the point, line and circle
// constructions, contours drawn into the detail, the commands, and the
// faults that stop a reading with its report.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "../src/mil_reader.h"

namespace {

using zor2d::mil::MilReader;

// Feeds short MIL programs to the reader and checks what comes out: the error code, the variable,
// point, line and circle tables, or the contours drawn into the detail. The fixture's read() runs
// a text and keeps the reader, so its tables can be looked up afterwards, while contours() copies
// the drawn geometry out of the detail's linked lists. Most tests put a common set of definitions
// in front of each statement of a table. Where the user's report or the returned code matters, the
// text goes through ReadMilText instead. Cases that compare the last contour first renew the
// detail by hand.
struct Drawn {
  int type;
  // xm, ym hold a point inside the arc, which tells on which side of its chord it bulges; they
  // stay 0 for other elements.
  double x1, y1, x2, y2, xm, ym;
};

class MilReaderTest : public DetailTest {
 protected:
  // Reads text and keeps the tables for a look afterwards.
  MilReader& read(const std::string& text) {
    // The assignment yields text_, so the reader is built on the member and not on the caller's
    // temporary. Another read() replaces the reader, so a reference returned earlier must not be
    // used after it.
    reader_ = std::make_unique<MilReader>(text_ = text);
    reader_->run();
    return *reader_;
  }
  // Each contour's elements in the order they were made: the model may
  // put a closing element in front.
  std::vector<std::vector<Drawn>> contours() const {
    // One entry per contour, in the order of the detail's contour list. Membership comes from the
    // contour's links, but the order comes from the walk over the detail's elements, so index 0 is
    // the element made first even when the links begin with the closing one.
    std::vector<std::vector<Drawn>> all;
    for (Contour2D* c = d_->first_contour; c; c = c->next) {
      all.emplace_back();
      std::vector<const Element2D*> members;
      for (ContourLink* l = c->first; l; l = l->next) members.push_back(l->element);
      for (const Element2D* e = d_->first_element; e; e = e->next) {
        if (std::find(members.begin(), members.end(), e) == members.end()) continue;
        Drawn d{e->type, e->start->x, e->start->y, e->end->x, e->end->y, 0, 0};
        if (e->type == kElemArc) d.xm = e->geom.arc.inner_x, d.ym = e->geom.arc.inner_y;
        all.back().push_back(d);
      }
    }
    return all;
  }
  std::string text_;
  std::unique_ptr<MilReader> reader_;
};

constexpr double kNear = 1e-6;

TEST_F(MilReaderTest, ExpressionsAndVariables) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"W1 = 2*3+1", 7},      {"W1 = 2@3@2", 512},     {"W1 = -2@2", 4},         {"W1 = (sin 30*2)", 1.0},
      {"W1 = (log 1)", 0},      {"W1 = (ln 100)", 2},      {"W1 = (1+2)*3", 9},      {"W1 = 10-4-3", 3},
      {"W1 = 8/2/2", 2},      {"W1 = (sqt 16)", 4},     {"W1 = 0+abs(0-3)", 3},     {"W1 = -sin 30", -0.5},
      {"W1 = (atn 1)", 45},     {"W1 = 1.2.3", 1.2},     {"W2 = 3\nW1 = W2*2", 6}, {"W1 = 5\nW1 = 7", 7},
      {"I1 = 7.9\nW1 = I1", 7}, {"I1 = -7.9\nW1 = I1", -7},
  };
  for (const auto& c : cases) {
    // Each case gets a new reader, so a W1 left by the case before can't make this one pass.
    MilReader& r = read(c.text);
    EXPECT_EQ(r.error(), 0) << c.text;
    EXPECT_NEAR(r.real(1), c.value, 1e-5) << c.text;
  }
}

// Faults stop the reading with their code; the line read last is kept
// for the report.
TEST_F(MilReaderTest, FaultsStopWithTheirCode) {
  // Several codes depend on geometry rather than spelling. P1 and P2 coincide, so no line joins
  // them (262); three points on the x axis have no circle (263); the circle about (5, 5) with
  // radius 3 reaches down only to y = 2 and misses y = 0 (261). An undefined variable gives 260,
  // but an undefined point in a point statement gives 261.
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"W1 5", 251},
      {"W1 = SIN 30", 251},
      {",P1 = X0 Y0", 264},
      {"P1 = X1e-05 Y0", 261},
      {"P1 = X10, Y20", 261},
      {"W1 = 1/0", 265},
      {"W1 = (sqt(0-4))", 266},
      {"W1 = W9", 260},
      {"W1 = (1+2", 264},
      {"P1 = X0 Y0\nP2 = P1\nS1 = P1 P2", 262},
      {"P1 = X0 Y0\nP2 = P1 P7", 261},
      {"P1 = X0 Y0\nP2 = X10 Y0\nP3 = X20 Y0\nC1 = P1 P2 P3", 263},
      {"S1 = H 0\nC1 = X5 Y5 3\nP1 = C1 S1 F", 261},
      {"P0 = X1 Y1", 251},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.text).error(), c.code) << c.text;
  }
}

TEST_F(MilReaderTest, TheReportNamesCodeAndLine) {
  // P99 is never defined. The faulty statement stands between two good ones, so the quoted line
  // shows that the report names the place of the fault and not the end of the text.
  EXPECT_EQ(zor2d::mil::ReadMilText("P1 = X0 Y0\nK7 = E P1 P99 EK\nP2 = X1 Y1\n"), 300);
  EXPECT_TRUE(plat::ui::was_shown("ОШИБКА  300 (ошибка не квалифицированна)"));
  EXPECT_TRUE(plat::ui::was_shown("СТРОКА:  K7 = E P1 P99 EK\n"));
  // Forgets the messages of the first reading; otherwise its report would still be found by the
  // check that a good text shows none.
  plat::ui::reset();
  EXPECT_EQ(zor2d::mil::ReadMilText("P1 = X0 Y0\n"), 0);
  EXPECT_FALSE(plat::ui::was_shown("ОШИБКА"));
}

TEST_F(MilReaderTest, PointConstructions) {
  // C1 and C2 cross at (4, 3) and (4, -3), C1 and C3 only touch at (5, 0), so there L and R must
  // agree. S1 and S2 are the same line in opposite directions: F takes the crossing farther along
  // the direction, which on C4 is x = 8 for S1 and x = 2 for S2.
  const std::string base =
      "P1 = X2 Y3\nP2 = X6 Y7\nC1 = X0 Y0 5\nC2 = X8 Y0 5\nC3 = X10 Y0 5\nC4 = X5 Y0 3\n"
      "P9 = X0 Y0\nP10 = X10 Y0\nS1 = P9 P10\nS2 = P10 P9\nS3 = V 4\nC5 = X0 Y0 10\nS4 = H 5\n";
  // Three forms look alike but differ. Two points give their midpoint, (2+6)/2 and (3+7)/2; a
  // point with two numbers is shifted by them, 2+5 and 3-2; a number with B is a radius and an
  // angle, so 10 B 30 is (10 cos 30, 10 sin 30).
  const struct {
    const char* statement;
    double x, y;
  } cases[] = {
      {"P5 = 10 B 30", 8.660254, 5},  {"P5 = P1 P2", 4, 5},         {"P5 = P1 5 -2", 7, 1},
      {"P5 = 4 5", 4, 5},            {"p5 x10 y20", 10, 20},        {"P5 X10Y20", 10, 20},
      {"N10 P5 = X1 Y1", 1, 1},      {"P5 = C1 C2 L", 4, 3},        {"P5 = C1 C2 R", 4, -3},
      {"P5 = C1 C3 L", 5, 0},        {"P5 = C1 C3 R", 5, 0},        {"P5 = C4 S1 F", 8, 0},
      {"P5 = C4 S1 N", 2, 0},        {"P5 = C4 S2 F", 2, 0},        {"P5 = S1 S3", 4, 0},
      {"P5 = C2", 8, 0},             {"P5 = C1 B 90", 0, 5},        {"P5 = X3 S4", 3, 5},
      {"P5 = Y5 S3", 4, 5},          {"P5 = P9 10 S1 D", 10, 0},     {"P5 = C4 S4", 0, 0},
  };
  for (const auto& c : cases) {
    MilReader& r = read(base + c.statement + "\n");
    const auto* p = r.find_point(5);
    // Compared as a std::string because == on two char pointers would compare addresses. This case
    // expects a fault, so its coordinates in the table are not looked at.
    if (std::string(c.statement) == "P5 = C4 S4") {
      // S4 at y = 5 misses the circle of radius 3 about (5, 0).
      EXPECT_EQ(r.error(), 261);
      continue;
    }
    ASSERT_EQ(r.error(), 0) << c.statement;
    ASSERT_TRUE(p) << c.statement;
    EXPECT_NEAR(p->p.x, c.x, 1e-5) << c.statement;
    EXPECT_NEAR(p->p.y, c.y, 1e-5) << c.statement;
  }
}

// A minus after a blank subtracts, as the expression grammar has it; only
// in a list of bare numbers of a P, S or C statement does a signed number
// written against its digits start the next number («P1 5 -2»).
TEST_F(MilReaderTest, AMinusAfterABlankSubtractsOutsideListsOfBareNumbers) {
  // 5 -2 gives the two numbers 5 and -2, but 5 - 2 1 has a blank after the minus and gives 3 and
  // 1; brackets also bring back subtraction, as in (5 -2) 1. Behind a letter the number is not
  // bare: Y10 -4 is 6, and B 30 -30 is the angle 0.
  const struct {
    const char* text;
    double x, y;  // the point P1, or W1 and 0
  } cases[] = {
      {"W1 = 10 -3", 7, 0},
      {"W1 = 10 - 3", 7, 0},
      {"W1 = 2 -1 -1", 0, 0},
      {"W1 = 10 +3", 13, 0},
      {"P1 = X10 -3 Y0", 7, 0},
      {"P1 = X0 Y10 -4", 0, 6},
      {"P1 = 10 B 30 -30", 10, 0},
      {"P1 = 5 -2", 5, -2},
      {"P1 = 5 - 2 1", 3, 1},
      {"P1 = (5 -2) 1", 3, 1},
      {"P2 = X1 Y1\nP1 = P2 5 -2", 6, -1},
      {"C1 = 10 -20 5\nP1 = C1", 10, -20},
  };
  for (const auto& c : cases) {
    MilReader& r = read(c.text);
    ASSERT_EQ(r.error(), 0) << c.text;
    // Variable cases compare W1 with the x column alone and go on, as they define no point.
    if (c.text[0] == 'W') {
      EXPECT_NEAR(r.real(1), c.x, 1e-9) << c.text;
      continue;
    }
    const auto* p = r.find_point(1);
    ASSERT_TRUE(p) << c.text;
    EXPECT_NEAR(p->p.x, c.x, 1e-5) << c.text;
    EXPECT_NEAR(p->p.y, c.y, 1e-5) << c.text;
  }
}

TEST_F(MilReaderTest, LineAndCircleConstructions) {
  // S1 the x axis directed +x, S2 the y axis directed +y, S3 directed −y.
  const std::string base =
      "P1 = X0 Y0\nP2 = X10 Y0\nP3 = X0 Y10\nP4 = X0 Y-10\nS1 = P1 P2\nS2 = P1 P3\nS3 = P1 P4\n"
      "W1 = 5\nC1 = X20 Y0 4\nP5 = X4 Y0\nP6 = X5 Y3\n";
  // Letter A puts the circle on the left of a directed line: left of S1 is +y and left of S2 is
  // -x, hence (-2, 2); S3 runs the other way and gives (2, 2). About P1, C1 lies 20 away with
  // radius 4, so A gives 20-4 = 16 and T gives 20+4 = 24. F and N with a number enlarge or shrink
  // the radius, 4+1 and 4-1.
  const struct {
    const char* statement;
    double cx, cy, r;
  } circles[] = {
      {"C9 = S1 S2 2 A A", -2, 2, 2}, {"C9 = S1 S3 2 A A", 2, 2, 2}, {"C9 = 3 4 2", 3, 4, 2},
      {"C9 = C1 1 F", 20, 0, 5},      {"C9 = C1 1 N", 20, 0, 3},     {"C9 = P1 P2", 0, 0, 10},
      {"C9 = P2 P3 P1", 5, 5, 7.0710678}, {"C9 = P6 S1 T", 5, 3, 3},  {"C9 = C1", 20, 0, 4},
      {"C9 = P1 A C1", 0, 0, 16},     {"C9 = P1 T C1", 0, 0, 24},
  };
  for (const auto& c : circles) {
    MilReader& r = read(base + c.statement + "\n");
    ASSERT_EQ(r.error(), 0) << c.statement;
    // The statement under test comes after the circle in the base, so its result is the last entry
    // of the table.
    const zor2d::mil::Cr k = r.circles().back().c;
    EXPECT_NEAR(k.cx, c.cx, 1e-5) << c.statement;
    EXPECT_NEAR(k.cy, c.cy, 1e-5) << c.statement;
    EXPECT_NEAR(k.r, c.r, 1e-5) << c.statement;
  }
  const struct {
    const char* statement;
    double nx, ny, c;
  } lines[] = {
      {"S9 = V 5", -1, 0, -5},  {"S9 = VW1", -1, 0, -5}, {"S9 = H 3", 0, 1, 3},   {"S9 = 2 L S1", 0, 1, 2},
      {"S9 = 2 R S1", 0, 1, -2}, {"S9 = P3 B 0", 0, 1, 10}, {"S9 = 1 2 3", 1, 2, 3}, {"S9 = B 0 T C1", 0, 1, 4},
      {"S9 = B 0 A C1", 0, 1, -4},
  };
  for (const auto& c : lines) {
    MilReader& r = read(base + c.statement + "\n");
    ASSERT_EQ(r.error(), 0) << c.statement;
    const zor2d::mil::Ln l = r.lines().back().l;
    EXPECT_NEAR(l.nx, c.nx, 1e-6) << c.statement;
    EXPECT_NEAR(l.ny, c.ny, 1e-6) << c.statement;
    EXPECT_NEAR(l.c, c.c, 1e-6) << c.statement;
  }
}

// Three sides of a 3-4-5 triangle directed counter-clockwise: with every
// side letter A the inscribed circle, centre (1, 1) and radius 1.
TEST_F(MilReaderTest, CircleTouchingThreeLines) {
  // The expected radius follows from the sides: (3 + 4 - 5) / 2 = 1.
  MilReader& r = read(
      "P1 = X0 Y0\nP2 = X4 Y0\nP3 = X0 Y3\nS1 = P1 P2\nS2 = P2 P3\nS3 = P3 P1\nC5 = S1 S2 S3 A A A\n");
  ASSERT_EQ(r.error(), 0);
  const auto& c = r.circles();
  // Stops the test before c[0] is read from an empty table.
  ASSERT_GE(c.size(), 1u);
  const zor2d::mil::Cr k = c[0].c;
  EXPECT_NEAR(k.cx, 1, 1e-6);
  EXPECT_NEAR(k.cy, 1, 1e-6);
  EXPECT_NEAR(k.r, 1, 1e-6);
}

TEST_F(MilReaderTest, ContoursReachTheDetail) {
  // A closed triangle; an arc below and above its chord; a rounded corner.
  read("P1 = X0 Y0\nP2 = X10 Y0\nP3 = X0 Y10\n"
       "K1 = E P1 P2 P3 P1 EK\n"
       "K3 = E X0 Y0 A X10 Y0 X5 Y0 EK\n"
       "K4 = E X0 Y0 T X10 Y0\nX5 Y0 EK\n"
       "S1 = P1 P2\nS2 = V 10\nP4 = X10 Y10\n"
       "K5 = R 2 P1 T S1 C F T S2 P4 EK\n");
  ASSERT_EQ(reader_->error(), 0);
  // K1, K3, K4 and K5 become entries 0 to 3. In K3, A turns counter-clockwise from (0, 0) about
  // (5, 0) and passes (5, -5); T in K4 turns clockwise and passes (5, 5). K4 also shows that a
  // contour statement runs on over the line end until EK. In K5 the corner at (10, 0) is cut back
  // by the radius 2, so the line ends at (8, 0) and the arc at (10, 2).
  const auto all = contours();
  ASSERT_EQ(all.size(), 4u);
  ASSERT_EQ(all[0].size(), 3u);
  EXPECT_NEAR(all[0][2].x2, 0, kNear);
  EXPECT_NEAR(all[0][2].y2, 0, kNear);
  ASSERT_EQ(all[1].size(), 1u);
  EXPECT_EQ(all[1][0].type, kElemArc);
  EXPECT_NEAR(all[1][0].xm, 5, kNear);
  EXPECT_NEAR(all[1][0].ym, -5, kNear);
  EXPECT_NEAR(all[2][0].ym, 5, kNear);
  ASSERT_EQ(all[3].size(), 3u);
  EXPECT_NEAR(all[3][0].x2, 8, kNear);
  EXPECT_EQ(all[3][1].type, kElemArc);
  EXPECT_NEAR(all[3][1].x2, 10, kNear);
  EXPECT_NEAR(all[3][1].y2, 2, kNear);
  EXPECT_NEAR(all[3][2].y2, 10, kNear);
}

TEST_F(MilReaderTest, ElementChainsJunctionsAndCorners) {
  // S1 and S2 meet at (10, 0), a point no statement defines, so the reader must work out the
  // junction. P3 lies on C1, which lets a contour go round the whole circle.
  const std::string base = "P1 = X0 Y0\nP2 = X10 Y10\nS1 = P1 X10 Y0\nS2 = V 10\nC1 = X5 Y0 3\nP3 = X8 Y0\n";
  // R 2 sets the corner size for the contour, while a number after C F replaces it at that corner:
  // 3 moves the ends to (7, 0) and (10, 3). An arc that ends where it began is made as two halves,
  // by way of (2, 0). Naming K4 twice gives its one element twice, with no joining line between
  // them.
  const struct {
    const char* statement;
    std::vector<std::pair<double, double>> ends;
  } cases[] = {
      {"K4 = P1 T S1 T S2 P2 EK", {{10, 0}, {10, 10}}},
      {"K4 = R 2 P1 T S1 C H T S2 P2 EK", {{8, 0}, {10, 2}, {10, 10}}},
      {"K4 = P1 T S1 C F 3 T S2 P2 EK", {{7, 0}, {10, 3}, {10, 10}}},
      {"K4 = P3 A C1 P3 EK", {{2, 0}, {8, 0}}},
      {"K4 = E P1 P2 EK\nK5 = K4 K4 EK", {{10, 10}, {10, 10}}},
  };
  for (const auto& c : cases) {
    // Starts each case on an empty detail. The pair runs in this order because the framework has
    // already called SetUp and will call TearDown once more after the body.
    DetailTest::TearDown();
    DetailTest::SetUp();
    read(base + c.statement + "\n");
    ASSERT_EQ(reader_->error(), 0) << c.statement;
    const auto all = contours();
    ASSERT_FALSE(all.empty()) << c.statement;
    ASSERT_EQ(all.back().size(), c.ends.size()) << c.statement;
    for (size_t i = 0; i < c.ends.size(); ++i) {
      EXPECT_NEAR(all.back()[i].x2, c.ends[i].first, kNear) << c.statement << " " << i;
      EXPECT_NEAR(all.back()[i].y2, c.ends[i].second, kNear) << c.statement << " " << i;
    }
  }
}

TEST_F(MilReaderTest, AFaultKeepsTheContoursBeforeIt) {
  // Contours enter the detail as their statements are read and are not taken back: K1 and K2 stay,
  // K7 fails on P99, and K8 after it is never drawn.
  const int code = zor2d::mil::ReadMilText(
      "P1 = X0 Y0\nP2 = X10 Y0\nP3 = X0 Y10\nK1 = E P1 P2 P3 P1 EK\nK2 = E P1 P2 EK\nK7 = E P1 P99 EK\n"
      "K8 = E P1 P3 EK\n");
  EXPECT_EQ(code, 300);
  EXPECT_EQ(contours().size(), 2u);
  EXPECT_TRUE(plat::ui::was_shown("СТРОКА:  K7"));
}

TEST_F(MilReaderTest, Commands) {
  const std::string base = "P1 = X0 Y0\nP2 = X10 Y0\nP3 = X0 Y10\nK1 = E P1 P2 P3 P1 EK\n";
  // ROT and SCA move contour 1's tables; K9 draws the result.
  MilReader& r1 = read(base + "ROT X0 Y0 B 90 K1\nK9 = K1 EK\n");
  ASSERT_EQ(r1.error(), 0);
  auto all = contours();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NEAR(all[1][0].x2, 0, kNear);
  EXPECT_NEAR(all[1][0].y2, 10, kNear);
  EXPECT_NEAR(all[0][0].x2, 10, kNear);  // the first drawing stays

  // Each of these departs from the fixed form of its command and is refused with 300: the angle
  // before the centre, one point where a shift needs two, a contour not yet defined, a rectangle
  // without its B or its C part, and a mirror with both X and Y.
  EXPECT_EQ(read(base + "ROT B 90 X0 Y0 K1\n").error(), 300);
  EXPECT_EQ(read(base + "TRA P1 K1\n").error(), 300);
  EXPECT_EQ(read(base + "TRA X1 Y1 K5\n").error(), 300);
  EXPECT_EQ(read(base + "REC K5 X0 Y0 L 4 H 2 C H 0\n").error(), 300);
  EXPECT_EQ(read(base + "REC K5 X0 Y0 L 4 H 2 B 0\n").error(), 300);
  EXPECT_EQ(read(base + "MIR X 0 Y 0 K1\n").error(), 300);

  // MIR Y 5 mirrors in the line y = 5, so y becomes 10 - y. A rectangle is centred on its point
  // and runs counter-clockwise from the lower left. On such a run left is inward and right
  // outward: L 1 shrinks the circle of diameter 10 to radius 4, and R 1 moves the corner (2, -1)
  // to (3, -2).
  const struct {
    const char* text;
    std::vector<std::pair<double, double>> ends;
  } cases[] = {
      {"TRA X5 Y0 K1\nK9 = K1 EK", {{15, 0}, {5, 10}, {5, 0}}},
      {"TRA P1 P2 K1\nK9 = K1 EK", {{20, 0}, {10, 10}, {10, 0}}},
      {"SCA X0 Y0 2 K1\nK9 = K1 EK", {{20, 0}, {0, 20}, {0, 0}}},
      {"MIR X 0 K1\nK9 = K1 EK", {{-10, 0}, {0, 10}, {0, 0}}},
      {"MIR Y 5 K1\nK9 = K1 EK", {{10, 10}, {0, 0}, {0, 10}}},
      {"REC K5 X0 Y0 L 4 H 2 B 0 C H 0\nK9 = K5 EK", {{2, -1}, {2, 1}, {-2, 1}, {-2, -1}}},
      {"CIR K4 X0 Y0 D10\nK9 = K4 EK", {{-5, 0}, {5, 0}}},
      {"CIR K4 X0 Y0 D10\nCOP K4 K6 L 1\nK9 = K6 EK", {{-4, 0}, {4, 0}}},
      {"COP K1 K6\nK9 = K6 EK", {{10, 0}, {0, 10}, {0, 0}}},
      {"REC K5 X0 Y0 L 4 H 2 B 0 C H 0\nCOP K5 K6 R 1\nK9 = K6 EK", {{3, -2}, {3, 2}, {-3, 2}, {-3, -2}}},
  };
  for (const auto& c : cases) {
    DetailTest::TearDown();
    DetailTest::SetUp();
    MilReader& r = read(base + c.text + "\n");
    ASSERT_EQ(r.error(), 0) << c.text;
    all = contours();
    ASSERT_EQ(all.back().size(), c.ends.size()) << c.text;
    for (size_t i = 0; i < c.ends.size(); ++i) {
      EXPECT_NEAR(all.back()[i].x2, c.ends[i].first, kNear) << c.text << " " << i;
      EXPECT_NEAR(all.back()[i].y2, c.ends[i].second, kNear) << c.text << " " << i;
    }
  }
}

TEST_F(MilReaderTest, CircleContoursAndTheirMirrorImage) {
  // CIR, MIR and COP change only the reader's tables; the three K statements do the drawing, hence
  // three contours.
  read("CIR K4 X0 Y0 D10\nK8 = K4 EK\nMIR X 0 K4\nK9 = K4 EK\nCOP K4 K6 L 1\nK10 = K6 EK\n");
  ASSERT_EQ(reader_->error(), 0);
  const auto all = contours();
  ASSERT_EQ(all.size(), 3u);
  // Counter-clockwise from (5, 0) over (0, 5); mirrored it runs clockwise
  // from (−5, 0) over (0, 5) again.
  EXPECT_NEAR(all[0][0].ym, 5, kNear);
  EXPECT_NEAR(all[1][0].x1, -5, kNear);
  EXPECT_NEAR(all[1][0].ym, 5, kNear);
  // Left of a clockwise run is outside: radius 6.
  EXPECT_NEAR(std::hypot(all[2][0].x1, all[2][0].y1), 6, kNear);
}

TEST_F(MilReaderTest, EndRemarksAndLongLines) {
  // The remark and PARTNO lines are passed over, and reading stops at END, so the later P1 is not
  // seen.
  MilReader& r = read("REM P1 = X5 Y5\nPARTNO X\nP1 = X1 Y1\nEND\nP1 = X2 Y2\n");
  EXPECT_EQ(r.error(), 0);
  ASSERT_TRUE(r.find_point(1));
  EXPECT_EQ(r.find_point(1)->p.x, 1);
  // A line over 254 characters is read as two: the second half is a
  // statement of its own.
  const std::string pad(250, ' ');
  // The 7 characters and 250 blanks make 257 before P2 begins, so the cut falls in the blanks and
  // P1's part holds no Y.
  MilReader& r2 = read("P1 = X1" + pad + "P2 = X3 Y4\n");
  EXPECT_EQ(r2.error(), 261);  // the first part has no Y
  // Lines ending CR LF are read like plain ones, also inside a contour that goes on to the next
  // line.
  MilReader& r3 = read("P1 = X1 Y2\r\nK1 = E P1\r\nX5 Y5 EK\r\n");
  EXPECT_EQ(r3.error(), 0);
  EXPECT_EQ(contours().size(), 1u);
}

// Numbers the reader gives its own junctions never meet the file's.
TEST_F(MilReaderTest, LargeUserNumbersKeepTheirPoints) {
  // K1 needs a junction at (10, 0) before K2 uses P501. If that junction took the number 501, K2
  // would start at x = 10 instead of 7.
  MilReader& r = read("P501 = X7 Y7\nS1 = H 0\nS2 = V 10\nP1 = X0 Y0\nP2 = X10 Y10\n"
                      "K1 = P1 T S1 T S2 P2 EK\nK2 = E P501 P1 EK\n");
  ASSERT_EQ(r.error(), 0);
  EXPECT_EQ(r.find_point(501)->p.x, 7);
  EXPECT_NEAR(contours()[1][0].x1, 7, kNear);
}

}  // namespace
