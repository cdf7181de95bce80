#include "lib2d/machining/drill_tool.h"

#include <algorithm>

#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_handover.h"

namespace zor2d {
namespace {

// The values after the tool number, by kind: which fields, in which order.
enum Field { kD, kTip, kLen, kShank, kLmax, kStep };

const Field* layout(int kind, int* n) {
  static const Field with_tip[] = {kD, kTip, kLen, kShank, kLmax};
  static const Field tap[] = {kD, kLen, kStep, kShank, kLmax};
  static const Field plain[] = {kD, kLen, kShank, kLmax};
  switch (kind) {
    case kKindDrill:
    case kKindLatheDrill:
    case kKindCountersink:
    case kKindCentreDrill: *n = 5; return with_tip;
    case kKindTap: *n = 5; return tap;
    case kKindReamer:
    case kKindBoringTool: *n = 4; return plain;
    default: *n = 0; return nullptr;
  }
}

double* field_of(DrillTool& t, Field f) {
  switch (f) {
    case kD: return &t.Diametr;
    case kTip: return &t.Tip;
    case kLen: return &t.Length;
    case kShank: return &t.Shank_diametr;
    case kLmax: return &t.Length_max;
    default: return &t.Step;
  }
}

}  // namespace

int DrillKindCode(int kind_index) {
  static const int codes[] = {kKindDrill, kKindTap, kKindCountersink, kKindReamer, kKindBoringTool, kKindCentreDrill};
  return codes[std::clamp(kind_index, 0, 5)];
}

bool WriteDrillCutterMemory(const DrillTool& tool, int kind) {
  int n = 0;
  const Field* fields = layout(kind, &n);
  if (!fields) return false;
  HandoverText text;
  text.integer(kind).integer(tool.Number);
  DrillTool copy = tool;
  for (int i = 0; i < n; ++i) text.real(*field_of(copy, fields[i]));
  return WriteCutterHandover(text);
}

void ReadDrillCutterMemory(DrillTool& tool, int kind) {
  int n = 0;
  const Field* fields = layout(kind, &n);
  HandoverLines in;
  if (!fields || !in.open() || !in.skip() || !in.integer(&tool.Number)) return;
  int read = 0;
  while (read < n && in.real(field_of(tool, fields[read]))) ++read;
  if (kind != kKindDrill && kind != kKindLatheDrill) return;
  // The values missing at the end: the shank (index 3), then the length
  // of the whole tool (index 4).
  if (read < 4) {
    tool.Shank_diametr = tool.Diametr;
    // The older drill dialog wrote the edge angle in place of the point angle.
    if (kind == kKindDrill) tool.Tip = 180.0 - 2.0 * tool.Tip;
  }
  if (read < 5) tool.Length_max = tool.Length;
}

}  // namespace zor2d
