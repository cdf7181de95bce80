// The group editor GROUPS_EDITOR: groups made, deleted and filled on a
// copy of the groups, kept by OK (and written to groups.ini) or dropped by
// Cancel.
#include "manager.h"
#include "platform/dialog.h"
#include "platform/message_box.h"

namespace postzor {
namespace {

// kEditorGroups has the same number as the main window's kGroupChoice. The dialog handle passed
// with the id decides which control is meant.
enum EditorControl {
  kEditorGroups = 3279,
  kMembers = 3282,
  kAllScripts = 3281,
  kAddButton = 3283,
  kRemoveButton = 3284,
  kDeleteGroup = 3287,
  kNameField = 3286,
  kCreateButton = 3285,
};
// Buffers for the name are one byte larger, for the terminator; longer input is cut by
// GetDlgItemTextA.
constexpr size_t kNameLimit = 1023;

// The copy the editor works on.
ScriptCatalog& edit() { return manager().editor_copy; }

// The group choice is a combo box and the other lists are list boxes, so the message depends on
// the id. Both report no selection as a negative value, returned here as -1.
int list_selection(HWND dlg, int id) {
  const LRESULT sel = SendDlgItemMessageA(dlg, id, id == kEditorGroups ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  return sel < 0 ? -1 : static_cast<int>(sel);
}

// The bounds check lets callers use any result other than -1 directly as an index into groups.
int chosen_group(HWND dlg) {
  const int g = list_selection(dlg, kEditorGroups);
  return g >= 0 && g < static_cast<int>(edit().groups.size()) ? g : -1;
}

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// script indexes paths and comments alike, so the two must stay parallel.
std::string row_text(int script) { return FileNameOf(edit().paths[script]) + "  " + edit().comments[script]; }

// Add is enabled only for a chosen group and a selected script that is not yet in it, the same
// condition add_member tests again.
void update_add(HWND dlg) {
  const int g = chosen_group(dlg);
  const int script = list_selection(dlg, kAllScripts);
  enable(dlg, kAddButton, g >= 0 && script >= 0 && !edit().is_member(g, script));
}

// Rebuilds both lists from the copy. A row in kMembers is the position within the group and a row
// in kAllScripts is the script's index; the other functions use rows as indexes, so this order
// must be kept.
void fill_lists(HWND dlg) {
  SendDlgItemMessageA(dlg, kMembers, LB_RESETCONTENT, 0, 0);
  const int g = chosen_group(dlg);
  if (g >= 0) {
    for (int script : edit().groups[g])
      SendDlgItemMessageA(dlg, kMembers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row_text(script).c_str()));
  }
  SendDlgItemMessageA(dlg, kAllScripts, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < static_cast<int>(edit().paths.size()); ++i)
    SendDlgItemMessageA(dlg, kAllScripts, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row_text(i).c_str()));
  const bool members = g >= 0 && !edit().groups[g].empty();
  // An index of -1 clears the selection of a list box.
  SendDlgItemMessageA(dlg, kMembers, LB_SETCURSEL, members ? 0 : static_cast<WPARAM>(-1), 0);
  SendDlgItemMessageA(dlg, kAllScripts, LB_SETCURSEL, 0, 0);
  // ">>" acts on a selected member only.
  enable(dlg, kRemoveButton, members);
  // Comes last because it reads the selection just set in kAllScripts.
  update_add(dlg);
}

// Uses the same test as create_group, so the button follows what that function would accept.
void check_name(HWND dlg) {
  char text[kNameLimit + 1] = {};
  GetDlgItemTextA(dlg, kNameField, text, sizeof text);
  enable(dlg, kCreateButton, CanCreateGroup(edit().group_names, text));
}

// The group choice as at the start: the main window's group, or the first
// group when that one does not exist here (a valid selection always).
void fill_group_choice(HWND dlg) {
  SendDlgItemMessageA(dlg, kEditorGroups, CB_RESETCONTENT, 0, 0);
  for (const auto& name : edit().group_names)
    SendDlgItemMessageA(dlg, kEditorGroups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  const bool any = !edit().group_names.empty();
  // Only a coarse switch for having groups at all. Both callers run fill_lists next, which sets
  // Add and Remove by the actual selection.
  for (int id : {kDeleteGroup, kAddButton, kRemoveButton, kEditorGroups}) enable(dlg, id, any);
  if (!any) return;
  const LRESULT main_group = SendDlgItemMessageA(manager().dialog, kGroupChoice, CB_GETCURSEL, 0, 0);
  // Entry 0 of the main window stands for all groups, so its positions are one higher than the
  // indexes here: position 3 is group 2. Position 0 and no selection both give group 0.
  int g = main_group > 0 ? static_cast<int>(main_group) - 1 : 0;
  if (g >= static_cast<int>(edit().group_names.size())) g = 0;
  SendDlgItemMessageA(dlg, kEditorGroups, CB_SETCURSEL, static_cast<WPARAM>(g), 0);
}

void add_member(HWND dlg) {
  const int g = chosen_group(dlg);
  const int script = list_selection(dlg, kAllScripts);
  if (g < 0 || script < 0 || edit().is_member(g, script)) return;
  edit().add_member(g, script);
  // fill_lists puts both selections back to their defaults, so the wanted rows are selected after
  // it, using the script index saved above.
  fill_lists(dlg);
  const int count = static_cast<int>(edit().groups[g].size());
  SendDlgItemMessageA(dlg, kMembers, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  // Moves on to the next script so that repeated presses add one after another. With 5 scripts,
  // adding script 1 selects 2; adding script 4 stays there with Add disabled, as it is now a
  // member.
  if (script + 1 < static_cast<int>(edit().paths.size())) {
    SendDlgItemMessageA(dlg, kAllScripts, LB_SETCURSEL, static_cast<WPARAM>(script + 1), 0);
    update_add(dlg);
  } else {
    SendDlgItemMessageA(dlg, kAllScripts, LB_SETCURSEL, static_cast<WPARAM>(script), 0);
    enable(dlg, kAddButton, false);
  }
  enable(dlg, kRemoveButton, true);
}

// Removes the entry from the copy and the same row from the list, keeping the two in step without
// a refill, which would lose the selection in kAllScripts.
void remove_member(HWND dlg) {
  const int g = chosen_group(dlg);
  const int row = list_selection(dlg, kMembers);
  if (g < 0 || row < 0 || edit().member(g, row) < 0) return;
  edit().remove_member_at(g, row);
  SendDlgItemMessageA(dlg, kMembers, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  const int left = static_cast<int>(edit().groups[g].size());
  enable(dlg, kRemoveButton, left > 0);
  // Keeps the selection at the same place where possible. With 3 members, removing row 0 selects
  // row 0 again, while removing row 2 leaves 2 members and selects row 1.
  if (left > 0) SendDlgItemMessageA(dlg, kMembers, LB_SETCURSEL, static_cast<WPARAM>(std::min(row, left - 1)), 0);
  // The removed script may be the one selected in kAllScripts, which can now be added again.
  update_add(dlg);
}

void create_group(HWND dlg) {
  char text[kNameLimit + 1] = {};
  GetDlgItemTextA(dlg, kNameField, text, sizeof text);
  if (!CanCreateGroup(edit().group_names, text)) return;
  // group_names and groups are parallel, so a name and its empty member list are always added
  // together.
  edit().group_names.push_back(text);
  edit().groups.emplace_back();
  SendDlgItemMessageA(dlg, kEditorGroups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageA(dlg, kEditorGroups, CB_SETCURSEL, edit().group_names.size() - 1, 0);
  // Setting a combo box selection from code sends no CBN_SELCHANGE, so the lists have to be
  // refilled here.
  fill_lists(dlg);
  SetDlgItemTextA(dlg, kNameField, kNewGroupName);
  // These controls are disabled while there are no groups; the first new group has to bring them
  // back.
  enable(dlg, kDeleteGroup, true);
  enable(dlg, kEditorGroups, true);
  check_name(dlg);
}

void delete_group(HWND dlg) {
  const int g = chosen_group(dlg);
  if (g < 0) return;
  if (MessageBoxA(dlg, "Удалить группу?\n(Постпроцессоры физически не будут удалены)", "Удаление группы",
                  MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
    return;
  // Only the copy changes, so Cancel in the editor still brings the group back.
  edit().remove_group(g);
  fill_group_choice(dlg);
  fill_lists(dlg);
  check_name(dlg);
}

// Copies only the names and members, as the editor changes nothing else in the catalog. A failed
// write gives a warning, but the new groups stay in use for this session.
void keep_changes(HWND dlg) {
  Manager& m = manager();
  const int g = list_selection(dlg, kEditorGroups);
  const int member = list_selection(dlg, kMembers);
  m.catalog.group_names = edit().group_names;
  m.catalog.groups = edit().groups;
  FillGroupChoice(m.dialog);
  if (!WriteGroupsIni(m.catalog, GroupsIniPath()))
    MessageBoxA(dlg, "Unable to save groups.ini!", "Warning 002", MB_OK | MB_ICONWARNING);
  if (g >= 0) {
    // Replaces the choice that FillGroupChoice restored from the registry. Editor group 1 with
    // member row 2 becomes main position 2 and script position 2: groups shift by one for the
    // entry of all groups, member rows do not.
    SendDlgItemMessageA(m.dialog, kGroupChoice, CB_SETCURSEL, static_cast<WPARAM>(g + 1), 0);
    FillScriptChoice(m.dialog);
    if (member >= 0) SendDlgItemMessageA(m.dialog, kScriptChoice, CB_SETCURSEL, static_cast<WPARAM>(member), 0);
  }
}

}  // namespace

INT_PTR GroupEditorProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      // A fresh copy on each opening is what lets Cancel simply close the dialog.
      edit() = manager().catalog;
      SetDlgItemTextA(dlg, kNameField, kNewGroupName);
      fill_group_choice(dlg);
      fill_lists(dlg);
      const int g = chosen_group(dlg);
      const LRESULT script = SendDlgItemMessageA(manager().dialog, kScriptChoice, CB_GETCURSEL, 0, 0);
      if (g >= 0 && script >= 0 && script < static_cast<LRESULT>(edit().groups[g].size()))
        SendDlgItemMessageA(dlg, kMembers, LB_SETCURSEL, static_cast<WPARAM>(script), 0);
      check_name(dlg);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      switch (id) {
        case kEditorGroups:
          if (code == CBN_SELCHANGE) fill_lists(dlg);
          return TRUE;
        case kAllScripts:
          if (code == LBN_SELCHANGE) update_add(dlg);
          return TRUE;
        case kMembers:
          if (code == LBN_SELCHANGE) enable(dlg, kRemoveButton, list_selection(dlg, kMembers) >= 0);
          return TRUE;
        case kAddButton: add_member(dlg); return TRUE;
        case kRemoveButton: remove_member(dlg); return TRUE;
        case kNameField:
          if (code == EN_CHANGE) check_name(dlg);
          return TRUE;
        case kCreateButton: create_group(dlg); return TRUE;
        case kDeleteGroup: delete_group(dlg); return TRUE;
        case IDOK:
          // Must run before EndDialog, because it reads the selections from this dialog's
          // controls.
          keep_changes(dlg);
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 2); return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace postzor
