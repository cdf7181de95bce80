#pragma once
// The end of every 2D machining command: "path.tmp" shown in the 2D window
// and either kept as the next toolpath of the detail, with a comment, or
// thrown away; and the toolpath entry points through which the core,
// uvpost and outside programs show, confirm and choose toolpaths and drive
// whole operations.
#include <cstdint>

namespace zor2d {

inline constexpr const char* kWorkToolpath = "path.tmp";

// The toolpath the running command creates.
char* CurrentToolpathFile();
// The next free toolpath name of the detail into buffer (260 bytes): its
// number, or -1 after error 603.
int InitPathName2D(char* buffer);
// The number read from a path's extension ("%3d" after the dot; 0 none).
int ToolpathNumberOfPath(const char* path);
void TrimTrailingBlanks(char* text);
// The comment of a text toolpath written over line 1 after its 'C': the
// comment (ANSI, stored in the OEM code page) cut or padded to width
// characters, never beyond the line's end; false when the file is no text
// toolpath or cannot be written.
bool WriteTextToolpathComment(const char* path, const char* comment, int width);

// A run of a machining command: "path.tmp" is removed before it, and only
// a run that wrote it (result 1) is confirmed, so that no stale toolpath
// can be stored.
void BeginToolpathRun2D();
void FinishToolpathRun2D(int result);

void ConfirmSaveToolpath();
void SaveToolpathWithComment(const char* comment);
int AskToolpathAlternative(int question, const char* path, int number);
// The message id of the question (a prepared message, below 0) about the
// toolpath drawn last.
int BuildToolpathQuestion(int question);

// Commands of the Toolpaths group.
void DeleteToolpaths();
void EditToolpathComment();
void ShowSeveralToolpaths();
void ShowToolpathTime();
// The tool line and comment of chosen text toolpaths (no menu binds it).
void EditToolpathStart();

// The record outside programs fill for Dispatch_Operation; its layout is
// fixed.
struct OperationRequest {
  int32_t kind;
  int32_t sub_command;
  int32_t value;
  const char* comment;
  const char* file_name;
  char* toolpath_name;
  unsigned char strategy[152];
  unsigned char cutter[320];
};

}  // namespace zor2d

extern "C" {
int Prefrace(char* path, int* status, int* tool_int);
int Sub_Prefrace(char* path, int* status, int* tool_int, double dx, double dy);
int Confirm_toolpathUp(int question, const char* path, int number);
int Confirm_sub(int question, const char* path, int number, double dx, double dy);
int ShowAllToolpath(int count, char** paths);
int Dispatch_Operation(zor2d::OperationRequest* request);
// Registers the toolpath entry points and the toolpath drawing of redraws.
void Zor2DRegisterToolpathEntries();
}
