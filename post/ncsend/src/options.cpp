/*
 * Turns the command line into the settings of one run, in two steps. Parsing only records what was
 * given and drops options it does not know, without a message. Checking then judges the record in
 * a fixed order, prints the first failure and returns nothing, or fills the settings the senders
 * work from. The speed and parity tables are shared by index, so texts and values must stay in the
 * same order.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "zvcnccom/port_devices.h"

namespace ncsend {
namespace {

// "%d" of a pattern: one or more digits that end the argument.
bool match_number(const std::string& arg, const std::string& prefix, int* value) {
  // Needs at least one digit after the prefix and nothing else: "COM3" gives 3, while "COM" and
  // "COM3x" do not match. The value is written only on a match.
  if (arg.size() <= prefix.size() || arg.compare(0, prefix.size(), prefix) != 0) return false;
  long long v = 0;
  for (size_t i = prefix.size(); i < arg.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(arg[i]))) return false;
    // The cap keeps a long row of digits from overflowing. "COM99999999999" becomes 1000000000,
    // which the range check later refuses.
    v = std::min<long long>(v * 10 + (arg[i] - '0'), 1000000000LL);
  }
  *value = static_cast<int>(v);
  return true;
}

// "%s" of a pattern: the rest of the argument, possibly empty.
bool match_text(const std::string& arg, const std::string& prefix, std::optional<std::string>* value) {
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  *value = arg.substr(prefix.size());
  return true;
}

// Tries the patterns in turn, with case significant. Speeds and parities set one flag each instead
// of a single value, so that check_options can notice two different ones. A repeated number option
// such as COM simply replaces the earlier one.
void match_option(const std::string& arg, Options& o) {
  int n = 0;
  if (match_number(arg, "COM", &n)) {
    o.com = n;
    return;
  }
  for (int i = 0; i < 8; ++i)
    if (arg == kSpeedTexts[i]) {
      o.speed_given[i] = true;
      return;
    }
  for (int i = 0; i < 3; ++i)
    if (arg == kParityLetters[i]) {
      o.parity_given[i] = true;
      return;
    }
  if (match_number(arg, "S", &n)) {
    o.stop_bits = n;
    return;
  }
  if (match_number(arg, "B", &n)) {
    o.data_bits = n;
    return;
  }
  if (arg == "RTSCTS") {
    o.rtscts = true;
    return;
  }
  if (arg == "WAITXON") {
    o.waitxon = true;
    return;
  }
  if (arg == "HEIDENBLOCK") {
    o.heidenblock = true;
    return;
  }
  if (match_text(arg, "DIR", &o.dir)) return;
  if (match_text(arg, "EXT", &o.ext)) return;
  if (arg == "HEIDENDEBUG") {
    o.heidendebug = true;
    return;
  }
  if (match_number(arg, "LPT", &n)) o.lpt = n;
}

template <size_t N>
int count_given(const bool (&given)[N], int* which) {
  // Callers accept a count of 1 only, because the index is that of the last flag set and stays
  // untouched when there is none. For "-9600" alone the count is 1 and the index 3, and kSpeeds[3]
  // is 9600.
  int count = 0;
  for (size_t i = 0; i < N; ++i)
    if (given[i]) {
      ++count;
      *which = static_cast<int>(i);
    }
  return count;
}

// An extension or folder text goes into file paths: it may not lead out of
// the home folder.
bool safe_extension(const std::string& ext) {
  return ext.find('/') == std::string::npos && ext.find('\\') == std::string::npos &&
         ext.find("..") == std::string::npos;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  o.any_argument = !args.empty();
  for (const auto& arg : args) {
    if (!arg.empty() && arg[0] == '-') {
      match_option(arg.substr(1), o);
      continue;
    }
    o.file = arg;
    break;
  }
  return o;
}

std::optional<RunSettings> check_options(const Options& o, std::FILE* out, std::FILE* err) {
  RunSettings s;
  // The name is required in each mode, even for the block server, which takes its file names from
  // the requests.
  if (o.file.empty()) {
    std::fprintf(out, "\nFile name not specified.");
    return std::nullopt;
  }
  s.file = o.file;
  // COM wins when both are given, and 0 counts as not given. "-LPT2" alone gives number 2 and,
  // with the parallel base added, port 1002.
  const int number = o.com ? o.com : o.lpt;
  if (number < 1 || number > 8) {
    std::fprintf(out, "\nOne of COM1-8 or LPT1-8 needs to be specified.");
    return std::nullopt;
  }
  s.port = o.com ? number : zvcnc::kParallelPortBase + number;
  if (count_given(o.speed_given, &s.speed_index) != 1) {
    std::fprintf(out, "\nSpeed not specified.");
    return std::nullopt;
  }
  s.speed = kSpeeds[s.speed_index];
  if (count_given(o.parity_given, &s.parity) != 1) {
    std::fprintf(out, "\nParity not specified.");
    return std::nullopt;
  }
  if (o.stop_bits != 1 && o.stop_bits != 2) {
    std::fprintf(out, "\nNumber of stop bits not specified");
    return std::nullopt;
  }
  s.stop_bits = o.stop_bits;
  // 0 stands for not given and becomes 8 below, so "-B0" is accepted as well.
  if (o.data_bits != 0 && (o.data_bits < 5 || o.data_bits > 8)) {
    std::fprintf(out, "\nInvalid number of data bits: %d", o.data_bits);
    return std::nullopt;
  }
  s.data_bits = o.data_bits ? o.data_bits : 8;
  s.hardware_flow = o.rtscts;
  s.wait_xon = o.waitxon;

  std::fprintf(err, "\nPort %s%d configuration: speed:%s, parity:%s, stop bits:%d\n data bits:%d  ",
               zvcnc::port_kind_name(s.port), zvcnc::port_digit(s.port), kSpeedTexts[s.speed_index],
               kParityLetters[s.parity], s.stop_bits, s.data_bits);
  std::fprintf(err, "%s", s.hardware_flow ? "RTS\\CTS " : "XON\\XOFF ");
  std::fprintf(err, "%s", s.wait_xon ? "WAITXON\n" : "\n");

  s.block_mode = o.heidenblock;
  if (o.dir) {
    s.home = o.dir->substr(0, 255);
    // "-DIR" without a text still fills the optional, with an empty string, and is caught here.
    if (s.home.empty()) {
      std::fprintf(out, "\nHeidenhein home directory not specified");
      return std::nullopt;
    }
    std::fprintf(out, "\nHeidenhein home directory is %s", s.home.c_str());
    if (!o.heidenblock) {
      std::fprintf(out, "\nDirectory can be specified with HEIDENBLOCK mode only");
      return std::nullopt;
    }
  }
  if (o.ext) {
    s.ext = o.ext->substr(0, 255);
    if (s.ext.empty()) {
      std::fprintf(out, "\nHeidenhein extension not specified");
      return std::nullopt;
    }
    std::fprintf(out, "\nHeidenhein file extension is %s", s.ext.c_str());
    if (zvcnc::is_parallel_port(s.port)) {
      std::fprintf(out, "\nCan't connect to a Heidenhein via lpt!");
      return std::nullopt;
    }
    if (!o.heidenblock) {
      std::fprintf(out, "\nExtension can be specified with HEIDENBLOCK mode only");
      return std::nullopt;
    }
    if (!safe_extension(s.ext)) {
      std::fprintf(out, "\nInvalid Heidenhein file extension: %s", s.ext.c_str());
      return std::nullopt;
    }
  }
  if (o.heidendebug) {
    std::fprintf(out, "\nHeidenDEBUG mode!!!!!!");
    s.debug_requester = true;
  }
  // The test requester opens no files, so it needs no home folder.
  if (s.block_mode && !s.debug_requester) {
    // The control names the files; they may only live in a home folder the
    // user chose, never at the root of the file system.
    if (s.home.empty()) {
      std::fprintf(out, "\nHeidenhein home directory not specified");
      return std::nullopt;
    }
    std::error_code ec;
    // Resolving links and ".." first means that "/tmp/.." is recognised as the root. A folder that
    // does not exist yet passes, and s.home keeps the text as it was given.
    const auto home = std::filesystem::weakly_canonical(s.home, ec);
    if (ec || home == home.root_path()) {
      std::fprintf(out, "\nHeidenhein home directory can't be a root folder: %s", s.home.c_str());
      return std::nullopt;
    }
  }
  return s;
}

void print_usage(std::FILE* out) {
  const char* lines[] = {
      "\n:",
      "   ncsend.exe -[COM|LPT]<1-8> [-<option>[-<option>...]] <filename>",
      "\n<Options>",
      "\n      1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 - speed",
      "\n      N, E, O - parity",
      "\n      S<1,2> - stop bits",
      "\n      B<5-8> - data bits",
      "\n      RTSCTS - RTS/CTS handshake (XON/XOFF by default)",
      "\n      WAITXON - wait for XON to start transmission",
      "\n      HEIDENBLOCK - start resident heidenhein block mode",
      "\n<HEIDENBLOCK options>",
      "\n      DIR\"NC programs dir\" - send files from the following directory",
      "\n      EXT\"extension\" - add to sent/received files following extension\n",
  };
  for (const char* line : lines) std::fputs(line, out);
}

}  // namespace ncsend
