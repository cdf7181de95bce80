// The macro language side by side with Lua 5.4 (liblua5.4 in this process):
// the same programs, a numeric loop, recursive calls and string building,
// each measured in CPU time. The counter x_lua is the interpreter's time
// over Lua's. Start-up is measured as processes: zslrun on an empty script
// against lua5.4 on an empty chunk, CPU time of the child.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "zsl/zsl.h"

extern char** environ;

namespace {

// Processor time used by this process, all threads together, so time spent waiting does not count.
// Only the difference of two readings means anything here, and child processes are not included;
// child_cpu_seconds covers those.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Program {
  const char* zsl;
  const char* lua;
};

// Both programs add 0.5 to 5000000 in steps of a half and end at 25000002500000, which a double
// holds exactly, so the two results in the label can be compared.
const Program kLoop = {
    "S = 0.0\n"
    "FOR I# = 1 TO 10000000\n"
    "  S = S + I# * 0.5\n"
    "NEXT\n"
    "PRINT S\n",
    "local s = 0.0\n"
    "for i = 1, 10000000 do\n"
    "  s = s + i * 0.5\n"
    "end\n"
    "return s\n"};

// The function returns its value by assigning to its own name, while the name with parentheses
// calls it again. With n = 27 the result is 196418, reached by 635621 calls; the Lua chunk
// recurses in the same way.
std::string fib_zsl(int n) {
  return "R# = FIB#(" + std::to_string(n) +
         ")\n"
         "PRINT R#\n"
         "END\n"
         "FUNCTION FIB#(N#)\n"
         "  IF N# < 2 THEN\n"
         "    FIB# = N#\n"
         "  ELSE\n"
         "    FIB# = FIB#(N# - 1) + FIB#(N# - 2)\n"
         "  ENDIF\n"
         "ENDFUNCTION\n";
}

std::string fib_lua(int n) {
  return "local function fib(n)\n"
         "  if n < 2 then return n end\n"
         "  return fib(n - 1) + fib(n - 2)\n"
         "end\n"
         "return fib(" +
         std::to_string(n) + ")\n";
}

// Each pass appends to the whole string so far, so the cost lies in growing one long string. The
// Lua chunk returns 108894: 88894 digits and 20000 commas.
const Program kStrings = {
    "S$ = \"\"\n"
    "FOR I# = 1 TO 20000\n"
    "  S$ = S$ + STR$(I#) + \",\"\n"
    "NEXT\n"
    "PRINT LEN(S$)\n",
    "local s = \"\"\n"
    "for i = 1, 20000 do\n"
    "  s = s .. tostring(i) .. \",\"\n"
    "end\n"
    "return #s\n"};

std::string g_printed;
int capture(int, int, const char* text) {
  g_printed += text;
  return 0;
}

// A script file in a folder of its own, removed at the end.
struct ScriptFile {
  std::string dir, path;
  explicit ScriptFile(const std::string& text) {
    char tmpl[] = "/tmp/zslluaXXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/bench.zsl";
    std::ofstream(path) << text;
  }
  ~ScriptFile() {
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
};

// Setting the print hook and clearing the call table stay outside the clock. The measured span is
// the whole of DoMacro, and g_printed afterwards holds the output of this run alone.
double run_zsl(const std::string& path) {
  g_printed.clear();
  ZSL_SetPrintString(capture);
  ZSL_ClearCallTable();
  const double t0 = cpu_seconds();
  DoMacro(path.c_str());
  return cpu_seconds() - t0;
}

// Creating the state and opening the libraries are not timed, while compiling the chunk is. The
// text from lua_tostring belongs to the state, so it is copied into *result before lua_close; a
// chunk that fails leaves *result as it was.
double run_lua(const std::string& chunk, std::string* result) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const double t0 = cpu_seconds();
  if (luaL_dostring(L, chunk.c_str()) == LUA_OK) *result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  const double t = cpu_seconds() - t0;
  lua_close(L);
  return t;
}

// Runs the two interpreters in turn on each iteration, but reports only the script's time to the
// benchmark. Lua's time reaches the output through the counters: totals of 0.6 s against 0.2 s
// over 3 iterations give x_lua 3 and lua_s about 0.067.
void side_by_side(benchmark::State& state, const std::string& zsl, const std::string& lua) {
  ScriptFile file(zsl);
  double ours = 0, theirs = 0;
  std::string lua_result;
  for (auto _ : state) {
    const double t = run_zsl(file.path);
    state.SetIterationTime(t);
    ours += t;
    theirs += run_lua(lua, &lua_result);
  }
  if (g_printed.empty()) state.SkipWithError("the script printed nothing");
  state.counters["x_lua"] = theirs > 0 ? ours / theirs : 0;
  state.counters["lua_s"] = theirs / static_cast<double>(state.iterations());
  state.SetLabel("zsl " + g_printed + ", lua " + lua_result);
}

void BM_NumericLoop1e7(benchmark::State& state) { side_by_side(state, kLoop.zsl, kLoop.lua); }
void BM_RecursiveFib(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  side_by_side(state, fib_zsl(n), fib_lua(n));
}
void BM_StringBuilding(benchmark::State& state) { side_by_side(state, kStrings.zsl, kStrings.lua); }

// CPU time of a child process started with argv, waited for.
double child_cpu_seconds(std::vector<std::string> args) {
  // The pointers refer to the strings in args, which is a by-value copy and so stays alive and
  // writable until the child has been waited for. The closing null marks the end of the list for
  // posix_spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] has to be a path to the program. The result -1
  // cannot be mistaken for a time.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // RUSAGE_CHILDREN counts a child only once it has been waited for, so the second reading must
  // follow this call.
  waitpid(pid, &status, 0);
  getrusage(RUSAGE_CHILDREN, &after);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  // User and system time are added, since loading a program is largely work of the kernel.
  return secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
}

void BM_StartupEmptyScript(benchmark::State& state) {
  ScriptFile file("");
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t = child_cpu_seconds({ZSLRUN_PATH, file.path});
    if (t < 0) {
      state.SkipWithError("zslrun did not start");
      return;
    }
    state.SetIterationTime(t);
    ours += t;
    theirs += child_cpu_seconds({LUA_PATH, "-e", ""});
  }
  state.counters["x_lua"] = theirs > 0 ? ours / theirs : 0;
  state.counters["lua_s"] = theirs / static_cast<double>(state.iterations());
}

// Manual time makes the benchmark use the values given to SetIterationTime; its own clock would
// also take in the Lua process started in the same iteration.
BENCHMARK(BM_StartupEmptyScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_NumericLoop1e7)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecursiveFib)->Arg(27)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StringBuilding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
