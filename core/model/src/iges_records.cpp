// The IGES record writer: work files of the global, directory and
// parameter sections, 64-column parameter lines, directory entries and the
// joining of the sections.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/iges_writer.h"
#include "model/time_stamp.h"
#include "utils/file_utils.h"

namespace zor::model {
namespace {

// Collects the global, directory and parameter sections in separate temporary files, because
// directory and parameter lines arrive interleaved but must follow one another in the result.
// Fields gather in a pending line until it is full, and the line counters tie a directory entry to
// its parameters. The order is IgesOpenWork, IgesWriteGlobal, then IgesBeginEntity, fields and
// IgesPutDirectory for each entity, and IgesJoinSections at the end. The state belongs to a
// thread, so one export must stay on one thread.
constexpr int kParamColumns = 64;
constexpr int kGlobalColumns = 72;

// One work file: unique in the temporary folder, removed when dropped.
struct WorkFile {
  std::string path;
  std::FILE* f = nullptr;

  bool open() {
    drop();
    if (!MakeTempFileName(path, "igs")) return false;
    // Binary mode keeps the written line ends unchanged, and the plus lets copy_work_file read the
    // file back.
    f = std::fopen(path.c_str(), "w+b");
    if (!f) std::remove(path.c_str());
    return f != nullptr;
  }
  void drop() {
    if (f) std::fclose(f);
    f = nullptr;
    if (!path.empty()) std::remove(path.c_str());
    path.clear();
  }
};

// The state of the export under way (one per thread).
struct IgesContext {
  WorkFile global, directory, parameters;
  long g = 0, d = 0, p = 0;
  // Parameter lines written before the current entity; its own first line is this number plus one.
  long entity_p_start = 0;
  std::string line;
  int exact = 0;
  double resolution = 1e-7;
  int level = 0, colour = 0;
  bool open = false;
  // Once set by fail(), this stays set until the next IgesOpenWork, so an error whose return value
  // was ignored still stops the joining.
  bool failed = false;

  ~IgesContext() { close(); }
  void close() {
    global.drop();
    directory.drop();
    parameters.drop();
    open = false;
  }
};

IgesContext& ctx() {
  static thread_local IgesContext c;
  return c;
}

int fail() {
  ctx().failed = true;
  return 0;
}

bool flush_parameter_line() {
  IgesContext& c = ctx();
  ++c.p;
  // The back pointer c.d + 1 is the number the directory entry will get, as that entry is written
  // after the parameters. Putting another directory entry in between would make it point to the
  // wrong entity. The columns add up to 64 + 1 + 7 + 1 + 7 = 80.
  const int n = std::fprintf(c.parameters.f, "%-64s %7ldP%7ld\r\n", c.line.c_str(), c.d + 1, c.p);
  c.line.clear();
  return n > 0;
}

// The prefix counts bytes: IGES becomes 4HIGES.
std::string hollerith(const std::string& text) { return std::to_string(text.size()) + "H" + text; }

// The 25 global slots laid into 72-column lines; text slots may be split.
bool write_global_slots(std::FILE* f, const std::vector<std::pair<std::string, bool>>& slots) {
  IgesContext& c = ctx();
  std::string line;
  auto put = [&]() {
    ++c.g;
    const bool ok = std::fprintf(f, "%-72sG%7ld\r\n", line.c_str(), c.g) > 0;
    line.clear();
    return ok;
  };
  for (size_t i = 0; i < slots.size(); ++i) {
    std::string text = slots[i].first;
    const bool is_text = slots[i].second;
    const char delimiter = i + 1 == slots.size() ? ';' : ',';
    if (!is_text) {
      if (text.size() + 1 > kGlobalColumns) return false;
      // A number is not split: with 70 columns used, "1000." and its delimiter need 6 more, so the
      // line goes out first.
      if (line.size() + text.size() + 1 > kGlobalColumns && !put()) return false;
    } else {
      // Text fills the line and continues on the next. With 60 columns used, a text of 20 puts 12
      // characters here and 8 on the following line.
      while (line.size() + text.size() + 1 > kGlobalColumns) {
        const size_t room = kGlobalColumns - line.size();
        line += text.substr(0, room);
        text.erase(0, room);
        if (!put()) return false;
      }
    }
    line += text;
    line += delimiter;
  }
  return line.empty() || put();
}

bool copy_work_file(WorkFile& w, std::FILE* out) {
  if (!w.f || std::fflush(w.f) != 0) return false;
  std::rewind(w.f);
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, w.f)) > 0)
    if (std::fwrite(buf, 1, n, out) != n) return false;
  const bool ok = !std::ferror(w.f);
  w.drop();
  return ok;
}

}  // namespace

std::string iges_real(double value, double resolution, bool exact) {
  if (!exact && resolution > 0) {
    const double q = value / resolution;
    double f = std::floor(q);
    // Halves go up, also below zero: at resolution 1 the value -2.5 has floor -3 and becomes -2.
    // At 0.1, 1.26 becomes 1.3.
    if (q - f >= 0.5) f += 1;
    value = resolution * f;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-.14G", value);
  std::string t = buf;
  // A real must show a decimal point, placed before an exponent: 5 becomes 5.0 and 1E-07 becomes
  // 1.0E-07.
  if (t.find('.') == std::string::npos) {
    const size_t e = t.find('E');
    t.insert(e == std::string::npos ? t.size() : e, ".0");
  }
  return t;
}

}  // namespace zor::model

using namespace zor::model;

extern "C" {

int IgesOpenWork() {
  IgesContext& c = ctx();
  c.close();
  c.g = c.d = c.p = c.entity_p_start = 0;
  c.line.clear();
  c.exact = 0;
  c.failed = false;
  c.level = c.colour = 0;
  // The global file is opened later, by IgesWriteGlobal.
  if (!c.directory.open() || !c.parameters.open()) {
    c.close();
    return fail();
  }
  c.open = true;
  return 1;
}

void IgesCloseWork() { ctx().close(); }

int IgesWriteGlobal(const char* product, const char* file_name, const char* system, const char* author,
                    const char* organisation, double resolution) {
  IgesContext& c = ctx();
  if (!c.global.open()) return fail();
  // Reals put from now on are rounded to this, so the global section must be written before the
  // entities.
  c.resolution = resolution;
  const std::string date = hollerith(local_time_text("%4.4d%2.2d%2.2d.%2.2d%2.2d%2.2d"));
  const std::string sys = hollerith(system ? system : "");
  const std::vector<std::pair<std::string, bool>> slots = {
      {"1H,", true},
      {"1H;", true},
      {hollerith(product ? product : ""), true},
      {hollerith(file_name ? file_name : ""), true},
      {sys, true},
      {"8HIGES-5.1", true},
      {"16", false},
      {"38", false},
      {"6", false},
      {"99", false},
      {"15", false},
      {sys, true},
      {"1.0", false},
      {"2", false},
      {"2HMM", true},
      {"32767", false},
      {"3.2767E1", false},
      {date, true},
      {iges_real(resolution, resolution, true), false},
      {"1000.", false},
      {hollerith(author ? author : ""), true},
      {hollerith(organisation ? organisation : ""), true},
      {"9", false},
      {"0", false},
      {date, true},
  };
  if (!write_global_slots(c.global.f, slots)) return fail();
  return 1;
}

void IgesBeginEntity() { ctx().entity_p_start = ctx().p; }

int IgesPutField(const char* text, int last) {
  IgesContext& c = ctx();
  const size_t len = std::strlen(text ? text : "");
  // A field is not split, so with its delimiter it must fit in 64 columns: 63 characters is the
  // limit. Fields are also refused before IgesOpenWork has succeeded.
  if (!c.open || len >= kParamColumns) return fail();
  // With 60 columns used, a field of 4 and its delimiter would make 65, so the pending line is
  // written first.
  if (c.line.size() + len + 1 > kParamColumns && !flush_parameter_line()) return fail();
  c.line += text ? text : "";
  c.line += last == 1 ? ';' : ',';
  // Writing the line out after the last field makes the next entity start on a line of its own.
  if (last == 1 && !flush_parameter_line()) return fail();
  return 1;
}

int IgesPutInt(int value, int last) { return IgesPutField(std::to_string(value).c_str(), last); }
int IgesPutPointer(long value, int last) { return IgesPutField(std::to_string(value).c_str(), last); }
int IgesPutReal(double value, int last) {
  return IgesPutField(iges_real(value, ctx().resolution, ctx().exact != 0).c_str(), last);
}
int IgesPutDefault(int last) { return IgesPutField("", last); }

int IgesSetExact(int flag) {
  const int previous = ctx().exact;
  ctx().exact = flag;
  return previous;
}

void IgesSetLevel(int level) { ctx().level = level; }
void IgesSetColour(int colour) { ctx().colour = colour; }

long IgesPutDirectory(int type, int form, int dependent) {
  IgesContext& c = ctx();
  if (!c.open) return fail();
  // An entry takes two lines, so entries are numbered 1, 3, 5 and so on, and this number is what
  // other entities point to.
  const long de = c.d + 1;
  if (std::fprintf(c.directory.f, "%8d%8ld       0       1%8d       0       0       0000%1d0000D%7ld\r\n", type,
                   c.entity_p_start + 1, c.level, dependent ? 1 : 0, ++c.d) <= 0)
    return fail();
  if (std::fprintf(c.directory.f, "%8d     200%8d%8ld%8d                                D%7ld\r\n", type, c.colour,
                   c.p - c.entity_p_start, form, ++c.d) <= 0)
    return fail();
  return de;
}

int IgesJoinSections(std::FILE* out) {
  IgesContext& c = ctx();
  if (!c.open || c.failed || !out) return fail();
  bool ok = std::fprintf(out, "%-72sS%7d\r\n", "Generated by the Zorva-3D IGES preprocessor KVARZ(QTX), Version 3.01",
                         1) > 0;
  // The sections must follow in this order. Each work file is removed as soon as it has been
  // copied.
  ok = ok && copy_work_file(c.global, out) && copy_work_file(c.directory, out) && copy_work_file(c.parameters, out);
  // The closing line repeats the final line counters of the sections, so it can only be written
  // when all entities are done.
  ok = ok && std::fprintf(out, "S      1G%7ldD%7ldP%7ld%40sT      1\r\n", c.g, c.d, c.p, "") > 0;
  c.close();
  return ok ? 1 : fail();
}

}  // extern "C"
