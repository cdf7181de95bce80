#pragma once
// The common processing page "PAROBRC" of the tabbed operation dialogs:
// the feeds and heights of the postprocessor's technology settings. Feed
// f2 shows -1 as "RAPID", height h3 shows "no value" as "-"; f1, f6 and f7
// are not shown and pass through unchanged.
#include "platform/win_types.h"

namespace zor2d {

struct ProcessingPageValues {
  double f[8] = {};  // f1..f8
  double h[4] = {};  // h1..h4
  int heights_switch = 0;
};
ProcessingPageValues& ProcessingPage();

HWND CreateDlgParobrc(HWND parent);
// Reads the fields into the page's values: 0 at the first refused field
// (its message shown, the focus on it), else 1.
int TabSaveDlgParobrc(HWND page);
// From and into the postprocessor's technology settings (nothing happens
// while the postprocessor is not loaded).
void SetTabParamsParobrc();
void GetTabParamsParobrc();

}  // namespace zor2d
