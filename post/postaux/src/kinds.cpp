/*
 * Gives access to the field kinds held in the shared context and builds or drops the group and
 * narrow-string arrays there. Group lookups depend on build_kind_arrays having run.
 */
#include "kinds.h"

#include "postaux_context.h"

namespace postaux {

FixedKinds& fixed_kinds() { return postaux_context().kinds; }

void reset_fixed_kinds() { fixed_kinds() = FixedKinds{}; }

KindArrays& kind_arrays() { return postaux_context().kind_arrays; }

void build_kind_arrays(int g_count, int m_count) {
  KindArrays& a = kind_arrays();
  // Later calls change nothing, even with other counts, until destroy_kind_arrays clears the flag.
  if (a.built) return;
  a.built = true;
  // Ids run on from the base, so G group 3 gets 258; above 257 G groups they would run into the M
  // ids at 512.
  for (int n = 0; n < g_count; ++n) a.g.emplace_back(kGGroup0 + n, "G", "", "");
  for (int n = 0; n < m_count; ++n) a.m.emplace_back(kMGroup0 + n, "M", "", "");
  for (int i = 0; i < 6; ++i) a.narrow.emplace_back(kNarrow0 + i, "", "", "");
}

void destroy_kind_arrays() { kind_arrays() = KindArrays{}; }

smvGroupField* group_kind(bool m_groups, int n) {
  std::vector<smvGroupField>& v = m_groups ? kind_arrays().m : kind_arrays().g;
  if (n < 0 || static_cast<size_t>(n) >= v.size()) return nullptr;
  return &v[static_cast<size_t>(n)];
}

void SetKindCode(simvolic& kind, const std::string& text) { kind.code = text; }
void SetKindFormat(simvolic& kind, const std::string& text) { kind.format = text; }

}  // namespace postaux
