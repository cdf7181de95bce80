#pragma once
// Editing the program after composition: one technology change carried to
// every enabled operation, calls of a subroutine at picked points, and the
// macro cycle of an APT-form operation run again.
#include "platform/win_types.h"
#include "uvpost/export.h"
#include "uvpost/operation_list.h"

namespace uvpost {

// Opens the technology dialog of the machine kind over the insertion-point
// operation (the last one when there is none) and carries what the user
// changed to the other enabled operations.
UVPOST_API void EditCurrentTechnology(HWND owner);
// Writes each setting that differs by more than 0.01 from the edited
// operation's block as it was before the edit (`old`) into every enabled
// operation that carries technology; tool and corrections only reach the
// operations of the old tool.
UVPOST_API void PropagateChangedTechnology(const ParamBlock& old);
// Calls of the subroutine shown in `row` of the composition list, one per
// picked point, inserted before the insertion point. 1 when the user ended
// the picking (or the subroutine takes no point), 0 when the row is no
// subroutine, a dialog was cancelled or a block could not be made.
UVPOST_API int InsertSubroutineCalls(int row);
// Runs the macro cycle of the OP_MACRO operation of `row` with the
// operation's technology. 1 when the row names an operation.
UVPOST_API int RunMacroOperation(int row);

// The toolpath file of a number: the detail's folder and name with the
// number (1..limit) as extension.
UVPOST_API std::string ToolpathPathByNumber(int number, int limit);

}  // namespace uvpost
