// The card options dialog TEHCARD: which card forms and columns are
// written, and the names in the card's header.
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "param_dialog.h"
#include "platform/shell_open.h"
#include "platform/window.h"
#include "shell/file_dialogs.h"
#include "utils/program_runner.h"
#include "uvpost/make_program.h"
#include "uvpost/tech_card.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// Lets the user edit a copy of the card options, with the k-th id of kSwitchIds tied to
// card_switches[k]. The settings change only through take_options, which copies the values back
// and then calls ModeStgWrite. That happens when the dialog ends with 1, and also on button 1366,
// which writes both cards while the dialog stays open, so a later cancel does not undo it. The
// caller gets 0 for cancelled, 1 for confirmed and 2 when button 1365 confirmed it.
constexpr int kSwitchIds[14] = {1222, 1223, 1224, 1444, 1445, 1446, 1447, 1448, 1449, 1450, 1451, 1452, 1453, 1345};
constexpr int kPictureFilter = 761;
constexpr int kFileNotFound = 20110;

// The dialog's copy of the card values.
struct CardOptions {
  int switches[14] = {};
  char machine[256] = "", system[256] = "", user[256] = "", drawing[256] = "";
};

CardOptions options_of(const TechnologySettings& s) {
  CardOptions o;
  for (int k = 0; k < 14; ++k) o.switches[k] = s.card_switches[k];
  // A name longer than 255 bytes is cut to fit its buffer, and a later take_options stores the cut
  // form in the settings.
  std::snprintf(o.machine, sizeof o.machine, "%s", s.machine_name.c_str());
  std::snprintf(o.system, sizeof o.system, "%s", s.system_name.c_str());
  std::snprintf(o.user, sizeof o.user, "%s", s.user_name.c_str());
  std::snprintf(o.drawing, sizeof o.drawing, "%s", s.drawing_name.c_str());
  return o;
}

void take_options(const CardOptions& o) {
  TechnologySettings& s = settings();
  for (int k = 0; k < 14; ++k) s.card_switches[k] = o.switches[k];
  s.machine_name = o.machine, s.system_name = o.system, s.user_name = o.user, s.drawing_name = o.drawing;
  ModeStgWrite();
}

}  // namespace

int TechCardOptionsDialog(HWND owner) {
  CardOptions o = options_of(settings());
  bool sketch = false;
  ParamDialog d;
  d.name = "TEHCARD", d.framework = true, d.place = &dialog_place(d.name);
  // The fields keep pointers into o and the command lambda captures o and d by reference, so these
  // locals must live until RunParamDialog returns.
  for (int k = 0; k < 14; ++k) d.fields.push_back(check_field(kSwitchIds[k], &o.switches[k]));
  d.fields.push_back(text_field(1440, o.machine, sizeof o.machine));
  d.fields.push_back(text_field(1441, o.system, sizeof o.system));
  d.fields.push_back(text_field(1442, o.user, sizeof o.user));
  d.fields.push_back(text_field(1323, o.drawing, sizeof o.drawing));
  d.command = [&](HWND dlg, int id) {
    switch (id) {
      case 1340: {
        char file[260];
        std::snprintf(file, sizeof file, "%s", o.drawing);
        // The picked path goes into control 1323 alone; o.drawing follows when the fields are next
        // read.
        if (ZorFileOpenDlg_pw(dlg, file, nullptr, 1, 1, kPictureFilter, 0)) SetDlgItemTextA(dlg, 1323, file);
        return true;
      }
      case 1362: {
        std::string card;
        TextCardPath(&card);
        RunProgram(0, "zsledit.exe", "-2d", "-t", "zsl", card);
        return true;
      }
      case 1363: {
        // The HTML card goes to the desktop's viewer of web pages.
        std::string card;
        HtmlCardPath(&card);
        HINSTANCE opened = ShellExecuteA(dlg, "open", card.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecuteA returns an error code dressed as an HINSTANCE, hence the cast before the
        // comparison.
        if (reinterpret_cast<intptr_t>(opened) == SE_ERR_FNF) zor_error_message(kFileNotFound, card.c_str());
        return true;
      }
      case 1366:
        if (read_fields(dlg, d)) {
          // WriteHtmlCard takes its switch and the names from settings(), so the options must be
          // stored before the cards are written.
          take_options(o);
          const std::string& program_path = composition().program_path;
          WriteTextCard(program_path.c_str(), "", GetCurrentPost());
          WriteHtmlCard(program_path.c_str(), "", GetCurrentPost());
        }
        return true;
      case 1365:
        if (read_fields(dlg, d)) {
          // EndDialog gets the same 1 as a plain confirmation, so this flag alone turns the result
          // into 2.
          sketch = true;
          EndDialog(dlg, 1);
        }
        return true;
      default: return false;
    }
  };
  if (RunParamDialog(owner, d) != 1) return 0;
  take_options(o);
  return sketch ? 2 : 1;
}

}  // namespace uvpost
