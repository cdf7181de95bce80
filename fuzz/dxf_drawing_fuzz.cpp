// The DXF import into the 2D detail. A drawing it refuses leaves the detail
// as it was; the 2D tolerance it narrows is restored either way. The
// bounds are lowered so that an input's block replays stay short.
#include "fuzz_support.h"

#include "import_fuzz_detail.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/exchange/dxf_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor2d::DxfLimits limits;
  limits.max_groups = 200'000;
  limits.max_copies = 1000;
  limits.max_vertices = 10'000;
  limits.max_depth = 8;
  limits.max_new_layers = 64;
  limits.max_spline_points = 200'000;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Every input starts from the library's state when it is loaded: the
  // layers an input met would otherwise pile up over a long run.
  zor2d::reset_dxf_layer_levels();
  zor::fuzz::check_import([&] { return zor2d::ImportDxfText(text, limits, "input.dxf"); },
                          "a refused drawing left objects in the detail");
  return 0;
}
