// Context help of the 2D dialogs: the dialog's template name is looked up
// in the help table and the help of the control is opened from the 2D help
// file of the program folder.
#include <string>
#include <vector>

#include "lib2d/param2d.h"
#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "platform/window.h"
#include "base/shell_state.h"
#include "shell/context_help.h"

namespace {

// A nonempty control list must hold at least as many ids as there are pairs, since the list is
// indexed up to that number.
struct HelpEntry2D {
  const char* name;
  int pairs;
  std::vector<unsigned> controls;  // empty: the controls are numbered 1..pairs
};

// The dialogs in table order with the number of their help pairs; the
// context numbers run from 10001 through the table, except that "DRILL"
// starts at 10877.
const std::vector<HelpEntry2D>& entries() {
  // The order of the rows is part of the data, because the context numbers are dealt out by
  // running through them: PARAM2D takes 10001 to 10017, CILINDER then 10018 to 10023. Adding a row
  // or changing a pair count before DRILL shifts the numbers of the rows between it and DRILL.
  static const std::vector<HelpEntry2D> e = {
      {"PARAM2D", 17, {2, 1014, 1027, 1021, 1020, 1024, 1030, 1031, 1034, 1032, 1033, 1035, 1036, 1120, 1121, 1222, 3}},
      {"CILINDER", 6, {}}, {"KONUS", 10, {}}, {"ADMIT", 3, {}}, {"EQDS", 11, {}}, {"DIM", 7, {}}, {"ESKIZ", 7, {}},
      {"KODIR", 3, {}}, {"FREZ", 4, {}}, {"DCICLE", 10, {}}, {"ELLIPS", 5, {}}, {"EVOLV", 4, {}}, {"CORRECT", 9, {}},
      {"INSTRFRCIL", 10, {}}, {"INSTRFRSW", 9, {}}, {"PARCRV2D", 6, {}}, {"PDOTH", 13, {}}, {"SFERA", 5, {}},
      {"SPIRAL", 5, {}}, {"SPL", 5, {}}, {"STRIH", 3, {}}, {"TABLE", 7, {}}, {"TOR", 6, {}}, {"TOREC", 6, {}},
      {"TXTPAR", 18, {}}, {"LATHEROUGH", 28, {}}, {"LATHECONT", 9, {}}, {"ZAG", 13, {}}, {"RAMKA", 12, {}},
      {"LATHPARAMS", 31, {}}, {"TPDRAW", 7, {}}, {"ERROZ2D", 27, {}}, {"ERROZ4D", 25, {}}, {"BOX", 8, {}},
      {"CIRC", 7, {}}, {"TXTWIN", 2, {}}, {"SHPON", 8, {}}, {"ELLIPSPRIM", 5, {}}, {"CORRECTR", 5, {}},
      {"CORRECTL", 5, {}}, {"TCOM", 22, {}}, {"CONGRAVE", 14, {}}, {"PROHOD", 4, {}}, {"INSTRFRSF", 9, {}},
      {"ZAG2D", 6, {}}, {"DOCUMENT", 4, {}}, {"EDMPARAMS", 14, {}}, {"LATHEDRILL", 6, {}}, {"APTSETTINGS", 33, {}},
      {"APTPARAMS", 35, {}}, {"PAROBR", 4, {}}, {"TRANSAPT", 14, {}}, {"PRRUB", 1, {}}, {"PUANSIN1", 19, {}},
      {"EPROPERTY1", 3, {}}, {"CALC", 5, {1252, 1253, 5, 3, 4}}, {"CALCVAL", 3, {1350, 1351, 1}}, {"UCLON", 3, {}},
      {"RASKLAD", 10, {}}, {"EPROPERTYC", 5, {}}, {"EPROPERTYDIM", 6, {}}, {"EPROPERTYTXT", 6, {}},
      {"STRATEG", 37, {}}, {"EQW", 9, {}}, {"R_KORR", 13, {}}, {"R_OBREZ", 7, {}}, {"R_PER_VR", 13, {}},
      {"R_PO", 16, {}}, {"R_SEQ", 15, {}}, {"MAKEPROG", 24, {}}, {"_EPS", 7, {}}, {"_OPOR", 18, {}},
      {"_PARAMSL", 10, {}}, {"_PROGRLOM", 19, {}}, {"_PROGRSTL", 21, {}}, {"_STLMODEL", 25, {}}, {"_SZONE", 5, {}},
      {"_TYPELOM", 17, {}}, {"DRILL", 14, {}}, {"DRILL1", 13, {}}, {"PROHODPAR", 9, {}}, {"DATABASE", 5, {}},
      {"DRILLPARAMS", 36, {}}, {"TEHCARD", 24, {}}, {"LATHECUT", 23, {}}, {"PUNCHPARAMS", 11, {}}, {"REZKA", 1, {}},
      {"CUTPARAMS", 8, {}}, {"OBRCON1", 9, {}}, {"GR3_STR", 18, {}}, {"CEQ_STR", 13, {}}, {"GR3_TAB", 2, {}},
      {"PUANSPR", 9, {1370, 1371, 1372, 1373, 1374, 1375, 1376, 1377, 1378}},
      {"CLRENT", 9, {1372, 1373, 1374, 1375, 1376, 1377, 1378, 1037, 1371}}, {"PROCVECT", 8, {}},
      {"ENUMERATION", 4, {}}, {"GR3_PARAM", 11, {}}, {"GR3_REV", 6, {}}, {"INSTRFR", 16, {}}, {"T_DRILL", 5, {}},
      {"SP_FEED", 4, {}}, {"SP_PARAM", 7, {}}, {"GR3_INSTR", 19, {}}, {"PAROBRC", 10, {}}, {"EQW_PAR", 4, {}},
      {"EQW_STR", 5, {}}, {"MRK_STR", 6, {}}, {"SH_PAR", 6, {}}, {"SH_STR", 14, {}}, {"EQW_CUT", 6, {}},
      {"DRILL_INSTR", 18, {}}, {"DRILL_STR", 12, {}}, {"LTH_DRILL", 24, {}}, {"GR2_TR", 3, {}}, {"GR2_STR", 6, {}},
  };
  return e;
}

constexpr unsigned kFirstContext = 10001;
constexpr unsigned kDrillContext = 10877;

// The pair lists, built once from the table.
const std::vector<std::vector<unsigned>>& pair_lists() {
  // Each list sits at the same index as its dialog in the table and alternates control id and
  // context number. The lists are static and never change after the build, so pointers into them
  // stay valid.
  static const std::vector<std::vector<unsigned>> lists = [] {
    std::vector<std::vector<unsigned>> out;
    unsigned context = kFirstContext;
    for (const HelpEntry2D& e : entries()) {
      // The whole name is compared, so DRILL1 and DRILLPARAMS do not restart the count: DRILL
      // takes 10877 to 10890 and DRILL1 goes on from 10891.
      if (std::string(e.name) == "DRILL") context = kDrillContext;
      std::vector<unsigned> pairs;
      for (int i = 0; i < e.pairs; ++i) {
        pairs.push_back(e.controls.empty() ? static_cast<unsigned>(i + 1) : e.controls[static_cast<size_t>(i)]);
        pairs.push_back(context++);
      }
      // Two zeros close the list; a reader stops at the pair in which both are zero and needs no
      // length.
      pairs.push_back(0);
      pairs.push_back(0);
      out.push_back(std::move(pairs));
    }
    return out;
  }();
  return lists;
}

std::string help_file() {
  std::string exe = ZorGetExePath();
  // Keeps the folder with its separator, so C:\app\main.exe gives C:\app\zor2d.hlp. A path without
  // a separator gives the bare file name.
  const size_t sep = exe.find_last_of("\\/:");
  return (sep == std::string::npos ? std::string{} : exe.substr(0, sep + 1)) + "zor2d.hlp";
}

}  // namespace

int HelpTableSize2D() { return static_cast<int>(entries().size()); }

// Exact, case-sensitive search that returns null for an unknown dialog. The caller does not own
// the returned array and reads it up to the closing pair of zeros.
const unsigned* HelpPairs2D(const std::string& name) {
  for (size_t i = 0; i < entries().size(); ++i)
    if (name == entries()[i].name) return pair_lists()[i].data();
  return nullptr;
}

// Returns 1 once the dialog is found in the table, even if the control itself has no topic, and 0
// when the request is not for a window or the dialog is unknown. ShowDialogHelp relies on that 0
// to go on to the 3D help.
extern "C" int ShowHelpPic2d(const HELPINFO* info) {
  if (!info || info->iContextType != HELPINFO_WINDOW) return 0;
  HWND control = static_cast<HWND>(info->hItemHandle);
  // The name is taken from the direct parent, so the control has to sit on the dialog itself.
  HWND dialog = control ? GetParent(control) : nullptr;
  const std::string name = dialog ? plat::dialog_template_name(dialog) : std::string{};
  const unsigned* pairs = name.empty() ? nullptr : HelpPairs2D(name);
  if (!pairs) return 0;
  // Headless there is no help window: the request and the topic it would
  // show are recorded.
  std::string topic;
  // Looks for the control among the pairs: in CILINDER control 2 gives topic 10019. Without a
  // match the topic text stays empty and the request is still recorded.
  for (const unsigned* p = pairs; p[0] || p[1]; p += 2)
    if (static_cast<int>(p[0]) == info->iCtrlId) topic = " topic " + std::to_string(p[1]);
  plat::ui::record({plat::ui::ShownKind::Status, "help",
                    help_file() + " " + name + " " + std::to_string(info->iCtrlId) + topic, {}});
  return 1;
}

// The 2D table is asked first, so a dialog name listed there never reaches the 3D help.
int ShowDialogHelp(const HELPINFO* info) { return ShowHelpPic2d(info) ? 1 : ShowHelpPic_3D(info); }
