#pragma once
// Command threads and the hand-over of user input. Every command runs in a
// worker thread of its own. At most one ordinary command runs at a time
// (inside the command lock); a new ordinary command cancels one that waits
// for input (status -2) and is refused while one computes. The 41
// transparent commands (views, zoom, measuring, the entity popup) run
// inside the transparent lock beside an ordinary command that waits, and
// take the input while they run. The display lock serialises every change
// of the model and every drawing.
#include "base/command_queries.h"
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Input statuses handed to a waiting command.
enum InputStatus {
  kInputPoint = 1,      // point, Enter or a list double click
  kInputEnd = 0,        // right button
  kInputEsc = -1,
  kInputCancelled = -2, // another command starts
  kInputOption = -3,    // a selection option of the pick dialog changed
  kInputTyped = -4,     // coordinates typed
  kInputTakeBack = -5,  // take back the last input
};

// Cancels a running transparent command and waits until it has ended.
void CancelTransparentCommand();
int IsTransparentCommand(unsigned id);
// While set, ordinary commands are refused; returns the previous value.
int SetCommandsBlocked(int flag);

}  // extern "C"

namespace zor::shell {

// Start-up: the three locks, then (later) the two input events.
ZOR3D_API void init_command_locks();
ZOR3D_API void create_input_events();
// Tear-down: lets running commands end (cancelling those that wait, for at
// most timeout_ms), closes the events and deletes the locks.
void end_command_framework(unsigned timeout_ms = 2000);

// The window thread starts a worker thread for a command id; it does not wait.
void start_command(unsigned id);
// Giving input (window thread or dialogs): closes the error window, sets
// the status (and the point, when given) and signals the event of the
// command kind that runs.
ZOR3D_API void give_input(int status, bool has_point = false, int x = 0, int y = 0);
// The list double click of the graphic window: always the ordinary event.
void give_list_input();

// Number of command threads that exist.
int running_commands();
// Waits until no command thread exists; false on time-out.
bool wait_commands_idle(unsigned timeout_ms);
// True while an ordinary command computes (new ordinary commands are refused).
bool command_computing();

// How long PointWait waits for input before it asks the UI driver (the
// person) and fails when the driver holds no input answer; 0 waits forever.
void set_input_wait_limit(unsigned ms);
unsigned input_wait_limit();

// Cursor shape asked for by the command framework: 1 busy, 0 input.
int requested_cursor();

}  // namespace zor::shell
