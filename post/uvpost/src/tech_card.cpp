// The text technology card and what both card forms share.
#include "uvpost/tech_card.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/codepage.h"
#include "tech_card_values.h"
#include "utils/file_utils.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/operation_technology.h"
#include "uvpost/technology_settings.h"
#include "uvpost/toolpath_technology.h"

namespace uvpost {

// Builds the plain-text technology card of a program and holds the helpers for code page, file
// names and toolpath lookup. WriteTextCard derives the output name, writes a header and an
// optional tool table, then prints one row per enabled operation. LoadOperationParams must run
// before each row, because operation_row takes its values from the shared settings() and
// operation_values(). One CardToolpath is refilled from operation to operation, so geometry that
// is not read again carries over. CardInt turns NaN and infinity into 0 and clamps to 2e9 either
// way, which keeps the cast to int defined.
int CardInt(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -2e9, 2e9))) : 0; }

std::string Cp(const char* format, ...) {
  // Only the format is converted, so string arguments must already be in CP1251 or the card would
  // mix encodings.
  const std::string f = plat::utf8_to_cp1251(format);
  va_list args;
  va_start(args, format);
  // The measuring call below uses up args, so the second pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, f.c_str(), args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte is for the terminator, which lands on the string's own closing null.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, f.c_str(), again);
  va_end(again);
  return out;
}

bool WriteCardFile(const std::string& path, const std::string& text) {
  return utils::write_text_file(path.c_str(), text);
}

void ReadCardToolpath(int number, CardToolpath* t) {
  const std::string path = ToolpathPathByNumber(number, 999);
  // The locals start from the old geometry and are copied back only on success, so a failed read
  // keeps the previous tool data but leaves the time at 0.
  int kind = 0, tool = t->tool, moves = 0, cycle = 0;
  double value = 0, start = 0, d = t->d, r = t->r, l = t->l, k = t->k, dt = t->dt, time = 0;
  t->time = 0;
  if (!Toolpath_params(path.c_str(), &kind, &value, &start, &d, &r, &l, &k, &dt, &tool, &moves, &time, &cycle, 1))
    return;
  t->d = d, t->r = r, t->l = l, t->k = k, t->dt = dt, t->tool = tool, t->time = time;
  // It takes no path, so it is asked right after the toolpath has been read successfully.
  t->allowance = ToolpathAllowance();
}

// Finds the p-th PROC operation, counting from 1, and gives its toolpath number, or 0 if there are
// fewer. Counting stops at the first other operation, so only PROCs at the head of the program are
// numbered.
int ProcToolpathNumber(int p) {
  int seen = 0;
  for (const ProgOperation& op : program().operations) {
    if (op.type != OP_PROC) break;
    // The number packs two bytes: 1283 is 5 * 256 + 3, toolpath 5 in the high byte and 3 in the
    // low one. The unsigned cast keeps values above 32767 from turning negative.
    if (++seen == p) return static_cast<uint16_t>(op.number) / 256;
  }
  return 0;
}

int CallProcIndex(const ProgOperation& op) { return static_cast<uint16_t>(op.number) % 256; }

// A PROC carries its toolpath number itself; a call carries only the PROC's index, which has to be
// looked up in the program.
int SubroutineToolpath(const ProgOperation& op) {
  if (op.type == OP_PROC) return static_cast<uint16_t>(op.number) / 256;
  return ProcToolpathNumber(CallProcIndex(op));
}

bool CardFileNames(const std::string& program_path, CardNames* names) {
  std::string drive, folder, name, ext;
  SplitPath(program_path.c_str(), &drive, &folder, &name, &ext);
  std::string upper = ext;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int n = 0;
  char tail = 0;
  // The %c catches trailing characters: ".P12" converts one item and passes, ".P12A" converts two
  // and ".PRG" none, so both are refused.
  if (std::sscanf(upper.c_str(), ".P%d%c", &n, &tail) != 1 || n <= 0) return false;
  names->number = n;
  std::string text_ext = upper;
  // The match above guarantees the P at index 1. For "part.p3" the names become part.T3,
  // part_3_Card.html, part_3_Scetch.html and part.dsw.
  text_ext[1] = 'T';
  names->text = MakePath(drive.c_str(), folder.c_str(), name.c_str(), text_ext.c_str());
  const std::string stem = name + "_" + std::to_string(n);
  names->html = MakePath(drive.c_str(), folder.c_str(), (stem + "_Card").c_str(), ".html");
  names->sketch = MakePath(drive.c_str(), folder.c_str(), (stem + "_Scetch").c_str(), ".html");
  names->source = MakePath(drive.c_str(), folder.c_str(), name.c_str(), ".dsw");
  return true;
}

// A result of 0 has two meanings: the program name gives no card name and path is untouched, or
// path is set but the file does not exist yet.
int TextCardPath(std::string* path) {
  CardNames names;
  if (!CardFileNames(composition().program_path, &names)) return 0;
  *path = names.text;
  return std::filesystem::exists(names.text) ? 1 : 0;
}

int HtmlCardPath(std::string* path) {
  CardNames names;
  CardFileNames(composition().program_path, &names);
  *path = names.html;
  return 1;
}

namespace {

// Card switches by their number 1..14.
struct Switches {
  // Slot 0 is unused, so a switch number indexes the array directly.
  int s[15] = {};
  bool on(int n) const { return s[n] != 0; }
};

const char* text_type(int type, const char* previous) {
  switch (type) {
    case OP_2D: return "2D";
    case OP_3D: return "3D";
    case OP_CYCL: return "CYCL";
    case OP_PROC: return "PROC";
    case OP_STOP: return "STOP";
    case OP_CALL: case OP_CALL_CYCL: return "CALL";
    case OP_CMD: return " CMD ";
    case OP_LATH: return "LATH";
    case OP_5D: return "5D";
    case OP_4D: return "4D";
    case OP_ROT: return " ROT ";
    case OP_ORG: return " ORG ";
    case OP_INC: return " INC ";
    case OP_PUNCH: return "PUNCH";
    case OP_MACRO: return "MACRO";
    // A type without a label repeats the label of the row before, which RowState keeps.
    default: return previous;
  }
}

const char* text_tool_kind(int type, int machine) {
  switch (type) {
    case OP_2D: return machine == kWireEdm ? "проволка" : "фреза";
    case OP_3D: case OP_5D: return "фреза";
    case OP_CYCL: return "сверло";
    case OP_LATH: return "резец";
    case OP_4D: return "проволка";
    case OP_PUNCH: return "пуансон";
    case OP_PROC: case OP_STOP: case OP_CALL: case OP_CMD: case OP_CALL_CYCL: case OP_ROT: case OP_ORG: case OP_INC:
    case OP_MACRO:
      return "";
    default: return " ";
  }
}

const char* table_tool_kind(int type, int machine) {
  switch (type) {
    case OP_2D: case OP_3D: case OP_5D: return machine == kWireEdm ? "проволка" : "фреза";
    case OP_CYCL: return "сверло";
    case OP_CALL: return machine == kMilling ? "фреза" : "инструмент";
    case OP_CALL_CYCL: return machine == kMilling ? "сверло" : "инструмент";
    case OP_LATH: return "резец";
    case OP_4D: return "проволка";
    case OP_PUNCH: return "пуансон";
    default: return "инструмент";
  }
}

// For these types op.number is the toolpath number itself. OP_4D is left out: its row shows the
// number, but no toolpath is read for it.
bool reads_by_number(int type) {
  return type == OP_2D || type == OP_3D || type == OP_CYCL || type == OP_LATH || type == OP_5D || type == OP_PUNCH;
}

// Operations the tool table passes over.
bool has_no_tool(int type) {
  return type == OP_PROC || type == OP_STOP || type == OP_CMD || type == OP_ROT || type == OP_ORG || type == 19 ||
         type == OP_INC;
}

bool carries_block(int type) { return type != OP_CMD && type != OP_INC; }

int tool_of(const ProgOperation& op) { return CardInt(op.params[kToolNumber]); }

// The toolpath of a tool-table operation.
void read_table_toolpath(const ProgOperation& op, CardToolpath* t) {
  if (reads_by_number(op.type)) ReadCardToolpath(op.number, t);
  else if (op.type == OP_CALL || op.type == OP_CALL_CYCL) ReadCardToolpath(SubroutineToolpath(op), t);
}

struct Geometry {
  double v[5];
};

Geometry geometry_of(const CardToolpath& t) { return Geometry{{t.d, t.r, t.l, t.k, t.dt}}; }

// Two geometries count as equal when all five values agree within 0.01: D 10 and 10.005 match, 10
// and 10.02 do not. One match in the list is enough for false, and an empty list gives true.
bool differs_from_all(const Geometry& g, const std::vector<Geometry>& known) {
  for (const Geometry& k : known) {
    bool differs = false;
    for (int i = 0; i < 5; ++i) differs = differs || std::fabs(g.v[i] - k.v[i]) > 0.01;
    if (!differs) return false;
  }
  return true;
}

// The same fields change meaning with the machine: d and l print as the angles A1 and A2 for
// turning, while for punching dt selects the shape and l becomes R or is not shown.
std::string table_parameters(const CardToolpath& t, int machine) {
  switch (machine) {
    case kMilling:
      return t.k > 0.01 ? Cp("| Dt=%lg K=%lg L=%lg D=%lg R=%lg ", t.dt, t.k, t.l, t.d, t.r)
                        : Cp("| D=%lg R=%lg L=%lg ", t.d, t.r, t.l);
    case kTurning: return Cp("| A1=%lg A2=%lg R=%lg ", t.d, t.l, t.r);
    case kWireEdm: return Cp("| D=%lg  ", t.d);
    case kPunching:
      if (t.dt == 6.0) return Cp("| Прямоугольный  (%lg*%lg) R=%lg Угол=%lg ", t.d, t.r, t.l, t.k);
      if (t.dt == 5.0) return Cp("| Цилиндрический  D=%lg ", t.d);
      if (t.dt == 7.0) return Cp("| Фасонный  D=%lg ", t.d);
      return "";
    default: return Cp("| %14.14s", " ");
  }
}

// One row per tool number and distinct tool geometry, by rising tool
// number.
void tool_table(CardToolpath* t, std::string* out) {
  const std::vector<ProgOperation>& ops = program().operations;
  const int machine = settings().machine_kind;
  const std::string sep = std::string(58, '-') + "\n";
  *out += sep;
  *out += Cp("| N инс. |    Тип     |       \tПараметры        \n");
  *out += Cp("|        |            |       \t                 \n");
  *out += sep;
  // Both marks start equal, so a program without enabled operations skips the loop and prints just
  // the heading.
  int t_max = -10000;
  for (const ProgOperation& op : ops)
    if (op.flag == 1 && carries_block(op.type)) t_max = std::max(t_max, tool_of(op));
  int last = -10000;
  for (int pass = 0; last != t_max && pass <= 1000; ++pass) {
    const ProgOperation* found = nullptr;
    // Picks the smallest tool number above last; the strict comparison keeps the first operation
    // on a tie. Tools 5, 2, 5 are visited as 2 and then 5, starting from the first 5.
    for (const ProgOperation& op : ops)
      if (op.flag == 1 && !has_no_tool(op.type) && tool_of(op) > last && (!found || tool_of(op) < tool_of(*found)))
        found = &op;
    // t_max also counts types the table passes over, such as PROC and STOP. If one of them holds
    // the highest number, no operation is left to find and the search must end here.
    if (!found) {
      last = t_max + 1;
      break;
    }
    last = tool_of(*found);
    std::vector<Geometry> known;
    for (const ProgOperation* op = found; op;) {
      LoadOperationParams(*op);
      read_table_toolpath(*op, t);
      *out += Cp("|   %3d  ", last) + Cp("|%10.10s  ", plat::utf8_to_cp1251(table_tool_kind(op->type, machine)).c_str()) +
              table_parameters(*t, machine) + "\n" + sep;
      known.push_back(geometry_of(*t));
      // The next operation of this tool with a geometry not listed yet.
      const ProgOperation* next = nullptr;
      // Searching on from op is enough: the operations already passed matched a known geometry,
      // and that list only grows. With D 10, 10 and 12 under one tool, the second is skipped and
      // the third gets a row.
      for (const ProgOperation* o = op + 1; o < ops.data() + ops.size() && !next; ++o) {
        if (o->flag != 1 || has_no_tool(o->type) || tool_of(*o) != last) continue;
        LoadOperationParams(*o);
        read_table_toolpath(*o, t);
        if (differs_from_all(geometry_of(*t), known)) next = o;
      }
      // The search has overwritten t and the loaded values, so the top of the loop loads the
      // chosen operation again.
      op = next;
    }
  }
  *out += "  \n  \n";
}

// The two lines of the columns a row is building; each column ends at
// its fixed place.
struct RowLines {
  std::string one, two;
  // The width of the three opening columns, 4 + 5 + 6 characters, which operation_row writes
  // straight into both lines before the first call of column.
  size_t end = 15;
  void column(const std::string& a, const std::string& b, size_t width) {
    end += width;
    // Pads with 12 blanks and cuts at the column's end, so short text is filled up and long text
    // cannot push later columns aside. A first column of width 17 ends at 32.
    one = (one + a + std::string(12, ' ')).substr(0, end);
    two = (two + b + std::string(12, ' ')).substr(0, end);
  }
};

bool blank_tool(int t) { return t == 4 || t == 5 || t == 7 || t == 17 || t == 18 || t == 20 || t == 23; }
// The same set as blank_tool without 4, so such a row leaves the tool column empty but still
// prints its heights and feeds.
bool blank_values(int t) { return t == 5 || t == 7 || t == 17 || t == 18 || t == 20 || t == 23; }

// What one row of the text card carries over from the row before.
struct RowState {
  int count = 0, np = 0;
  const char* type = "";
  CardToolpath tool;
};

void operation_row(const ProgOperation& op, const Switches& sw, RowState* st, std::string* out) {
  const TechnologySettings& s = settings();
  const ParamBlock& v = operation_values();
  const int machine = s.machine_kind, type = op.type;
  // Counts printed rows, not places in the program, because the caller skips disabled operations.
  ++st->count;
  st->type = text_type(type, st->type);
  // Converted before formatting, since %10.10s counts bytes and would cut a two-byte UTF-8 letter
  // in half.
  const std::string kind = plat::utf8_to_cp1251(text_tool_kind(type, machine));
  if (reads_by_number(type) || type == OP_4D) st->np = op.number;
  else if (type == OP_PROC || type == OP_CALL) st->np = SubroutineToolpath(op);
  else if (type == OP_CALL_CYCL) st->np = CallProcIndex(op);
  CardToolpath& t = st->tool;
  // Cleared for each row so that neither value leaks from the row before; -100 marks an unknown
  // allowance and prints as a dash. The geometry is deliberately not reset here.
  t.allowance = -100, t.time = 0;
  if (reads_by_number(type)) ReadCardToolpath(op.number, &t);
  else if (type == OP_PROC || type == OP_CALL) ReadCardToolpath(SubroutineToolpath(op), &t);
  RowLines r;
  r.one = Cp("|%3d", st->count) + Cp("|%4d", st->np) + Cp("|%5.5s", st->type);
  const int cycle = CardInt(v[kCycleCode]);
  // A positive cycle code of an OP_CYCL row is printed with two digits, 7 as 07. Both forms are
  // six characters wide, which keeps the columns in line.
  r.two = std::string("|   ") + "|    " + (type == OP_CYCL && cycle > 0 ? Cp("|  %2.2d ", cycle) : "|     ");
  if (sw.on(7)) {
    if (blank_tool(type)) {
      r.column(Cp("| %14.14s", " "), Cp("| %14.14s", " "), 17);
    } else {
      const std::string one = Cp("| %2d -%10.10s ", CardInt(v[kToolNumber]), kind.c_str());
      // Machines not handled below, punching among them, repeat the first line.
      std::string two = one;
      if (machine == kMilling) two = Cp("| %4.4g %4.4g %3.3g ", t.d, t.r, t.l);
      else if (machine == kTurning) two = Cp("| %4.4g %4.4g %3.3g ", t.d, t.l, t.r);
      else if (machine == kWireEdm) two = Cp("|    %4.4g       ", t.d);
      r.column(one, two, 17);
    }
  }
  const std::string blank7 = Cp("| %7.7s", " "), blank6 = Cp("| %6.6s", " ");
  const bool blank = blank_values(type);
  if (sw.on(9))
    r.column(blank ? blank7 : Cp("|  %5.5g ", s.height_safe),
             blank ? blank7 : (type == 1 || type == 3 ? Cp("|  %5.5g ", s.height_work) : "|        "), 9);
  if (sw.on(10))
    r.column(blank ? blank7 : (s.feed_safe > 0 ? Cp("|  %5.5g ", s.feed_safe) : "|  RAPID "),
             blank ? blank7 : Cp("|  %5.5g ", s.feed_work), 9);
  if (sw.on(11)) r.column(blank ? blank6 : Cp("| %5.5g ", s.spindle_speed), blank ? blank6 : "|       ", 8);
  if (sw.on(14))
    r.column(blank ? blank6 : Cp("|   %3.3s ", s.coolant_mode == 0 ? "OFF" : "ON"), blank ? blank6 : "|       ", 8);
  if (sw.on(8)) r.column(t.allowance > -100 ? Cp("|   %3.3g  ", t.allowance) : "|     -    ", "|        ", 9);
  if (sw.on(12)) r.column(t.time > 0.001 ? Cp("|  %5.5g ", t.time) : "|    -   ", "|         ", 10);
  // The comment goes last and bypasses column(), so its length is not cut.
  if (sw.on(13)) {
    r.one += "|" + op.name + " ";
    r.two += "| ";
  }
  *out += r.one + "\n" + r.two + "\n" + std::string(98, '-') + "\n";
}

// The switches are tested in the same order as in operation_row: 7, 9, 10, 11, 14, 8, 12, 13. A
// column moved or added in one function has to change in the other too, or titles and values no
// longer line up.
void column_titles(const Switches& sw, int machine, std::string* out) {
  std::string one = Cp("| N | NP | Тип "), two = "|   |    |     ";
  if (sw.on(7)) {
    one += Cp("|   Инструмент   ");
    if (machine == kMilling) two += Cp("|( N,Тип,D,R,L ) ");
    else if (machine == kTurning) two += Cp("|(N,Тип,A1,A2,R) ");
  }
  if (sw.on(9)) one += Cp("| Н(без.,"), two += Cp("|  раб.) ");
  if (sw.on(10)) one += Cp("| F(без.,"), two += Cp("|  раб.) ");
  if (sw.on(11)) one += Cp("| Шпинд."), two += "|       ";
  if (sw.on(14)) one += Cp("| Охлаж."), two += "|       ";
  if (sw.on(8)) one += Cp("| Припуск"), two += "|        ";
  if (sw.on(12)) one += Cp("|  Время  "), two += "|         ";
  if (sw.on(13)) one += Cp("| Комментарий "), two += "| ";
  const std::string sep = std::string(98, '-') + "\n";
  *out += sep + one + "\n" + two + "\n" + sep;
}

}  // namespace

int WriteTextCard(const char* program_path, const char* nc_name, const char* post_name) {
  CardSettingsGuard guard;
  // A reference, not a copy: later reads see whatever is loaded for the current operation.
  const TechnologySettings& s = settings();
  Switches sw;
  // The settings count from 0 and the card from 1, so card_switches[6] becomes switch 7.
  for (int k = 0; k < 14; ++k) sw.s[k + 1] = s.card_switches[k];
  CardNames names;
  // Switch 1 turns the whole card on. Without it, with a null path or with an extension other than
  // .P and a positive number, nothing is written.
  if (!sw.on(1) || !program_path || !CardFileNames(program_path, &names)) return 0;
  // A wire EDM program has no heights, feeds, spindle or coolant to show;
  // the settings keep their switches for the next machine.
  if (s.machine_kind == kWireEdm) sw.s[9] = sw.s[10] = sw.s[11] = sw.s[14] = 0;
  // Null names become empty text, because building a std::string from a null pointer is undefined.
  const std::string nc = nc_name ? nc_name : "", post = post_name ? post_name : "";
  std::string card;
  card += Cp(" Program        %s ", nc.c_str()) + " \n";
  card += Cp(" Comment        %s ", program().title.c_str()) + " \n";
  card += Cp(" Machine        %s", s.machine_name.c_str()) + " \n";
  card += Cp(" System         %s", s.system_name.c_str()) + " \n";
  card += Cp(" Draw           %s", s.drawing_name.c_str()) + " \n";
  card += Cp(" Postprocessor  %s", post.c_str()) + " \n";
  card += Cp(" User           %s\n", s.user_name.c_str()) + " \n";
  // The header is put together before the first LoadOperationParams call, so it shows the settings
  // as they stood on entry.
  card += Cp(" Start point    %lg %lg %lg \n", s.program_point_1[0], s.program_point_1[1], s.program_point_1[2]) + " \n";
  // Lives across all rows, since the row number, type label, NP and tool geometry continue from
  // one row to the next.
  RowState st;
  // The table fills the same CardToolpath the rows use, so the first row starts from the last
  // geometry read here.
  if (sw.on(4)) tool_table(&st.tool, &card);
  column_titles(sw, s.machine_kind, &card);
  for (const ProgOperation& op : program().operations) {
    if (op.flag != 1) continue;
    LoadOperationParams(op);
    operation_row(op, sw, &st, &card);
  }
  // Returns 1 only when the file was actually written; the text is built completely in memory
  // first.
  return WriteCardFile(names.text, card) ? 1 : 0;
}

}  // namespace uvpost
