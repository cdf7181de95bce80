#pragma once
// The session: what a run of the system keeps apart from any one model (the
// windows' and dialogs' states, what the user chose last, the commands'
// inputs), and which open model is the active one.
#include <memory>

#include "base/session_states.h"

namespace zor::model {

class ModelDocument;

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The state a module keeps for the session, by its own type. The states
  // are kept in the lowest layer (base/session_states.h), where the layers
  // below the model reach the same ones.
  template <typename T>
  T& state() {
    return base::session_state<T>();
  }

  // The document every model call works on: the session's first document
  // until another is made active.
  ModelDocument& active_document();
  // Makes document the active one; returns the one that was.
  ModelDocument& make_active(ModelDocument& document);

 private:
  struct Documents;
  std::unique_ptr<Documents> documents_;
};

// The session of the process. It lives as long as the process, so that no
// call made while the process ends finds it or its first document gone.
Session& session();

// The session's state of type T for a call made often, found once per
// thread.
using base::cached_session_state;

}  // namespace zor::model
