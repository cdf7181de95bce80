// The host on a real screen: a person's session (open the sample model
// through the File menu and the file dialog, rotate the view, delete a
// line, save under a new name) played on SDL's off-screen driver by the
// host itself, and on a virtual X server (Xvfb) with the X server's own
// input (xdotool) and screenshot (xwd). The saved model and the picture are
// checked; a missing Xvfb or xdotool skips the X run. Nothing waits
// without a limit.
#include <gtest/gtest.h>

#include "screen_harness.h"

namespace {

using namespace screen_harness;

std::string entities(const fs::path& p) {
  const std::string t = read_text(p);
  const size_t at = t.find(":ENTITY");
  return at == std::string::npos ? std::string() : t.substr(at);
}

class ScreenRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_screen_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(ZOR_SAMPLES) / "models" / "lines.dsw", dir_ / "lines.dsw");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // The run's results against the expected model and the golden picture.
  void check_results(const plat::gdi::Image& picture) {
    ASSERT_TRUE(fs::exists(dir_ / "lines_saved.dsw")) << read_text(dir_ / "out.txt");
    EXPECT_EQ(entities(dir_ / "lines_saved.dsw"), entities(fs::path(ZOR_HOST_DATA) / "lines_deleted.dsw"));
    std::string why;
    EXPECT_TRUE(matches_golden(picture, fs::path(ZOR_HOST_DATA) / "screen_session.png", dir_ / "screen_seen.png", &why)) << why;
  }

  fs::path dir_;
};

TEST_F(ScreenRun, APersonsSessionOnTheOffScreenDriver) {
  const fs::path session = fs::path(ZOR_HOST_DATA) / "screen_session.zin";
  Child zor({ZOR_HOST, "--timeout", "120", "--input", session.string()}, {"SDL_VIDEODRIVER=offscreen", "ZOR_REGISTRY=:memory:"},
            {"ZOR_CORE", "DISPLAY", "WAYLAND_DISPLAY"}, dir_ / "out.txt", dir_);
  ASSERT_GT(zor.pid, 0);
  EXPECT_EQ(zor.wait(150), 0) << read_text(dir_ / "out.txt");
  plat::gdi::Image shot;
  ASSERT_TRUE(plat::gdi::read_png(dir_ / "screen.png", shot)) << read_text(dir_ / "out.txt");
  check_results(shot);
}

// With a script the windows are shown and the script answers as headless:
// the run ends after its last step; with --stay the person (here a
// recorded session) goes on and ends the run by closing the window.
TEST_F(ScreenRun, AScriptOnTheScreenAnswersFirstAndStayHandsOverToThePerson) {
  std::ofstream(dir_ / "run.zui") << "command 2108\nfile \"first.dsw\"\ncommand 2005\nsame \"first.dsw\" \"lines.dsw\" \":ENTITY\"\n";
  {
    Child zor({ZOR_HOST, "--timeout", "60", "--script", "run.zui", "lines.dsw"}, {"SDL_VIDEODRIVER=offscreen", "ZOR_REGISTRY=:memory:"},
              {"ZOR_CORE", "DISPLAY", "WAYLAND_DISPLAY"}, dir_ / "out.txt", dir_);
    EXPECT_EQ(zor.wait(90), 0) << read_text(dir_ / "out.txt");
  }
  std::ofstream(dir_ / "then.zin") << "idle\nkey F5\nshot \"then.png\"\n";
  Child zor({ZOR_HOST, "--timeout", "60", "--script", "run.zui", "--stay", "--input", "then.zin", "lines.dsw"},
            {"SDL_VIDEODRIVER=offscreen", "ZOR_REGISTRY=:memory:"}, {"ZOR_CORE", "DISPLAY", "WAYLAND_DISPLAY"}, dir_ / "out.txt", dir_);
  EXPECT_EQ(zor.wait(90), 0) << read_text(dir_ / "out.txt");
  EXPECT_TRUE(fs::exists(dir_ / "then.png"));
}

// The program editor for a person: opened from the menu through the file
// dialog, a click puts the caret at the end of a line, typing and a cursor
// key go to the text (not to the main window), and the editor's own menu
// saves the program.
TEST_F(ScreenRun, TheProgramEditorTakesAPersonsClicksAndTyping) {
  std::ofstream(dir_ / "prog.a") << "PARTNO TEST\nFROM/0,0,50\nGOTO/10,0,0\nGOTO/10,10,0\nGOTO/0,10,0\nFINI\n";
  std::ofstream(dir_ / "edit.zin") << "idle\n"
                                      "click 338 10\n"    // Обработка
                                      "move 360 132\n"    // АРТ и УП
                                      "click 560 179\n"   // Редактор APT-программ...
                                      "type \"prog.a\"\n"
                                      "key Return\n"
                                      "click 1000 155\n"  // past the end of the fifth line
                                      "type \" $$ HERE\"\n"
                                      "key Down\n"
                                      "key Home\n"
                                      "type \"$$ \"\n"
                                      "click 901 80\n"    // the editor's Файл
                                      "click 925 141\n"   // Сохранить
                                      "shot \"edit.png\"\n";
  Child zor({ZOR_HOST, "--timeout", "120", "--input", "edit.zin", "lines.dsw"}, {"SDL_VIDEODRIVER=offscreen", "ZOR_REGISTRY=:memory:"},
            {"ZOR_CORE", "DISPLAY", "WAYLAND_DISPLAY"}, dir_ / "out.txt", dir_);
  EXPECT_EQ(zor.wait(150), 0) << read_text(dir_ / "out.txt");
  std::string text = read_text(dir_ / "prog.a");
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  EXPECT_EQ(text, "PARTNO TEST\nFROM/0,0,50\nGOTO/10,0,0\nGOTO/10,10,0\nGOTO/0,10,0 $$ HERE\n$$ FINI\n") << read_text(dir_ / "out.txt");
}

// ---- The same session on a virtual X server ------------------------------------------



// The runs on a virtual X server of the test's own; a missing Xvfb,
// xdotool or xwd, or a server that does not start, skips the test.
class XScreenRun : public ScreenRun {
 protected:
  void SetUp() override {
    ScreenRun::SetUp();
    server_ = std::make_unique<XServer>(dir_);
    if (!server_->why().empty()) GTEST_SKIP() << server_->why();
    display_ = server_->display();
  }
  void TearDown() override {
    server_.reset();
    ScreenRun::TearDown();
  }

  std::string display_;
  std::unique_ptr<XServer> server_;
};

TEST_F(XScreenRun, TheSameSessionOnAVirtualXServerWithItsOwnInputAndScreenshots) {
  const std::string& display = display_;
  Child zor({ZOR_HOST, "--timeout", "400"}, {"DISPLAY=" + display, "ZOR_REGISTRY=:memory:"}, {"ZOR_CORE", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
            dir_ / "out.txt", dir_);
  ASSERT_GT(zor.pid, 0);
  XSession x(dir_, display);
  ASSERT_TRUE(x.find_window()) << read_text(dir_ / "out.txt");
  zorhost::InputScript session;
  std::string why;
  ASSERT_TRUE(zorhost::load_input_script((fs::path(ZOR_HOST_DATA) / "screen_session.zin").string(), session, why)) << why;
  // The whole session within a limit of its own, inside the test's 300 s
  // (it takes under a minute, about two under the sanitizers).
  const auto limit = Clock::now() + std::chrono::seconds(220);
  for (const auto& step : session.steps) {
    ASSERT_LT(Clock::now(), limit) << "the session did not end in time, at " << step.origin;
    ASSERT_TRUE(zor.running()) << "zor ended with " << zor.status << " before " << step.origin << ":\n" << read_text(dir_ / "out.txt");
    x.play(step);
  }
  x.idle();
  plat::gdi::Image picture;
  ASSERT_TRUE(x.shot(picture));
  // The person leaves through File / Exit, the menu's last item; the run ends well.
  x.play({"click", {"20", "10"}, ""});
  x.play({"key", {"Up"}, ""});
  x.play({"key", {"Return"}, ""});
  EXPECT_EQ(zor.wait(30), 0) << read_text(dir_ / "out.txt");
  check_results(picture);
}

// Whether each pixel that differs has its colour within one pixel in the
// other picture, both ways. A drag applied in steps of other lengths sums
// its turns in another order, and a line's end may round to the next pixel;
// a lost step moves whole lines much further.
bool same_within_a_pixel(const plat::gdi::Image& a, const plat::gdi::Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  auto near = [](const plat::gdi::Image& p, const plat::gdi::Image& q, int x, int y) {
    for (int v = std::max(y - 1, 0); v <= std::min(y + 1, q.height - 1); ++v)
      for (int u = std::max(x - 1, 0); u <= std::min(x + 1, q.width - 1); ++u)
        if (q.at(u, v) == p.at(x, y)) return true;
    return false;
  };
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y) && !(near(a, b, x, y) && near(b, a, x, y))) return false;
  return true;
}

// A person's hand is quicker than the view: a Ctrl-drag whose moves and
// release all reach the window before the view has turned once must turn
// it as far as the same drag made step by step. (The button coming up, and
// the paint that follows, once took the place of the drag's waiting steps.)
TEST_F(XScreenRun, AQuickDragTurnsTheViewAsFarAsASlowOne) {
  const std::string& display = display_;
  auto picture_after = [&](bool quick, plat::gdi::Image& picture) {
    Child zor({ZOR_HOST, "--timeout", "150", "lines.dsw"}, {"DISPLAY=" + display, "ZOR_REGISTRY=:memory:"},
              {"ZOR_CORE", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, dir_ / "out.txt", dir_);
    ASSERT_GT(zor.pid, 0);
    XSession x(dir_, display);
    ASSERT_TRUE(x.find_window()) << read_text(dir_ / "out.txt");
    x.idle();
    x.play({"keydown", {"ctrl"}, ""});
    if (quick) {
      // One client sends the whole drag: nothing waits between its events.
      std::vector<std::string> drag = {"xdotool", "mousemove", "--window", x.window(), "600", "400", "mousedown", "1"};
      for (int k = 1; k <= 8; ++k)
        drag.insert(drag.end(), {"mousemove", "--window", x.window(), std::to_string(600 + 5 * k), std::to_string(400 - 5 * k / 2)});
      drag.insert(drag.end(), {"mouseup", "1"});
      ASSERT_TRUE(x.run(drag));
    } else {
      x.play({"drag", {"left", "600", "400", "640", "380", "8"}, ""});
    }
    x.play({"keyup", {"ctrl"}, ""});
    x.play({"move", {"700", "200"}, ""});
    x.idle();
    ASSERT_TRUE(x.shot(picture));
    zor.stop();
  };
  plat::gdi::Image slow, quick;
  picture_after(false, slow);
  picture_after(true, quick);
  ASSERT_GT(slow.width, 0);
  EXPECT_TRUE(same_within_a_pixel(slow, quick)) << "the quick drag turned the view another way";
  if (!same_within_a_pixel(slow, quick)) {
    plat::gdi::write_png(slow, dir_ / "slow.png");
    plat::gdi::write_png(quick, dir_ / "quick.png");
  }
}

}  // namespace
