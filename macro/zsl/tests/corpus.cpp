/*
 * Splits a corpus file into cases and renders a finished run in the same transcript format, so
 * that expected and actual results compare as plain strings. Lines before the first header are
 * dropped, and a file that cannot be opened yields no cases. The table at the end holds the host
 * functions the scripts call.
 */
#include "corpus.h"

#include <fstream>

namespace zsltest {

std::vector<CorpusCase> read_corpus(const std::string& path) {
  std::vector<CorpusCase> cases;
  std::ifstream in(path);
  std::string line;
  bool in_transcript = false;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back(CorpusCase{line.substr(4), "", ""});
      in_transcript = false;
    } else if (cases.empty()) {
      continue;
    } else if (line == "---" && !in_transcript) {
      // Only the first "---" of a case divides it; a later one is kept as transcript text.
      in_transcript = true;
    } else {
      (in_transcript ? cases.back().transcript : cases.back().script) += line + "\n";
    }
  }
  return cases;
}

std::string transcript_of(const RunResult& r) {
  std::string t = r.out;
  for (const ErrorReport& e : r.errors) t += "! " + std::to_string(e.code) + " " + e.text + " | " + e.message + "\n";
  return t;
}

}  // namespace zsltest

namespace zsltest {

namespace {

int twice(void** a) {
  *static_cast<int32_t*>(a[0]) *= 2;
  return 0;
}

int append_x(void** a) {
  char** s = static_cast<char**>(a[0]);
  // A null string pointer counts as empty, so APPENDX then gives "x".
  const std::string t = std::string(*s ? *s : "") + "x";
  *s = StrReset(*s, t.c_str());
  return 0;
}

int sum_array(void** a) {
  const ZslArray* arr = static_cast<ZslArray*>(a[0]);
  double sum = 0;
  for (int i = 0; i < arr->count; ++i) sum += arr->elements[i].v.r;
  *static_cast<double*>(a[1]) = sum;
  return 0;
}

int fail(void**) {
  ErrMes(501, "POLYGON");
  return 0;
}

const ZslCallEntry kRows[] = {
    {"TWICE", "vi", twice}, {"APPENDX", "vs", append_x}, {"SUMA", "arvr", sum_array}, {"FAIL", "", fail}};

}  // namespace

void register_corpus_rows() { ZSL_AddCallTable(kRows, 4); }

}  // namespace zsltest
