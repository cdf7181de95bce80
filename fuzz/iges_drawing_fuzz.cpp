// The IGES translator writing the drawing of the 2D mode (option "-2"):
// any file either translates into a drawing that the detail reader takes
// whole into the detail, or is refused with a message and leaves no output.
#include "import_fuzz_detail.h"
#include "lib2d/detail_file.h"
#include "translator_fuzz.h"

namespace {

int elements(const Detail* d) {
  int n = 0;
  for (const Element2D* e = d->first_element; e; e = e->next) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  zor::fuzz::start_translator("input.igs", "output.det");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (zor::fuzz::translated(TransIGES, data, size, {"-2"})) {
    Detail* d = zor::fuzz::fresh_import_detail();
    set_keep_levels(1);
    const char* output = zor::fuzz::translator_files().output.c_str();
    zor::fuzz::expect(read_detail(d, output, 1) == d, "the drawing does not read");
    set_keep_levels(0);
    zor::fuzz::expect(elements(d) > 0, "the reader dropped the drawing's elements");
    zor::fuzz::drop_import_detail(d);
  }
  zor::fuzz::forget_shown();
  return 0;
}
