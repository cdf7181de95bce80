// The file commands of the detail.
#include "lib2d/file_commands2d.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lib2d/context2d.h"
#include "lib2d/detail_file.h"
#include "lib2d/numbering2d.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/levels.h"
#include "shell/file_dialogs.h"
#include "shell/iges_options.h"
#include "shell/import_command.h"
#include "shell/main_menu.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kSaving = 129;
constexpr int kSaveQuestion = 242;
constexpr int kDetailFiles = 757;
constexpr int kAllFiles = 750;
constexpr int kPickPrompt = 471;
constexpr int kAllKinds = 223;
constexpr int kCannotRead = 101;
constexpr int kFileGone = 110;
constexpr int kPathSize2D = 260;

enum ImportKind2D { kImportEps, kImportMil, kImportDxf, kImportIges };

struct FileState2D {
  std::string import_paths[4];  // by ImportKind2D
};
FileState2D& state() {
  return session_context2d().parts.get<FileState2D>();
}

namespace fs = std::filesystem;

std::string name_part(const std::string& path) { return fs::path(path).stem().string(); }
bool untitled() { return name_part(DetailPath2D()) == "unknown"; }
bool alone() { return IsMode2D() == 2; }

std::string with_det_extension(const std::string& path) {
  return fs::path(path).replace_extension(".det").string();
}

void free_mill_core_contours() { zor::shell::call_if_registered("FreeMillCoreContours"); }

// Caption, model path and the top of the recent-file menu of the 2D-only
// mode.
void show_as_current(bool recent) {
  if (!alone()) return;
  const std::string& path = DetailPath2D();
  if (recent) PushLastFileMenu(path.c_str());
  DoZorvaCaption(path.c_str(), settings2d().header_name.c_str());
  ZorSetPath(path.c_str());
}

// A dialog's path buffer filled with the text, cut to its size.
void fill_path(char (&buf)[kPathSize2D], const std::string& text) {
  std::strncpy(buf, text.c_str(), kPathSize2D - 1);
  buf[kPathSize2D - 1] = 0;
}

// The save dialog over buf; true when a file was chosen.
bool ask_save_path(char (&buf)[kPathSize2D], int filters) {
  fill_path(buf, DetailPath2D());
  const int r = filters == 2 ? file_save_dialog2d(buf, nullptr, 2, kDetailFiles, kAllFiles)
                             : file_save_dialog2d(buf, nullptr, 1, kDetailFiles);
  return r >= 1;
}

// Frees the journal and the deleted objects and writes the detail; true
// when written.
bool save_steps(const std::string& path) {
  message2d(kSaving);
  Undo_freeJournal();
  Detail* d = current_detail();
  purge_deleted_entities(d);
  const int r = write_detail(d, path.c_str());
  message2d(0);
  return r == 0;
}

// -1 cancelled, 1 go on.
int save_when_changed() {
  if (!detail_changed()) return 1;
  const int answer = get_alternative2d(kSaveQuestion, 0, 1, 1);
  if (answer < 0) return -1;
  if (answer == 0) return 1;
  std::string path = DetailPath2D();
  if (untitled()) {
    char buf[kPathSize2D];
    if (!ask_save_path(buf, 2)) return -1;
    path = with_det_extension(buf);
    SetDetailPath2D(path.c_str());
  }
  return save_steps(path) ? 1 : -1;
}

void fresh_detail() {
  Undo_freeJournal();
  Detail* d = current_detail();
  delete_detail(d);
  new_detail(d);
  background_picture2d().ResetPicture();
  free_mill_core_contours();
  ForgetPreviousView2D();
}

// Reads path over the current detail; the previous detail stays when the
// file cannot be read.
bool open_path(const std::string& path) {
  Undo_freeJournal();
  ForgetPreviousView2D();
  message2d(kSaving);
  const bool read = read_detail(current_detail(), path.c_str(), 0) != nullptr;
  message2d(0);
  if (!read) {
    error_message2d(kCannotRead, path.c_str());
    return false;
  }
  free_mill_core_contours();
  SetDetailPath2D(path.c_str());
  // An opened drawing is shown whole, whatever window its file kept.
  AutoScale2D();
  return true;
}

// Saves under path, which then names the detail; 1 saved.
int save_as_current(const std::string& path) {
  if (!save_steps(path)) return 0;
  SetDetailPath2D(path.c_str());
  show_as_current(true);
  set_detail_changed(0);
  return 1;
}

// The kind's remembered import path (the detail path until a file of the
// kind was imported) with the extension, in the dialog's buffer.
std::string& remembered_path(int kind, char (&buf)[kPathSize2D], const char* extension) {
  std::string& remembered = state().import_paths[kind];
  if (remembered.size() < 2) remembered = DetailPath2D();
  fill_path(buf, fs::path(remembered).replace_extension(extension).string());
  return remembered;
}

std::string full_path(const char* path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  return ec ? std::string(path) : full.string();
}

int import_with(int kind, const char* extension, int title, const char* importer) {
  // An importer this system does not have is said before the file is asked.
  auto read = zor::shell::entry<int(const char*)>(importer);
  if (!read) return zor::shell::command_unavailable(importer);
  char buf[kPathSize2D];
  std::string& remembered = remembered_path(kind, buf, extension);
  const int r = file_open_dialog2d(buf, nullptr, 1, 1, title);
  if (r < 1) return r;
  const int result = read(buf);
  remembered = full_path(buf);
  RedrawDetail();
  return result;
}

// Reads a .det file into the current detail beside what it holds; the
// detail's levels, name and creation date stay (the file's header would
// rename it). True when read.
bool merge_detail_file(const char* path) {
  message2d(kSaving);
  const std::string name = settings2d().header_name;
  const std::string created = detail_creation_date();
  set_keep_levels(1);
  const bool read = read_detail(current_detail(), path, 1) != nullptr;
  set_keep_levels(0);
  settings2d().header_name = name;
  set_detail_creation_date(created.c_str());
  message2d(0);
  return read;
}

}  // namespace

void reset_file_commands2d() { state() = FileState2D{}; }

extern "C" {

int FileNew2D() {
  if (save_when_changed() < 0) return 0;
  fresh_detail();
  const fs::path folder = fs::path(DetailPath2D()).parent_path();
  SetDetailPath2D((folder / "unknown.det").string().c_str());
  settings2d().header_name = "unknown";
  std::strncpy(current_detail()->name, "unknown", sizeof current_detail()->name);
  RedrawDetail();
  if (alone()) {
    DoZorvaCaption("unknown", "unknown");
    ZorSetPath(DetailPath2D().c_str());
  }
  set_detail_changed(0);
  return 1;
}

int FileOpen2D() {
  if (save_when_changed() < 0) return 0;
  char buf[kPathSize2D];
  fill_path(buf, DetailPath2D());
  char title[kPathSize2D];
  fill_path(title, name_part(DetailPath2D()));
  if (FileOpenDlg_DET(buf, title, 0) < 1) return 0;
  std::error_code ec;
  fs::path full = fs::absolute(buf, ec);
  const std::string path = with_det_extension(ec ? std::string(buf) : full.string());
  if (alone()) InitLevel();
  if (!open_path(path)) return 0;
  show_as_current(true);
  RedrawDetail();
  set_detail_changed(0);
  return 1;
}

int FileInsert2D() {
  Detail* d = current_detail();
  RenumberDetailEntities(d, 0);
  reset_lookup_cursors();
  char buf[kPathSize2D];
  fill_path(buf, (fs::path(DetailPath2D()).parent_path() / "*.det").string());
  if (FileOpenDlg_DET(buf, nullptr, 1) < 1) return 0;
  const bool read = merge_detail_file(buf);
  if (!read) error_message2d(kCannotRead, buf);
  RedrawDetail();
  return read ? 1 : 0;
}

int FileSave2D() {
  std::string path = DetailPath2D();
  if (untitled()) {
    char buf[kPathSize2D];
    if (!ask_save_path(buf, 1)) return 0;
    path = with_det_extension(buf);
  }
  return save_as_current(path);
}

int FileSaveAs2D() {
  char buf[kPathSize2D];
  if (!ask_save_path(buf, 2)) return 0;
  return save_as_current(with_det_extension(buf));
}

// Every round adds its picks to those of the earlier rounds, and the file
// is written whole each time with all of them.
int FileSavePicked2D() {
  char buf[kPathSize2D] = ".det";
  if (file_save_dialog2d(buf, nullptr, 1, kDetailFiles) < 1) return 0;
  const std::string path = with_det_extension(buf);
  Detail* d = current_detail();
  RenumberDetailEntities(d, 0);
  std::vector<std::pair<int32_t, void*>> picked;
  auto mark_all = [&](int32_t state) {
    for (const auto& [kind, object] : picked)
      if (int32_t* s = object_fields2d(kind, object).selected) *s = state;
  };
  int written = 0;
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kPickPrompt, kAllKinds, &list) < 1) break;
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->object) picked.emplace_back(n->ref->kind, n->ref->object);
    mark_all(1);
    message2d(kSaving);
    written = write_detail_selection(d, path.c_str()) == 0 ? 1 : 0;
    message2d(0);
    FreeSelection2D(&list);
    mark_all(0);
  }
  return written;
}

int ImportEps2D() { return import_with(kImportEps, ".eps", 759, "ImportEpsOutlines"); }
int ImportMil2D() { return import_with(kImportMil, ".mil", 764, "ReadMilFile"); }
int ImportDxf2D() { return import_with(kImportDxf, ".dxf", 753, "ReadDxfFile"); }

int IgesProgress2D(int kind, double value) { return ImportProgress(kind, value); }

// The IGES translator writes the file the user chooses in its options
// dialog as a drawing of its own (the option "-2"), which is then merged
// into the detail as an inserted file is; the drawing is removed in any
// case. The translator reports its own failures.
int ImportIges2D() {
  auto translate = zor::shell::entry<int(int, char**)>("TransIGES");
  if (!translate || !zor::shell::set_translator_handlers(IgesProgress2D))
    return zor::shell::command_unavailable("TransIGES");
  char input[kPathSize2D];
  std::string& remembered = remembered_path(kImportIges, input, ".igs");
  zor::shell::ImportTemp drawing;
  if (!drawing.make()) return 0;
  char empty[1] = {0}, as_drawing[] = "-2";
  char* vector[4 + kIgesMaxOptions] = {empty, input, drawing.path.data(), as_drawing};
  int count = 4;
  if (!DlgIGES_Params(vector, &count)) return 0;
  remembered = full_path(input);
  if (translate(count, vector) != 1) return 0;
  reset_lookup_cursors();
  const bool read = merge_detail_file(drawing.path.c_str());
  if (!read) error_message2d(kCannotRead, input);
  RedrawDetail();
  return read ? 1 : 0;
}

int ConfirmSave2D() {
  if (save_when_changed() < 0) return 0;
  set_detail_changed(0);
  Undo_freeJournal();
  delete_detail(current_detail());
  free_mill_core_contours();
  return 1;
}

int LoadLastFile2D(const char* path) {
  std::error_code ec;
  if (!path || !fs::is_regular_file(path, ec)) {
    error_message2d(kFileGone, path ? path : "");
    return 0;
  }
  if (alone()) PushLastFileMenu(DetailPath2D().c_str());
  if (save_when_changed() < 0) return 0;
  InitLevel();
  if (!open_path(path)) return 0;
  show_as_current(false);
  RedrawDetail();
  set_detail_changed(0);
  return 1;
}

// The path text of the picks of each round goes to the clipboard; the
// writer of the text and the clipboard are asked for before any pick.
int CopyPickedToClipboard2D() {
  using ToText = char*(ObjectList2D*);
  auto to_text = zor::shell::entry<ToText>("SelectionToPathText");
  auto free_text = zor::shell::entry<void()>("FreePathText");
  auto to_clipboard = zor::shell::entry<int(const char*)>("CopyTextToClipboard2D");
  if (!to_text || !free_text) return zor::shell::command_unavailable(to_text ? "FreePathText" : "SelectionToPathText");
  if (!to_clipboard) return zor::shell::command_unavailable("CopyTextToClipboard2D");
  RenumberDetailEntities(current_detail(), 0);
  int copied = 0;
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kPickPrompt, kAllKinds, &list) < 1) {
      FreeSelection2D(&list);
      return copied;
    }
    message2d(kSaving);
    if (const char* text = to_text(list)) copied = to_clipboard(text) ? 1 : copied;
    free_text();
    message2d(0);
    FreeSelection2D(&list);
  }
}

}  // extern "C"

void Zor2DRegisterFileCommands() {
  using Command = int (*)(int);
  struct Row {
    const char* name;
    Command command;
  };
  static const Row rows[] = {
      {"FileNew2D", [](int) { return FileNew2D(); }},
      {"FileOpen2D", [](int) { return FileOpen2D(); }},
      {"FileInsert2D", [](int) { return FileInsert2D(); }},
      {"FileSave2D", [](int) { return FileSave2D(); }},
      {"FileSaveAs2D", [](int) { return FileSaveAs2D(); }},
      {"FileSavePicked2D", [](int) { return FileSavePicked2D(); }},
      {"ImportIges2D", [](int) { return ImportIges2D(); }},
      {"ImportEps2D", [](int) { return ImportEps2D(); }},
      {"ImportMil2D", [](int) { return ImportMil2D(); }},
      {"ImportDxf2D", [](int) { return ImportDxf2D(); }},
      {"CopyPickedToClipboard2D", [](int) { return CopyPickedToClipboard2D(); }},
  };
  for (const Row& r : rows) ZorRegisterEntry(r.name, reinterpret_cast<void*>(r.command));
  ZorRegisterEntry("ConfirmSave2D", reinterpret_cast<void*>(&ConfirmSave2D));
  ZorRegisterEntry("LoadLastFile2D", reinterpret_cast<void*>(&LoadLastFile2D));
  ZorRegisterEntry("IgesProgress2D", reinterpret_cast<void*>(&IgesProgress2D));
}
