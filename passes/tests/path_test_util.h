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

// A fixture for pass module B: the tests' engine tolerances, no path point
// filter; the path and the clearance and loop lists freed after every test,
// with no engine record left behind.
class PassBTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetEngineTolerances(1e-6, 1e-5);
    SetPathPointFilter(0, 0.0);
  }
  void TearDown() override {
    PathPointsFree(&path_);
    FreeBCntList(&clearance_);
    FreeBCntList(&loops_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }
  static void Append(BCnt** list, BCnt* c) {
    BCnt** tail = list;
    while (*tail) tail = &(*tail)->next;
    *tail = c;
  }
  BCnt* clearance_ = nullptr;
  BCnt* loops_ = nullptr;
  BCnt* path_ = nullptr;
};
