#pragma once
// States kept by type (see utils/typed_states.h): the session and each
// document keep theirs so.
#include "utils/typed_states.h"

namespace zor::base {

using TypedStates = utils::TypedStates;

}  // namespace zor::base
