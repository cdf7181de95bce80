// The ring of blocks.
#include <gtest/gtest.h>

#include "ring.h"

using namespace postaux;

namespace {

// Marks each appended block with its number as a sequence field so the
// output order can be read back.
struct Recorder {
  std::vector<int> out;  // block numbers handed out, -1 for the end signal
  static int number(GFieldPointer* b) {
    GTField* f = b->find(kSeq);
    return f ? static_cast<int>(dynamic_cast<GTAloneField*>(f)->value()) : 0;
  }
};

void mark(GTSPTRingData& r, int n) { r.current().append(std::make_unique<GTSequence>(kSeq, "N", "", "seq", n)); }

TEST(Ring, FullWindowHandsOutTheOldestBlock) {
  Recorder rec;
  {
    GTSPTRingData r(4);
    r.set_output([&](GFieldPointer* b) { rec.out.push_back(b ? Recorder::number(b) : -1); });
    for (int i = 1; i <= 8; ++i) {
      r.Append();
      mark(r, i);
    }
    EXPECT_TRUE(rec.out.empty());
    r.Append();  // 9th: the initial block
    mark(r, 9);
    EXPECT_EQ(rec.out, (std::vector<int>{0}));
    r.Append();  // 10th: B1
    mark(r, 10);
    EXPECT_EQ(rec.out, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(rec.out, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
}

TEST(Ring, BackAndForwardStopAtTheBorders) {
  GTSPTRingData r(4);
  r.Back();
  r.Forward();
  EXPECT_EQ(r.current_index(), 0u);
  for (int i = 1; i <= 6; ++i) {
    r.Append();
    mark(r, i);
  }
  for (int i = 0; i < 4; ++i) r.Back();
  EXPECT_EQ(Recorder::number(r.currentElement()), 2);
  r.Back();
  EXPECT_EQ(Recorder::number(r.currentElement()), 2);
  r.Move(100);
  EXPECT_EQ(Recorder::number(r.currentElement()), 6);
  r.Forward();
  EXPECT_EQ(Recorder::number(r.currentElement()), 6);
  r.Move(-3);
  EXPECT_EQ(Recorder::number(r.currentElement()), 3);
  r.ClearCurrent();
  EXPECT_TRUE(r.currentElement()->empty());
}

TEST(Ring, NoBlockIsLostAfterGoingBack) {
  Recorder rec;
  {
    GTSPTRingData r(4);
    r.set_output([&](GFieldPointer* b) { rec.out.push_back(b ? Recorder::number(b) : -1); });
    for (int i = 1; i <= 6; ++i) {
      r.Append();
      mark(r, i);
    }
    r.Move(-3);  // current B3
    r.Append();  // a block inserted after B3
    mark(r, 7);
  }
  EXPECT_EQ(rec.out, (std::vector<int>{0, 1, 2, 3, 7, 4, 5, 6, -1}));
}

}  // namespace
