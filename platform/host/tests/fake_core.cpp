// A stand-in core library for the host's tests: it answers the host's
// calls the way the real core does, with just enough behaviour to show
// that messages, commands in worker threads and prompts reach it.
#include <atomic>
#include <cstring>

#include "platform/core_entry.h"
#include "platform/message_box.h"
#include "platform/report_sink.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "platform/window.h"

namespace {

std::atomic<int> g_running{0};

struct Running {
  ~Running() { --g_running; }
};

void start_command(int id) {
  ++g_running;  // counted before the thread starts, so the host never misses it
  plat::start_thread([id]() -> DWORD {
    Running done;
    if (id == 2306) {
      if (MessageBoxA(nullptr, "Провести линию?", "Зорва", MB_YESNO | MB_ICONQUESTION) == IDYES)
        plat::ui::record({plat::ui::ShownKind::Status, "pane 8", "Линия проведена", {}});
    } else if (id == 2307) {
      plat::report(996, "Команда 2307 недоступна");  // what the core's error box reports
    } else if (id == 2398) {
      for (;;) Sleep(1000);  // a command that never ends
    } else if (id == 2399) {
      // A command that waits for a point, as the core's do headless.
      const plat::ui::InputAnswer a = plat::ui::take_input("Укажите точку");
      if (a.status == 1) plat::ui::record({plat::ui::ShownKind::Status, "pane 8", "Точка взята", {}});
    }
    return 0;
  });
}

}  // namespace

extern "C" {

void ZorSetExePath(const char*) {}
int ZorSetCmdLinePath(const char* path) { return static_cast<int>(std::strlen(path) + 1); }
void ZorSetPath(const char*) {}
const char* GetClassNameGW() { return "Zorva-3D_GW"; }
int TestUDlgMsg(MSG*) { return 0; }
void EndAllProc() {}
int ZorCommandsRunning() { return g_running; }

LRESULT ZorMP(int kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (kind == 0) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      // A graphic window with an area, so that pictures of it can be taken.
      CreateWindowExA(0, GetClassNameGW(), "", 0x56000000, 0, 0, 320, 240, hwnd, reinterpret_cast<HMENU>(1), nullptr, nullptr);
      return 0;
    case WM_COMMAND:
      start_command(LOWORD(wp));
      return 0;
    case WM_CLOSE:
      if (MessageBoxA(hwnd, "Сохранить модель?", "Зорва", MB_YESNOCANCEL) != IDCANCEL) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // extern "C"
