// The pasted sketch text: every line of the input handed to the paste in
// turn, as the clipboard command does.
#include "fuzz_support.h"

#include <string>

#include "import_fuzz_detail.h"
#include "lib2d/exchange/drawing_import.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Detail* d = zor::fuzz::fresh_import_detail();
  zor2d::ResetSketchPaste2D();
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    PasteCommandLine2D(text.substr(start, end - start).c_str());
    start = end + 1;
  }
  zor2d::ResetSketchPaste2D();
  zor::fuzz::drop_import_detail(d);
  zor::fuzz::forget_shown();
  return 0;
}
