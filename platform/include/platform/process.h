#pragma once
// Starting other programs, Win32-shaped. The command line is split into
// arguments the way the system's programs read it (double quotes
// group, \" is a quote) and the program is started directly, never through
// a shell, so no text in it can change what runs. A program named without
// a folder is looked for in the program folder, then the current folder,
// then PATH; a name ending in ".exe" that does not exist is tried without it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync.h"

constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

struct STARTUPINFOA {
  DWORD cb;
  char* lpReserved;
  char* lpDesktop;
  char* lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;  // waitable; signalled when the program has ended
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// FALSE when the program cannot be found or started. The process handle
// gives the exit code through GetExitCodeProcess (STILL_ACTIVE while it runs;
// 128 + signal for a program ended by a signal).
BOOL CreateProcessA(const char* application, char* command_line, void* process_security, void* thread_security,
                    BOOL inherit_handles, DWORD flags, void* environment, const char* current_folder,
                    STARTUPINFOA* startup, PROCESS_INFORMATION* info);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code);

namespace plat {

// Splits a Windows command line into its arguments.
std::vector<std::string> split_command_line(std::string_view command_line);

// The runnable file name in a folder of PATH (empty when none): for the
// desktop's own programs, which the program and current folders must not
// stand in for.
std::filesystem::path find_in_path(const std::string& name);

// Starts a program with an argument vector, each argument handed over as
// given (no command line to split, no shell). The file is program, found as
// CreateProcessA finds it, or args[0] when program is empty; args[0] is the
// program's own name for itself. FALSE when it cannot be found or started.
BOOL start_process(std::vector<std::string> args, const char* current_folder, PROCESS_INFORMATION* info,
                   const std::string& program = {});

}  // namespace plat
