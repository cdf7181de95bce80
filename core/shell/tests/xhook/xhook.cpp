// A site library "xhook" for the tests of the extra macro rows: loading it
// and each call of its entry add a line to xhook.txt in the working folder.
#include <cstdio>

namespace {

void note(const char* line) {
  if (std::FILE* f = std::fopen("xhook.txt", "a")) {
    std::fputs(line, f);
    std::fclose(f);
  }
}

struct Loaded {
  Loaded() { note("loaded\n"); }
} loaded;

}  // namespace

extern "C" __attribute__((visibility("default"))) void LOAD_F() { note("LOAD@F\n"); }
