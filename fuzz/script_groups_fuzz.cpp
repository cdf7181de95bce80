// The postprocessor manager's groups.ini read into the script catalog of a
// folder of three scripts, as the manager reads it when it starts, written
// back as the manager writes it, and read again: the same groups.
#include "fuzz_support.h"

#include <filesystem>

#include "script_catalog.h"

namespace {
std::string g_folder, g_ini;

postzor::ScriptCatalog catalog() {
  postzor::ScriptCatalog c;
  postzor::ScanPostFolder(&c, g_folder);
  postzor::ReadGroupsIni(&c, g_ini);
  return c;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  std::filesystem::create_directories(zor::fuzz::scratch() / "post");
  g_folder = (zor::fuzz::scratch() / "post").string() + "/";
  g_ini = g_folder + "groups.ini";
  zor::fuzz::put("post/mill.pss", "REM Mill\n");
  zor::fuzz::put("post/lathe.pss", "REM Lathe\n");
  zor::fuzz::put("post/punch.pss", "rem\nPunch\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("post/groups.ini", data, size);
  const postzor::ScriptCatalog first = catalog();
  if (postzor::WriteGroupsIni(first, g_ini)) {
    const postzor::ScriptCatalog again = catalog();
    zor::fuzz::expect(again.group_names == first.group_names, "group names read back differ from those written");
    zor::fuzz::expect(again.groups == first.groups, "groups read back differ from those written");
  }
  zor::fuzz::forget_shown();
  return 0;
}
