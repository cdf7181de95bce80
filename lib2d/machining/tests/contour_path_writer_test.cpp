// The path along a drawing contour: entry and direction, arcs, the
// compensation markers, a full turn back to the entry, an entry off the
// contour.
#include "lib2d/machining/contour_path_writer.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/spline_conversion.h"
#include "lib2d/machining/text_toolpath.h"
#include "text_toolpath_records.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;

using Record = zor2d::testing::ToolpathRecord;

// Assembles contours from lines, arcs or a spline, has WriteContourPath2D walk them from an entry
// point and checks the records it wrote. The write helper runs a request against a temporary file
// and hands back the parsed records, which codes reduces to their codes where only the markers
// matter. Code 0 is a point moved to, -1 the middle of an arc, and the positive codes looked for
// are compensation markers. Approach moves come before the contour's own points, so the tests on
// coordinates mostly read the list from its end.
class ContourPath : public DetailTest {
 protected:
  Contour2D* contour(std::vector<Element2D*> members) {
    Contour2D* c = new_contour();
    for (Element2D* e : members) add_contour_element(c, e);
    return c;
  }
  Element2D* arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                 double r) {
    return create_arc_nodraw(x1, y1, xm, ym, x2, y2, cx, cy, r);
  }
  // The records written for the request: markers alone, points with x, y.
  std::vector<Record> write(ContourPathRequest r, int* result) {
    // The outcome comes back through the pointer because the helper returns only the records.
    return zor2d::testing::WrittenToolpathRecords(path("path.tmp"), [&] { *result = WriteContourPath2D(r); });
  }
  static std::vector<int> codes(const std::vector<Record>& rs) {
    std::vector<int> c;
    for (const Record& r : rs) c.push_back(r.code);
    return c;
  }
};

TEST_F(ContourPath, OpenContourEnteredAtItsEndRunsBackward) {
  Contour2D* c = contour({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10)});
  ContourPathRequest r;
  r.contour = c;
  r.entry.point = c->end;
  int result = 0;
  const auto rs = write(r, &result);
  ASSERT_EQ(result, 1);
  // The move in through the safe heights, then the walk to the start.
  ASSERT_GE(rs.size(), 5u);
  // Entered at (0, 10), the walk passes (10, 10) and (10, 0) and stops at (0, 0), so the last two
  // records are enough to prove the direction.
  const Record last = rs.back();
  EXPECT_DOUBLE_EQ(last.x, 0);
  EXPECT_DOUBLE_EQ(last.y, 0);
  const Record& second_last = rs[rs.size() - 2];
  EXPECT_DOUBLE_EQ(second_last.x, 10);
  EXPECT_DOUBLE_EQ(second_last.y, 0);
}

// A spline member is approximated by lines and arcs in the direction of
// travel: entered at its end it runs from (0,10) past (10,10) and (10,0)
// back to (0,0).
TEST_F(ContourPath, SplineIsApproximatedInTheDirectionOfTravel) {
  Contour2D* u = contour({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10)});
  Element2D* s = ContourToSpline(u);
  ASSERT_NE(s, nullptr);
  for (bool backward : {false, true}) {
    Contour2D* c = contour({s});
    ContourPathRequest r;
    r.contour = c;
    r.entry.point = backward ? c->end : c->start;
    int result = 0;
    const auto rs = write(r, &result);
    ASSERT_EQ(result, 1) << backward;
    std::vector<Record> pts;
    for (const Record& rec : rs)
      if (rec.code == 0 || rec.code == -1) pts.push_back(rec);
    ASSERT_GE(pts.size(), 6u);
    const Record last = pts.back();
    EXPECT_NEAR(last.x, 0, 1e-6);
    EXPECT_NEAR(last.y, backward ? 0 : 10, 1e-6);
    // The first inner point lies by the corner the walk meets first.
    const Record& inner = pts[pts.size() / 4];
    const double nearUpper = std::hypot(inner.x - 10, inner.y - 10), nearLower = std::hypot(inner.x - 10, inner.y);
    // Travelling backward the walk meets (10, 10) first, travelling forward (10, 0), so being
    // nearer the upper corner must agree with the flag.
    EXPECT_EQ(nearUpper < nearLower, backward) << inner.x << " " << inner.y;
    // The next pass puts the same spline into a new contour, so this one has to let go of it
    // first.
    dissolve_contour(c);
  }
}

TEST_F(ContourPath, ArcWritesItsMiddleThenItsEnd) {
  // A half circle about (10, 5) with radius 5: it starts at (10, 0), bulges to (15, 5) and ends at
  // (10, 10).
  Contour2D* c = contour({line(0, 0, 10, 0), arc(10, 0, 15, 5, 10, 10, 10, 5, 5)});
  ContourPathRequest r;
  r.contour = c;
  r.entry.point = c->start;
  int result = 0;
  const auto rs = write(r, &result);
  ASSERT_EQ(result, 1);
  ASSERT_GE(rs.size(), 3u);
  const Record& mid = rs[rs.size() - 2];
  EXPECT_EQ(mid.code, -1);
  EXPECT_DOUBLE_EQ(mid.x, 15);
  EXPECT_DOUBLE_EQ(mid.y, 5);
  EXPECT_EQ(rs.back().code, 0);
  EXPECT_DOUBLE_EQ(rs.back().y, 10);
}

TEST_F(ContourPath, CompensationKindChoosesTheMarkerAndOffComesOnce) {
  // Pairs of compensation kind and expected marker. Kinds 0 and 1 have markers of their own; 7 is
  // neither of them and gets 700.
  const int kinds[3][2] = {{0, 705}, {1, 706}, {7, 700}};
  for (const auto& k : kinds) {
    Element2D* first = line(0, 0, 10, 0);
    Element2D* last = line(10, 10, 0, 10);
    Contour2D* c = contour({first, line(10, 0, 10, 10), last});
    ContourPathRequest r;
    r.contour = c;
    r.entry.point = c->start;
    r.compensationOn = first;
    r.compensationOff = last;
    r.compensationKind = k[0];
    int result = 0;
    const std::vector<int> cs = codes(write(r, &result));
    ASSERT_EQ(result, 1);
    // Counted rather than searched for, so a marker written twice fails as surely as a missing
    // one.
    EXPECT_EQ(std::count(cs.begin(), cs.end(), k[1]), 1) << k[0];
    EXPECT_EQ(std::count(cs.begin(), cs.end(), 800), 1) << k[0];
  }
}

TEST_F(ContourPath, ExitOnTheEntryVertexMakesOneFullTurn) {
  Contour2D* c = contour({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10), line(0, 10, 0, 0)});
  DetailPoint* vertex = c->first->element->end;  // (10, 0)
  ContourPathRequest r;
  r.contour = c;
  r.entry.point = vertex;
  r.exit.point = vertex;
  r.pickX = 10, r.pickY = 5;  // on the member after the vertex: forward
  int result = 0;
  const auto rs = write(r, &result);
  ASSERT_EQ(result, 1);
  // One turn round four sides gives five points, with the entry vertex both first and last;
  // whatever precedes them is the approach.
  std::vector<Record> walk(rs.end() - 5, rs.end());
  const double want[5][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(walk[k].x, want[k][0]) << k;
    EXPECT_DOUBLE_EQ(walk[k].y, want[k][1]) << k;
  }
  // The vertex joining the first two members is counted once. The start, where the closed square
  // both begins and ends, is counted twice.
  EXPECT_EQ(CountContourVisits(c, vertex, vertex), 1);
  EXPECT_EQ(CountContourVisits(c, c->start, c->start), 2);
}

TEST_F(ContourPath, ClosedSquarePickedNearItsLastSideRunsBackward) {
  Contour2D* c = contour({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10), line(0, 10, 0, 0)});
  ContourPathRequest r;
  r.contour = c;
  r.entry.point = c->start;
  // The first and last sides meet at the entry (0, 0), so the pick decides between them. It is 0.5
  // from the last side and 5 from the first, which sends the walk to (0, 10) instead of (10, 0).
  r.pickX = 0.5, r.pickY = 5;
  int result = 0;
  const auto rs = write(r, &result);
  ASSERT_EQ(result, 1);
  std::vector<Record> walk(rs.end() - 5, rs.end());
  EXPECT_DOUBLE_EQ(walk[1].x, 0);
  EXPECT_DOUBLE_EQ(walk[1].y, 10);
}

TEST_F(ContourPath, EntryOffTheContourFailsWith807) {
  Contour2D* c = contour({line(0, 0, 10, 0), line(10, 0, 10, 10)});
  Element2D* away = marker(50, 50);
  ContourPathRequest r;
  r.contour = c;
  r.entry.point = away->start;
  // Starts at 1 so that the 0 checked below must come from the call.
  int result = 1;
  const auto rs = write(r, &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(error_was_shown(807));
  // The refusal comes before any output: not even the approach moves are written.
  EXPECT_TRUE(rs.empty());
}

}  // namespace
