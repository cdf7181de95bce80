// Every script of the corpus gives the transcript recorded beside it: the
// statement forms the interpreter compiles, with their errors and the lines
// they are reported at, run as the language reads them.
#include <gtest/gtest.h>

#include "corpus.h"

using namespace zsltest;

namespace {

TEST(Corpus, EveryScriptGivesItsTranscript) {
  const std::vector<CorpusCase> cases = read_corpus(CORPUS_DIR "/statements.corpus");
  ASSERT_GT(cases.size(), 100u);
  for (const CorpusCase& c : cases) {
    ScriptHost h;
    h.prepare = register_corpus_rows;
    EXPECT_EQ(transcript_of(h.run(c.script)), c.transcript) << c.name << ":\n" << c.script;
  }
}

}  // namespace
