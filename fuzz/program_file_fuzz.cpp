// The machining program file (.pNN), read as the program composition opens
// it. A program that reads is written, read again and written again: both
// files must be the same, so that reading keeps every operation and setting
// it accepted.
#include "fuzz_support.h"

#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

namespace {
std::string g_input, g_first, g_second;

std::string written(const std::string& path) {
  zor::fuzz::expect(uvpost::ProgFileWrite(path.c_str()) == 0, "a program that was read cannot be written");
  return zor::fuzz::get(path);
}

void reset() {
  uvpost::reset_program();
  uvpost::reset_settings();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_input = (zor::fuzz::scratch() / "part.p01").string();
  g_first = (zor::fuzz::scratch() / "first.p01").string();
  g_second = (zor::fuzz::scratch() / "second.p01").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.p01", data, size);
  reset();
  if (uvpost::ProgFileRead(g_input.c_str()) == 1) {
    const std::string first = written(g_first);
    reset();
    zor::fuzz::expect(uvpost::ProgFileRead(g_first.c_str()) == 1, "a written program does not read again");
    zor::fuzz::expect_same(first, written(g_second), "a program read back differs from the one written");
  }
  reset();
  zor::fuzz::forget_shown();
  return 0;
}
