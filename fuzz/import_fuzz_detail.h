#pragma once
// The empty current detail the drawing import targets read into, made
// fresh for every input, and the count of what an input left in it.
#include "fuzz_support.h"
#include "lib2d/alloc2d.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "base/shell_state.h"
#include "model/levels.h"

namespace zor::fuzz {

inline void start_import_target() {
  start();
  Zor2DRegisterEntries();  // what the host does after loading the library
  zor::shell::set_mode(2);
}

inline Detail* fresh_import_detail() {
  settings2d() = Settings2D{};
  reset_colour_state();
  InitLevel();
  Detail* d = create_detail("part");
  new_detail(d);
  return d;
}

inline void drop_import_detail(Detail* d) {
  while (last_chain_detail()) free_block(last_chain_detail());
  set_current_detail(d);
  delete_detail(d);
  free2d(d);
  set_current_detail(nullptr);
}

inline bool detail_empty(const Detail* d) { return !d->first_element && !d->first_contour && !d->first_text; }

// One input through an import into a fresh detail: one it refuses leaves
// the detail empty, and the 2D tolerance it narrows is restored either way.
template <class Import>
void check_import(Import import, const char* refused_left_objects) {
  Detail* d = fresh_import_detail();
  const double tolerance = get_Zor_epsilon_2d();
  const int read = import();
  expect(read == 1 || detail_empty(d), refused_left_objects);
  expect(get_Zor_epsilon_2d() == tolerance, "the 2D tolerance was not restored");
  drop_import_detail(d);
  forget_shown();
}

}  // namespace zor::fuzz
