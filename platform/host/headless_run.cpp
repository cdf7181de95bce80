#include "headless_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core_link.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/program_script.h"
#include "input_script.h"
#include "platform/menu.h"
#include "platform/report_sink.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/sync.h"
#include "platform/replace_file.h"
#include "platform/ui_driver.h"
#include "platform/window_input.h"
#include "platform/window.h"

namespace zorhost {
namespace {

namespace ui = plat::ui;

constexpr UINT kNextStep = WM_APP + 0x100;     // thread message: run the next script step
constexpr UINT kTakePicture = WM_APP + 0x101;  // thread message: a picture for a waiting command
constexpr const char* kMainClass = "Zorva-3D";
constexpr const char* kDefaultGraphicClass = "Zorva-3D_GW";
constexpr int kMainKind = 1;
constexpr int kGraphicKind = 0;

struct Run {
  CoreLink core;
  std::vector<ui::Step> steps;
  size_t next = 0;
  int done = 0;
  int status = kOk;
  bool closing = false;
  HWND main = nullptr;
  DWORD window_thread = 0;
  std::string picture;
  bool repainted = false;
  bool screen = false;
  bool person_after = false;  // the person takes over after the last step
  bool person = false;        // the person works now: the run ends when they close the window
  InputScript input;          // a recorded person's session, played once the person works
  size_t driver_errors_seen = 0;
  size_t thread_failures_seen = 0;
  // Error boxes and other reports of the core no expect step has met yet.
  std::mutex reports_mutex;
  std::vector<plat::Report> unexpected;
};

Run* g_run = nullptr;

LRESULT main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_run->core.present()) return g_run->core.message_entry(kMainKind, h, m, w, l);
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

LRESULT graphic_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_run->core.present()) return g_run->core.message_entry(kGraphicKind, h, m, w, l);
  return DefWindowProcA(h, m, w, l);
}

std::string text_of(int id) { return plat::get_message(id, "zor"); }

// Ends the run now: the state behind a failure is not trusted to shut
// down cleanly (threads may wait for answers that never come).
[[noreturn]] void abandon(int status) {
  say(11, g_run->done, static_cast<int>(g_run->steps.size()), status);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void close_main_window(int status) {
  if (status != kOk && g_run->status == kOk) g_run->status = status;
  if (g_run->closing) return;
  g_run->closing = true;
  PostMessageA(g_run->main, WM_CLOSE, 0, 0);
}

// Failures the driver or a thread met since the last look.
bool new_failures() {
  auto errors = ui::errors();
  auto threads = plat::thread_failures();
  bool any = false;
  for (size_t i = g_run->driver_errors_seen; i < errors.size(); ++i, any = true) say(8, errors[i].c_str());
  for (size_t i = g_run->thread_failures_seen; i < threads.size(); ++i, any = true) say(9, threads[i].c_str());
  g_run->driver_errors_seen = errors.size();
  g_run->thread_failures_seen = threads.size();
  return any;
}

bool busy() { return g_run->core.commands_running && g_run->core.commands_running() > 0; }

// The graphic window: the main window's child 1 (the core's or the host's own).
HWND graphic_window() { return GetDlgItem(g_run->main, 1); }

// The picture is taken once the graphic window has nothing left to paint.
bool drawing() {
  RECT r;
  if (HWND gw = graphic_window(); gw && GetUpdateRect(gw, &r, FALSE)) {
    UpdateWindow(gw);  // the paint message would wait behind the steps
    return true;
  }
  return g_run->core.drawing_pending && g_run->core.drawing_pending() != 0;
}

// One step towards a picture of the graphic window as a person would see
// it: the window is painted afresh first, then the core's drawing is
// waited for. True once the picture can be taken.
bool ready_for_picture(bool& repainted) {
  if (!repainted) {
    repainted = true;
    if (HWND gw = graphic_window()) {
      InvalidateRect(gw, nullptr, FALSE);
      UpdateWindow(gw);
    }
    return false;
  }
  if (drawing()) {
    Sleep(1);
    return false;
  }
  return true;
}

// Keys of the main window's accelerator table, except in a field that takes typing.
bool takes_main_keys(HWND hwnd) {
  if (!hwnd || (hwnd != g_run->main && !IsChild(g_run->main, hwnd))) return false;
  char cls[32] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  const std::string c = cls;
  return c != "EDIT" && c != "COMBOBOX" && c != "SysListView32" && c != "LISTBOX";
}

// Writes the picture of the graphic window; false (and said) on failure.
bool write_picture() {
  std::string why;
  if (plat::gdi::write_window_png(graphic_window(), g_run->picture, &why)) return true;
  say(16, why.c_str());
  return false;
}

// A picture answer of the script, taken for a command that waits for input:
// the window thread paints the graphic window afresh, waits until the
// core's drawing is done and writes it, while the command waits.
struct PictureRequest {
  std::string path;
  bool repainted = false;
  bool done = false;
  bool written = false;
  std::string why;
  std::mutex mutex;
  std::condition_variable cv;
};

void post_picture_step(PictureRequest* r) {
  PostThreadMessageA(g_run->window_thread, kTakePicture, 0, reinterpret_cast<LPARAM>(r));
}

// One step of a picture request on the window thread.
void picture_step(PictureRequest* r) {
  if (!ready_for_picture(r->repainted)) return post_picture_step(r);
  std::string why;
  const bool written = plat::gdi::write_window_png(graphic_window(), r->path, &why);
  std::lock_guard lock(r->mutex);
  r->written = written;
  r->why = why;
  r->done = true;
  r->cv.notify_all();
}

// The driver's picture taker: runs in the command's thread and waits (on
// the window thread itself it takes the steps in turn).
bool take_picture(const std::string& path, std::string* why) {
  if (GetCurrentThreadId() == g_run->window_thread) {
    bool repainted = false;
    for (int waited = 0; !ready_for_picture(repainted) && waited < 30000; ++waited) {
    }
    return plat::gdi::write_window_png(graphic_window(), path, why);
  }
  PictureRequest r;
  r.path = path;
  post_picture_step(&r);
  std::unique_lock lock(r.mutex);
  if (!r.cv.wait_for(lock, std::chrono::seconds(30), [&] { return r.done; })) {
    // The request stays posted: the run cannot go on safely.
    *why = "the graphic window was not painted within 30 seconds";
    say(16, why->c_str());
    abandon(kFailed);
  }
  if (!r.written) *why = r.why;
  return r.written;
}

// An expect step meets every report whose text holds the fragment; true
// when it met one.
bool expect_report(const std::string& fragment) {
  std::lock_guard lock(g_run->reports_mutex);
  auto& u = g_run->unexpected;
  const size_t before = u.size();
  std::erase_if(u, [&](const plat::Report& r) { return r.text.find(fragment) != std::string::npos; });
  return u.size() != before;
}

// A report no expect step met fails a run that went well otherwise.
void fail_on_unexpected_reports() {
  std::lock_guard lock(g_run->reports_mutex);
  if (g_run->unexpected.empty() || g_run->status != kOk) return;
  say(18, static_cast<int>(g_run->unexpected.size()), g_run->unexpected.front().message_id,
      g_run->unexpected.front().text.c_str());
  g_run->status = kFailed;
}

void post_next_step() { PostMessageA(nullptr, kNextStep, 0, 0); }

// The recorded session, when there is one, from the moment the person works.
void start_person_session() {
  if (g_run->input.steps.empty()) return;
  start_input_script(std::move(g_run->input), g_run->main, g_run->core.drawing_pending);
  g_run->input = InputScript{};
}

// "clipboard "TEXT"" puts the text onto the clipboard as a person's copy
// in another program would; "clipboard to "FILE"" writes what it holds.
bool clipboard_step(const ui::Step& s) {
  if (s.args.size() == 1) {
    plat::set_clipboard_text(s.args[0]);
    return true;
  }
  const std::string text = plat::clipboard_text();
  const bool written = plat::replace_file(s.args[1], [&](std::FILE* f) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
  if (!written) say(23, s.origin.c_str(), s.args[1].c_str());
  return written;
}

// The person takes over after the last step.
void hand_over_to_person() {
  g_run->person = true;
  ui::set_person_present(true);
  start_person_session();
}

void run_next_step() {
  if (g_run->closing) return;
  // With --stay the person takes over as soon as the last step is given,
  // even while its command runs: what that command asks next (the dialog a
  // script opened, say) is theirs to answer.
  if (g_run->person_after && !g_run->person && g_run->next >= g_run->steps.size() && g_run->picture.empty()) {
    if (new_failures()) return close_main_window(kFailed);
    return hand_over_to_person();
  }
  if (busy()) {
    Sleep(1);
    post_next_step();
    return;
  }
  if (new_failures()) return close_main_window(kFailed);
  if (g_run->next >= g_run->steps.size()) {
    if (!g_run->picture.empty()) {
      if (!ready_for_picture(g_run->repainted)) return post_next_step();
      if (!write_picture()) return close_main_window(kFailed);
    }
    // From now on the person answers, and ends the run by closing the window.
    if (g_run->person_after) return hand_over_to_person();
    return close_main_window(kOk);
  }
  const ui::Step& s = g_run->steps[g_run->next++];
  if (s.verb == "command") {
    const int id = std::stoi(s.args[0]);
    if (!g_run->core.present()) {
      say(3, s.origin.c_str(), id);
      return close_main_window(kNoCore);
    }
    PostMessageA(g_run->main, WM_COMMAND, static_cast<WPARAM>(id), 0);
  } else if (s.verb == "say") {
    std::printf("%s\n", s.args[0].c_str());
    ui::record({ui::ShownKind::Status, "host", s.args[0], {}});
  } else if (s.verb == "ask") {
    if (MessageBoxA(g_run->main, s.args[0].c_str(), text_of(1).c_str(), MB_YESNO | MB_ICONQUESTION) == IDNO) {
      ++g_run->done;
      say(6, s.origin.c_str());
      return close_main_window(kOk);
    }
  } else if (s.verb == "same") {
    std::string why;
    if (!ui::same_files(s.args[0], s.args[1], s.args.size() > 2 ? s.args[2] : std::string(), &why,
                        s.args.size() > 3 ? s.args[3] : std::string())) {
      say(21, s.origin.c_str(), s.args[0].c_str(), s.args[1].c_str(), why.c_str());
      return close_main_window(kFailed);
    }
  } else if (s.verb == "clipboard") {
    if (!clipboard_step(s)) return close_main_window(kFailed);
  } else if (s.verb == "popup") {
    // A right click in the graphic window, where a person asks for an
    // object's pop-up menu (with the popup binding on the right button).
    // Sent, not posted: the command the menu posts then comes before the
    // next step, which waits for it.
    const LPARAM at = MAKELPARAM(std::stoi(s.args[0]), std::stoi(s.args[1]));
    SendMessageA(graphic_window(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageA(graphic_window(), WM_RBUTTONUP, 0, at);
  } else if (s.verb == "expect") {
    const bool met_report = expect_report(s.args[0]);
    if (!met_report && !ui::was_shown(s.args[0])) {
      say(5, s.origin.c_str(), s.args[0].c_str());
      return close_main_window(kFailed);
    }
  }
  ++g_run->done;
  post_next_step();
}

// Every step is checked before anything runs.
bool check_steps(const std::vector<ui::Step>& steps) {
  for (const auto& s : steps) {
    std::string why;
    if (s.verb == "command") {
      long long id = 0;
      if (s.args.size() != 1 || s.quoted[0] || !ui::step_number(s.args[0], id) || id <= 0 || id > 0xFFFF)
        why = "command ID (a menu command number)";
    } else if (s.verb == "same") {
      bool quoted = true;
      for (const bool q : s.quoted) quoted = quoted && q;
      if (s.args.size() < 2 || s.args.size() > 4 || !quoted)
        why = "same \"FILE\" \"FILE\" [\"FROM LINE\" [\"UNTIL LINE\"]]";
    } else if (s.verb == "popup") {
      long long x = 0, y = 0;
      if (s.args.size() != 2 || s.quoted[0] || s.quoted[1] || !ui::step_number(s.args[0], x) ||
          !ui::step_number(s.args[1], y) || x < 0 || y < 0 || x > 0x7FFF || y > 0x7FFF)
        why = "popup X Y (pixels of the graphic window)";
    } else if (s.verb == "clipboard") {
      const bool put = s.args.size() == 1 && s.quoted[0];
      const bool to = s.args.size() == 2 && !s.quoted[0] && s.args[0] == "to" && s.quoted[1];
      if (!put && !to) why = "clipboard \"TEXT\" or clipboard to \"FILE\"";
    } else if (s.args.size() != 1 || !s.quoted[0]) {
      why = s.verb + " \"TEXT\"";
    }
    if (!why.empty()) {
      say(13, s.origin.c_str(), ("expected: " + why).c_str());
      return false;
    }
  }
  return true;
}

HWND create_windows(const std::string& graphic_class) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = main_proc;
  wc.lpszClassName = kMainClass;
  RegisterClassA(&wc);
  wc.style = CS_DBLCLKS;  // the graphic window takes double clicks
  wc.lpfnWndProc = graphic_proc;
  wc.lpszClassName = graphic_class.c_str();
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, kMainClass, text_of(1).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1024, 768, nullptr,
                              nullptr, nullptr, nullptr);
  if (!main) return nullptr;
  // The core creates the graphic window when its main window is created;
  // without a core the host makes it, so that both windows exist.
  if (!GetDlgItem(main, 1))
    CreateWindowExA(0, graphic_class.c_str(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 1, 1, 1020, 764, main,
                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
  if (g_run->screen) {
    std::string why;
    if (!plat::screen::open(main, &why)) {
      say(22, why.c_str());
      std::fflush(stderr);
      std::_Exit(kNoScreen);
    }
  }
  ShowWindow(main, SW_SHOW);
  MoveWindow(main, 0, 0, 1024, 768, TRUE);  // the first size message lays the windows out
  return main;
}

}  // namespace

void say(int id, ...) {
  std::string format = plat::get_message(id, "zor");
  char buf[2048];
  va_list args;
  va_start(args, id);
  std::vsnprintf(buf, sizeof buf, format.c_str(), args);
  va_end(args);
  std::fprintf(stderr, "zor: %s\n", buf);
}

const std::vector<std::string>& step_verbs() {
  static const std::vector<std::string> verbs{"command", "say", "ask", "expect", "same", "clipboard", "popup"};
  return verbs;
}

int run_host(const RunOptions& options) {
  static Run run;
  g_run = &run;
  run.screen = options.screen;
  // On a screen the person answers what no script does: from the start
  // without a script, after its last step with --stay.
  run.person_after = options.screen && (options.script.empty() || options.stay);
  if (options.screen) plat::screen::set_look(true);
  if (options.screen && options.script.empty()) {
    run.person = true;
    ui::set_person_present(true);
  }
  // Every error box and report of the core goes to stderr as it is shown.
  plat::set_report_handler([](const plat::Report& r) {
    say(15, r.message_id, r.text.c_str());
    std::lock_guard lock(g_run->reports_mutex);
    g_run->unexpected.push_back(r);
  });

  ui::Script script;
  try {
    if (!options.script.empty()) script = ui::load_script(options.script, step_verbs());
  } catch (const ui::DriverError& e) {
    std::fprintf(stderr, "zor: %s\n", e.what());
    return kBadScript;
  }
  if (!options.input.empty()) {
    std::string why;
    if (!load_input_script(options.input, run.input, why)) {
      std::fprintf(stderr, "zor: %s\n", why.c_str());
      return kBadScript;
    }
  }
  if (!check_steps(script.steps)) return kBadScript;
  run.steps = ui::queue_script(script);
  run.picture = options.picture;
  run.window_thread = GetCurrentThreadId();
  ui::set_picture_taker(take_picture);

  // Never hangs: a run that does not end in time ends the process. A
  // person at the screen takes the time they need, unless told otherwise.
  if (!run.person_after || options.timeout_given)
    std::thread([timeout = options.timeout_seconds] {
      std::this_thread::sleep_for(std::chrono::seconds(timeout));
      say(10, timeout);
      abandon(kTimeOut);
    }).detach();

  std::string why;
  switch (load_core(plat::program_folder().string(), run.core, why)) {
    case CoreState::Loaded: break;
    case CoreState::Absent: say(2, run.core.path.c_str()); break;
    case CoreState::Broken:
      say(4, run.core.path.c_str(), why.c_str());
      run.core = CoreLink{};
      run.status = kNoCore;  // a broken core is never reported as a sound run
      break;
    case CoreState::LibraryMissing:
      say(17, run.core.path.c_str(), why.c_str());
      run.core = CoreLink{};
      run.status = kNoCore;  // a run without one of its libraries loses what it holds
      break;
  }
  if (run.core.present()) {
    if (run.core.set_exe_path) run.core.set_exe_path(options.command_line.c_str());
    if (run.core.set_cmd_line_path) run.core.set_cmd_line_path(options.command_line.c_str());
    if (run.core.set_path) run.core.set_path(options.model.c_str());
  }
  const std::string graphic_class =
      run.core.class_name_gw && run.core.class_name_gw() ? run.core.class_name_gw() : kDefaultGraphicClass;

  MSG m{};
  HACCEL keys = LoadAcceleratorsA(plat::res::instance("zor"), "ZORKEYS");
  // The menus on the screen show these keys beside their commands.
  plat::set_menu_key_hints(keys);
  try {
    run.main = create_windows(graphic_class);
    if (!run.main) {
      new_failures();
      abandon(kFailed);
    }
    if (run.status != kOk) close_main_window(run.status);
    // Without --stay the session plays alongside the script, else once
    // the person takes over after the last step.
    if (run.person || !run.person_after) start_person_session();
    post_next_step();
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
      if (!m.hwnd && m.message == kNextStep) {
        run_next_step();
        continue;
      }
      if (!m.hwnd && m.message == kTakePicture) {
        picture_step(reinterpret_cast<PictureRequest*>(m.lParam));
        continue;
      }
      // The main window's keys (Delete, F5, Ctrl+Z and the others of
      // ZORKEYS), wherever in it the focus is, except in a field that
      // takes typing.
      if (keys && takes_main_keys(m.hwnd) && TranslateAcceleratorA(run.main, keys, &m)) continue;
      if (run.core.test_dialog_message && run.core.test_dialog_message(&m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  } catch (const ui::DriverError&) {
    new_failures();
    abandon(kFailed);
  } catch (const std::exception& e) {
    say(9, e.what());
    abandon(kFailed);
  }
  if (run.core.end_all) run.core.end_all();
  plat::screen::close();

  if (new_failures() && run.status == kOk) run.status = kFailed;
  fail_on_unexpected_reports();
  if (run.status == kOk && ui::pending() > 0) {
    auto left = ui::pending_answers();
    say(7, static_cast<int>(left.size()), (ui::describe(left.front()) + " (" + left.front().origin + ")").c_str());
    run.status = kFailed;
  }
  say(11, run.done, static_cast<int>(run.steps.size()), run.status);
  return run.status;
}

}  // namespace zorhost
