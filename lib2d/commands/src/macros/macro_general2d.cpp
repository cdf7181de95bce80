// The functions of general use of the scripts: the beep, Esc, messages,
// the time and date, the files of the scripts and the toolpath files of
// the current detail, the view, and the rows that do nothing.
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "lib2d/macros2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "macro_args2d.h"
#include "utils/file_utils.h"
#include "lib2d/messages2d.h"

using namespace zor2d::macro;

namespace {

const char* needed_text(void** a, int k) {
  const char* t = text_at(a, k);
  if (!t) ErrMes(kEmpty);
  return t;
}

}  // namespace

void zor2d::MacroDate2D(std::time_t when, int* day, int* month, int* year, int* weekday) {
  std::tm t{};
  localtime_r(&when, &t);
  *day = t.tm_mday, *month = t.tm_mon, *year = t.tm_year, *weekday = t.tm_wday;
}

ZOR2D_MACRO_FN(beep) {
  (void)a;
  SOUND();
  return 1;
}

ZOR2D_MACRO_FN(check_esc) {
  int_at(a, 0) = zor_esc_hit() ? 1 : 0;
  return 1;
}

ZOR2D_MACRO_FN(wait_key) {
  (void)a;
  get_alternative_u2d(0, 0, 1, 1);
  return 1;
}

ZOR2D_MACRO_FN(error_message) {
  error_message2d(1000, needed_text(a, 0));
  return 1;
}

ZOR2D_MACRO_FN(autoscale) {
  (void)a;
  AutoScale2D();
  return 1;
}

ZOR2D_MACRO_FN(get_time) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  int_at(a, 0) = t.tm_hour, int_at(a, 1) = t.tm_min, int_at(a, 2) = t.tm_sec;
  return 1;
}

ZOR2D_MACRO_FN(get_date) {
  zor2d::MacroDate2D(std::time(nullptr), &int_at(a, 0), &int_at(a, 1), &int_at(a, 2), &int_at(a, 3));
  return 1;
}

ZOR2D_MACRO_FN(path_filename) {
  const int n = int_at(a, 0);
  if (n < 1) ErrMes(kCancelled);
  set_text(a, 1, DetailToolpathPath2D(DetailPath2D(), n).c_str());
  return 1;
}

ZOR2D_MACRO_FN(remove_file) {
  int_at(a, 1) = DeleteFileByName(needed_text(a, 0)) ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(rename_file) {
  const char* from = needed_text(a, 0);
  const char* to = needed_text(a, 1);
  int_at(a, 2) = std::rename(from, to) == 0 ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(copy_file) {
  const char* from = needed_text(a, 0);
  const char* to = needed_text(a, 1);
  int_at(a, 2) = CopyFileOver(to, from) ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(access_file) {
  int_at(a, 1) = FileExists(needed_text(a, 0)) ? 1 : 0;
  return 1;
}

ZOR2D_MACRO_FN(test_procedure22) {
  (void)a;
  return 1;
}
ZOR2D_MACRO_FN(delphi1) {
  (void)a;
  return 1;
}
ZOR2D_MACRO_FN(delphi2) {
  (void)a;
  return 1;
}

// The table postprocessor's test form, when a postprocessor editor has
// registered it; else the run is told plainly that it is not there.
ZOR2D_MACRO_FN(test_procedure) {
  (void)a;
  if (auto f = zor::shell::entry<int()>("TablePostTestForm")) f();
  else zor::shell::command_unavailable("TablePostTestForm");
  return 1;
}

ZOR2D_MACRO_FN(test_procedure2) {
  (void)a;
  if (auto f = zor::shell::entry<int(int)>("JobTreeCommand")) f(0);
  return 1;
}

// The frame primitive of the drafting commands, so that a border made by
// a script reopens in the frame dialog like one drawn by hand. The status
// stays 0 even when the sizes make no shape (the primitive has said why):
// scripts test the handle.
ZOR2D_MACRO_FN(create_border) {
  Contour2D* frame = create_frame_prim(real_at(a, 0), real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4),
                                       int_at(a, 5), int_at(a, 6), 0.0);
  ref_at(a, 7) = frame ? new_ref(kKindContour, frame) : nullptr;
  int_at(a, 8) = 0;
  return 1;
}
