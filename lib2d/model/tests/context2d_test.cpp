// The parts of a context: one object per type, made on first use, copied
// whole with a detail's context and apart from the copy afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib2d/context2d.h"

namespace {

struct Cutter {
  double diameter = 10;
  std::string name = "end mill";
};
struct Feeds {
  double feed = 0;
};
struct OpenFile {
  std::unique_ptr<int> handle;
};

TEST(ContextParts, OnePartPerTypeMadeOnFirstUse) {
  ContextParts2D parts;
  Cutter& c = parts.get<Cutter>();
  EXPECT_EQ(c.diameter, 10);
  c.diameter = 6;
  EXPECT_EQ(&parts.get<Cutter>(), &c);
  EXPECT_EQ(parts.get<Cutter>().diameter, 6);
  EXPECT_EQ(parts.get<Feeds>([] { return Feeds{120}; }).feed, 120);
  EXPECT_EQ(parts.get<Feeds>([] { return Feeds{1}; }).feed, 120);  // a maker runs only for a new part
}

TEST(ContextParts, ADetailsContextIsCopiedWholeAndStaysApart) {
  DetailContext2D first;
  first.settings.text.height = 7;
  first.parts.get<Cutter>().name = "ball";
  DetailContext2D second(first);
  EXPECT_EQ(second.settings.text.height, 7);
  EXPECT_EQ(second.parts.get<Cutter>().name, "ball");
  second.parts.get<Cutter>().name = "drill";
  second.parts.get<Feeds>().feed = 3;
  EXPECT_EQ(first.parts.get<Cutter>().name, "ball");
  EXPECT_EQ(first.parts.get<Feeds>().feed, 0);
  first = second;
  EXPECT_EQ(first.parts.get<Cutter>().name, "drill");
  EXPECT_NE(&first.parts.get<Cutter>(), &second.parts.get<Cutter>());
}

TEST(ContextParts, TheSessionHoldsWhatCannotBeCopied) {
  SessionParts2D parts;
  parts.get<OpenFile>().handle = std::make_unique<int>(4);
  EXPECT_EQ(*parts.get<OpenFile>().handle, 4);
}

}  // namespace
