// The PostScript outline import into the 2D detail: any text reads or is
// refused whole, and the 2D tolerance it narrows is restored.
#include "fuzz_support.h"

#include "import_fuzz_detail.h"
#include "lib2d/exchange/drawing_import.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zor::fuzz::check_import([&] { return zor2d::ImportEpsText(text, "input.eps"); },
                          "a refused outline left objects in the detail");
  return 0;
}
