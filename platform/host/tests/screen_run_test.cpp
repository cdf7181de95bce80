// The host on a real screen: a person's session (open the sample model
// through the File menu and the file dialog, rotate the view, delete a
// line, save under a new name) played on SDL's off-screen driver by the
// host itself, and on a virtual X server (Xvfb) with the X server's own
// input (xdotool) and screenshot (xwd). The saved model and the picture are
// checked; a missing Xvfb or xdotool skips the X run. Nothing waits
// without a limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "input_script.h"
#include "platform/gdi.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string entities(const fs::path& p) {
  const std::string t = read_text(p);
  const size_t at = t.find(":ENTITY");
  return at == std::string::npos ? std::string() : t.substr(at);
}

// A child process with its own environment; stdout and stderr to a file.
struct Child {
  pid_t pid = -1;
  int status = -1;

  // `fd3`, when given, is a file the child finds open as its descriptor 3.
  Child(std::vector<std::string> args, const std::vector<std::string>& set_env, const std::vector<std::string>& drop_env,
        const fs::path& out, const fs::path& cwd, const fs::path& fd3 = {}) {
    std::vector<std::string> env_text = set_env;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
      bool drop = false;
      for (const auto& d : drop_env) drop = drop || std::strncmp(*e, (d + "=").c_str(), d.size() + 1) == 0;
      for (const auto& s : set_env) drop = drop || std::strncmp(*e, s.c_str(), s.find('=') + 1) == 0;
      if (!drop) env.push_back(*e);
    }
    for (auto& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!fd3.empty()) posix_spawn_file_actions_addopen(&fa, 3, fd3.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string here = fs::current_path().string();
    fs::current_path(cwd);
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), env.data()) != 0) pid = -1;
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&fa);
  }

  // The exit status, or -1 after the limit (the child is then killed).
  int wait(int seconds) {
    if (pid <= 0) return -1;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pid = -1;
        return status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return -1;
  }

  // Whether the child still runs (an ended child is reaped, its status kept).
  bool running() {
    if (pid <= 0) return false;
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) != pid) return true;
    pid = -1;
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
  }

  // Asks the child to end (a server then removes its socket and lock),
  // and kills it if it has not within a second.
  void stop(int signal = SIGKILL) {
    if (pid <= 0) return;
    kill(pid, signal);
    if (signal != SIGKILL) wait(1);  // kills it itself after the second
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  ~Child() { stop(); }
};

bool program_exists(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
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
    const fs::path golden = fs::path(ZOR_HOST_DATA) / "screen_session.png";
    if (std::getenv("ZOR_UPDATE_GOLDEN")) {
      ASSERT_TRUE(plat::gdi::write_png(picture, golden));
      return;
    }
    plat::gdi::Image want;
    ASSERT_TRUE(plat::gdi::read_png(golden, want));
    EXPECT_TRUE(want == picture) << "the screen differs from " << golden << "; see " << (dir_ / "screen.png");
    if (!(want == picture)) plat::gdi::write_png(picture, dir_ / "screen.png");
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

// Reads an X window dump (xwd) of 24- or 32-bit pixels.
bool read_xwd(const fs::path& file, plat::gdi::Image& image) {
  const std::string d = read_text(file);
  if (d.size() < 100) return false;
  auto be = [&](size_t i) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(d[i])) << 24) | (static_cast<unsigned char>(d[i + 1]) << 16) |
           (static_cast<unsigned char>(d[i + 2]) << 8) | static_cast<unsigned char>(d[i + 3]);
  };
  const uint32_t header = be(0), width = be(16), height = be(20), byte_order = be(28), bits = be(44), line = be(48);
  const uint32_t red = be(56), green = be(60), blue = be(64), colours = be(76);
  if (bits != 32 || width == 0 || height == 0) return false;
  const size_t start = header + static_cast<size_t>(colours) * 12;
  if (d.size() < start + static_cast<size_t>(line) * height) return false;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<size_t>(width) * height, 0);
  auto channel = [](uint32_t v, uint32_t mask) {
    if (!mask) return 0u;
    while (!(mask & 1)) mask >>= 1, v >>= 1;
    return v & mask;
  };
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(d.data() + start + static_cast<size_t>(y) * line + x * 4);
      const uint32_t v = byte_order ? (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3] : (p[3] << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
      image.pixels[static_cast<size_t>(y) * width + x] = RGB(channel(v, red), channel(v, green), channel(v, blue));
    }
  return true;
}

class XSession {
 public:
  XSession(const fs::path& dir, const std::string& display) : dir_(dir), display_(display) {}

  bool run(const std::vector<std::string>& args, int seconds = 20) {
    std::vector<std::string> all = args;
    Child c(all, {"DISPLAY=" + display_}, {}, dir_ / "x.txt", dir_);
    return c.wait(seconds) == 0;
  }

  std::string capture(const std::vector<std::string>& args) {
    fs::remove(dir_ / "capture.txt");
    Child c(args, {"DISPLAY=" + display_}, {}, dir_ / "capture.txt", dir_);
    c.wait(20);
    std::string t = read_text(dir_ / "capture.txt");
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
  }

  bool shot(plat::gdi::Image& image) {
    fs::remove(dir_ / "shot.xwd");
    return run({"xwd", "-silent", "-id", window_, "-out", (dir_ / "shot.xwd").string()}) && read_xwd(dir_ / "shot.xwd", image);
  }

  // Until the screen has stayed the same for a while, as a person waits to
  // see what happened. A window that cannot be shot (gone) ends the wait.
  void idle() {
    plat::gdi::Image last, now;
    int same = 0, failed = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && same < 2 && failed < 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const bool shown = shot(now);
      failed = shown ? 0 : failed + 1;
      same = shown && now == last ? same + 1 : 0;
      last = std::move(now);
    }
  }

  // The host's window id (xdotool prints a number; anything else is its complaint).
  bool find_window() {
    window_ = capture({"xdotool", "search", "--sync", "--onlyvisible", "--class", "zor"});
    if (const size_t nl = window_.find('\n'); nl != std::string::npos) window_ = window_.substr(0, nl);
    return !window_.empty() && window_.find_first_not_of("0123456789") == std::string::npos;
  }

  void play(const zorhost::InputStep& s) {
    const auto& a = s.args;
    auto button = [](const std::string& b) { return b == "right" ? std::string("3") : b == "middle" ? std::string("2") : std::string("1"); };
    auto move = [&](const std::string& x, const std::string& y) { run({"xdotool", "mousemove", "--window", window_, x, y}); };
    if (s.verb == "move") {
      move(a[0], a[1]);
      return;
    }
    if (s.verb == "click" || s.verb == "double") {
      const bool named = !a.empty() && (a[0] == "left" || a[0] == "right" || a[0] == "middle");
      if (a.size() >= (named ? 3u : 2u)) move(a[named ? 1 : 0], a[named ? 2 : 1]);
      run({"xdotool", "click", "--repeat", s.verb == "double" ? "2" : "1", button(named ? a[0] : "left")});
    } else if (s.verb == "down" || s.verb == "up") {
      if (a.size() == 3) move(a[1], a[2]);
      run({"xdotool", s.verb == "down" ? "mousedown" : "mouseup", button(a[0])});
      if (s.verb == "down") return;
    } else if (s.verb == "drag") {
      const int x1 = std::stoi(a[1]), y1 = std::stoi(a[2]), x2 = std::stoi(a[3]), y2 = std::stoi(a[4]);
      const int steps = a.size() > 5 ? std::stoi(a[5]) : 10;
      move(a[1], a[2]);
      run({"xdotool", "mousedown", button(a[0])});
      for (int k = 1; k <= steps; ++k) move(std::to_string(x1 + (x2 - x1) * k / steps), std::to_string(y1 + (y2 - y1) * k / steps));
      run({"xdotool", "mouseup", button(a[0])});
    } else if (s.verb == "wheel") {
      if (a.size() == 3) move(a[1], a[2]);
      const int n = std::stoi(a[0]);
      for (int k = 0; k < std::abs(n); ++k) run({"xdotool", "click", n > 0 ? "4" : "5"});
    } else if (s.verb == "key" || s.verb == "keydown" || s.verb == "keyup") {
      run({"xdotool", s.verb, a[0]});  // the session's key names are X's own
      if (s.verb != "key") return;
    } else if (s.verb == "type") {
      run({"xdotool", "type", "--delay", "20", a[0]});
    } else if (s.verb == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(a[0])));
      return;
    } else if (s.verb == "shot" || s.verb == "close") {
      return;  // the test takes the picture and ends the run itself
    }
    idle();
  }

  const std::string& window() const { return window_; }

 private:
  fs::path dir_;
  std::string display_;
  std::string window_;
};

// The runs on a virtual X server of the test's own; a missing Xvfb,
// xdotool or xwd, or a server that does not start, skips the test.
class XScreenRun : public ScreenRun {
 protected:
  void SetUp() override {
    ScreenRun::SetUp();
    if (!program_exists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian: xvfb)";
    if (!program_exists("xdotool") || !program_exists("xwd")) GTEST_SKIP() << "xdotool and xwd are not installed (Debian: xdotool, x11-apps)";
    // The server picks a free display and names it once it takes
    // connections (a socket left by a killed server names nothing ready).
    const fs::path named = dir_ / "display.txt";
    xvfb_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                    std::vector<std::string>{}, std::vector<std::string>{}, dir_ / "xvfb.txt", dir_, named);
    ASSERT_GT(xvfb_->pid, 0);
    std::string number;
    for (int k = 0; k < 400 && (number.empty() || number.back() != '\n') && xvfb_->running(); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      number = read_text(named);
    }
    while (!number.empty() && number.back() == '\n') number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
      GTEST_SKIP() << "Xvfb did not start: " << read_text(dir_ / "xvfb.txt");
    display_ = ":" + number;
  }
  void TearDown() override {
    if (xvfb_) xvfb_->stop(SIGTERM);
    xvfb_.reset();
    ScreenRun::TearDown();
  }

  std::string display_;
  std::unique_ptr<Child> xvfb_;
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
