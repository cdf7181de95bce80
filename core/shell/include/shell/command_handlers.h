#pragma once
// Handlers of the command table. The shell's own are defined here; the
// handlers of the other subsystems of the core are declared here and stand
// as "not available" until their subsystem defines them (a definition in
// the core replaces the stand-in at link time). The 2D library and uvpost
// are reached through the entry points they register at load.
#include "platform/win_types.h"

extern "C" {

// Shell commands.
int HotKeyCommand(int code);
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
int OpenRecentModel(const char* path);

// Registration of the entry points of the libraries the core does not link
// (zor2d, uvpost): by their export names ("M2D_Points", "M_hot_2D",
// "PopupEntityCommand_2D", "DncSend", ...). A null function removes one.
void ZorRegisterEntry(const char* name, void* function);

}  // extern "C"

namespace zor::shell {

// The registered entry of that name, or null.
void* find_entry(const char* name);
// Calls a registered int (int) entry; "not available" when there is none.
int call_entry(const char* name, int argument);
// Shows that the running command's subsystem is not part of the system yet;
// returns 0.
int command_unavailable(const char* handler);
// The id of the command the calling thread dispatches (0 outside one).
unsigned current_command_id();

}  // namespace zor::shell
