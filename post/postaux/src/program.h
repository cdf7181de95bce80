#pragma once
// The NC program object: settings, code groups and the ring of blocks, the
// writer of the NC file, and the field operations on the current block.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/replace_file.h"
#include "ring.h"
#include "postaux/export.h"

namespace postaux {

// Reports a message through the postprocessor engine's routine.
void post_message(const std::string& text, int code);

struct NcProgram {
  std::string file_name = "!@#$%.msh";
  std::string folder = ".\\";
  int32_t first_number = 1;
  int32_t step = 1;
  std::string seq_code = "N";
  std::string start_text;
  std::string finish_text;
  int16_t g_count = 255;
  int16_t m_count = 255;
  std::map<int32_t, int32_t> g_groups;
  std::map<int32_t, int32_t> m_groups;
  std::string line_end = "\n";
  std::unique_ptr<GTHNDLBlock> blocks;

  explicit NcProgram(int ring_size);
};

// What the block output needs; kept library-wide.
struct WriterState {
  std::string path;
  int32_t first_number = 1;
  int32_t step = 1;
  std::string start_text, finish_text, line_end = "\n";
  bool auto_numbering = true;
  int32_t running = 1;
  FILE* out = nullptr;  // the replacement's file
  // The NC file being written; it takes the file's name only when complete,
  // so a failed run never leaves a partial program under that name.
  std::unique_ptr<plat::FileReplacement> replacement;
  bool failed = false;
  smvSequence seq_kind{kSeq, "N", "", "seq"};
  std::string line, file_text;  // a block's text and its bytes in the file, reused

  ~WriterState();
};

NcProgram* program();                 // null when none exists
NcProgram& make_program(int ring_size);  // MakeKindArrays: program, kinds, output
void destroy_program();
// Drops a program that a stopped run left unfinished: its work file is
// removed and nothing reaches the NC file.
void AbandonProgram();
POSTAUX_API WriterState& writer();
void sync_writer();  // copies the program's settings into the writer
void WriteBlockOut(GFieldPointer* block);

GFieldPointer& current_block();

void SetBlockValue(const simvolic& kind, double value);
void SetBlockCode(const simvolic& kind, const std::string& text);
void SetBlockText(const simvolic& kind, const std::string& text);
std::string GetBlockText(const simvolic& kind);
double GetBlockValue(const simvolic& kind);
void SetKindCodeAndBlock(simvolic& kind, const std::string& text);
void SetKindFormatAndBlock(simvolic& kind, const std::string& text);
void SetSequenceCode(const std::string& text);
void SetSequenceFormat(const std::string& text);
void SetGroupFormats(bool m_groups, const std::string& text);
void SetGroupCode(bool m_groups, int32_t code);
void SetCodeGroup(bool m_groups, int32_t code, int32_t group);
int32_t GetCodeGroup(bool m_groups, int32_t code);
void SetGroupCount(bool m_groups, int16_t count);
void SetOutputName(const std::string& text);

}  // namespace postaux
