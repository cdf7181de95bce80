// Saving a design as a .rcc script, reading one back into a new design,
// and compiling scripts into .rrc dialog files with the dialog compiler.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "designer.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "rcc_script.h"

namespace dlgbuild {
namespace {

namespace fs = std::filesystem;

// Label and pattern each end in a zero; the literal's own terminator supplies the extra zero that
// closes the list.
constexpr char kFilter[] = "Файлы ресурсов *.rcc\0*.rcc\0";

void error_box(HWND owner, const char* text, UINT icon = MB_ICONHAND, const char* caption = "Ошибка") {
  MessageBoxA(owner, text, caption, MB_OK | icon);
}

// The file the user chooses in an open or save dialog; empty when the
// choice is cancelled.
std::string choose_file(HWND owner, bool save, const char* title, const char* filter) {
  // The dialog takes the buffer's content as the proposed name, so it must start as an empty
  // string. A path too long for it makes the call fail, which looks like a cancel to the caller.
  char path[1024] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrTitle = title;
  ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return {};
  return path;
}

// A dialog script the user chooses, with ".rcc" appended when the name has no extension.
std::string choose_script(bool save, const char* title) {
  std::string chosen = choose_file(designer().main, save, title, kFilter);
  // "menu" becomes "menu.rcc", "menu.txt" stays. The test for empty keeps a cancelled choice from
  // turning into the name ".rcc".
  if (!chosen.empty() && fs::path(chosen).extension().empty()) chosen += ".rcc";
  return chosen;
}

// Expects bare line feeds: "a\nb" becomes "a\r\nb", but a text that already has carriage returns
// would get a second one on each line.
std::string with_crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// The design of a script replaces the new, empty one: the surface takes
// its caption, client size and number; the controls get their windows.
void LoadResourceScript(std::string_view text) {
  const RccDialogDescription s = ReadResourceScript(text);
  Designer& d = designer();
  fill_design(s, d.design, d.state);
  SetWindowTextA(d.surface, d.design.caption.c_str());
  RECT outer, client;
  GetWindowRect(d.surface, &outer);
  GetClientRect(d.surface, &client);
  // SetWindowPos wants the outer size, so the frame is added to the client size asked for. With an
  // outer width of 610 and a client width of 594 the frame takes 16, and a script width of 300
  // needs 316.
  SetWindowPos(d.surface, nullptr, 0, 0, s.header.width + (outer.right - outer.left) - client.right,
               s.header.height + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  // Stored here too, because keep_surface_on_grid, run by the resize, returns without storing
  // anything when the client area already lies on the grid.
  d.design.client_width = snap(s.header.width, d.state.grid);
  d.design.client_height = snap(s.header.height, d.state.grid);
  SetWindowLongPtrA(d.surface, GWLP_ID, s.header.number);
  // Runs by reference, so that each new window handle lands in the design itself, where control_of
  // looks for it.
  for (auto& list : d.design.lists)
    for (DesignControl& c : list) create_control_window(c);
}

namespace {

// ---- Compile dialog -----------------------------------------------------------

constexpr int kScriptField = 1008, kOutputField = 1009, kCompilerField = 1011;

std::string field(HWND dlg, int id) {
  char buf[1024] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// A cancelled choice leaves the field as it was.
void browse(HWND dlg, int target, bool save, const char* title, const char* filter) {
  const std::string path = choose_file(dlg, save, title, filter);
  if (!path.empty()) SetDlgItemTextA(dlg, target, path.c_str());
}

// Checks the fields and takes them over into the designer; after a refusal the earlier values
// remain and the dialog stays open.
bool accept_compile_fields(HWND dlg) {
  Designer& d = designer();
  const std::string script = field(dlg, kScriptField), output = field(dlg, kOutputField), compiler = field(dlg, kCompilerField);
  if (script.empty() || output.empty() || compiler.empty()) {
    error_box(dlg, "Bce поля должны быть заполнены!", MB_ICONEXCLAMATION, "Внимание:");
    return false;
  }
  fs::path out = plat::resolve_path(output);
  // Whatever extension was typed is replaced: "a.obj" becomes "a.rrc". The field is updated below
  // to show the path really used.
  out.replace_extension("rrc");
  // Created empty; an existing one is left as it is.
  if (!fs::exists(out)) plat::replace_file(out, [](std::FILE*) { return true; });
  d.compile_script = script;
  d.compile_output = out.string();
  d.compile_compiler = compiler;
  SetDlgItemTextA(dlg, kOutputField, d.compile_output.c_str());
  return true;
}

INT_PTR compile_proc(HWND dlg, UINT m, WPARAM w, LPARAM) {
  Designer& d = designer();
  if (m == WM_INITDIALOG) {
    // Until a compiler has been chosen, the one in the program's own folder is proposed; later
    // openings show the last accepted path.
    if (d.compile_compiler.empty()) d.compile_compiler = (plat::program_folder() / "rcc2rrc").string();
    SetDlgItemTextA(dlg, kScriptField, d.compile_script.c_str());
    SetDlgItemTextA(dlg, kOutputField, d.compile_output.c_str());
    SetDlgItemTextA(dlg, kCompilerField, d.compile_compiler.c_str());
    return TRUE;
  }
  if (m != WM_COMMAND) return FALSE;
  static const char kRcc[] = "Файлы ресурсов *.rcc\0*.rcc\0";
  static const char kRrc[] = "Объектные файлы *.rrc\0*.rrc\0";
  static const char kExe[] = "Исполняемые файлы *.exe\0*.exe\0";
  switch (LOWORD(w)) {
    case 1010: browse(dlg, kScriptField, false, "Открытие файла ресурсов", kRcc); return TRUE;
    case 1012: browse(dlg, kOutputField, true, "Сохранение объектного файла", kRrc); return TRUE;
    case 1013: browse(dlg, kCompilerField, false, "Путь до компиллятора", kExe); return TRUE;
    case IDOK:
      if (accept_compile_fields(dlg)) EndDialog(dlg, IDOK);
      return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

// Keeps a path with spaces together as one argument of the command line.
std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// Starts the compiler on the dialog's paths; it runs on its own.
void start_compiler() {
  Designer& d = designer();
  const fs::path compiler = plat::resolve_path(d.compile_compiler);
  // With no separate program name given, CreateProcessA takes the first quoted part as the
  // program. The output path was already resolved by accept_compile_fields.
  std::string command = in_quotes(compiler.string()) + " " + in_quotes(plat::resolve_path(d.compile_script).string()) + " " +
                        in_quotes(d.compile_output);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    d.compiler = pi;
    return;
  }
  // CreateProcessA adds ".exe" to a name without an extension, so both spellings are looked for
  // before the message says that the file is missing.
  const bool exists = fs::exists(compiler) || fs::exists(compiler.string() + ".exe");
  error_box(d.main, exists ? "Неверный формат Компиллятора!" : "Указанный файл не найден");
}

}  // namespace

void save_design() {
  Designer& d = designer();
  const std::string path = choose_script(true, "Создание файла ресурсов");
  if (path.empty()) return;
  d.design.file = path;
  // Deleted controls leave the lists here, before the script is written. This moves the remaining
  // entries, so pointers from control_of must not be held across a save.
  for (auto& list : d.design.lists) std::erase_if(list, [](const DesignControl& c) { return c.window == nullptr; });
  const std::string text = with_crlf(WriteResourceScript(d.design));
  const bool written = plat::replace_file(plat::resolve_path(path), [&](std::FILE* f) {
    // A short write counts as a failure and leads to the message below.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
  if (!written) error_box(d.main, "Невозможно создать файл");
}

void open_design() {
  // The script is loaded into a fresh surface with empty lists. Since this comes before the choice
  // of file, a cancel or an unreadable file leaves a new, empty design.
  new_design_surface();
  const std::string path = choose_script(false, "Открытие файла ресурсов");
  if (path.empty()) return;
  std::ifstream in(plat::resolve_path(path), std::ios::binary);
  if (!in) {
    error_box(designer().main, "Невозможно открыть файл!");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  LoadResourceScript(text.str());
}

void CompileResourceScript(bool save_first) {
  Designer& d = designer();
  if (save_first) {
    save_design();
    d.compile_script = d.design.file;
    // The name is empty only while the design has not been saved. After an earlier save, a
    // cancelled one keeps that name and the compile dialog opens with it.
    if (d.compile_script.empty()) return;
  }
  if (DialogBoxParamA(plat::res::instance("dlgbuild"), "165", d.main, compile_proc, 0) != IDOK) return;
  start_compiler();
}

}  // namespace dlgbuild
