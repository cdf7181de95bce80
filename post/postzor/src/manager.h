#pragma once
// The postprocessor manager's state for the run of the program: its window,
// the APT file list, the scripts and groups, and the batch under way.
#include <cstdarg>
#include <functional>
#include <string>

#include "apt_file_pane.h"
#include "platform/sync.h"
#include "script_catalog.h"

namespace postzor {

// Control ids of the manager window.
enum ManagerControl {
  kGroupChoice = 3279,
  kGroupButton = 3280,
  kScriptChoice = 1022,
  kEditScriptButton = 3278,
  kScriptPaths = 1025,
  kAptFolderField = 3206,
  kAptFolderButton = 3209,
  kSameFolderCheck = 3223,
  kProgramFolderField = 3205,
  kProgramFolderButton = 3210,
  kFileList = 1030,
  kCheckAllButton = 3215,
  kUncheckAllButton = 3216,
  kInvertButton = 3217,
  kStatusField = 3213,
  kTotalBar = 1031,
  kFileBar = 1029,
  kRuleChoice = 3202,
  kExitButton = 1040,
};

// The progress counters of the batch, shared by the progress callback.
struct BatchProgress {
  bool reset_request = true;
  int file_count = 1;
  int base = 0;
  int last_file = 0;
  int last_total = 0;
};

// New bar positions for a fraction of the current file (-1: unchanged).
struct BarPositions {
  int file = -1;
  int total = -1;
};
BarPositions AdvanceProgress(BatchProgress* progress, double fraction, int checked_rows);

struct Manager {
  HWND dialog = nullptr;
  AptFilePane pane;
  ScriptCatalog catalog;
  ScriptCatalog editor_copy;  // the groups while the group editor is open
  BatchProgress progress;
  HANDLE batch = nullptr;  // the worker of the running batch
  std::string program_file;  // the running program's path: the script folder and groups.ini follow it
  // Converts an APT file into an NC program with a script: the engine's Post.
  std::function<int(const char* apt, const char* nc, const char* script)> convert;
};
Manager& manager();
// Forgets everything (tests start each case clean).
void ResetManager();

// The window's entry, procedure and parts.
int PostManagerMain();
INT_PTR ManagerDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR GroupEditorProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void FillGroupChoice(HWND dialog);
void FillScriptChoice(HWND dialog);
bool RestoreChoice(HWND dialog);
bool SaveChoice(HWND dialog);
// 1 when the editor started; 0 after "zsledit.exe не найден в текущей директории".
int EditScript(int script_position, int group_position);
std::string GroupsIniPath();

// The numbered string n of the resource library zorres ("" when absent).
std::string LoadResText(int n);
// Messages the batch sends to the window's thread; true when msg was one.
bool HandleBatchMessage(HWND dialog, UINT msg, WPARAM wp);

// The batch.
void StartBatch();
bool ConvertOneFile(int row, const std::string& script, int status_id);
bool ConvertSingleFile(int row);
// Waits for a running batch to end, serving the window meanwhile.
void WaitForBatch();
int OnPostProgress(double fraction);
int OnPostMessage(const char* prefix, int code, va_list args);
int OnPostEditString(const char* prompt, char* answer);

}  // namespace postzor
