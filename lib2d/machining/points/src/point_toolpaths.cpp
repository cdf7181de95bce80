// Toolpaths from points rather than contours: drill positions picked by
// hand, a polyline engraved point by point, and the plunge points of a
// stored toolpath taken as drill positions.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib2d/detail.h"
#include "lib2d/machining/drilling_command.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/machining/param_store_access.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/preview_pickers2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "shell/toolbar.h"
#include "text_scan.h"

namespace zor2d {
namespace {

using detail::ScanValues;

constexpr int kPromptDrill = 50, kPromptEngrave = 0;
constexpr int kEsc = -1, kCancelled = -2, kTakeBack = -5;
constexpr int kCircle = 1, kRubberLine = 0;
constexpr int kRapid = 1, kCutting = 2;
constexpr int kLineSize = 132;
constexpr const char* kEngravingCutterKeys = "Sys/2D/Engraving2D/Freza5/";

// The last point taken back; Undo stays on while points remain.
void take_back() {
  RemoveLastTempPoint2D();
  if (TempPointCount2D() == 0) EnableUndo(0);
}

// Closes "path.tmp"; a file that could not be written whole is removed.
// The work file closed; false (its failure shown by the close, the file
// removed) when it could not be written whole.
bool close_work_file() {
  if (CloseTextToolpath() == 0) return true;
  std::remove(kWorkToolpath);
  return false;
}

// A work file that could not be created or begun is reported (once) and
// leaves nothing behind: the picks give no toolpath.
bool work_file_failed() {
  if (CloseTextToolpath() == 0) ShowToolpathError(kToolpathWriteError);
  std::remove(kWorkToolpath);
  return false;
}

bool read_line(std::FILE* f, char* buf) {
  if (!detail::ReadTextLine(f, buf, kLineSize)) return false;
  buf[std::strcspn(buf, "\n")] = '\0';
  return true;
}

// The source's plunge points collected as temporary points; false when the
// source holds none to give (the punching form).
struct PlungeReader {
  std::FILE* f;
  bool three_d = false;
  bool kind_written = false;
  bool stop = false;
  void write_kind() { WriteToolpathKind(three_d ? kToolpathKindDrilling : kToolpathKindDrillingOfContour); }
  void header(int code) {
    char line[kLineSize];
    if (!read_line(f, line) || code != 1005) return;
    int c = 0, kind = 0;
    if (ScanValues(line, "d d", &c, &kind) < 2) return;
    if (kind > 3) {
      stop = true;
      return;
    }
    three_d = kind != 1;
    write_kind();
  }
  void point() {
    char line[kLineSize];
    double x = 0, y = 0, z = 0;
    int feed = 0;
    if (!read_line(f, line)) return;
    ScanValues(line, "g g g d", &x, &y, &z, &feed);
    if (feed != 0) return;
    int next = 0;
    if (!read_line(f, line) || !read_line(f, line)) return;
    double nx, ny, nz;
    ScanValues(line, "g g g d", &nx, &ny, &nz, &next);
    if (next == 0) return;
    if (!kind_written) write_kind(), kind_written = true;
    if (three_d) AddTempPointMin2D(x, y, z, 10 * get_Zor_epsilon_2d());
    else AddTempPointUnique2D(x, y);
  }
};

}  // namespace

// The picked polyline written as an engraving: the move to the first
// point, then each point as its move kind asks.
void WritePickedEngraving() {
  TempPoint2D* prev = FirstTempPoint2D();
  for (TempPoint2D* p = prev; p; prev = p, p = NextTempPoint2D(p)) {
    if (p == FirstTempPoint2D()) WritePathMoveXY(p->x, p->y, 0);
    switch (static_cast<int>(p->value1)) {
      case kCutting: WriteCodedPoint(p->x, p->y, kWorkLevel, 0); break;
      case kRapid: WriteCodedPointFeed(p->x, p->y, kWorkLevel, 0, kFeedRapid); break;
      default:
        WriteCodedPointFeed(prev->x, prev->y, kSafeLevel1, 0, kFeedRapid);
        WriteCodedPointFeed(p->x, p->y, kSafeLevel1, 0, kFeedRapid);
        WriteCodedPointFeed(p->x, p->y, kApproachLevel, 0, kFeedRapid);
        WriteCodedPointFeed(p->x, p->y, kWorkLevel, 0, 0);
        break;
    }
  }
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int DrillAtPickedPoints() {
  for (;;) {
    double x = 0, y = 0;
    const int status = PickPointRubber2D(kCircle, kPromptDrill, &x, &y, settings2d().tools.drill_d[1] * 0.5);
    if (status == kEsc) {
      EndCommand2D();
      return 0;
    }
    if (status == 0 || status == kCancelled) break;
    if (status == kTakeBack) {
      take_back();
      continue;
    }
    if (status < 1) continue;
    AddTempPoint2D(x, y);
    EnableUndo(1);
  }
  EnableUndo(0);
  if (TempPointCount2D() == 0) return 0;
  set_detail_changed(1);
  bool made = CreateDrillingToolpath(DrillName2D(), 0);
  if (made) {
    WriteToolpathMark900();
    for (TempPoint2D* p = FirstTempPoint2D(); p; p = NextTempPoint2D(p)) WritePathPointIfMoved(p->x, p->y);
    made = close_work_file();
  } else {
    work_file_failed();
  }
  EndCommand2D();
  return made ? 1 : 0;
}

int EngraveAtPickedPoints() {
  set_detail_changed(1);
  int kind = kCutting;
  OpenMoveKindPanel(&kind);
  for (;;) {
    SetMoveKind(kCutting);
    const int figure = TempPointCount2D() > 0 ? kRubberLine : kCircle;
    double x = 0, y = 0;
    const int status = PickPointRubber2D(figure, kPromptEngrave, &x, &y, DetailMillTool2D().diameter * 0.5);
    GetMoveKind(&kind);
    if (status == kEsc) {
      EndCommand2D();
      CloseMoveKindPanel();
      return 0;
    }
    if (status == 0 || status == kCancelled) break;
    if (status == kTakeBack) {
      take_back();
      if (const TempPoint2D* last = LastTempPoint2D()) SetRubberFixedPoint2D(last->x, last->y);
      continue;
    }
    if (status < 1) continue;
    AddTempPointDir2D(x, y, kind, 0);
    SetRubberFixedPoint2D(x, y);
    EnableUndo(1);
  }
  EnableUndo(0);
  CloseMoveKindPanel();
  if (TempPointCount2D() == 0) return 0;
  set_detail_changed(1);
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  ParamRowsGet(Freza5Table(kEngravingCutterKeys, &cutter));
  bool made = CreateMarkingToolpath(cutter);
  if (made) {
    WritePickedEngraving();
    made = close_work_file();
  } else {
    work_file_failed();
  }
  EndCommand2D();
  return made ? 1 : 0;
}

void DrillAtToolpathPoints(const char* path) {
  EndCommand2D();
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return;
  char line[kLineSize];
  bool ok = read_line(f, line) && (line[0] != 'C' || read_line(f, line));
  double v[6];
  const int numbers = ok ? ScanValues(line, "g g g g g g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) : 0;
  PlungeReader r{f};
  r.three_d = numbers > 4;
  if (numbers > 1) {
    while (!r.stop && read_line(f, line)) {
      int code = 0;
      if (ScanValues(line, "d", &code) < 1) continue;
      if (code >= 1000 && code <= 1100) r.header(code);
      else if (code == 900 || code == 1) break;
      else if (code < 699 || code > 899) r.point();
    }
  }
  std::fclose(f);
  for (TempPoint2D* p = FirstTempPoint2D(); p; p = NextTempPoint2D(p)) {
    if (r.three_d) WritePathPointIfMovedZ(p->x, p->y, p->value1);
    else WritePathPointIfMoved(p->x, p->y);
  }
  EndCommand2D();
}

}  // extern "C"
