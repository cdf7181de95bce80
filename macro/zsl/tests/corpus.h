#pragma once
// A corpus of scripts with the transcript each run must give: what it
// printed, then one line per reported error ("! code text | message").
//
//   === name
//   script lines
//   ---
//   transcript lines
#include <string>
#include <vector>

#include "script_host.h"

namespace zsltest {

struct CorpusCase {
  std::string name;
  std::string script;
  std::string transcript;
};

std::vector<CorpusCase> read_corpus(const std::string& path);
std::string transcript_of(const RunResult& r);

}  // namespace zsltest

namespace zsltest {
// Host rows the corpus scripts call: TWICE(vi) doubles its integer,
// APPENDX(vs) appends "x", SUMA(ar, vr) sums a real array, FAIL() reports
// error 501.
void register_corpus_rows();
}  // namespace zsltest
