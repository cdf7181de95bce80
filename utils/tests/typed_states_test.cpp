// States kept by type: one per type, made once; two sources' anonymous
// types of one name are two types.
#include "utils/typed_states.h"

#include <gtest/gtest.h>

#include "typed_states_other_source.h"

namespace {

// The other source names its own Kept in its anonymous namespace.
struct Kept {
  double value = 1.5;
};

}  // namespace

TEST(TypedStates, OneStatePerTypeMadeOnFirstUse) {
  utils::TypedStates states;
  Kept& kept = states.get<Kept>();
  EXPECT_EQ(kept.value, 1.5);
  kept.value = 7;
  EXPECT_EQ(&states.get<Kept>(), &kept);
  EXPECT_EQ(states.get<Kept>().value, 7);
}

TEST(TypedStates, AnonymousTypesOfOneNameInTwoSourcesKeepApart) {
  utils::TypedStates states;
  Kept& here = states.get<Kept>();
  here.value = 2.5;
  other_source_kept(states) = 41;
  EXPECT_EQ(here.value, 2.5);
  EXPECT_EQ(other_source_kept(states), 41);
  EXPECT_NE(static_cast<void*>(&here), static_cast<void*>(&other_source_kept(states)));
}
