#pragma once
// Confirmation of a freshly computed toolpath: the file is drawn in the
// graphic window and the user accepts (1) or refuses it. Callers take only
// 1 as acceptance and delete a refused new toolpath file.
#include <cstdio>

#include "base/export.h"
#include "toolpath/toolpath_display.h"

extern "C" {

// 0 when nothing was shown (error 828: not a text toolpath; error 120: not
// openable); -1 when the file has no header or Esc ended the drawing;
// otherwise the input status of the user's answer.
int ConfirmToolpathEx(const char* path, int unused, int prompt);
ZOR3D_API int ConfirmToolpath3D(const char* path, int prompt);
// Confirmation while the comment dialog shows the toolpath's comment; an
// accepted toolpath takes the edited comment. 0 when the comment cannot be
// read, else the confirmation's result.
int CommentToolpath3D(const char* path, int prompt);

void RedrawView();

}  // extern "C"

namespace zor::toolpath {
// Nesting depth of running confirmations.
int confirm_nesting();
}  // namespace zor::toolpath
