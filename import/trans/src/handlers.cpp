/*
 * Keeps one set of callbacks for the whole program, which the C setters replace and the stop,
 * progress and file checks call if set.
 */
#include "handlers.h"

namespace trans {

Handlers& handlers() {
  static Handlers h;
  return h;
}

bool stop_asked(double fraction) {
  // When the break test says stop, the progress bar is not called.
  if (handlers().stop && handlers().stop()) return true;
  return handlers().progress && handlers().progress(1, fraction) == 1;
}

ProgressScope::ProgressScope(int message) {
  if (handlers().progress) handlers().progress(0, message);
}
ProgressScope::~ProgressScope() {
  if (handlers().progress) handlers().progress(2, 0);
}

bool translator_files(int count, char** vector, int missing_message) {
  // The count is tested first, so vector[1] and vector[2] are read only when present; empty names
  // count as missing.
  if (count >= 3 && vector && vector[1] && vector[2] && *vector[1] && *vector[2]) return true;
  report(missing_message);
  return false;
}

}  // namespace trans

using namespace trans;

extern "C" {

void IGES_SetErrMesHandler(TransErrorHandler handler) { handlers().error = handler; }
void IGES_SetBrkHandler(TransBreakHandler handler) { handlers().stop = handler; }
void IGES_SetProgressHandler(TransProgressHandler handler) { handlers().progress = handler; }

}  // extern "C"
