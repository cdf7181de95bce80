// Reading NC blocks (ISO word-address, the conversational dialect and the
// lathe dialect 2) into program lines, with the modal rules between blocks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "toolpath/program_lines.h"

namespace zor::toolpath {
namespace {

// Reads one NC block into one program line, starting from the values of the line before it.
// ParseNcLine copies the modal values, BlockReader takes the words from left to right, and
// end_of_block then settles plane, incremental coordinates and arc centre, which need the whole
// block. State that outlives a block is kept in p.reader and the home position in p.nc, so lines
// have to be parsed in program order, each after its predecessor is complete.
constexpr int kIncremental = 0x1;
constexpr int kFlagG9 = 0x8;
// Passed on to the next line together with the radius, until an I, J or K word clears it.
constexpr int kRadiusGiven = 0x4;
constexpr int kRapid = 0x10;
// Makes ParseNcLine skip text on the following lines until a closing slash or a line that begins
// with N.
constexpr int kSlashOpen = 0x20;
constexpr int kHasCoordinates = 0x40;
constexpr int kEndsProgram = 0x80;
// Added to the code to lift it to 16 or more, where end_of_block leaves the line without motion.
// The next line takes over only the low four bits, so the mark lasts one block.
constexpr int kNoMove = 0x8000;

enum class Circle { None, Arc, Centre };

// One block being read.
struct BlockReader {
  AptProgram& p;
  ProgramLine& line;
  const ProgramLine* prev;
  std::string_view text;
  size_t pos = 0;
  // Ends the reading of words; end_of_block still runs on what was read.
  bool stop = false;
  bool arcWord = false;
  bool compensation = false;
  bool setHome = false;
  bool motionWordSeen = false;  // an X, Y, Z, I, J, K or G word
  bool onlyBlockNumber = false;  // the words so far: one block number in digits
  bool iGiven = false, jGiven = false, kGiven = false;
  // The centre words as read, kept because line.i, line.j and line.k may be turned into absolute
  // values later.
  double readI = 0.0, readJ = 0.0, readK = 0.0;
  Circle circle = Circle::None;

  const NcSettings& nc() const { return p.nc; }
  bool lathe() const { return p.nc.lathe(); }
  bool dialect2() const { return p.nc.latheDialect2(); }
  // Zero past the end, so looking ahead by one or two characters needs no length check.
  char at(size_t n) const { return n < text.size() ? text[n] : '\0'; }
  bool starts(const char* word) const { return text.substr(pos).starts_with(word); }

  double number() {
    while (at(pos) == ' ' || at(pos) == '\t') ++pos;
    double sign = 1.0;
    if (at(pos) == '-') {
      sign = -1.0;
      ++pos;
    } else if (at(pos) == '+' || at(pos) == '=') {
      ++pos;
    }
    double value = 0.0, scale = 0.0;
    // scale is 0 before the decimal point, 1 at the point, and a tenth of itself at each digit
    // after it: in 12.34 the 3 adds 0.3 and the 4 adds 0.04. A second point ends the number, and
    // text without digits gives 0.
    while (std::isdigit(static_cast<unsigned char>(at(pos))) || (at(pos) == '.' && scale == 0.0)) {
      if (at(pos) == '.') {
        scale = 1.0;
      } else if (scale == 0.0) {
        value = value * 10.0 + (at(pos) - '0');
      } else {
        scale /= 10.0;
        value += (at(pos) - '0') * scale;
      }
      ++pos;
    }
    return sign * value;
  }
  int integer() {
    while (at(pos) == ' ') ++pos;
    int sign = 1;
    if (at(pos) == '-' || at(pos) == '+') sign = at(pos++) == '-' ? -1 : 1;
    // The bound keeps the value within int: at most 99999999 is still multiplied, which gives
    // 999999999. Digits after that stay unread.
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(at(pos))) && value < 100000000) value = value * 10 + (at(pos++) - '0');
    return sign * value;
  }

  int& code() { return line.ncCode; }
  // The low four code bits hold the motion: bit 0 is the direction (1 counterclockwise), bits 1
  // and 2 the plane (4 XY, 2 ZX, 6 YZ), and 8 a straight move. The plane survives here, so 5, an
  // arc in XY, becomes 12.
  void straight() { code() = (code() & ~0xF) | (code() & 6) | 8; }
  // Without a plane so far the arc falls into XY.
  void arc(int direction_bit) {
    int plane = code() & 6;
    code() = (code() & ~0xF) | (plane != 0 ? plane : 4) | direction_bit;
  }
  void rapid() {
    straight();
    // The value -1 marks rapid. p.reader.lastFeed is left alone, so a later G1 can bring the
    // working feed back.
    line.feed = -1.0;
    line.ncFlags |= kRapid;
  }
  void coordinate() {
    line.ncFlags = (line.ncFlags | kHasCoordinates) & ~kEndsProgram;
    motionWordSeen = true;
  }
  // Puts back the positions that incremental mode set to zero, so that an axis missing from an
  // absolute block stays where it was.
  void modal_from_previous() {
    line.x = prev ? prev->x : 0.0;
    line.y = prev ? prev->y : 0.0;
    line.z = prev ? prev->z : 0.0;
    line.a = prev ? prev->a : 0.0;
    line.b = prev ? prev->b : 0.0;
  }

  void read_words();
  void read_mark(char c);
  void read_centre_word(char c);
  void read_axis(char c);
  void read_l();
  void read_m();
  bool read_n();
  void read_c();
  void read_d();
  void read_f();
  void read_g();
  void read_p();
  void end_of_block();
  void make_centre_absolute();
  void centre_from_radius(double radius);
  void quarter_corner();
};

void BlockReader::read_c() {
  // Without a motion word before it, and in a line that does not begin with N or L, C opens a
  // circle word: CC for a centre, CR for a radius, C alone for an arc. Otherwise it is an axis
  // value.
  bool first_word = !motionWordSeen && !text.starts_with("N") && !text.starts_with("L");
  ++pos;
  if (!first_word) {
    line.c = number();
    return;
  }
  if (at(pos) == 'C') {
    ++pos;
    circle = Circle::Centre;
    // A centre block makes no move. Its X, Y and Z go into i, j and k, from where the C block on
    // the next line copies them.
    code() &= ~0xF;
  } else if (at(pos) == 'R') {
    ++pos;
    double r = number();
    if (circle == Circle::None) {
      // On a lathe Z, K and radii are doubled to match X, which is kept as read.
      line.radius = lathe() ? 2.0 * r : r;
      line.ncFlags |= kRadiusGiven;
    }
  } else if (at(pos) == 'Y') {
    stop = true;
  } else {
    circle = Circle::Arc;
    // Counterclockwise in XY until a DR- in the same block clears bit 0.
    code() = (code() & ~0xF) | 5;
    line.i = prev ? prev->i : 0.0;
    line.j = prev ? prev->j : 0.0;
    line.k = prev ? prev->k : 0.0;
  }
}

void BlockReader::read_d() {
  char c = at(pos + 1);
  if (c == 'R') {
    if (at(pos + 2) == '+') code() |= 1;
    if (at(pos + 2) == '-') code() &= ~1;
    pos += 3;
    return;
  }
  if (c != 'X' && c != 'Y' && c != 'Z') {
    ++pos;
    return;
  }
  pos += 2;
  double v = number();
  (c == 'X' ? line.i : c == 'Y' ? line.j : line.k) = v;
  code() = (code() & ~0xF) | 9;
  // Outlives the block: from here on mode 0 replaces codIJK, and centre values follow the absolute
  // or incremental setting.
  p.reader.centreModeOverride = 0;
}

void BlockReader::read_f() {
  ++pos;
  double feed;
  if (nc().numberCode() == 1) {
    // Coded feed: a digit, the exponent digit d, then n: n * 10^(d - 5).
    char first = at(pos);
    if (first == '4') line.ncFlags |= kFlagG9;
    if (first != '\0') ++pos;
    // In coded form 1712 reads as first digit 1, exponent digit 7 and n = 12, so the feed is 12 *
    // 10^2 = 1200. A zero n leaves the carried feed as it was.
    int d = std::isdigit(static_cast<unsigned char>(at(pos))) ? at(pos++) - '0' : 0;
    double n = number();
    if (n == 0.0) return;
    feed = n * std::pow(10.0, d - 5);
  } else {
    feed = number();
    if (feed < 1.0) return;
  }
  line.feed = feed;
  p.reader.lastFeed = feed;
}

void BlockReader::read_g() {
  ++pos;
  int g = integer();
  motionWordSeen = true;
  bool coor = nc().coor != 0;
  // An arc ends rapid motion, so the feed has to come back from the last F word.
  auto arc_word = [&](int bit) {
    arc(bit);
    line.ncFlags &= ~kRapid;
    arcWord = true;
    line.feed = p.reader.lastFeed;
  };
  switch (g) {
    case 0: rapid(); break;
    case 1:
      straight();
      line.ncFlags &= ~kRapid;
      line.feed = p.reader.lastFeed;
      break;
    case 29:
    case 51:
      straight();
      line.ncFlags &= ~kRapid;
      break;
    case 2:
    // With coor set on a lathe the direction bit is swapped, here and in the other arc words.
    case 52: arc_word(lathe() && coor ? 1 : 0); break;
    case 3: arc_word(lathe() && coor ? 0 : 1); break;
    // Lifts the code to 16 or more, so the block is not treated as a move.
    case 4: code() += 16; break;
    case 9: line.ncFlags |= kFlagG9; break;
    case 17: code() = (code() & ~6) | 4; break;
    case 18: code() = (code() & ~6) | 2; break;
    case 19: code() = (code() & ~6) | 6; break;
    case 40:
    case 41:
    // Only noted here, because the effect depends on whether the block also has an arc word, which
    // may follow later.
    case 42: compensation = true; break;
    case 90:
      line.ncFlags &= ~kIncremental;
      modal_from_previous();
      break;
    case 91:
      line.ncFlags |= kIncremental;
      // Axes that the block does not name must be zero, since end_of_block adds the previous
      // position to all of them.
      line.x = line.y = line.z = line.a = line.b = 0.0;
      break;
    case 92: setHome = true; break;
    default: break;
  }
  // These numbers fall through the switch above without effect, so each word is handled once.
  if (lathe()) {
    switch (g) {
      case 10:
      case 11:
      case 25: straight(); break;
      case 20:
      case 21: arc_word(coor ? 1 : 0); break;
      case 30:
      case 31: arc_word(coor ? 0 : 1); break;
      case 26:
        line.ncFlags |= kIncremental;
        line.x = line.y = line.z = line.a = line.b = 0.0;
        break;
      case 27: setHome = true; break;
      default: break;
    }
  }
  if (dialect2() && (g == 12 || g == 13)) {
    // Stays set over lines without coordinates, so G12 or G13 may stand in a block before the end
    // point.
    p.reader.quarterCircle = true;
    int bit = g == 12 ? 0 : 1;
    arc_word(coor ? 1 - bit : bit);
  }
}

// Lathe dialect 2: the first P gives i, the next P gives k (and i from the first).
void BlockReader::read_p() {
  ++pos;
  double v = number();
  NcReaderState& r = p.reader;
  if (!r.firstPSet) {
    line.i = 2.0 * v;
    r.firstP = line.i;
    r.firstPSet = true;
    r.firstPLine = &line;
    // Keeps a block with only the first P from being taken for a move.
    code() += 0x1000;
    return;
  }
  line.i = r.firstP;
  line.k = 2.0 * v;
  // When the two P words stand on successive lines, the earlier line was finished without its k
  // and gets it now.
  if (prev != nullptr && r.firstPLine == prev) const_cast<ProgramLine*>(prev)->k = line.k;
  r.firstPSet = false;
  r.firstPLine = nullptr;
}

void BlockReader::read_centre_word(char c) {
  ++pos;
  double v = number();
  if (c == 'K' && lathe()) v *= 2.0;
  (c == 'I' ? line.i : c == 'J' ? line.j : line.k) = v;
  (c == 'I' ? readI : c == 'J' ? readJ : readK) = v;
  (c == 'I' ? iGiven : c == 'J' ? jGiven : kGiven) = true;
  // A centre word cancels a carried radius; otherwise end_of_block would compute the centre from
  // that radius.
  line.ncFlags &= ~kRadiusGiven;
  coordinate();
}

// X, Y, Z, U and W: axis values, centre values in a circle-centre block,
// and the lathe dialect 2 forms.
void BlockReader::read_axis(char c) {
  ++pos;
  bool d2 = dialect2();
  if (c == 'U') {
    if (d2) {
      // U is a distance from the previous X, as W below is from the previous Z.
      line.x = number() + (prev ? prev->x : 0.0);
      p.reader.xGiven = true;
    }
    return;
  }
  double v = number();
  if (c == 'X' && d2) {
    line.x = v;
    p.reader.xGiven = true;
  } else if ((c == 'Z' || c == 'W') && d2) {
    line.z = 2.0 * v + (c == 'W' && prev ? prev->z : 0.0);
    p.reader.zGiven = true;
  } else if (circle == Circle::Centre) {
    (c == 'X' ? line.i : c == 'Y' ? line.j : line.k) = v;
  } else if (c == 'X') {
    line.x = v;
  } else if (c == 'Y') {
    line.y = v;
  } else {
    line.z = lathe() ? 2.0 * v : v;
  }
  coordinate();
}

void BlockReader::read_l() {
  if (pos == 0 && nc().numberCode() == 0) {
    code() += kNoMove;
  } else if (onlyBlockNumber && !motionWordSeen) {
    // An L directly after the block number begins a straight move in absolute coordinates, so
    // carried incremental mode is dropped and the zeroed axes are filled again.
    line.ncFlags &= ~kIncremental;
    modal_from_previous();
    straight();
    line.ncFlags |= kHasCoordinates;
  }
  ++pos;
}

void BlockReader::read_m() {
  ++pos;
  int m = integer();
  if (m == 2 || m == 20 || m == 30) {
    line.x = nc().home.x, line.y = nc().home.y, line.z = nc().home.z;
    line.a = line.b = 0.0;
    line.ncFlags |= kEndsProgram;
    stop = true;
  }
}

// A block number, or NX, NY, NZ as DX, DY, DZ. True for a block number in
// digits that is the line's first word.
bool BlockReader::read_n() {
  if (at(pos + 1) == 'X' || at(pos + 1) == 'Y' || at(pos + 1) == 'Z') {
    read_d();
    return false;
  }
  // Compared with the first character that is no blank, so indented block numbers count too.
  bool first = text.find_first_not_of(" \t") == pos;
  ++pos;
  size_t digits = pos;
  integer();
  return first && pos > digits;
}

void BlockReader::read_mark(char c) {
  bool d2 = dialect2();
  switch (c) {
    case '(': {
      size_t close = text.find(')', pos);
      pos = close == std::string_view::npos ? text.size() : close + 1;
      return;
    }
    case '/': {
      size_t close = text.find('/', pos + 1);
      // Without a closing slash the rest of the line is skipped, and the flag carries the skipping
      // over to the next line.
      if (close == std::string_view::npos) {
        line.ncFlags |= kSlashOpen;
        pos = text.size();
      } else {
        pos = close + 1;
      }
      return;
    }
    case '*':
      ++pos;
      if (d2 && text.find_first_not_of(" \t", pos) == std::string_view::npos) {
        // An asterisk at the end of the block takes back the coordinate mark, so the searches for
        // the last coordinate line pass over this one.
        line.ncFlags &= ~(kHasCoordinates | kEndsProgram);
        stop = true;
      }
      return;
    case '<':
    case '>':
      if (d2) p.reader.taper = c == '<' ? -1 : 1;
      break;
    default:  // '#', '~'
      if (d2) rapid();
      break;
  }
  ++pos;
}

void BlockReader::read_words() {
  while (pos < text.size() && !stop) {
    if (starts("CYCL") || starts("BLK") || starts("MSG") || starts("LF**")) break;
    // Has to be tested before the switch, where the F would be read as a feed word.
    if (starts("FMAX")) {
      rapid();
      pos += 4;
      continue;
    }
    char c = text[pos];
    bool block_number_word = false;
    switch (c) {
      case '(': case '/': case '#': case '~': case '*': case '<': case '>': read_mark(c); break;
      case 'A': ++pos, line.a = number(), coordinate(); break;
      case 'B': ++pos, line.b = number(), coordinate(); break;
      case 'C': read_c(); break;
      case 'D': read_d(); break;
      case 'F': read_f(); break;
      case 'G': read_g(); break;
      case 'I': case 'J': case 'K': read_centre_word(c); break;
      case 'L': read_l(); break;
      case 'M': read_m(); break;
      case 'N': block_number_word = read_n(); break;
      case 'P':
        if (dialect2()) read_p();
        else ++pos;
        break;
      case 'R': {
        ++pos;
        double r = number();
        if (circle == Circle::None) {
          line.radius = lathe() ? 2.0 * r : r;
          line.ncFlags |= kRadiusGiven;
        }
        break;
      }
      case 'S': ++pos, line.spindle = number(); break;
      case 'T':
        ++pos;
        integer();
        if (nc().numberCode() == 0) code() += kNoMove;
        break;
      case 'U': case 'W': case 'X': case 'Y': case 'Z': read_axis(c); break;
      default: ++pos; break;
    }
    // Blanks leave the state alone, so in "N10 L" it still holds when the L is reached.
    if (c != ' ' && c != '\t') onlyBlockNumber = block_number_word;
  }
}

// Centre of an arc of the given radius from the previous point to this
// one, on the side of the direction (a negative radius takes the other).
void BlockReader::centre_from_radius(double radius) {
  int plane = code() & 6;
  // In-plane pair as the plane names it: XY (x, y), ZX (z, x), YZ (y, z).
  auto u_of = [plane](double x, double y, double z) { return plane == 2 ? z : plane == 6 ? y : x; };
  auto v_of = [plane](double x, double y, double z) { return plane == 2 ? x : plane == 6 ? z : y; };
  double px = prev ? prev->x : 0.0, py = prev ? prev->y : 0.0, pz = prev ? prev->z : 0.0;
  double u0 = u_of(px, py, pz), v0 = v_of(px, py, pz);
  double u1 = u_of(line.x, line.y, line.z), v1 = v_of(line.x, line.y, line.z);
  double du = u1 - u0, dv = v1 - v0;
  double h = std::hypot(du, dv) / 2.0;
  if (h < 0.001) {
    // No chord to put a centre on: drawn as a straight move.
    straight();
    return;
  }
  // A radius shorter than half the chord would give a negative root; the centre then lies at the
  // middle of the chord.
  double offset = std::sqrt(std::max(0.0, radius * radius - h * h));
  int side = (code() & 1) == 0 ? 1 : -1;
  if (radius < 0.0) side = -side;
  // Clockwise arcs (side +1) have their centre right of the chord.
  double nu = dv / (2.0 * h), nv = -du / (2.0 * h);
  // From (0, 0) to (8, 0) with radius 5, h is 4 and the offset 3. The clockwise centre is (4, -3)
  // and the counterclockwise one (4, 3); radius -5 exchanges the two.
  double cu = (u0 + u1) / 2.0 + side * offset * nu, cv = (v0 + v1) / 2.0 + side * offset * nv;
  double ci = prev ? prev->i : 0.0, cj = prev ? prev->j : 0.0, ck = prev ? prev->k : 0.0;
  // The out-of-plane centre value is the previous line's.
  if (plane == 2) {
    line.i = cv, line.j = prev ? prev->y : cj, line.k = cu;
  } else if (plane == 6) {
    line.i = prev ? prev->x : ci, line.j = cu, line.k = cv;
  } else {
    line.i = cu, line.j = cv, line.k = prev ? prev->z : ck;
  }
}

// Lathe dialect 2: the corner of the quarter circle between the previous
// coordinate line's point and this point.
void BlockReader::quarter_corner() {
  // Lines without coordinates are passed over on the way back, at most as far as the start line.
  const ProgramLine* q = prev;
  while (q != nullptr && q != p.start && (q->ncFlags & kHasCoordinates) == 0) q = q->prev;
  double px = q ? q->x : 0.0, pz = q ? q->z : 0.0;
  double dx = line.x - px, dz = line.z - pz;
  if ((code() & 1) == 0) {
    // From x 0, z 0 to x 10, z 10 the clockwise centre is x 0, z 10, and the counterclockwise one
    // below is x 10, z 0. Both are 10 away from either end.
    line.i = px + dx / 2.0 - dz / 2.0;
    line.k = pz + (dx + dz) / 2.0;
  } else {
    line.i = px + (dx + dz) / 2.0;
    line.k = pz + dz / 2.0 - dx / 2.0;
  }
}

bool radii_agree(const ProgramLine& a, const ProgramLine& b, double cx, double cz, double accuracy) {
  double r0 = std::hypot(a.x - cx, a.z - cz), r1 = std::hypot(b.x - cx, b.z - cz);
  // Lathe distances are in doubled units, hence twice the accuracy.
  return std::fabs(r0 - r1) <= 2.0 * accuracy;
}

void BlockReader::make_centre_absolute() {
  int mode = p.reader.centreModeOverride >= 0 ? p.reader.centreModeOverride : nc().codIJK;
  bool incremental = (line.ncFlags & kIncremental) != 0;
  // Mode 1 always measures the centre from the previous point, mode 0 only in incremental blocks.
  // In all other cases the values stay as they are.
  if (!(mode == 1 || (mode == 0 && incremental))) return;
  if (dialect2() && p.reader.quarterCircle) {
    quarter_corner();
    return;
  }
  double px = prev ? prev->x : 0.0, py = prev ? prev->y : 0.0, pz = prev ? prev->z : 0.0;
  if (dialect2() && prev != nullptr) {
    // Offsets from the previous point, tried forwards and then backwards.
    double cx = px + line.i, cz = pz + line.k;
    // Turn sense of previous -> this about the centre, in (z, x).
    double cross = (prev->z - cz) * (line.x - cx) - (prev->x - cx) * (line.z - cz);
    bool sense_ok = ((code() & 1) == 0) ? cross <= 0.0 : cross >= 0.0;
    // Both tests must pass, equal radii and the right turn sense; if either fails, the offsets are
    // taken with opposite sign.
    if (!radii_agree(*prev, line, cx, cz, nc().acArc) || !sense_ok) {
      cx = px - line.i;
      cz = pz - line.k;
    }
    line.i = cx;
    line.k = cz;
    return;
  }
  line.i += px;
  line.j += py;
  line.k += pz;
}

void BlockReader::end_of_block() {
  NcReaderState& r = p.reader;
  // After the start line a block with G40, G41 or G42 is made straight, until one of them comes
  // with an arc word and lifts the rule for good.
  if (compensation) {
    if (arcWord)
      r.forcedStraight = false;
    else if (r.forcedStraight)
      straight();
  }
  // Uses the block's own coordinates, before the previous position is added below.
  if (setHome) p.nc.home = {line.x, line.y, line.z};
  if (dialect2() && r.taper != 0) {
    const ProgramLine* q = prev;
    while (q != nullptr && q != p.start && (q->ncFlags & kHasCoordinates) == 0) q = q->prev;
    double px = q ? q->x : 0.0, pz = q ? q->z : 0.0;
    // The coordinate that was given sets the other one at 45 degrees: from x 20, z 0 to x 30 the
    // taper 1 gives z 10, and -1 gives z -10.
    if (r.xGiven) line.z = pz + r.taper * std::fabs(line.x - px);
    if (r.zGiven) line.x = px + r.taper * std::fabs(line.z - pz);
    return;
  }
  if (circle != Circle::None) return;
  if (!lathe()) {
    int plane = -1;
    if (iGiven && jGiven && !kGiven) plane = 4;
    if (iGiven && kGiven && !jGiven) plane = 2;
    if (jGiven && kGiven && !iGiven) plane = 6;
    // Two of the three centre letters name the plane, and this overrides the plane carried over or
    // set by a G word.
    if (plane >= 0) code() = (code() & ~6) | plane;
    int low = code() & 0xF;
    if (nc().coor && (low == 2 || low == 3)) code() ^= 1;
  } else {
    code() = (code() & ~6) | 2;
  }
  if (code() >= 16) return;
  if ((line.ncFlags & kIncremental) != 0 && prev != nullptr) {
    line.x += prev->x, line.y += prev->y, line.z += prev->z;
    line.a += prev->a, line.b += prev->b;
  }
  bool is_arc = (code() & 0xF) >= 2 && (code() & 0xF) <= 7;
  if (!is_arc) return;
  make_centre_absolute();
  if (lathe() && !dialect2() && prev != nullptr && !radii_agree(*prev, line, line.i, line.k, nc().acArc)) {
    double shifted = line.i + readI;
    if (radii_agree(*prev, line, shifted, line.k, nc().acArc)) line.i = shifted;
  }
  int mode = r.centreModeOverride >= 0 ? r.centreModeOverride : nc().codIJK;
  // A carried radius counts as well, so an arc without its own R uses the last one.
  bool radius_word = (line.ncFlags & kRadiusGiven) != 0 && line.radius != 0.0;
  if (mode == 2 && !radius_word) {
    if (dialect2() && r.quarterCircle) {
      quarter_corner();
    } else {
      int plane = code() & 6;
      double a = plane == 2 ? readK : plane == 6 ? readJ : readI;
      double b = plane == 2 ? readI : plane == 6 ? readK : readJ;
      // In mode 2 the centre words serve only for their length: I3 J4 in XY gives radius 5, and
      // the direction bit picks the side.
      centre_from_radius(std::hypot(a, b));
    }
    return;
  }
  if (radius_word) centre_from_radius(line.radius);
}

// The program's start line: the home position, straight in the XY plane.
void read_start_line(AptProgram& p, ProgramLine& line) {
  line.ncCode = 12;
  line.x = p.nc.home.x, line.y = p.nc.home.y, line.z = p.nc.home.z;
  line.a = line.b = line.c = line.i = line.j = line.k = 0.0;
  // The lowest bit of codXYZ is the incremental flag itself, so the program's default mode enters
  // here and is passed on from line to line.
  line.ncFlags = p.nc.codXYZ & 1;
  p.reader.forcedStraight = true;
  int slashes = 0;
  for (char c : line.text) slashes += c == '/';
  // With one or three slashes the last one is left open, and skipping goes on in the next line.
  if (slashes == 1 || slashes == 3) line.ncFlags |= kSlashOpen;
}

void start_from_previous(AptProgram& p, ProgramLine& line, const ProgramLine* prev) {
  ProgramLine zero;
  const ProgramLine& q = prev != nullptr ? *prev : zero;
  // Drops the marks for blocks without motion and keeps plane, direction and kind of move.
  line.ncCode = q.ncCode & 0xF;
  line.x = q.x, line.y = q.y, line.z = q.z;
  line.a = q.a, line.b = q.b, line.c = q.c;
  line.i = q.i, line.j = q.j, line.k = q.k;
  line.radius = q.radius;
  line.feed = prev != nullptr ? q.feed : 0.0;
  line.ncFlags = q.ncFlags & (kIncremental | kRadiusGiven | kRapid);
  if ((line.ncFlags & kIncremental) != 0) line.x = line.y = line.z = line.a = line.b = 0.0;
  int mode = p.reader.centreModeOverride >= 0 ? p.reader.centreModeOverride : p.nc.codIJK;
  // In these modes centre values belong to one block, so a missing word must mean 0 and not the
  // previous arc's centre.
  if (mode == 1 || mode == 2) line.i = line.j = line.k = 0.0;
  // In lathe dialect 2 arcs, rapid, taper and quarter circles hold up to the next coordinate line,
  // and the line after it starts straight again.
  if (p.nc.latheDialect2() && prev != nullptr && (prev->ncFlags & kHasCoordinates) != 0) {
    line.ncCode = 8;
    line.ncFlags &= ~kRapid;
    p.reader.quarterCircle = false;
    p.reader.taper = 0;
    p.reader.xGiven = p.reader.zGiven = false;
  }
}

}  // namespace

void ParseNcLine(AptProgram& p, ProgramLine& line) {
  if (&line == p.start) {
    read_start_line(p, line);
    return;
  }
  const ProgramLine* prev = line.prev;
  start_from_previous(p, line, prev);
  BlockReader reader{p, line, prev, line.text};
  if (prev != nullptr && (prev->ncFlags & kSlashOpen) != 0 && !line.text.starts_with("N")) {
    size_t close = line.text.find('/');
    if (close == std::string::npos) {
      // The whole line is skipped and hands the open slash on; it keeps the values just copied.
      line.ncFlags |= kSlashOpen;
      return;
    }
    reader.pos = close + 1;
  }
  reader.read_words();
  reader.end_of_block();
}

}  // namespace zor::toolpath
