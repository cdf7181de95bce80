// The DXF translator: any file either translates into a model text that
// the model loader merges whole (every record taken, none lost), or is
// refused with a message and leaves no output.
#include "translator_fuzz.h"

#include <filesystem>

#include "model/undo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  zor::fuzz::start_translator("input.dxf", "output.dsw");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& output = zor::fuzz::translator_files().output;
  if (zor::fuzz::translated(TransDXF, data, size)) {
    // A few bytes of inserts may place a block a hundred thousand times;
    // such a model is not loaded back here (the loader has a target of its
    // own), so that each input stays within the fuzzer's time.
    std::error_code ec;
    if (std::filesystem::file_size(output, ec) > (1u << 20)) return 0;
    zor::fuzz::expect_model_text_loads(output);
  }
  ClearModel();
  Undo_Free();
  zor::fuzz::forget_shown();
  return 0;
}
