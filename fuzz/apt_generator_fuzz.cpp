// A toolpath file turned into APT text by the APT generator, as the program
// composition generates it: a program of two operations, a 2D one on
// toolpath 7 and a 3D one on toolpath 1, both files the input. A program
// that generates gives an APT file that opens and interprets as an APT
// program; one that fails leaves no APT file.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>

#include "agen/agen.h"
#include "toolpath/program_lines.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

namespace {

std::string g_program, g_apt;

uvpost::ProgOperation operation(const char* name, int type, int number) {
  uvpost::ProgOperation op;
  op.name = name;
  op.type = type;
  op.number = number;
  op.params[4] = 250;   // working feed
  op.params[9] = 1200;  // spindle
  op.params[17] = 3;    // tool
  return op;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  const std::filesystem::path root = zor::fuzz::scratch();
  setenv("ZORINI", (root.string() + "/").c_str(), 1);  // no ini file there: the settings' defaults
  g_program = (root / "part.p01").string();
  g_apt = (root / "part.A01").string();
  uvpost::reset_settings();
  uvpost::reset_program();
  uvpost::current_detail_path() = (root / "part.det").string();
  uvpost::program().title = "fuzz";
  uvpost::program().operations = {operation("plane", uvpost::OP_2D, 7), operation("surface", uvpost::OP_3D, 1)};
  uvpost::settings().height_safe = 20;
  if (uvpost::ModeStgWrite() != 0 || uvpost::ProgFileWrite(g_program.c_str()) != 0)
    zor::fuzz::fail("cannot write the program");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.7", data, size);
  zor::fuzz::put("part.1", data, size);
  std::filesystem::remove(g_apt);
  if (agen_main(g_program.c_str(), nullptr) == 1) {
    zor::toolpath::AptProgram p;
    zor::fuzz::expect(zor::toolpath::LoadProgramText(p, zor::fuzz::get(g_apt), zor::toolpath::ProgramKind::Apt) == 1,
                      "a generated APT file does not open as an APT program");
    zor::toolpath::InterpretUpTo(p, nullptr);
  } else {
    zor::fuzz::expect(!std::filesystem::exists(g_apt), "a failed generation left an APT file");
  }
  zor::fuzz::forget_shown();
  return 0;
}
