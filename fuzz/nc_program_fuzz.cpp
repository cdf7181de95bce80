// An NC program opened in the program editor (see program_fuzz.h), read
// once as a milling control's program and once as a turning control's with
// the second lathe dialect and relative arc centres.
#include "fuzz_support.h"
#include "program_fuzz.h"

namespace {
zor::toolpath::NcSettings g_milling, g_turning;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_program_target();
  g_milling = zor::toolpath::LoadNcSettings();
  g_turning = g_milling;
  g_turning.millType = 1;
  g_turning.codFLathe = 2;
  g_turning.codIJK = 1;
  g_turning.codXYZ = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::read_program(data, size, zor::toolpath::ProgramKind::Nc, g_milling);
  zor::fuzz::read_program(data, size, zor::toolpath::ProgramKind::Nc, g_turning);
  return 0;
}
