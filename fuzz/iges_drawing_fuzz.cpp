// The IGES translator writing the drawing of the 2D mode (option "-2"):
// any file either translates into a drawing that the detail reader takes
// whole into the detail, or is refused with a message and leaves no output.
#include "fuzz_support.h"

#include <filesystem>

#include "import_fuzz_detail.h"
#include "lib2d/detail_file.h"
#include "trans/trans.h"

namespace {

std::string g_input, g_output;
int g_messages = 0;

int count_message(int, ...) {
  ++g_messages;
  return 0;
}

int elements(const Detail* d) {
  int n = 0;
  for (const Element2D* e = d->first_element; e; e = e->next) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  g_input = (zor::fuzz::scratch() / "input.igs").string();
  g_output = (zor::fuzz::scratch() / "output.det").string();
  IGES_SetErrMesHandler(count_message);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("input.igs", data, size);
  std::filesystem::remove(g_output);
  g_messages = 0;
  char empty[1] = {0}, drawing[] = "-2";
  char* vector[] = {empty, g_input.data(), g_output.data(), drawing};
  if (TransIGES(4, vector) == 1) {
    Detail* d = zor::fuzz::fresh_import_detail();
    set_keep_levels(1);
    zor::fuzz::expect(read_detail(d, g_output.c_str(), 1) == d, "the drawing does not read");
    set_keep_levels(0);
    zor::fuzz::expect(elements(d) > 0, "the reader dropped the drawing's elements");
    zor::fuzz::drop_import_detail(d);
  } else {
    zor::fuzz::expect(g_messages > 0, "a refused file was not reported");
    zor::fuzz::expect(!std::filesystem::exists(g_output), "a refused file left an output");
  }
  zor::fuzz::forget_shown();
  return 0;
}
