// The HTML technology card and its sketch page. Texts of the program are
// escaped, and every table the card opens is closed.
#include <cmath>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tech_card_values.h"
#include "uvpost/make_program.h"
#include "uvpost/tech_card.h"
#include "uvpost/technology_settings.h"

namespace uvpost {
namespace {

// Builds the HTML card as one Windows-1251 string and writes it together with a small page that
// shows the drawing. The header comes first, then two passes over the program's operations: one
// lists the tools, the other gives a row per enabled operation. Both passes load operations into
// the shared technology settings, which a guard puts back at the end. They also share one
// CardToolpath, so an operation without a toolpath of its own shows the tool values read last.
const char* kToolMark = "<!-- ИнструментBegin -->";

// Works byte by byte, which suits Windows-1251, where a character is one byte. The ampersand is
// replaced in the same single pass as the rest, so the ampersands of inserted entities are not
// escaped again. Both quotes are covered because the card puts escaped names inside quoted
// attributes. The three characters A<B become six, the middle one turning into a four-character
// entity.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&#39;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cp(const char* utf8) { return plat::utf8_to_cp1251(utf8); }

// An unlisted type keeps the label of the operation before it. The results are string literals or
// the caller's own pointer, so nothing has to be freed.
const char* html_type(int type, const char* previous) {
  switch (type) {
    case OP_2D: return "2D";
    case OP_3D: return "3D";
    case OP_CYCL: return "CYCL";
    case OP_PROC: return "PROC";
    case OP_STOP: return "STOP";
    case OP_CALL: case OP_CALL_CYCL: return "CALL";
    case OP_CMD: return "CMD";
    case OP_LATH: return "LATH";
    case OP_5D: return "5D";
    default: return previous;
  }
}

// An empty result differs from the default case: a stop, call, command or procedure clears the
// kind, while an unlisted type keeps the previous one. After a drilling cycle and then a call, an
// unlisted type therefore shows no kind either.
const char* html_tool_kind(int type, const char* previous) {
  switch (type) {
    case OP_2D: case OP_3D: case OP_5D: return "фреза";
    case OP_CYCL: return "сверло";
    case OP_LATH: return "резец";
    case OP_PROC: case OP_STOP: case OP_CALL: case OP_CMD: case OP_CALL_CYCL: return "";
    default: return previous;
  }
}

// For these types op.number is the number of a toolpath that can be read. For the others both
// tables skip the read, and the values in CardToolpath stay those of an earlier operation.
bool reads_own_toolpath(int type) {
  return type == OP_2D || type == OP_3D || type == OP_CYCL || type == OP_LATH || type == OP_5D;
}

// A header line: its title, the value (escaped) and the line's end.
std::string item(const char* title, const char* colour, const std::string& value, const char* end = "</font><br>") {
  // Only the title is converted from UTF-8, so the value must already be in Windows-1251. The
  // title and the end go out unescaped and may carry tags.
  return cp(title) + "<font color='" + colour + "'>&nbsp&nbsp" + escaped(value) + end;
}

void header(const CardNames& names, const std::string& nc, const std::string& post, std::string* out) {
  const TechnologySettings& s = settings();
  *out += "<body title='this_technology_card_maded_by_Zorva3D'></body>\n";
  *out += "<meta http-equiv=Content-Type content=text/html; charset=windows-1251>";
  *out += item("\nПрограмма", "#0000FF", nc);
  *out += item("\nИсходная геометрия", "#0000FF", names.source);
  *out += item("\nНомер чертежа", "GREEN", "", "</font>");
  *out += "\n<A HREF='" + escaped(names.sketch) + "'>" + cp("ПРОСМОТРЕТЬ ЭСКИЗ") + "</A><br>";
  *out += item("\nКомментарий", "#0000FF", program().title);
  *out += item("\nСтанок", "#0000FF", s.machine_name);
  *out += item("\nСистема управления", "#0000FF", s.system_name);
  *out += item("\nПостпроцессор", "#0000FF", post);
  *out += item("\nТехнолог", "#0000FF", s.user_name);
  *out += cp("\nСтартовая точка <font color='RED'>&nbsp&nbsp") +
          Cp("%lg %lg %lg ", s.program_point_1[0], s.program_point_1[1], s.program_point_1[2]) + "</font><br><br>\n\n";
}

// One row per tool geometry not listed before.
void tool_table(CardToolpath* t, std::string* out) {
  // The mark holds Cyrillic letters, so it is converted once here. It opens each line of the tool
  // table and, being an HTML comment, does not show in a browser.
  const std::string m = cp(kToolMark);
  *out += m + "<font color='BLUE'>&nbsp&nbsp " + cp("Инструмент") + " </font><br>\n";
  *out += m + "<table align='center' width='800' height='650' cellspacing='0'cellpadding='0' border='1' frame='box' "
              "rules='all'>\n";
  *out += m + "<table cellspacing='0' cellpadding='0' border='1' frame='box' rules='all'>\n";
  *out += m + "<tr>\n";
  *out += m + "<td align ='center' width='30'>" + cp("№") + "</td>\n";
  *out += m + "<td align ='center' width='60'>" + cp("Тип") + "</td>\n";
  for (const char* title : {"Диаметр", "Радиус", "Длина", "Угол"})
    *out += m + "<td align ='center' width='80'>" + cp(title) + "</td>\n";
  *out += m + "</tr>\n";
  struct Entry {
    double d, r, l, k;
  };
  // The seed entry makes known.size() 1 before the first tool, so the first printed row has number
  // 1. Its four values of -1 are not meant to match a real tool.
  std::vector<Entry> known{{-1, -1, -1, -1}};
  const char* kind = "";
  for (const ProgOperation& op : program().operations) {
    // Procedures, stops and commands bring no tool. Calls stay in the loop and are compared with
    // the tool values left by the last toolpath read.
    if (op.flag != 1 || op.type == OP_PROC || op.type == OP_STOP || op.type == OP_CMD) continue;
    LoadOperationParams(op);
    kind = html_tool_kind(op.type, kind);
    t->allowance = -1;
    if (reads_own_toolpath(op.type)) ReadCardToolpath(op.number, t);
    const Entry e{t->d, t->r, t->l, t->k};
    bool listed = false;
    // The comparison is exact: tools with radius 5 and 5.001 get separate rows, although both
    // print as 5.
    for (const Entry& k : known) listed = listed || (k.d == e.d && k.r == e.r && k.l == e.l && k.k == e.k);
    if (!listed) {
      *out += m + "<tr>\n";
      *out += m + Cp("<td align ='center' width='30'>%d</td>\n", static_cast<int>(known.size()));
      *out += m + "<td align ='center' width='60'>" + cp(kind) + "</td>\n";
      // Three significant digits are printed: 12.345 gives 12.3, and 1234 gives 1.23e+03.
      for (double v : {e.d, e.r, e.l, e.k}) *out += m + Cp("<td align ='center' width='80'>%3.3g</td>\n", v);
      *out += m + "</tr>\n";
    }
    known.push_back(e);
  }
  *out += m + "</table>\n" + m + "</table>\n" + m + "<br><br>\n";
}

void operation_table(CardToolpath* t, std::string* out) {
  *out += "<table align='center' width='800' height='650' cellspacing='1'cellpadding='1' border='1' frame='box' "
          "rules='all'>\n";
  *out += "<table cellspacing='2' cellpadding='2' border='3' frame='box' rules='all'>\n<tr>\n";
  // The eleven titles stand in the order of the eleven cells written per operation below; a column
  // added here needs its cell at the same place in the row.
  const struct {
    int width;
    const char* title;
  } titles[] = {{30, "№"},
                {30, "NP"},
                {100, "Тип"},
                {210, "Инструмент<br> N,Тип,D,R,L,A"},
                {100, "Высоты<br>Безопасная/Рабочая"},
                {100, "Подачи<br>Безопасная/Рабочая"},
                {80, "Шпиндель"},
                {80, "Охлаждение"},
                {40, "Припуск"},
                {80, "Машинное время"},
                {200, "Комментарий"}};
  for (const auto& c : titles) *out += Cp("<td align ='center' width='%d'>", c.width) + cp(c.title) + "</td>\n";
  *out += "</tr>\n";
  // This is a reference, not a copy, so after each LoadOperationParams it shows the values of the
  // operation just loaded.
  const TechnologySettings& s = settings();
  const char* type = "";
  const char* kind = "";
  int row = 0, np = 0;
  for (const ProgOperation& op : program().operations) {
    if (op.flag != 1) continue;
    // Must come before the cells are written, because the heights, feeds, spindle speed and
    // coolant below are read through s.
    LoadOperationParams(op);
    type = html_type(op.type, type);
    kind = html_tool_kind(op.type, kind);
    // Other types leave np alone: a stop after toolpath 7 prints 7 again, and before the first
    // toolpath, procedure or call the column shows 0.
    if (reads_own_toolpath(op.type)) np = op.number;
    else if (op.type == OP_PROC || op.type == OP_CALL || op.type == OP_CALL_CYCL) np = CallProcIndex(op);
    // Tool values and time may carry over from the row above, but the allowance is reset, so a row
    // whose toolpath is not read prints -1 instead of an earlier allowance.
    t->allowance = -1;
    if (reads_own_toolpath(op.type)) ReadCardToolpath(op.number, t);
    // A work height under -1000 is treated as not given and printed as 0: -1500 gives 0, while
    // -1000 itself is still printed as a height.
    const double work = s.height_work < -1000 ? 0 : s.height_work;
    *out += "<tr>\n";
    *out += Cp("<td align ='center' td width='30'>%d</td>\n", ++row);
    *out += Cp("<td align ='center' td width='30'>%d</td>\n", np);
    *out += Cp("<td align ='center' td width='100'>%s</td>\n", type);
    *out += Cp("<td align ='center' td width='210'>%d-", t->tool) + cp(kind) +
            Cp("<br>%3.3g,%3.3g,%3.3g,%3.3g</td>\n", t->d, t->r, t->l, t->k);
    *out += Cp("<td align ='center' td width='100'>%3.3g<br>%3.3g</td>\n", s.height_safe, work);
    *out += Cp("<td align ='center' td width='100'>%3.3g<br>%3.3g</td>\n", s.feed_plunge, s.feed_work);
    *out += Cp("<td align ='center' td width='60'>%g</td>\n", s.spindle_speed);
    *out += "<td align ='center' td width='40'>" + cp(s.coolant_mode == 0 ? "ВЫКЛ." : "ВКЛ.") + "</td>\n";
    *out += Cp("<td align ='center' td width='40'>%g</td>\n", t->allowance);
    *out += Cp("<td align ='center' td width='80'>%g</td>\n", t->time);
    *out += "<td align ='center' td width='200'>" + escaped(op.name) + "</td>\n";
    *out += "</tr>\n";
  }
  *out += "</table>\n</table>\n";
}

}  // namespace

// Returns 0 with nothing written when the second card switch is off, the path is null or no file
// names can be made from it. Null names of the NC program or the postprocessor count as empty.
// Otherwise the result tells whether the card itself was written; the sketch page has no part in
// it.
int WriteHtmlCard(const char* program_path, const char* nc_name, const char* post_name) {
  // Takes its copies before any operation is loaded, and its destructor restores them on each
  // return path, the early one included.
  CardSettingsGuard guard;
  CardNames names;
  if (settings().card_switches[1] == 0 || !program_path || !CardFileNames(program_path, &names)) return 0;
  std::string card;
  // Runs while settings() still holds the composition's own values, before the tables load
  // operations over them.
  header(names, nc_name ? nc_name : "", post_name ? post_name : "", &card);
  // The second table starts with whatever the first one left here, not with the defaults of
  // CardToolpath.
  CardToolpath t;
  tool_table(&t, &card);
  operation_table(&t, &card);
  const std::string sketch =
      "<table align='center' cellspacing='4' cellpadding='4' border='5' frame='box' rules='all'><tr><td><img src='" +
      escaped(settings().drawing_name) + "' alt='' border='0'></td></tr></table><br><p align = 'center'><a href='" +
      escaped(names.html) + "'>" + cp("ВОЗВРАТ") + "</a>";
  WriteCardFile(names.sketch, sketch);
  return WriteCardFile(names.html, card) ? 1 : 0;
}

}  // namespace uvpost
