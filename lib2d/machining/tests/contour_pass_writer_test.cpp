// A contour pass between two points: the approach and the straight or arc
// lead-in, the compensation marks, the moves up to the end limit, the
// lead-out and the exit, as records of the text toolpath.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/text_toolpath.h"
#include "text_toolpath_records.h"

namespace {

using namespace zor2d;

using Record = zor2d::testing::ToolpathRecord;

class ContourPass : public DetailTest {
 protected:
  // A contour of lines and arcs: each node its end point, and for an arc
  // its centre and sense.
  struct Node {
    double x, y;
    int dir = 0;
    double cx = 0, cy = 0;
  };
  static BCnt* contour(const std::vector<Node>& nodes) {
    BCntElement* chain = nullptr;
    BCntElement* cur = nullptr;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      const double r = n.dir ? std::hypot(n.x - n.cx, n.y - n.cy) : 0;
      AddBCntElement(&cur, static_cast<int>(i), i ? (n.dir ? 2 : 1) : 0, n.dir, n.x, n.y, 0, n.cx, n.cy, r, 0, 0,
                     0, 0);
      if (!chain) chain = cur;
    }
    BCnt* c = nullptr;
    AddBCnt(&c, 0, chain, cur, 0);
    return c;
  }
  std::vector<Record> write(BCnt* list, const ContourPassEnds& e, int* result) {
    return zor2d::testing::WrittenToolpathRecords(path("path.tmp"),
                                                  [&] { *result = WriteContourPassBetweenPoints(list, e); });
  }
};

// The bottom edge (0,0)-(100,0) entered from (0,-10) below its start and
// left to (100,-10) below its end.
TEST_F(ContourPass, LeadsMarksAndExits) {
  struct Want {
    int code;
    double x = 0, y = 0, z = 0;
  };
  struct Case {
    const char* what;
    double leadIn;
    int marker, transit, startOn, plunge;
    std::vector<Want> want;
  };
  const double a = 0.5;
  const double fx = 10 * std::cos(M_PI / 2 + a), fy = -10 + 10 * std::sin(M_PI / 2 + a);
  const double mx = 10 * std::cos(M_PI / 2 + a / 2), my = -10 + 10 * std::sin(M_PI / 2 + a / 2);
  const Case cases[] = {
      {"straight lead on the normal",
       0, 2, 0, 0, 0,
       {{0, 0, -10, 500}, {0, 0, -10, 0}, {700}, {0, 0, 0}, {0, 100, 0}, {800}, {0, 100, -10}}},
      {"arc lead of the opening angle",
       a, 3, 0, 0, 0,
       {{0, 0, -10, 500}, {0, 0, -10, 0}, {705}, {0, fx, fy}, {-1, mx, my}, {0, 0, 0}, {0, 100, 0}, {800},
        {0, 100, -10}}},
      {"start on the contour: no lead, no mark, the reset still",
       a, 4, 0, 1, 0,
       {{0, 0, 0, 500}, {0, 0, 0, 0}, {0, 100, 0}, {800}, {0, 100, -10}}},
      {"down from the transit point",
       0, 1, 1, 0, 0,
       {{0, 50, -50, 500}, {0, 0, -10, 0}, {0, 0, 0}, {0, 100, 0}, {0, 100, -10}}},
      {"down at the lead",
       0, 2, 0, 0, 1,
       {{0, 0, 0, 500}, {0, 0, 0, 0}, {700}, {0, 0, 0}, {0, 100, 0}, {800}}},
  };
  for (const Case& c : cases) {
    BCnt* list = contour({{0, 0}, {100, 0}});
    ContourPassEnds e;
    e.ax = 0, e.ay = -10, e.xx = 100, e.xy = -10;
    e.start.x = 0, e.start.y = 0, e.end.x = 100, e.end.y = 0;
    e.leadInAngle = c.leadIn, e.markerKind = c.marker, e.transit = c.transit, e.tx = 50, e.ty = -50;
    e.startOnContour = c.startOn, e.plungeAtLead = c.plunge;
    int result = 0;
    const auto rs = write(list, e, &result);
    EXPECT_EQ(result, 1) << c.what;
    ASSERT_EQ(rs.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < rs.size(); ++i) {
      EXPECT_EQ(rs[i].code, c.want[i].code) << c.what << " record " << i;
      if (rs[i].code > 0) continue;
      EXPECT_NEAR(rs[i].x, c.want[i].x, 1e-6) << c.what << " record " << i;
      EXPECT_NEAR(rs[i].y, c.want[i].y, 1e-6) << c.what << " record " << i;
      EXPECT_NEAR(rs[i].z, c.want[i].z, 1e-6) << c.what << " record " << i;
    }
    FreeBCntList(&list);
  }
}

// An arc centred on the start limit is passed over before the first move;
// one centred on the end limit ends the pass; an arc's middle point is
// written as an intermediate point.
TEST_F(ContourPass, LimitsAndArcs) {
  // Around the corner (0,0) with radius 5, along the bottom, a quarter up
  // about (100,5), and around the corner (105,50) again.
  BCnt* list = contour({{-5, 0}, {0, -5, 1, 0, 0}, {100, -5}, {105, 0, 1, 100, 0}, {105, 50}, {110, 55, -1, 105, 55}});
  ContourPassEnds e;
  e.ax = 0, e.ay = -5, e.xx = 105, e.xy = 50;
  e.start.x = 0, e.start.y = 0, e.end.x = 105, e.end.y = 55;
  e.startOnContour = e.endOnContour = 1;
  int result = 0;
  const auto rs = write(list, e, &result);
  EXPECT_EQ(result, 1);
  std::vector<int> codes;
  for (const Record& r : rs) codes.push_back(r.code);
  // Down at (0,-5), the line, the arc's middle and end, the line up; the
  // exit on the contour.
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, -1, 0, 0, 0}));
  ASSERT_EQ(rs.size(), 7u);
  EXPECT_NEAR(rs[0].x, 0, 1e-9);
  EXPECT_NEAR(rs[0].y, -5, 1e-9);
  EXPECT_NEAR(rs[3].x, 100 + 5 * std::cos(-M_PI / 4), 1e-6);
  EXPECT_NEAR(rs[3].y, 5 * std::sin(-M_PI / 4), 1e-6);
  EXPECT_NEAR(rs[5].y, 50, 1e-9);
  EXPECT_NEAR(rs[6].x, 105, 1e-9) << "the exit stays on the contour";
  EXPECT_NEAR(rs[6].y, 50, 1e-9);
  FreeBCntList(&list);

  // Nothing to walk: no contour, or one without elements.
  EXPECT_EQ(WriteContourPassBetweenPoints(nullptr, e), 0);
  BCnt* empty = nullptr;
  AddBCnt(&empty, 0, nullptr, nullptr, 0);
  EXPECT_EQ(WriteContourPassBetweenPoints(empty, e), 0);
  FreeBCntList(&empty);
}

}  // namespace
