// PRINT, INPUT, the script's files (OPEN, CLOSE, WRITE, WRITE ... USING)
// and arrays (DIM, whole-array copy).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "interp.h"
#include "platform/paths.h"

namespace zsl {

namespace {

// A string is cut to 255 characters and a null one gives empty text. %lg keeps six significant
// digits, so the real 1234567 prints as 1.23457e+06.
std::string value_text(const Val& v) {
  char buf[64];
  switch (v.t()) {
    case ZSL_INTEGER: std::snprintf(buf, sizeof buf, "%d", v.v.v.i); return buf;
    case ZSL_REAL: std::snprintf(buf, sizeof buf, "%lg", v.v.v.r); return buf;
    case ZSL_HANDLE: return v.v.v.h ? "<E>" : "<NULL>";
    default: return v.v.v.s ? std::string(v.v.v.s).substr(0, 255) : std::string();
  }
}

// APPEND keeps what the file held: its bytes go first into the new
// contents. A file that is not there yet starts empty, as does a device.
bool append_old_contents(const std::string& path, FILE* out) {
  // With an error_code the test returns false instead of throwing, so a path that cannot be
  // examined counts as having no old contents.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return true;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  char buffer[8192];
  size_t got;
  bool ok = true;
  while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, got, out) == got;
  // fread returns 0 at the end of the file and also on a read error. Without this test a half-read
  // file would pass for the whole and its tail would be lost.
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok;
}

// Reads a file-number variable and returns its open slot.
int file_number() {
  const Token& t = next();
  if (t.kind != TK_VAR && t.kind != TK_ARRAY) fail(kNeedVariable);
  LRef ref = lref_from_token(t);
  const ZslValue* v = ref.get();
  if (vtype(*v) != ZSL_INTEGER) fail(kNeedInteger);
  const int n = v->v.i;
  // The range is tested before files[n] is read, so a script's value from outside 0 to 19 never
  // becomes an index. A slot that is not open fails too, which spares the callers a null FILE.
  if (n < 0 || n > 19 || !run().files[n].f) fail(kBadFile);
  return n;
}

// Parses text into the targets that follow on the statement's line.
void parse_into_targets(const char* text) {
  // p walks through the text while next() walks through the targets. Only blanks and tabs part the
  // values: "3 4" fills two integers, but "3,4" fails at the second, where strtol finds no digits.
  const char* p = text;
  while (true) {
    // A comma stands before the first target as well, because the caller has consumed only the
    // prompt or the file number.
    const Token& sep = next();
    if (sep.kind == TK_EOL) return;
    if (!is_delim(sep, ',')) fail(kSyntax);
    while (*p == ' ' || *p == '\t') ++p;
    // Text that runs out before the targets do is an error, while text left over after the last
    // target is ignored.
    if (*p == '\0') fail(kInputValues);
    const Token& t = next();
    if (t.kind != TK_VAR && t.kind != TK_ARRAY) fail(kNeedVariable);
    LRef ref = lref_from_token(t);
    ZslValue* target = ref.get();
    if (target->type & ZSL_CONSTANT_BIT) fail(kAssignConst);
    char* end = nullptr;
    switch (vtype(*target)) {
      case ZSL_INTEGER: {
        // Base 0 lets the prefix choose the base: "0x1F" gives 31, "010" gives 8 and "10" gives
        // 10.
        long v = std::strtol(p, &end, 0);
        if (end == p) fail(kInputValues);
        target->v.i = static_cast<int32_t>(v);
        p = end;
        break;
      }
      case ZSL_REAL: {
        double v = std::strtod(p, &end);
        if (end == p) fail(kInputValues);
        target->v.r = v;
        p = end;
        break;
      }
      case ZSL_STRING: {
        // A string takes the rest of the line, inner blanks included, so nothing is left for a
        // further target and parsing ends here.
        size_t n = std::strcspn(p, "\r\n");
        // The copy is made before the old string is freed, so a failing copy cannot leave the
        // target with a freed pointer.
        char* s = dup_bytes(p, n);
        std::free(target->v.s);
        target->v.s = s;
        return;
      }
      default:
        fail(kNeedInteger);
    }
  }
}

// Checks one conversion of a WRITE ... USING piece and rebuilds it without
// length modifiers, so that a script's format can never make the C library
// read an argument that is not there.
bool conversion_spec(const std::string& piece, size_t at, std::string* spec, char* letter, size_t* end) {
  // The order is flags, digits and dots, then l or h, which are dropped: "%-8.3lf" yields the spec
  // "%-8.3f" and the letter f. A "*" is refused, as it would make printf read an extra argument.
  size_t i = at + 1;
  std::string s = "%";
  while (i < piece.size() && std::strchr("-+ #0", piece[i])) s += piece[i++];
  while (i < piece.size() && (std::isdigit(static_cast<unsigned char>(piece[i])) || piece[i] == '.')) s += piece[i++];
  while (i < piece.size() && (piece[i] == 'l' || piece[i] == 'h')) ++i;
  if (i >= piece.size() || !std::strchr("dfgGeEsc", piece[i])) return false;
  *letter = piece[i];
  s += piece[i];
  *spec = s;
  *end = i + 1;
  return true;
}

// Cuts the format into pieces with at most one conversion, so that a single fprintf call never
// needs more than one value, whose type has been checked against the letter.
void write_using(FILE* f) {
  Val fmt = eval();
  if (fmt.t() != ZSL_STRING) fail(kFormatType);
  if (!fmt.v.v.s) fail(kNullValue);
  const std::string format = fmt.v.v.s;
  if (format.empty()) fail(kFormatBad);
  // Positions of the conversions ("%%" is text).
  std::vector<size_t> conv;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // Both signs are stepped over, or the second would be taken for the start of a conversion.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    conv.push_back(i);
  }
  std::vector<std::pair<size_t, size_t>> pieces;
  if (conv.size() <= 1) {
    pieces.emplace_back(0, format.size());
  } else {
    // The first piece also holds the text before the first conversion, and later ones begin at
    // their own. "a=%d b=%s!" has conversions at 2 and 7, which gives "a=%d b=" and "%s!".
    pieces.emplace_back(0, conv[1]);
    for (size_t k = 1; k < conv.size(); ++k)
      pieces.emplace_back(conv[k], k + 1 < conv.size() ? conv[k + 1] : format.size());
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    const std::string piece = format.substr(pieces[k].first, pieces[k].second - pieces[k].first);
    // False only when the format has no conversion at all. That text goes out through fputs, which
    // does not interpret "%%", so the loop below halves it by hand.
    const bool has_conv = !conv.empty() && (k > 0 || conv[0] < pieces[0].second);
    std::string out;
    if (!has_conv) {
      for (size_t i = 0; i < piece.size(); ++i) {
        out += piece[i];
        if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') ++i;
      }
      std::fputs(out.c_str(), f);
      continue;
    }
    const size_t at = k == 0 ? conv[0] : 0;
    std::string spec;
    char letter = 0;
    size_t end = 0;
    if (!conversion_spec(piece, at, &spec, &letter, &end)) fail(kFormatBad);
    // A value is read and written before the next piece is examined, so an error in a later piece
    // leaves the earlier output in the file.
    if (!is_delim(next(), ',')) fail(kSyntax);
    Val v = eval();
    // Text around the conversion, with "%%" kept for printf.
    const std::string fmt1 = piece.substr(0, at) + spec + piece.substr(end);
    switch (letter) {
      case 'd':
        if (v.t() != ZSL_INTEGER) fail(kFormatValue);
        std::fprintf(f, fmt1.c_str(), v.v.v.i);
        break;
      case 's':
      case 'c':
        if (v.t() != ZSL_STRING) fail(kFormatValue);
        if (!v.v.v.s) fail(kNullValue);
        if (letter == 's') std::fprintf(f, fmt1.c_str(), v.v.v.s);
        else std::fprintf(f, fmt1.c_str(), static_cast<int>(static_cast<unsigned char>(v.v.v.s[0])));
        break;
      // The remaining letters are the floating-point ones. An integer is not converted for them
      // but fails, just as a real fails for d.
      default:
        if (v.t() != ZSL_REAL) fail(kFormatValue);
        std::fprintf(f, fmt1.c_str(), v.v.v.r);
        break;
    }
  }
}

}  // namespace

// Builds the whole text first and hands it over in one call. Row, column and print_line_end stay
// in Run between statements: a PRINT that left its line open is continued at the column reached,
// otherwise the next one starts at column 2.
void exec_print() {
  Run& r = run();
  if (r.print_line_end) r.print_col = 2;
  std::string out;
  while (true) {
    const Token& t = peek();
    if (t.kind == TK_EOL) break;
    if (t.kind == TK_STRING) {
      next();
      out += t.str ? t.str : "";
      r.print_line_end = true;
    } else if (is_delim(t, ';')) {
      next();
      // Pads to the next multiple of 8 within this statement's text, always by at least one blank:
      // length 5 gets 3, length 8 gets 8.
      out.append(8 - out.size() % 8, ' ');
      r.print_line_end = true;
    } else if (is_delim(t, ',')) {
      next();
      // A comma adds no text. It holds the line open only when it comes last, since a later item
      // sets the flag again.
      r.print_line_end = false;
    } else if (t.kind == TK_KEYWORD) {
      fail(kSyntax);
    } else {
      Val v = eval();
      out += value_text(v);
      r.print_line_end = true;
    }
    // Items after the cut are not evaluated.
    if (out.size() > 255) {
      out.resize(255);
      break;
    }
  }
  int full = 0;
  // Without a callback full stays 0, and the position still advances as if the text had been
  // shown. A nonzero answer sends the next PRINT to row 2.
  if (ZslPrintString cb = print_callback()) full = cb(r.print_row, r.print_col, out.c_str());
  if (r.print_line_end) ++r.print_row;
  r.print_col += static_cast<int>(out.size());
  if (full) r.print_row = 2;
}

void exec_input() {
  const Token& t = peek();
  if (t.kind == TK_STRING) {
    next();
    std::string prompt = t.str ? std::string(t.str).substr(0, 40) : std::string();
    ZslStringEditor editor = editor_callback();
    if (!editor) fail(kStop);
    char answer[256] = {0};
    if (editor(prompt.c_str(), answer) <= 0) fail(kStop);
    // Ends the text whatever the editor left in the last byte, because the parser relies on the
    // zero.
    answer[255] = '\0';
    parse_into_targets(answer);
    return;
  }
  const int n = file_number();
  char line[256];
  // At the end of the file the targets keep their old values and no error is raised. A line longer
  // than 255 characters is read in parts by successive INPUT statements.
  if (!std::fgets(line, sizeof line, run().files[n].f)) return;
  parse_into_targets(line);
}

// The statement is parsed and its variable checked before a file is touched, so a syntax error
// occupies no slot.
void exec_open() {
  Run& r = run();
  int slot = -1;
  for (int i = 0; i < 20; ++i)
    if (!r.files[i].f) {
      slot = i;
      break;
    }
  if (slot < 0) fail(kNoFileSlot);
  Val name = eval();
  if (name.t() != ZSL_STRING || !name.v.v.s) fail(kFileName);
  if (std::strlen(name.v.v.s) >= 260) fail(kFileNameLong);
  if (!is_kw(next(), KW_FOR)) fail_str(kKeywordExpected, "FOR");
  const Token* t = &next();
  bool binary = false;
  if (is_kw(*t, KW_BINARY)) {
    binary = true;
    t = &next();
  }
  std::string mode;
  if (is_kw(*t, KW_INPUT)) mode = "r";
  else if (is_kw(*t, KW_OUTPUT)) mode = "w";
  else if (is_kw(*t, KW_APPEND)) mode = "a";
  else fail(kFileMode);
  if (binary) mode += "b";
  if (!is_kw(next(), KW_AS)) fail_str(kKeywordExpected, "AS");
  const Token& v = next();
  if (v.kind != TK_VAR && v.kind != TK_ARRAY) fail(kNeedVariable);
  LRef ref = lref_from_token(v);
  if (ref.get()->type & ZSL_CONSTANT_BIT) fail(kAssignConst);
  if (vtype(*ref.get()) != ZSL_INTEGER) fail(kNeedInteger);
  const std::string path = plat::resolve_path(name.v.v.s).string();
  FileSlot& opened = r.files[slot];
  if (mode[0] == 'r') {
    opened.f = std::fopen(path.c_str(), mode.c_str());
  } else {
    // The user's file is replaced only when complete: the new contents
    // (after the old ones for APPEND) go to a temporary until the close.
    auto out = std::make_unique<plat::FileReplacement>(path);
    // If the old contents cannot be copied the replacement is dropped, f stays null and OPEN fails
    // below, rather than starting an APPEND without them.
    if (out->is_open() && mode[0] == 'a' && !append_old_contents(path, out->file())) out.reset();
    if (out && out->is_open()) {
      // The stream belongs to the replacement and f only borrows it, which is why close_file()
      // must not call fclose when out is set.
      opened.f = out->file();
      opened.out = std::move(out);
    }
  }
  if (!opened.f) fail_str(kOpenFailed, name.v.v.s);
  ref.get()->v.i = slot;
}

void exec_close() {
  Run& r = run();
  while (true) {
    const int n = file_number();
    close_file(r.files[n]);
    const Token& t = next();
    if (t.kind == TK_EOL) return;
    if (!is_delim(t, ',')) fail(kSyntax);
  }
}

// Plain WRITE puts a blank after a number but nothing after a string, and adds no line end: the
// script writes its own. A null string writes nothing here, whereas USING reports it.
void exec_write() {
  const int n = file_number();
  FILE* f = run().files[n].f;
  const Token& t = next();
  if (is_kw(t, KW_USING)) {
    write_using(f);
    return;
  }
  if (!is_delim(t, ',')) fail(kSyntax);
  while (true) {
    Val v = eval();
    switch (v.t()) {
      case ZSL_INTEGER: std::fprintf(f, "%d ", v.v.v.i); break;
      case ZSL_REAL: std::fprintf(f, "%lg ", v.v.v.r); break;
      case ZSL_STRING:
        if (v.v.v.s) std::fputs(v.v.v.s, f);
        break;
      default: fail(kNeedInteger);
    }
    const Token& sep = next();
    if (sep.kind == TK_EOL) return;
    if (!is_delim(sep, ',')) fail(kSyntax);
  }
}

// DIM takes effect while the script is read and leaves no token behind, so its size must be a
// literal number. The array goes into the scope being scanned, which for a procedure is the
// template its calls copy.
void prescan_dim() {
  Scope* s = run().scan_scope;
  while (true) {
    std::string name;
    if (lex_kind(&name) != TK_ARRAY) fail(kSyntax);
    if (s->find_array(name) >= 0) fail_str(kArrayExists, name);
    const int idx = s->add_array(name);
    std::string text;
    if (lex_kind(&text) != TK_DELIM || text != "[") fail(kSyntax);
    if (lex_kind(&text) != TK_NUM) fail(kSyntax);
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    std::string close;
    if (lex_kind(&close) != TK_DELIM || close != "]") fail(kSyntax);
    if (n < 0) fail(kNegative);
    // The cap keeps the cast within int for a huge literal.
    SetArraySize(array_in_scope(s, idx), static_cast<int>(std::min<long long>(n, 0x7ffffffe)), type_of_name(name));
    const int k = lex_kind(&text);
    if (k == TK_EOL) return;
    if (k != TK_DELIM || text != ",") fail(kSyntax);
  }
}

void free_array(ZslArray& a) {
  // The strings go first, as their pointers live in the block freed next. Resetting the fields
  // makes a second call harmless.
  for (int i = 0; i < a.count; ++i)
    if (vtype(a.elements[i]) == ZSL_STRING) std::free(a.elements[i].v.s);
  std::free(a.elements);
  a.elements = nullptr;
  a.count = 0;
}

void copy_array(ZslArray& dst, const ZslArray& src) {
  // Copying an array onto itself must stop here, or free_array() would destroy the source.
  if (&dst == &src) return;
  free_array(dst);
  if (src.count <= 0) return;
  SetArraySize(&dst, src.count, src.elements[0].type);
  for (int i = 0; i < src.count; ++i) {
    dst.elements[i] = src.elements[i];
    if (vtype(src.elements[i]) == ZSL_STRING) {
      // The assignment above also copied the source's pointer. It is cleared before duplicating,
      // so that a failure there cannot leave two arrays owning one string.
      dst.elements[i].v.s = nullptr;
      dst.elements[i].v.s = dup_string(src.elements[i].v.s);
    }
  }
}

void close_file(FileSlot& slot) {
  // A file opened for OUTPUT or APPEND takes its place only through this commit. A slot that was
  // never opened passes through unchanged.
  if (slot.out) {
    slot.out->commit();
  } else if (slot.f) {
    std::fclose(slot.f);
  }
  slot.out.reset();
  slot.f = nullptr;
}

void close_all_files() {
  for (FileSlot& f : run().files) close_file(f);
}

}  // namespace zsl
