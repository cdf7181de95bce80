// The generated table postprocessor script. Its lines, blanks and comments
// are what the postprocessor engine and the people who read these scripts
// expect; the reader finds the values again by their keys.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "ptable/table_post_script.h"
#include "text_lines.h"
#include "utils/param_store.h"

namespace ptable {
namespace {

// Nothing inside the value is changed or escaped; the quotes are simply put around it. A value M5
// comes out as "M5", and an empty value still leaves a pair of quotes, so the setting's line keeps
// its shape.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Collects the whole script in one string. The write_ functions below append through it one after
// another, so the order of the calls is the order of the lines in the result. There is no way to
// go back and change what was appended. Text given to line() and part() is UTF-8 and is converted
// on the way in; copy() takes bytes that need no conversion.
class ScriptOut {
 public:
  // One line of the script (UTF-8 here, Windows-1251 in the file).
  void line(const std::string& utf8) {
    // Conversion happens in part() alone, so a whole line and a piece of a line go through the
    // same path. The line end is added afterwards as plain CR LF, which is the same in both
    // encodings.
    part(utf8);
    out_ += "\r\n";
  }
  // Text that the next line completes.
  void part(const std::string& utf8) { out_ += plat::utf8_to_cp1251(utf8); }
  // A blank line holds one space before its line end, it is not a zero-length line. If part() has
  // left a line open, this call ends that line with the space instead of adding a separate one.
  void blank() { line(" "); }
  // Each of the two texts is a complete line with its own key, value and comment. Any nonzero flag
  // picks the first one. When a key is renamed, both texts must be changed together, or the
  // setting would change its name with its value.
  void either(int flag, const char* set, const char* clear) { line(flag ? set : clear); }
  // A setting: its key with the blanks and "=" the script writes after it,
  // the value (a text in quotes, a number as it is), then the rest of the
  // line (a blank, or a comment; a number's is the script's empty one).
  void text(const char* key, const std::string& value, const char* rest = " ") {
    // No separator is added here, so the caller's key must already carry its "=" and blanks. With
    // the key "SOFF$ = ", the value M5 and the default rest, the line is SOFF$ = "M5" followed by
    // one blank.
    line(key + quoted(value) + rest);
  }
  void number(const char* key, int value, const char* rest = "     '  ") {
    // The value is written as a plain decimal without any range check. The default rest ends with
    // an apostrophe that opens a comment with no words in it: the key "pr_s_pol# = " with 3 gives
    // pr_s_pol# = 3, five blanks, the apostrophe and two more blanks.
    line(key + std::to_string(value) + rest);
  }
  // Every line of a library file, unchanged, each with the script's line end.
  void copy(const std::string& bytes) {
    // The bytes go straight into out_ and bypass utf8_to_cp1251, so a library must already be in
    // the script's encoding. Sending these lines through line() would convert them a second time
    // and spoil the Cyrillic letters. The last line gets a line end too, whether or not the
    // library had one there.
    for (std::string_view l : text_lines(bytes)) {
      out_ += l;
      out_ += "\r\n";
    }
  }
  // Moves the buffer out instead of copying it, so this has to be the last call on the object.
  // What out_ holds afterwards is not specified.
  std::string take() { return std::move(out_); }

 private:
  // Holds converted bytes, not UTF-8. Anything appended directly has to be in the script's
  // encoding already.
  std::string out_;
};

// Writes the head of the script and the arc settings. The shared library is optional: a null
// pointer leaves its lines out and changes nothing else in this part.
void write_main_parameters(ScriptOut& o, const TablePostSettings& s, const std::string* shared) {
  o.line("REM " + s.comment + "  ");
  o.blank();
  o.line("PTABLE# = TRUE#      ' Табличный постпроцессор ");
  // The place matters: the library's lines come after the PTABLE# setting and before the first of
  // the settings generated from s, so the engine meets them in that order.
  if (shared) o.copy(*shared);
  o.blank();
  o.line("'------ Основные параметры постпроцессора ------------------------------------------ ");
  o.blank();
  // The real values go through script_real because a fixed six-decimal form could lose them:
  // 0.0000001 would be written as 0.000000. The length of the number is not padded, so the comment
  // after it moves with the number of digits.
  o.line("CONST RDISCR = " + script_real(s.rdiscr) + "           ' Дискретность перемещений (Цена импульса) ");
  o.blank();
  o.line("CONST RMAX = " + script_real(s.rmax) + "             ' Максимальный радиус дуги окружности ");
  o.blank();
  o.either(s.emul_q, "CONST emul_q# = TRUE#    ' Использовать разбиение дуг на квадранты ",
           "CONST emul_q# = FALSE#   ' Не использовать разбиение дуг на квадранты ");
  o.blank();
  o.either(s.pr_must_ij, "pr_mustIJ# = TRUE#    ' Обязательно в кадр обе проекции ",
           "pr_mustIJ# = FALSE#   ' Не обязательно в кадр обе проекции ");
  o.blank();
  // RFEED is written only when the flag is set, together with a blank line of its own. With the
  // two blank lines after the branches, the section ends in three blank lines when the flag is set
  // and in two when it is clear.
  if (s.emul_rapid) {
    o.line("CONST emul_rapid# = TRUE#    ' Использовать разбиение дуг на квадранты ");
    o.line("CONST RFEED = " + script_real(s.rfeed) + "            ' Максимальный радиус дуги окружности ");
    o.blank();
  } else {
    o.line("CONST emul_rapid# = FALSE#   ' Не использовать разбиение дуг на квадранты ");
  }
  o.blank();
  o.blank();
}

// Writes the block numbering settings. The numbering flag decides not just one value but which
// keys appear at all.
void write_general(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------ Общие параметры постпроцессора ------------------------------------------ ");
  o.blank();
  // With numbering off, s.nkadrform, s.nstart, s.nstep, s.nmaxnom and s.type_nom_proc are all
  // passed over: the format key gets a fixed text and the other four keys are not written here.
  // With numbering on, a start of 10 and a step of 5 give NSTART#  =  10 and NSTEP# =  5.
  if (s.numbering) {
    // The spacing around "=" differs from key to key, here and in the later sections. It is part
    // of the expected line, so it should not be evened out while editing.
    o.text("NKADRFORM$=", s.nkadrform, "       ' Формат номера кадра ");
    o.number("NSTART#  =  ", s.nstart, "         ' Номер первого кадра ");
    o.number("NSTEP# =  ", s.nstep, "         ' Номер первого кадра ");
    o.number("NMAXNOM# =  ", s.nmaxnom, "         ' Максимальный номер  кадра ");
    o.blank();
    o.line("'-------Нумерация кадров в подпрограмме------------------ ");
    o.blank();
    o.line("'-------type_nom_proc# = 1 - Как в УП- ");
    o.line("'-------type_nom_proc# = 2 - Начинать с номера подпрограммы- ");
    o.blank();
    o.number("type_nom_proc# = ", s.type_nom_proc);
  } else {
    o.line("NKADRFORM$=\"\"       ' Формат номера кадра ");
    o.blank();
  }
}

// Writes the settings of the start point. The flags do not hide one another: position, the two
// command texts and the remaining flags are written even when from_x0y0z0 is clear, so their
// values stay in the script.
void write_start_point(ScriptOut& o, const TablePostSettings& s) {
  o.either(s.from_x0y0z0, "from_x0y0z0#=TRUE#        'Исходная точка требуется ",
           "from_x0y0z0#=FALSE#        'Исходная точка  не требуется  ");
  o.blank();
  o.either(s.all_x0y0z0, "all_x0y0z0#=TRUE#        'Исходная точка требуется для всех инструментов ",
           "all_x0y0z0#=FALSE#        'Исходная точка  не требуется для всех инструментов ");
  o.line("'-------Расположение кадра выхода в исходную точку------------------ ");
  o.blank();
  o.line("'-------pr_x0_y0_z0# = 1 - До смены инструментов- ");
  o.line("'-------pr_x0_y0_z0# = 2 - После смены инструментов- ");
  o.blank();
  // The stored number is passed on unchecked; its meanings, 1 and 2, are those spelled out in the
  // two comment lines just written.
  o.number("pr_x0_y0_z0# = ", s.pr_x0_y0_z0);
  o.text("before_x0_y0_z0$ = ", s.before_x0_y0_z0, "  ' Команды перед координатой ИТ");
  o.text("after_x0_y0_z0$ = ", s.after_x0_y0_z0, "  ' Команды после координат ИТ");
  o.either(s.lcomp_x0y0z0, "lcomp_x0y0z0#=TRUE#        'Требуется коррекция в исходной точке ",
           "lcomp_x0y0z0#=FALSE#        'Не требуется коррекция в исходной точке  ");
  o.blank();
  o.either(s.only_x0y0z0, "only_x0y0z0#=TRUE#        'Выход в ИТ сначала только по оси Z ",
           "only_x0y0z0#=FALSE#        'Выход в ИТ сразу по всем осям  ");
  o.blank();
}

// Writes the subroutine formats first, then the settings for comments and tool parameters. The
// subroutine lines do not depend on any flag, while the later ones depend on pr_par_tools and
// pr_comments.
void write_subroutines_and_comments(ScriptOut& o, const TablePostSettings& s) {
  o.either(s.sub_begin, "const SUB_BEGIN#=TRUE#        'Распологать подпрограммы в начале ",
           "const SUB_BEGIN#=FALSE#        'Распологать подпрограммы в конце ");
  o.blank();
  o.text("str_procedure$ = ", s.str_procedure, "  ' Формат заголовка процедуры");
  o.text("str_procret$ = ", s.str_procret, "  ' Команды завершения процедуры");
  o.text("str_call$ = ", s.str_call, "  ' Формат вызова процедуры");
  o.text("str_proc_begin$ = ", s.str_proc_begin, "  ' Функция системы координат процедуры");
  o.text("str_proc_after$ = ", s.str_proc_after, "  ' Функция системы координат УП");
  o.text("str_prog_begin$ = ", s.str_prog_begin, "  ' Команды начала УП после описания процедур");
  // Both features need the comment symbols, so either flag is enough to write them. With
  // pr_par_tools clear and pr_comments set, beg_comments$ and end_comments$ are written, the c_
  // formats are left out, and pr_par_tools# is FALSE#.
  if (s.pr_par_tools || s.pr_comments) {
    o.line("'------Параметры определяющие комментарии внутри УП ");
    o.text("beg_comments$ = ", s.beg_comments, "  ' Символ начала комментария ");
    o.text("end_comments$= ", s.end_comments, "  ' Символ конца комментария ");
    o.blank();
  }
  // The six c_ formats and pr_list_tools# have a use only when tool parameters are put out. With
  // the flag clear their stored values do not reach the script; a single FALSE# line stands in for
  // the group.
  if (s.pr_par_tools) {
    o.line("'------Параметры инструментов ");
    o.text("c_diam$ = ", s.c_diam, "  ' Диаметр  ");
    o.text("c_rad$ = ", s.c_rad, "  ' Радиус (половина диаметра)  ");
    o.text("c_rf$ = ", s.c_rf, "  ' Радиус скругления  ");
    o.text("c_len$ = ", s.c_len, "  ' Длина  ");
    o.text("c_conus$ = ", s.c_conus, "  ' Конусность  ");
    o.text("c_dt$ = ", s.c_dt, "  ' Диаметр торца  ");
    o.line("pr_par_tools# = TRUE#      ' Задавать параметры");
    o.either(s.list_tools_at_start, "pr_list_tools# = TRUE# '  Параметры в начале УП",
             "pr_list_tools# = FALSE# '  Параметры перед сменой инструмента ");
  } else {
    o.line("pr_par_tools# = FALSE#      ' Не задавать параметры инструментов");
  }
  o.either(s.pr_comments, "pr_comments# = TRUE# '  Параметры в начале УП",
           "pr_comments#= FALSE# '  Параметры перед сменой инструмента ");
}

// Writes the format of moves, the units and the coordinate mode, then the way arcs are described.
// The arc mode also decides which movement library the script pulls in, so the MODER$ line and its
// #uses line must be kept in step.
void write_movements(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------Параметры определяющие перемещение ------------------------------------------ ");
  o.blank();
  o.text("FORMAT$ = ", s.format, "        ' Шаблона формата перемещения ");
  o.text("COORD_SYSTEM$ = ", s.coord_system, "  ' Тип координатной системы ");
  o.text("RADIUS_SYSTEM$ = ", s.radius_system, "  ' Тип координатной системы для радиус-вектора ");
  o.blank();
  o.either(s.units_impulses, "UNIT$ = \"IMP\"   '  Задание координат в импульсах ",
           "UNIT$ = \"MM\"    ' Задание координат в милиметрах ");
  o.blank();
  o.either(s.move_incremental, "MOVE$ = \"INCR\"   '  Инкрементальный режим ", "MOVE$ = \"ABS\"    ' Абсолютный режим ");
  o.blank();
  // Two arc modes below share this choice, so it is made once before the switch. With
  // move_incremental set, MOVE$ is "INCR" and move_incr.pss is used; with it clear, MOVE$ is "ABS"
  // and move_abs_incr.pss is used, as moves are then absolute but arc centres incremental. The
  // absolute and radius cases name their own library and do not look at this one.
  const char* incremental_library =
      s.move_incremental ? "#uses <lib/move_incr.pss> " : "#uses <lib/move_abs_incr.pss> ";
  // Each case writes one MODER$ line and one #uses line, and the H33 case one more setting. There
  // is no default: a value outside these four adds no lines, so a new mode needs its own case
  // here.
  switch (s.arc_mode) {
    case kArcAbsolute:
      o.line("MODER$ = \"ABS\"    ' Задание центра дуги в абсолюте");
      o.line("#uses <lib/move_abs.pss> ");
      break;
    case kArcIncremental:
      o.line("MODER$ = \"INCR\"   ' Задание центра дуги в инкременте");
      o.line(incremental_library);
      break;
    case kArcH33:
      o.line("MODER$ = \"INCR\"   ' Задание центра дуги по правилам стойки Н33");
      // MODER$ and the library are the same as in the incremental case. The pr_abs# setting is
      // what tells the two modes apart, so it must stay with this case and out of the other.
      o.line("pr_abs# = TRUE#      ' Задание центра дуги по правилам стойки Н33");
      o.line(incremental_library);
      break;
    case kArcRadius:
      o.line("MODER$ = \"R\"      ' Задание радиуса дуги ");
      o.line("#uses <lib/move_abs_rad.pss> ");
      break;
  }
  o.blank();
  o.either(s.pr_xiyj, "pr_XIYJ# = TRUE#     '  Последовательность кадра XIYJZK ",
           "pr_XIYJ# = FALSE#    '  Последовательность кадра XYXIJK");
  o.blank();
}

// Writes the G-function texts for planes and moves, followed by the conditions for putting them
// out. The numbered lists are comments in the script, while the flags and numbers after them are
// the settings.
void write_g_functions(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------G-функции плоскостей обработки------------------------------------------ ");
  o.blank();
  o.text("G_PLANEXY$ = ", s.g_planexy);
  o.blank();
  o.text("G_PLANEYZ$ = ", s.g_planeyz);
  o.blank();
  o.text("G_PLANEZX$ = ", s.g_planezx);
  o.blank();
  o.line("'------G-функции примитива------------------------------------------ ");
  o.blank();
  o.text("G_LOCATE$  = ", s.g_locate, "      'позиционирование ");
  o.blank();
  o.text("G_LINE$    = ", s.g_line, "      'линейное перемещение");
  o.blank();
  o.text("G_ARC_CLW$ = ", s.g_arc_clw, "      'перемещение по дуге ");
  // Carries on the comment of the line above. The text starts with blanks and an apostrophe, so it
  // has no key and adds no setting; the same is done for the other two-line comments in this
  // section.
  o.line("                         ' по часовой стрелке ");
  o.text("G_ARC_CCLW$ = ", s.g_arc_cclw, "     'перемещение по дуге ");
  o.line("                         'против часовой стрелки ");
  o.text("first_gfun$ = ", s.first_gfun, "     ' дополнительные функции выхода");
  o.line("                         ' в рабочую точку");
  o.text("first_gfun_m$= ", s.first_gfun_m, "     ' дополнительная команда для ");
  o.line("                         ' не первого инструмента");
  o.blank();
  o.line("'-Условия вывода G-функции плоскости обработки ------ ");
  o.blank();
  o.either(s.pr_plane[0], "pr_plane#[0] = TRUE#     'При изменении плоскости  выводить ",
           "pr_plane#[0] = FALSE#    'При изменении плоскости не выводить");
  o.either(s.pr_plane[1], "pr_plane#[1] = TRUE#     'При выходе на плоский контур  выводить",
           "pr_plane#[1] = FALSE#    'При выходе на плоский контур не выводить");
  o.blank();
  o.line("'-Условия вывода G-функции примитива------------------- ");
  o.blank();
  o.either(s.pr_prim[0], "pr_prim#[0] = TRUE#      'Выводить только при изменении примитива ",
           "pr_prim#[0] = FALSE#     'Выводить в каждом кадре перемещения ");
  o.either(s.pr_prim[1], "pr_prim#[1] = TRUE#      'Выводить только при вводе корректора на длину",
           "pr_prim#[1] = FALSE#     'Не выводить при вводе корректора на длину");
  o.either(s.pr_prim[2], "pr_prim#[2] = TRUE#      'Выводить при вводе корректора на длину ",
           "pr_prim#[2] = FALSE#     'Не выводить при выходе на плоский контур  ");
  o.blank();
  o.line("'----Условия вывода дополнительных G-функций выхода в рабочую точку------------------- ");
  o.blank();
  // The script's flag has the opposite sense to the field: first_tool_gfun set gives
  // cansel_first_gfun# = FALSE#, and clear gives TRUE#. Code that reads the script has to turn it
  // round again. The key's spelling is part of the script and must stay as it is.
  o.either(s.first_tool_gfun, "cansel_first_gfun# = FALSE# 'Выводить для первого инструмента ",
           "cansel_first_gfun# = TRUE#  'Не выводить для первого инструмента  ");
  o.blank();
  // This key is written with a blank in front of it, as are a few keys in the tool change and
  // cycle sections.
  o.either(s.only_first_gfun, " only_first_gfun# = TRUE#  ' Выводить только для первого инструмента  ",
           " only_first_gfun# = FALSE# 'Выводить для всех инструментов ");
  o.blank();
  o.line("'-------Условия вывода функции торможения------------------ ");
  o.line("'(дополнительно к излому траектории");
  o.line("'-------pr_condg9# = 1 - При выходе на рабочий контур  ");
  o.line("'-------pr_condg9# = 2 - В кадрах позционирования  ");
  o.line("'-------pr_condg9# = 3 - В кадрах позционирования (в плоскости) ");
  o.line("'-------pr_condg9# = 4 - Позиционирование или линейное перемещение ");
  o.line("'-------pr_condg9# = 5 - Позиционирование или превышение подачи ");
  o.blank();
  // One number selects one of the five conditions listed above it. It is a single choice, not a
  // sum of flags, and it is not checked against the list.
  o.number("pr_condg9# = ", s.pr_condg9);
  o.blank();
  o.text("gfun_g9$= ", s.gfun_g9, "     ' функция торможения ");
  o.text("gfun_g9fmax$= ", s.gfun_g9fmax, "     ' подача торможения ");
  o.blank();
}

// The four header or end-of-program texts and their kinds.
void write_four(ScriptOut& o, const char* text_key, const char* kind_key, const std::array<std::string, 4>& texts,
                const std::array<int, 4>& kinds) {
  // All four texts come first, each followed by a blank line, and the kinds come after them as a
  // block. The same index joins a text to its kind, so texts[2] belongs with kinds[2].
  for (int i = 0; i < 4; ++i) {
    // The third text's line has always been written without the blank
    // before its "=".
    const std::string eq = i == 2 ? "= " : " = ";
    // For the key str_header$ the first pass gives str_header$[0] = "..." and the third gives
    // str_header$[2]= "...", each with one blank at the end. All four lines are written even when
    // a text is empty.
    o.line(std::string(text_key) + "[" + std::to_string(i) + "]" + eq + quoted(texts[i]) + " ");
    o.blank();
  }
  // The kind lines start with a blank and have no blank lines between them. With pr_header# and a
  // first kind of 1, the line is a blank, then pr_header#[0] = 1, then five blanks and an empty
  // comment.
  for (int i = 0; i < 4; ++i)
    o.line(std::string(" ") + kind_key + "[" + std::to_string(i) + "] = " + std::to_string(kinds[i]) + "     '  ");
  o.blank();
}

// Writes the program header and the program end in the same form: an explanation for the script's
// reader, then four texts with four kinds through write_four. The two groups differ in their keys
// and in the arrays they take.
void write_program_start_and_end(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------Заголовок программы------------------------------------------ ");
  o.blank();
  o.line("'--str_header$[i]-содержание информации   ------------------------ ");
  o.line("'--pr_header#[i]- тип   информации   ------------------------ ");
  o.line("'--pr_header#[i]=1 используется содержание оператора PARTNO из APT программы ");
  o.line("'--При pr_header#[i]=1 в строке str_header$[i] описывается --------- ");
  o.line("'--шаблон только одного кадра. При использовании номера программы----");
  o.line("'--задаются символы %d. При использовании комментария---------------- ");
  o.line("'--задаются символы %s ------------------------ ");
  o.line("'--При pr_header#[i]=2 в строке str_header$[i] описывается --------- ");
  o.line("'--шаблон нескольких кадров постоянной информации ------------------");
  o.line("'--Для обоих случаев начало и конец кадра отмечаются символом /------");
  o.blank();
  write_four(o, "str_header$", "pr_header#", s.str_header, s.pr_header);
  o.line("'------Конец программы------------------------------------------ ");
  o.blank();
  o.line("'--str_end$[i]-содержание информации   ------------------------ ");
  o.line("'--pr_end#[i]- тип   информации   ------------------------ ");
  o.line("'--pr_end#[i]=1 используется содержание оператора PARTNO из APT программы ");
  o.line("'--При pr_end#[i]=2 в строке str_end$[i] описывается --------- ");
  o.line("'--шаблон нескольких кадров постоянной информации ------------------");
  o.blank();
  write_four(o, "str_end$", "pr_end#", s.str_end, s.pr_end);
  // The character is given by its decimal code, not by the character itself. A percent sign, for
  // example, is 37 and gives END_ASCII# = 37.
  o.number("END_ASCII# = ", s.end_ascii, "     ' Номер символа для завершения программы ");
  o.line("'--При END_ASCII# =0 специальный символ не выводится--------");
  o.blank();
  o.blank();
}

// Writes the spindle and coolant commands, each group followed by the way its commands are placed
// in blocks. Some placement values go out as stored, others are reduced to two choices on the way.
void write_technology_commands(ScriptOut& o, const TablePostSettings& s) {
  o.line("'-------Условия вывода оборотов шпинделя------------------ ");
  o.blank();
  o.line("'-------pr_s_pol# = 1 -отдельным кадром перед перемещением в рабочую точку- ");
  o.line("'-------pr_s_pol# = 2 -отдельным кадром после перемещения в рабочую точку- ");
  o.line("'-------pr_s_pol# = 3 - в одном кадре с перемещением в рабочую точку- ");
  o.blank();
  o.number("pr_s_pol# = ", s.pr_s_pol);
  o.blank();
  // Unlike most flags, this one is written as 1 or 0 and not as TRUE# or FALSE#. Any nonzero value
  // becomes 1.
  o.either(s.pr_skadr_tool, "pr_skadr_tool# = 1 'Совместить в одном кадре со сменой инструмента",
           "pr_skadr_tool# = 0 'Не совмещать в одном кадре со сменой инструмента");
  o.blank();
  o.line("'------Технологические команды включения и выключения шпинделя------------------------------------------ ");
  o.blank();
  o.text("SCLW$ = ", s.sclw, "      ' по часовой");
  o.blank();
  o.text("SCCLW$ = ", s.scclw, "     ' против часовой ");
  o.blank();
  o.text("SOFF$ = ", s.soff, "      ' выключения ");
  o.blank();
  o.line("'-------Условия вывода команд включения----------------- ");
  o.blank();
  o.line("'-------pr_skadr# = 1 -совместно с оборотами шпинделя--------- ");
  o.line("'-------pr_skadr# = 2 --отдельным кадром --------------------- ");
  o.blank();
  o.number("pr_skadr# = ", s.pr_skadr);
  o.blank();
  o.line("'-------Условия вывода команд выключения----------------- ");
  o.blank();
  o.line("'-------pr_soff# = 1 ---совместно с движением----------------- ");
  o.line("'-------pr_soff# = 2 -отдельным кадром------------------ ");
  o.blank();
  o.number("pr_soff# = ", s.pr_soff);
  o.blank();
  o.line("'------Технологические команды включения и выключения охлаждения------------------------------------------ ");
  o.blank();
  o.text("COOL_ON$ = ", s.cool_on, "      ' по часовой");
  o.blank();
  o.text("COOL_OFF$ = ", s.cool_off, "     ' против часовой ");
  o.blank();
  o.line("'-------Условия вывода команд охлаждения----------------- ");
  o.blank();
  // Exactly 2 selects a separate block. Every other value, 0 included, is written as 1, so the
  // script holds one of the two known choices whatever the field contains.
  o.either(s.pr_cool == 2, "pr_cool# = 2     ' Отдельным кадром--------------------------",
           "pr_cool# = 1     ' В текущем кадре -------------------------");
  o.blank();
  o.blank();
}

// Writes the commands of a tool change in pairs: a fixed text and a template for preparing the
// tool, then the same for loading it. The texts for the return, for after the change and for the
// next tool follow, and the flags that control the first change and the approach and retreat moves
// come last.
void write_tool_change(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------Команды смены инструмента------------------------------------------ ");
  o.blank();
  o.line("'--strtool_bef1$  - Условно-постоянная информация команды подготовки------------------------ ");
  o.text("strtool_bef1$ = ", s.strtool_bef1);
  o.line("'--strtool_form1$ - Шаблон команды подготовки------------------------ ");
  o.text("strtool_form1$ = ", s.strtool_form1);
  o.blank();
  o.line("'--strtool_bef2$  - Условно-постоянная информация команды загрузки---- ");
  o.text("strtool_bef2$ = ", s.strtool_bef2);
  o.line("'--strtool_form2$ - Шаблон команды загрузки------------------------ ");
  o.text("strtool_form2$ = ", s.strtool_form2);
  o.line("'--prtool_k# -признак типа начала кадра загрузки----");
  o.line("'--При prtool_k#=1 начинается с N  ------------------ ");
  o.line("'--При prtool_k#=2 начинается с двоеточия  ------------------ ");
  o.line("'--При prtool_k#=3 начинается с /N ---------------- ");
  o.number("prtool_k# = ", s.prtool_k);
  o.blank();
  o.line("'--str_return$ - Шаблон команды возврата------------------------ ");
  o.text("str_return$ = ", s.str_return);
  o.blank();
  o.line("'--strtool_aft_fsf$  - Условно-постоянная информация после смены первого инструмента---- ");
  o.text("strtool_aft_fsf$ = ", s.strtool_aft_fsf);
  o.blank();
  o.line("'--strtool_aft$  - Условно-постоянная информация после смены инструмента---- ");
  o.text("strtool_aft$ = ", s.strtool_aft);
  o.blank();
  o.line("'--strtool_nxt$  - Шаблон команды подготовки следующего инструмента---- ");
  o.text("strtool_nxt$ = ", s.strtool_nxt);
  o.blank();
  o.line("'--strtool_fst_end$  - Шаблон команды подготовки первого инструмента в конце программы ");
  o.text("strtool_fst_end$ = ", s.strtool_fst_end);
  o.blank();
  o.either(s.cancel_first_tool, "cancel_first_tool# = TRUE#  ' не делать смены для первого инструмента-",
           "cancel_first_tool# = FALSE# ' делать смену для первого инструмента");
  o.blank();
  o.either(s.pr_2fstmove, " pr_2fstmove# = TRUE# ' Выход в первую точку  делать сначала в плоскости ",
           " pr_2fstmove# = FALSE# ' Выход в первую точку  делать по трем координатам");
  o.blank();
  o.either(s.pr_3endmove, " pr_3endmove# = TRUE# ' Делать отход  в точку смены ",
           " pr_3endmove# = FALSE# ' Делать отход  в плоскость безопасности");
  o.blank();
  o.blank();
}

// Writes the radius compensation templates, the source of the corrector number and the placement
// in blocks. Turning compensation on has templates for right and left, and so does cancelling it.
void write_radius_compensation(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------Коррекция на радиус-------------------------- ");
  o.blank();
  o.line("'--ctor_form$- Шаблон правой коррекции----------- ");
  o.text("ctor_form$ = ", s.ctor_form);
  o.line("'--  - Шаблон левой коррекции----------- ");
  o.text("ctol_form$ = ", s.ctol_form);
  o.line("'--cfromr_form$  - Шаблон отмены правой коррекции----------- ");
  o.text("cfromr_form$ = ", s.cfromr_form);
  o.line("'--cfroml_form$  - Шаблон отмены левой коррекции----------- ");
  o.text("cfroml_form$ = ", s.cfroml_form);
  o.blank();
  o.line("'------Номер корректора на радиус-------------------------- ");
  o.blank();
  o.line("'--ctor_n# -признак номера коректора-");
  o.line("'--При ctor_n#=1 коректор из программы------------ ");
  o.line("'--При ctor_n#=2 номер инструмента плюс сдвиг номера cto_sdw# ");
  o.line("'--При ctor_n#=3 не использется номер корректора--- ");
  o.number("ctor_n# = ", s.ctor_n);
  o.blank();
  // A constant, with no field behind it. The value 3 has the meaning given in the list for
  // ctor_n#: no corrector number is used.
  o.line("cfrom_n# = 3     ' при отмене не используется номер корректора  ");
  o.blank();
  o.number("cto_sdw#  = ", s.cto_sdw);
  o.line("'------ Условия вывода коррекции на радиус-------------------------- ");
  o.blank();
  // The same reduction as for the coolant: 2 stays 2 and anything else becomes 1. The cancel line
  // below works in the same way from its own field, so the two may differ.
  o.either(s.ctor_k == 2, "ctor_k# = 2 ' отдельным кадром", "ctor_k# = 1 ' в текущем кадре-");
  o.either(s.cfromr_k == 2, "cfromr_k# = 2 ' отмена  отдельным кадром", "cfromr_k# = 1 ' отмена  в текущем кадре-");
  o.blank();
  o.line("'------Дополнительные условия для коррекции на радиус-------------------------- ");
  o.blank();
  o.either(s.pr_comp_vect, "pr_comp_vect# = TRUE#  ' требуется вывод допонительных проекций -",
           "pr_comp_vect# = FALSE#  ' не требуется вывод допонительных проекций -");
  // The extra fl_3638# setting goes with the TRUE# case only. Its value is fixed here and its
  // comment tells the script's reader to leave it alone, so it is not taken from the settings.
  if (s.flag_g36g38) {
    o.line("flag_G36G38# = TRUE#  'требуется обход углов G36 , G38 ");
    o.line("fl_3638# = FALSE#  ' не менять эту строку ");
  } else {
    o.line("flag_G36G38# = FALSE#  'не требуется обход углов G36 , G38 ");
  }
  o.blank();
}

// Writes length compensation in the same order as radius compensation: templates, corrector
// number, placement. Here lup_form$ is the negative correction and ldown_form$ the positive one,
// and one loff_form$ cancels both.
void write_length_compensation(ScriptOut& o, const TablePostSettings& s) {
  o.line("'------Коррекция на длину-------------------------- ");
  o.blank();
  o.line("'--lup_form$  - Шаблон отрицательной коррекции----------- ");
  o.text("lup_form$ = ", s.lup_form);
  o.line("'--ldown_form$  - Шаблон  положительной коррекции----------- ");
  o.text("ldown_form$ = ", s.ldown_form);
  o.line("'--loff_form$  - Шаблон отключения коррекции на длину----------- ");
  o.text("loff_form$ = ", s.loff_form);
  o.blank();
  o.line("'------Номер корректора на длину-------------------------- ");
  o.blank();
  o.line("'--lup_n# -признак номера коректора для ввода--");
  o.line("'--При lup_n#1 коректор из программы------------ ");
  o.line("'--При lup_n#2 номер инструмента  ");
  o.line("'--При lup_n#=3 не использется номер корректора--- ");
  o.number("lup_n# = ", s.lup_n);
  o.blank();
  // Fixed at 3 like cfrom_n#, so cancelling uses no corrector number whatever s.lup_n holds.
  o.line("loff_n# = 3 ' при отмене не используется номер корректора  ");
  o.blank();
  o.line("'------ Условия вывода коррекции на длину-------------------------- ");
  o.blank();
  o.either(s.lup_k == 2, "lup_k#= 2 '  отдельным кадром", "lup_k#= 1 '  в текущем кадре-");
  o.either(s.loff_k == 2, "loff_k# = 2 ' отмена  коррекции отдельным кадром",
           "loff_k# = 1 ' отмена  коррекции в текущем кадре-");
  if (s.pr_tool_comp) {
    o.line("pr_tool_comp# = 1 ' при смене инструмента всегда вводится");
    o.line("                  ' номер корректора,равный номеру инструмента");
  } else {
    o.part("pr_tool_comp# = 0 ");  // the blank line below completes it
  }
  // Does two different jobs. After the set branch it writes a blank line; after the other it ends
  // the open line, which becomes pr_tool_comp# = 0 with two blanks, and no separate blank line
  // follows. A call placed between the branch and this one would put its text on the same line as
  // the 0.
  o.blank();
}

// Writes the drilling cycle settings and is the last of the generated sections. It names the file
// that describes the cycle parameters before it gives the templates and flags.
void write_cycles(ScriptOut& o, const TablePostSettings& s) {
  o.line("'-----Сверлильные циклы-------------------------- ");
  o.blank();
  o.line("'-----Имя файла описания параметров цикла-------------------------- ");
  // The field holds the bare library name, since the folder and the extension are added here. A
  // name drill gives #uses <lib/drill.pss>.
  o.line("#uses <lib/" + s.cycle_library + ".pss> ");
  o.line("");
  o.line("'--cycl_adr$  - Шаблон адреса  цикла------- ");
  o.text("cycl_adr$ = ", s.cycl_adr);
  o.line("'--cycl_call$  - Дополнительная команда вызова цикла в точке - ");
  o.text("cycl_call$= ", s.cycl_call);
  o.line("'--cycl_end$  - Команда окончания цикла после всех точек- ");
  o.text("cycl_end$ = ", s.cycl_end);
  o.blank();
  if (s.nom_cycl_st) {
    o.line("nom_cycl_st# = TRUE#  ' использовать стандартный номер цикла для -");
    o.line("                      ' формирования адреса цикла ");
  } else {
    o.line("nom_cycl_st# = FALSE#  ' адреса цикла задается в файле параметров -");
  }
  o.line("'--Совмещение описания цикла в одном кадре с перемещением по Z-- ");
  o.blank();
  o.line("'--cycl_first_z# -признак необходимости совмещения--");
  o.line("'--При cycl_first_z#=1 совмещение требуется------------ ");
  o.line("'--При cycl_first_z#=0 совмещение не требуется------- ");
  o.number("cycl_first_z#= ", s.cycl_first_z);
  o.blank();
  o.line("'--cycl_fd# -выдача подачи -");
  o.line("'--При cycl_fd# =1 перед циклом-------- ");
  o.line("'--При cycl_fd# =2 после цикла ");
  o.line("'--При cycl_fd# =3 задается в параметрах- ");
  // The comment lines list three values, but the flag yields just two of them: 1 when set, 3 when
  // clear. Code that turns the script back into settings has to map these onto one flag.
  o.either(s.feed_before_cycle, "cycl_fd#= 1 ' ", "cycl_fd#= 3 ' -");
  o.blank();
  o.line("'--cycl_first_point# -признак необходимости повторения первой точки после параметров--");
  o.line("'--При cycl_first_point#=1 повторение требуется------------ ");
  o.line("'--При cycl_first_point#=0 повторение не требуется------- ");
  o.number("cycl_first_point#= ", s.cycl_first_point);
  o.blank();
  o.line("'--pr_cycl_end_z# -признак условий для вывода команды окончания цикла");
  o.line("'--При pr_cycl_end_z# =1 отдельным кадром------------ ");
  o.line("'--При pr_cycl_end_z# =2 совместить с отводом по Z------- ");
  o.number("pr_cycl_end_z# = ", s.pr_cycl_end_z);
  o.blank();
  o.either(s.cool_before_cycl, " cool_before_cycl# = TRUE# ' Ввод охлаждения обязательно перед циклом  ",
           " cool_before_cycl# = FALSE# ' Ввод охлаждения может быть после параметров цикла");
  o.blank();
  o.line("'--cyclp_adr_pol# -признак положения адреса цикла относительно параметров-");
  o.line("'--При cyclp_adr_pol#=1 адрес размещается перед параметрами--- ");
  o.line("'--При cyclp_adr_pol#=2 адрес размещается после параметров-- ");
  o.number("cyclp_adr_pol# = ", s.cyclp_adr_pol);
  o.blank();
  o.line("'--cycl_call_subr# -признак вызова цикла как подпрограммы:");
  o.line("'                   после параметров с номером цикла");
  o.either(s.cycl_call_subr, "cycl_call_subr# = TRUE# ' -", "cycl_call_subr# = FALSE# ' -");
  // Has no field behind it. This line closes the generated settings, and a template, when there is
  // one, starts right after it.
  o.line("END_PAR#=TRUE# ' -");
}

}  // namespace

// Six significant digits when they give the value back, else as many as
// it takes: 999999.9 must not come back as 1e+06, which the movements page
// then refuses as too large.
std::string script_real(double v) { return utils::format_table_real(v); }

// Builds the complete script in memory and returns its bytes, already in the script's encoding.
// The twelve sections are written in a fixed order, and each one is called whatever the settings
// say; choices are made inside them. The settings are only read. Both library pointers may be
// null.
std::string generate_script(const TablePostSettings& s, const std::string* shared, const std::string* templ) {
  ScriptOut o;
  write_main_parameters(o, s, shared);
  write_general(o, s);
  write_start_point(o, s);
  write_subroutines_and_comments(o, s);
  write_movements(o, s);
  write_g_functions(o, s);
  write_program_start_and_end(o, s);
  write_technology_commands(o, s);
  write_tool_change(o, s);
  write_radius_compensation(o, s);
  write_length_compensation(o, s);
  write_cycles(o, s);
  // The template is added only when the shared library is given too. With shared null and templ
  // set, the result is the same as with both null, so a caller who wants the template has to pass
  // both.
  if (shared && templ) o.copy(*templ);
  return o.take();
}

}  // namespace ptable
