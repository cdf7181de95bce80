#pragma once
// The uvpost fixture that also gives the operation values back after each
// test: tests load operations into them and the next test must not see it.
#include "uvpost/operation_list.h"
#include "uvpost_fixture.h"

class OperationValuesTest : public UvpostTest {
 protected:
  void SetUp() override {
    UvpostTest::SetUp();
    saved_ = uvpost::operation_values();
  }
  void TearDown() override {
    uvpost::operation_values() = saved_;
    UvpostTest::TearDown();
  }

 private:
  uvpost::ParamBlock saved_;
};
