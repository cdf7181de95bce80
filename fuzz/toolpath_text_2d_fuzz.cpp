// The text toolpath file as the 2D mode shows it (the toolpath display of
// the machining commands): the tool line in each of its forms, the moves,
// arcs and marks, the punch blocks with their shaped punches, drawn into a
// memory bitmap of the view.
#include "fuzz_support.h"

#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/view2d.h"
#include "platform/gdi.h"
#include "shell/command_thread.h"
#include "base/shell_state.h"

namespace {
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  Zor2DRegisterEntries();  // what the host does after loading the library
  zor::shell::init_command_locks();
  zor::shell::create_input_events();
  zor::shell::set_mode(2);
  zor::shell::set_graphic_size(200, 150);
  Detail* d = create_detail("part");
  new_detail(d);
  reset_view2d();
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, CreateCompatibleBitmap(dc, 200, 150));
  View2D& v = view2d();
  v.own_context = 0;
  v.handed_over = dc;
  SetPixelRect2D(0, 0, 200, 150);
  InitView2D();
  SetWorldWindow2D(-100, -75, 200, 150);
  g_path = (zor::fuzz::scratch() / "part.7").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.7", data, size);
  zor2d::toolpath_display_options() = zor2d::ToolpathDisplayOptions{};
  zor2d::DynamicDisplay() = 0;
  int status = 0, tool = 0;
  zor2d::DrawToolpathFile(g_path.c_str(), 7, &status, &tool);
  zor2d::DrawToolpathFileSub(g_path.c_str(), 7, &status, &tool, 10, 5);
  zor::fuzz::forget_shown();
  return 0;
}
