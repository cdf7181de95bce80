#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chain_box.h"
#include "test_util.h"

namespace {

using ChainBoxTest = EngineTest;

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The box of a chain taken at once is the one its points and its arcs'
// circles give widened one at a time, bit for bit: ties of +0 and -0 keep
// the first, a NaN never widens a bound it meets first nor is kept past a
// number, and the first element's circle (it has no stretch) counts for
// nothing.
TEST_F(ChainBoxTest, BoxOfAChainIsThatOfItsPointsAndCirclesInTurn) {
  const double nan = std::nan("");
  const std::vector<std::vector<Step>> chains = {
      {L(-0.0, 0.0), L(0.0, -0.0), A(1, 0, 0.5, 0, 1)},
      {A(0.0, -0.0, -0.0, 0.0, -1), L(3, 1), A(-0.0, 0.0, 0.0, -0.0, 1)},
      {L(nan, 2), A(1, nan, 0.5, 0.5, 1), L(-4, 5), A(2, 2, nan, 1, -1)},
      {A(7, -1, 3, -1, 1), L(nan, nan), L(1e300, -1e300), L(-1e-300, 1e-300)},
  };
  for (const std::vector<Step>& steps : chains)
    for (double x0 : {0.0, -0.0, nan, 2.5})
      for (double r0 : {3.0, -2.0}) {
        BCntElement* chain = MakeChain(x0, -x0, steps);
        // A first element standing as an arc: its circle, far out, is left out.
        chain->arcDir = 1;
        chain->cx = 1e6;
        chain->cy = -1e6;
        chain->radius = r0;
        // Radii of either sign: the circle's is their size.
        bool flip = r0 < 0;
        for (BCntElement* e = chain->next; e; e = e->next)
          if (e->arcDir != 0 && (flip = !flip)) e->radius = -e->radius;
        ChainBox inTurn;
        inTurn.Widen(chain->x, chain->y, chain->x, chain->y);
        for (const BCntElement* e = chain->next; e; e = e->next) {
          inTurn.Widen(e->x, e->y, e->x, e->y);
          inTurn.WidenByCircle(e);
        }
        const ChainBox atOnce = ChainBox::OfChain(chain);
        EXPECT_EQ(Bits(atOnce.x0), Bits(inTurn.x0));
        EXPECT_EQ(Bits(atOnce.y0), Bits(inTurn.y0));
        EXPECT_EQ(Bits(atOnce.x1), Bits(inTurn.x1));
        EXPECT_EQ(Bits(atOnce.y1), Bits(inTurn.y1));
        FreeBCntElements(&chain);
      }
}

}  // namespace
