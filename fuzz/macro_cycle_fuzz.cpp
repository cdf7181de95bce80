// A macro cycle file of an APT-form operation read as the composition reads
// it: with the variables filled from the technology, its constants, macro,
// cycle text and moves taken, then its header read into the settings. The
// settings go back to the defaults after each input.
#include "fuzz_support.h"

#include "uvpost/macro_cycles.h"
#include "uvpost/technology_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zor::fuzz::put("part.5", data, size);
  uvpost::reset_settings();
  uvpost::settings().height_slice = 2.5;
  uvpost::FillMacroVariables();
  uvpost::CycleFile cycle;
  uvpost::ReadCycleFile(path.c_str(), &cycle);
  for (const uvpost::CycleMove& m : cycle.moves)
    if (m.code < 1 || m.code > 9) __builtin_trap();
  uvpost::ReadCycleFileHeader(path.c_str());
  zor::fuzz::forget_shown();
  return 0;
}
