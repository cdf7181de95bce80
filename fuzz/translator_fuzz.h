#pragma once
// What the targets of the translators share: the input and output files in
// the scratch folder, the translator's messages counted, and the check that
// a refused input is reported and leaves no output.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/entity_ops.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "trans/trans.h"

namespace zor::fuzz {

struct TranslatorFiles {
  std::string input_name, input, output;
  int messages = 0;
};

inline TranslatorFiles& translator_files() {
  static TranslatorFiles f;
  return f;
}

inline int count_translator_message(int, ...) {
  ++translator_files().messages;
  return 0;
}

// Once, from LLVMFuzzerInitialize, after start().
inline void start_translator(const char* input_name, const char* output_name) {
  TranslatorFiles& f = translator_files();
  f.input_name = input_name;
  f.input = (scratch() / input_name).string();
  f.output = (scratch() / output_name).string();
  IGES_SetErrMesHandler(count_translator_message);
}

// The input through the translator, with the options after the two files;
// true when it translated. A refused input must be reported and must leave
// no output.
inline bool translated(int (*translator)(int, char**), const uint8_t* data, size_t size,
                       std::vector<std::string> options = {}) {
  TranslatorFiles& f = translator_files();
  put(f.input_name, data, size);
  std::filesystem::remove(f.output);
  f.messages = 0;
  char empty[1] = {0};
  std::vector<char*> vector = {empty, f.input.data(), f.output.data()};
  for (std::string& o : options) vector.push_back(o.data());
  if (translator(static_cast<int>(vector.size()), vector.data()) == 1) return true;
  expect(f.messages > 0, "a refused file was not reported");
  expect(!std::filesystem::exists(f.output), "a refused file left an output");
  return false;
}

// The top-level records of a model text (curves lying on a surface are
// part of their surface's record).
inline int top_level_records(const std::string& text) {
  int n = 0;
  for (size_t at = text.find(":ENTITY\n"); at != std::string::npos; at = text.find(":ENTITY\n", at + 1)) {
    const long type = std::strtol(text.c_str() + at + 8, nullptr, 10);
    if (!(type & 0x10000)) ++n;
  }
  return n;
}

// The model text the translator wrote merges into the model whole: every
// record taken, none lost.
inline void expect_model_text_loads(const std::string& output) {
  expect(LoadModel3D(output.c_str(), 1) == 1, "the translation does not load");
  int entities = 0;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) ++entities;
  expect(entities == top_level_records(get(output)), "the loader dropped a translated record");
}

}  // namespace zor::fuzz
