// Block layout, block text and the field cursor.
#include <gtest/gtest.h>

#include <limits>

#include "block.h"

using namespace postaux;

namespace {

class Layout : public ::testing::Test {
 protected:
  void SetUp() override { reset_block_layout(); }
  void TearDown() override { reset_block_layout(); }
};

std::vector<int> ids(const GFieldPointer& b) {
  std::vector<int> v;
  for (GTField* f = b.first.get(); f; f = f->next.get()) v.push_back(f->id);
  return v;
}

TEST_F(Layout, OrdersNamedFieldsFirst) {
  SetBlockLayout("|seq|g-group0|axisX|axisY|axisZ|feed|");
  GFieldPointer b;
  b.append(std::make_unique<GTSpeed>(kFeed, "F", "", "feed", 100));
  b.append(std::make_unique<GTCoordinate>(kAxisX, "X", "4.3", "axisX", 1));
  b.append(std::make_unique<GTSimpleTextField>(kComment, "c", "($$)", "comment"));
  b.append(std::make_unique<GTSequence>(kSeq, "N", "", "seq", 10));
  b.append(std::make_unique<GTGroupField>(kGGroup0, "G", "", "", 1, 0));
  b.append(std::make_unique<GTCoordinate>(kAxisY, "Y", "4.3", "axisY", 2));
  b.orderByLayout();
  EXPECT_EQ(ids(b), (std::vector<int>{kSeq, kGGroup0, kAxisX, kAxisY, kFeed, kComment}));
  EXPECT_EQ(b.text(), "N10G1X1.Y2.F1000000(c)");
}

TEST_F(Layout, ParsesNames) {
  struct Case {
    const char* text;
    std::vector<int> ids;
  } cases[] = {{"seq|axisX", {kAxisX}},
               {"|seq|axisX", {kSeq, kAxisX}},
               {"|seq||axisX|", {kSeq, kAxisX}},
               {"|Seq|", {}},
               {"|g-group|m-group3|g-group 2|", {kGGroup0, kMGroup0 + 3, kGGroup0 + 2}},
               {"|DWELL|narrow_string5|", {kDwell, 30}}};
  for (const Case& c : cases) {
    reset_block_layout();
    SetBlockLayout(c.text);
    EXPECT_EQ(block_layout(), c.ids) << c.text;
  }
  reset_block_layout();
  SetBlockLayout("|seq|");
  SetBlockLayout("|seq|");
  EXPECT_EQ(block_layout(), (std::vector<int>{kSeq, kSeq}));
}

TEST(Cursor, FindsMakesAndDropsFields) {
  const double inf = std::numeric_limits<double>::infinity();
  smvCoordinate x(kAxisX, "X", "", "axisX");
  smvSequence seq(kSeq, "N", "", "seq");
  smvGroupField g0(kGGroup0, "G", "", "");
  GFieldPointer b;
  { GTFieldCursor c(b, x); EXPECT_EQ(c.value(), inf); }
  EXPECT_TRUE(b.empty());
  { GTFieldCursor c(b, seq); EXPECT_EQ(c.value(), 3.0); }
  { GTFieldCursor c(b, g0); EXPECT_EQ(c.value(), -1.0); }
  EXPECT_TRUE(b.empty());
  { GTFieldCursor c(b, x); c.set_value(10.0); }
  EXPECT_EQ(b.count(), 1);
  { GTFieldCursor c(b, x); EXPECT_EQ(c.value(), 10.0); }
  GFieldPointer gb;
  { GTFieldCursor c(gb, g0); c.set_value(1); }
  { GTFieldCursor c(gb, x); c.set_value(5); }
  { GTFieldCursor c(gb, x); c.set_value(6); }
  EXPECT_EQ(ids(gb), (std::vector<int>{kGGroup0, kAxisX}));
  EXPECT_EQ(gb.text(), "G1X6000000");
  // a new code in a block without the field makes it with value 0
  smvCoordinate y(kAxisY, "Y", "", "axisY");
  { GTFieldCursor c(gb, y); c.set_code("Q"); }
  EXPECT_EQ(gb.find(kAxisY)->text(), "Q0000000");
  // in an empty block the provisional field keeps the code and +infinity
  GFieldPointer e;
  { GTFieldCursor c(e, x); c.set_code("XX"); }
  ASSERT_EQ(e.count(), 1);
  EXPECT_EQ(dynamic_cast<GTAloneField*>(e.first.get())->value(), inf);
}

// An emptied block reuses its fields for the next line: what the next line
// writes must not depend on what the fields held before.
TEST(Cursor, ReusedFieldsTakeTheKindAsItIsNow) {
  const double inf = std::numeric_limits<double>::infinity();
  smvCoordinate x(kAxisX, "X", "", "axisX");
  smvSequence seq(kSeq, "N", "", "seq");
  smvGroupField g0(kGGroup0, "G", "", "");
  smvString comment(kComment, "", "($$)", "comment");
  GFieldPointer b;
  { GTFieldCursor c(b, g0); c.set_value(1); }
  { GTFieldCursor c(b, x); c.set_value(6); }
  { GTFieldCursor c(b, seq); c.set_value(10); }
  { GTFieldCursor c(b, comment); c.set_code("first"); }
  EXPECT_EQ(b.text(), "G1X6000000N10(first)");
  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.text(), "");
  // a provisional field made from a spare holds what a new one would
  { GTFieldCursor c(b, seq); EXPECT_EQ(c.value(), 3.0); }
  { GTFieldCursor c(b, g0); EXPECT_EQ(c.value(), -1.0); }
  { GTFieldCursor c(b, x); EXPECT_EQ(c.value(), inf); }
  EXPECT_TRUE(b.empty());
  // the kind's code and format changed since the field was last used
  x.code = "XX";
  x.format = std::string("$4.3");
  g0.code = "GG";
  { GTFieldCursor c(b, x); c.set_value(2.5); }
  { GTFieldCursor c(b, g0); c.set_value(3); }
  { GTFieldCursor c(b, comment); c.set_code("second"); }
  EXPECT_EQ(b.text(), " XX2.5GG3(second)");
  EXPECT_EQ(dynamic_cast<GTGroupField*>(b.find(kGGroup0))->group(), 0);
  // a field of another class under the same id is made afresh
  b.clear();
  smvSpeed x_as_speed(kAxisX, "S", "", "speed");
  { GTFieldCursor c(b, x_as_speed); c.set_value(7); }
  EXPECT_NE(dynamic_cast<GTSpeed*>(b.find(kAxisX)), nullptr);
}

}  // namespace
