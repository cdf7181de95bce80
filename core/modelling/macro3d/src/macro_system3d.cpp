// Built-ins that need no geometry: messages, time, waiting, the script's
// files and APT records, and text conversions.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "macro_args3d.h"
#include "macro_rows3d.h"
#include "utils/codepage_text.h"
#include "utils/file_utils.h"

using namespace zor::macro3d;

namespace {

constexpr int kMessageText = 1000;  // "%s"
constexpr size_t kFileNameSize = 260;

// localtime_r fills the caller's own struct, so the result does not sit in the static buffer that
// localtime shares between calls.
std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

}  // namespace

namespace zor::macro3d {

// The values are cleared before the prefix is tested, so a line that is no record also leaves six
// zeros. "GOTO/10,20,5" gives 10, 20, 5, 0, 0, 0: strtod stops at a comma, and the loop ends where
// no further comma follows.
int parse_goto_record(const char* line, double values[6]) {
  for (int i = 0; i < 6; ++i) values[i] = 0.0;
  if (std::strncmp(line, "GOTO/", 5) != 0) return 0;
  const char* p = line + 5;
  for (int i = 0; i < 6; ++i) {
    values[i] = std::strtod(p, nullptr);
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return 1;
}

}  // namespace zor::macro3d

// The script's text goes in as the argument of a "%s" message, so percent signs in it are not read
// as a format.
ZSL3D_FN(error_message) {
  zor_error_message(kMessageText, needed_text(a, 0));
  return 1;
}

// Sleeps in short steps so that Esc stops the wait at once.
ZSL3D_FN(delay) {
  const int seconds = int_at(a, 0);
  if (seconds <= 0) return 1;
  // The steady clock keeps the length of the wait right when the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (zor_esc_hit()) ErrMes(kCancelled);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 1;
}

ZSL3D_FN(get_time) {
  const std::tm t = local_now();
  int_at(a, 0) = t.tm_hour, int_at(a, 1) = t.tm_min, int_at(a, 2) = t.tm_sec;
  return 1;
}

ZSL3D_FN(get_date) {
  const std::tm t = local_now();
  // tm counts months from 0 and years from 1900, so tm_mon 0 and tm_year 124 become 1 and 2024.
  // The weekday is passed on as it is, with 0 for Sunday.
  int_at(a, 0) = t.tm_mday, int_at(a, 1) = t.tm_mon + 1, int_at(a, 2) = t.tm_year + 1900, int_at(a, 3) = t.tm_wday;
  return 1;
}

ZSL3D_FN(check_esc) {
  int_at(a, 0) = zor_esc_hit() ? 1 : 0;
  return 1;
}

ZSL3D_FN(beep) {
  (void)a;
  SOUND();
  return 1;
}

// Kept for scripts written for older systems: they wait for nothing.
ZSL3D_FN(wait_key) {
  (void)a;
  return 1;
}
ZSL3D_FN(mill_demo) {
  (void)a;
  return 1;
}

ZSL3D_FN(get_filename) {
  char name[kFileNameSize] = {};
  // A longer preset name is cut to 259 characters plus the terminator.
  if (const char* old = text_at(a, 0)) std::snprintf(name, sizeof name, "%s", old);
  const char* filter = text_at(a, 1) ? text_at(a, 1) : "*.*";
  // The file dialogs belong to the shell, which registers them.
  const char* dialog = int_at(a, 2) ? "FileSaveDlg_ZSL3D" : "FileOpenDlg_ZSL3D";
  auto ask = zor::shell::entry<int(char*, const char*)>(dialog);
  if (!ask) {
    zor::shell::command_unavailable(dialog);
    // ErrMes has to leave the function here, because ask is null and is called next.
    ErrMes(kCancelled);
  }
  // A dismissed dialog sets status 1 and leaves the script's name argument as it was.
  if (ask(name, filter) <= 0) {
    int_at(a, 4) = 1;
    return 1;
  }
  set_text(a, 0, name);
  int_at(a, 4) = 0;
  return 1;
}

// The next GOTO record of the script's open file number n; zeros at the end.
ZSL3D_FN(get_apt_rec) {
  double values[6] = {};
  FILE* f = GetFilePtr(int_at(a, 0));
  char line[256];
  // Lines that are no GOTO record are read and dropped. The file position stays behind the record
  // found, so the next call goes on from there.
  while (std::fgets(line, sizeof line, f))
    if (parse_goto_record(line, values)) break;
  for (int i = 0; i < 6; ++i) real_at(a, i + 1) = values[i];
  return 1;
}

ZSL3D_FN(remove_file) {
  // Removing, renaming and copying report 0 for success and 1 for failure, while access_file below
  // reports 1 when the file exists.
  int_at(a, 1) = DeleteFileByName(needed_text(a, 0)) ? 0 : 1;
  return 1;
}

ZSL3D_FN(rename_file) {
  const char* from = needed_text(a, 0);
  const char* to = needed_text(a, 1);
  int_at(a, 2) = std::rename(from, to) == 0 ? 0 : 1;
  return 1;
}

ZSL3D_FN(copy_file) {
  const char* from = needed_text(a, 0);
  const char* to = needed_text(a, 1);
  // CopyFileOver takes the target first, the reverse of the script's argument order.
  int_at(a, 2) = CopyFileOver(to, from) ? 0 : 1;
  return 1;
}

ZSL3D_FN(access_file) {
  int_at(a, 1) = FileExists(needed_text(a, 0)) ? 1 : 0;
  return 1;
}

ZSL3D_FN(dos2win) {
  // Called for its check alone; the conversion then works directly on the argument's text.
  needed_text(a, 0);
  OemToAnsiInPlace(text_at(a, 0));
  return 1;
}

ZSL3D_FN(win2dos) {
  needed_text(a, 0);
  AnsiToOemInPlace(text_at(a, 0));
  return 1;
}
