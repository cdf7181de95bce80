#pragma once
// Process state of the tool dialogs, reset together by tests.
namespace zor2d {
void ResetDrillDialog();
void ResetCylindricalDialog();
void ResetCircleFilterPanel();
}  // namespace zor2d
