#pragma once
#include "base/export.h"
// The command framework's services that every layer of the core calls:
// the display lock, which serialises every change of the model and every
// drawing, and the input a waiting command receives. The display lock lives
// here; the input is answered by the shell's command framework, which
// registers its two queries when the core is loaded (the shell sits above
// every layer that waits for input, so they reach it only through this
// table). Until then no Esc is pending and a wait for input ends with Esc.
extern "C" {

// Blocks the calling command until the user gives input; returns the input
// point (graphic-window pixels) and the status (see InputStatus).
ZOR3D_API void PointWait(int* x, int* y, int* status);
// 1 when the input status is negative (Esc, cancelled, ...), else 0.
ZOR3D_API int zor_esc_hit();
// Gives a waiting command its input status (dialogs of the lower layers
// answer a command this way); nothing without the command framework.
ZOR3D_API void SetRetStat(int status);
ZOR3D_API void EnterDisplay();
ZOR3D_API void LeaveDisplay();

}  // extern "C"

namespace zor::base {

// The command framework's answers to the queries above.
struct CommandQueries {
  void (*point_wait)(int* x, int* y, int* status);
  int (*esc_hit)();
  void (*set_ret_stat)(int status);
};
ZOR3D_API void register_command_queries(const CommandQueries& queries);
// The queries registered now (tests that stand in for the framework for a
// while put them back).
ZOR3D_API CommandQueries registered_command_queries();

}  // namespace zor::base
