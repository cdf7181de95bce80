#pragma once
// The bytes of the Heidenhain block transfer protocol: control characters,
// block check, file types, requests and directory lines.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ncsend::heidenhain {

inline constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, LF = 0x0A, FF = 0x0C, CR = 0x0D,
                      DC1 = 0x11, DC3 = 0x13, NAK = 0x15, ETB = 0x17, ESC = 0x1B;

// Exclusive or of the bytes [begin, end).
char block_check(const char* begin, const char* end);
inline char block_check(const std::string& bytes) { return block_check(bytes.data(), bytes.data() + bytes.size()); }

// A block as the sender sends it: lead (SOH or STX), data, ETB, BCC, DC1.
std::string make_block(char lead, const std::string& data);

// File types: protocol letter and file extension.
const char* type_letter_to_extension(char letter);
// Up to 3 characters, compared in upper case; 0 when none fits.
char extension_to_type_letter(const std::string& extension);

// A name that arrives over the line becomes part of a path: it must be a
// plain file name (no separators, no "..", printable, not empty).
bool valid_program_name(const std::string& name);

enum class RequestKind { kSend, kStore, kDirectory, kDelete };

struct Request {
  RequestKind kind = RequestKind::kSend;
  std::string name;
  char letter = 0;        // type letter, '%' for none
  std::string extension;  // of the letter, or the default extension for '%'
};

// What the bytes received so far hold.
enum class Received { kNothing, kAbort, kBlock, kCommand };
Received classify(const std::string& buffer);

// Checks a received request block. shown gets the letters the console shows
// as the checks pass ("e", "qu", "e", "s", "t"), error the message of the
// failed check (empty when a check fails silently).
bool parse_request_block(const std::string& buffer, const std::string& default_extension, Request* request,
                         std::string* shown, std::string* error);
// A command (DC3 ESC DC1 ... CR LF): delete or directory.
bool parse_command(const std::string& buffer, Request* request);

// Path of the request's file in the home folder.
std::string file_path(const std::string& home, const std::string& name, const std::string& extension);

// One line of the directory listing (type letter, name, kilobytes, CR LF).
std::string directory_line(char letter, const std::string& name, unsigned long long size);

struct DirectoryEntry {
  std::string name;
  unsigned long long size = 0;
  bool folder = false;
};
// The whole directory answer, ETX excluded.
std::string directory_listing(const std::string& home, const std::vector<DirectoryEntry>& entries,
                              std::optional<unsigned long long> free_bytes);

}  // namespace ncsend::heidenhain
