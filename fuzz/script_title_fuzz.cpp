// The title the 3D script menu lists for a script, read from its first
// line: at most the line's first 98 characters after "REM", or five
// blanks; never more than the line holds.
#include "fuzz_support.h"

#include "lib2d/macros2d.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zor::fuzz::put("TITLE.zsl", data, size);
  const std::string title = zor2d::ScriptDescription3D(path);
  zor::fuzz::expect(title.size() <= 98, "a title longer than the line read");
  zor::fuzz::expect(title.find('\n') == std::string::npos, "a title holding a line end");
  zor::fuzz::forget_shown();
  return 0;
}
