/*
 * Runs script text through DoMacro and collects what it prints and the error codes it raises.
 * SetUp builds the entities that run then offers to the script as constants, and TearDown puts
 * back the settings saved before the test. The callbacks are plain functions, so they share their
 * results with the fixture through the single static Output.
 */
#include "macro3d_fixture.h"

#include <fstream>
#include <sstream>

#include "base/shell_state.h"
#include "model/views.h"
#include "modelling/macro3d.h"
#include "platform/files.h"

namespace zor::macro3d::test {
namespace {

namespace fs = std::filesystem;
using zor::model::test::make_polyline;

int print_text(int, int, const char* text) {
  output().printed += std::string(output().printed.empty() ? "" : " ") + text;
  return 0;
}
void note_error(const char*, int code, va_list) { output().errors.push_back(code); }

}  // namespace

Output& output() {
  static Output o;
  return o;
}

void Macro3D::SetUp() {
  ModelTest::SetUp();
  // Cleared once per test, not per run: a second run in the same test returns the text of both.
  output() = Output{};
  ZorGetTolerance(&tolerance_);
  depth_ = GetWorkDepth();
  script_ = plat::make_temp_file("z3d");
  line_ = make_polyline({{0, 0, 0}, {10, 0, 0}});
  // Seven points make two cubic spans that share the fourth, (3, 0, 0).
  spline_ = make_polyline({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, -1, 0}, {5, -1, 0}, {6, 0, 0}});
  spline_->type = kTypeSpline;
  point_ = Obj3D_NewPoint(1, 2, 3);
  revolved_ = zor::model::test::make_surface(kSurfRevolution);
}

void Macro3D::TearDown() {
  ZorSetTolerance(tolerance_);
  SetWorkDepth(depth_);
  SetWorkView(0);
  // With an error code, remove does not throw when the file is already gone.
  std::error_code ec;
  fs::remove(script_, ec);
  ModelTest::TearDown();
}

std::string Macro3D::run(const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // DoMacro opens the file.
  std::ofstream(script_, std::ios::binary) << text;
  RegisterZslFunctions();
  AddConstant("L@", static_cast<void*>(line_));
  AddConstant("S@", static_cast<void*>(spline_));
  AddConstant("P@", static_cast<void*>(point_));
  AddConstant("N@", static_cast<void*>(nullptr));
  AddConstant("R@", static_cast<void*>(revolved_));
  for (const auto& [name, entity] : extra_) AddConstant(name.c_str(), static_cast<void*>(entity));
  ZSL_SetPrintString(&print_text);
  ZSL_SetErrorHandler(&note_error);
  DoMacro(script_.string().c_str());
  std::istringstream words(output().printed);
  std::string word, printed;
  while (words >> word) printed += (printed.empty() ? "" : " ") + word;
  return printed;
}

}  // namespace zor::macro3d::test
