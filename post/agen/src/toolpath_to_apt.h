#pragma once
// The APT statements of one operation's toolpath file.
#include <string>

#include "arc_statement.h"
#include "uvpost/program_file.h"

namespace agen {

// What the statements of one toolpath depend on.
struct ToolpathContext {
  const uvpost::ProgOperation* op = nullptr;  // its feedrates and heights
  double last_feed = -2;                      // FEDRAT/ last written (-2: none, -1: after RAPID)
  double dx = 0, dy = 0;                      // the shift of a subroutine call's moves
  // Where the tool stands after the statements written so far; not known
  // at the program's start and after statements the generator did not
  // make (an APT-form toolpath, a command, a turning toolpath).
  Point3 at;
  bool at_known = false;
  // The moves of safe_moves.h apply: a 3-axis milling operation.
  bool guarded = false;
};

// Appends the toolpath's statements to out. false when the file cannot be
// read, is a binary toolpath without a move chain, or holds a record that cannot become statements (every
// move becomes one, or the toolpath is refused); the reason is in why.
bool AppendToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why);

// The moves of a binary toolpath (the turning operations): false with the
// reason when it has no move chain or a move cannot become a statement.
bool AppendBinaryToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why);

// The feed statement before a move: RAPID for -1 (it holds for one move),
// FEDRAT/ when the feed changes; false for a feed no machine has.
bool FeedStatement(ToolpathContext* ctx, double feed, int line, std::string* out, std::string* why);

}  // namespace agen
