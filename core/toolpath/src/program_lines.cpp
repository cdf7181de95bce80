// The edited program's line list: recognition, moving the current line,
// deleting lines, the procedure table and loading a program's text.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/messages.h"
#include "toolpath/program_lines.h"
#include "program_runs.h"
#include "utils/param_store.h"

namespace zor::toolpath {
namespace {

// Tolerance for each coordinate when two positions are compared.
constexpr double kSamePoint = 1.0 / (1 << 23);

bool is_move(int kind) {
  int k = kind & kKindMask;
  return k == kKindGoto || k == kKindArc;
}

// Turns the NC reader's motion code into a line kind.
void classify_nc_line(ProgramLine& line, int kind_before) {
  ProgramLine* prev = line.prev;
  // A line without a word is no block: it keeps the modal values for the
  // next line but draws nothing.
  const bool blank = line.text.find_first_not_of(" \t") == std::string::npos;
  // The first line is excluded too: the code below needs a previous line for its position and
  // feed.
  if (blank || line.ncCode >= 16 || (line.ncFlags & 0x80) != 0 || prev == nullptr) {
    line.kind = kKindNone;
    return;
  }
  // When a line that was a move is recognised again and now ends where the move before it ends, it
  // draws nothing.
  if (is_move(kind_before) && is_move(prev->kind) && std::fabs(line.x - prev->x) < kSamePoint &&
      std::fabs(line.y - prev->y) < kSamePoint && std::fabs(line.z - prev->z) < kSamePoint) {
    line.kind = kKindNone;
    return;
  }
  if (line.ncCode >= 8) {
    line.kind = kKindGoto;
    // A count of 6 makes interpret_goto draw the tool axis as well.
    line.count = line.ncCode == 9 ? 6.0 : 3.0;
  } else if (line.ncCode >= 2) {
    // Both tables are indexed by ncCode, from 2 to 7 in this branch, so the first two entries are
    // only padding. Code 5, for example, is an arc in XY with direction -1.
    static constexpr int kPlane[8] = {0, 0, kPlaneZX, kPlaneZX, kPlaneXY, kPlaneXY, kPlaneYZ, kPlaneYZ};
    static constexpr int kDirection[8] = {0, 0, -1, 1, 1, -1, 1, -1};
    line.kind = kKindArc;
    line.plane = kPlane[line.ncCode];
    line.direction = kDirection[line.ncCode];
  } else {
    line.kind = kKindNone;
    return;
  }
  // Zero becomes -1, the mark for no feed, before the comparison, so that two neighbouring lines
  // without a feed do not count as a change.
  if (line.feed == 0.0) line.feed = -1.0;
  if (line.feed != prev->feed) line.kind |= kFeedChange;
}

// The entry is set to null and not erased, so whoever walks the table must skip nulls.
void forget_procedure(AptProgram& p, const ProgramLine* line) {
  for (auto& entry : p.procedures)
    if (entry == line) entry = nullptr;
}

// A PROCEDURE line is in the table once, for as long as it is one.
void update_procedure_table(AptProgram& p, ProgramLine& line) {
  bool listed = std::find(p.procedures.begin(), p.procedures.end(), &line) != p.procedures.end();
  if ((line.kind & kKindMask) == kKindProcedure) {
    if (!listed) p.procedures.push_back(&line);
  } else if (listed) {
    forget_procedure(p, &line);
  }
}

// Without a current line the new one goes to the end of the list, otherwise in front of the
// current one. In both cases it becomes the current line.
void link_before_current(AptProgram& p, ProgramLine* line) {
  if (p.current == nullptr) {
    line->prev = p.last;
    if (p.last != nullptr) p.last->next = line;
    p.last = line;
    if (p.first == nullptr) p.first = line;
  } else {
    line->next = p.current;
    line->prev = p.current->prev;
    if (p.current->prev != nullptr) p.current->prev->next = line;
    p.current->prev = line;
    if (p.first == p.current) p.first = line;
  }
  if (p.start == nullptr) p.start = line;
  p.current = line;
  ++p.lineCount;
}

}  // namespace

// The program owns its lines and runs through plain pointers, so they must be freed here.
AptProgram::~AptProgram() { FreeProgram(*this); }

// Mode 1, or no current line, makes a new line; otherwise the current line gets the new text and
// is parsed again. The given number counts from 0 and is stored counting from 1. Returns 0 when
// memory runs out.
int Recognize(AptProgram& p, std::string_view text, int lineNumber, int mode) {
  ProgramLine* line = p.current;
  int kind_before = 0;
  try {
    if (mode == 1 || line == nullptr) {
      line = new ProgramLine;
      line->text.assign(text);
      // Linked before parsing, because classify_nc_line looks at the previous line.
      link_before_current(p, line);
    } else {
      // Saved now, since parsing and classifying give the line a new kind.
      kind_before = line->kind;
      line->text.assign(text);
    }
  } catch (const std::bad_alloc&) {
    zor_error_message(201);
    return 0;
  }
  line->lineNumber = lineNumber + 1;
  if (p.kindOfProgram == ProgramKind::Apt) {
    ParseEditorAptLine(p, *line);
  } else {
    ParseNcLine(p, *line);
    classify_nc_line(*line, kind_before);
  }
  update_procedure_table(p, *line);
  return 1;
}

// At the end of the list an empty line is appended; its number -1 is stored as 0.
void NextLine(AptProgram& p) {
  if (p.current != nullptr && p.current->next != nullptr) {
    p.current = p.current->next;
    return;
  }
  p.current = nullptr;  // appends at the end
  Recognize(p, "", -1, 1);
}

void PrevLine(AptProgram& p) {
  if (p.current != nullptr && p.current->prev != nullptr) p.current = p.current->prev;
}

void RewindLines(AptProgram& p) { p.current = p.first; }

// The references held by the procedure table, the runs, fromLine and the reader are cleared first,
// so that none is left pointing at the deleted line. The next line becomes current, or the
// previous one when the last line is deleted.
void DeleteCurrentLine(AptProgram& p) {
  ProgramLine* line = p.current;
  if (line == nullptr) return;
  forget_procedure(p, line);
  forget_line_in_runs(p, line);
  if (p.fromLine == line) p.fromLine = nullptr;
  if (p.reader.firstPLine == line) p.reader.firstPLine = nullptr;
  if (line->prev != nullptr) line->prev->next = line->next;
  if (line->next != nullptr) line->next->prev = line->prev;
  if (p.first == line) p.first = line->next;
  if (p.last == line) p.last = line->prev;
  // Relies on p.first having been moved on just above.
  if (p.start == line) p.start = p.first;
  p.current = line->next != nullptr ? line->next : line->prev;
  --p.lineCount;
  delete line;
}

// The number must match exactly; if several procedures share it, the first in the table is taken.
ProgramLine* FindProcedure(const AptProgram& p, double number) {
  for (ProgramLine* line : p.procedures)
    if (line != nullptr && line->x == number) return line;
  return nullptr;
}

// Clears what interpreting has built up but keeps the lines, so the program can be drawn again
// from its first line.
void ResetDrawing(AptProgram& p) {
  free_runs(p);
  p.fromPending = false;
  p.fromLine = nullptr;
  p.origin = {};
  p.slots[0] = p.slots[1] = {};
  // Tells start_feed_run that no SYNCTR has been met yet.
  p.slot = -1;
  p.callDepth = 0;
  p.exporting = false;
}

void FreeProgram(AptProgram& p) {
  free_runs(p);
  for (ProgramLine* line = p.first; line != nullptr;) {
    // Read before the delete, after which the line can no longer be followed.
    ProgramLine* next = line->next;
    delete line;
    line = next;
  }
  p.first = p.last = p.current = p.start = nullptr;
  p.lineCount = 0;
  p.procedures.assign(2, nullptr);
  p.reader = {};
}

void ResetProgram(AptProgram& p) {
  FreeProgram(p);
  ResetDrawing(p);
  p.stats = {};
  p.drawImmediately = false;
  p.show = true;
}

// Returns 1 for CR LF and 0 otherwise, also when the text has no line end at all.
int DetectLineEnd(std::string_view text) {
  // The first line's end decides; a carriage return inside a line (kept in
  // its text, and so in a saved program) does not.
  const size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? 1 : 0;
}

// Appends each line of the text to the program. A text ending in a newline gives one more, empty
// line: "a\n" makes two. The progress callback stops the loading by returning true; the result is
// then false, and the lines appended so far stay.
bool RecognizeLines(AptProgram& p, std::string_view text, const std::function<bool(double)>& progress,
                    size_t* longest) {
  int number = p.lineCount;
  const double whole = static_cast<double>(text.size());
  double reported = 0.0;
  for (;;) {
    if (progress) {
      const double done = whole > 0.0 ? 1.0 - static_cast<double>(text.size()) / whole : 1.0;
      // The callback runs only after more than one further percent of the text is done.
      if (done - reported > 0.01) {
        reported = done;
        if (progress(done)) return false;
      }
    }
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Without a current line, Recognize appends at the end.
    p.current = nullptr;
    if (Recognize(p, line, number++, 1) == 0) return false;
    if (lf == std::string_view::npos) break;
    if (longest) *longest = std::max(*longest, line.size());
    text.remove_prefix(lf + 1);
  }
  p.current = p.first;
  return true;
}

int LoadProgramText(AptProgram& p, std::string_view text, ProgramKind kind) {
  ResetProgram(p);
  // Set before any line is recognised, because Recognize picks the APT or NC parser by it.
  p.kindOfProgram = kind;
  p.lineEnd = DetectLineEnd(text);
  return RecognizeLines(p, text, {}, nullptr) ? 1 : 0;
}

NcSettings LoadNcSettings() {
  // The settings start from the struct's own defaults, and ZPRM_Get writes into them in place.
  NcSettings s;
  auto get_int = [](const char* name, int& out) { ZPRM_Get(name, ZPRM_INT, &out); };
  auto get_real = [](const char* name, double& out) { ZPRM_Get(name, ZPRM_DOUBLE, &out); };
  get_int("Sys/Mill/EditApt/MillType", s.millType);
  get_int("Sys/Mill/EditApt/CodXYZ", s.codXYZ);
  get_int("Sys/Mill/EditApt/CodIJK", s.codIJK);
  get_int("Sys/Mill/EditApt/CodF", s.codF);
  get_int("Sys/Mill/EditApt/CodFLathe", s.codFLathe);
  get_int("Sys/Mill/EditApt/CodEOL", s.codEOL);
  get_int("Sys/Mill/EditApt/Coor", s.coor);
  get_int("Sys/Mill/EditApt/ParChk", s.parChk);
  get_real("Sys/Mill/EditApt/AcArc", s.acArc);
  get_real("Sys/Mill/EditApt/FirstPntX", s.home.x);
  get_real("Sys/Mill/EditApt/FirstPntY", s.home.y);
  get_real("Sys/Mill/EditApt/FirstPntZ", s.home.z);
  get_real("Sys/Mill/EditApt/Scale", s.scale);
  get_real("Sys/Mill/EditApt/MSH/NormLen", s.normLen);
  get_real("Sys/Mill/EditApt/APT/NormLen", s.aptNormLen);
  return s;
}

}  // namespace zor::toolpath
