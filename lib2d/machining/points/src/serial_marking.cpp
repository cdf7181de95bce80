// Serial marking: the picked objects engraved once per copy of a numbered
// part, the serial texts showing each copy's number, each copy stored as a
// toolpath of its own ("Mark %d") and, when asked, turned into an NC
// program at once.
#include "lib2d/machining/serial_marking.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/marking_command.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/operation_instances.h"
#include "lib2d/machining/param_store_access.h"
#include "lib2d/machining/strategy_pages.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"

namespace zor2d {
namespace {

// Repeats one marking for a series of copies, changing the serial texts in the drawing itself
// before each copy is engraved. The command takes the dialog, base point and pick once; each turn
// of its loop then renumbers the texts, writes a fresh work toolpath, stores it with its comment
// and, if asked, passes the stored file through APT generation and the postprocessor. Afterwards
// the texts go back to their first number.
constexpr int kPromptBase = 699, kPromptObjects = 466, kObjectKinds = 95;
constexpr int kReverseTicks = 2;
constexpr double kMarkingThreshold = 20.0;
constexpr const char* kMarkingCutterKeys = "Sys/2D/Marking/Freza5/";
constexpr const char* kComment = "Mark %d";

bool has_serial(const Text2D* t) { return t->record && t->record->record_kind == kRecSerial; }

// The picked texts that carry a serial record.
std::vector<Text2D*> serial_texts(ObjectList2D* list) {
  std::vector<Text2D*> out;
  for (ObjectList2D* n = list; n; n = n->next)
    if (n->ref && n->ref->object && n->ref->kind == kKindText && has_serial(static_cast<Text2D*>(n->ref->object)))
      out.push_back(static_cast<Text2D*>(n->ref->object));
  return out;
}

// The text shows copy `index` (from 0): start + index x step in its format.
bool number_text(Text2D* t, int index) {
  if (!ShowSerialNumber(t, t->record->p1 + index * t->record->p2)) return false;
  DrawText2D(t);
  return true;
}

// One copy engraved into a new "path.tmp"; false when it could not be made.
bool engrave_copy(MarkingStrategy& s, const Freza5Record& cutter, ObjectList2D* list, double x, double y) {
  if (!CreateMarkingToolpath(cutter)) return false;
  int pointsMode = PointsOnlyList(list) ? 1 : 0;
  const bool written = EngraveMarkingList(s.AddType, s.Color != 0, kMarkingThreshold, &x, &y, list, &pointsMode) == 1;
  // The close stands first in the condition so that it runs even after a failed engraving; the
  // other way round, the short circuit would leave the file open.
  if (CloseTextToolpath() != 0 || !written) {
    std::remove(kWorkToolpath);
    return false;
  }
  return true;
}

}  // namespace

// The new string is made before the old one is freed, so a failed allocation leaves the text as it
// was. "%05d" with 42 gives "00042"; output beyond 63 characters is cut.
bool ShowSerialNumber(Text2D* t, int number) {
  char text[64];
  std::snprintf(text, sizeof text, SerialFormatOf(t->record->format), number);
  char* s = dup_text2d(text, std::strlen(text));
  if (!s) return false;
  free2d(t->string);
  t->string = s;
  layout_text(t);
  return true;
}

const char* SerialFormatOf(const char* format) {
  // A format that would read anything but one integer shows the number
  // plainly: the format comes from the drawing file.
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    // A doubled percent sign prints one and takes no argument, so both characters are passed over.
    if (p[1] == '%') {
      ++p;
      continue;
    }
    // Skips flags and width. The test of *q is needed because strchr also finds the terminating
    // zero and would run past the end.
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0123456789", *q)) ++q;
    // Precision and length modifiers end up here too: "%.3d" and "%ld" both fall back to "%d".
    if (*q != 'd' && *q != 'i') return "%d";
    ++conversions;
    p = q;
  }
  // "N%03d" is kept; "%d-%d" and a format without a number, such as "100%%", become "%d".
  return conversions == 1 ? format : "%d";
}

std::string NcNameOfApt(const std::string& apt) {
  std::filesystem::path p(apt);
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Needs an A followed by digits only, in either case: ".a12" becomes ".M12", while ".apt" or no
  // extension at all gives ".msh".
  bool numbered = ext.size() > 2 && ext[1] == 'A';
  for (size_t i = 2; numbered && i < ext.size(); ++i) numbered = std::isdigit(static_cast<unsigned char>(ext[i])) != 0;
  if (numbered) ext[1] = 'M';
  else ext = ".msh";
  return p.replace_extension(ext).string();
}

int PostprocessStoredCopy(const char* toolpath) {
  using zor::shell::entry;
  auto start = entry<void(double*, double*, double*, int*)>("Get_startpoint");
  auto make = entry<int(const char*, char*, size_t)>("MakeProgAPT_by_toolpath");
  auto post = entry<void(const char*, const char*, const char*)>("DoPostproc");
  auto current = entry<const char*()>("GetCurrentPost");
  if (!make || !post || !current) return zor::shell::command_unavailable("MakeProgAPT_by_toolpath"), 0;
  double x, y, z;
  int shown;
  if (start) start(&x, &y, &z, &shown);
  // The program file the APT generation leaves beside the APT file is
  // removed only when this copy made it.
  char apt[260] = {};
  char guess[270];
  std::snprintf(guess, sizeof guess, "%s", std::filesystem::path(toolpath).replace_extension("").c_str());
  std::snprintf(guess + std::strlen(guess), sizeof guess - std::strlen(guess), ".P%02d", ToolpathNumberOfPath(toolpath));
  std::error_code ec;
  // Has to be read before the generation below, which may create that very file.
  const bool kept_before = std::filesystem::exists(guess, ec);
  if (!make(toolpath, apt, sizeof apt)) return 0;
  const std::string nc = NcNameOfApt(apt);
  post(apt, nc.c_str(), current());
  std::remove(apt);
  std::filesystem::path program(nc);
  std::string ext = program.extension().string();
  const size_t m = ext.find('M');
  // A ".msh" name has no capital M, so nothing more is removed; ".M05" leads to the program file
  // ".P05".
  if (m == std::string::npos) return 1;
  ext[m] = 'P';
  program.replace_extension(ext);
  if (!(kept_before && program == std::filesystem::path(guess))) std::filesystem::remove(program, ec);
  return 1;
}

}  // namespace zor2d

using namespace zor2d;

extern "C" int SerialMarkingCommand(int) {
  MarkingStrategy s;
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  ParamRowsGet(MarkingTable(&s));
  ParamRowsGet(Freza5Table(kMarkingCutterKeys, &cutter));
  if (MarkingDialog(&s, &cutter) < 1) return 0;
  ParamRowsSet(MarkingTable(&s));
  ParamRowsSet(Freza5Table(kMarkingCutterKeys, &cutter));
  SetMillToolFromCutter2D(cutter);
  double x = 0, y = 0;
  if (pick_point(kPromptBase, &x, &y) < 1) return 0;
  AddTempPoint2D(x, y);
  ObjectList2D* list = nullptr;
  if (s.AddType == 2) SetReverseSelection2D(kReverseTicks);
  const int picked = SelectObjects2D(kPromptObjects, kObjectKinds, &list);
  SetReverseSelection2D(0);
  if (picked < 1 || !list) {
    FreeSelection2D(&list);
    return 0;
  }
  // Done once ahead of the loop; inside it, the objects would be reversed again for every copy.
  if (s.AddType == 2)
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->object) reverse_object(n->ref);
  const std::vector<Text2D*> texts = serial_texts(list);
  for (int i = 0; i < s.Num; ++i) {
    for (Text2D* t : texts)
      if (!number_text(t, i)) {
        FreeSelection2D(&list);
        return 0;
      }
    if (!engrave_copy(s, cutter, list, x, y)) {
      FreeSelection2D(&list);
      return 0;
    }
    InitPathName2D(CurrentToolpathFile());
    char comment[32];
    std::snprintf(comment, sizeof comment, kComment, i + 1);
    SaveToolpathWithComment(comment);
    // The result is not checked, so a copy whose NC program fails stays stored and the series goes
    // on.
    if (s.Progr && std::filesystem::exists(CurrentToolpathFile())) PostprocessStoredCopy(CurrentToolpathFile());
    // With no serial text every further copy would be the same, so one is enough whatever Num
    // says.
    if (texts.empty()) break;
  }
  RedrawDetail();
  // Comes after the redraw and draws each text again with its starting number.
  for (Text2D* t : texts) number_text(t, 0);
  FreeSelection2D(&list);
  return 1;
}

void Zor2DRegisterSerialMarking() {
  ZorRegisterEntry("SerialMarkingCommand", reinterpret_cast<void*>(&SerialMarkingCommand));
}
