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
  Detail* d = zor::fuzz::fresh_import_detail();
  const double tolerance = get_Zor_epsilon_2d();
  const int read = zor2d::ImportEpsText(std::string(reinterpret_cast<const char*>(data), size), "input.eps");
  zor::fuzz::expect(read == 1 || zor::fuzz::detail_empty(d), "a refused outline left objects in the detail");
  zor::fuzz::expect(get_Zor_epsilon_2d() == tolerance, "the 2D tolerance was not restored");
  zor::fuzz::drop_import_detail(d);
  zor::fuzz::forget_shown();
  return 0;
}
