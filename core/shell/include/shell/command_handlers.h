#pragma once
// Handlers of the command table. The shell's own are defined here; the
// handlers of the other parts of the system are declared here and go
// through the core's entry table (base/entry_table.h): the entry
// registered under the handler's name runs, else the command says it is
// not available (error 996).
#include "base/export.h"
#include "platform/win_types.h"
#include "base/entry_table.h"

extern "C" {

// Shell commands.
ZOR3D_API int HotKeyCommand(int code);
int ExitCommand(int sub_code);
int OpenLastFileCommand(int n);
int PopupEntityCommand(int n);
int ShowHiddenMenuItems(int flag);

// Handlers of other subsystems of the core.
int M_hot_3D(int code);
int PopupEntityCommand_3D(int n);
int M3D_File(int sub_code);
int M3D_Import(int sub_code);
int AboutBox(int sub_code);
int SettingsCommand(int sub_code);
int LevelCommand(int sub_code);
int M3D_Points(int sub_code);
int M3D_Lines(int sub_code);
int M3D_Curves(int sub_code);
int M3D_Arcs(int sub_code);
int M3D_Circles(int sub_code);
int M3D_Srfs(int sub_code);
int M3D_GeomObj(int sub_code);
int M3D_Shell(int sub_code);
int ShadingCommand(int sub_code);
int M3D_ModCrv(int sub_code);
int M3D_Trans(int sub_code);
int M3D_Measure(int sub_code);
int M3D_MezUtil(int sub_code);
int M3D_MillBnd(int sub_code);
int Path3DMenu(int sub_code);
int Path5xMenu(int sub_code);
int M3D_Macros(int sub_code);
int PathMenu(int sub_code);
int M3D_MlTrans(int sub_code);
int AptMenu(int sub_code);
int RunPostTool(int sub_code);
int M3D_Planes(int sub_code);
int Leave2DCommand(int sub_code);
int OpenStartupModel(int sub_code);
int Start2DOnly(int sub_code);
int MenuStubHandler(int sub_code);
ZOR3D_API int OpenRecentModel(const char* path);

}  // extern "C"

namespace zor::shell {

// The id of the command the calling thread dispatches (0 outside one).
unsigned current_command_id();

}  // namespace zor::shell
