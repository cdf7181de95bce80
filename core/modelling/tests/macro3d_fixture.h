#pragma once
// Runs 3D scripts with the core's built-ins over a small model: L@ (a
// line), S@ (a curve of two spans), P@ (a point), R@ (a surface of
// revolution, 2 x 1) and N@ (null); what the scripts print and the codes
// of the errors that stop them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../model/tests/model_fixture.h"

namespace zor::macro3d::test {

struct Output {
  std::string printed;
  std::vector<int> errors;
};
Output& output();

class Macro3D : public zor::model::test::ModelTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the script; what it printed, words by blanks.
  std::string run(const std::string& text);
  // Further entities the scripts see, as constants named by their keys.
  std::vector<std::pair<std::string, Obj3D*>> extra_;
  std::filesystem::path script_;
  Obj3D* line_ = nullptr;
  Obj3D* spline_ = nullptr;
  Obj3D* point_ = nullptr;
  Obj3D* revolved_ = nullptr;
  double tolerance_ = 0, depth_ = 0;
};

}  // namespace zor::macro3d::test
