#pragma once
// The operation list of the program being composed, on top of
// program().operations: the insertion point (program().current, an index;
// the list's size means "at the end"), the transfer between an operation's
// block and the technology settings, the conversion of a toolpath into an
// operation, sorting by tool and the rows the composition list shows.
#include <array>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "uvpost/program_file.h"
#include "uvpost/export.h"

namespace uvpost {

using ParamBlock = std::array<double, 50>;

// The values of an operation block that the settings record does not hold
// (tool, corrections, cycle, reference and command points, delay,
// reserved values): they follow the insertion point like the settings.
UVPOST_API ParamBlock& operation_values();

// The switch of the parameter dialogs that takes heights and feedrates
// from the toolpath file (1) when a toolpath becomes an operation.
UVPOST_API int& use_toolpath_technology();

// Block elements by name.
enum BlockElement {
  kFeedWork = 4, kSpindle = 9, kCoolant = 10, kToolNumber = 17, kRadiusSide = 18, kRadiusRegister = 19,
  kLengthMode = 20, kLengthRegister = 21, kCycleCode = 26, kCycleValues = 27, kCommandPoint = 36,
};

// List primitives.
UVPOST_API int CountOperations();
UVPOST_API int InsertionIndex();  // CountOperations() when the insertion point is none
// Inserts before the insertion point (which stays on the same operation);
// returns the new operation.
UVPOST_API ProgOperation& AddOperation(const ParamBlock& params);
UVPOST_API int DeleteOperation(int index);  // 1, or 0 for an index outside the list
UVPOST_API void ClearOperations();
// The index of a new subroutine; the insertion point goes where it belongs.
UVPOST_API int NextProcIndex();

// Parameter transfer between the settings and blocks.
UVPOST_API ParamBlock SnapshotParams();
UVPOST_API void LoadOperationParams(const ProgOperation& op);
void StoreOperationParams(ProgOperation& op);

// The comment of a toolpath file (ANSI); false when it cannot be read.
bool GetToolpathComment(const char* path, std::string* comment);
// One operation from a toolpath of the kind Toolpath_params reports; false
// when the kind makes none.
UVPOST_API bool OperationFromToolpath(const char* path, int kind, int number, double h1, double h2, int tool, int comp,
                           const std::string& name);
// A point picked for the program: in the 2D mode on the drawing (z then
// untouched; marked when `mark`), in the 3D mode a knot of the model. 1 a
// point, 0 the user gave none, below 0 cancelled.
UVPOST_API int PickProgramPoint(int prompt, double* x, double* y, double* z, bool mark);
// The 2D drawing shows a toolpath moved by (dx, dy) as subroutine `index`
// and asks the question; true when accepted (always in the 3D mode).
bool ConfirmSubroutine(int question, const std::string& path, int index, double dx, double dy);

// The composition's additions: 1 added, 0 cancelled or refused.
int AddToolpathOperation(HWND owner);
UVPOST_API int AddProcOperation(HWND owner);
// Every toolpath the user ticks, each under its comment, without questions.
UVPOST_API int AddToolpathOperations(HWND owner);

// The operation shown in a composition row, or -1 for the insertion row and
// rows outside the list.
UVPOST_API int OperationOfRow(int row);
// The operation of a composition row moved (or copied) to just before the
// insertion point; the operation right after the insertion point only
// lets the insertion point pass it. 1 done, 0 for a row of no operation.
UVPOST_API int MoveOperation(int row);
UVPOST_API int CopyOperation(int row);

// Sorting by tool: operations of one tool follow the first of them;
// subroutines, commands and inclusions keep their place.
UVPOST_API void SortOperationsByTool();

// Rows of the composition list: one per operation and the insertion row.
struct OperationRow {
  int number = 0;
  bool enabled = false;
  int tool = -1;
  int kind = 1;  // 1 insertion row, else the type's row kind
  std::string text;
};
UVPOST_API std::vector<OperationRow> BuildOperationRows();
// The row kind of an operation type.
int RowKind(int type);

}  // namespace uvpost
