#pragma once
// Cutter databases: record libraries named <name>.dbc in the folder DBASE
// beside the program folder, one record per tool. A record holds the
// tool's hand-over text ("cutter.tmp") under the key "%02d%s" of the tool
// kind and the tool's name, cut to 19 characters (so a name keeps 17).
// One database is current; a tool dialog selects its tool kind when it
// opens or changes its tool type, then loads, stores and deletes tools of
// that kind by name.
#include <filesystem>
#include <string>
#include <vector>

#include "lib2d/export.h"
#include "platform/win_types.h"

namespace zor2d {

// Tool kinds of the records.
enum CutterKind {
  kKindMillingCutter = 1,   // cylindrical or toroidal
  kKindConicalCutter = 2,
  kKindDrill = 3,
  kKindSphericalCutter = 4,
  kKindRoundPunch = 5,
  kKindRectPunch = 6,
  kKindShapedPunch = 7,
  kKindLatheCutter = 10,
  kKindLatheDrill = 11,
};

// Numbered messages.
inline constexpr int kAskReplace = 843;        // the name exists: replace it?
inline constexpr int kToolListTitle = 848;
inline constexpr int kNewDatabaseName = 160;   // prompt with one text field
inline constexpr int kCopyOntoItself = 869;    // error: a database copied onto itself

std::filesystem::path CutterDatabaseFolder();
// The file of database name (matched without regard to letter case).
std::filesystem::path CutterDatabaseFile(const std::string& name);
// The record key of a tool of kind.
std::string CutterRecordKey(int kind, const char* tool_name);

ZOR2D_API int OpenCutterDatabase(int kind);
int CreateCutterDatabase(const char* name);
// 1 stored; -1 the stored tool of that name was kept; otherwise the record
// library's result.
int StoreCutterInDatabase(const char* tool_name);
// 1 when "cutter.tmp" holds the tool, 6 when there is none of that name.
ZOR2D_API int LoadCutterFromDatabase(const char* tool_name);
void DeleteCutterFromDatabase(const char* tool_name);
// buffer holds at least 20 characters. 1 chosen, 0 nothing to choose,
// -1 cancelled or out of memory.
ZOR2D_API int ChooseCutterName(HWND owner, char* buffer);
// The DATABASE dialog: 1 after OK (the chosen database is current), 0 after Cancel.
int ChooseCutterDatabase();

// State of the current database (tests, and the dialog).
const std::string& CutterDatabaseName();
ZOR2D_API void SetCutterDatabaseName(const std::string& name);
int CutterDatabaseKind();
ZOR2D_API const std::string& CutterDatabasePath();

// A parsed tool record; values the record lacks keep what the record
// parsed before left in them.
struct CutterRecordValues {
  int kind = 0;
  int position = 0;
  double v[7] = {};
  int count = 0;  // values of this record read after the position line
  std::string text;  // the text line of a shaped punch
};
ZOR2D_API void ParseCutterRecord(CutterRecordValues* values);
// The list line of a tool of kind named name; empty for a kind that is never listed.
std::string CutterListLine(int kind, const char* name, const CutterRecordValues& values);
// Header message of the list of a kind; 0 for a kind that is never listed.
int CutterListHeader(int kind);

}  // namespace zor2d
