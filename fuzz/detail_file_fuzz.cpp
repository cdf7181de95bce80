// The 2D detail file (.det), read into the current detail as the 2D mode
// opens it, then merged into the detail it made. A detail that reads is
// written, read again into a fresh detail and written again: both files
// must be the same, so that reading keeps every record it accepted.
#include "fuzz_support.h"

#include "lib2d/alloc2d.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/settings2d.h"
#include "base/shell_state.h"

namespace {

std::string g_input, g_first, g_second;

Detail* fresh_detail() {
  Detail* d = create_detail("part");
  new_detail(d);
  return d;
}

void drop(Detail* d) {
  while (last_chain_detail()) free_block(last_chain_detail());
  set_current_detail(d);
  delete_detail(d);
  free2d(d);
  set_current_detail(nullptr);
}

// The detail written at path; the file's bytes.
std::string written(Detail* d, const std::string& path) {
  zor::fuzz::expect(write_detail(d, path.c_str()) == 0, "a detail that was read cannot be written");
  return zor::fuzz::get(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  Zor2DRegisterEntries();  // what the host does after loading the library
  zor::shell::set_mode(2);
  set_today_for_tests(2026, 12, 13);
  g_input = (zor::fuzz::scratch() / "input.det").string();
  g_first = (zor::fuzz::scratch() / "first.det").string();
  g_second = (zor::fuzz::scratch() / "second.det").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("input.det", data, size);
  settings2d() = Settings2D{};
  reset_colour_state();
  InitLevel();
  detail_file_hooks() = DetailFileHooks{};
  Detail* d = fresh_detail();
  if (read_detail(d, g_input.c_str(), 0) == d) {
    const std::string first = written(d, g_first);
    drop(d);
    d = fresh_detail();
    zor::fuzz::expect(read_detail(d, g_first.c_str(), 0) == d, "a written detail does not read again");
    zor::fuzz::expect_same(first, written(d, g_second), "a detail read back differs from the one written");
    read_detail(d, g_input.c_str(), 1);  // merged into itself
  }
  drop(d);
  zor::fuzz::forget_shown();
  return 0;
}
