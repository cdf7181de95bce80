#include "core_link.h"


#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

#include "platform/libraries.h"

namespace zorhost {
namespace {

// The libraries a run loads after the core, in the order start-up needs
// them (each may call the core and the libraries above it); a library that
// registers entries with the core adds its line here.
constexpr RunLibrary kRunLibraries[] = {
    {"libzor2d.so", "Zor2DRegisterEntries"},
    {"libuvpost.so", "UvpostRegisterEntries"},
    {"libagen.so", "AgenRegisterEntries"},
    {"libptable.so", "PtableRegisterEntries"},
    {"libtrans.so", "TransRegisterEntries", true},
    {"libsplfit.so", "SplfitRegisterEntries"},
    {"libzor5d.so", "Zor5dRegisterEntries"},
};

std::string dl_error() {
  const char* e = dlerror();
  return e ? e : "dlopen failed";
}

// Loads one library of the run and lets it register its entries.
bool load_library(const std::filesystem::path& folder, const RunLibrary& lib, std::string& path, std::string& why) {
  path = (folder / lib.file).string();
  return plat::load_library(path, lib.register_function, why);
}

}  // namespace

CoreState load_core(const std::string& program_folder, CoreLink& core, std::string& why) {
  const char* env = std::getenv("ZOR_CORE");
  if (env && std::string(env) == "none") {
    core.path = "ZOR_CORE=none";
    return CoreState::Absent;
  }
  const bool named = env && *env;
  core.path = named ? std::string(env) : (std::filesystem::path(program_folder) / "libzor3d.so").string();
  std::error_code ec;
  if (!std::filesystem::exists(core.path, ec)) {
    if (!named) return CoreState::Absent;
    why = "no such file";  // a core named on purpose must be there
    return CoreState::Broken;
  }
  void* lib = dlopen(core.path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    why = dl_error();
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
  // A stand-in core named for a test runs alone: the libraries of a run
  // are built against the real one.
  if (named) return CoreState::Loaded;
  for (const RunLibrary& l : kRunLibraries) {
    std::string path;
    std::error_code absent;
    if (l.optional && !std::filesystem::exists(std::filesystem::path(program_folder) / l.file, absent)) continue;
    if (!load_library(program_folder, l, path, why)) {
      core = CoreLink{};
      core.path = path;
      return CoreState::LibraryMissing;
    }
  }
  return CoreState::Loaded;
}

}  // namespace zorhost
