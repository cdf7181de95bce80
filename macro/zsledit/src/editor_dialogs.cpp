// The editor's dialogs: find, replace, go to line, tabs, about, and the
// context help.
#include <cstdlib>
#include <cstring>

#include "editor.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/ui_driver.h"
#include "platform/window.h"
#include "utils/text_buffer.h"

namespace zsledit {
namespace {

using namespace utils::edit_msg;

constexpr int kFindText = 222, kReplaceText = 231, kWholeWord = 232, kMatchCase = 233, kUp = 234, kDown = 235;
constexpr int kRegex = 238, kReplace = 236, kReplaceAll = 237;

// The buffer has one byte more than the limit because GetDlgItemTextA counts the terminator: the
// default 1024 gives 1025 bytes. Longer text is cut, and the result is shortened to the characters
// before the terminator.
std::string item_text(HWND dlg, int id, int limit = 1024) {
  std::string buf(size_t(limit) + 1, '\0');
  GetDlgItemTextA(dlg, id, buf.data(), limit + 1);
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// Serves both the find and the replace template. Searching or replacing leaves the dialog open,
// and only IDCANCEL ends it. The texts and options go into the shared Editor, so they fill the
// next dialog and let command 211 repeat the search without one.
INT_PTR find_proc(HWND dlg, UINT m, WPARAM w, LPARAM) {
  Editor& e = editor();
  SearchState& s = e.search;
  if (m == WM_INITDIALOG) {
    SetDlgItemTextA(dlg, kFindText, s.find_text.c_str());
    CheckDlgButton(dlg, s.up ? kUp : kDown, BST_CHECKED);
    CheckDlgButton(dlg, kRegex, s.regex);
    CheckDlgButton(dlg, kWholeWord, s.whole_word);
    CheckDlgButton(dlg, kMatchCase, s.match_case);
    SetDlgItemTextA(dlg, kReplaceText, e.replace_text.c_str());
    return TRUE;
  }
  if (m != WM_COMMAND) return FALSE;
  switch (LOWORD(w)) {
    case IDOK:
      s.find_text = item_text(dlg, kFindText);
      s.up = checked(dlg, kUp);
      s.whole_word = checked(dlg, kWholeWord);
      s.match_case = checked(dlg, kMatchCase);
      s.regex = checked(dlg, kRegex);
      if (!s.find_text.empty()) FindNext(e.sci, s);
      return TRUE;
    case kReplace:
      s.find_text = item_text(dlg, kFindText);
      e.replace_text = item_text(dlg, kReplaceText);
      // Acts only while a match from an earlier FindNext is marked as found, so without one the
      // document stays as it is.
      Replace(e.sci, s, e.replace_text);
      return TRUE;
    case kReplaceAll:
      s.find_text = item_text(dlg, kFindText);
      e.replace_text = item_text(dlg, kReplaceText);
      ReplaceAll(e.sci, s, e.replace_text);
      return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

INT_PTR go_line_proc(HWND dlg, UINT m, WPARAM w, LPARAM) {
  Editor& e = editor();
  if (m == WM_INITDIALOG) {
    SetDlgItemInt(dlg, 225, UINT(e.sci(kLineFromPosition, WPARAM(e.sci(kGetCurrentPos))) + 1), FALSE);
    SetDlgItemInt(dlg, 226, UINT(e.sci(kEmGetLineCount)), FALSE);
    return TRUE;
  }
  if (m != WM_COMMAND) return FALSE;
  // atoi turns empty or non-numeric text into 0, and that 0 goes to GoToLine like any other
  // number. The dialog then closes whatever the outcome.
  if (LOWORD(w) == IDOK) GoToLine(e.sci, std::atoi(item_text(dlg, 220, 32).c_str()));
  if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
    EndDialog(dlg, LOWORD(w));
    return TRUE;
  }
  return FALSE;
}

// Works on e.tabs, where direction 1 belongs to button 1012 and 0 to button 1011. Nothing is
// stored before 1008 is pressed, so leaving by 1010 or IDCANCEL keeps the earlier options.
INT_PTR tab_proc(HWND dlg, UINT m, WPARAM w, LPARAM) {
  Editor& e = editor();
  if (m == WM_INITDIALOG) {
    CheckDlgButton(dlg, e.tabs.direction == 1 ? 1012 : 1011, BST_CHECKED);
    SetDlgItemInt(dlg, 1009, UINT(e.tabs.width), TRUE);
    CheckDlgButton(dlg, 1014, e.tabs.whole_text);
    return TRUE;
  }
  if (m != WM_COMMAND) return FALSE;
  switch (LOWORD(w)) {
    case 1011:
    case 1012:  // one of the two
      CheckDlgButton(dlg, LOWORD(w), BST_CHECKED);
      // Unchecking the partner by hand keeps exactly one checked, which matters because 1008 looks
      // at 1012 alone to choose the direction.
      CheckDlgButton(dlg, LOWORD(w) == 1011 ? 1012 : 1011, BST_UNCHECKED);
      return TRUE;
    case 1008:
      e.tabs.direction = checked(dlg, 1012) ? 1 : 0;
      e.tabs.whole_text = checked(dlg, 1014);
      e.tabs.width = int(GetDlgItemInt(dlg, 1009, nullptr, TRUE));
      // The field is read as signed, so -3 arrives as -3 and not as a huge width. It becomes 4
      // here, and so does the 0 that GetDlgItemInt gives for text it can't read.
      if (e.tabs.width < 1) e.tabs.width = 4;
      ConvertTabs(e.sci, e.tabs);
      EndDialog(dlg, 1008);
      return TRUE;
    case 1010:
    case IDCANCEL: EndDialog(dlg, LOWORD(w)); return TRUE;
    default: return FALSE;
  }
}

INT_PTR about_proc(HWND dlg, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(w));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void find_dialog(bool replace) {
  DialogBoxParamA(editor().resources, replace ? "ReplaceDialog" : "FindDialog", editor().main, find_proc, 0);
}
void go_to_line_dialog() { DialogBoxParamA(editor().resources, "GOLINE", editor().main, go_line_proc, 0); }
void tab_dialog() { DialogBoxParamA(editor().resources, "TABDIALOG", editor().main, tab_proc, 0); }
void about_dialog() { DialogBoxParamA(editor().resources, "AboutBox", editor().main, about_proc, 0); }

void context_help() {
  Editor& e = editor();
  const std::string word = ContextWord(e.sci);
  const long caret = e.sci(kGetCurrentPos);
  // Either sign is enough: the style at the caret, of which only the low five bits are compared,
  // or the word being in the loaded list. A word in the list therefore still gets the API help
  // when its style says otherwise.
  const bool api_word = (e.sci(kGetStyleAt, WPARAM(caret)) & 31) == kBuiltin || e.api.find(word, true);
  const std::string file = api_word ? e.help_path : (plat::program_folder() / "zsl.chm").string();
  // There is no help viewer: the request is recorded for whoever looks.
  plat::ui::record({plat::ui::ShownKind::Help, file, word, {}});
}

}  // namespace zsledit
