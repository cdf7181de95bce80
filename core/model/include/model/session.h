#pragma once
// The session: what a run of the system keeps apart from any one model (the
// windows' and dialogs' states, what the user chose last, the commands'
// inputs), and which open model is the active one.
#include "model/typed_states.h"

namespace zor::model {

class ModelDocument;

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The state a module keeps for the session, by its own type.
  template <typename T>
  T& state() {
    return states_.get<T>();
  }

  // The document every model call works on: the session's first document
  // until another is made active.
  ModelDocument& active_document();
  // Makes document the active one; returns the one that was.
  ModelDocument& make_active(ModelDocument& document);

 private:
  TypedStates states_;
  struct Documents;
  std::unique_ptr<Documents> documents_;
};

// The session of the process. It lives as long as the process, so that no
// call made while the process ends finds it or its first document gone.
Session& session();

}  // namespace zor::model
