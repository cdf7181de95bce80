/*
 * Turns the ring's blocks into the lines of the NC file and applies field operations to the
 * current block. make_program connects the ring to WriteBlockOut: the first block handed out opens
 * the file, later ones are numbered, put in layout order and written, and a null block closes and
 * commits it. The output reads its settings from the writer, not the program, so a changed program
 * setting takes effect there only after sync_writer. Operations that use the current block, the
 * code groups or the output name need an existing program.
 */
#include "program.h"

#include <cmath>
#include <cstring>

#include "platform/paths.h"
#include "postaux_context.h"

namespace postaux {

namespace {

// The program, when one exists.
std::unique_ptr<NcProgram>& program_slot() { return postaux_context().program; }

// Every line feed reaches the file as CR LF.
void write_text(FILE* f, const std::string& s) {
  // Shares the writer's buffer between calls to save allocations; "N1\n" grows from three bytes to
  // the four of "N1\r\n".
  std::string& bytes = writer().file_text;
  bytes.clear();
  size_t from = 0;
  for (size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', from)) {
    bytes.append(s, from, at - from);
    bytes += "\r\n";
    from = at + 1;
  }
  bytes.append(s, from);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
}

void fail_output(WriterState& w, const std::string& what) {
  // Only the first failure is reported; the flag then silences later ones until make_program or
  // AbandonProgram clears it.
  if (!w.failed) post_message(what + ": " + w.path, 801);
  w.failed = true;
}

void open_output(WriterState& w) {
  w.running = w.first_number;
  // After a failure out stays null, so each further block comes back here and is dropped without
  // another attempt to open.
  if (w.failed) return;
  w.replacement = std::make_unique<plat::FileReplacement>(plat::resolve_path(w.path));
  w.out = w.replacement->file();
  if (!w.out) {
    w.replacement.reset();
    fail_output(w, "Cannot open the NC file");
    return;
  }
  // The buffer must be set before anything is written to the stream, so this stands ahead of the
  // start text.
  std::setvbuf(w.out, nullptr, _IOFBF, 1 << 16);  // a program is written in lines of a few bytes
  if (!w.start_text.empty()) write_text(w.out, w.start_text + w.line_end);
}

void close_output(WriterState& w) {
  if (!w.out) return;
  if (!w.finish_text.empty()) write_text(w.out, w.finish_text + w.line_end);
  w.out = nullptr;
  // A failed run skips commit, so the work file is dropped without taking the NC file's name.
  const bool written = !w.failed && w.replacement->commit();
  w.replacement.reset();
  if (!written) fail_output(w, "Write error, the NC file was not written");
}

std::map<int32_t, int32_t>& groups(bool m) {
  NcProgram& p = *program_slot();
  return m ? p.m_groups : p.g_groups;
}

}  // namespace

NcProgram::NcProgram(int ring_size) : blocks(std::make_unique<GTHNDLBlock>(ring_size)) {
  for (int32_t c = 0; c <= 254; ++c) {
    g_groups[c] = 0;
    m_groups[c] = 0;
  }
}

WriterState::~WriterState() {
  // A program left unfinished when the library goes away is not presented as done.
  replacement.reset();
}

NcProgram* program() { return program_slot().get(); }

WriterState& writer() { return postaux_context().writer; }

NcProgram& make_program(int ring_size) {
  std::unique_ptr<NcProgram>& slot = program_slot();
  // An existing program is kept with its ring, and ring_size then has no effect.
  if (!slot) slot = std::make_unique<NcProgram>(ring_size);
  NcProgram& p = *slot;
  build_kind_arrays(p.g_count, p.m_count);
  p.blocks->ring->set_output([](GFieldPointer* b) { WriteBlockOut(b); });
  WriterState& w = writer();
  w.failed = false;
  w.running = p.first_number;
  sync_writer();
  return p;
}

void destroy_program() {
  // The slot is already null while the ring hands out its last blocks, so program() finds nothing
  // then and the output relies on the writer's copies. The kinds go only afterwards.
  program_slot().reset();  // the ring hands out its blocks and the end signal
  destroy_kind_arrays();
}

void AbandonProgram() {
  if (!program()) return;
  WriterState& w = writer();
  w.failed = true;  // the end signal then removes the work file quietly
  destroy_program();
  w.failed = false;
}

void sync_writer() {
  const NcProgram* p = program();
  if (!p) return;
  WriterState& w = writer();
  w.path = (p->folder + p->file_name).substr(0, 511);
  w.first_number = p->first_number;
  w.step = p->step;
  w.start_text = p->start_text;
  w.finish_text = p->finish_text;
  w.line_end = p->line_end;
}

void WriteBlockOut(GFieldPointer* block) {
  WriterState& w = writer();
  if (!block) {
    close_output(w);
    return;
  }
  if (!w.out) {
    open_output(w);  // the first block handed out is the ring's initial block
    return;
  }
  if (w.auto_numbering && !block->empty()) {
    GTField* f = block->find(kSeq);
    auto* seq = dynamic_cast<GTAloneField*>(f);
    // A sequence value of -1, after truncation, asks for a line without a number. Another value is
    // overwritten by the running number.
    const bool unnumbered = seq && std::isfinite(seq->value()) && std::trunc(seq->value()) == -1.0;
    if (!unnumbered) {
      if (seq) {
        seq->set(static_cast<double>(w.running));
      } else {
        block->append(make_field_by_value(w.seq_kind, w.running, block));
      }
      // Only numbered blocks advance the count: from 10 with step 10, an unnumbered block between
      // two others leaves them 10 and 20. The unsigned sum wraps instead of overflowing.
      w.running = static_cast<int32_t>(static_cast<uint32_t>(w.running) + static_cast<uint32_t>(w.step));
    }
  }
  // Ordering follows numbering because a new sequence field is appended at the end.
  block->orderByLayout();
  w.line.clear();
  block->append_text(w.line);
  if (w.line.empty()) return;
  w.line += w.line_end;
  write_text(w.out, w.line);
}

GFieldPointer& current_block() { return *program_slot()->blocks->ring->currentElement(); }

void SetBlockValue(const simvolic& kind, double value) {
  GTFieldCursor c(current_block(), kind);
  c.set_value(value);
}

void SetBlockCode(const simvolic& kind, const std::string& text) {
  GTFieldCursor c(current_block(), kind);
  c.set_code(text);
}

void SetBlockText(const simvolic& kind, const std::string& text) { SetBlockCode(kind, text); }

std::string GetBlockText(const simvolic& kind) {
  GTFieldCursor c(current_block(), kind);
  return c.text();
}

double GetBlockValue(const simvolic& kind) {
  GTFieldCursor c(current_block(), kind);
  return c.value();
}

void SetKindCodeAndBlock(simvolic& kind, const std::string& text) {
  SetKindCode(kind, text);
  // Unlike a format, a code also creates the field when the current block lacks it.
  if (program()) SetBlockCode(kind, text);
}

void SetKindFormatAndBlock(simvolic& kind, const std::string& text) {
  SetKindFormat(kind, text);
  if (!program()) return;
  if (GTField* f = current_block().find(kind.id)) f->format = text;
}

void SetSequenceCode(const std::string& text) {
  SetKindCode(fixed_kinds().seq, text);
  // Automatic numbers are made from the writer's own kind, so it must change together with the
  // fixed one.
  writer().seq_kind.code = text;
  if (NcProgram* p = program()) p->seq_code = text;
}

void SetSequenceFormat(const std::string& text) {
  SetKindFormat(fixed_kinds().seq, text);
  writer().seq_kind.format = text;
}

void SetGroupFormats(bool m, const std::string& text) {
  const NcProgram* p = program();
  if (!p) return;
  const int count = m ? p->m_count : p->g_count;
  for (int n = 0; n < count; ++n)
    if (smvGroupField* k = group_kind(m, n)) k->format = text;
}

void SetGroupCode(bool m, int32_t code) {
  const int32_t group = GetCodeGroup(m, code);
  // A group without a kind cannot hold a field; such codes are left out.
  if (smvGroupField* k = group_kind(m, group)) SetBlockValue(*k, code);
}

void SetCodeGroup(bool m, int32_t code, int32_t group) { groups(m)[code] = group; }

int32_t GetCodeGroup(bool m, int32_t code) {
  // An unknown code is entered in group 0 by the lookup itself; a known one keeps its group.
  auto [it, added] = groups(m).emplace(code, 0);
  return it->second;
}

void SetGroupCount(bool m, int16_t count) {
  NcProgram& p = *program_slot();
  (m ? p.m_count : p.g_count) = count;
}

void SetOutputName(const std::string& text) {
  std::string dir, file;
  const size_t at = text.find_last_of("\\/");
  if (at == std::string::npos) {
    dir = ".\\";
    file = text;
  } else {
    dir = text.substr(0, at);
    // The separator stays with the file name, so joining folder and name restores the path:
    // "nc\\a.txt" splits into "nc" and "\\a.txt".
    file = text.substr(at);
    if (dir.empty()) dir = ".\\";
  }
  NcProgram& p = *program_slot();
  p.file_name = file;
  p.folder = dir;
  sync_writer();
}

}  // namespace postaux
