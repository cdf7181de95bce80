/*
 * Hands callers a count kept under a type only this source can name.
 */
#include "typed_states_other_source.h"

namespace {

struct Kept {
  int count = 0;
};

}  // namespace

// By reference, so a caller's assignment changes the kept state.
int& other_source_kept(utils::TypedStates& states) { return states.get<Kept>().count; }
