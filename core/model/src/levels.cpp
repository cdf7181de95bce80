// The level table: levels 0..N on or off, with comments and entity counts,
// and the working level new entities are committed on.
#include "model/levels.h"

#include <cstdlib>
#include <cstring>

#include "model/model_services.h"
#include "model/obj3d.h"
#include "model_context.h"

using namespace zor::model;

namespace {

constexpr int kErrNoMemory = 201;
constexpr int kDefaultLevels = 16;
constexpr const char* kLevelsValue = "DefLevelsNumber";
constexpr const char* kSystemKey = "\\System";

LevelState& levels() { return model_context().levels; }

// max is the last valid index, not a count. The getters and setters lean on this test to do
// nothing harmful before the table exists.
bool in_table(int level) { return levels().table && level >= 0 && level <= levels().max; }

char* copy_text(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(model_malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

extern "C" {

int InitLevel() {
  FreeLevelTable();
  int n = GetDefLevelsNumber();
  // One entry more than n, since level 0 has its own. Zeroed memory gives each entry a null
  // comment, which AddLevel() and FreeLevelTable() read.
  levels().table = static_cast<LevelEntry*>(model_calloc(static_cast<std::size_t>(n) + 1, sizeof(LevelEntry)));
  if (!levels().table) {
    error_message(kErrNoMemory);
    return 0;
  }
  levels().max = n;
  levels().table[0].state = 1;
  if (n >= 1) levels().table[1].state = 1;
  levels().working = 1;
  return 1;
}

// Grows the table up to the given level when needed. With entries 0..16, adding level 20 makes 21
// entries and clears 17..20.
int AddLevel(int level, int state, const char* comment) {
  if (level < 0) return 0;
  if (!levels().table || level > levels().max) {
    const int old_entries = levels().table ? levels().max + 1 : 0;
    // Kept apart from levels().table so that a failed growth leaves the old table in place.
    auto* grown = static_cast<LevelEntry*>(model_realloc(levels().table, sizeof(LevelEntry) * (static_cast<std::size_t>(level) + 1)));
    if (!grown) {
      error_message(kErrNoMemory);
      return 0;
    }
    // The added memory has undefined content; its comment pointers would otherwise be taken for
    // real texts and freed later.
    std::memset(grown + old_entries, 0, sizeof(LevelEntry) * (level + 1 - old_entries));
    levels().table = grown;
    levels().max = level;
  }
  LevelEntry& entry = levels().table[level];
  // A level that already has a comment keeps both its comment and its state, and the call still
  // succeeds.
  if (entry.comment) return 1;
  if (comment) {
    char* copy = copy_text(comment);
    if (!copy) {
      error_message(kErrNoMemory);
      return 0;
    }
    entry.comment = copy;
  }
  entry.state = state != 0;
  return 1;
}

int GetLevelState(int level) { return in_table(level) ? levels().table[level].state : 0; }
int GetMaxLevel() { return levels().max; }
int GetWorkingLevel() { return levels().working; }

void SetWorkingLevel(int level) {
  if (in_table(level)) levels().working = level;
}

// -1 marks a level outside the table, as 0 is a valid count.
int GetLevelEntityNumber(int level) { return in_table(level) ? levels().table[level].count : -1; }
const char* GetLevelComment(int level) { return in_table(level) ? levels().table[level].comment : nullptr; }

// Counts into a separate array and copies it over the table at the end, so a failed allocation
// leaves the old counts. Entities on levels outside 1..max are not counted.
int CalcLevelsEntNumber() {
  if (!levels().table) return 0;
  auto* counts = static_cast<int*>(model_calloc(static_cast<std::size_t>(levels().max) + 1, sizeof(int)));
  if (!counts) {
    error_message(kErrNoMemory);
    return 0;
  }
  if (is_mode_2d()) {
    if (lib2d().count_levels) lib2d().count_levels(counts, levels().max);
  } else {
    for (Obj3D* e = model_list().head; e; e = e->next)
      if (e->level >= 1 && e->level <= levels().max) ++counts[e->level];
  }
  for (int level = 1; level <= levels().max; ++level) levels().table[level].count = counts[level];
  model_free(counts);
  return 1;
}

void SetLevelState(int level, int state) {
  if (in_table(level)) levels().table[level].state = state != 0;
}

int SetLevelComment(int level, const char* text) {
  if (!in_table(level)) return 0;
  // Copied before the old comment is freed: text may be that very comment, and a failed copy must
  // keep it. A null text removes the comment.
  char* copy = text ? copy_text(text) : nullptr;
  if (text && !copy) return 0;
  model_free(levels().table[level].comment);
  levels().table[level].comment = copy;
  return 1;
}

// Leaves the working level alone; InitLevel() sets it back to 1.
void FreeLevelTable() {
  if (levels().table)
    for (int level = 0; level <= levels().max; ++level) model_free(levels().table[level].comment);
  model_free(levels().table);
  levels().table = nullptr;
  levels().max = 0;
}

int GetDefLevelsNumber() {
  int n = kDefaultLevels;
  // Resets n too, so a stored 0 or negative number also gives 16 levels.
  if (!registry_read_int(kLevelsValue, kSystemKey, &n) || n < 1) n = kDefaultLevels;
  return n;
}

void SetDefLevelsNumber(int n) { registry_write_int(kLevelsValue, kSystemKey, n); }

}  // extern "C"
