// An APT program opened in the program editor (see program_fuzz.h).
#include "fuzz_support.h"
#include "program_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_program_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::read_program(data, size, zor::toolpath::ProgramKind::Apt, zor::toolpath::LoadNcSettings());
  return 0;
}
