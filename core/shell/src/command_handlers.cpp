#include "shell/command_handlers.h"

#include "command_context.h"
#include "platform/window.h"
#include "model/levels.h"
#include "recent_files.h"
#include "base/messages.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

// The command the calling thread runs: each command thread has its own.
thread_local unsigned t_command_id = 0;

}  // namespace

unsigned current_command_id() { return t_command_id; }

CommandScope::CommandScope(unsigned id) : previous_(t_command_id) { t_command_id = id; }
CommandScope::~CommandScope() { t_command_id = previous_; }

}  // namespace zor::shell

using namespace zor::shell;

// Handlers of parts of the system that the core reaches through its entry
// table: the registered entry of the same name runs, else the command says
// it is not available. A part built into the core later defines the
// handler itself in place of its line here.
#define ZOR_TABLE_HANDLER(name) \
  extern "C" int name(int sub_code) { return call_entry(#name, sub_code); }

ZOR_TABLE_HANDLER(M3D_Macros)

extern "C" {

// The level commands: 2503 moves (mode 3), 40577 copies (mode 4) a picked
// group to a chosen level.
int LevelCommand(int mode) { return MoveEntitiesToLevel(mode); }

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
