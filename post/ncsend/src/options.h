#pragma once
// The command line of the NC sender:
//   ncsend -[COM|LPT]<1-8> [-<option>[-<option>...]] <filename>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ncsend {

struct Options {
  bool any_argument = false;
  std::string file;
  int com = 0;               // "COM%d" (0: not given)
  int lpt = 0;               // "LPT%d"
  bool speed_given[8] = {};  // "1200" .. "115200", by position in the speed table
  bool parity_given[3] = {}; // "N", "E", "O"
  int stop_bits = 0;         // "S%d"
  int data_bits = 0;         // "B%d" (0: not given, then 8)
  bool rtscts = false;
  bool waitxon = false;
  bool heidenblock = false;
  bool heidendebug = false;
  std::optional<std::string> dir;  // "DIR%s"
  std::optional<std::string> ext;  // "EXT%s"
};

inline constexpr const char* kSpeedTexts[8] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
inline constexpr int kSpeeds[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr const char* kParityLetters[3] = {"N", "E", "O"};

// Matches the leading "-" arguments against the option table; the first
// other argument is the file name, later ones are ignored.
Options parse_options(const std::vector<std::string>& args);

// What a run does, once the options have passed their checks.
struct RunSettings {
  int port = 0;  // COM n = n, LPT n = 1000 + n
  int speed_index = 0;
  int speed = 0;
  int parity = 0;  // 0 N, 1 E, 2 O
  int stop_bits = 1;
  int data_bits = 8;
  bool hardware_flow = false;
  bool wait_xon = false;
  bool block_mode = false;
  bool debug_requester = false;
  std::string home;  // block mode's home folder
  std::string ext;   // block mode's extension for requests without a type
  std::string file;
};

// Checks the options in the order the sender does, printing the
// configuration (err) and the first failure (out). nullopt: the run ends.
std::optional<RunSettings> check_options(const Options& options, std::FILE* out, std::FILE* err);

void print_usage(std::FILE* out);

}  // namespace ncsend
