#pragma once
// A modal dialog of radios, check boxes and numeric fields over keys of
// the parameter store: the stored values (or each key's default) shown,
// the fields checked in order on OK and everything stored; its
// store-as-defaults button checks and stores without closing.
#include <vector>

#include "platform/win_types.h"

namespace zor::shell {

struct RadioSetting {
  std::vector<int> ids;  // the buttons of values 0, 1, ...
  const char* key;
  int enabled_by_mill_type = -1;  // enabled only for this mill type (-1 always)
  int fallback = 0;               // shown while the key is not stored
};
struct CheckSetting {
  int id;
  const char* key;
};
struct DoubleSetting {
  int id;
  const char* key;
  double min;
  double max;
  double fallback = 0.0;  // shown while the key is not stored
};

struct SettingsDialog {
  const char* name;
  std::vector<RadioSetting> radios;
  std::vector<CheckSetting> checks;
  std::vector<DoubleSetting> doubles;
  int defaults_button = 3392;
  // The defaults button also writes the values into the program folder's
  // parameter file, so that they stay for the next runs.
  bool defaults_to_file = false;
};

// Runs the dialog over owner; true when it closed with OK (the values are
// then stored).
bool run_settings(HWND owner, const SettingsDialog& d);

}  // namespace zor::shell
