#include "shell/command_handlers.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "command_context.h"
#include "platform/window.h"
#include "recent_files.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace zor::shell {
namespace {

// Error shown when a command's subsystem is not part of the system yet.
constexpr int kCommandUnavailable = 996;

struct Entries {
  std::shared_mutex mutex;
  std::map<std::string, void*> by_name;
};

Entries& entries() {
  static Entries e;
  return e;
}

thread_local unsigned t_command_id = 0;

}  // namespace

void* find_entry(const char* name) {
  if (!name) return nullptr;
  std::shared_lock lock(entries().mutex);
  auto it = entries().by_name.find(name);
  return it == entries().by_name.end() ? nullptr : it->second;
}

int call_entry(const char* name, int argument) {
  if (auto fn = reinterpret_cast<int (*)(int)>(find_entry(name))) return fn(argument);
  return command_unavailable(name);
}

int command_unavailable(const char* handler) {
  zor_error_message(kCommandUnavailable, current_command_id(), handler ? handler : "");
  return 0;
}

unsigned current_command_id() { return t_command_id; }

CommandScope::CommandScope(unsigned id) : previous_(t_command_id) { t_command_id = id; }
CommandScope::~CommandScope() { t_command_id = previous_; }

}  // namespace zor::shell

using namespace zor::shell;

// Stand-ins for the handlers of subsystems that are not part of the core
// yet. Each is weak: the subsystem's own definition replaces it when it
// lands, with no change here.
#define ZOR_PENDING_HANDLER(name) \
  extern "C" __attribute__((weak)) int name(int) { return command_unavailable(#name); }

ZOR_PENDING_HANDLER(M_hot_3D)
ZOR_PENDING_HANDLER(PopupEntityCommand_3D)
ZOR_PENDING_HANDLER(M3D_File)
ZOR_PENDING_HANDLER(M3D_Import)
ZOR_PENDING_HANDLER(LevelCommand)
ZOR_PENDING_HANDLER(M3D_Points)
ZOR_PENDING_HANDLER(M3D_Lines)
ZOR_PENDING_HANDLER(M3D_Curves)
ZOR_PENDING_HANDLER(M3D_Arcs)
ZOR_PENDING_HANDLER(M3D_Circles)
ZOR_PENDING_HANDLER(M3D_Srfs)
ZOR_PENDING_HANDLER(M3D_GeomObj)
ZOR_PENDING_HANDLER(M3D_Shell)
ZOR_PENDING_HANDLER(ShadingCommand)
ZOR_PENDING_HANDLER(M3D_ModCrv)
ZOR_PENDING_HANDLER(M3D_Trans)
ZOR_PENDING_HANDLER(M3D_Measure)
ZOR_PENDING_HANDLER(M3D_MezUtil)
ZOR_PENDING_HANDLER(M3D_MillBnd)
ZOR_PENDING_HANDLER(Path3DMenu)
ZOR_PENDING_HANDLER(Path5xMenu)
ZOR_PENDING_HANDLER(M3D_Macros)
ZOR_PENDING_HANDLER(PathMenu)
ZOR_PENDING_HANDLER(M3D_MlTrans)
ZOR_PENDING_HANDLER(RunPostTool)
ZOR_PENDING_HANDLER(M3D_Planes)
ZOR_PENDING_HANDLER(Leave2DCommand)
ZOR_PENDING_HANDLER(OpenStartupModel)
ZOR_PENDING_HANDLER(Start2DOnly)
ZOR_PENDING_HANDLER(MenuStubHandler)

extern "C" __attribute__((weak)) int OpenRecentModel(const char*) { return command_unavailable("OpenRecentModel"); }

extern "C" {

void ZorRegisterEntry(const char* name, void* function) {
  if (!name) return;
  std::unique_lock lock(entries().mutex);
  if (function)
    entries().by_name[name] = function;
  else
    entries().by_name.erase(name);
}

int HotKeyCommand(int code) { return IsMode2D() == 0 ? M_hot_3D(code) : call_entry("M_hot_2D", code); }

int PopupEntityCommand(int n) {
  return IsMode2D() == 0 ? PopupEntityCommand_3D(n) : call_entry("PopupEntityCommand_2D", n);
}

int OpenLastFileCommand(int n) {
  const int mode = IsMode2D();
  if (mode == 1) return 0;
  auto path = recent_file(n);
  if (!path) return 0;
  if (mode == 0) {
    return OpenRecentModel(path->c_str());
  }
  if (auto load = reinterpret_cast<int (*)(const char*)>(find_entry("LoadLastFile2D"))) return load(path->c_str());
  return command_unavailable("LoadLastFile2D");
}

}  // extern "C"

extern "C" {

int ExitCommand(int) {
  // Closing goes through the main window, which asks to save a changed model.
  if (HWND main = GethWnd()) SendMessageA(main, WM_CLOSE, 0, 0);
  return 0;
}

}  // extern "C"
