// The clipboard's sketch text: the input handed whole to the paste of the
// text command, which splits it into lines and passes the accepted ones to
// the sketch reader.
#include "fuzz_support.h"

#include <string>

#include "base/entry_table.h"
#include "import_fuzz_detail.h"
#include "lib2d/clipboard_text2d.h"
#include "lib2d/exchange/drawing_import.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  ZorRegisterEntry("PasteCommandLine2D", reinterpret_cast<void*>(&PasteCommandLine2D));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Detail* d = zor::fuzz::fresh_import_detail();
  zor2d::ResetSketchPaste2D();
  const std::string text(reinterpret_cast<const char*>(data), size);
  PasteSymbolText2D(text.c_str(), text.size() + 1);
  zor2d::ResetSketchPaste2D();
  zor::fuzz::drop_import_detail(d);
  zor::fuzz::forget_shown();
  return 0;
}
