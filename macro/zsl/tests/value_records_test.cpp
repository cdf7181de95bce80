// Value records start with their whole payload zero, whatever the memory
// held before: a null string or handle (NULL$, NULL@, a new string
// variable) must never carry stray pointer bytes into free().
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "interp.h"
#include "script_host.h"

using namespace zsltest;

namespace {

// Constructs T in memory filled with 0xFF and hands it to check.
template <typename T, typename Check>
void on_dirty_memory(Check check) {
  alignas(T) unsigned char buffer[sizeof(T)];
  std::memset(buffer, 0xFF, sizeof buffer);
  T* t = new (buffer) T;
  check(*t);
  t->~T();
}

TEST(ValueRecords, StartWithTheWholePayloadZero) {
  on_dirty_memory<zsl::Constant>([](const zsl::Constant& c) { EXPECT_EQ(c.v.v.h, nullptr); });
  on_dirty_memory<zsl::Token>([](const zsl::Token& t) { EXPECT_EQ(t.num.v.h, nullptr); });
  on_dirty_memory<zsl::Val>([](const zsl::Val& v) { EXPECT_EQ(v.v.v.s, nullptr); });
  on_dirty_memory<zsl::LoopRecord>([](const zsl::LoopRecord& l) {
    EXPECT_EQ(l.limit.v.h, nullptr);
    EXPECT_EQ(l.step.v.h, nullptr);
  });
  const ZslValue v = zsl::zero_value(ZSL_STRING);
  EXPECT_EQ(v.type, static_cast<uint32_t>(ZSL_STRING));
  EXPECT_EQ(v.v.s, nullptr);
}

TEST(ValueRecords, NullConstantsTakeStringsAndHandles) {
  EXPECT_EQ(output_of("S$ = NULL$\nS$ = \"a\"\nS$ = NULL$\nH@ = NULL@\nPRINT LEN(S$); H@; S$ = NULL$\n"),
            "0       <NULL>  1\n");
}

}  // namespace
