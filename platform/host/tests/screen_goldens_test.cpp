// Golden pictures of the screen a person works in, taken on a virtual X
// server of the test's own with the X server's input (xdotool) and
// screenshots (xwd): the main window of the 3D mode over the sample model
// and of the 2D mode over a drawing, the File menu of each, the side panel
// with a sub-panel open, every page of the offset pocketing dialog, and a
// journey in the 2D mode (a rectangle and a circle drawn, pocketed, the
// toolpath accepted with Enter, the drawing saved and opened again) whose
// pictures are checked step by step. The pictures are compared within the
// antialiasing of fonts; `bash scripts/update_goldens.sh` writes them
// afresh. A missing Xvfb, xdotool or xwd skips the tests.
#include <gtest/gtest.h>

#include "screen_harness.h"

namespace {

using namespace screen_harness;

class ScreenGoldens : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_goldens_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    server_ = std::make_unique<XServer>(dir_);
    if (!server_->why().empty()) GTEST_SKIP() << server_->why();
    x_ = std::make_unique<XSession>(dir_, server_->display());
  }
  void TearDown() override {
    zor_.reset();
    x_.reset();
    server_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // zor on the X server with these arguments, in the test's folder; the
  // test waits until its window shows and rests.
  void start(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ZOR_HOST, "--timeout", "280"};
    all.insert(all.end(), args.begin(), args.end());
    zor_ = std::make_unique<Child>(all, std::vector<std::string>{"DISPLAY=" + server_->display(), "ZOR_REGISTRY=:memory:"},
                                   std::vector<std::string>{"ZOR_CORE", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, dir_ / "out.txt", dir_);
    ASSERT_GT(zor_->pid, 0);
    ASSERT_TRUE(x_->find_window()) << read_text(dir_ / "out.txt");
    x_->idle();
  }

  // A person's actions in the session format (input_script.h).
  void play(const std::string& session) {
    zorhost::InputScript script;
    std::string why;
    ASSERT_TRUE(zorhost::parse_input_script(session, "session", script, why)) << why;
    for (const auto& step : script.steps) {
      ASSERT_TRUE(zor_->running()) << "zor ended before " << step.origin << ":\n" << read_text(dir_ / "out.txt");
      x_->play(step);
    }
    x_->idle();
  }

  // The screen now (or a part of it) against its golden picture.
  void expect_screen(const std::string& name, const RECT* part = nullptr) {
    plat::gdi::Image shot;
    ASSERT_TRUE(x_->shot(shot)) << read_text(dir_ / "out.txt");
    if (part) shot = crop(shot, part->left, part->top, part->right - part->left, part->bottom - part->top);
    expect_golden(shot, name);
  }

  void expect_golden(const plat::gdi::Image& picture, const std::string& name) {
    std::string why;
    EXPECT_TRUE(matches_golden(picture, golden(name), dir_ / ("seen_" + name + ".png"), &why)) << why;
  }

  static fs::path golden(const std::string& name) { return fs::path(ZOR_HOST_DATA) / "golden" / (name + ".png"); }

  void copy(const fs::path& from) { fs::copy_file(from, dir_ / from.filename(), fs::copy_options::overwrite_existing); }

  fs::path dir_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> zor_;
};

// The sample model of a drawing on a work plane, opened fitted; the cursor
// over it shows its coordinates. The File menu drops down from the bar; the
// first button of the left panel opens its sub-panel.
TEST_F(ScreenGoldens, TheMainWindowTheFileMenuAndTheSidePanelOfThe3DMode) {
  copy(fs::path(ZOR_SAMPLES) / "models" / "plane_drawing.dsw");
  start({"plane_drawing.dsw"});
  play("move 600 400\n");
  expect_screen("main_3d");
  play("click 20 10\n");
  expect_screen("file_menu_3d");
  play("key Escape\nclick 10 62\nmove 600 400\n");
  const RECT left_side{0, 0, 120, 768};
  expect_screen("side_panel_3d", &left_side);
}

// A drawing in the 2D-only mode, opened fitted, and its File menu.
TEST_F(ScreenGoldens, TheMainWindowAndTheFileMenuOfThe2DMode) {
  copy(ZOR_PART_DET);
  start({"part.det"});
  play("move 600 400\n");
  expect_screen("main_2d");
  play("click 20 10\n");
  expect_screen("file_menu_2d");
}

// The script opens the offset pocketing dialog and leaves it to the person,
// who turns its five pages with Ctrl+Tab.
TEST_F(ScreenGoldens, EveryPageOfTheOffsetPocketingDialog) {
  copy(ZOR_PART_DET);
  std::ofstream(dir_ / "pocket.zui") << "command 40228\n";
  start({"--script", "pocket.zui", "--stay", "part.det"});
  for (int page = 0; page < 5; ++page) {
    expect_screen("pocket_page_" + std::to_string(page));
    play("key ctrl+Tab\n");
  }
  play("key Escape\n");
}

// A journey in the 2D mode, scripted as a person would go it: a rectangle
// and a circle in a new drawing, the offset pocket between them, its
// toolpath accepted with Enter, the drawing saved and opened again. The
// graphic window is pictured where the journey waits: the drawing before
// the pocket's picks, the toolpath asking to be accepted, and the drawing
// opened again; each against its golden picture.
TEST_F(ScreenGoldens, AJourneyInThe2DModeDrawsPocketsAcceptsSavesAndReopens) {
  fs::copy_file(fs::path(ZOR_HOST_DATA) / "golden" / "journey.zui", dir_ / "journey.zui");
  start({"--script", "journey.zui", "--picture", "reopened.png", "journey.det"});
  EXPECT_EQ(zor_->wait(240), 0) << read_text(dir_ / "out.txt");
  EXPECT_TRUE(fs::exists(dir_ / "journey.det"));
  EXPECT_TRUE(fs::exists(dir_ / "journey.1"));
  for (const char* name : {"drawn", "toolpath", "reopened"}) {
    plat::gdi::Image picture;
    ASSERT_TRUE(plat::gdi::read_png(dir_ / (std::string(name) + ".png"), picture)) << name << "\n" << read_text(dir_ / "out.txt");
    expect_golden(picture, std::string("journey_") + name);
  }
}

}  // namespace
