#pragma once
// The fixture of pass module C's tests: a clean module state and the
// tests' engine tolerances for every test; the contours, their planned
// leads, the obstacles and the path freed after it, with no engine record
// left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../src/pass_module_c_internal.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "passes/passes.h"
#include "passes/path_accumulator.h"
#include "platform/fault_injection.h"
#include "test_util.h"

inline constexpr double kPiValue = 3.141592653589793;

struct Lengths {
  double norm = 5, tang = 5, incl = 5;
};

inline void Params(int cutFlags, int kinds, int correctMode = 0, double minRetreat = 1.0,
                   double minlength = 0.0, Lengths l = {}, int jumps = 0) {
  PassCSetParams(0.0, cutFlags, minlength, 0.0, 0, nullptr, jumps, kinds, l.tang, l.tang,
                 l.norm, l.norm, l.incl, l.incl, 45.0, 3.0, 90.0, 3.0, 90.0, minRetreat,
                 correctMode, 2.0, 2.0);
}

class PassCTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetPassModules();
    SetEngineTolerances(1e-6, 1e-5);
  }
  void TearDown() override {
    PathPointsFree(&path_);
    for (BCnt* c = contours_; c; c = c->next) {
      auto* in = static_cast<BCntElement*>(c->owner);
      auto* out = reinterpret_cast<BCntElement*>(c->tag);
      FreeBCntElements(&in);
      FreeBCntElements(&out);
      c->owner = nullptr;
      c->tag = 0;
    }
    FreeBCntList(&contours_);
    FreeBCntList(&obstacles_);
    PassModuleCFree();
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }
  void AddContour(BCnt* c, BCnt** list) {
    BCnt** end = list;
    while (*end) end = &(*end)->next;
    *end = c;
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const BCntElement* e = path_ ? path_->first : nullptr; e; e = e->next) v.push_back(e->id);
    return v;
  }
  BCnt* contours_ = nullptr;
  BCnt* obstacles_ = nullptr;
  BCnt* path_ = nullptr;
};

// A lead chain built by hand: its points with their marks.
inline BCntElement* Chain(std::vector<std::pair<int, std::pair<double, double>>> pts) {
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  for (auto& p : pts) {
    AddLeadPoint(&cur, p.first, 0, p.second.first, p.second.second);
    if (!head) head = cur;
  }
  FinishLeadChain(head);
  return head;
}

// Gives every element of the contour the side codes `code`.
inline BCnt* WithSideCodes(BCnt* c, int code) {
  for (BCntElement* e = c->first; e; e = e->next) e->codeIn = e->codeOut = code;
  return c;
}
