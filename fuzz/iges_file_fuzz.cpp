// The IGES translator: any file either translates into a model text that
// the model loader merges whole (every record taken, none lost), or is
// refused with a message and leaves no output.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>

#include "model/entity_ops.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/undo.h"
#include "trans/trans.h"

namespace {

std::string g_input, g_output;
int g_messages = 0;

int count_message(int, ...) {
  ++g_messages;
  return 0;
}

// The top-level records of a model text (curves lying on a surface are
// part of their surface's record).
int top_level_records(const std::string& text) {
  int n = 0;
  for (size_t at = text.find(":ENTITY\n"); at != std::string::npos; at = text.find(":ENTITY\n", at + 1)) {
    const long type = std::strtol(text.c_str() + at + 8, nullptr, 10);
    if (!(type & 0x10000)) ++n;
  }
  return n;
}

int model_entities() {
  int n = 0;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_input = (zor::fuzz::scratch() / "input.igs").string();
  g_output = (zor::fuzz::scratch() / "output.dsw").string();
  IGES_SetErrMesHandler(count_message);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("input.igs", data, size);
  std::filesystem::remove(g_output);
  g_messages = 0;
  char empty[1] = {0};
  char* vector[] = {empty, g_input.data(), g_output.data()};
  if (TransIGES(3, vector) == 1) {
    zor::fuzz::expect(LoadModel3D(g_output.c_str(), 1) == 1, "the translation does not load");
    zor::fuzz::expect(model_entities() == top_level_records(zor::fuzz::get(g_output)),
                      "the loader dropped a translated record");
  } else {
    zor::fuzz::expect(g_messages > 0, "a refused file was not reported");
    zor::fuzz::expect(!std::filesystem::exists(g_output), "a refused file left an output");
  }
  ClearModel();
  Undo_Free();
  zor::fuzz::forget_shown();
  return 0;
}
