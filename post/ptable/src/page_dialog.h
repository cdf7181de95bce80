#pragma once
// How every dialog of the editor works. A page describes its fields (texts,
// numbers with their ranges, check boxes with the values they stand for)
// and its radio groups over the settings record. Opening fills the
// controls; a click on a radio button stores the choice at once (it stays
// in force when the page is then cancelled); "Ввод" reads the fields in
// their order into a copy and, when every one is acceptable, takes the copy
// over; a refused field keeps the page open with the focus on it.
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "ptable/table_post_settings.h"

namespace ptable {

enum class PageFieldKind { Text, Int, Real, Check };

struct PageField {
  int id = 0;
  PageFieldKind kind = PageFieldKind::Text;
  std::function<std::string&(TablePostSettings&)> text;
  int chars = 0;
  std::function<int&(TablePostSettings&)> whole;  // Int, Check
  std::function<double&(TablePostSettings&)> real;
  double min = 0, max = 0;
  int on = 1, off = 0;  // Check: the values of the checked and the clear box
  // Check boxes stored at once (not only by "Ввод"), because other
  // controls' states follow them.
  bool at_once = false;
};

using S = TablePostSettings;
PageField text_field(int id, std::string S::*m, int chars);
PageField text_field(int id, std::function<std::string&(S&)> m, int chars);
PageField int_field(int id, int S::*m, int min, int max);
PageField real_field(int id, double S::*m, double min, double max);
PageField check_field(int id, int S::*m, int on = 1, int off = 0);
PageField check_field(int id, std::function<int&(S&)> m, int on = 1, int off = 0);
PageField at_once(PageField f);

struct PageRadio {
  std::vector<int> ids;
  std::vector<int> values;  // the value each button stands for
  std::function<int&(TablePostSettings&)> value;
};
PageRadio radio(std::vector<int> ids, std::vector<int> values, int S::*m);
PageRadio radio(std::vector<int> ids, std::vector<int> values, std::function<int&(S&)> m);

struct Page {
  const char* name = "";
  // Numbers first in the order they are checked, then the rest.
  std::vector<PageField> fields;
  std::vector<PageRadio> groups;
  // Enables and disables controls by the settings.
  std::function<void(HWND, const TablePostSettings&)> enable;
  // Radio clicks also store the at-once check boxes (else every command).
  bool at_once_on_radio_only = false;
};

// Runs the page modally over owner; 1 accepted, 0 cancelled or not shown.
int RunPage(HWND owner, const Page& page);

// The template library of the editor.
HINSTANCE ptable_resources();
// Runs dialog name of the editor's templates (remembering its place);
// resources names another template library (the test form's).
INT_PTR RunEditorDialog(HWND owner, const char* name, DLGPROC proc, void* context,
                        HINSTANCE resources = nullptr);
// Called by every editor dialog's procedure on WM_INITDIALOG and
// WM_DESTROY: the context handed to RunEditorDialog and the dialog's place.
void* editor_dialog_opened(HWND dlg);
void editor_dialog_closing(HWND dlg);

// Shows reals with enough digits to read them back unchanged.
void show_real(HWND dlg, int id, double v);

}  // namespace ptable
