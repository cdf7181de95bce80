#pragma once
// The strategies' dialogs live in the shell, above this layer: they are
// reached through the entry table, and one nobody registered is reported.
#include "base/entry_table.h"
#include "model/model_services.h"

namespace zor::strategies {

// The registered dialog of that name as a function of type F, or null
// after reporting the request as unanswered.
template <class F>
F* dialog_entry(const char* name) {
  F* f = shell::entry<F>(name);
  if (!f) model::unanswered(name);
  return f;
}

}  // namespace zor::strategies
