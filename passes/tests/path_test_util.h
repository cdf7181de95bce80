#pragma once
// A fixture for the path tests: a path begun for every test and freed after
// it, with no engine record left behind.
#include <vector>

#include "passes/path_accumulator.h"
#include "test_util.h"

class PathTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(PathPointsBegin(&path_), 0);
  }
  void TearDown() override {
    PathPointsFree(&path_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const BCntElement* e = path_->first; e; e = e->next) v.push_back(e->id);
    return v;
  }
  BCnt* path_ = nullptr;
};
