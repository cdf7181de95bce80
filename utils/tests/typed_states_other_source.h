#pragma once
// A state of a type named Kept in another source's anonymous namespace.
#include "utils/typed_states.h"

int& other_source_kept(utils::TypedStates& states);
