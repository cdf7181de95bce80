#pragma once
// Scripts of the macro language in the 2D mode: the functions the 2D
// library offers to a script, the Macros command group (run, new, edit,
// delete the scripts of the folder ZSL2 beside the program folder) and the
// machining-macro run through which toolpath writers hand a script its
// parameters, start point and moves.
#include <ctime>
#include <string>
#include <vector>

#include "lib2d/export.h"

struct ObjectRef2D;

extern "C" {
// Sub-codes 1 run, 2 new, 3 edit, 4 delete.
int M2D_Macro(int sub_code);
// Runs the script name of the macro folder with the parameter block set
// from the texts, and resets the block and the moves afterwards: 0 after a
// run, -1 when there is no such script (nothing done).
ZOR2D_API int DoMacrosApt(const char* name, const char* path, const char* parameters, const char* start_point);
// Appends a move for the next machining-macro run; the new count.
ZOR2D_API int Set_move_in_array(int kind, double v1, double v2, double v3, double v4, double v5, double v6);
// Makes the 2D functions and constants callable for the next run.
void RegisterMacroFunctions();
// The host's side of a run that every script has: errors, Esc, printing
// and the string editor; the call table is emptied.
void RegisterMacroHost();
// The 3D mode's script menu: 1 run, 2 new or edit by name, 3 edit, 4
// delete the scripts of the folder ZSL3 beside the program folder. The 3D
// command table reaches it under the name M3D_Macros.
int ScriptMenu3D(int sub_code);
}

namespace zor2d {

// The script folder of a program folder: its last component replaced by
// the folder name, ended by the folder's own separator.
std::string ScriptFolderOf(const std::string& program_folder, const std::string& folder);
// The folder of the 2D scripts for a program folder: ZSL2 beside it.
std::string MacroFolderOf(const std::string& program_folder);
std::string MacroFolder2D();
// A script's path in the macro folder: the name part of name (folder and
// extension dropped, at most 8 characters) with the extension "zsl".
std::string MacroScriptPath2D(const std::string& name);
// The description of a script from its first line ("REM..." → the rest),
// blank otherwise.
std::string MacroDescription2D(const std::string& path);
// The list rows of the macro folder: name left-aligned in 8 characters,
// then the description.
std::vector<std::string> MacroList2D();

// The 3D scripts: their folder, a script's path from a typed or listed
// name (its folder and extension dropped, the extension "zsl" given), the
// description of its first line ("REM" in capitals: the rest, else five
// blanks) and the list rows (name, CR, a blank, the description), by name.
std::string ScriptFolder3D();
std::string ScriptPath3D(const std::string& name);
std::string ScriptDescription3D(const std::string& path);
std::vector<std::string> ScriptList3D();

struct MoveRecord {
  int kind;
  double v[6];
};

struct MacroParameterBlock2D {
  std::string path;
  int no_parameters = 1;
  double p[21] = {};
  double s[6] = {0, 0, 0, 0, 0, 1};
  int show_mode = 0;
  std::vector<MoveRecord> moves;  // capacity grown by 20 records
};
MacroParameterBlock2D& macro_parameters2d();
void SetMacroAptParameters2D(const char* path, const char* parameters, const char* start_point);
void SetMacroShowMode2D(int mode);

// The local date as the C library breaks it down: day 1..31, month 0..11,
// years since 1900, weekday 0..6.
void MacroDate2D(std::time_t when, int* day, int* month, int* year, int* weekday);

// The rows of the 2D library's call table, in table order.
struct ZslCallRow2D {
  const char* name;
  const char* signature;
};
std::vector<ZslCallRow2D> MacroCallRows2D();

// The rows that exchange machining contours with a script, filled by the
// machining layer when the library is loaded: CREATE_MACRO_CONTS (count,
// handle array) and WRITE_CONTOURS_TO_MACRO (ignored, count, handle array).
//
// The other rows that build machining contours or read toolpaths are
// filled the same way (listed by ZOR2D_MACHINING_MACRO_ROWS); without the
// machining layer they leave their status at 1 and do nothing.
#define ZOR2D_MACHINING_MACRO_ROWS(X)                                                                 \
  X(get_contour_orient) X(find_external_contour) X(display_fill) X(display_array_fill)               \
  X(obj_appr_by_lines) X(obj_appr_by_lines_max_len) X(get_basearrays) X(conv_cont_to_spl)           \
  X(conv_spl_to_rgcont) X(y_by_x_on_curve) X(x_by_y_on_curve) X(show_path) X(show_path_dinamic)      \
  X(get_path_cod) X(quasieq) X(cntquasi) X(ptsquasi) X(test_procedure21) X(create_equidistant)
struct MacroContourRows2D {
  int (*create_macro_conts)(void** args) = nullptr;
  int (*write_contours_to_macro)(void** args) = nullptr;
#define ZOR2D_ROW_HOOK(name) int (*name)(void** args) = nullptr;
  ZOR2D_MACHINING_MACRO_ROWS(ZOR2D_ROW_HOOK)
#undef ZOR2D_ROW_HOOK
};
MacroContourRows2D& macro_contour_rows2d();
// A new handle record of the script (kind and object, zeros elsewhere);
// error 400 of the running script without memory.
ObjectRef2D* NewMacroRef2D(int kind, void* object);

// The run-time dialog's description emptied (every run starts so); the
// identifier its next control gets (10 after emptying).
void ResetMacroDialog2D();
int NextMacroDialogId2D();

// The APT file of the scripts: closed (tests and the end of the program).
void CloseMacroAptFile2D();

}  // namespace zor2d
