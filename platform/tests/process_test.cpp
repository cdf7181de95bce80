#include "platform/process.h"

#include <gtest/gtest.h>

namespace {

DWORD run(std::string command_line, const char* folder = nullptr) {
  STARTUPINFOA si{};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder, &si, &pi))
    return 9999;
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

TEST(Process, CommandLineIsSplitAsTheSystemsProgramsReadIt) {
  auto args = plat::split_command_line(R"("c:\zor\zsledit.exe" -2d -t zsl "my file.zsl" a\"b)");
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0], "c:\\zor\\zsledit.exe");
  EXPECT_EQ(args[4], "my file.zsl");
  EXPECT_EQ(args[5], "a\"b");
}

TEST(Process, ProgramRunsWithoutAShellAndGivesItsExitCode) {
  // Two arguments after the script name: the quoted one stays whole, and
  // the shell's own characters are plain text to the program.
  EXPECT_EQ(run(R"("/bin/sh" -c "exit $#" x "a b;reboot" c)"), 2u);
  EXPECT_EQ(run(R"(/bin/sh -c "exit 7")"), 7u);
  EXPECT_EQ(run(R"(/bin/sh -c "test \"$(pwd)\" = /")", "/"), 0u);  // runs in the given folder
  EXPECT_EQ(run("/bin/true", "/nonexistent-folder"), 9999u);
  EXPECT_EQ(run("no-such-program-here.exe"), 9999u);
}

TEST(Process, ProgramNamedWithoutFolderIsFoundInTheProgramFolderAlsoWithExe) {
  // This test program lies in the program folder; the ".exe" of the
  // original name is dropped when no such file exists.
  EXPECT_EQ(run("platform_tests.exe --gtest_list_tests --gtest_filter=Process.CommandLine*"), 0u);
}

}  // namespace
