/*
 * Builds and checks the byte sequences of the block transfer without doing any input or output.
 * Received bytes go to classify first: a kBlock buffer is meant for parse_request_block, a
 * kCommand buffer for parse_command, and both fill a Request. file_path joins a name unchecked, so
 * valid_program_name has to come before it. No state is kept between calls.
 */
#include "heidenhain_protocol.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace ncsend::heidenhain {
namespace {

struct FileType {
  char letter;
  const char* extension;
};
// Letter and extension are not interchangeable: 'D' stands for extension I, while extension D has
// the letter 'N'.
constexpr FileType kTypes[] = {{'H', "H"}, {'D', "I"}, {'T', "T"}, {'L', "P"}, {'N', "D"}, {'U', "PNT"}, {'A', "A"}};

}  // namespace

char block_check(const char* begin, const char* end) {
  char bcc = 0;
  for (const char* p = begin; p != end; ++p) bcc = static_cast<char>(bcc ^ *p);
  return bcc;
}

std::string make_block(char lead, const std::string& data) {
  std::string block(1, lead);
  block += data;
  block += ETB;
  // Covers lead, data and ETB, so it must be computed before DC1 is added. STX with data "A" gives
  // 0x02 ^ 0x41 ^ 0x17 = 0x54.
  block += block_check(block);
  block += DC1;
  return block;
}

const char* type_letter_to_extension(char letter) {
  for (const auto& t : kTypes)
    if (t.letter == letter) return t.extension;
  return nullptr;
}

char extension_to_type_letter(const std::string& extension) {
  if (extension.empty() || extension.size() > 3) return 0;
  std::string upper = extension;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& t : kTypes)
    if (upper == t.extension) return t.letter;
  return 0;
}

bool valid_program_name(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c <= 0x20 || c >= 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

Received classify(const std::string& b) {
  const size_t n = b.size();
  if (n == 0) return Received::kNothing;
  if (b[0] == EOT) return Received::kAbort;
  // ETB is followed by the check byte, so a block counts as complete with or without the DC1 after
  // it.
  if (n >= 2 && b[n - 2] == ETB) return Received::kBlock;
  if (n >= 3 && b[n - 3] == ETB && b[n - 1] == DC1) return Received::kBlock;
  if (n >= 4 && b[0] == DC3 && b[1] == ESC && b[2] == DC1 && b[n - 2] == CR && b[n - 1] == LF) return Received::kCommand;
  return Received::kNothing;
}

bool parse_command(const std::string& b, Request* r) {
  *r = Request{};
  // Bytes 0 to 2 are DC3 ESC DC1, then come the command letter, a blank, the type letter and the
  // name. "D H1234" deletes 1234 of type H; whatever does not fit this form is taken as a
  // directory request.
  if (b.size() >= 6 && b[3] == 'D' && b[4] == ' ') {
    r->kind = RequestKind::kDelete;
    r->letter = b[5];
    const char* ext = type_letter_to_extension(r->letter);
    if (!ext) return false;
    r->extension = ext;
    const size_t cr = b.find(CR, 6);
    // If no CR follows, cr - 6 is a huge number and the limit of 10 applies.
    r->name = b.substr(6, std::min<size_t>(cr - 6, 10));
    return true;
  }
  r->kind = RequestKind::kDirectory;
  return true;
}

bool parse_request_block(const std::string& b, const std::string& default_extension, Request* r, std::string* shown,
                         std::string* error) {
  *r = Request{};
  shown->clear();
  error->clear();
  *shown += "e";
  const size_t soh = b.find(SOH);
  // The block ends at the ETB that the received bytes end with.
  size_t etb = std::string::npos;
  if (b.size() >= 3 && b[b.size() - 3] == ETB && b.back() == DC1)
    etb = b.size() - 3;
  else if (b.size() >= 2 && b[b.size() - 2] == ETB)
    etb = b.size() - 2;
  // At least a type letter and a terminator must stand between SOH and ETB. This keeps the indexes
  // below in range and name_end from falling before name_start; the name itself may be empty.
  if (soh == std::string::npos || etb == std::string::npos || etb < soh + 3) {
    *error = "\n Ooops! SOH not found!";
    return false;
  }
  *shown += "qu";
  // The check runs from SOH through ETB; bytes received before SOH are left out.
  if (b[etb + 1] != block_check(b.data() + soh, b.data() + etb + 1)) {
    *error = "\n Ooops! Parity error!";
    return false;
  }
  *shown += "e";
  r->letter = b[soh + 1];
  if (r->letter == '%') {
    r->extension = default_extension;
  } else if (const char* ext = type_letter_to_extension(r->letter)) {
    r->extension = ext;
  } else {
    *error = std::string("\n Ooops! Unsupported protocol: ") + r->letter + "!";
    return false;
  }
  *shown += "s";
  // The name runs from after the letter to before the terminator.
  const size_t name_start = soh + 2;
  const size_t name_end = etb - 1;
  // With SOH at 0, "H1234E" and ETB at 7, the name spans 2 to 6, giving "1234", and 'E' is the
  // terminator. Up to 8 characters are accepted.
  if (name_end - name_start > 8) {
    *error = "\n Ooops! Program name terminator not found!";
    return false;
  }
  r->name = b.substr(name_start, name_end - name_start);
  *shown += "t";
  const char terminator = b[etb - 1];
  if (terminator == 'E') {
    r->kind = RequestKind::kSend;
  } else if (terminator == 'A') {
    r->kind = RequestKind::kStore;
  } else {
    *error = "\n Ooops! Invalid program name terminator!";
    return false;
  }
  return true;
}

std::string file_path(const std::string& home, const std::string& name, const std::string& extension) {
  std::string path = home;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  path += '.';
  path += extension;
  return path;
}

std::string directory_line(char letter, const std::string& name, unsigned long long size) {
  std::string line(1, letter);
  // Cutting to 10 and padding to 11 leaves at least one blank before the size. A 5000-byte file
  // shows 4, and one below 1024 bytes shows 1.
  std::string shown = name.substr(0, 10);
  shown.resize(11, ' ');
  line += shown;
  unsigned kilobytes = static_cast<unsigned>(size / 1024);
  if (kilobytes == 0) kilobytes = 1;
  char number[32];
  std::snprintf(number, sizeof number, "%-3u", kilobytes);
  line += number;
  line += CR;
  line += LF;
  return line;
}

std::string directory_listing(const std::string& home, const std::vector<DirectoryEntry>& entries,
                              std::optional<unsigned long long> free_bytes) {
  std::string text = "O D";
  text += {CR, LF, FF};
  text += home;
  text += {CR, LF};
  text += "FILENAMES";
  text += {CR, LF};
  unsigned long long used = 0;
  for (const auto& e : entries) {
    if (e.folder) continue;
    // The extension starts at the first dot, so "a.b.h" has the extension "b.h", fits no type and
    // is not listed.
    const size_t dot = e.name.find('.');
    if (dot == std::string::npos || dot + 1 >= e.name.size()) continue;
    const char letter = extension_to_type_letter(e.name.substr(dot + 1));
    if (!letter) continue;
    text += directory_line(letter, e.name.substr(0, dot), e.size);
    // Sums bytes of the listed files and divides once at the end, so USED can differ from the
    // column: two files of 500 bytes show 1 each, but USED is 0.
    used += e.size;
  }
  char line[64];
  if (free_bytes) {
    std::snprintf(line, sizeof line, "FREE:  %llu", *free_bytes / 1024);
    text += line;
    text += {CR, LF};
  }
  std::snprintf(line, sizeof line, "USED: %llu", used / 1024);
  text += line;
  text += {CR, LF};
  return text;
}

}  // namespace ncsend::heidenhain
