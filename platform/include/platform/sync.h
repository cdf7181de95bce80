#pragma once
// Threads, events, critical sections and waits, Win32-shaped, over the
// C++ standard library. Handles of events and threads live in one table
// shared with the file handles of the layer; CloseHandle releases any.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// Exit code of a thread that ended by an exception.
constexpr DWORD ZOR_THREAD_FAILED = 0xE0000001;

using LPTHREAD_START_ROUTINE = DWORD (*)(void*);

DWORD GetCurrentThreadId();
DWORD GetTickCount();
void Sleep(DWORD ms);

HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, const char* name);
inline HANDLE CreateEvent(void* security, BOOL manual_reset, BOOL initial_state, const char* name) {
  return CreateEventA(security, manual_reset, initial_state, name);
}
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// An exception leaving the thread's routine ends the thread (not the
// process): it is recorded (plat::thread_failures) and the exit code is
// ZOR_THREAD_FAILED.
HANDLE CreateThread(void* security, size_t stack_size, LPTHREAD_START_ROUTINE start, void* param, DWORD flags,
                    DWORD* thread_id);
uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned (*start)(void*), void* param, unsigned flags,
                         unsigned* thread_id);
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);

// WAIT_OBJECT_0 (+ index), WAIT_TIMEOUT, or WAIT_FAILED for a bad handle.
// A satisfied wait resets an auto-reset event.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms);
BOOL CloseHandle(HANDLE handle);

// Re-entrant for the thread that holds it.
struct CRITICAL_SECTION {
  void* impl;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);

namespace plat {

// Starts a thread running f; its handle is waitable and gives f's result as exit code.
HANDLE start_thread(std::function<DWORD()> f);
// Exceptions that ended threads, oldest first ("thread 7: text").
std::vector<std::string> thread_failures();

// Kernel objects of the layer, for the file handles that share the table.
namespace handles {
struct Object {
  virtual ~Object() = default;
};
HANDLE add(std::shared_ptr<Object> object);
std::shared_ptr<Object> get(HANDLE handle);
}  // namespace handles

}  // namespace plat
