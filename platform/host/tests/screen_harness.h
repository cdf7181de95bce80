#pragma once
// What the host's screen tests share: child processes with an environment
// of their own, a virtual X server (Xvfb) of the test's own, a person's
// session played on it with the X server's input (xdotool) and pictured by
// the X server (xwd), and pictures compared with golden PNGs within the
// differences of font antialiasing. Nothing waits without a limit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "input_script.h"
#include "platform/gdi.h"

extern char** environ;

namespace screen_harness {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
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

inline bool program_exists(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Reads an X window dump (xwd) of 24- or 32-bit pixels.
inline bool read_xwd(const fs::path& file, plat::gdi::Image& image) {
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

// A virtual X server of its own: it picks a free display and names it
// once it takes connections (a socket left by a killed server names
// nothing ready). Without Xvfb, xdotool or xwd, or when the server does
// not start, why() says so and the test is skipped.
class XServer {
 public:
  explicit XServer(const fs::path& dir) {
    if (!program_exists("Xvfb")) {
      why_ = "Xvfb is not installed (Debian: xvfb)";
      return;
    }
    if (!program_exists("xdotool") || !program_exists("xwd")) {
      why_ = "xdotool and xwd are not installed (Debian: xdotool, x11-apps)";
      return;
    }
    const fs::path named = dir / "display.txt";
    server_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                                      std::vector<std::string>{}, std::vector<std::string>{}, dir / "xvfb.txt", dir, named);
    std::string number;
    for (int k = 0; server_->pid > 0 && k < 400 && (number.empty() || number.back() != '\n') && server_->running(); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      number = read_text(named);
    }
    while (!number.empty() && number.back() == '\n') number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      why_ = "Xvfb did not start: " + read_text(dir / "xvfb.txt");
      return;
    }
    display_ = ":" + number;
  }
  ~XServer() {
    if (server_) server_->stop(SIGTERM);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty when the server runs.
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
  std::string why_;
};

// ---- Golden pictures ---------------------------------------------------------------

// How far a picture may stray from its golden one: the antialiasing of the
// font's edges and a glyph rounded to the next pixel. A pixel counts as
// differing when no pixel within one of its place in the other picture
// has a colour within kChannel in each channel; up to kShare of the pixels
// (and kSpare more) may differ so. A text, a line or a control that moved
// or changed differs in far more pixels.
inline constexpr int kChannel = 48;
inline constexpr double kShare = 0.001;
inline constexpr long kSpare = 24;

inline bool near_colour(COLORREF a, COLORREF b) {
  return std::abs(static_cast<int>(GetRValue(a)) - static_cast<int>(GetRValue(b))) <= kChannel &&
         std::abs(static_cast<int>(GetGValue(a)) - static_cast<int>(GetGValue(b))) <= kChannel &&
         std::abs(static_cast<int>(GetBValue(a)) - static_cast<int>(GetBValue(b))) <= kChannel;
}

// The pixels of a that have no near colour within one pixel in b.
inline long strays(const plat::gdi::Image& a, const plat::gdi::Image& b) {
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const COLORREF c = a.at(x, y);
      if (near_colour(c, b.at(x, y))) continue;
      bool found = false;
      for (int v = std::max(y - 1, 0); v <= std::min(y + 1, b.height - 1) && !found; ++v)
        for (int u = std::max(x - 1, 0); u <= std::min(x + 1, b.width - 1) && !found; ++u) found = near_colour(c, b.at(u, v));
      if (!found) ++n;
    }
  return n;
}

// Whether a picture matches its golden file within the antialiasing of
// fonts; why says otherwise. With ZOR_UPDATE_GOLDEN set the picture becomes
// the golden file instead. A picture that fails is kept beside the run
// (keep) to look at.
inline bool matches_golden(const plat::gdi::Image& got, const fs::path& golden, const fs::path& keep, std::string* why) {
  if (std::getenv("ZOR_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    if (plat::gdi::write_png(got, golden)) return true;
    *why = "cannot write " + golden.string();
    return false;
  }
  plat::gdi::Image want;
  if (!plat::gdi::read_png(golden, want)) {
    *why = "no golden picture " + golden.string() + " (refresh with scripts/update_goldens.sh)";
    plat::gdi::write_png(got, keep);
    return false;
  }
  if (want.width != got.width || want.height != got.height) {
    *why = golden.filename().string() + ": " + std::to_string(got.width) + "x" + std::to_string(got.height) + " in place of " +
           std::to_string(want.width) + "x" + std::to_string(want.height) + "; see " + keep.string();
    plat::gdi::write_png(got, keep);
    return false;
  }
  const long allowed = static_cast<long>(kShare * static_cast<double>(got.pixels.size())) + kSpare;
  const long differ = std::max(strays(got, want), strays(want, got));
  if (differ <= allowed) return true;
  *why = golden.filename().string() + ": " + std::to_string(differ) + " pixels differ (at most " + std::to_string(allowed) +
         " may); see " + keep.string() + " (refresh with scripts/update_goldens.sh)";
  plat::gdi::write_png(got, keep);
  return false;
}

// A part of a picture: x, y, width, height, cut to the picture.
inline plat::gdi::Image crop(const plat::gdi::Image& from, int x, int y, int width, int height) {
  plat::gdi::Image out;
  x = std::clamp(x, 0, from.width);
  y = std::clamp(y, 0, from.height);
  out.width = std::min(width, from.width - x);
  out.height = std::min(height, from.height - y);
  out.pixels.resize(static_cast<size_t>(std::max(out.width, 0)) * static_cast<size_t>(std::max(out.height, 0)));
  for (int v = 0; v < out.height; ++v)
    for (int u = 0; u < out.width; ++u) out.pixels[static_cast<size_t>(v) * out.width + u] = from.at(x + u, y + v);
  return out;
}

}  // namespace screen_harness
