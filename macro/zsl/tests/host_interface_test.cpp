// The host interface: call table, CALL argument passing, constants,
// GetVar, arrays and files handed to host functions, error reporting and
// the clean-up of a run.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "script_host.h"

using namespace zsltest;

namespace {

int g_ticks = 0;
int g_seen = 0;
// Taken with GetVar while a run is being prepared and read back by fn_check from inside that run.
ZslValue* g_kept = nullptr;

int fn_tick(void**) { return ++g_ticks, 1; }
int fn_set7(void** a) { *static_cast<int32_t*>(a[0]) = 7; return 1; }
int fn_other(void** a) { *static_cast<int32_t*>(a[0]) = 8; return 1; }
// a[0] is the input and a[1] receives the result, in the order of the row's "vrvr": HALF(5.0, R)
// sets R to 2.5.
int fn_half(void** a) { *static_cast<double*>(a[1]) = *static_cast<double*>(a[0]) / 2; return 1; }
int fn_rename(void** a) {
  char** s = static_cast<char**>(a[0]);
  *s = StrReset(*s, "renamed");
  return 1;
}
// Writes at index n itself, so it counts on SetArraySize making room for n + 1 elements. The
// elements pointer is read after the call, because growing may move the storage.
int fn_grow(void** a) {
  ZslArray* arr = static_cast<ZslArray*>(a[0]);
  const int n = *static_cast<int32_t*>(a[1]);
  SetArraySize(arr, n, ZSL_INTEGER);
  arr->elements[n].v.i = n * 2;
  return 1;
}
// Stores what the kept pointer shows, or -1 if none was taken, and returns 1 through the comma
// operator.
int fn_check(void**) { return g_seen = g_kept ? g_kept->v.i : -1, 1; }
int fn_fail501(void**) {
  std::string held(1000, 'x');  // released by its destructor while the error unwinds
  ErrMes(501, "POLYGON,SPLINE");
  return 1;
}
int fn_throw(void**) { throw std::runtime_error("host failure"); }
int fn_write(void** a) {
  std::fputs("from host", GetFilePtr(*static_cast<int32_t*>(a[0])));
  return 1;
}

const ZslCallEntry kRows[] = {
    {"TICK", "", fn_tick},         {"SET7", "vi", fn_set7},       {"HALF", "vrvr", fn_half},
    {"RENAME", "vs", fn_rename},   {"GROW", "aivi", fn_grow},     {"CHECK", "", fn_check},
    {"FAIL501", "", fn_fail501},   {"HOSTWRITE", "vi", fn_write}, {"lower", "", fn_tick},
    {"THROWS", "", fn_throw},
};

void register_rows() { ZSL_AddCallTable(kRows, sizeof kRows / sizeof kRows[0]); }

// Counts directory entries, which include ".", ".." and the descriptor opendir itself uses. The
// number therefore means something only when compared with another call's result, as the tests do
// before and after a run.
int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

TEST(Host, CallPassesAndCopiesBackArguments) {
  ScriptHost h;
  h.prepare = register_rows;
  g_ticks = 0;
  // A plain variable or an array element is written back, but (B#) and B# + 0 are expressions, so
  // SET7 changes a temporary and B# stays 1. RENAME("lit") likewise has no variable to change. The
  // last CALL passes a FUNCTION result that ticks once, which shows that the argument is not
  // evaluated again for the copy back.
  const char* script =
      "A# = 1\nCALL SET7(A#)\nPRINT A#\n"
      "B# = 1\nCALL SET7((B#))\nCALL SET7(B# + 0)\nPRINT B#\n"
      "DIM E#[3]\nCALL SET7(E#[2])\nPRINT E#[2]\n"
      "CALL HALF(5.0, R)\nPRINT R\n"
      "S$ = \"x\"\nCALL RENAME(S$)\nCALL RENAME(\"lit\")\nPRINT S$\n"
      "CALL GROW(E#, 40)\nPRINT E#[40]\n"
      "CALL SET7(T#(1) + 1)\nEND\n"
      "FUNCTION T#(N#)\nCALL TICK()\nT# = N#\nENDFUNCTION\n";
  RunResult r = h.run(script);
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  EXPECT_EQ(r.out, "7\n1\n7\n2.5\nrenamed\n80\n");
  EXPECT_EQ(g_ticks, 1);  // an argument expression is evaluated once
}

TEST(Host, CallArgumentErrors) {
  ScriptHost h;
  h.prepare = register_rows;
  // 106 is a value that does not fit the row's parameter types, such as a real for "vi" or a
  // string array for "ai". The row named "lower" is registered, yet calling it gives 614.
  struct Case {
    const char* script;
    int code;
  } cases[] = {{"CALL SET7(1.5)\n", 106},     {"CALL HALF(5.0 R)\n", 108}, {"CALL SET7(A#\n", 101},
               {"CALL SET7 A#\n", 100},       {"DIM S$[2]\nCALL GROW(S$, 1)\n", 106},
               {"CALL GROW(3, 1)\n", 106},    {"CALL lower()\n", 614}};
  for (const Case& c : cases) EXPECT_EQ(h.run(c.script).code(), c.code) << c.script;
}

TEST(Host, RowsWithTheSameNameReplaceEachOther) {
  ScriptHost h;
  h.prepare = [] {
    register_rows();
    // fn_other stores 8 where fn_set7 would store 7, so the printed value tells which row was
    // called.
    const ZslCallEntry again[] = {{"SET7", "vi", fn_other}};
    ZSL_AddCallTable(again, 1);
  };
  EXPECT_EQ(h.run("CALL SET7(A#)\nPRINT A#\n").out, "8\n");
}

TEST(Host, HostConstantsComeFirst) {
  ScriptHost h;
  h.prepare = [] {
    AddConstant("PI", 3.0);
    AddConstant("LIMIT#", 3);
    AddConstant("NAME$", "zorva");
    AddConstant("LIMIT#", 9);  // the first definition wins
  };
  // The assignment on the second line fails with 303 after the first line has already printed, so
  // both the output and the error can be checked in one run.
  RunResult r = h.run("PRINT PI; LIMIT#; NAME$\nLIMIT# = 4\n");
  EXPECT_EQ(r.out, "3       3       zorva\n");
  EXPECT_EQ(r.code(), 303);
  h.prepare = nullptr;
  EXPECT_EQ(h.run("PRINT PI\n").out, "3.14159\n");  // constants live for one run
}

TEST(Host, ConstantsOfARunThatNeverStartedAreDropped) {
  // The return value tells the outcome: positive when the constant was added, 0 when the name was
  // already taken.
  EXPECT_GT(AddConstant("CYCLE$", "first"), 0);
  EXPECT_EQ(AddConstant("CYCLE$", "again"), 0);  // still there: the first wins
  ZSL_ClearConstants();
  EXPECT_GT(AddConstant("CYCLE$", "second"), 0);
  ScriptHost h;
  EXPECT_EQ(h.run("PRINT CYCLE$\n").out, "second\n");
}

TEST(Host, GetVarPointersStayValidWhileTablesGrow) {
  ScriptHost h;
  h.prepare = [] {
    register_rows();
    g_kept = GetVar("KEEP#");
  };
  std::string script;
  // The 600 new variables V0 to V599 are created after g_kept was taken, so the variable table has
  // to grow while the pointer is held.
  for (int i = 0; i < 600; ++i) script += "V" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  script += "KEEP# = 42\nCALL CHECK()\n";
  g_seen = 0;
  RunResult r = h.run(script);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(g_seen, 42);
  // The last character of a name decides its type, and a name without a suffix is real.
  EXPECT_EQ(VarType("A#"), ZSL_INTEGER);
  EXPECT_EQ(VarType("A$"), ZSL_STRING);
  EXPECT_EQ(VarType("A@"), ZSL_HANDLE);
  EXPECT_EQ(VarType("A"), ZSL_REAL);
}

TEST(Host, ErrorUnwindsThroughHostFunctionsAndCleansUp) {
  ScriptHost h;
  h.prepare = register_rows;
  const std::string out = (h.dir() / "o.txt").string();
  const int before = open_descriptors();
  RunResult r = h.run("OPEN \"" + out + "\" FOR OUTPUT AS F#\nOPEN \"" + out + "\" FOR APPEND AS G#\nCALL HOSTWRITE(F#)\n" +
                      "CALL WORK()\nPRINT \"not reached\"\nEND\nSUB WORK()\nX = INNER(1.0)\nENDSUB\n" +
                      "FUNCTION INNER(N)\nCALL FAIL501()\nENDFUNCTION\n");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.code(), 501);
  EXPECT_EQ(r.errors[0].text, "Line 11: CALL FAIL501()");
  EXPECT_EQ(r.errors[0].message, "Wrong entity type, expected POLYGON,SPLINE");
  EXPECT_EQ(open_descriptors(), before);  // the script's files are closed
  // the call table is emptied by the run
  h.prepare = nullptr;
  EXPECT_EQ(h.run("CALL TICK()\n").code(), 614);
  char path[300];
  ZSL_GetZslPath(path);
  EXPECT_EQ(std::string(path), (h.dir() / "main.zsl").string());
}

TEST(Host, AForeignExceptionEndsTheRunNotTheProcess) {
  ScriptHost h;
  h.prepare = register_rows;
  // The exception's own text becomes the message of error 401, and the line reported is the CALL
  // that led to it.
  RunResult r = h.run("PRINT 1\nCALL THROWS()\nPRINT 2\n");
  EXPECT_EQ(r.out, "1\n");
  ASSERT_EQ(r.code(), 401);
  EXPECT_EQ(r.errors[0].message, "Internal error: host failure");
  EXPECT_EQ(r.errors[0].text, "Line 2: CALL THROWS()");
}

TEST(Host, DivisionErrorEndsTheRunAndClosesFiles) {
  ScriptHost h;
  h.prepare = register_rows;
  const std::string f = (h.dir() / "d.txt").string();
  const int before = open_descriptors();
  // The divisor is not zero, but 1.0E-8 is small enough to be refused as a division by zero.
  RunResult r = h.run("OPEN \"" + f + "\" FOR OUTPUT AS F#\nA = 1.0\nB = A / 1.0E-8\n");
  EXPECT_EQ(r.code(), 301);
  EXPECT_EQ(r.errors[0].text, "Line 3: B = A / 1.0E-8");
  EXPECT_EQ(open_descriptors(), before);
  h.prepare = nullptr;
  EXPECT_EQ(h.run("CALL SET7(A#)\n").code(), 614);
}

TEST(Host, ErrorOutsideARunReturnsToTheCaller) {
  // Static because a lambda passed as a plain function pointer cannot capture a local variable. It
  // is set to 0 again so that a repeated test starts fresh.
  static int reported = 0;
  reported = 0;
  ZSL_SetErrorHandler([](const char*, int code, va_list) { reported = code; });
  ErrMes(400);
  EXPECT_EQ(reported, 400);
  ZslArray a{0, nullptr};
  // A request for 0 elements gives 32 and one for 40 gives 64, and the elements beyond the request
  // read as zero.
  EXPECT_EQ(SetArraySize(&a, 0, ZSL_REAL), 32);
  EXPECT_EQ(SetArraySize(&a, 40, ZSL_REAL), 64);
  EXPECT_EQ(a.elements[63].v.r, 0.0);
  // The array belongs to this test, with no run to clean it up, so it is released here.
  std::free(a.elements);
  EXPECT_EQ(AddConstant(std::string(70, 'N').c_str(), 1.0), 0);  // stops silently, returns
  char* s = StrReset(nullptr, "abc");
  EXPECT_STREQ(s, "abc");
  s = StrReset(s, nullptr);
  EXPECT_EQ(s, nullptr);
  // The handler outlives the test unless it is taken out again.
  ZSL_SetErrorHandler(nullptr);
}

TEST(Host, CrLfScriptsAndLineNumbers) {
  ScriptHost h;
  RunResult r = h.run("PRINT 1\r\n\r\nX = 1 / 0\r\n");
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.errors.at(0).text, "Line 3: X = 1 / 0");
  r = h.run("A = 1\n\nB = 1 / 0\n");
  EXPECT_EQ(r.errors.at(0).text, "Line 3: B = 1 / 0");
}

}  // namespace

namespace {

// Found by fuzzing the postprocessor engine: the constant NULL$ was made
// with {} and kept four stray bytes in its string, freed at the end of
// every run. A value made so is zero in every member, whatever the memory
// held before.
TEST(HostInterface, AValueMadeWithEmptyBracesIsZeroInEveryMember) {
  // The buffer is raw bytes, so alignas gives it the alignment that placing a ZslValue in it
  // requires.
  alignas(ZslValue) unsigned char memory[sizeof(ZslValue)];
  std::memset(memory, 0xAB, sizeof memory);
  const ZslValue* v = new (memory) ZslValue{};
  EXPECT_EQ(v->type, 0u);
  EXPECT_EQ(v->v.s, nullptr);
  EXPECT_EQ(v->v.h, nullptr);
  EXPECT_EQ(v->v.r, 0.0);
  EXPECT_EQ(v->v.i, 0);
}

}  // namespace
