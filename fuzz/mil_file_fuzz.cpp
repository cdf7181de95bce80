// The MIL reader: any text reads to its end or stops at a fault with a
// code of its report, never past its buffers, and the 2D tolerance it
// narrows is restored.
#include "fuzz_support.h"

#include "import_fuzz_detail.h"
#include "lib2d/exchange/mil_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Long inputs only repeat what short ones reach.
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Detail* d = zor::fuzz::fresh_import_detail();
  const double tolerance = get_Zor_epsilon_2d();
  const int code = zor2d::mil::ReadMilText(text);
  zor::fuzz::expect(code == 0 || (code >= 250 && code <= 269) || code == 300, "a code outside the report's table");
  zor::fuzz::expect(get_Zor_epsilon_2d() == tolerance, "the 2D tolerance was not restored");
  zor::fuzz::drop_import_detail(d);
  zor::fuzz::forget_shown();
  return 0;
}
