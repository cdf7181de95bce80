#include "lib2d/core_link.h"

#include "lib2d/detail.h"
#include "model/model_services.h"

extern "C" void GetEntNumber2D(int* counts, int max_level) {
  Detail* d = current_detail();
  if (!counts || !d) return;
  auto count = [&](int level) {
    if (level >= 1 && level <= max_level) ++counts[level];
  };
  for (Contour2D* c = d->first_contour; c; c = c->next) count(c->level);
  for (Element2D* e = d->first_element; e; e = e->next)
    if (e->contour_count == 0) count(e->level);
  for (Text2D* x = d->first_text; x; x = x->next) count(x->level);
  for (Dimension2D* x = d->first_dimension; x; x = x->next) count(x->level);
}

namespace {

// The core calls the 2D library only through its entry table; the entries
// are registered when the library is loaded.
[[maybe_unused]] const bool g_registered = [] {
  zor::model::Lib2DEntries entries = zor::model::lib2d();
  entries.count_levels = GetEntNumber2D;
  zor::model::set_lib2d_entries(entries);
  return true;
}();

}  // namespace

void on_alloc_failure() {}
void on_write_error(const char*, std::FILE*) {}
