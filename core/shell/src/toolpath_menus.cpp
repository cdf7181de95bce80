// The toolpath panels of the 3D mode and the postprocessor tools.
#include "shell/toolpath_menus.h"

#include <cstdio>
#include <string>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/gdi_layer.h"
#include "model/obj3d.h"
#include "shell/command_handlers.h"
#include "shell/param_dialogs.h"
#include "shell/playback_panel.h"
#include "shell/simulator_handover.h"
#include "toolpath/path_list.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_display.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"
#include "utils/file_utils.h"
#include "utils/program_runner.h"

using namespace zor::shell;
using zor::toolpath::open_file;

namespace {

constexpr int kPromptShow = 260;
constexpr int kPromptNew = 261;
constexpr int kPromptDelete = 272;
constexpr int kPromptComment = 300;
constexpr int kCommentDialog = 68;
constexpr int kHeightDialog = 132;
constexpr int kStatusFirstMerge = 376;
constexpr int kStatusNextMerge = 377;
constexpr int kErrNotText = 828;
constexpr int kErrOpen = 120;

// Choices repeat until the user cancels or there is no toolpath.
template <class Fn>
void for_each_chosen(Fn fn) {
  char path[260];
  while (zor_get_toolpath_number(path) >= 1) {
    if (!fn(path)) return;
  }
}

void show_toolpaths() {
  for_each_chosen([](const char* path) { return ConfirmToolpath3D(path, kPromptShow) > 0; });
}

void delete_toolpaths() {
  for_each_chosen([](const char* path) {
    const int answer = ConfirmToolpath3D(path, kPromptDelete);
    if (answer < 0) return false;
    if (answer >= 1) DeleteFileByName(path);
    return true;
  });
}

void comment_toolpaths() {
  for_each_chosen([](const char* path) {
    std::FILE* f = open_file(path, "rb");
    const int first = f ? std::fgetc(f) : 'C';
    if (f) std::fclose(f);
    if (first == 'C') {
      const int answer = ConfirmToolpath3D(path, kPromptComment);
      if (answer < 0) return false;
      if (answer == 0) return true;
    }
    char comment[256];
    if (!ReadToolpathComment(path, comment, sizeof comment)) return true;
    if (zor_edit_params(0, kCommentDialog, comment) > 0) WriteToolpathComment(path, comment);
    return true;
  });
}


// The merge's output: a temporary file, deleted on every way out.
struct MergeFile {
  std::string path;
  std::FILE* file = nullptr;
  ~MergeFile() {
    if (file) std::fclose(file);
    if (!path.empty()) DeleteFileByName(path.c_str());
  }
};

// Appends the moves of one chosen toolpath at the common height; false
// when it could not be read or the copy failed.
bool copy_into_merge(std::FILE* out, const char* path, double height) {
  std::FILE* in = open_file(path, "r");
  if (!in) {
    zor_error_message(kErrOpen, path);
    return false;
  }
  double D, R, L, h;
  int code;
  bool ok = ReadPathHeader(in, &D, &R, &L, &code, &h) != kRecordEnd && WritePathPoints(out, in, height) == 1;
  std::fclose(in);
  return ok;
}

// 3D strategies of the panel rows, with the frame settings of each case.
struct StrategyRow {
  int menu_case;
  const char* entry;
  int argument;           // -1: the strategy takes none
  bool four_axis_off;
  bool hatch_or_equidistant;
};

constexpr StrategyRow kStrategies[] = {
    {1, "MillCntOnSrf1", -1, false, false},    {2, "MillCntOnSrf", -1, false, false},
    {4, "MillEquidTrix", 0, true, true},       {5, "MillSrfUV", -1, false, false},
    {6, "MillEquidTrix", 1, true, true},       {7, "MillBetween2B3", -1, true, false},
    {8, "MillBetween2B2", -1, true, false},    {9, "MillBetween2B", -1, true, false},
    {10, "MillCont3D2", -1, true, false},      {11, "MillCont3D", -1, true, false},
    {12, "MillZLevel", -1, true, false},       {13, "MillSrfUVShell", -1, false, false},
    {14, "RecalcToolpath3D", -1, true, false},
};

int run_strategy_row(void* argument) {
  const auto& row = *static_cast<const StrategyRow*>(argument);
  if (row.argument >= 0) {
    if (auto f = entry<int(int)>(row.entry)) return f(row.argument);
  } else if (auto f = entry<int()>(row.entry)) {
    return f();
  }
  return command_unavailable(row.entry);
}

constexpr const char* k5xStrategies[] = {"Mill5xSpiral",  "Mill5xRough",  "Mill5xTwoLines", "Mill5xMiddle",
                                         "Mill5xContour", "Mill5xConvec", "Mill5xBridge",   "Mill5xSingle",
                                         "Mill5xSinvec",  "Mill5xCase10"};

}  // namespace

extern "C" {

void SetToolAxisOutput(int flag) {
  zor::toolpath::path_writer_settings().axis_output = flag != 0 ? 1 : 0;
}

// The switch is the toolpath writer's own: the menu shows what it writes.
int GetToolAxisOutput() { return zor::toolpath::path_writer_settings().axis_output; }

int PlayToolpath(const char* path, int prompt) {
  SetPathDisplayDynamic(1);
  InitDinPathDialog(GetPlaybackSpeed());
  const int result = ConfirmToolpathEx(path, 0, prompt);
  EndDinPathDialog();
  SetPathDisplayDynamic(0);
  return result;
}

void PlayToolpathsMenu() {
  SetPathDisplayDynamic(1);
  InitDinPathDialog(GetPlaybackSpeed());
  for_each_chosen([](const char* path) {
    SetPathDisplayDynamic(1);
    const int result = ConfirmToolpathEx(path, 0, kPromptShow);
    return result > 0;
  });
  EndDinPathDialog();
  SetPathDisplayDynamic(0);
}

int MergeToolpaths() {
  char path[260];
  zor_message(kStatusFirstMerge);
  if (zor_get_toolpath_number(path) < 1) return 0;
  if (!IsTextToolpath(path)) {
    zor_error_message(kErrNotText);
    return 1;
  }
  std::FILE* first = open_file(path, "r");
  if (!first) return zor_error_message(kErrOpen, path), 0;
  double D = 0, R = 0, L = 0, height = 0;
  int code = 0;
  const bool header = ReadPathHeader(first, &D, &R, &L, &code, &height) != kRecordEnd;
  std::fclose(first);
  if (!header || zor_edit_params(0, kHeightDialog, &height) != 1) return 0;

  MergeFile merge;
  if (!MakeTempFileName(merge.path, "##merg")) return 0;
  // A work file of the temporary folder; the toolpath takes it through the
  // file replacement (CopyFileOver).
  merge.file = open_file(merge.path.c_str(), "w");
  if (!merge.file) return zor_error_message(kErrOpen, merge.path.c_str()), 0;
  if (WritePathHeader5(merge.file, D, R, L, code, height) != 1) return 0;
  if (!copy_into_merge(merge.file, path, height)) return 0;
  for (;;) {
    zor_message(kStatusNextMerge);
    const int n = zor_get_toolpath_number(path);
    if (n == -1) return 0;
    if (n < 1) break;
    if (!IsTextToolpath(path)) {
      zor_error_message(kErrNotText);
      continue;
    }
    if (!copy_into_merge(merge.file, path, height)) return 0;
  }
  const bool written = zor::toolpath::close_checked(merge.file);
  merge.file = nullptr;
  if (!written) return zor_error_message(801), 0;
  char target[260];
  if (zor_init_path_name(target) < 1) return 0;
  if (!CopyFileOver(target, merge.path.c_str())) return zor_error_message(kErrOpen, target), 0;
  if (CommentToolpath3D(target, kPromptNew) != 1) DeleteFileByName(target);
  return 1;
}

int PathMenu(int item) {
  switch (item) {
    case 1: show_toolpaths(); return 1;
    case 2: return MergeToolpaths();
    case 3: delete_toolpaths(); return 1;
    case 4: comment_toolpaths(); return 1;
    case 5: PlayToolpathsMenu(); return 1;
    case 6: return SimulateToolpaths();
    default: return 0;
  }
}

int Path3DMenu(int menu_case) {
  const StrategyRow* row = nullptr;
  for (const auto& r : kStrategies)
    if (r.menu_case == menu_case) row = &r;
  auto& settings = zor::toolpath::path_writer_settings();
  settings.menu_case = menu_case;
  settings.hatch_or_equidistant = 0;
  if (row == nullptr) return 0;
  if (row->four_axis_off) settings.four_axis = 0;
  if (row->hatch_or_equidistant) settings.hatch_or_equidistant = 1;
  // With no free number the strategy is not run: the path would name
  // toolpath 999, which must not be overwritten or deleted.
  char path[260];
  const int number = zor::toolpath::run_path_strategy(path, run_strategy_row, const_cast<StrategyRow*>(row));
  SetPathDisplayActive(0);
  ClearPathDisplay();
  const bool accepted = number > 0 && CommentToolpath3D(path, kPromptNew) == 1;
  if (number > 0 && !accepted) DeleteFileByName(path);
  gs_set_line_type(0);
  Obj3D_SetFlagsAll(0xdf, 0x8800);
  RedrawView();
  return accepted ? 1 : 0;
}

int Path5xMenu(int menu_case) {
  if (menu_case >= 1 && menu_case <= 10) {
    const char* name = k5xStrategies[menu_case - 1];
    if (auto f = entry<int()>(name)) return f();
    return command_unavailable(name);
  }
  if (menu_case >= 11 && menu_case <= 15) return gprintf("N_%d", menu_case);
  return 0;
}

// The postprocessor manager starts beside the system's programs, by its own
// name and answered as the host is (headless); the table-postprocessor
// editor is an entry of the library that offers it.
int RunPostTool(int item) {
  if (item == 1)
    return RunProgram(0, "postzor", std::vector<std::string>{"--headless"}) ? 1 : command_unavailable("postzor");
  if (item == 2) {
    if (auto editor = entry<int()>("POSTPAR_infc_new")) return editor();
    return command_unavailable("POSTPAR_infc_new");
  }
  return 0;
}

}  // extern "C"

namespace {

// The playback in the toolpath store reads the panel through these.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("DinPathGetParams", reinterpret_cast<void*>(DinPathGetParams)),
     ZorRegisterEntry("DinPathContinuePlay", reinterpret_cast<void*>(DinPathContinuePlay)), true);

}  // namespace
