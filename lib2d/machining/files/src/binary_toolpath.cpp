/*
 * Writes and reads binary toolpath files: a header of five 32-bit words and a space-padded
 * comment, followed by records that each begin with a group and a kind. One writer and one reader
 * are held in session state, so one file can be written while another is read. Writing functions
 * build a record in memory and append it whole, provided the kind of toolpath admits it. Reading
 * functions search from the first record on each call, so records can be asked for in any order.
 * The writer has to be closed to learn whether buffered data reached the file.
 */
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/context2d.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "byte_order.h"

namespace zor2d {
namespace {

using detail::ByteReader;
using detail::ByteWriter;

// The writer and reader are independent, but current_kind serves both: CreateBinaryToolpath and
// ReadBinaryToolpath each set it, and AppendRecord uses it to decide which records may be written.
struct BinaryState {
  std::FILE* writer = nullptr;
  // Stays set after the first failed write, so no later record is appended behind a damaged one;
  // closing the writer clears it.
  bool writer_failed = false;
  std::FILE* reader = nullptr;
  // Length measured when the file was opened; the bounds checks use this value and do not ask the
  // file again.
  long long reader_size = 0;
  int current_kind = 0;
  int comment_length = 0;
};

BinaryState& State() {
  return session_context2d().parts.get<BinaryState>();
}

// Limits a length to the comment field: -5 gives 0, 100 gives 80.
int ClampCommentLength(int length) { return length < 0 ? 0 : (length > kBinaryCommentSize ? kBinaryCommentSize : length); }

// ---- reading with bounds -------------------------------------------------

long long ReaderPosition() { return std::ftell(State().reader); }

// Reads exactly n bytes, never past the end of the file as it was opened.
bool ReadExact(std::string* out, long long n) {
  auto& s = State();
  long long pos = ReaderPosition();
  // The range is checked before the buffer is resized, so a damaged count cannot ask for more
  // memory than the file has bytes.
  if (n < 0 || pos < 0 || pos + n > s.reader_size) return false;
  out->resize(static_cast<size_t>(n));
  return n == 0 || std::fread(out->data(), 1, static_cast<size_t>(n), s.reader) == static_cast<size_t>(n);
}

// fseek may move beyond the end of a file without an error, so the comparison with reader_size is
// what detects a record cut short.
bool Skip(long long n) {
  auto& s = State();
  long long pos = ReaderPosition();
  if (n < 0 || pos < 0 || pos + n > s.reader_size) return false;
  return std::fseek(s.reader, static_cast<long>(pos + n), SEEK_SET) == 0;
}

bool ReadInt(int* v) {
  std::string b;
  // On failure *v keeps its old value.
  if (!ReadExact(&b, 4)) return false;
  *v = ByteReader(b.data(), 4).i32();
  return true;
}

// Result for a record head: 0 when the record is part of the form, else the
// code that names it (100 x group + kind; group 5: 500 + kind; other groups 800).
int ClassifyRecord(int group, int kind) {
  bool known = false;
  switch (group) {
    // Only the kinds listed here have a layout that the scans can step over.
    case 2: known = kind == 3 || kind == 7 || kind == 8; break;
    case 3: known = kind >= 1 && kind <= 4; break;
    case 4: known = kind == 1 || kind == 2; break;
    case 6: known = kind == 1; break;
    case 7: known = kind == 1; break;
    // No kind of group 5 is known, so such a record ends a scan: kind 7 gives 507.
    case 5: break;
    default: return kBinaryForeignRecord;
  }
  if (known) return 0;
  // Kinds outside 0..99 would give codes that collide with the other results.
  if (kind < 0 || kind > 99) return kBinaryForeignRecord;
  // For example group 2, kind 5 gives 205. With kind at most 99 the code stays within the hundred
  // of its group.
  return 100 * group + kind;
}

// Size of the fixed data of a known record; -1 for the element records.
long long FixedDataSize(int group, int kind) {
  // The two numbers are joined into one key, so (2, 3) becomes 23. This is unambiguous because
  // callers pass pairs that ClassifyRecord has accepted, whose kinds have one digit. The sizes
  // exclude the 8-byte record head and must match what the writing functions put: (2, 3) has 4
  // words and 6 doubles, 64 bytes.
  switch (group * 10 + kind) {
    case 23: return 4 * 4 + 6 * 8;
    case 27: return 2 * 4 + 5 * 8;
    case 28: return 8;
    case 31: return 4 * 4 + 5 * 8;
    case 32: return 3 * 4;
    case 33: return 3 * 4 + 8;
    case 34: return 2 * 4;
    case 41: return 2 * 8;
    case 42: return 3 * 8;
    default: return -1;
  }
}

// Steps over an element count and its elements.
bool SkipElements() {
  int count = 0;
  if (!ReadInt(&count) || count < 0) return false;
  // The count is widened before the multiplication, so a large count from the file cannot overflow
  // int and pass as a small distance.
  return Skip(static_cast<long long>(count) * kBinaryElementSize);
}

// Outcome of reading the next record head.
enum class Head { Read, End, Short };

// Separates a proper end from a truncated file: with no bytes left the result is End, with 1 to 7
// left it is Short. The group and kind are set only for Read.
Head ReadHead(int* group, int* kind) {
  auto& s = State();
  long long pos = ReaderPosition();
  if (pos >= s.reader_size) return Head::End;
  std::string b;
  if (!ReadExact(&b, 8)) return Head::Short;
  ByteReader r(b.data(), 8);
  *group = r.i32();
  *kind = r.i32();
  return Head::Read;
}

// Goes back to the start of the file and leaves the reader on the first record head, which is
// where the scans begin.
bool ReadHeader(std::string* header) {
  auto& s = State();
  if (std::fseek(s.reader, 0, SEEK_SET) != 0) return false;
  return ReadExact(header, kBinaryHeaderSize);
}

// Reads count elements from the current position, just behind the count word. The new chain is
// built aside and moved into *chain at the end, so a failure leaves *chain as it was and puts the
// reason in *result.
bool ReadChain(int count, PathElementChain* chain, int* result) {
  if (count < 0) {
    *result = kBinaryShortRead;
    return false;
  }
  std::string b;
  if (!ReadExact(&b, static_cast<long long>(count) * kBinaryElementSize)) {
    *result = kBinaryShortRead;
    return false;
  }
  try {
    PathElementChain out;
    out.reserve(static_cast<size_t>(count));
    ByteReader r(b.data(), b.size());
    for (int i = 0; i < count; ++i) {
      // The order of these fields is the file layout and must stay the same as in PutChain: three
      // words and five doubles, 52 bytes, the step SkipElements takes through kBinaryElementSize.
      PathElement e;
      e.kind = r.i32();
      e.arc_mark = r.i32();
      e.id = r.i32();
      e.x = r.f64();
      e.y = r.f64();
      e.cx = r.f64();
      e.cy = r.f64();
      e.radius = r.f64();
      out.push_back(e);
    }
    *chain = std::move(out);
  } catch (const std::bad_alloc&) {
    *result = kBinaryNoMemory;
    return false;
  }
  return true;
}

// ---- writing -------------------------------------------------------------

bool InList(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

bool AllowsGroup41(int kind) {
  return InList(kind, {1, 2, 21, 117}) || (kind >= 11 && kind <= 17) || (kind >= 101 && kind <= 112);
}

// Tells whether a toolpath of file_kind may hold the record. The rules apply to writing only; the
// reading functions accept a known record whatever the file kind.
bool RecordAllowed(int group, int kind, int file_kind) {
  switch (group * 10 + kind) {
    case 23: return InList(file_kind, {14, 16, 17});
    case 27: return InList(file_kind, {18, 21, 22}) || file_kind > 100;
    case 28: return InList(file_kind, {21, 22});
    case 31: return file_kind == 17;
    case 32:
    case 33: return file_kind == 21;
    case 41: return AllowsGroup41(file_kind);
    // Up to kind 300 a toolpath takes either (4, 1) or (4, 2), not both: kind 14 takes (4, 1),
    // kind 18 takes (4, 2). Above 300 it takes neither.
    case 42: return file_kind <= 300 && !AllowsGroup41(file_kind);
    default: return true;  // (3, 4), (6, 1), (7, kind)
  }
}

ByteWriter RecordHead(int group, int kind) {
  ByteWriter w;
  w.i32(group);
  w.i32(kind);
  return w;
}

// Appends a finished record, head included, at the writer's position. A refused record leaves the
// file and the failure mark untouched, so writing can go on; a failed write blocks further records
// until the writer is closed.
int AppendRecord(int group, int kind, const ByteWriter& w) {
  auto& s = State();
  if (!s.writer) return kBinaryNoWriter;
  if (!RecordAllowed(group, kind, s.current_kind)) return kBinaryRefused;
  if (s.writer_failed || std::fwrite(w.bytes().data(), 1, w.size(), s.writer) != w.size()) {
    s.writer_failed = true;
    return kBinaryIoError;
  }
  return kBinaryOk;
}

// The count goes first because SkipElements and ReadChain need it to find the end of the chain.
void PutChain(ByteWriter& w, const PathElementChain& chain) {
  w.i32(static_cast<std::int32_t>(chain.size()));
  for (const PathElement& e : chain) {
    w.i32(e.kind);
    w.i32(e.arc_mark);
    w.i32(e.id);
    w.f64(e.x);
    w.f64(e.y);
    w.f64(e.cx);
    w.f64(e.cy);
    w.f64(e.radius);
  }
}

// Writes the comment length and 80 comment bytes at offset 16 of the file.
bool PutComment(std::FILE* f, int length, const char* text) {
  // The stored length is the clamped argument, not the length of the text. Length 10 with the text
  // "abc" stores 10, the three letters and 77 spaces; a null text stores spaces only.
  int n = ClampCommentLength(length);
  ByteWriter w;
  w.i32(n);
  size_t have = text ? strnlen(text, static_cast<size_t>(n)) : 0;
  w.raw(text ? text : "", have);
  std::string pad(kBinaryCommentSize - have, ' ');
  w.raw(pad.data(), pad.size());
  // Offset 16 is the fifth header word. The 4 length bytes and 80 comment bytes end at offset 100,
  // so the first four words are left alone.
  return std::fseek(f, 16, SEEK_SET) == 0 && std::fwrite(w.bytes().data(), 1, w.size(), f) == w.size();
}

// Finds the first record of the kind and reads its fixed data.
int ReadFixed(int group, int kind, std::string* data) {
  // Flag 0 has no effect here, since it matters for group 6 only. After a match the reader stands
  // right behind the record head, where the fixed data begins.
  if (int r = FindBinaryRecord(group, kind, 0, 1)) return r;
  return ReadExact(data, FixedDataSize(group, kind)) ? kBinaryOk : kBinaryShortRead;
}

}  // namespace

// Closing does not reset the kind, so this still answers for the last toolpath created or
// summarized.
int CurrentBinaryToolpathKind() { return State().current_kind; }

int CreateBinaryToolpath(const char* file_name, int kind, int value) {
  auto& s = State();
  // The same code that reports a missing writer is returned when one is already open; that one
  // must be closed first.
  if (s.writer) return kBinaryNoWriter;
  // The lathe commands write the work file "path.tmp" here, which the
  // toolpath confirmation copies into the user's toolpath: written straight.
  std::FILE* f = file_name ? std::fopen(file_name, "w+b") : nullptr;
  if (!f) return kBinaryIoError;
  ByteWriter w;
  // Header words in order: the form mark 1 that ReadBinaryToolpath checks, kind, value, a word
  // written as 1, and the comment length, 0 until RewriteBinaryComment sets it.
  w.i32(1);
  w.i32(kind);
  w.i32(value);
  w.i32(1);
  w.i32(0);
  w.text("", kBinaryCommentSize, ' ', false);
  // The writer is kept even when the header cannot be written, so CloseBinaryWriter is still
  // needed to release the file.
  s.writer = f;
  s.writer_failed = std::fwrite(w.bytes().data(), 1, w.size(), f) != w.size();
  s.current_kind = kind;
  s.comment_length = 0;
  return s.writer_failed ? kBinaryIoError : kBinaryOk;
}

int OpenBinaryToolpath(const char* file_name) {
  auto& s = State();
  // The previous reader is closed before the new file is tried, so after a failed open there is no
  // reader at all.
  CloseBinaryReader();
  std::FILE* f = file_name ? std::fopen(file_name, "rb") : nullptr;
  if (!f) return kBinaryIoError;
  long long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return kBinaryIoError;
  }
  s.reader = f;
  s.reader_size = size;
  return kBinaryOk;
}

void CloseBinaryReader() {
  auto& s = State();
  if (s.reader) std::fclose(s.reader);
  s.reader = nullptr;
  s.reader_size = 0;
}

// Reports failures of earlier writes as well as of the close itself. With no writer open it
// returns kBinaryOk.
int CloseBinaryWriter() {
  auto& s = State();
  int result = kBinaryOk;
  if (s.writer) {
    // fclose stands first in the condition so that the file is closed even when a write has
    // already failed. It also flushes the buffer, so a full disk may show up only here.
    if (std::fclose(s.writer) != 0 || s.writer_failed) result = kBinaryIoError;
  }
  s.writer = nullptr;
  s.writer_failed = false;
  return result;
}

// Only the writer's result is returned; closing the reader reports nothing.
int CloseBinaryToolpath() {
  CloseBinaryReader();
  return CloseBinaryWriter();
}

// Replaces the comment of the toolpath being written, at any time between two records.
int RewriteBinaryComment(int length, const char* text) {
  auto& s = State();
  if (!s.writer) return kBinaryShortRead;
  long pos = std::ftell(s.writer);
  if (pos < 0) return kBinaryIoError;
  bool ok = PutComment(s.writer, length, text);
  // Back to the append position. Without this the next record would be written at offset 100, over
  // the first one.
  if (std::fseek(s.writer, pos, SEEK_SET) != 0) ok = false;
  if (!ok) {
    s.writer_failed = true;
    return kBinaryIoError;
  }
  s.comment_length = ClampCommentLength(length);
  return kBinaryOk;
}

// Changes the comment of a finished file in place; mode "r+b" keeps the rest of its contents. It
// is refused while a writer is open, whichever file that writer has.
int WriteBinaryToolpathHeader(const char* file_name, int length, const char* text) {
  if (State().writer) return kBinaryNoWriter;
  std::FILE* f = file_name ? std::fopen(file_name, "r+b") : nullptr;
  if (!f) return kBinaryIoError;
  bool ok = PutComment(f, length, text);
  if (std::fclose(f) != 0) ok = false;
  return ok ? kBinaryOk : kBinaryIoError;
}

// Each output may be null, but the comment is copied only when both length and buffer are given.
// The form mark is read past without a check, unlike in ReadBinaryToolpath.
int ReadBinaryToolpathHead(int* kind, int* value, int* word3, int* length, char* buffer) {
  auto& s = State();
  std::string h;
  if (!s.reader || !ReadHeader(&h)) return kBinaryShortRead;
  ByteReader r(h.data(), h.size());
  r.i32();
  int k = r.i32();
  int v = r.i32();
  int w3 = r.i32();
  int stored = ClampCommentLength(r.i32());
  if (kind) *kind = k;
  if (value) *value = v;
  if (word3) *word3 = w3;
  if (length && buffer) {
    // *length is the buffer size on entry and the number of comment bytes on return. With 30 asked
    // and 12 stored, 12 bytes are copied, 18 spaces follow and *length becomes 12. No terminating
    // zero is written.
    int want = *length < 0 ? 0 : *length;
    int n = want < stored ? want : stored;
    std::memcpy(buffer, h.data() + 20, static_cast<size_t>(n));
    std::memset(buffer + n, ' ', static_cast<size_t>(want - n));
    *length = n;
  }
  return kBinaryOk;
}

int ReadBinaryComment(int* length, char* buffer) {
  return ReadBinaryToolpathHead(nullptr, nullptr, nullptr, length, buffer);
}

// Finds the n-th match, counted from 1, and leaves the reader on its data. Records in between are
// stepped over by size or element count.
int FindBinaryRecord(int group, int kind, int flag, int n) {
  auto& s = State();
  std::string h;
  if (!s.reader || !ReadHeader(&h)) return kBinaryShortRead;
  int matches = 0;
  for (;;) {
    int g = 0, k = 0;
    Head head = ReadHead(&g, &k);
    if (head == Head::End) return kBinaryNotFound;
    if (head == Head::Short) return kBinaryShortRead;
    // A record of unknown size cannot be stepped over, so it ends the search even if the wanted
    // record lies behind it.
    if (int r = ClassifyRecord(g, k)) return r;
    if (g == 6) {
      int record_flag = 0;
      if (!ReadInt(&record_flag)) return kBinaryShortRead;
      // Flags are compared as zero or not zero, and only matching contours are counted. The flag
      // has been consumed at this point, so the reader stands on the two words that follow it.
      if (group == 6 && kind == 1 && (record_flag != 0) == (flag != 0) && ++matches == n) return kBinaryOk;
      // The 8 bytes are those two words; the element count and the elements come next.
      if (!Skip(8) || !SkipElements()) return kBinaryShortRead;
      continue;
    }
    if (g == group && k == kind && ++matches == n) return kBinaryOk;
    long long fixed = FixedDataSize(g, k);
    if (fixed >= 0 ? !Skip(fixed) : !SkipElements()) return kBinaryShortRead;
  }
}

// Scans the whole file without loading element data. If a record stops the scan, *out still gets
// what was gathered before it; if the header fails, *out holds the defaults.
int ReadBinaryToolpath(BinaryToolpathSummary* out) {
  auto& s = State();
  BinaryToolpathSummary sum;
  *out = sum;
  std::string h;
  if (!s.reader || !ReadHeader(&h)) return kBinaryShortRead;
  ByteReader hr(h.data(), h.size());
  // Every writer puts 1 first; anything else is another form of toolpath.
  if (hr.i32() != 1) return kBinaryShortRead;
  sum.kind = hr.i32();
  sum.value = hr.i32();
  sum.word3 = hr.i32();
  // From here on AppendRecord judges records by the kind of the file just read, even for a writer
  // that was opened before.
  s.current_kind = sum.kind;
  s.comment_length = ClampCommentLength(hr.i32());
  int result = kBinaryOk;
  for (;;) {
    int g = 0, k = 0;
    Head head = ReadHead(&g, &k);
    if (head == Head::End) break;
    if (head == Head::Short) {
      result = kBinaryShortRead;
      break;
    }
    if ((result = ClassifyRecord(g, k)) != 0) break;
    bool stepped = true;
    switch (g) {
      // Groups 2, 3 and 4 keep the kind of their first record, group 7 that of its last.
      case 2: if (!sum.group2_kind) sum.group2_kind = k; break;
      case 3: if (!sum.group3_kind) sum.group3_kind = k; break;
      case 4: if (!sum.group4_kind) sum.group4_kind = k; break;
      case 7: sum.group7_kind = k; break;
      default: break;
    }
    if (g == 6) {
      int record_flag = 0;
      stepped = ReadInt(&record_flag) && Skip(8) && SkipElements();
      // A contour is counted only when all of its data lies within the file.
      if (stepped) ++(record_flag ? sum.flag1_contours : sum.flag0_contours);
    } else {
      long long fixed = FixedDataSize(g, k);
      stepped = fixed >= 0 ? Skip(fixed) : SkipElements();
    }
    if (!stepped) {
      result = kBinaryShortRead;
      break;
    }
  }
  *out = sum;
  return result;
}

// ---- records ---------------------------------------------------------------

int WriteBinaryCutterRecord(int a, int w0, int b, int w2, int c, const double reals[6]) {
  ByteWriter w = RecordHead(2, 3);
  w.i32(w0);
  // Two values share one word: b = 3 and c = 2 give 23, which the reader splits by % 10 and / 10.
  // They come back unchanged only if b is 0 to 9 and c is not negative.
  w.i32(b + 10 * c);
  w.i32(w2);
  // The first argument is stored as the last of the four words; ReadBinaryCutterRecord follows the
  // same order.
  w.i32(a);
  for (int i = 0; i < 6; ++i) w.f64(reals[i]);
  return AppendRecord(2, 3, w);
}

// Reads the first cutter record. When it is missing or cut short, the outputs are left unchanged,
// as in the other readers of fixed records.
int ReadBinaryCutterRecord(int* a, int* w0, int* b, int* w2, int* c, double reals[6]) {
  std::string d;
  if (int r = ReadFixed(2, 3, &d)) return r;
  ByteReader rd(d.data(), d.size());
  *w0 = rd.i32();
  int w1 = rd.i32();
  *w2 = rd.i32();
  *a = rd.i32();
  *b = w1 % 10;
  *c = w1 / 10;
  for (int i = 0; i < 6; ++i) reals[i] = rd.f64();
  return kBinaryOk;
}

// The words precede the doubles in the file, the reverse of the argument order. Only toolpaths of
// kind 17 take this record.
int WriteBinaryRecord31(const double reals[5], const int words[4]) {
  ByteWriter w = RecordHead(3, 1);
  for (int i = 0; i < 4; ++i) w.i32(words[i]);
  for (int i = 0; i < 5; ++i) w.f64(reals[i]);
  return AppendRecord(3, 1, w);
}

int ReadBinaryRecord31(double reals[5], int words[4]) {
  std::string d;
  if (int r = ReadFixed(3, 1, &d)) return r;
  ByteReader rd(d.data(), d.size());
  for (int i = 0; i < 4; ++i) words[i] = rd.i32();
  for (int i = 0; i < 5; ++i) reals[i] = rd.f64();
  return kBinaryOk;
}

// RecordAllowed has no rule for (3, 4), so the file kind does not matter here.
int WriteBinaryRecord34(int w0, int w1) {
  ByteWriter w = RecordHead(3, 4);
  w.i32(w0);
  w.i32(w1);
  return AppendRecord(3, 4, w);
}

int ReadBinaryRecord34(int* w0, int* w1) {
  std::string d;
  if (int r = ReadFixed(3, 4, &d)) return r;
  ByteReader rd(d.data(), d.size());
  *w0 = rd.i32();
  *w1 = rd.i32();
  return kBinaryOk;
}

int WriteBinaryRecord41(double r0, double r1) {
  ByteWriter w = RecordHead(4, 1);
  w.f64(r0);
  w.f64(r1);
  return AppendRecord(4, 1, w);
}

int ReadBinaryRecord41(double* r0, double* r1) {
  std::string d;
  if (int r = ReadFixed(4, 1, &d)) return r;
  ByteReader rd(d.data(), d.size());
  *r0 = rd.f64();
  *r1 = rd.f64();
  return kBinaryOk;
}

int WriteBinaryContourRecord(int w1, int flag, int w2, const PathElementChain& chain) {
  ByteWriter w = RecordHead(6, 1);
  // The flag is put first so that FindBinaryRecord can test it before it reads the rest of the
  // contour.
  w.i32(flag);
  w.i32(w1);
  w.i32(w2);
  PutChain(w, chain);
  return AppendRecord(6, 1, w);
}

// Leaves the reader on the element count, from which ReadBinaryContourRecord continues.
int ReadBinaryContourHead(int n, int flag, int* w1, int* w2) {
  if (int r = FindBinaryRecord(6, 1, flag, n)) return r;
  int a = 0, b = 0;
  if (!ReadInt(&a) || !ReadInt(&b)) return kBinaryShortRead;
  *w1 = a;
  *w2 = b;
  return kBinaryOk;
}

// When the head is found but the elements are not readable, w1 and w2 are already set while the
// chain stays empty.
int ReadBinaryContourRecord(int n, int flag, int* w1, int* w2, PathElementChain* chain) {
  chain->clear();
  if (int r = ReadBinaryContourHead(n, flag, w1, w2)) return r;
  int count = 0;
  if (!ReadInt(&count)) return kBinaryShortRead;
  int result = kBinaryOk;
  return ReadChain(count, chain, &result) ? kBinaryOk : result;
}

// ClassifyRecord knows only kind 1 in group 7. Another kind is written, but ends later scans of
// the file: kind 2 gives 702.
int WriteBinaryElementChain(int kind, const PathElementChain& chain) {
  ByteWriter w = RecordHead(7, kind);
  PutChain(w, chain);
  return AppendRecord(7, kind, w);
}

int ReadBinaryElementChain(int kind, PathElementChain* chain) {
  chain->clear();
  if (int r = FindBinaryRecord(7, kind, 0, 1)) return r;
  int count = 0;
  if (!ReadInt(&count)) return kBinaryShortRead;
  int result = kBinaryOk;
  return ReadChain(count, chain, &result) ? kBinaryOk : result;
}

int WriteBinaryRecord27(int w0, int w1, const double reals[5]) {
  ByteWriter w = RecordHead(2, 7);
  w.i32(w0);
  w.i32(w1);
  for (int i = 0; i < 5; ++i) w.f64(reals[i]);
  return AppendRecord(2, 7, w);
}

int ReadBinaryRecord27(int* w0, int* w1, double reals[5]) {
  std::string d;
  if (int r = ReadFixed(2, 7, &d)) return r;
  ByteReader rd(d.data(), d.size());
  *w0 = rd.i32();
  *w1 = rd.i32();
  for (int i = 0; i < 5; ++i) reals[i] = rd.f64();
  return kBinaryOk;
}

int WriteBinaryRecord28(double r) {
  ByteWriter w = RecordHead(2, 8);
  w.f64(r);
  return AppendRecord(2, 8, w);
}

int ReadBinaryRecord28(double* r) {
  std::string d;
  if (int e = ReadFixed(2, 8, &d)) return e;
  *r = ByteReader(d.data(), d.size()).f64();
  return kBinaryOk;
}

int WriteBinaryRecord32(int w0, int w1, int w2) {
  ByteWriter w = RecordHead(3, 2);
  w.i32(w0);
  w.i32(w1);
  w.i32(w2);
  return AppendRecord(3, 2, w);
}

int ReadBinaryRecord32(int* w0, int* w1, int* w2) {
  std::string d;
  if (int r = ReadFixed(3, 2, &d)) return r;
  ByteReader rd(d.data(), d.size());
  *w0 = rd.i32();
  *w1 = rd.i32();
  *w2 = rd.i32();
  return kBinaryOk;
}

// The double comes first in the arguments but last in the record, behind the three words.
int WriteBinaryRecord33(double r, int w0, int w1, int w2) {
  ByteWriter w = RecordHead(3, 3);
  w.i32(w0);
  w.i32(w1);
  w.i32(w2);
  w.f64(r);
  return AppendRecord(3, 3, w);
}

int ReadBinaryRecord33(double* r, int* w0, int* w1, int* w2) {
  std::string d;
  if (int e = ReadFixed(3, 3, &d)) return e;
  ByteReader rd(d.data(), d.size());
  *w0 = rd.i32();
  *w1 = rd.i32();
  *w2 = rd.i32();
  *r = rd.f64();
  return kBinaryOk;
}

int WriteBinaryRecord42(const double reals[3]) {
  ByteWriter w = RecordHead(4, 2);
  for (int i = 0; i < 3; ++i) w.f64(reals[i]);
  return AppendRecord(4, 2, w);
}

int ReadBinaryRecord42(double reals[3]) {
  std::string d;
  if (int r = ReadFixed(4, 2, &d)) return r;
  ByteReader rd(d.data(), d.size());
  for (int i = 0; i < 3; ++i) reals[i] = rd.f64();
  return kBinaryOk;
}

}  // namespace zor2d
