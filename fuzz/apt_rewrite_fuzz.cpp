// An APT file rewritten before postprocessing as the composition rewrites
// it: approximated by lines and arcs of each kind, and snapped to a grid in
// each mode, with the settings' default accuracy, radii and a 1 mm grid.
// What a rewriter writes opens as an APT program. The progress bar is
// cancelled after about a million grid points, as a user cancels a rewrite
// that takes too long.
#include "fuzz_support.h"

#include "toolpath/program_lines.h"
#include "uvpost/apt_rewrite.h"
#include "uvpost/rewrite_progress.h"

namespace {
std::string g_input, g_output;
int g_polls = 0;
double g_at = -1;

// The progress within a move is asked every 4096 points at the place of its
// line: a step to the same place is such a poll.
void on_begin(int) { g_polls = 0, g_at = -1; }
int on_step(double at) {
  if (at == g_at) ++g_polls;
  g_at = at;
  return g_polls > 1000000 / 4096;
}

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
  uvpost::rewrite_progress().begin_fn = on_begin;
  uvpost::rewrite_progress().step_fn = on_step;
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
