#include "kernel/giassert.h"

#include <cstdio>

#include "platform/report_sink.h"

namespace {

// The longest report the kernel produces is 131 characters; snprintf keeps
// anything longer inside the buffer. One per thread: a report is formatted
// and then sent by the thread that failed the check.
thread_local char g_assert_buffer[156];

constexpr int kAssertMessage = -19575;

}  // namespace

void AssertFormat(const char* file, int line, const char* text) {
  std::snprintf(g_assert_buffer, sizeof g_assert_buffer,
                "Assertion: %s\n in file %s, line %d\nTerminate?",
                text ? text : "", file ? file : "", line);
}

void AssertReport() {
  // The box's answer here is always "go on" (the process is never ended and
  // reporting never switched off): the sink keeps the report for whoever
  // reads it and the checking operation continues.
  plat::report(kAssertMessage, g_assert_buffer);
}
