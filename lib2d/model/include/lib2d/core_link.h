#pragma once
// What the 2D model takes from the core library: the display lock, numbered
// error messages, the mode, the level table and the model file's line input
// and output are the core's own; this header gathers them for the 2D code
// and adds the little the core does not offer.
#include <cstdio>

#include "model/levels.h"
#include "shell/command_thread.h"
#include "shell/host_entry.h"
#include "base/messages.h"
#include "base/shell_state.h"

// Holds the core's display lock for a scope.
struct DisplayLock2D {
  DisplayLock2D() { EnterDisplay(); }
  ~DisplayLock2D() { LeaveDisplay(); }
  DisplayLock2D(const DisplayLock2D&) = delete;
  DisplayLock2D& operator=(const DisplayLock2D&) = delete;
};

// Hooks the whole library calls; they do nothing.
void on_alloc_failure();
void on_write_error(const char* file_name, std::FILE* stream);
