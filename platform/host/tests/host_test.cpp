// Runs the host program on small scripts and checks its exit status and
// what it says.
#include <gtest/gtest.h>

#include "screen_harness.h"

namespace fs = std::filesystem;

namespace {

// Every run ends well within it (a hung one is killed and fails).
constexpr int kRunLimit = 300;

struct Result {
  int status = -1;
  std::string output;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_host_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the host program (program) with args; the environment's ZOR_CORE
  // is replaced by core (none when empty).
  Result spawn(const std::string& program, std::vector<std::string> args, const std::string& core) {
    const fs::path out = dir_ / "out.txt";
    fs::remove(out);
    std::vector<std::string> env{"ZOR_REGISTRY=:memory:"};
    if (!core.empty()) env.push_back("ZOR_CORE=" + core);
    args.insert(args.begin(), program);
    screen_harness::Child child(args, env, {"ZOR_CORE"}, out, fs::current_path());
    Result r;
    r.status = child.wait(kRunLimit);
    r.output = screen_harness::read_text(out);
    return r;
  }

  Result run(const std::string& script, const std::string& core, std::vector<std::string> extra = {}) {
    fs::path file = dir_ / "run.zui";
    std::ofstream(file) << script;
    std::vector<std::string> args{"--headless", "--script", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return spawn(ZOR_HOST, args, core);
  }
  fs::path dir_;
};

TEST_F(HostTest, RunsScriptsAndExitsWithTheRunsStatus) {
  struct Case {
    const char* name;
    std::string script;
    std::string core;
    int status;
    const char* says;
  } cases[] = {
      {"the shipped sample, no core", "msgbox yes\nsay \"Привет\"\nask \"Дальше?\"\nexpect \"Дальше?\"\n", "none", 0,
       "Ядро системы не найдено"},
      {"a command needs the core", "command 2306\n", "none", 3, "команда 2306 не выполнена"},
      {"a command of the core answered", "msgbox yes\nmsgbox no\ncommand 2306\nexpect \"Линия проведена\"\n", ZOR_FAKE_CORE, 0,
       "шагов выполнено 2 из 2, код 0"},
      {"a command's question unanswered", "command 2306\n", ZOR_FAKE_CORE, 1, "no answer for message box"},
      {"the host's question unanswered", "ask \"Дальше?\"\n", "none", 1, "queue is empty"},
      {"an answer left unused", "msgbox yes\n", "none", 1, "Неиспользованных ответов: 1"},
      {"an expectation not met", "expect \"нет такого\"\n", "none", 1, "ожидаемый текст не показан"},
      {"answer No stops the run", "msgbox no\nask \"Дальше?\"\nsay \"не дойдёт\"\n", "none", 0, "остановлено ответом"},
      {"a malformed script runs nothing", "say unquoted\n", "none", 2, "run.zui:1: неверный шаг"},
      {"a broken core is no sound run", "say \"x\"\n", "/nonexistent/libzor3d.so", 3, "не загружено"},
      {"an error box the script did not expect", "msgbox no\ncommand 2307\n", ZOR_FAKE_CORE, 1,
       "Сообщений ядра, которых сценарий не ждал: 1; первое: 996: Команда 2307"},
      {"an error box the script expected", "msgbox no\ncommand 2307\nexpect \"Команда 2307 недоступна\"\n", ZOR_FAKE_CORE, 0,
       "Сообщение ядра 996: Команда 2307"},
  };
  for (const auto& c : cases) {
    Result r = run(c.script, c.core);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << "\n" << r.output;
  }
}

TEST_F(HostTest, ARunThatDoesNotEndIsStoppedByItsTimeOut) {
  Result r = run("command 2398\n", ZOR_FAKE_CORE, {"--timeout", "1"});
  EXPECT_EQ(r.status, 4) << r.output;
  EXPECT_NE(r.output.find("не завершился за 1 с"), std::string::npos) << r.output;
}

// Without --headless the windows go to the screen; with no display to
// show them on the host says so and ends with status 5, never waiting.
TEST_F(HostTest, WithoutHeadlessAndWithoutADisplayItSaysSo) {
  screen_harness::Child zor({ZOR_HOST}, {"ZOR_CORE=none"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ZOR_CORE"},
                            dir_ / "out.txt", fs::current_path());
  EXPECT_EQ(zor.wait(kRunLimit), 5);
  const std::string text = screen_harness::read_text(dir_ / "out.txt");
  EXPECT_NE(text.find("Экран не открыт"), std::string::npos) << text;
  // --stay and --input belong to the screen.
  std::ofstream(dir_ / "run.zui") << "say \"x\"\n";
  Result r = spawn(ZOR_HOST, {"--headless", "--script", (dir_ / "run.zui").string(), "--stay"}, "none");
  EXPECT_EQ(r.status, 2) << r.output;
}

TEST_F(HostTest, WritesAPictureOfTheGraphicWindowAfterTheLastStep) {
  const fs::path png = dir_ / "gw.png";
  Result r = run("say \"done\"\n", "none", {"--picture", png.string()});
  EXPECT_EQ(r.status, 0) << r.output;
  std::ifstream in(png, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  // A picture that cannot be written fails the run and leaves nothing.
  const fs::path bad = dir_ / "missing" / "gw.png";
  r = run("say \"done\"\n", "none", {"--picture", bad.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("не записано"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(bad));
}

// A picture answer is taken while the command waits for the input that
// follows it; one that cannot be written, or that no input follows, fails
// the run.
TEST_F(HostTest, APictureAnswerIsTakenWhileACommandWaitsForInput) {
  const fs::path png = dir_ / "waiting.png";
  Result r = run("command 2399\npicture \"" + png.string() + "\"\nenter\nmsgbox no\nexpect \"Точка взята\"\n", ZOR_FAKE_CORE);
  EXPECT_EQ(r.status, 0) << r.output;
  std::ifstream in(png, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  const fs::path bad = dir_ / "missing" / "waiting.png";
  r = run("command 2399\npicture \"" + bad.string() + "\"\nenter\n", ZOR_FAKE_CORE);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("was not written"), std::string::npos) << r.output;
  r = run("command 2306\npicture \"" + png.string() + "\"\nmsgbox yes\n", ZOR_FAKE_CORE);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("picture"), std::string::npos) << r.output;
}

TEST_F(HostTest, HelpPrintsTheUsageAndExitsWithZero) {
  Result r = spawn(ZOR_HOST, {"--help"}, "none");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("zor --headless --script"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--timeout"), std::string::npos) << r.output;
}

TEST_F(HostTest, ABadTimeOutSaysWhy) {
  std::ofstream(dir_ / "run.zui") << "say \"x\"\n";
  const std::string script = (dir_ / "run.zui").string();
  for (const char* value : {"0", "abc", "99999999999999999999", "-5", "12s"}) {
    Result r = spawn(ZOR_HOST, {"--headless", "--script", script, "--timeout", value}, "none");
    EXPECT_EQ(r.status, 2) << value << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("Неверное время прогона «") + value + "»"), std::string::npos) << r.output;
  }
  Result r = spawn(ZOR_HOST, {"--headless", "--script", script, "--timeout"}, "none");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("Неверное время прогона"), std::string::npos) << r.output;
}

// The host loads the core and then every library of a run from its own
// folder: a folder with the core and without zor2d is no sound run.
TEST_F(HostTest, AMissingLibraryOfTheRunIsNamed) {
  const fs::path built = fs::path(ZOR_HOST).parent_path();
  if (!fs::exists(built / "libzor3d.so")) GTEST_SKIP() << "the core is not built";
  const fs::path folder = dir_ / "bin";
  fs::create_directories(folder);
  fs::copy_file(ZOR_HOST, folder / "zor");
  fs::create_symlink(built / "libzor3d.so", folder / "libzor3d.so");
  std::ofstream(dir_ / "run.zui") << "say \"x\"\n";
  Result r = spawn((folder / "zor").string(), {"--headless", "--script", (dir_ / "run.zui").string()}, "");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("libzor2d.so"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("не загружена"), std::string::npos) << r.output;
}

}  // namespace
