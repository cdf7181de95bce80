// The view's entries in the core's entry table.
#include "lib2d/create2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/select2d.h"
#include "lib2d/text_params_dialog2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "shell/command_handlers.h"

extern "C" void Zor2DRegisterViewEntries() {
  struct Entry {
    const char* name;
    void* function;
  };
  const Entry entries[] = {
      {"SetUndoButton2D", reinterpret_cast<void*>(&SetUndoButton2D)},
      {"Delete_entity", reinterpret_cast<void*>(&Delete_entity)},
      {"gr_point", reinterpret_cast<void*>(&gr_point)},
      {"set_safe_plane2D", reinterpret_cast<void*>(&set_safe_plane2D)},
      {"ZorDrawReq2D", reinterpret_cast<void*>(&ZorDrawReq2D)},
      {"ZorDrawLin2D", reinterpret_cast<void*>(&ZorDrawLin2D)},
      {"ZorDrawLin2DS", reinterpret_cast<void*>(&ZorDrawLin2DS)},
      {"ZorDrawArc2D", reinterpret_cast<void*>(&ZorDrawArc2D)},
      {"ZorDrawMrk2D", reinterpret_cast<void*>(&ZorDrawMrk2D)},
      {"TextParamsDialog", reinterpret_cast<void*>(&TextParamsDialog)},
  };
  for (const Entry& e : entries) ZorRegisterEntry(e.name, e.function);
  Zor2DRegisterSelectionEntries();
}

namespace {

// Objects made by the creation functions are drawn at once: wiring inside
// the library, set when it is loaded.
[[maybe_unused]] const bool g_draw_hooks = [] {
  creation_draw_hooks2d().element = DrawElement2D;
  return true;
}();

}  // namespace
