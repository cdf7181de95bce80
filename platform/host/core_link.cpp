#include "core_link.h"

#include "technology_libraries.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace zorhost {

CoreState load_core(const std::string& program_folder, CoreLink& core, std::string& why) {
  const char* env = std::getenv("ZOR_CORE");
  if (env && std::string(env) == "none") {
    core.path = "ZOR_CORE=none";
    return CoreState::Absent;
  }
  core.path = (env && *env) ? std::string(env) : (std::filesystem::path(program_folder) / "libzor3d.so").string();
  std::error_code ec;
  if (!std::filesystem::exists(core.path, ec)) {
    if (!env || !*env) return CoreState::Absent;
    why = "no such file";  // a core named on purpose must be there
    return CoreState::Broken;
  }
  void* lib = dlopen(core.path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* e = dlerror();
    why = e ? e : "dlopen failed";
    return CoreState::Broken;
  }
  auto find = [&](const char* name) { return dlsym(lib, name); };
  core.set_exe_path = reinterpret_cast<ZorSetExePathFn>(find(kZorSetExePath));
  core.set_cmd_line_path = reinterpret_cast<ZorSetCmdLinePathFn>(find(kZorSetCmdLinePath));
  core.set_path = reinterpret_cast<ZorSetPathFn>(find(kZorSetPath));
  core.class_name_gw = reinterpret_cast<GetClassNameGWFn>(find(kGetClassNameGW));
  core.message_entry = reinterpret_cast<ZorMPFn>(find(kZorMP));
  core.test_dialog_message = reinterpret_cast<TestUDlgMsgFn>(find(kTestUDlgMsg));
  core.end_all = reinterpret_cast<EndAllProcFn>(find(kEndAllProc));
  core.commands_running = reinterpret_cast<ZorCommandsRunningFn>(find(kZorCommandsRunning));
  core.drawing_pending = reinterpret_cast<ZorDrawingPendingFn>(find(kZorDrawingPending));
  if (!core.message_entry) {
    why = std::string("the library has no ") + kZorMP;
    return CoreState::Broken;
  }
  load_technology_libraries(program_folder);
  return CoreState::Loaded;
}

}  // namespace zorhost
