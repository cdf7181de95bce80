/*
 * Checks the registry calls against a store kept in a text file. The fixture points the
 * process-wide store at a file in a folder of its own and detaches it again before the folder is
 * removed. Tests write through the Windows calls, then look at the raw text, or load the file anew
 * to see what another process would see. One test goes further and starts this same program as a
 * child that writes a value for its parent to read.
 */
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

constexpr const char* kKey = "Software\\Zorva Team\\Zorva-3D\\Version 7.0";

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RegistryTest : public ::testing::Test {
 protected:
  // The folder "sub" is not created here, so the store has to make it when it first writes.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_reg_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    file_ = dir_ / "sub" / "registry.txt";
    plat::registry::use_file(file_);
  }
  void TearDown() override {
    plat::registry::use_file({});
    fs::remove_all(dir_);
  }
  // Creates the key with its parents if it is missing. The caller closes the handle, which stays
  // null if the call failed.
  HKEY open(const char* sub) {
    HKEY k = nullptr;
    DWORD disp = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, &disp),
              ERROR_SUCCESS);
    return k;
  }
  fs::path dir_, file_;
};

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheFile) {
  HKEY k = open((std::string(kKey) + "\\GKS").c_str());
  // One value of each type goes in. The sizes of the strings include the closing NUL, which is not
  // shown in the file's text but is counted again when the value is read back.
  DWORD width = 3;
  const char menu[] = "MN_MAIN1 Фреза";
  const BYTE rect[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0x22, 0x5C, 0x0A, 0};
  ASSERT_EQ(RegSetValueExA(k, "LineWidth", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&width), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "MenuL", 0, REG_SZ, reinterpret_cast<const BYTE*>(menu), sizeof menu), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "rcNormal", 0, REG_BINARY, rect, sizeof rect), ERROR_SUCCESS);
  // A tab, a control character, quotes and a final backslash would each break a quoted line if
  // written raw: the last one would swallow the closing quote.
  const char odd[] = "a\tb\x01\"c\"\\";
  ASSERT_EQ(RegSetValueExA(k, "Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(odd), sizeof odd), ERROR_SUCCESS);
  RegCloseKey(k);

  // Read while the store is still in use: the values must be in the file by now, with no separate
  // call to save them.
  const std::string text = read_all(file_);
  EXPECT_NE(text.find("\"LineWidth\"=dword:00000003"), std::string::npos) << text;
  EXPECT_NE(text.find("\"MenuL\"=sz:\"MN_MAIN1 Фреза\""), std::string::npos) << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Zorva Team\\Zorva-3D\\Version 7.0\\GKS]"), std::string::npos);

  plat::registry::reload();  // what a new process sees
  // The key was made as GKS and the value as LineWidth; both are looked up here in lower case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kKey) + "\\gks").c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD type = 0, got = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(k, "linewidth", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(got, 3u);
  char buf[64];
  // The size is both input and output, so it is set to the buffer's room again before each query.
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, "MenuL", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof menu);
  EXPECT_STREQ(buf, menu);
  BYTE back[16];
  size = sizeof back;
  EXPECT_EQ(RegQueryValueExA(k, "rcNormal", nullptr, &type, back, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::memcmp(back, rect, sizeof rect), 0);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(k, "Odd", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "a\tb\x01\"c\"\\");
  RegCloseKey(k);
}

TEST_F(RegistryTest, SizesMissingValuesAndDeletion) {
  HKEY k = open(kKey);
  const char dir[] = "/home/user/apt";
  RegSetValueExA(k, "AptPath", 0, REG_BINARY, reinterpret_cast<const BYTE*>(dir), sizeof dir);
  DWORD size = 0;
  // Without a buffer the call only reports the size: 14 characters and the NUL make 15.
  EXPECT_EQ(RegQueryValueExA(k, "AptPath", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof dir);
  char small[4];
  size = sizeof small;
  // Four bytes cannot hold 15, so the call fails but still reports the size needed.
  EXPECT_EQ(RegQueryValueExA(k, "AptPath", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof dir);
  EXPECT_EQ(RegQueryValueExA(k, "NoSuch", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(k, "AptPath"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "AptPath"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x7777), "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zorva Team"), ERROR_ACCESS_DENIED);  // has subkeys
}

TEST_F(RegistryTest, UnreadableFileIsNeverOverwritten) {
  // SetUp has already attached the store to this path. It is detached while the damaged file is
  // put there, so that attaching it again loads that text.
  plat::registry::use_file({});
  fs::create_directories(file_.parent_path());
  // The bad value is on the third line and has two hex digits, which is what the expected message
  // names.
  std::ofstream(file_) << "ZORVA-REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:12\n";
  plat::registry::use_file(file_);
  EXPECT_NE(plat::registry::load_error().find("registry.txt:3: dword needs eight hex digits"), std::string::npos)
      << plat::registry::load_error();
  HKEY k = nullptr;
  DWORD d = 1;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Y", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  // The caller is told that nothing was saved, although the value can be read back from memory
  // below.
  EXPECT_EQ(RegSetValueExA(k, "b", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_WRITE_FAULT);
  DWORD got = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(k, "b", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);  // kept for the run
  EXPECT_EQ(read_all(file_), "ZORVA-REGISTRY 1\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:12\n");
  RegCloseKey(k);
}

// Runs in a child process started by the test below.
TEST(RegistryChild, WritesAValueForItsParent) {
  // Has no fixture, so the store's place comes from ZOR_REGISTRY, which the parent sets. In an
  // ordinary run the second variable is absent and the case is skipped.
  if (!std::getenv("ZOR_REGISTRY_CHILD")) GTEST_SKIP() << "runs only as the child of ValueSurvivesARestartOfTheProcess";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\Sys", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  DWORD mask = 0x7C;
  ASSERT_EQ(RegSetValueExA(k, "Moduls", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&mask), 4), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, ValueSurvivesARestartOfTheProcess) {
  // Detached, so that the value read at the end can only have come through the file.
  plat::registry::use_file({});
  // The environment list holds pointers into this string, so it must live until the child is
  // started.
  std::string reg = "ZOR_REGISTRY=" + file_.string();
  std::vector<char*> env;
  // An inherited ZOR_REGISTRY is left out, since a second entry of the same name could win over
  // ours. The 13 characters compared include the equals sign, so ZOR_REGISTRY_CHILD does not
  // match.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ZOR_REGISTRY=", 13) != 0) env.push_back(*e);
  env.push_back(reg.data());
  env.push_back(const_cast<char*>("ZOR_REGISTRY_CHILD=1"));
  env.push_back(nullptr);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  // Must match the name of the child case above; otherwise the child writes nothing and the key is
  // missing below.
  std::string filter = "--gtest_filter=RegistryChild.WritesAValueForItsParent";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  plat::registry::use_file(file_);  // this process now reads what the child wrote
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\Sys", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD mask = 0, size = 4;
  ASSERT_EQ(RegQueryValueExA(k, "Moduls", nullptr, nullptr, reinterpret_cast<BYTE*>(&mask), &size), ERROR_SUCCESS);
  EXPECT_EQ(mask, 0x7Cu);
  RegCloseKey(k);
}

TEST(RegistryLocation, TestsKeepTheStoreInMemory) {
  // The test helper sets ZOR_REGISTRY=:memory: so that tests never touch
  // the user's settings.
  const char* env = std::getenv("ZOR_REGISTRY");
  if (!env || std::string(env) != ":memory:") GTEST_SKIP() << "not run under ctest";
  plat::registry::reload();
  // A store held in memory has no file, which shows as an empty location.
  EXPECT_TRUE(plat::registry::location().empty());
}

}  // namespace
