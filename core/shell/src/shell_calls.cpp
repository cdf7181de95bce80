// The shell's answers to the calls of the lower layers (base/shell_calls.h),
// registered when the core is loaded.
#include "base/shell_calls.h"

#include "shell/command_handlers.h"
#include "shell/main_menu.h"
#include "shell/redraw_thread.h"
#include "shell/status_bar.h"
#include "shell/toolbar.h"

namespace {

// The entries are matched by position, so their order must follow the structure in
// base/shell_calls.h; swapping two of the same type, such as EnableUndo and EnableRedo, could
// still compile. The comma expression gives true after registering. Initialisers of other source
// files cannot count on this having run, as their order is not fixed.
[[maybe_unused]] const bool g_registered = (zor::base::register_shell_calls({
                                                StatusBarShowDepth,
                                                StatusBarShowNumber,
                                                PushLastFileMenu,
                                                SetGridButtonState,
                                                PressViewButton,
                                                DrawReq,
                                                zor::shell::current_command_id,
                                                EnableUndo,
                                                EnableRedo,
                                            }),
                                            true);

}  // namespace
