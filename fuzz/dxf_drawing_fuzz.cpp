// The DXF import into the 2D detail. A drawing it refuses leaves the detail
// as it was; the 2D tolerance it narrows is restored either way. The
// bounds are lowered so that an input's block replays stay short.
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
  zor2d::DxfLimits limits;
  limits.max_groups = 200'000;
  limits.max_copies = 1000;
  limits.max_vertices = 10'000;
  limits.max_depth = 8;
  const int read = zor2d::ImportDxfText(std::string(reinterpret_cast<const char*>(data), size), limits, "input.dxf");
  zor::fuzz::expect(read == 1 || zor::fuzz::detail_empty(d), "a refused drawing left objects in the detail");
  zor::fuzz::expect(get_Zor_epsilon_2d() == tolerance, "the 2D tolerance was not restored");
  zor::fuzz::drop_import_detail(d);
  zor::fuzz::forget_shown();
  return 0;
}
