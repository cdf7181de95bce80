// The native model file, opened as the File menu opens it (the model
// emptied, the file loaded with its plane drawings through the 2D library),
// then inserted into the open model as the Insert command does. A model that
// opens is saved, opened again and saved again: both saves must be the same
// text, so that reading keeps every record it accepted.
#include "fuzz_support.h"

#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "model/entity_ops.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/undo.h"
#include "base/shell_state.h"

namespace {

std::string g_input, g_first, g_second;

// Opens path as the user does in a freshly started program; 1 when the
// model was read. New entities take running colours and the 2D library
// keeps the settings of the last drawing read: both start as at start-up,
// so that the two opens of a round trip begin alike.
int open_model(const std::string& path) {
  ResetAttributeCategories();
  settings2d() = Settings2D{};
  reset_colour_state();
  SetModelChanged(0);  // no save question
  return OpenRecentModel(path.c_str());
}

// The open model saved at path; its text.
std::string saved(const std::string& path) {
  zor::fuzz::expect(SaveModel3D(path.c_str()) == 1, "a model that was read cannot be saved");
  return zor::fuzz::get(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  Zor2DRegisterEntries();  // what the host does after loading the library
  g_input = (zor::fuzz::scratch() / "input.dsw").string();
  g_first = (zor::fuzz::scratch() / "first.dsw").string();
  g_second = (zor::fuzz::scratch() / "second.dsw").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("input.dsw", data, size);
  if (open_model(g_input) == 1) {
    const std::string first = saved(g_first);
    zor::fuzz::expect(open_model(g_first) == 1, "a saved model does not open again");
    zor::fuzz::expect_same(first, saved(g_second), "a model read back differs from the one saved");
    LoadModel3D(g_input.c_str(), 1);  // inserted into itself
  }
  ClearModel();
  Undo_Free();
  zor::fuzz::forget_shown();
  return 0;
}
