// The model document: the header values the file carries, the model title,
// and the File-menu commands of the 3D mode (new, open, insert, save, save
// as, close, recent files, the model named at start-up, the crash save).
#include <cstring>
#include <filesystem>
#include <string>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/model_file.h"
#include "model/model_services.h"
#include "model/model_document.h"
#include "model_context.h"
#include "model/undo.h"
#include "model/views.h"
#include "platform/codepage.h"
#include "platform/file_dialog.h"
#include "platform/paths.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "base/entry_table.h"
#include "base/shell_calls.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "utils/file_utils.h"
#include "utils/param_store.h"

namespace zor::model {
namespace {

constexpr int kMsgSaveQuestion = 242;
constexpr int kMsgLossyReplace = 944;
constexpr int kErrNoFile = 110;

ModelHeader default_header() {
  ModelHeader h;
  for (auto& w : h.windows) w[0] = 0, w[1] = 120, w[2] = 0, w[3] = 120;
  h.base_plane = 0;
  h.iso[0][0] = h.iso[1][1] = h.iso[2][2] = 1.0;
  // The milling settings of a new model: step, accuracy, hatch angle,
  // allowance, a strategy value, polygon accuracy; hatch type 1; the stock
  // box sized automatically.
  const double stock_reals[6] = {1.0, 0.5, 90.0, 0.0, 0.5, 1.0};
  for (int i = 0; i < 6; ++i) h.stock_reals[i] = stock_reals[i];
  h.stock_ints[2] = 1;
  h.stock_mode = 1;
  return h;
}

}  // namespace

ModelDocument::ModelDocument() : context_(std::make_unique<ModelContext>()) {
  context_->document.header = default_header();
}
ModelDocument::~ModelDocument() = default;

ModelContext& model_context() { return active_document().context(); }

ModelHeader& model_header() { return model_context().document.header; }
void reset_model_header() { model_header() = default_header(); }

const char* model_title() { return model_context().document.title.c_str(); }
void set_model_title(const char* title) { model_context().document.title = title ? title : ""; }

}  // namespace zor::model

using namespace zor::model;

namespace {

std::string path_name(const char* path) {
  std::string name;
  SplitPath(path, nullptr, nullptr, &name, nullptr);
  return name;
}

bool is_untitled(const char* path) {
  std::string name = path_name(path);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "UNTITLED";
}

// The common file dialog for a model file; the answer goes to path.
bool model_dialog(std::string& path, bool save) {
  char buffer[zor::shell::kPathSize] = {};
  std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GethWnd();
  ofn.lpstrFilter = "Zorva-3D (*.dsw)\0*.dsw\0All files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrDefExt = "dsw";
  ofn.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY) : (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
  path = buffer;
  return true;
}

void show_caption() {
  std::string name, ext;
  SplitPath(ZorGetPath(), nullptr, nullptr, &name, &ext);
  // The title is kept in the program's code page; the caption is UTF-8.
  const std::string title = plat::cp1251_to_utf8(model_title());
  ShowModelCaption((name + ext + (title.empty() ? std::string() : " - " + title)).c_str());
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  const auto pa = std::filesystem::weakly_canonical(plat::resolve_path(a), ec);
  const auto pb = std::filesystem::weakly_canonical(plat::resolve_path(b), ec);
  return !ec && pa == pb;
}

// Whether path is the file the model was read from with losses.
bool is_lossy_file(const std::string& path) {
  return model_read_with_losses() && same_file(path, model_lossy_path());
}

// A model read with losses replaces its own file only when the user says
// so: the records that could not be read would be gone from it.
bool may_replace_lossy(const std::string& path) {
  return MessageBoxA(GethWnd(), get_message(zor_make_message_tmp(kMsgLossyReplace, path.c_str())), "Zorva-3D",
                     MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Writes the model to the model path (a model still named "UNTITLED" asks
// for a name first; a path without extension gets "dsw"). -1 cancelled.
int save_model(bool ask_name) {
  std::string path = ZorGetPath();
  if (ask_name || is_untitled(path.c_str())) {
    if (!model_dialog(path, true)) return -1;
  }
  std::string drive, folder, name, ext;
  SplitPath(path.c_str(), &drive, &folder, &name, &ext);
  if (ext.empty()) path = MakePath(drive.c_str(), folder.c_str(), name.c_str(), "dsw");
  const bool lossy_file = is_lossy_file(path);
  if (lossy_file && !may_replace_lossy(path)) return -1;
  ZorSetPath(path.c_str());
  const int ok = SaveModel3D(path.c_str());
  if (ok == 1 && lossy_file) forget_model_losses_mark();
  if (ok == 1) SetModelChanged(0);
  zor::base::push_last_file_menu(path.c_str());
  show_caption();
  return ok;
}

// The save question before the model is replaced: 1 go on, else the
// command's result (-1 cancelled, 0 a cancelled or failed save).
int ask_to_save() {
  if (!GetModelChanged()) return 1;
  const int answer = MessageBoxA(GethWnd(), get_message(kMsgSaveQuestion), "Zorva-3D", MB_YESNOCANCEL);
  if (answer == IDCANCEL) return -1;
  if (answer != IDYES) return 1;
  const int saved = save_model(false);
  return saved == 1 ? 1 : (saved < 0 ? 0 : saved);
}

void empty_model() {
  ClearModel();
  forget_model_read_losses();
  ZPRM_reset();
  reset_model_header();
  CreateBasePlanes();
  set_model_title("");
  SetModelChanged(0);
}

// A model that could not be read leaves an empty untitled model in its
// folder: kept under the file's name, the next Save would overwrite the
// user's file with nothing.
void drop_unread_model(const char* path) {
  std::string drive, folder;
  SplitPath(path, &drive, &folder, nullptr, nullptr);
  ZorSetPath(MakePath(drive.c_str(), folder.c_str(), "UNTITLED", "DSW").c_str());
  empty_model();
  ShowModelCaption("UNTITLED");
}

// An opened model is shown whole in the view its file names, whatever
// window the file kept for it (one of another screen, say).
void fit_opened_model() { AutoScale(); }

int open_path(const char* path) {
  ZorSetPath(path);
  empty_model();
  if (FileExists(path) && !LoadModel3D(path, 0)) {
    drop_unread_model(path);
    return 0;
  }
  fit_opened_model();
  SetModelChanged(0);
  zor::base::push_last_file_menu(path);
  show_caption();
  return 1;
}

// The model path with another extension (empty extension: no name at all).
std::string model_path_with(const char* extension) {
  if (!extension || !*extension) return {};
  std::string drive, folder, name;
  SplitPath(ZorGetPath(), &drive, &folder, &name, nullptr);
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), extension);
}

// The exports belong to the shell (the group pick, the file dialog).
int export_selection(int kind, const char* extension) {
  auto export_entities = zor::shell::entry<int(int, const char*)>("ExportEntities");
  if (!export_entities) return zor::base::command_unavailable("ExportEntities");
  return export_entities(kind, model_path_with(extension).c_str());
}

// The STL and sketch exports of the shell, with the model's path.
int export_by_entry(const char* name, const char* extension) {
  auto export_file = zor::shell::entry<int(const char*)>(name);
  if (!export_file) return zor::base::command_unavailable(name);
  return export_file(model_path_with(extension).c_str());
}

}  // namespace

extern "C" {

// The three base planes of a new model.
void CreateBasePlanes() {
  struct Base {
    const char* name;
    double x[3], y[3];
  };
  static const Base planes[] = {
      {"XY", {1, 0, 0}, {0, 1, 0}}, {"XZ", {1, 0, 0}, {0, 0, 1}}, {"YZ", {0, 1, 0}, {0, 0, 1}}};
  const double origin[3] = {0, 0, 0};
  for (const Base& b : planes) {
    Obj3D* p = Obj3D_CreatePlane();
    if (!p) return;
    Obj3D_SetPlaneFrame(p, origin, b.x, b.y);
    std::strncpy(PlaneOf(p)->name, b.name, sizeof PlaneOf(p)->name - 1);
    Obj3D_Commit(p);
  }
  SetModelChanged(0);
}

void ShowDocumentCaption() { show_caption(); }

void ShowModelCaption(const char* text) {
  if (HWND w = GethWnd()) SetWindowTextA(w, text ? text : "");
}

int M3D_File(int sub_code) {
  switch (sub_code) {
    case 1: {
      if (int r = ask_to_save(); r != 1) return r;
      std::string drive, folder;
      SplitPath(ZorGetPath(), &drive, &folder, nullptr, nullptr);
      ZorSetPath(MakePath(drive.c_str(), folder.c_str(), "UNTITLED", "DSW").c_str());
      empty_model();
      ShowModelCaption("UNTITLED");
      return 1;
    }
    case 2: {
      if (int r = ask_to_save(); r != 1) return r;
      std::string path = ZorGetPath();
      if (!model_dialog(path, false)) return 0;
      return open_path(path.c_str());
    }
    case 3: {
      std::string path = ZorGetPath();
      if (!model_dialog(path, false)) return 0;
      return LoadModel3D(path.c_str(), 1);
    }
    case 4:
    case 5: {
      const int r = save_model(sub_code == 4);
      return r < 0 ? 0 : r;
    }
    case 9: {
      if (GetModelChanged()) {
        const int answer = MessageBoxA(GethWnd(), get_message(kMsgSaveQuestion), "Zorva-3D", MB_YESNOCANCEL);
        if (answer == IDCANCEL) return -1;
        if (answer == IDYES) {
          const int r = save_model(false);
          if (r != 1) return r < 0 ? 0 : r;
        }
      }
      if (HWND w = GethWnd()) PostMessageA(w, WM_CLOSE, 0, 0);
      return 1;
    }
    case 12: {
      // The title's dialog belongs to the shell.
      auto edit = zor::shell::entry<int()>("EditModelTitle");
      if (!edit) return zor::base::command_unavailable("EditModelTitle");
      const int r = edit();
      if (r == 1) show_caption();
      return r;
    }
    case 6:
      return export_selection(1, "igs");
    case 7:
      return export_selection(2, "dxf");
    case 8:
      return export_selection(3, "dxf");
    case 10:
      return export_selection(7, "stp");
    case 11:
      return export_selection(4, "txt");
    case 13:
      return export_selection(8, nullptr);
    case 14:
      return export_by_entry("ExportStl", "stl");
    case 15:
      return export_by_entry("ExportSketchWmf", "wmf");
      return zor::base::command_unavailable("M3D_File");
    default:
      return 0;
  }
}

int SaveChangedModel() {
  const int r = ask_to_save();
  return r == 1 ? 1 : 0;
}

int ConfirmCloseDocument() { return SaveChangedModel(); }

int OpenRecentModel(const char* path) {
  if (!path || !FileExists(path)) {
    zor_error_message(kErrNoFile, path ? path : "");
    return 0;
  }
  if (ask_to_save() != 1) return 0;
  return open_path(path);
}

int OpenStartupModel(int) {
  const std::string path = ZorGetPath();
  const bool exists = !path.empty() && FileExists(path.c_str());
  // A model named on the command line that is not there is said so (no
  // name at all is the untitled model); the empty model keeps the name, so
  // that Save makes that file.
  if (!path.empty() && !exists && !is_untitled(path.c_str())) zor_error_message(kErrNoFile, path.c_str());
  if (exists && !LoadModel3D(path.c_str(), 0)) {
    drop_unread_model(path.c_str());
    return 1;
  }
  if (exists) fit_opened_model();
  SetModelChanged(0);
  if (exists) zor::base::push_last_file_menu(path.c_str());
  show_caption();
  return 1;
}

int SaveModelAfterCrash() {
  std::string drive, folder;
  SplitPath(ZorGetPath(), &drive, &folder, nullptr, nullptr);
  std::string path = MakePath(drive.c_str(), folder.c_str(), "Saved", "dsw");
  if (!model_dialog(path, true)) return 0;
  std::string name, ext;
  SplitPath(path.c_str(), &drive, &folder, &name, &ext);
  if (ext.empty()) path = MakePath(drive.c_str(), folder.c_str(), name.c_str(), "dsw");
  ZorSetPath(path.c_str());
  return SaveModel3D(path.c_str());
}

}  // extern "C"
