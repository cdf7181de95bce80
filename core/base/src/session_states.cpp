#include "base/session_states.h"

namespace zor::base {

TypedStates& session_states() {
  // Made once and never freed: the session lives as long as the process.
  static TypedStates* const states = new TypedStates;
  return *states;
}

}  // namespace zor::base
