// rcc2rrc: the dialog compiler. Turns a .rcc dialog script into the .rrc
// dialog file that macro scripts load.
//
//   rcc2rrc SCRIPT.rcc OUTPUT.rrc
#include <cstdio>
#include <string>

#include "rcc_compile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rcc2rrc script.rcc output.rrc\n");
    return 2;
  }
  std::string error;
  if (!dlgbuild::compile_file(argv[1], argv[2], &error)) {
    std::fprintf(stderr, "rcc2rrc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
