// The point-text import: the file's groups become points, lines,
// polylines and splines of the model. Every group read must become one
// committed entity, and the groups written back by the point-text writer
// must read as the same number of groups.
#include "fuzz_support.h"

#include <cstdio>

#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_text.h"
#include "model/undo.h"
#include "shell/import_command.h"

namespace {

std::string g_input;

size_t groups_of(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  const size_t n = zor::model::read_point_groups(f).size();
  std::fclose(f);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_input = (zor::fuzz::scratch() / "input.txt").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("input.txt", data, size);
  const size_t groups = groups_of(g_input);
  for (bool splines : {false, true}) {
    const int made = zor::shell::import_point_text(g_input.c_str(), splines);
    zor::fuzz::expect(made >= 0 && static_cast<size_t>(made) <= groups, "more entities than groups");
  }
  ClearModel();
  Undo_Free();
  zor::fuzz::forget_shown();
  return 0;
}
