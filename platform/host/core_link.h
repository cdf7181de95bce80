#pragma once
// Finds the core library and its message entry at run time.
#include <string>

#include "platform/core_entry.h"

namespace zorhost {

struct CoreLink {
  std::string path;  // the library tried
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

enum class CoreState { Loaded, Absent, Broken };

// Loads the library named by ZOR_CORE (none: no core), else libzor3d.so in
// program_folder. Absent when the default library is not there; Broken
// (with why) when a library named by ZOR_CORE is missing, or a library
// cannot be loaded or lacks ZorMP.
CoreState load_core(const std::string& program_folder, CoreLink& core, std::string& why);

}  // namespace zorhost
