// dlgbuild: the dialog designer.
//
//   dlgbuild [--script FILE.zui]
//
// With --script the designer runs headless: the UI driver answers its
// dialogs and the script's steps act as the person would:
//   command ID                 a menu command of the main window
//   tool BUTTON                clicks toolbox button 124..131 (Esc: 2)
//   draw X1 Y1 X2 Y2           drags the left button over the surface
//   drag SYMBOL DX DY          drags the control by its middle
//   size SYMBOL EDGE DX DY     drags an edge (left, top, right, bottom)
//   rclick SYMBOL | rclick X Y the context menu of a control or the surface
//   cursor N                   fails unless cursor N was shown last
//   wait                       waits for the compiler started last (30 s at most)
#include <cstdio>
#include <cstring>
#include <string>

#include "designer.h"
#include "platform/controls.h"
#include "platform/program_script.h"
#include "platform/screen.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace {

using namespace dlgbuild;

LPARAM at(int x, int y) { return MAKELPARAM(unsigned(x) & 0xFFFF, unsigned(y) & 0xFFFF); }

int number(const plat::ui::Step& s, size_t i) { return i < s.args.size() ? std::atoi(s.args[i].c_str()) : 0; }

bool drag(HWND window, int x, int y, int dx, int dy) {
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(x + dx, y + dy));
  SendMessageA(window, WM_LBUTTONUP, 0, at(x + dx, y + dy));
  return true;
}

bool run_step(const plat::ui::Step& s, std::string* failure) {
  Designer& d = designer();
  if (s.verb == "command") {
    SendMessageA(d.main, WM_COMMAND, WPARAM(number(s, 0)), 0);
    return true;
  }
  if (s.verb == "tool") {
    SendMessageA(d.toolbox, WM_COMMAND, MAKEWPARAM(unsigned(number(s, 0)), BN_CLICKED), 0);
    return true;
  }
  if (s.verb == "draw") return drag(d.surface, number(s, 0), number(s, 1), number(s, 2) - number(s, 0), number(s, 3) - number(s, 1));
  if (s.verb == "wait") {
    if (d.compiler.hProcess && WaitForSingleObject(d.compiler.hProcess, 30000) != WAIT_OBJECT_0)
      return *failure = "the compiler did not end", false;
    return true;
  }
  if (s.verb == "cursor") {
    if (d.cursor == number(s, 0)) return true;
    return *failure = "cursor " + std::to_string(d.cursor) + " is shown, not " + s.args[0], false;
  }
  if (s.verb == "rclick" && s.args.size() == 2) {
    SendMessageA(d.surface, WM_RBUTTONDOWN, 0, at(number(s, 0), number(s, 1)));
    return true;
  }
  DesignControl* c = s.args.empty() ? nullptr : control_named(s.args[0]);
  if (!c) return *failure = "no control " + (s.args.empty() ? std::string("named") : s.args[0]) + " on the surface", false;
  const int w = c->rect.right - c->rect.left, h = c->rect.bottom - c->rect.top;
  if (s.verb == "rclick") {
    SendMessageA(c->window, WM_RBUTTONDOWN, 0, at(w / 2, h / 2));
    return true;
  }
  if (s.verb == "drag") return drag(c->window, w / 2, h / 2, number(s, 1), number(s, 2));
  // size SYMBOL EDGE DX DY: the press lands on the edge's border zone.
  const std::string edge = s.args.size() > 1 ? s.args[1] : "";
  const int x = edge == "left" ? 1 : edge == "right" ? w - 1 : w / 2;
  const int y = edge == "top" ? 1 : edge == "bottom" ? h - 1 : h / 2;
  if (x == w / 2 && y == h / 2) return *failure = "size SYMBOL left|top|right|bottom DX DY", false;
  return drag(c->window, x, y, number(s, 2), number(s, 3));
}

}  // namespace

// The exit status of a run that needs a screen and has none.
constexpr int kNoDisplay = 5;

int main(int argc, char** argv) {
  std::string script;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else {
      std::fprintf(stderr, "usage: dlgbuild [--script FILE.zui]\n");
      return 2;
    }
  }
  if (!create_designer_windows(nullptr)) {
    std::fprintf(stderr, "dlgbuild: the windows cannot be made\n");
    return 1;
  }
  // Without a script a person uses the designer: it needs a screen, and
  // says so at once when there is none rather than wait for input that
  // cannot come.
  if (script.empty()) {
    std::string why;
    if (!plat::screen::open(designer().main, &why)) {
      std::fprintf(stderr, "dlgbuild: no display to show the designer on (%s); --script FILE.zui runs it without one\n",
                   why.c_str());
      return kNoDisplay;
    }
  }
  if (!script.empty())
    return plat::ui::run_program_script(script, {"command", "tool", "draw", "drag", "size", "rclick", "cursor", "wait"},
                                        run_step);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
