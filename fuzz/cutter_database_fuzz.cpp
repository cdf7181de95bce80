// A cutter database (a record library of tool records) opened as the tool
// dialogs open it: for each tool kind the list of its tools is made (every
// tool of the kind loaded into the hand-over file and parsed) and the list
// dialog cancelled, then each listed tool loaded by its name.
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/machining/work_folder.h"
#include "platform/ui_driver.h"
#include "base/shell_state.h"

using namespace zor2d;

namespace {
constexpr int kKinds[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 20, 21, 22, 23, 24};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  const std::filesystem::path root = zor::fuzz::scratch();
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "DBASE");
  ZorSetExePath((root / "bin" / "zor").string().c_str());
  SetMachiningWorkFolder(root / "work");
  SetCutterDatabaseName("cutter");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("DBASE/cutter.dbc", data, size);
  for (int kind : kKinds) {
    OpenCutterDatabase(kind);
    plat::ui::push_dialog({"GETLIST", {}, 2});  // the list cancelled
    char chosen[kLibNameSize] = {};
    ChooseCutterName(nullptr, chosen);
    plat::ui::reset();
  }
  std::vector<LibraryEntry> entries;
  if (ListLibraryRecords(CutterDatabasePath().c_str(), &entries) == kLibDone)
    for (const LibraryEntry& e : entries) {
      if (std::strlen(e.name) < 2) continue;
      OpenCutterDatabase(std::atoi(std::string(e.name, 2).c_str()));
      CutterRecordValues values;
      if (LoadCutterFromDatabase(e.name + 2) == kLibDone) ParseCutterRecord(&values);
    }
  zor::fuzz::forget_shown();
  return 0;
}
