#pragma once
// Context help of the core's dialogs: a help request on a control of a
// dialog is looked up by the dialog's template name in the help-topic
// table and shown as pop-up help from the help file "zor.hlp" of the
// program folder.
#include <string>

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

constexpr int HELPINFO_WINDOW = 1;
constexpr int HELPINFO_MENUITEM = 2;
constexpr UINT HELP_WM_HELP = 12;

// The help request record of WM_HELP.
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};

// 1 when the request was for a control of a dialog whose template is in
// the table (the help is shown), else 0.
ZOR3D_API int ShowHelpPic_3D(const HELPINFO* request);
// The same, handing a request the core does not know to the 2D library.
ZOR3D_API int ShowDialogHelpCore(const HELPINFO* request);

}  // extern "C"

namespace zor::shell {

inline constexpr int kHelpTopicRows = 80;

// The pair list of a template: control id, help context id, ..., 0, 0;
// null when the template is not in the table.
const unsigned* help_pairs(const std::string& template_name);

}  // namespace zor::shell
