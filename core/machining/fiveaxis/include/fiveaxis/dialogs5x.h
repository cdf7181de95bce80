#pragma once
#include "fiveaxis/dialog_records5x.h"
#include "fiveaxis/path5x_points.h"
// The 5-axis dialogs and numbered messages of the dialog library, which
// the core reaches by entry name only.

namespace zor::fiveaxis {

// The record of the dialog, copied word by word; answer 0 (cancelled) when
// the dialog library is not there (reported as unavailable).
Mill5xDialogParams run_dialog_5x(Dialog5x which);
// The row selection of the last accepted roughing dialog (its row word is
// 1 when there is one): a word cannot hold the text itself. Empty without
// the library.
const char* row_text_5d();
// The text of the library's message n; empty without the library.
const char* message_text_5d(int n);
// Message n formatted with the arguments (buffer of 1024 bytes), shown as
// error 1000.
void show_5x_message(int n, ...);
// Message n in a plain message box.
void show_5x_note(int n);

// The lead-in and lead-out of a record into a strategy's parameters (the
// fields lead_in_kind, lead_in[3], lead_in_clearance and their lead_out
// twins), from the words of its kinds, first values and clearances.
struct LeadWords5x {
  int in_kind, in, out_kind, out, in_clearance, out_clearance;
};
template <class Params>
void read_leads_5x(const Mill5xDialogParams& d, const LeadWords5x& w, Params& p) {
  p.lead_in_kind = d.get_int(w.in_kind);
  p.lead_out_kind = d.get_int(w.out_kind);
  for (int k = 0; k < 3; ++k) {
    p.lead_in[k] = d.get_double(w.in + 2 * k);
    p.lead_out[k] = d.get_double(w.out + 2 * k);
  }
  p.lead_in_clearance = d.get_double(w.in_clearance);
  p.lead_out_clearance = d.get_double(w.out_clearance);
}

// Results of the 5-axis workers.
// kNotClosed5x: a curve that has to close does not; kCancelled5x: Cancel
// pressed at the progress bar.
enum Result5x {
  kDone5x = 0,
  kZeroLength5x = 1,
  kNoPoints5x = 2,
  kNoMemory5x = 3,
  kNotClosed5x = 4,
  kCancelled5x = 5,
  kEsc5x = 13
};
// Shows a worker's result (messages 501, 511, errors 701, 201, message
// 506, error 702); true when the points made stand (done, a zero-length
// guide, an open curve, Esc).
bool report_result_5x(int result);
// A worker's result shown, the status bar cleared, and the points that
// stand written as the model's next toolpath with the cutter (D, R, third
// size, type) in its start line; the list is freed.
void report_and_save_5x(int result, Path5xPoint** list, double D, double R, double third, int type);

}  // namespace zor::fiveaxis
