#pragma once
// The handlers the core sets before each translation: its error messages,
// its break test and its progress bar.
#include "trans/trans.h"

namespace trans {

struct Handlers {
  TransErrorHandler error = nullptr;
  TransBreakHandler stop = nullptr;
  TransProgressHandler progress = nullptr;
};
Handlers& handlers();

template <class... A>
void report(int message, A... a) {
  if (handlers().error) handlers().error(message, a...);
}

// 1 when the person asked to stop (the break test, or Cancel of the
// progress bar at the fraction shown).
bool stop_asked(double fraction);

// The progress bar from opening to closing.
struct ProgressScope {
  explicit ProgressScope(int message);
  ~ProgressScope();
};

// The input and output files of a translator's vector: false (message
// reported) when either is missing.
bool translator_files(int count, char** vector, int missing_message);

}  // namespace trans
