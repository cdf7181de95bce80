// An APT file rewritten before postprocessing as the composition rewrites
// it: approximated by lines and arcs of each kind, and snapped to a grid in
// each mode, with the settings' default accuracy, radii and a 1 mm grid.
// What a rewriter writes opens as an APT program.
#include "fuzz_support.h"

#include "toolpath/program_lines.h"
#include "uvpost/apt_rewrite.h"

namespace {
std::string g_input, g_output;

void expect_apt(int result) {
  if (result != uvpost::kRewriteDone) return;
  zor::toolpath::AptProgram p;
  zor::toolpath::LoadProgramText(p, zor::fuzz::get(g_output), zor::toolpath::ProgramKind::Apt);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_input = (zor::fuzz::scratch() / "part.A01").string();
  g_output = (zor::fuzz::scratch() / "apt.tmp").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.A01", data, size);
  for (int kind = 0; kind <= 4; ++kind)
    expect_apt(uvpost::AptApproximate(g_input.c_str(), g_output.c_str(), kind, 0.01, 0.1, 1000));
  for (int mode = 0; mode <= 2; ++mode) expect_apt(uvpost::Apt25DPostprocess(g_input.c_str(), g_output.c_str(), mode, 1.0));
  zor::fuzz::forget_shown();
  return 0;
}
