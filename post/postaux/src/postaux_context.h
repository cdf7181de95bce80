#pragma once
// The formatter's state in one context object: the fixed kinds and those
// built with a program, the block layout, the writer of the NC file, the
// program, and what the macro interface keeps between script calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "kinds.h"
#include "postaux/postaux.h"
#include "program.h"

namespace postaux {

// Where the interpreter keeps the payloads of the zna_* names a script
// shares with the block: reals, integers, the formats and codes of the
// address pairs, and texts.
inline constexpr int kScriptReals = 18, kScriptInts = 13, kScriptPairs = 25, kScriptTexts = 14;
struct ScriptNames {
  double* reals[kScriptReals] = {};
  double* seq = nullptr;
  int32_t* ints[kScriptInts] = {};
  char** fmt[kScriptPairs] = {};
  char** code[kScriptPairs] = {};
  char** texts[kScriptTexts] = {};
  // Payloads for a name the interpreter could not share.
  double scratch_real = 0;
  int32_t scratch_int = 0;
  char* scratch_text = nullptr;
};

// Members are destroyed in reverse order, after the destructor has dropped
// an unfinished program: the blocks its ring hands out on the way still
// find the writer, the kinds and the layout.
struct PostauxContext {
  FixedKinds kinds;
  KindArrays kind_arrays;
  std::vector<int> layout;  // kind ids in the order a block's fields are written
  WriterState writer;
  std::unique_ptr<NcProgram> program;
  PostMessageProc message = nullptr;  // none: messages go nowhere
  bool program_created = false;       // by the script's first block function
  ScriptNames names;

  PostauxContext() = default;
  PostauxContext(const PostauxContext&) = delete;
  PostauxContext& operator=(const PostauxContext&) = delete;
  ~PostauxContext();
};

PostauxContext& postaux_context();

}  // namespace postaux
