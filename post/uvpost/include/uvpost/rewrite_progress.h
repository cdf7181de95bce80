#pragma once
// Progress of a long uvpost operation: the core's progress bar when uvpost
// runs inside it, nothing otherwise.
#include "uvpost/export.h"

namespace uvpost {

struct RewriteProgress {
  void (*begin_fn)(int message) = nullptr;
  int (*step_fn)(double fraction) = nullptr;  // nonzero: cancelled
  void (*end_fn)() = nullptr;

  void begin(int message) const {
    if (begin_fn) begin_fn(message);
  }
  bool step(double fraction) const { return step_fn && step_fn(fraction) != 0; }
  void end() const {
    if (end_fn) end_fn();
  }
};

UVPOST_API RewriteProgress& rewrite_progress();

}  // namespace uvpost
