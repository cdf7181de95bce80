// The IGES translator: any file either translates into a model text that
// the model loader merges whole (every record taken, none lost), or is
// refused with a message and leaves no output.
#include "translator_fuzz.h"

#include <filesystem>

#include "model/undo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  zor::fuzz::start_translator("input.igs", "output.dsw");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& output = zor::fuzz::translator_files().output;
  if (zor::fuzz::translated(TransIGES, data, size)) {
    zor::fuzz::expect_model_text_loads(output);
  }
  ClearModel();
  Undo_Free();
  zor::fuzz::forget_shown();
  return 0;
}
