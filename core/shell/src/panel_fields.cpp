/*
 * Gives dialogs and panels their shared handling of radio groups, numeric fields and modeless
 * windows. A panel opens through the window thread, and its procedure passes messages to
 * panel_message first, handling itself those that come back false.
 */
#include "panel_fields.h"

#include "platform/dialog.h"
#include "shell/command_thread.h"
#include "utils/dialog_fields.h"

namespace zor::shell {

// Sets every button of the group, so the old mark goes; a value outside the list leaves none
// checked.
void check_radio_group(HWND dlg, const std::vector<int>& ids, int value) {
  for (size_t n = 0; n < ids.size(); ++n)
    CheckDlgButton(dlg, ids[n], static_cast<int>(n) == value ? BST_CHECKED : BST_UNCHECKED);
}

int checked_radio_group(HWND dlg, const std::vector<int>& ids) {
  for (size_t n = 0; n < ids.size(); ++n)
    if (IsDlgButtonChecked(dlg, ids[n]) == BST_CHECKED) return static_cast<int>(n);
  return 0;
}

bool read_field(HWND dlg, const IntField& f, int* value) { return GetDlgItemIntRange(dlg, f.id, value, f.min, f.max) != 0; }

bool read_field(HWND dlg, const DoubleField& f, double* value) {
  return GetDlgItemDoubleRange(dlg, f.id, value, f.min, f.max) != 0;
}

void show_field(HWND dlg, const IntField& f, int value) { SetDlgItemIntText(dlg, f.id, value); }
void show_field(HWND dlg, const DoubleField& f, double value) { SetDlgItemDoubleText(dlg, f.id, value); }

void Panel::open() {
  modeless_request(0, &dialog);
  take_queued_answer(dialog.window, dialog.name);
}

void Panel::close() { modeless_request(1, &dialog); }

bool panel_message(Panel& panel, HWND dlg, UINT msg, WPARAM wp, void (*check)(HWND dlg, int id)) {
  switch (msg) {
    case WM_INITDIALOG:
      panel.place.restore(dlg, FirstPlace::BottomLeft);
      return false;  // the panel fills its fields next
    case WM_DESTROY:
      panel.place.keep(dlg);
      return true;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        hand_dialog_status(kInputEsc);
        return true;
      }
      // Without a check function the message goes back as unhandled. Cancel is tested earlier, so
      // it answers the command whatever notification comes with it.
      if (HIWORD(wp) == EN_KILLFOCUS && check) {
        check(dlg, LOWORD(wp));
        return true;
      }
      break;
  }
  return false;
}

}  // namespace zor::shell
