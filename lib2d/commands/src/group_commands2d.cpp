// The commands that live with their command groups: renaming the detail and
// starting the stroke-font editor.
#include <cstring>
#include <filesystem>
#include <string>

#include "lib2d/command_groups2d.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "utils/program_runner.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kRenamePrompt = 68;
constexpr size_t kNameLength = 39;
constexpr const char* kFontEditor = "zkfview.exe";
constexpr const char* kLeadCommand = "LeadElementCommand";

}  // namespace

extern "C" int RenameDetail2D(int) {
  // The edit dialog's text field takes 256 bytes.
  char name[256] = {};
  std::strncpy(name, settings2d().header_name.c_str(), 40);
  size_t n = std::strlen(name);
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\n' || name[n - 1] == '\r')) name[--n] = 0;
  if (edit_params2d(0, kRenamePrompt, name) != 1) return 0;
  set_detail_changed(1);
  name[kNameLength] = 0;
  settings2d().header_name = name;
  DoZorvaCaption(DetailPath2D().c_str(), name);
  return 1;
}

extern "C" int StartFontEditor2D(int) {
  const std::filesystem::path folder = fonts_folder();
  std::error_code ec;
  std::filesystem::remove(folder / "font.ini", ec);
  const std::string argument =
      current_font_is_truetype() ? folder.string() + "/" : (folder / "standart.zkf").string();
  // The editor is a program of its own beside this one.
  if (!RunProgram(0, kFontEditor, argument)) return zor::shell::command_unavailable(kFontEditor);
  return 1;
}

// Lead-in and lead-out elements: the dialog gives the kind and its values;
// a command result of -1 ends, 0 asks again, any other value builds the
// same kind again without the dialog.
extern "C" int M2D_InOut(int) {
  using Lead = int (*)(int kind, const double* values, int check);
  double values[4] = {10, 10, 20, 60};
  int kind = 0, check = 0;
  bool ask = true;
  for (;;) {
    if (ask && ApproachDialog(values, &kind, &check) < 1) return 0;
    auto lead = zor::shell::entry<int(int, const double*, int)>(kLeadCommand);
    const int result = lead ? static_cast<Lead>(lead)(kind, values, check) : -1;
    if (!lead) zor::shell::command_unavailable(kLeadCommand);
    EndCommand2D();
    if (result == -1) return 0;
    ask = result == 0;
  }
}
