/*
 * Keeps one current database per 2D context and moves tools between its records and the hand-over
 * file. OpenCutterDatabase sets the kind and path that storing, loading, deleting and choosing
 * then rely on, so it has to run before them. Choosing a name loads the tools of the current kind
 * one after another through the hand-over file, parses each and formats a list line from it. The
 * dialog's choice is then turned back from a record key into a tool name.
 */
#include "lib2d/machining/cutter_database.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/paths.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "base/shell_state.h"
#include "utils/file_utils.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kNoMemory = 201;
constexpr size_t kLineSize = 256;

// The name only takes effect on the path when OpenCutterDatabase runs; until then the record calls
// keep using the old path.
struct CutterDatabase {
  std::string name = "cutter";
  int kind = 0;
  std::string path;
};

CutterDatabase& D() {
  return session_context2d().parts.get<CutterDatabase>();
}

// A missing file becomes an empty library. The folder is made too: a new
// installation has none, and without it no tool could ever be stored.
void make_library(const std::filesystem::path& file) {
  // The error_code overloads keep file system failures from throwing; a failure here shows up
  // later as the result of a record call.
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return;
  std::filesystem::create_directories(file.parent_path(), ec);
  CreateLibrary(file.string().c_str());
}

// Rounded to the nearest multiple of 0.001, halves up.
double thousandths(double x) {
  // For example 2.9996 gives q = 2999.6 and f = 2999, the remainder 0.6 raises f to 3000, and the
  // result is 3.
  double q = x / 0.001;
  double f = std::floor(q);
  if (q - f >= 0.5) f += 1.0;
  return f * 0.001;
}

// Values after the position line of each listed kind.
int values_of_kind(int kind) {
  switch (kind) {
    case 1: return 5;
    case 2: return 7;
    case 3: case 11: case 20: case 21: case 24: return 5;
    case 4: return 4;
    case 5: return 2;
    case 6: return 3;
    case 10: return 6;
    case 22: case 23: return 4;
    default: return 7;
  }
}

std::string format_line(const char* format, const char* name, std::initializer_list<double> values) {
  double v[6] = {};
  int i = 0;
  for (double x : values) v[i++] = x;
  char line[1024];
  // Five values are passed whatever the format uses; printf ignores the surplus ones. A format
  // with more than five reals would need another argument here.
  std::snprintf(line, sizeof line, format, name, v[0], v[1], v[2], v[3], v[4]);
  std::string s = line;
  // Leaves room for the terminating zero in the kLineSize buffer that make_lines allocates.
  if (s.size() > kLineSize - 1) s.resize(kLineSize - 1);
  return s;
}

// Pairs a record key with its list line, so that a position in the dialog leads back to the tool.
// The line is malloc memory and is released by free_lines.
struct Listed {
  std::string key;
  char* line = nullptr;
};

void free_lines(std::vector<Listed>& listed) {
  for (auto& l : listed) std::free(l.line);
  listed.clear();
}

// Step 4 of choosing: one list line per tool of the kind, in directory order.
int make_lines(const std::vector<LibraryEntry>& entries, int kind, std::vector<Listed>* listed) {
  // Shared by the whole loop, so a value that a short record lacks carries over from the tool
  // before it.
  CutterRecordValues values;
  for (const auto& e : entries) {
    if (std::atoi(std::string(e.name, 2).c_str()) != kind || std::strlen(e.name) < 2) continue;
    const char* tool = e.name + 2;
    if (LoadCutterFromDatabase(tool) == kLibDone) ParseCutterRecord(&values);
    std::string text = CutterListLine(kind, tool, values);
    char* line = static_cast<char*>(std::malloc(kLineSize));
    if (!line) {
      error_message2d(kNoMemory);
      free_lines(*listed);
      return -1;
    }
    std::snprintf(line, kLineSize, "%s", text.c_str());
    listed->push_back({e.name, line});
  }
  return 1;
}

}  // namespace

std::filesystem::path CutterDatabaseFolder() {
  // Goes two levels up from the resolved program path before adding the folder.
  const std::filesystem::path program = plat::resolve_path(ZorGetExePath());
  return program.parent_path().parent_path() / "DBASE";
}

std::filesystem::path CutterDatabaseFile(const std::string& name) {
  return plat::resolve_path(name + ".dbc", CutterDatabaseFolder());
}

// Kind 3 with the name "Drill" gives "03Drill". The two digits keep equal names of different kinds
// apart and are what the listing code reads back with atoi. A null name gives the bare kind.
std::string CutterRecordKey(int kind, const char* tool_name) {
  char key[64];
  std::snprintf(key, sizeof key, "%02d%.*s", kind, kLibNameSize - 1, tool_name ? tool_name : "");
  std::string k = key;
  if (k.size() > static_cast<size_t>(kLibNameSize - 1)) k.resize(kLibNameSize - 1);
  return k;
}

const std::string& CutterDatabaseName() { return D().name; }
void SetCutterDatabaseName(const std::string& name) { D().name = name.substr(0, 255); }
int CutterDatabaseKind() { return D().kind; }
const std::string& CutterDatabasePath() { return D().path; }

// Uses the current database name, so SetCutterDatabaseName has to come first when another database
// is wanted.
int OpenCutterDatabase(int kind) {
  CutterDatabase& d = D();
  d.kind = kind;
  const auto file = CutterDatabaseFile(d.name);
  d.path = file.string();
  make_library(file);
  return 1;
}

// Switches the path to the new file but leaves name and kind alone; a later OpenCutterDatabase
// goes back to the database of the stored name.
int CreateCutterDatabase(const char* name) {
  const auto file = CutterDatabaseFile(name ? name : "");
  D().path = file.string();
  make_library(file);
  return 1;
}

// The first store also serves as the test for an existing name: only kLibNameTaken leads to the
// question, and any other result goes straight to the caller.
int StoreCutterInDatabase(const char* tool_name) {
  CutterDatabase& d = D();
  const std::string key = CutterRecordKey(d.kind, tool_name);
  const std::string source = CutterHandoverPath().string();
  int r = StoreLibraryRecord(d.path.c_str(), source.c_str(), -1, key.c_str());
  if (r != kLibNameTaken) return r;
  if (get_alternative2d(kAskReplace, 0, 1, 1) != 1) return -1;
  // The old tool goes only when the new one can be read: a store that
  // cannot follow would lose both.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return kLibOpenError;
  DeleteLibraryRecord(d.path.c_str(), key.c_str());
  return StoreLibraryRecord(d.path.c_str(), source.c_str(), -1, key.c_str());
}

// Asks for the length first so that the buffer fits the record exactly. The hand-over file is
// written only after both library calls succeed, so an unknown name leaves it untouched.
int LoadCutterFromDatabase(const char* tool_name) {
  CutterDatabase& d = D();
  const std::string key = CutterRecordKey(d.kind, tool_name);
  std::uint32_t length = 0;
  int r = GetLibraryRecordLength(d.path.c_str(), &length, key.c_str());
  if (r != kLibDone) return r;
  std::string bytes(length, '\0');
  r = ReadLibraryRecordToMemory(d.path.c_str(), bytes.data(), key.c_str());
  if (r != kLibDone) return r;
  return WriteCutterHandoverBytes(bytes) ? kLibDone : kLibOpenError;
}

void DeleteCutterFromDatabase(const char* tool_name) {
  CutterDatabase& d = D();
  DeleteLibraryRecord(d.path.c_str(), CutterRecordKey(d.kind, tool_name).c_str());
}

// Reads the hand-over file as kind, position, then the values of that kind. A missing file changes
// nothing, not even count. Reading stops at the first line that is no number, and count tells how
// many reals came before it.
void ParseCutterRecord(CutterRecordValues* values) {
  HandoverLines in;
  if (!in.open()) return;
  values->count = 0;
  if (!in.integer(&values->kind) || !in.integer(&values->position)) return;
  if (values->kind == kKindShapedPunch) {
    in.text(&values->text);
    return;
  }
  // A rectangular punch record may end after two values; without this the third would still be
  // that of the punch parsed before.
  if (values->kind == kKindRectPunch) values->v[2] = 0.0;
  const int n = values_of_kind(values->kind);
  for (int i = 0; i < n && in.real(&values->v[i]); ++i) values->count = i + 1;
}

int CutterListHeader(int kind) {
  switch (kind) {
    case 1: case 4: return 845;
    case 2: return 844;
    case 3: case 11: return 846;
    case 21: return 864;
    case 24: return 865;
    case 5: return 859;
    case 6: return 858;
    case 7: return 860;
    case 10: return 847;
    case 20: return 866;
    case 22: return 867;
    case 23: return 868;
    default: return 0;
  }
}

// The order and number of columns must match the header message that CutterListHeader gives for
// the same kind. The order can differ from the record's: a conical cutter shows v[3] before v[2]
// and v[1].
std::string CutterListLine(int kind, const char* name, const CutterRecordValues& r) {
  const double* v = r.v;
  switch (kind) {
    case 1: return format_line("%s \r %lg \r %lg \r %lg", name, {thousandths(v[0]), v[1], v[2]});
    case 2: return format_line("%s \r %lg \r %lg \r %lg \r %lg \r %lg", name, {thousandths(v[0]), v[3], v[2], v[1], v[4]});
    case 3: case 11: case 21: case 24: {
      // The drill dialog's four-line record holds the flank angle a; the
      // list shows the point angle 180 - 2a.
      const double angle = r.count > 3 ? v[1] : 180.0 - 2.0 * v[1];
      return format_line("%s \r %lg \r %lg \r %lg ", name, {thousandths(v[0]), angle, v[2]});
    }
    case 4: return format_line("%s \r %lg \r %lg \r %lg", name, {thousandths(v[0]), v[0] / 2.0, v[1]});
    case 5: return format_line("%s \r %lg \r %lg", name, {thousandths(v[0]), v[1]});
    case 6: return format_line("%s \r %lg \r %lg \r %lg", name, {v[0], v[1], v[2]});
    case 7: {
      char line[1024];
      std::snprintf(line, sizeof line, "%s \r %s", name, r.text.c_str());
      std::string s = line;
      if (s.size() > kLineSize - 1) s.resize(kLineSize - 1);
      return s;
    }
    case 10: return format_line("%s \r %lg \r %lg \r %lg \r %lg", name, {thousandths(v[0]), thousandths(v[1]), v[2], v[3]});
    case 20: return format_line("%s \r %lg \r %lg \r %lg ", name, {thousandths(v[0]), v[1], v[2]});
    case 22: case 23: return format_line("%s \r %lg \r %lg ", name, {thousandths(v[0]), v[1]});
    default: return {};
  }
}

int ChooseCutterName(HWND owner, char* buffer) {
  if (!buffer) return 0;
  CutterDatabase& d = D();
  const int kind = d.kind;
  std::vector<LibraryEntry> entries;
  if (ListLibraryRecords(d.path.c_str(), &entries) != kLibDone) return 0;
  const int header = CutterListHeader(kind);
  size_t count = 0;
  for (const auto& e : entries)
    if (std::strlen(e.name) >= 2 && std::atoi(std::string(e.name, 2).c_str()) == kind) ++count;
  // Returns before any tool is loaded, so an empty list opens no dialog and leaves the hand-over
  // file alone.
  if (count == 0 || header == 0) return 0;
  std::vector<Listed> listed;
  if (make_lines(entries, kind, &listed) != 1) return -1;
  // Borrows the pointers owned by listed, which must therefore stay alive until the dialog has
  // closed.
  std::vector<char*> lines;
  for (auto& l : listed) lines.push_back(l.line);
  ListDialogState state;
  const int chosen = GetList_pw(owner, msg2d(kToolListTitle), msg2d(header), static_cast<int>(lines.size()), lines.data(), &state);
  int result = -1;
  // The dialog counts from 1; a result outside the list leaves the buffer untouched and returns
  // -1.
  if (chosen >= 1 && chosen <= static_cast<int>(listed.size())) {
    // Skips the two kind digits, giving back the name that the load and delete calls expect.
    std::snprintf(buffer, kLibNameSize, "%s", listed[chosen - 1].key.c_str() + 2);
    result = 1;
  }
  free_lines(listed);
  return result;
}

}  // namespace zor2d
