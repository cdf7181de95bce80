#pragma once
// The file of a drawing export: written whole into a temporary beside it,
// which takes its name only when every write succeeded. A file that cannot
// be made shows error 101, a failed write error 801; either way the old
// file stays as it was.
#include <cstdio>
#include <functional>

namespace zor2d {

// 1 when the new file is in place, else 0 after the error message. write
// returns false when the format's head or tail could not be written.
int WriteDrawingFile(const char* path, const std::function<bool(std::FILE*)>& write);

}  // namespace zor2d
