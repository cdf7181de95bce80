// The technology settings file "mode.stg" of a detail's folder, read as the
// postprocessor reads it when it takes up a detail (the ini section first,
// then the file). What was read is written, read again and written again:
// both files must be the same.
#include "fuzz_support.h"

#include "uvpost/technology_settings.h"

namespace {
std::string g_detail, g_settings;

std::string written() {
  zor::fuzz::expect(uvpost::ModeStgWrite() == 0, "settings that were read cannot be written");
  return zor::fuzz::get(g_settings);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_detail = (zor::fuzz::scratch() / "part.det").string();
  g_settings = (zor::fuzz::scratch() / "mode.stg").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("mode.stg", data, size);
  uvpost::reset_settings();
  uvpost::Read_UP_param(g_detail.c_str());
  const std::string first = written();
  uvpost::reset_settings();
  uvpost::Read_UP_param(g_detail.c_str());
  zor::fuzz::expect_same(first, written(), "settings read back differ from the ones written");
  zor::fuzz::forget_shown();
  return 0;
}
