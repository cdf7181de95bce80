// Contour milling on the contour line with a cylindrical cutter of the
// command's own: a shorter dialogue, the contour milled as picked, no
// compensation side.
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/centre_milling.h"
#include "lib2d/machining/cutter_dialogs.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kTitleEntry = 264, kEntryChoices = 270;
constexpr int kPromptWork = 42, kPromptContour = 45, kPromptLeadIn = 46, kPromptLeadOut = 47, kPromptCompOn = 48,
              kPromptCompOff = 49, kStatusStart = 53, kStatusEnd = 57;
constexpr int kLeadKinds = 22, kContourKinds = 16, kCompKinds = 6;

struct CylinderEnd {
  Element2D* element = nullptr;
  Contour2D* contour = nullptr;
  const DetailPoint* record = nullptr;
};

// The cutter's name, kept between runs.
struct CylinderToolName {
  char name[kCutterNameSize] = "default";
};
char* cylinder_tool_name() { return session_context2d().parts.get<CylinderToolName>().name; }

// A clicked position taken to the end point of the visible element
// nearest to it and confirmed (zero asks again); null when ended.
const DetailPoint* clicked_end_point(int status) {
  for (;;) {
    double x = 0, y = 0;
    if (ClickedPoint2D(status, &x, &y) < 1) return nullptr;
    const DetailPoint* p = nearest_element_end_point(x, y);
    if (!p) continue;
    const int a = select_point(p->x, p->y);
    if (a < 0) return nullptr;
    if (a > 0) {
      AddTempPoint2D(p->x, p->y);
      return p;
    }
  }
}

// A lead object, or a clicked end point instead; false when ended.
bool pick_end(int prompt, int status, CylinderEnd* e) {
  ObjectRef2D ref{};
  const int r = PickObject2D(prompt, kLeadKinds, &ref);
  if (r < 0) return false;
  if (r > 0) {
    if (ref.kind == kKindContour) e->contour = static_cast<Contour2D*>(ref.object);
    else e->element = static_cast<Element2D*>(ref.object);
    return true;
  }
  e->record = clicked_end_point(status);
  return e->record != nullptr;
}

// The work point when the user asks for one: the entry type (0 or 1), or
// -1 when ended.
int pick_entry(double* wx, double* wy) {
  const int answer = get_alternative2d(kTitleEntry, kEntryChoices, 2, 1);
  if (answer < 0) return -1;
  if (answer != 2) return answer - 1 < 0 ? 0 : answer - 1;
  for (;;) {
    message2d(kStatusStart);
    if (pick_point(kPromptWork, wx, wy) < 1) return -1;
    const int a = select_point(*wx, *wy);
    if (a < 0) return -1;
    if (a > 0) {
      AddTempPoint2D(*wx, *wy);
      return 1;
    }
  }
}

// Both compensation elements, or none; false when ended (a start element
// without an end element ends too).
bool pick_compensation(Element2D** on, Element2D** off) {
  ObjectRef2D a{};
  const int r = PickObject2D(kPromptCompOn, kCompKinds, &a);
  if (r < 0) return false;
  if (r == 0) return true;
  ObjectRef2D b{};
  if (PickObject2D(kPromptCompOff, kCompKinds, &b) < 1) return false;
  *on = static_cast<Element2D*>(a.object);
  *off = static_cast<Element2D*>(b.object);
  return true;
}

}  // namespace

}  // namespace zor2d

using namespace zor2d;

extern "C" int CylinderContourMillingCommand(int) {
  MillingTool2D& t = DetailMillTool2D();
  if (EditCylindricalCutter(&t.position, &t.diameter, &t.corner_radius, &t.length, cylinder_tool_name()) < 1)
    return 0;
  set_detail_changed(1);
  double wx = 0, wy = 0;
  const int entryType = pick_entry(&wx, &wy);
  if (entryType < 0) return 0;
  CylinderEnd start, end;
  if (!pick_end(kPromptLeadIn, kStatusStart, &start)) return 0;
  ObjectRef2D picked{};
  if (PickObject2D(kPromptContour, kContourKinds, &picked) < 1) return 0;
  const auto* contour = static_cast<const Contour2D*>(picked.object);
  if (!pick_end(kPromptLeadOut, kStatusEnd, &end)) return 0;
  Element2D* on = nullptr;
  Element2D* off = nullptr;
  if (!pick_compensation(&on, &off)) return 0;
  int error = 0;
  if (!CreateTextToolpath(kWorkToolpath, &error) || error) return 0;
  WriteToolpathStart(t.diameter, t.corner_radius, t.length, t.position);
  const int result = WriteCentreContourPasses(start.record, start.element, start.contour, contour, end.record,
                                              end.element, end.contour, picked.x, picked.y, on, off, entryType, wx,
                                              wy, -1);
  const bool closed = CloseTextToolpath() == 0;
  if (!result || !closed) {
    std::remove(kWorkToolpath);
    return 0;
  }
  return 1;
}
