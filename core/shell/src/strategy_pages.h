#pragma once
// The pages of the 3D strategy dialogs after the cutter page: each a child
// dialog of "MIL_2B" over the variables of the open dialog, with the
// ranges its check reads its fields with and the enabling its choices set.
#include <vector>

#include "platform/win_types.h"
#include "strategy_params.h"

namespace zor::shell {

struct PageField {
  enum Kind { Radio, Check, Double, Int } kind;
  std::vector<int> ids;  // a radio group's buttons of values 0, 1, ...; else one control
  int StrategyValues::*int_value = nullptr;
  double StrategyValues::*double_value = nullptr;
  double min = 0.0, max = 0.0;
  // A field that is read and checked only while this holds (null: always).
  bool (*checked)(const StrategyValues& v) = nullptr;
};

struct StrategyPage {
  const char* name;  // the page's template
  std::vector<PageField> fields;
  // Enabling, shown controls and the choices that follow others; called
  // when the page is made and after every click on it.
  void (*update)(HWND page, StrategyValues& v, bool zlevel) = nullptr;
  // A button of the page other than its choices; true when handled.
  bool (*command)(HWND page, int id, StrategyValues& v) = nullptr;
};

// The pages by template name ("TAB_PATHPAR", ...); null for an unknown one.
const StrategyPage* FindStrategyPage(const char* name);

// The page's values into its controls, and back: the choices alone
// (clicks), or with the fields checked in order (false at the first
// refused field, which shows its message and keeps the focus).
void ShowPageValues(HWND page, const StrategyPage& layout, const StrategyValues& v);
void ReadPageChoices(HWND page, const StrategyPage& layout, StrategyValues& v);
bool ReadPageFields(HWND page, const StrategyPage& layout, StrategyValues& v);

}  // namespace zor::shell
