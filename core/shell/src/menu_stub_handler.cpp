// The rows "Макросы -> Дополнительно N" of the command table: room for
// commands that a site adds. Code 1 and code 3 try the file dialogs, code 4
// hands over to the site's own library "xhook.dll"; the other rows are
// kept for later commands and do nothing.
#include "base/messages.h"
#include "base/shell_state.h"
#include "platform/libraries.h"
#include "shell/command_handlers.h"
#include "shell/file_dialogs.h"

namespace {

constexpr int kFilterStl = 763, kFilterAll = 750;

// The chosen name shown in the diagnostic box; 0 when none was chosen.
int try_file_dialog(bool save) {
  char file[zor::shell::kPathSize] = "qqq.stl";
  const int ok = save ? ZorFileSaveDlg(file, nullptr, 2, kFilterStl, kFilterAll)
                      : ZorFileOpenDlg(file, nullptr, 1, 2, kFilterStl, kFilterAll);
  if (!ok) return 0;
  gprintf("%s", file);
  return 1;
}

}  // namespace

extern "C" int MenuStubHandler(int sub_code) {
  switch (sub_code) {
    case 1:
      return try_file_dialog(false);
    case 3:
      return try_file_dialog(true);
    case 4: {
      // The library is loaded once; a site without it gets nothing.
      using Entry = void (*)();
      if (auto load = reinterpret_cast<Entry>(plat::outside_library_entry("xhook.dll", "LOAD@F"))) load();
      return 1;
    }
    default:
      return 0;
  }
}
