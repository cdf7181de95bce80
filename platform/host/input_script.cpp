/*
 * Turns the text of an input session into checked steps and replays them as pointer, key and text
 * events on the screen. Parsing splits each line into words, checks them against their verb and
 * keeps the line's origin for later messages, so the player can convert arguments without testing
 * their form again. Playing runs on a detached thread, where one player holds the pointer position
 * and a made-up event clock that its steps share. After actions that may set the program working,
 * it polls until drawing has stopped and the picture is steady.
 */
#include "input_script.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gdi.h"
#include "platform/screen.h"

namespace zorhost {
namespace {

using plat::screen::InputEvent;

// The words of a line: blanks separate them, double quotes keep a text
// (with \" and \\ inside).
bool split_words(const std::string& line, std::vector<std::string>& out, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // A # starts a comment only where a word would begin; inside a word such as a#b, or inside
    // quotes, it is kept as text.
    if (line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // The backslash is dropped and the next character taken as it stands, whatever it is, so
        // \" does not close the text and \n gives a plain n.
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        w += line[i++];
      }
      if (!closed) {
        why = "a text without its closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    // An empty quoted text still counts as a word, so type "" passes the check with one argument.
    out.push_back(w);
  }
  return true;
}

// Accepts an optional minus sign and then at least one digit; a lone "-" or a leading "+" is
// refused.
bool is_int(const std::string& s) {
  if (s.empty()) return false;
  size_t k = s[0] == '-' ? 1 : 0;
  return k < s.size() && std::all_of(s.begin() + static_cast<long>(k), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The 0 for an unknown word doubles as "not a button", which lets click and double tell an
// optional button from a coordinate.
int button_of(const std::string& s) { return s == "left" ? 1 : s == "middle" ? 2 : s == "right" ? 3 : 0; }

// What each verb takes after it; empty when the line is sound.
std::string check(const InputStep& s) {
  // The result is the usage text that parse_input_script puts after "expected". The count is
  // tested before any argument is indexed, so a short line gives a message instead of a read past
  // the end.
  const auto& a = s.args;
  const size_t n = a.size();
  auto ints = [&](size_t from) { return std::all_of(a.begin() + static_cast<long>(from), a.end(), is_int); };
  if (s.verb == "move") return n == 2 && ints(0) ? "" : "move X Y";
  if (s.verb == "click" || s.verb == "double") {
    // With a button first, the coordinates start at index 1, otherwise at 0. Either none or both
    // must follow: "click right 5 7" passes, "click right 5" does not.
    const size_t from = n > 0 && button_of(a[0]) ? 1 : 0;
    return (n - from == 0 || n - from == 2) && ints(from) ? "" : s.verb + " [left|middle|right] [X Y]";
  }
  if (s.verb == "down" || s.verb == "up") return (n == 1 || n == 3) && button_of(a[0]) && ints(1) ? "" : s.verb + " BUTTON [X Y]";
  if (s.verb == "drag") return (n == 5 || n == 6) && button_of(a[0]) && ints(1) ? "" : "drag BUTTON X1 Y1 X2 Y2 [STEPS]";
  if (s.verb == "wheel") return (n == 1 || n == 3) && ints(0) ? "" : "wheel N [X Y]";
  if (s.verb == "key" || s.verb == "keydown" || s.verb == "keyup") return n == 1 && key_chord(a[0]).key ? "" : s.verb + " NAME (a known key)";
  if (s.verb == "type") return n == 1 ? "" : "type \"TEXT\"";
  if (s.verb == "wait") return n == 1 && is_int(a[0]) && std::stol(a[0]) >= 0 && std::stol(a[0]) <= 60000 ? "" : "wait MS (0 to 60000)";
  if (s.verb == "shot") return n == 1 ? "" : "shot \"FILE.png\"";
  if (s.verb == "idle" || s.verb == "close") return n == 0 ? "" : s.verb;
  return "an action (move, click, double, down, up, drag, wheel, key, keydown, keyup, type, wait, idle, shot, close)";
}

// Plays one session.
class Player {
 public:
  Player(HWND main, ZorDrawingPendingFn drawing) : main_(main), drawing_(drawing) {}

  void play(const InputScript& script) {
    for (const InputStep& s : script.steps) {
      // Tested before every step, because an earlier step or the person may have closed the
      // window; the remaining steps are then dropped.
      if (!IsWindow(main_)) return;
      step(s);
    }
  }

 private:
  static InputEvent pointer_moved() {
    InputEvent e;
    e.kind = InputEvent::Kind::Move;
    return e;
  }

  void send(InputEvent e) {
    // Each event carries the current pointer position, key events included, and a time 10 ms after
    // the one before. The times come from this counter and not from the real clock, so slow
    // playing does not pull the two presses of a double click apart.
    e.time_ms = clock_;
    e.x = x_;
    e.y = y_;
    clock_ += 10;
    plat::screen::inject(e);
  }

  void pointer(const std::vector<std::string>& a, size_t from) {
    // Without coordinates nothing is sent and the pointer stays where the last step left it, so a
    // bare click lands there.
    if (a.size() >= from + 2) {
      x_ = std::stoi(a[from]);
      y_ = std::stoi(a[from + 1]);
      send(pointer_moved());
    }
  }

  void button(int b, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    e.button = b;
    send(e);
  }

  void key(int vk, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = vk;
    send(e);
  }

  // Modifiers go down before the key and come up after it in reverse order, as a hand would do it.
  // The key verb passes both flags, keydown and keyup one each.
  void chord(const KeyChord& k, bool down, bool up) {
    if (down) {
      if (k.ctrl) key(VK_CONTROL, true);
      if (k.shift) key(VK_SHIFT, true);
      if (k.alt) key(VK_MENU, true);
      key(k.key, true);
      // A plain printable key types its character, as the keyboard does.
      if (!k.ctrl && !k.alt && ((k.key >= 'A' && k.key <= 'Z') || (k.key >= '0' && k.key <= '9') || k.key == VK_SPACE)) {
        InputEvent t;
        t.kind = InputEvent::Kind::Text;
        // Letter key codes are the capitals, so without shift 32 is added: 'A' (65) becomes 'a'
        // (97).
        t.text = std::string(1, k.key == VK_SPACE ? ' ' : (k.key >= 'A' && k.key <= 'Z' && !k.shift) ? static_cast<char>(k.key + 32) : static_cast<char>(k.key));
        send(t);
      }
    }
    if (up) {
      key(k.key, false);
      if (k.alt) key(VK_MENU, false);
      if (k.shift) key(VK_SHIFT, false);
      if (k.ctrl) key(VK_CONTROL, false);
    }
  }

  // Until nothing is drawn any more and the picture has stayed the same for
  // a while (a third of a second).
  void wait_idle() {
    // A program that keeps changing its picture cannot hold up the session: after 20 seconds the
    // wait ends without an error and the next step runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    plat::gdi::Image last;
    int same = 0;
    while (std::chrono::steady_clock::now() < deadline && same < 4) {
      // Sleeping before the first look gives the program time to react to the input just sent;
      // otherwise the old, still picture could pass for the result.
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      if (drawing_ && drawing_()) {
        same = 0;
        continue;
      }
      plat::screen::wait_shown(plat::screen::changed(), 2000);
      plat::gdi::Image now = plat::screen::shown_picture();
      // Four matches in a row are needed, about 4 x 80 = 320 ms. The first picture is compared
      // with an empty one and counts 0, and so does a picture without width.
      same = now.width > 0 && now == last ? same + 1 : 0;
      last = std::move(now);
    }
  }

  // Verbs that return early skip the wait for rest and the clock jump at the end. For down and
  // keydown this lets the following moves or keys act while the button or key is still held. The
  // idle verb has no branch: it falls through to the wait, which is all it does.
  void step(const InputStep& s) {
    const auto& a = s.args;
    if (s.verb == "move") {
      pointer(a, 0);
      return;
    }
    if (s.verb == "click" || s.verb == "double") {
      const int b = !a.empty() && button_of(a[0]) ? button_of(a[0]) : 1;
      pointer(a, !a.empty() && button_of(a[0]) ? 1 : 0);
      for (int k = 0; k < (s.verb == "double" ? 2 : 1); ++k) {
        button(b, true);
        button(b, false);
      }
    } else if (s.verb == "down" || s.verb == "up") {
      pointer(a, 1);
      button(button_of(a[0]), s.verb == "down");
      if (s.verb == "down") return;
    } else if (s.verb == "drag") {
      const int b = button_of(a[0]);
      const int x1 = std::stoi(a[1]), y1 = std::stoi(a[2]), x2 = std::stoi(a[3]), y2 = std::stoi(a[4]);
      // At least one step, since the count is a divisor below.
      const int steps = a.size() > 5 ? std::max(1, std::stoi(a[5])) : 10;
      x_ = x1, y_ = y1;
      send(pointer_moved());
      button(b, true);
      for (int k = 1; k <= steps; ++k) {
        // Multiplying before dividing makes the last step land exactly on the end point: from 0 to
        // 25 in 10 steps gives 2, 5, 7 and so on up to 25.
        x_ = x1 + (x2 - x1) * k / steps;
        y_ = y1 + (y2 - y1) * k / steps;
        send(pointer_moved());
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
      }
      button(b, false);
    } else if (s.verb == "wheel") {
      pointer(a, 1);
      InputEvent e;
      e.kind = InputEvent::Kind::Wheel;
      e.wheel = std::stoi(a[0]);
      send(e);
    } else if (s.verb == "key" || s.verb == "keydown" || s.verb == "keyup") {
      chord(key_chord(a[0]), s.verb != "keyup", s.verb != "keydown");
      if (s.verb != "key") return;
    } else if (s.verb == "type") {
      InputEvent e;
      e.kind = InputEvent::Kind::Text;
      e.text = a[0];
      send(e);
    } else if (s.verb == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(a[0])));
      // The event clock moves on by the pause too, so the program sees the same gap between events
      // as the one really waited.
      clock_ += static_cast<uint32_t>(std::stol(a[0]));
      return;
    } else if (s.verb == "shot") {
      wait_idle();
      std::string why;
      // A picture that cannot be written is reported with the step's file and line, and the
      // session goes on.
      if (!plat::gdi::write_png(plat::screen::shown_picture(), a[0], &why))
        std::fprintf(stderr, "zor: %s: the picture %s was not written: %s\n", s.origin.c_str(), a[0].c_str(), why.c_str());
      return;
    } else if (s.verb == "close") {
      PostMessageA(main_, WM_CLOSE, 0, 0);
      return;
    }
    wait_idle();
    // For example, a click with coordinates starting at 1000 sends events at 1000, 1010 and 1020;
    // the next step then starts at 2030.
    clock_ += 1000;  // the next click is a click of its own
  }

  HWND main_;
  ZorDrawingPendingFn drawing_;
  uint32_t clock_ = 1000;
  int x_ = 0, y_ = 0;
};

}  // namespace

// Modifiers are read in any letter case, key names only as spelled in the table. A key of 0 means
// the name is unknown, even if modifier flags are set, so callers test the key.
KeyChord key_chord(const std::string& name) {
  KeyChord k;
  std::string rest = name;
  for (;;) {
    const size_t plus = rest.find('+');
    // A plus sign at the very end is not a separator; it stays in the rest, which matches no key.
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    std::string mod = rest.substr(0, plus);
    for (char& c : mod) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (mod == "ctrl" || mod == "control") k.ctrl = true;
    else if (mod == "shift") k.shift = true;
    else if (mod == "alt") k.alt = true;
    else return KeyChord{};
    rest = rest.substr(plus + 1);
  }
  static const struct {
    const char* name;
    int key;
  } kNames[] = {{"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
                {"BackSpace", VK_BACK}, {"Delete", VK_DELETE}, {"Insert", VK_INSERT}, {"Home", VK_HOME},
                {"End", VK_END},         {"Prior", VK_PRIOR},   {"Page_Up", VK_PRIOR}, {"Next", VK_NEXT},
                {"Page_Down", VK_NEXT},  {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Up", VK_UP},
                {"Down", VK_DOWN},       {"space", VK_SPACE},   {"shift", VK_SHIFT},   {"ctrl", VK_CONTROL},
                {"alt", VK_MENU}};
  for (const auto& n : kNames)
    if (rest == n.name) {
      k.key = n.key;
      return k;
    }
  if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' && is_int(rest.substr(1))) {
    const int f = std::stoi(rest.substr(1));
    // F5 gives VK_F1 + 4; numbers outside 1 to 12 leave the key at 0.
    if (f >= 1 && f <= 12) k.key = VK_F1 + f - 1;
    return k;
  }
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    k.key = std::toupper(static_cast<unsigned char>(rest[0]));
    // A capital letter implies shift, so "ctrl+S" presses shift as well while "ctrl+s" does not.
    if (std::isupper(static_cast<unsigned char>(rest[0]))) k.shift = true;
  }
  return k;
}

// Steps are appended as their lines pass, so after a failure the script still holds those before
// the bad line; use it only when the result is true.
bool parse_input_script(const std::string& text, const std::string& origin, InputScript& script, std::string& why) {
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Drops the carriage return that files with Windows line ends leave before the newline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words;
    const std::string where = origin + ":" + std::to_string(n);
    if (!split_words(line, words, why)) {
      why = where + ": " + why;
      return false;
    }
    if (words.empty()) continue;
    InputStep s{words[0], {words.begin() + 1, words.end()}, where};
    if (const std::string want = check(s); !want.empty()) {
      why = where + ": expected " + want;
      return false;
    }
    script.steps.push_back(std::move(s));
  }
  return true;
}

bool load_input_script(const std::string& path, InputScript& script, std::string& why) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = "cannot read " + path;
    return false;
  }
  std::ostringstream ss;
  ss << f.rdbuf();
  return parse_input_script(ss.str(), path, script, why);
}

void start_input_script(InputScript script, HWND main, ZorDrawingPendingFn drawing) {
  // The thread is detached and outlives this call, so it owns the script by move. The window is
  // closed by a posted message, which its own thread handles in its message loop.
  std::thread([script = std::move(script), main, drawing] {
    Player(main, drawing).play(script);
    // The session is over: the program ends as when its window is closed.
    if (IsWindow(main)) PostMessageA(main, WM_CLOSE, 0, 0);
  }).detach();
}

}  // namespace zorhost
