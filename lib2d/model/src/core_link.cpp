#include "lib2d/core_link.h"

#include <mutex>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "platform/report_sink.h"

namespace {

std::recursive_mutex g_display;

struct LevelEntry {
  int state = 0;
  std::string comment;
  bool has_comment = false;
  int count = 0;
};

struct LevelTable {
  std::vector<LevelEntry> entries = std::vector<LevelEntry>(17);  // 0 unused, 1..16
  int working = 1;
};

LevelTable& levels() {
  static LevelTable t;
  return t;
}

int g_mode = 2;
std::FILE* g_model_in = nullptr;
std::FILE* g_model_out = nullptr;

}  // namespace

void EnterDisplay() { g_display.lock(); }
void LeaveDisplay() { g_display.unlock(); }

void zor_error_message(int number, ...) {
  plat::report(number, "message " + std::to_string(number));
}

int IsMode2D() { return g_mode; }
void SetMode2D(int mode) { g_mode = mode; }

void InitLevel() { levels() = LevelTable{}; }

int AddLevel(int level, int state, const char* comment) {
  if (level < 1) return 1;
  auto& t = levels();
  if (static_cast<size_t>(level) >= t.entries.size()) t.entries.resize(level + 1);
  LevelEntry& e = t.entries[level];
  if (!e.has_comment) {
    e.state = state;
    if (comment && *comment) {
      e.comment = comment;
      e.has_comment = true;
    }
  }
  return 1;
}

void SetWorkingLevel(int level) { levels().working = level; }
int GetWorkingLevel() { return levels().working; }
int GetMaxLevel() { return static_cast<int>(levels().entries.size()) - 1; }

int GetLevelState(int level) {
  auto& t = levels();
  if (level < 1 || static_cast<size_t>(level) >= t.entries.size()) return 0;
  return t.entries[level].state;
}

const char* GetLevelComment(int level) {
  auto& t = levels();
  if (level < 1 || static_cast<size_t>(level) >= t.entries.size()) return nullptr;
  return t.entries[level].has_comment ? t.entries[level].comment.c_str() : nullptr;
}

int GetLevelEntityNumber(int level) {
  auto& t = levels();
  if (level < 1 || static_cast<size_t>(level) >= t.entries.size()) return 0;
  return t.entries[level].count;
}

// In the 2D modes the core counts the 2D objects of the current detail:
// contours, free elements, texts and dimensions on each level.
int CalcLevelsEntNumber() {
  auto& t = levels();
  for (auto& e : t.entries) e.count = 0;
  Detail* d = current_detail();
  if (!d) return 1;
  const int n = GetMaxLevel();
  auto count = [&](int level) {
    if (level >= 1 && level <= n) ++t.entries[level].count;
  };
  for (Contour2D* c = d->first_contour; c; c = c->next) count(c->level);
  for (Element2D* e = d->first_element; e; e = e->next)
    if (e->contour_count == 0) count(e->level);
  for (Text2D* x = d->first_text; x; x = x->next) count(x->level);
  for (Dimension2D* x = d->first_dimension; x; x = x->next) count(x->level);
  return 1;
}

void SetModelFileStreams(std::FILE* in, std::FILE* out) {
  g_model_in = in;
  g_model_out = out;
}

int Readf(char* buffer, int size) {
  if (!g_model_in || size < 2) return 0;
  return std::fgets(buffer, size, g_model_in) ? 1 : 0;
}

int Writef(const char* format, ...) {
  if (!g_model_out) {
    zor_error_message(801);
    return 0;
  }
  va_list ap;
  va_start(ap, format);
  int n = std::vfprintf(g_model_out, format, ap);
  va_end(ap);
  if (n < 0 || std::ferror(g_model_out)) {
    zor_error_message(801);
    return 0;
  }
  return 1;
}

void on_alloc_failure() {}
void on_write_error(const char*, std::FILE*) {}
