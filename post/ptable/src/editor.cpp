// The editor's main dialog and its export.
#include <string>

#include "base/entry_table.h"
#include "base/shell_state.h"
#include "editor_pages.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "ptable/ptable.h"
#include "ptable/table_post_script.h"
#include "shell/context_help.h"
#include "shell/file_dialogs.h"
#include "utils/file_utils.h"

namespace ptable {
namespace {

// Runs the editor's main dialog over the shared settings record and, when it is accepted, has the
// script written from that record. main_proc() fills the name and comment controls, opens a page
// for a page button, and takes the three texts back on OK. Pages and the read button change the
// same record directly, so what they stored stays after a cancel. The two entry functions differ
// in the dialog template and in the names they hand to the writer.
constexpr int kScriptName = 1288;
constexpr int kTemplateName = 1289;
constexpr int kComment = 1291;
constexpr int kRead = 3;
constexpr int kBrowse = 1323;
constexpr int kScriptFilter = 770;
// What the test form always writes, whatever names its fields hold.
constexpr const char* kTestScript = "test";
constexpr const char* kTestTemplate = "shape_iso";

// The buffer starts zeroed, so a control without text gives an empty string; c_str() ends the text
// at the first zero byte before it is cut.
std::string item_text(HWND dlg, int id, int chars) {
  std::string buf(4096, '\0');
  GetDlgItemTextA(dlg, id, buf.data(), static_cast<int>(buf.size()));
  return cut_to_chars(buf.c_str(), chars);
}

// "Поиск" starts from the name last taken, not from what is being typed.
void browse(HWND dlg) {
  TablePostSettings& s = table_post_settings();
  char file[260];
  std::snprintf(file, sizeof file, "%s", script_path(s.script_name).c_str());
  char title[260] = "";  // the dialog gives the chosen file's name back in it
  if (!ZorFileOpenDlg(file, title, 1, 1, kScriptFilter)) return;
  std::string name;
  // Only the bare name is kept, because script_path() puts the folder and ".pss" back around it.
  SplitPath(file, nullptr, nullptr, &name, nullptr);
  s.script_name = cut_to_chars(name, kNameChars);
  SetDlgItemTextA(dlg, kScriptName, s.script_name.c_str());
}

void read_named_script(HWND dlg) {
  TablePostSettings& s = table_post_settings();
  s.script_name = item_text(dlg, kScriptName, kNameChars);
  // The result is not looked at: after a failed read the settings still hold the former comment,
  // and that is shown again.
  TablePostReader(s.script_name.c_str());
  SetDlgItemTextA(dlg, kComment, s.comment.c_str());
}

void take_names(HWND dlg) {
  TablePostSettings& s = table_post_settings();
  s.script_name = item_text(dlg, kScriptName, kNameChars);
  s.template_name = item_text(dlg, kTemplateName, kNameChars);
  s.comment = item_text(dlg, kComment, kCommentChars);
}

INT_PTR main_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      editor_dialog_opened(dlg);
      const TablePostSettings& s = table_post_settings();
      SetDlgItemTextA(dlg, kScriptName, s.script_name.c_str());
      SetDlgItemTextA(dlg, kTemplateName, s.template_name.c_str());
      SetDlgItemTextA(dlg, kComment, s.comment.c_str());
      return TRUE;
    }
    case WM_DESTROY: editor_dialog_closing(dlg); return FALSE;
    case WM_HELP: return ShowDialogHelpCore(reinterpret_cast<const HELPINFO*>(lp));
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (const Page* page = page_of_button(id)) {
        RunPage(dlg, *page);
        return TRUE;
      }
      switch (id) {
        case kRead: read_named_script(dlg); return TRUE;
        case kBrowse: browse(dlg); return TRUE;
        case IDOK:
          // Must come before EndDialog(): the caller writes the script from the settings, not from
          // the controls.
          take_names(dlg);
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace
}  // namespace ptable

int POSTPAR_infc_new() {
  using namespace ptable;
  if (RunEditorDialog(GethWndGW(), "POST_MAIN2", main_proc, nullptr) != 1) return 0;
  const TablePostSettings& s = table_post_settings();
  return TablePostWriter(s.script_name.c_str(), s.template_name.c_str());
}

int TablePostTestForm() {
  using namespace ptable;
  // Only the main dialog comes from this library; its pages still open from ptable_resources().
  const HINSTANCE forms = plat::res::instance("zorres2d");
  if (RunEditorDialog(GethWndGW(), "POST_MAIN", main_proc, nullptr, forms) != 1) return 0;
  return TablePostWriter(kTestScript, kTestTemplate);
}

int PtableRegisterEntries() {
  ZorRegisterEntry("POSTPAR_infc_new", reinterpret_cast<void*>(POSTPAR_infc_new));
  ZorRegisterEntry("TablePostTestForm", reinterpret_cast<void*>(TablePostTestForm));
  return 1;
}
