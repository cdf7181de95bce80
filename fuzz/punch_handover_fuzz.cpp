// The punch tool page reading a punch from the hand-over file "cutter.tmp"
// as the punch database leaves it there: a rectangular, round or shaped
// punch, the shaped one with its name line and its outline block.
#include "fuzz_support.h"

#include <filesystem>
#include <fstream>

#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/work_folder.h"

using namespace zor2d;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  std::filesystem::create_directories(zor::fuzz::scratch() / "work");
  SetMachiningWorkFolder(zor::fuzz::scratch() / "work");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(CutterHandoverPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ReadPunchHandover();
  ResetPunchDialogs();
  zor::fuzz::forget_shown();
  return 0;
}
