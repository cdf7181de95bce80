#pragma once
// Finds the core library and the libraries of a run at run time.
#include <string>

#include "platform/core_entry.h"

namespace zorhost {

struct CoreLink {
  std::string path;  // the library tried (the one that failed, when one did)
  ZorSetExePathFn set_exe_path = nullptr;
  ZorSetCmdLinePathFn set_cmd_line_path = nullptr;
  ZorSetPathFn set_path = nullptr;
  GetClassNameGWFn class_name_gw = nullptr;
  ZorMPFn message_entry = nullptr;
  TestUDlgMsgFn test_dialog_message = nullptr;
  EndAllProcFn end_all = nullptr;
  ZorCommandsRunningFn commands_running = nullptr;
  ZorDrawingPendingFn drawing_pending = nullptr;
  bool present() const { return message_entry != nullptr; }
};

// A library of a run after the core: its file and the registration
// function it exports (see ZorRegisterLibraryFn).
struct RunLibrary {
  const char* file;
  const char* register_function;
  // A library a build may go without (one whose outside dependency was
  // missing): absent, its commands report that they are not available.
  bool optional = false;
};

enum class CoreState { Loaded, Absent, Broken, LibraryMissing };

// Loads the library named by ZOR_CORE (none: no core; a core named this
// way is loaded alone, as a stand-in), else libzor3d.so in program_folder
// and then every library of run_libraries() from the same folder. Absent
// when the default core is not there; Broken (with why) when a core named
// by ZOR_CORE is missing, or the core cannot be loaded or lacks ZorMP;
// LibraryMissing (core.path names it, with why) when a library of the run
// cannot be loaded or registered.
CoreState load_core(const std::string& program_folder, CoreLink& core, std::string& why);

}  // namespace zorhost
