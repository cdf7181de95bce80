// Program numbers, the current postprocessor, APT generation and
// postprocessing of the composed program, and single-toolpath conversion.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "shell/command_handlers.h"
#include "shell/file_dialogs.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "utils/file_utils.h"
#include "utils/registry.h"
#include "uvpost/apt_rewrite.h"
#include "uvpost/make_program.h"
#include "uvpost/tech_card.h"
#include "uvpost/operation_list.h"
#include "uvpost/postprocessing.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"
#include "uvpost/toolpath_technology.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

constexpr int kNoFreeNumber = 605;
constexpr int kNoScript = 904;
constexpr int kNoSavedProgram = 558;
constexpr int kPostNameSize = 64;
constexpr const char* kRegistryKey = "\\MakeProg";

using AgenFn = int (*)(const char*, HWND);

// Only the extension changes; drive, folder and name are taken over, so the result lies beside the
// given file.
std::string with_extension(const std::string& path, const std::string& ext) {
  std::string drive, folder, name, old;
  SplitPath(path.c_str(), &drive, &folder, &name, &old);
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), ext.c_str());
}

std::string folder_file(const std::string& path, const char* name, const char* ext) {
  std::string drive, folder;
  SplitPath(path.c_str(), &drive, &folder, nullptr, nullptr);
  return MakePath(drive.c_str(), folder.c_str(), name, ext);
}

bool exists(const std::string& path) { return FileExists(path.c_str()) != 0; }

std::filesystem::path fs(const std::string& path) { return plat::resolve_path(path); }

// Renames from onto to (replacing it); false when that failed.
bool move_over(const std::string& from, const std::string& to) {
  // The error_code form reports a failed rename in ec instead of throwing.
  std::error_code ec;
  std::filesystem::rename(fs(from), fs(to), ec);
  return !ec;
}

// The APT generator of the host, reached through the core's entry table.
int RunAptGenerator(const std::string& program_path, HWND owner) {
  auto agen = reinterpret_cast<AgenFn>(zor::shell::find_entry("agen_main"));
  if (!agen) return zor::shell::command_unavailable("agen_main");
  char full[4096];
  // The generator gets an absolute path, so the result does not hang on how it treats the working
  // directory.
  std::snprintf(full, sizeof full, "%s", std::filesystem::absolute(fs(program_path)).string().c_str());
  return agen(full, owner);
}

// The milling rewrite of the APT file, in its own place: the rewriters
// replace their output only when they made it whole.
void RewriteApt(const std::string& apt) {
  const TechnologySettings& s = settings();
  if (s.machine_kind != kMilling) return;
  const int method = s.apt_rewrite_choice[0], variant = s.apt_rewrite_choice[1];
  // A negative choice means that rewrite is off. The method wins when both are set: {2, 1} runs
  // AptApproximate with method 2 and ignores the variant, while {-1, 1} runs Apt25DPostprocess
  // with variant 1.
  if (method < 0 && variant < 0) return;
  if (method >= 0) {
    AptApproximate(apt.c_str(), apt.c_str(), method, s.apt_rewrite_params[0], s.apt_rewrite_params[1],
                   s.apt_rewrite_params[2]);
  } else {
    Apt25DPostprocess(apt.c_str(), apt.c_str(), variant, s.apt_rewrite_params[0]);
  }
}

// Restores the composition's list, settings and switches on every exit of
// a single-toolpath conversion.
struct ConversionGuard {
  // The members copy the state at construction, so the guard has to be created before the first
  // change. The destructor assigns into the same objects, which keeps references to them valid.
  MachiningProgram program_state = program();
  TechnologySettings settings_state = settings();
  ParamBlock values = operation_values();
  int use_technology = use_toolpath_technology();
  std::string detail = current_detail_path();
  ~ConversionGuard() {
    program() = std::move(program_state);
    settings() = std::move(settings_state);
    operation_values() = values;
    use_toolpath_technology() = use_technology;
    current_detail_path() = std::move(detail);
  }
};

// The settings file of a folder set aside under a unique name and put back.
struct SettingsAside {
  // Three outcomes steer the destructor. With no file at the start, aside stays empty and whatever
  // was written under path is deleted; a file set aside is renamed back over path; after a failure
  // nothing is touched, because the original is still in place.
  std::string path, aside;
  bool failed = false;  // the file is there and could not be set aside
  explicit SettingsAside(std::string settings_path) : path(std::move(settings_path)) {
    if (!exists(path)) return;
    // The name starts as the path itself, and MakeTempNameBeside turns it into the temporary one
    // in place. When that fails the rename is not tried.
    aside = path;
    failed = !MakeTempNameBeside(aside) || !move_over(path, aside);
  }
  ~SettingsAside() {
    if (failed) return;
    if (aside.empty()) {
      DeleteFileByName(path.c_str());
    } else {
      move_over(aside, path);
    }
  }
};

}  // namespace

Composition& composition() { return context().composition; }

std::string ProgramPath(const std::string& detail, int n) {
  char ext[16];
  // Two digits at least: number 7 gives the extension p07.
  std::snprintf(ext, sizeof ext, "p%02d", n);
  return with_extension(detail, ext);
}

// Takes the lowest free number, gaps included: with 01 and 03 in use it returns 2. The path is
// written only on success; when 1 to 99 are all in use the user gets a message and the result is
// -1.
int NextFreeProgramNumber(const std::string& detail, const char* prefix, std::string* path) {
  for (int n = 1; n <= 99; ++n) {
    char ext[16];
    std::snprintf(ext, sizeof ext, "%-1s%02d", prefix, n);
    const std::string p = with_extension(detail, ext);
    if (!exists(p)) {
      *path = p;
      return n;
    }
  }
  zor_error_message(kNoFreeNumber);
  return -1;
}

// Returns the number picked, 1 when no program is saved yet, and -1 when the list is left without
// a choice.
int ChooseProgramNumber(const std::string& detail, int current) {
  std::vector<std::string> lines;
  std::vector<int> numbers;
  for (int n = 1; n <= 99; ++n) {
    std::ifstream in(fs(ProgramPath(detail, n)), std::ios::binary);
    if (!in) continue;
    // One byte more than is read, all zeros, so the title is terminated even when the file is
    // shorter than 132 bytes.
    char title[133] = {};
    in.read(title, 132);
    char line[300];
    int lead = 0, used = 0;
    // %n stores how many characters the number took and does not count in the result. For the
    // title "12 Bracket" lead is 12 and used is 2; skipping one separator leaves "Bracket", and
    // program 7 is listed as " 07\r 12 \r Bracket".
    if (std::sscanf(title, "%d%n", &lead, &used) == 1) {
      const char* rest = title + used + (title[used] ? 1 : 0);
      std::snprintf(line, sizeof line, " %02d\r %d \r %s", n, lead, rest);
    } else {
      std::snprintf(line, sizeof line, " %02d\r    \r   ", n);
    }
    lines.push_back(line);
    numbers.push_back(n);
  }
  if (lines.empty()) {
    zor_message(kNoSavedProgram);
    return 1;
  }
  // The rows point into the strings of lines, so lines must not grow or be reordered from here on.
  std::vector<char*> rows;
  for (std::string& l : lines) rows.push_back(l.data());
  ListDialogState& state = context().program_list;
  const auto at = std::find(numbers.begin(), numbers.end(), current);
  // last is an index from 0, whereas GetList's result is checked and used as a position from 1.
  state.last = at == numbers.end() ? 0 : static_cast<int>(at - numbers.begin());
  const int chosen = GetList(556, 555, static_cast<int>(rows.size()), rows.data(), &state);
  if (chosen < 1 || chosen > static_cast<int>(rows.size())) return -1;
  int n = -1;
  // The row starts with the program number, and %d skips the blank and stops at the carriage
  // return: " 07\r" gives 7.
  std::sscanf(lines[static_cast<size_t>(chosen - 1)].c_str(), "%d", &n);
  return n;
}

// The registry is asked only while post_known is false. The flag is set even when no value is
// found, so a missing entry is not looked up again on each call.
std::string& current_post() {
  MachiningProgram& p = program();
  if (!p.post_known) {
    char name[kPostNameSize] = {};
    // Passing one byte less than the buffer holds leaves the last zero untouched, so name stays
    // terminated.
    if (RegReadValue("CurrentPost", kRegistryKey, sizeof name - 1, name)) p.current_post = name;
    p.post_known = true;
  }
  return p.current_post;
}

void store_current_post() {
  char name[kPostNameSize] = {};
  std::snprintf(name, sizeof name, "%s", current_post().c_str());
  // The whole 64-byte buffer is written, padded with zeros; a longer name is cut to 63 characters.
  RegWriteValue("CurrentPost", kRegistryKey, sizeof name, name);
}

// The scripts lie in POST, next to the folder of the executable: for C:\App\Bin\x.exe that is
// C:\App\POST. The name is cut at its first dot, so "mill.pss" gives mill.PSS. The path is filled
// in even when the script does not exist, which lets callers show it in their error message.
int PostScriptPath(std::string* path, const std::string& name) {
  std::filesystem::path exe = ZorGetExePath() ? ZorGetExePath() : "";
  const std::filesystem::path folder = exe.parent_path().parent_path() / "POST";
  std::string base = name;
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  *path = (folder / (base + ".PSS")).string();
  return !name.empty() && exists(*path);
}

std::vector<std::filesystem::path> ListPostScripts() {
  // The name is a dummy; only the folder part of the resulting path is used.
  std::string probe;
  PostScriptPath(&probe, "x");
  const std::filesystem::path folder = std::filesystem::path(probe).parent_path();
  std::vector<std::filesystem::path> scripts;
  std::error_code ec;
  // With the error code a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(fs(folder.string()), ec)) {
    std::string ext = e.path().extension().string();
    // Upper-casing the extension lets .pss and .Pss pass as well.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".PSS") scripts.push_back(e.path());
  }
  // The order of a directory iteration is unspecified, so the sort makes the list the same on each
  // call.
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

int ChoosePostprocessor(HWND owner, std::string* name) {
  std::vector<std::string> lines;
  for (const auto& script : ListPostScripts()) {
    std::string file = script.filename().string();
    std::string description = "  ";
    std::ifstream in(script);
    std::string first;
    if (in && std::getline(in, first)) {
      // A carriage return left at the end of the line would act as another column separator in the
      // row.
      if (!first.empty() && first.back() == '\r') first.pop_back();
      first.resize(std::min<size_t>(first.size(), 98));
      // The first script line serves as the description when it begins with REM: "REM Three axes"
      // gives " Three axes". Otherwise the column stays blank.
      if (first.rfind("REM", 0) == 0) description = first.substr(3);
    }
    lines.push_back(file.substr(0, file.find('.')) + "\r " + description);
  }
  // Sorts by the name before the carriage return, without regard to case. The 63 characters match
  // what the 64-byte name buffer can hold.
  const auto key = [](const std::string& l) {
    std::string k = l.substr(0, std::min<size_t>(l.find('\r'), 63));
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
  };
  // Must come before the loop below, which takes pointers into the strings and remembers a row
  // index.
  std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  std::vector<char*> rows;
  ListDialogState& state = context().post_list;
  state.last = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    rows.push_back(lines[i].data());
    if (!name->empty() && lines[i].compare(0, name->size(), *name) == 0) state.last = static_cast<int>(i);
  }
  if (rows.empty()) return 0;
  const int chosen = GetList_pw(owner, 439, 438, static_cast<int>(rows.size()), rows.data(), &state);
  if (chosen < 1 || chosen > static_cast<int>(rows.size())) return 0;
  const std::string& line = lines[static_cast<size_t>(chosen - 1)];
  *name = line.substr(0, std::min<size_t>(line.find('\r'), 63));
  return 1;
}

std::string SuggestedNcPath(const std::string& apt) {
  std::string drive, folder, name, ext;
  SplitPath(apt.c_str(), &drive, &folder, &name, &ext);
  // The extension includes its dot, so index 1 is the first letter: ".A07" becomes ".m07" and the
  // program number is kept.
  if (ext.size() > 1) ext[1] = 'm';
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), ext.c_str());
}

int MakeAptForProgram(HWND owner) {
  if (CountOperations() == 0 || !TechnologyAllowsProgram()) return 0;
  const std::string& path = composition().program_path;
  const std::string apt = ProgramOutputNames(path.c_str());
  // Both files have to be on disk before the generator starts, as it works from them and not from
  // memory. Either failure ends the run before the cards are written.
  if (ProgFileWrite(path.c_str()) != 0 || ModeStgWrite() != 0) return 0;
  // There is no NC file or script at this stage, so both are passed empty. MakeAptAndPostprocess
  // writes the cards again once it has the names.
  WriteTextCard(path.c_str(), "", "");
  WriteHtmlCard(path.c_str(), "", "");
  // The generator must report 1 and the APT file must be there; otherwise the rewrite is not
  // reached.
  if (RunAptGenerator(path, owner) != 1 || !exists(apt)) return 0;
  RewriteApt(apt);
  return 1;
}

void MakeAptAndPostprocess(HWND owner) {
  std::string script;
  // Checked first, so a missing script stops the command before any file is written.
  if (!PostScriptPath(&script, current_post())) {
    zor_error_message(kNoScript, script.c_str());
    return;
  }
  // Set before the program is written, because ProgFileWrite stores post_name in the file.
  settings().post_name = std::filesystem::path(script).stem().string();
  if (!MakeAptForProgram(owner)) return;
  const std::string apt = ProgramOutputNames(composition().program_path.c_str());
  char nc[260];
  std::snprintf(nc, sizeof nc, "%s", SuggestedNcPath(apt).c_str());
  // Leaving the file dialog ends only the postprocessing; the program, the cards and the APT file
  // made above remain.
  if (!ZorFileSaveDlg_pw(owner, nc, nullptr, 2, 762, 750)) return;
  DoPostproc(apt.c_str(), nc, script.c_str());
  const std::string& program_path = composition().program_path;
  WriteTextCard(program_path.c_str(), nc, script.c_str());
  WriteHtmlCard(program_path.c_str(), nc, script.c_str());
}

}  // namespace uvpost

using namespace uvpost;

extern "C" {

int MakeProgAPT_by_toolpath(const char* toolpath, char* apt, size_t size) {
  if (!toolpath || !apt || size == 0) return 0;
  std::string drive, folder, name, ext;
  SplitPath(toolpath, &drive, &folder, &name, &ext);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int n = 0;
  // The number comes from the extension: ".12" gives 12. An extension that does not start with
  // digits leaves 0.
  std::sscanf(ext.c_str(), ".%d", &n);
  const std::string work_apt = MakePath(drive.c_str(), folder.c_str(), name.c_str(), ".A999");
  const std::string work_program = MakePath(drive.c_str(), folder.c_str(), name.c_str(), ".P999");
  // An empty apt asks for the default name, which is handed back in the buffer: toolpath number 7
  // gives .A07. A name that does not fit together with its NUL is refused rather than cut. A name
  // given by the caller is used as it is.
  if (!*apt) {
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, ".A%02d", n);
    const std::string filled = MakePath(drive.c_str(), folder.c_str(), name.c_str(), wanted);
    if (filled.size() >= size) return 0;
    std::memcpy(apt, filled.c_str(), filled.size() + 1);
  }
  ConversionGuard guard;
  // The technology of the current detail, read now: a value the file
  // holds that cannot be read refuses the conversion below.
  ModeStgRead();
  use_toolpath_technology() = 1;
  // The composition's own list is emptied here and comes back through the guard; the converted
  // program holds just the operation added below.
  ClearOperations();
  int kind = 0, tool = 0, moves = 0, cycle = 0;
  double h1 = 0, h2 = 0, t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
  Toolpath_params(toolpath, &kind, &h1, &h2, &t1, &t2, &t3, &t6, &t7, &tool, &moves, &time, &cycle, 1);
  std::string comment;
  if (!GetToolpathComment(toolpath, &comment)) return 0;
  comment.resize(std::min<size_t>(comment.size(), 99));
  OperationFromToolpath(toolpath, kind, n, h1, h2, tool, 0, comment);
  program().title = std::to_string(n) + " " + comment;
  if (!TechnologyAllowsProgram()) return 0;
  // The generator reads the settings file of the program's folder: the
  // conversion's settings stand there for the call, the folder's own file
  // is put back afterwards.
  SettingsAside aside(folder_file(toolpath, "mode", ".stg"));
  // Nothing has been written so far, so the folder's settings file is still as it was found.
  if (aside.failed) return 0;
  current_detail_path() = toolpath;
  // Removes a leftover of an earlier run, so that finding the file after the generator's call
  // shows that this call made it.
  DeleteFileByName(work_apt.c_str());
  const bool written = ProgFileWrite(work_program.c_str()) == 0 && ModeStgWrite() == 0;
  const bool made = written && RunAptGenerator(work_program, composition().dialog) == 1 && exists(work_apt);
  // The work program is deleted whether or not the generator succeeded.
  DeleteFileByName(work_program.c_str());
  // The result gets its final name by a rename only once it is complete; if the generator fails,
  // an older file under that name stays as it was.
  if (!made || !move_over(work_apt, apt)) {
    DeleteFileByName(work_apt.c_str());
    return 0;
  }
  return 1;
}

const char* GetCurrentPost() {
  // The string lives in the context, so the returned pointer outlasts the call but is valid only
  // until the string changes, as the next call may do. The path is returned even when no such
  // script exists.
  std::string& path = context().current_post_path;
  PostScriptPath(&path, current_post());
  return path.c_str();
}

}  // extern "C"
