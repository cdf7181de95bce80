#pragma once
// The states of the run, kept by type: what the session keeps apart from
// any one model (windows, dialogs, what the user chose last). The session
// (model/session.h) hands them out as its own; they are the utility
// library's session states, so that every layer and every library below
// the core reaches the same ones. They live as long as the process, so a
// thread still running as it ends never meets one destroyed.
#include "base/typed_states.h"

namespace zor::base {

inline TypedStates& session_states() { return utils::session_states(); }

// The session's state of type T, made on first use.
template <typename T>
T& session_state() {
  return session_states().get<T>();
}

// The same for a call made often (the drawing's primitives, the window
// handles): found once per thread and kept, as the states never go.
template <typename T>
T& cached_session_state() {
  // A thread-local cache of the session's own state, never a state of its own.
  thread_local T* const state = &session_state<T>();
  return *state;
}

}  // namespace zor::base
