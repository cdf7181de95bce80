// A toolpath file scanned as the program composition and the technology
// card scan one (text, APT or binary form): its kind, tool, moves and
// running time, quickly and whole, and the heights and feedrates it
// carries. Moves and running time are counts and times, never negative or
// NaN.
#include "fuzz_support.h"

#include <cmath>

#include "uvpost/toolpath_technology.h"

namespace {
std::string g_path;

void scan(int quick) {
  int kind = 0, tool_number = 0, moves = 0, cycle_mode = 0;
  double value = 0, start = 0, t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
  if (!uvpost::Toolpath_params(g_path.c_str(), &kind, &value, &start, &t1, &t2, &t3, &t6, &t7, &tool_number, &moves,
                               &time, &cycle_mode, quick))
    return;
  zor::fuzz::expect(moves >= 0, "a negative number of moves");
  zor::fuzz::expect(time >= 0, "a negative or NaN running time");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_path = (zor::fuzz::scratch() / "part.1").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.1", data, size);
  scan(0);
  scan(1);
  double h[4] = {}, f[6] = {}, spindle = 0;
  uvpost::ToolpathTechnologyRead(g_path.c_str(), &h[0], &h[1], &h[2], &h[3], &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                                 &spindle);
  zor::fuzz::forget_shown();
  return 0;
}
