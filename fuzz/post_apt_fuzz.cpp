// An APT file postprocessed by the engine with its sample script, as the
// program composition postprocesses a generated APT file. A run that
// fails leaves the NC file as it was; a run that succeeds has written it.
#include "fuzz_support.h"

#include <cstdarg>

#include "post/post.h"

namespace {
std::string g_apt, g_nc;
constexpr const char* kKept = "the NC file before the run\n";

int on_message(const char*, int, va_list) { return 1; }
int on_progress(double) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_apt = (zor::fuzz::scratch() / "part.apt").string();
  g_nc = (zor::fuzz::scratch() / "part.m01").string();
  SetOutMessProc(on_message);
  SetProgressProc(on_progress);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.apt", data, size);
  zor::fuzz::put("part.m01", kKept);
  const int code = Post(g_apt.c_str(), g_nc.c_str(), ZOR_SAMPLE_PSS);
  if (code != kPostDone)
    zor::fuzz::expect_same(zor::fuzz::get(g_nc), kKept, "a failed run changed the NC file");
  else
    zor::fuzz::expect(zor::fuzz::get(g_nc) != kKept, "a run that succeeded did not write the NC file");
  zor::fuzz::forget_shown();
  return 0;
}
