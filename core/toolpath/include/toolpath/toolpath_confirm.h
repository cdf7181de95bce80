#pragma once
// Confirmation of a freshly computed toolpath: the file is drawn in the
// graphic window and the user accepts (1) or refuses it. Callers take only
// 1 as acceptance and delete a refused new toolpath file.
#include <cstdio>

extern "C" {

// 0 when nothing was shown (error 828: not a text toolpath; error 120: not
// openable); -1 when the file has no header or Esc ended the drawing;
// otherwise the input status of the user's answer.
int ConfirmToolpathEx(const char* path, int unused, int prompt);
int ConfirmToolpath3D(const char* path, int prompt);
// Confirmation while the comment dialog shows the toolpath's comment; an
// accepted toolpath takes the edited comment. 0 when the comment cannot be
// read, else the confirmation's result.
int CommentToolpath3D(const char* path, int prompt);

// The toolpath display's part of the confirmation, reached through the
// core's entry table; without a registered display: no symbol, no drawing
// (the moves are only counted), no display list.
// 1 when the tool symbol was built.
int BuildToolSymbol(double D, double R, double L, double taper);
void FreeToolSymbol();
void SetPathDisplayActive(int active);
// Draws the moves of an open toolpath after its header; the number of moves
// drawn in moves. Above 0 when it ended normally, -1 on Esc.
int DrawToolpath3DFile(std::FILE* file, int* moves);
// Frees the drawn toolpath's display list, its marks and the last tool
// position and axis (called under the display lock).
void ClearPathDisplay();
void RedrawView();

}  // extern "C"

namespace zor::toolpath {
// Nesting depth of running confirmations.
int confirm_nesting();
}  // namespace zor::toolpath
