// What a stored toolpath is and what a lathe toolpath holds: the kind of
// any toolpath file, the lathe values and contour of a binary one, its
// header comment, and a lathe command run again on a stored toolpath.
#include <algorithm>
#include <cstring>

#include "base/messages.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kNotBinary = 821;

// The lathe values of the file last read.
struct StoredLatheValues {
  LatheTool tool;
};
LatheTool& stored_lathe_values() { return session_context2d().parts.get<StoredLatheValues>().tool; }

// The text form's kind from its records: 2 a point with a tool axis, 1 a
// point at a feed index of 4 or more, 0 one at a feed index of 1 to 3.
int text_kind(const char* path, int* kind) {
  int error = 0;
  if (!OpenTextToolpath(path, &error) || error) return 0;
  double D = 0, R = 0, L = 0, konus = 0, tip = 0, H = 0;
  int k = 0, start = 0, result = 0;
  ReadToolpathStart(&D, &R, &L, &konus, &tip, &k, &H, &start);
  *kind = 0;
  if (start == kStartAptForm) {
    *kind = 20;
    result = 1;
  } else if (start == kStartRead) {
    for (;;) {
      double x = 0, y = 0, z = 0;
      int f = 0, code = 0, status = 0;
      ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
      if (status) break;
      if (code == 1) *kind = 2, result = 1;
      else if (code == 0 && f >= 4) *kind = 1, result = 1;
      else if (code == 0 && f >= 1) *kind = 0, result = 1;
      if (result) break;
    }
  }
  CloseTextToolpath();
  return result;
}

// The lathe values of the open reader file (steps shared by the readers).
bool read_lathe_values(const char* path, int* kind, BinaryToolpathSummary* s) {
  if (OpenBinaryToolpath(path) != kBinaryOk) return false;
  ReadBinaryToolpath(s);
  *kind = s->kind;
  if (s->group2_kind == 0) return false;
  if (s->group2_kind == 3 && ReadLatheCutterRecord(&stored_lathe_values()) == kBinaryOk) {
    ShownToolpathSummary& shown = shown_toolpath_summary();
    const LatheTool& t = stored_lathe_values();
    shown.tool_int = t.Number, shown.a = t.S, shown.b = t.R, shown.extra1 = t.A1, shown.extra2 = t.A2;
  }
  return true;
}

}  // namespace

int ReadBinaryToolpathKind(const char* path, int* kind) {
  *kind = 0;
  BinaryToolpathSummary s;
  if (OpenBinaryToolpath(path) != kBinaryOk || ReadBinaryToolpath(&s) != kBinaryOk) return 0;
  *kind = s.kind;
  return 1;
}

int GetToolpathFileKind(const char* path, int* kind) {
  const int binary = ReadBinaryToolpathKind(path, kind);
  CloseBinaryReader();
  return binary ? 1 : text_kind(path, kind);
}

int ReadBinaryLatheValues(const char* path, int* kind) {
  BinaryToolpathSummary s;
  const bool has = read_lathe_values(path, kind, &s);
  if (has && s.group3_kind == 1) {
    double reals[5];
    int words[4];
    ReadBinaryRecord31(reals, words);
  } else if (has && s.group3_kind == 4) {
    int w0 = 0, w1 = 0;
    if (ReadBinaryRecord34(&w0, &w1) == kBinaryOk && w0 != 0) *kind = -16;
  }
  CloseBinaryToolpath();
  return has ? 1 : 0;
}

BCnt* ReadBinaryToolpathContour(const char* path, int* kind) {
  BinaryToolpathSummary s;
  PathElementChain chain;
  const bool read = read_lathe_values(path, kind, &s) && s.group7_kind != 0 &&
                    ReadBinaryElementChain(s.group7_kind, &chain) == kBinaryOk;
  CloseBinaryToolpath();
  BCntElement* first = nullptr;
  if (!read || PathChainToBCnt(chain, &first) != 0 || !first) return nullptr;
  BCntBuilderNewContour();
  BCntBuilder& b = bcnt_builder();
  BCnt* contour = b.head;
  if (!contour) {
    FreeBCntElementChain(first);
    return nullptr;
  }
  BCntElement* last = first;
  while (last->next) last = last->next;
  contour->first = b.first = first;
  contour->last = b.last = last;
  return contour;
}

int WriteBinaryToolpathComment(const char* path, const char* text) {
  const int length = static_cast<int>(std::min<size_t>(std::strlen(text), kBinaryCommentSize));
  return WriteBinaryToolpathHeader(path, length, text) == kBinaryOk ? 1 : 0;
}

int RecomputeLatheToolpath() {
  char* path = CurrentToolpathFile();
  int status = 0, tool = 0, kind = 0;
  if (Prefrace(path, &status, &tool) <= 0) return 0;
  if (!ReadBinaryToolpathKind(path, &kind)) {
    CloseBinaryReader();
    error_message2d(kNotBinary, path);
    return 0;
  }
  CloseBinaryReader();
  if (kind == 16 || kind == -16) LatheContourRun(path, false, false, false);
  else if (kind == kBinaryKindLatheRoughing) LatheRoughingRun(path, false, false, false);
  return 1;
}

}  // namespace zor2d
