// The session: its states and its documents.
#include "model/session.h"

#include <atomic>

#include "model/model_document.h"

namespace zor::model {

struct Session::Documents {
  ModelDocument first;
  // Atomic: the redraw thread reads the model the window thread switches.
  std::atomic<ModelDocument*> active{&first};
};

Session::Session() : documents_(std::make_unique<Documents>()) {}
Session::~Session() = default;

ModelDocument& Session::active_document() { return *documents_->active.load(); }

ModelDocument& Session::make_active(ModelDocument& document) { return *documents_->active.exchange(&document); }

Session& session() {
  static Session* const the_session = new Session;
  return *the_session;
}

ModelDocument& active_document() { return session().active_document(); }
ModelDocument& make_active(ModelDocument& document) { return session().make_active(document); }

}  // namespace zor::model
