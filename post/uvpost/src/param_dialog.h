#pragma once
// The one pattern of the technology and operation dialogs: the entry copies
// the values it edits into plain locals, describes the dialog's fields and
// radio groups over them, and runs it. OK reads the fields in their order;
// the first refused field has shown its message, keeps the focus and keeps
// the dialog open. Radio buttons and check boxes store their state at once
// and re-apply the enabling rules. Only a result the entry accepts is copied
// back, so Cancel discards every edit of that opening.
#include <functional>
#include <vector>

#include "base/dialog_framework.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/win_types.h"
#include "utils/dialog_fields.h"

namespace uvpost {

// The largest single-precision value: the upper limit of most real fields.
inline constexpr double kFlt = 3.4028234663852886e38;
inline constexpr double kDoubleMax = 1.7976931348623157e308;

enum class FieldKind { Feed, Real, RealRange, OptionalReal, Int, IntRange, Text, Check };

struct ParamField {
  int id = 0;
  FieldKind kind = FieldKind::Real;
  double* real = nullptr;
  int* whole = nullptr;
  double min = 0, max = 0;
  char* text = nullptr;  // Text: a buffer of text_size bytes
  int text_size = 0;
};

ParamField feed_field(int id, double* v);
ParamField real_field(int id, double* v);
ParamField real_range(int id, double* v, double min, double max);
ParamField optional_field(int id, double* v);
ParamField int_field(int id, int* v);
ParamField int_range(int id, int* v, int min, int max);
ParamField text_field(int id, char* buffer, int size);
ParamField check_field(int id, int* v);

struct RadioGroup {
  std::vector<int> ids;
  int* value = nullptr;  // the index of the checked button
};

struct ParamDialog {
  const char* name = "";
  bool framework = false;  // opened through ZorDialogBox (help, name) rather than plainly
  std::vector<ParamField> fields;
  std::vector<RadioGroup> groups;
  // Enables and disables controls by the current values.
  std::function<void(HWND)> enable;
  // Buttons other than OK and Cancel: return true when handled. A button may
  // end the dialog itself (EndDialog) after `read_fields`.
  std::function<bool(HWND, int)> command;
  // Called after every control is filled.
  std::function<void(HWND)> init;
  zor::shell::DialogPlace* place = nullptr;
};

// Runs the dialog modally from the 2D resources (or the core's when core
// is set); returns the dialog's result, 0 when it could not be shown.
int RunParamDialog(HWND owner, ParamDialog& d, bool core = false);
// Reads every field in order; false at the first refused one.
bool read_fields(HWND dlg, const ParamDialog& d);
void enable_items(HWND dlg, std::initializer_list<int> ids, bool on);

}  // namespace uvpost
