/*
 * Runs a modeless panel in which a block's six bounds are edited directly in the caller's arrays.
 * Opening stores the caller's pointers, so those arrays must outlive the panel. A button press
 * goes through the dialog procedure, which reads the fields if needed, changes the bounds, stores
 * a result code and hands a status to the waiting command. That command can also read the fields
 * itself before it closes the panel.
 */
#include "shell/stock_block_panel.h"

#include <cstdio>
#include <mutex>

#include "panel_fields.h"
#include "platform/dialog.h"
#include "shell/command_thread.h"
#include "utils/dialog_fields.h"
#include "model/session.h"

namespace zor::shell {
namespace {

// Slots 0 to 2 are the minimum corner and 3 to 5 the maximum on the same axes; slot i of kLocks
// belongs to slot i here, so both orders must match.
constexpr int kFields[6] = {3275, 3276, 3036, 3277, 3278, 3037};
constexpr int kLocks[6] = {3279, 3280, 3282, 3281, 3283, 3284};
constexpr int kGrowth = 3038;
constexpr int kApply = 3, kOther = 4, kGrow = 3286, kReset = 3287;
constexpr int kBelowMinimum = 766;

INT_PTR block_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

struct Block {
  double* values = nullptr;
  int* locks = nullptr;
  const int* fixed = nullptr;
  int* result = nullptr;
  double at_opening[6] = {};
  double growth = 1.0;
  Panel panel{{"EDITBLOCK", nullptr, -1, block_proc, nullptr}, {}};
};

Block& B() { return zor::model::session().state<Block>(); }

bool editable(const Block& b, int i) { return !b.locks[i] && !b.fixed[i]; }

void show_values(HWND dlg, const double v[6]) {
  for (int i = 0; i < 6; ++i) SetDlgItemDoubleText(dlg, kFields[i], v[i]);
}

void enable(HWND dlg, const Block& b) {
  for (int i = 0; i < 6; ++i) {
    EnableWindow(GetDlgItem(dlg, kFields[i]), editable(b, i));
    CheckDlgButton(dlg, kLocks[i], b.locks[i] ? 1 : 0);
    EnableWindow(GetDlgItem(dlg, kLocks[i]), !b.fixed[i]);
  }
}

// The six values and the growth; the block takes them only when all read.
bool read_all(HWND dlg, Block& b) {
  double v[6];
  for (int i = 0; i < 6; ++i)
    if (!GetDlgItemDoubleExpr(dlg, kFields[i], &v[i])) return false;
  // Equal bounds pass. A minimum of 5 over a maximum of 3 reports 5, puts the focus on the maximum
  // and leaves the block untouched.
  for (int i = 0; i < 3; ++i)
    if (v[i] > v[i + 3]) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", v[i]);
      utils::show_error(dlg, kBelowMinimum, text);
      utils::set_item_focus(dlg, kFields[i + 3]);
      return false;
    }
  double growth = b.growth;
  if (!GetDlgItemDoubleExpr(dlg, kGrowth, &growth)) return false;
  for (int i = 0; i < 6; ++i) b.values[i] = v[i];
  b.growth = growth;
  return true;
}

// The result is written first because the status wakes the waiting command, which then reads it.
void answer(Block& b, int result, int status) {
  if (b.result) *b.result = result;
  hand_dialog_status(status);
}

void grow(HWND dlg, Block& b) {
  double v[6];
  // With growth 2, bounds 0 and 10 become -2 and 12; with the minimum locked, 0 and 12. Growth -6
  // would give 6 and 4, so nothing changes.
  for (int i = 0; i < 6; ++i) v[i] = b.values[i] + (editable(b, i) ? (i < 3 ? -b.growth : b.growth) : 0.0);
  for (int i = 0; i < 3; ++i)
    if (v[i] > v[i + 3]) return;  // a negative growth would turn the block inside out
  for (int i = 0; i < 6; ++i) b.values[i] = v[i];
  show_values(dlg, b.values);
}

void reset(HWND dlg, Block& b) {
  // Locked and fixed bounds keep their current values, and the growth stays too.
  for (int i = 0; i < 6; ++i)
    if (editable(b, i)) b.values[i] = b.at_opening[i];
  show_values(dlg, b.values);
}

bool on_command(HWND dlg, int id) {
  Block& b = B();
  for (int i = 0; i < 6; ++i)
    if (id == kLocks[i]) {
      b.locks[i] = !b.locks[i];
      enable(dlg, b);
      return true;
    }
  switch (id) {
    case IDOK:
      // A failed read sends no answer, so the command keeps waiting while the entry is corrected.
      if (read_all(dlg, b)) answer(b, 1, kInputPoint);
      return true;
    case kApply:
      if (read_all(dlg, b)) answer(b, 2, kInputPoint);
      return true;
    case kOther: answer(b, 3, kInputPoint); return true;
    case kGrow:
      if (read_all(dlg, b)) {
        grow(dlg, b);
        answer(b, 2, kInputPoint);
      }
      return true;
    case kReset:
      reset(dlg, b);
      answer(b, 2, kInputPoint);
      return true;
  }
  return false;
}


INT_PTR block_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  // Set before panel_message, which may consume the cancel and return early.
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && B().result) *B().result = 0;
  if (panel_message(B().panel, dlg, msg, wp, nullptr)) return TRUE;
  if (msg == WM_INITDIALOG) {
    show_values(dlg, B().values);
    SetDlgItemDoubleText(dlg, kGrowth, B().growth);
    enable(dlg, B());
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) return on_command(dlg, LOWORD(wp)) ? TRUE : FALSE;
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void EditBlockPanelOpen(double block[6], int locks[6], const int fixed[6], int* result) {
  Block& b = B();
  b.values = block;
  b.locks = locks;
  b.fixed = fixed;
  b.result = result;
  b.growth = 1.0;
  // Copied now, since later edits overwrite the caller's array.
  for (int i = 0; i < 6; ++i) b.at_opening[i] = block[i];
  B().panel.open();
}

int EditBlockPanelRead() {
  HWND dlg = B().panel.window();
  return dlg && read_all(dlg, B()) ? 1 : 0;
}

void EditBlockPanelClose() { B().panel.close(); }

}  // extern "C"
