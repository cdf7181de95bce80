#pragma once
// Private messages of the main window, posted by every layer of the core
// and handled by the window thread.
#include "platform/win_types.h"

namespace zor::shell {

inline constexpr UINT kMsgCursor = 1284;
inline constexpr UINT kMsgPanels = 1286;
inline constexpr UINT kMsgProgress = 1287;
inline constexpr UINT kMsgAptEditor = 1288;
inline constexpr UINT kMsgModeless = 1294;
inline constexpr UINT kMsgOpenGL = 1306;

}  // namespace zor::shell
