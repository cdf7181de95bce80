#pragma once
// Reading an IGES file into model items through OpenCASCADE's IGES reader.
#include <functional>
#include <string>

#include "model_items.h"

namespace trans {

enum class ReadResult { Read, Unreadable, Empty, Stopped };
using BreakTest = std::function<bool()>;

// Read: items hold the file's points, curves and surfaces. Unreadable: not
// an IGES file the reader takes. Empty: no geometry. Stopped: the break
// test asked to stop. Without surfaces the faces are only counted in
// skipped (a drawing holds none).
ReadResult read_iges_items(const std::string& path, const BreakTest& stop, ModelItems& items, bool surfaces = true);

}  // namespace trans
