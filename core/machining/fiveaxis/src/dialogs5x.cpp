/*
 * Runs the 5-axis dialogs through functions looked up by name, and turns the workers' result codes
 * into messages. run_dialog_5x finds the dialog's table row and copies the record its function
 * returns into a common block of words. report_and_save_5x ends a run: message first, then the
 * file if the result allows it, then the list is freed.
 */
#include "fiveaxis/dialogs5x.h"

#include <cstdarg>
#include <cstdio>

#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/toolpath5x_file.h"
#include "platform/message_box.h"

namespace zor::fiveaxis {
namespace {

constexpr int kErrorText = 1000;  // error whose text is its argument

// The record is returned by value, so N must match the size the entry really returns; that is why
// each size has its own instantiation. When the entry is missing, out is left as it was.
template <int N>
bool copy_record(const char* name, Mill5xDialogParams& out) {
  auto f = shell::entry<DialogRecord5x<N>()>(name);
  if (!f) return shell::command_unavailable(name), false;
  const DialogRecord5x<N> r = f();
  static_assert(N <= kMaxDialogWords5x);
  for (int w = 0; w < N; ++w) out.words[w] = r.words[w];
  out.count = N;
  return true;
}

}  // namespace

Mill5xDialogParams run_dialog_5x(Dialog5x which) {
  Mill5xDialogParams p;
  for (const DialogEntry5x& e : kDialogEntries5x) {
    if (e.which != which) continue;
    switch (e.words) {
      case 6: copy_record<6>(e.entry, p); break;
      case 10: copy_record<10>(e.entry, p); break;
      case 14: copy_record<14>(e.entry, p); break;
      case 34: copy_record<34>(e.entry, p); break;
      case 40: copy_record<40>(e.entry, p); break;
      case 42: copy_record<42>(e.entry, p); break;
      case 44: copy_record<44>(e.entry, p); break;
      case 52: copy_record<52>(e.entry, p); break;
      // A size without a case leaves p as constructed, just as a missing entry does.
      default: break;
    }
  }
  return p;
}

const char* row_text_5d() {
  auto f = shell::entry<const char*()>("get_row_text_5d");
  const char* text = f ? f() : nullptr;
  return text ? text : "";
}

const char* message_text_5d(int n) {
  auto f = shell::entry<const char*(int)>("get_message_string_5d");
  const char* text = f ? f(n) : nullptr;
  return text ? text : "";
}

// The looked-up text serves as the format, so its conversions must match the arguments passed.
// Text beyond 1023 characters is cut.
void show_5x_message(int n, ...) {
  char text[1024];
  va_list args;
  va_start(args, n);
  std::vsnprintf(text, sizeof text, message_text_5d(n), args);
  va_end(args);
  zor_error_message(kErrorText, text);
}

void show_5x_note(int n) { MessageBoxA(nullptr, message_text_5d(n), "Zorva", MB_OK); }

// True means that whatever list exists may be saved, not that the run succeeded: a path stopped by
// Esc is kept, while one that ended for lack of points or memory is dropped.
bool report_result_5x(int result) {
  switch (result) {
    case kDone5x: return true;
    case kZeroLength5x: show_5x_message(501); return true;
    case kNoPoints5x: zor_error_message(701); return false;
    case kNoMemory5x: zor_error_message(201); return false;
    case kNotClosed5x: show_5x_message(511); return true;
    case kCancelled5x: show_5x_message(506); return false;
    case kEsc5x: zor_error_message(702); return true;
    default: return false;
  }
}

void report_and_save_5x(int result, Path5xPoint** list, double D, double R, double third, int type) {
  const bool keep = report_result_5x(result);
  _SB_Message("");
  if (keep && list && *list) SaveToolpath5x(list, D, R, third, type);
  Path5xPoint_FreeList(list);
}

}  // namespace zor::fiveaxis
