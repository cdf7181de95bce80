#pragma once
// The folder of this run's work files (the tool hand-over file
// "cutter.tmp"). Work files keep their fixed names, but two runs of the
// system started in the same folder must not overwrite each other's, and
// a run must not leave them in the user's folder: the folder is made for
// the process on first use, in the temporary folder, and removed when the
// process ends.
#include <filesystem>
#include "lib2d/export.h"

namespace zor2d {

// The run's work folder (made when missing). Empty when it cannot be made.
std::filesystem::path MachiningWorkFolder();
// Tests: work in this folder instead (empty: the run's own again).
ZOR2D_API void SetMachiningWorkFolder(const std::filesystem::path& folder);

}  // namespace zor2d
