// The vertex disc tests of the junction distance check: which part of a
// piece element lies within the shrunken offset distance of a source vertex.
#include <cmath>

#include "offset_stages.h"
#include "test_util.h"

namespace {

const double kPi = 3.14159265358979323846;

struct DiscCut {
  int kind, flag;
  double x1, x2;
};

DiscCut ArcDisc(const BCntElement* p, double vx, double vy, double r) {
  DiscCut c{};
  ArcVertexDiscTest(vx, vy, r, p, &c.kind, &c.x1, &c.flag, &c.x2);
  return c;
}

using VertexDiscTest = EngineTest;

// A disc meeting an arc piece's circle twice: what the arc keeps follows
// from where along the arc the two crossings lie. Crossings farther from
// the arc's start than the arc is long are past its end without their
// lengths along it being taken; the cases hold crossings on the arc farther
// from its start than half its length, crossings past its end on either
// side of its start, and the start inside and outside the disc.
TEST_F(VertexDiscTest, ArcPieceByWhereTheCrossingsLie) {
  struct Case {
    const char* what;
    double sweep;  // of the arc on the unit circle from (1, 0), counterclockwise
    double vx, vy, r;
    DiscCut want;
  } cases[] = {
      // Crossings at 1.0206 (on the arc, 0.98 from its start) and 1.6674:
      // the arc goes from the first on, its end lying inside the disc.
      {"one crossing on the arc", kPi / 2, 0.3, 1.3, 0.5, {1, 0, 1.020588602988287, kPi / 2}},
      // Crossings at 0.347 and (behind the start, 1.64 from it) 4.365: the
      // arc goes up to the first, its start lying inside the disc.
      {"one crossing on the arc, the other far behind its start", kPi / 2, 0.6, -0.6, 1.0,
       {1, 1, 0.34724913281327807, kPi / 2}},
      {"both crossings on the arc", kPi / 2, 0.8, 0.7, 0.35,
       {2, 0, 0.3833383967144911, 1.0543216025287578}},
      {"both crossings past the end, the start outside", kPi / 2, -0.8, 0.8, 0.4,
       {0, 0, 0, kPi / 2}},
      // Crossings at 0.49 and (behind the start) 5.79 of a short arc whose
      // start the disc holds: the arc goes whole.
      {"both crossings past the end, the start inside", 0.1, 1.05, 0, 0.5, {-1, 0, 0, 0.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BCntElement* chain =
        MakeChain(1, 0, {A(std::cos(c.sweep), std::sin(c.sweep), 0, 0, 1)});
    const BCntElement* p = chain->next;
    const DiscCut got = ArcDisc(p, c.vx, c.vy, c.r);
    EXPECT_EQ(got.kind, c.want.kind);
    EXPECT_EQ(got.flag, c.want.flag);
    EXPECT_NEAR(got.x1, c.want.x1, 1e-9);
    EXPECT_NEAR(got.x2, c.want.x2, 1e-9);
    FreeBCntElements(&chain);
  }
}

}  // namespace
