// Every item of the main menus of both modes, chosen in a run put
// together as the host puts it (the core and every library of a run,
// loaded from the program folder, the sample plane drawing open): no
// command answers that its part of the system is not available. Each
// command runs until it first asks the person something; nothing answers,
// so it ends there, having shown that it is in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core_link.h"
#include "platform/menu.h"
#include "platform/report_sink.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The error a command shows when the part of the system that runs it is
// not there.
constexpr int kNotAvailable = 996;

// Items not chosen: they end the program or the mode the walk is in.
const std::set<int> kEndsTheRun = {2009, 40288, 40068};

// Commands that start a program of their own which the system does not
// hold yet: they say so, naming it.
struct SeparateProgram {
  int id;
  const char* program;
};
constexpr SeparateProgram kProgramsNotThere[] = {{40587, "zkfview"}};
bool program_not_there(int id, const std::string& text) {
  for (const auto& p : kProgramsNotThere)
    if (p.id == id && text.find(p.program) != std::string::npos) return true;
  return false;
}

zorhost::CoreLink g_core;

LRESULT main_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_core.message_entry(1, h, m, w, l); }
LRESULT graphic_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_core.message_entry(0, h, m, w, l); }

struct Item {
  int id;
  std::string path;  // "Файл / Открыть..."
};

void collect(const std::vector<plat::MenuEntry>& entries, const std::string& where, std::vector<Item>* out) {
  for (const auto& e : entries) {
    const std::string at = where.empty() ? e.text : where + " / " + e.text;
    if (e.id && !e.separator && !kEndsTheRun.count(e.id)) out->push_back({e.id, at});
    collect(e.items, at, out);
  }
}

class MenuCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("zor_menu_commands_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::copy_file(fs::path(ZOR_SAMPLES) / "models" / "plane_drawing.dsw", folder_ / "plane_drawing.dsw",
                  fs::copy_options::overwrite_existing);
    fs::current_path(folder_);
    ::unsetenv("ZOR_CORE");
    std::string why;
    const std::string program_folder = fs::path(ZOR_HOST).parent_path().string();
    state_ = zorhost::load_core(program_folder, g_core, why);
    if (state_ != zorhost::CoreState::Loaded) {
      why_ = why;
      return;
    }
    const std::string command_line = std::string(ZOR_HOST) + " plane_drawing.dsw";
    if (g_core.set_exe_path) g_core.set_exe_path(command_line.c_str());
    if (g_core.set_cmd_line_path) g_core.set_cmd_line_path(command_line.c_str());
    if (g_core.set_path) g_core.set_path((folder_ / "plane_drawing.dsw").c_str());
    plat::set_report_handler([](const plat::Report& r) {
      std::lock_guard lock(reports_mutex_);
      reports_.push_back(r);
    });
    WNDCLASSA wc{};
    wc.lpfnWndProc = main_proc;
    wc.lpszClassName = "Zorva-3D";
    RegisterClassA(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = graphic_proc;
    wc.lpszClassName = g_core.class_name_gw ? g_core.class_name_gw() : "Zorva-3D_GW";
    RegisterClassA(&wc);
    main_ = CreateWindowExA(0, "Zorva-3D", "Zorva", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1024, 768, nullptr, nullptr,
                            nullptr, nullptr);
    ShowWindow(main_, SW_SHOW);
    MoveWindow(main_, 0, 0, 1024, 768, TRUE);
    settle();
  }
  static void TearDownTestSuite() {
    plat::set_report_handler(nullptr);
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(folder_, ec);
  }

  void SetUp() override {
    if (state_ != zorhost::CoreState::Loaded) GTEST_SKIP() << "the run's libraries are not there: " << why_;
    ASSERT_NE(main_, nullptr);
  }

  // Runs the window's messages until no command runs and nothing is
  // queued; false when that takes longer than the limit.
  static bool settle(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    MSG m{};
    int quiet = 0;
    while (Clock::now() < end) {
      bool any = false;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (m.message == WM_QUIT) continue;
        try {
          if (!(g_core.test_dialog_message && g_core.test_dialog_message(&m))) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
          }
        } catch (const plat::ui::DriverError&) {
          // A question of a command run on the window thread: it ends there.
        }
      }
      const bool running = g_core.commands_running && g_core.commands_running() > 0;
      quiet = any || running ? 0 : quiet + 1;
      if (quiet >= 3) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Chooses the menu item; the texts of the "not available" errors it showed.
  static std::vector<std::string> choose(int id, bool* ended) {
    plat::ui::reset();
    {
      std::lock_guard lock(reports_mutex_);
      reports_.clear();
    }
    // A command that waits for a point or a pick is answered with Esc (a
    // wait with nothing to take would last the input wait's limit).
    plat::ui::push_input({-1});
    PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(id), 0);
    *ended = settle();
    std::vector<std::string> missing;
    std::lock_guard lock(reports_mutex_);
    for (const auto& r : reports_)
      if (r.message_id == kNotAvailable) missing.push_back(r.text);
    for (const auto& s : plat::ui::shown())
      if (s.kind == plat::ui::ShownKind::Error && s.title.find(std::to_string(kNotAvailable)) != std::string::npos)
        missing.push_back(s.text);
    return missing;
  }

  static void walk(const char* menu) {
    std::vector<Item> items;
    HMENU bar = GetMenu(main_);
    collect(plat::menu_items(bar), {}, &items);
    ASSERT_GT(items.size(), 50u) << menu;
    for (const Item& it : items) {
      bool ended = false;
      const auto missing = choose(it.id, &ended);
      EXPECT_TRUE(ended) << menu << ": " << it.path << " (" << it.id << ") does not end without a person";
      for (const auto& m : missing)
        if (!program_not_there(it.id, m)) ADD_FAILURE() << menu << ": " << it.path << " (" << it.id << "): " << m;
      ASSERT_EQ(GetMenu(main_), bar) << menu << ": " << it.path << " (" << it.id << ") left the mode";
    }
  }

  static inline fs::path folder_;
  static inline zorhost::CoreState state_ = zorhost::CoreState::Absent;
  static inline std::string why_;
  static inline HWND main_ = nullptr;
  static inline std::mutex reports_mutex_;
  static inline std::vector<plat::Report> reports_;
};

TEST_F(MenuCommands, EveryCommandOfThe3DMenuIsInPlace) { walk("ZORVA-3D"); }

TEST_F(MenuCommands, EveryCommandOfThe2DMenuIsInPlace) {
  // The drawing on the plane TOP10 opens the 2D mode.
  HMENU menu3d = GetMenu(main_);
  plat::ui::reset();
  plat::ui::push_dialog({"GETLIST", {{3200, plat::ui::FieldValue::Kind::SelectText, " TOP10"}}, 1});
  PostMessageA(main_, WM_COMMAND, 40258, 0);
  ASSERT_TRUE(settle());
  ASSERT_EQ(plat::ui::pending(), 0u);
  ASSERT_NE(GetMenu(main_), menu3d) << "the 2D mode has a menu of its own";
  walk("ZORVA-2D");
}

}  // namespace
