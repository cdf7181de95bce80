#pragma once
// Numeric fields of the parameter dialogs and panels of core commands:
// read through the calculator and checked against their range (messages
// 763, 766, 767; the field then shows the limit and has the focus), and
// the behaviour every modeless panel shares.
#include <vector>

#include "platform/win_types.h"
#include "base/dialog_framework.h"

namespace zor::shell {

struct IntField {
  int id;
  int min;
  int max;
};
struct DoubleField {
  int id;
  double min;
  double max;
};

// A group of radio buttons: the button of value checked, the others not;
// and the index of the checked one (0 when none is).
void check_radio_group(HWND dlg, const std::vector<int>& ids, int value);
int checked_radio_group(HWND dlg, const std::vector<int>& ids);

bool read_field(HWND dlg, const IntField& f, int* value);
bool read_field(HWND dlg, const DoubleField& f, double* value);
void show_field(HWND dlg, const IntField& f, int value);
void show_field(HWND dlg, const DoubleField& f, double value);

// A modeless panel of a command: opened and closed by the window thread,
// placed where it was left (first below-left of the graphic window). Its
// Cancel answers the waiting command with Esc; leaving a numeric field
// re-checks its range.
struct Panel {
  ModelessDialog dialog;
  DialogPlace place;
  void open();
  void close();
  HWND window() const { return dialog.window; }
};

// The shared part of a panel's procedure: placing, Cancel, and the range
// check of the field the focus leaves (check returns nothing; it shows the
// message itself). True when the message was handled.
bool panel_message(Panel& panel, HWND dlg, UINT msg, WPARAM wp, void (*check)(HWND dlg, int id));

}  // namespace zor::shell
