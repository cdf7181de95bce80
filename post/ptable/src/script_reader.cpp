// Reading a generated script back into the settings. Each line is tried
// with every key of the table below, in its order; keys are found by plain
// substring search, so the comment lines (which name the keys after an
// apostrophe) change nothing.
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "ptable/table_post_script.h"
#include "text_lines.h"

namespace ptable {
namespace {

using S = TablePostSettings;

// Turns the text of a generated script back into settings with a table of keys, each pairing a
// search text with a rule for its value and a function that stores it. read_script_text() takes
// the comment from the first line, then gives each following line to apply() for the keys in turn,
// until a line that ends the parameters. classify_script() uses the same apply() with a single key
// to tell whether a script belongs to this editor. Settings whose key does not turn up keep the
// value they had, so reading lays a script over the current record instead of resetting it.
enum class Rule { Int, Flag, Real, Text };

// One entry of the table. The rule decides which of the three functions apply() calls, and that
// one must be set, as calling an empty std::function throws. The key is a bare pointer, so its
// text has to outlive the entry.
struct Key {
  const char* key;
  Rule rule;
  std::function<void(S&, int)> whole;           // Int and Flag
  std::function<void(S&, double)> real;         // Real
  std::function<void(S&, std::string)> text;    // Text
  int chars = 0;                                // Text: capacity
};

Key make(const char* k, Rule rule) {
  Key key;
  key.key = k;
  key.rule = rule;
  return key;
}
// Serves integers and flags alike: both end in an int, and only the way the value is found in the
// line differs.
Key custom_whole(const char* k, Rule rule, std::function<void(S&, int)> f) {
  Key key = make(k, rule);
  key.whole = std::move(f);
  return key;
}
Key custom_flag(const char* k, std::function<void(S&, int)> f) { return custom_whole(k, Rule::Flag, std::move(f)); }
// The default capacity is used by the short choice words, of which only the beginning is compared.
Key custom_text(const char* k, std::function<void(S&, std::string)> f, int chars = kMoveTextChars) {
  Key key = make(k, Rule::Text);
  key.text = std::move(f);
  key.chars = chars;
  return key;
}
Key whole(const char* k, int S::*m) { return custom_whole(k, Rule::Int, [m](S& s, int v) { s.*m = v; }); }
Key flag(const char* k, int S::*m) { return custom_flag(k, [m](S& s, int v) { s.*m = v; }); }
Key real(const char* k, double S::*m) {
  Key key = make(k, Rule::Real);
  key.real = [m](S& s, double v) { s.*m = v; };
  return key;
}
Key text(const char* k, std::string S::*m, int chars) {
  return custom_text(k, [m](S& s, std::string v) { s.*m = std::move(v); }, chars);
}
// The array length is deduced from the member, so one template covers the arrays of 2 and 3 flags.
// The index is fixed in the table and not checked.
template <size_t N>
Key flag_at(const char* k, std::array<int, N> S::*m, int i) {
  return custom_flag(k, [m, i](S& s, int v) { (s.*m)[i] = v; });
}
template <size_t N>
Key whole_at(const char* k, std::array<int, N> S::*m, int i) {
  return custom_whole(k, Rule::Int, [m, i](S& s, int v) { (s.*m)[i] = v; });
}
Key text_at(const char* k, std::array<std::string, 4> S::*m, int i) {
  return custom_text(k, [m, i](S& s, std::string v) { (s.*m)[i] = std::move(v); }, kPageTextChars);
}

// substr() clamps to the length, so a text shorter than the prefix simply compares unequal.
bool starts(std::string_view v, std::string_view prefix) { return v.substr(0, prefix.size()) == prefix; }

// The type sign at the end of a key is part of the search and keeps similar names apart:
// "strtool_aft$" is not found in a line with "strtool_aft_fsf$". A key added without its sign
// could match lines meant for another. Case counts as well. Two flags and numbers are translated
// instead of copied: cansel_first_gfun# is stored inverted, and cycl_fd# gives 0 for the value 3
// and 1 for any other.
const std::vector<Key>& keys() {
  static const std::vector<Key> table = [] {
    constexpr int kPage = kPageTextChars, kGeneral = kCommentChars, kMove = kMoveTextChars,
                  kCommand = kCommandTextChars;
    std::vector<Key> t = {
        flag("from_x0y0z0#", &S::from_x0y0z0),
        flag("all_x0y0z0#", &S::all_x0y0z0),
        whole("pr_x0_y0_z0#", &S::pr_x0_y0_z0),
        text("before_x0_y0_z0$", &S::before_x0_y0_z0, kGeneral),
        text("after_x0_y0_z0$", &S::after_x0_y0_z0, kGeneral),
        flag("lcomp_x0y0z0#", &S::lcomp_x0y0z0),
        flag("only_x0y0z0#", &S::only_x0y0z0),
        whole("type_nom_proc#", &S::type_nom_proc),
        flag("pr_par_tools#", &S::pr_par_tools),
        flag("pr_comments#", &S::pr_comments),
        flag("pr_list_tools#", &S::list_tools_at_start),
        text("beg_comments$", &S::beg_comments, kPage),
        text("end_comments$", &S::end_comments, kPage),
        text("c_diam$", &S::c_diam, kPage),
        text("c_rad$", &S::c_rad, kPage),
        text("c_rf$", &S::c_rf, kPage),
        text("c_len$", &S::c_len, kPage),
        text("c_conus$", &S::c_conus, kPage),
        text("c_dt$", &S::c_dt, kPage),
        real("RMAX", &S::rmax),
        real("RDISCR", &S::rdiscr),
        real("RFEED", &S::rfeed),
        text("FORMAT$", &S::format, kMove),
        flag("emul_q#", &S::emul_q),
        flag("pr_mustIJ#", &S::pr_must_ij),
        flag("emul_rapid#", &S::emul_rapid),
        text("COORD_SYSTEM$", &S::coord_system, kMove),
        text("RADIUS_SYSTEM$", &S::radius_system, kMove),
        custom_text("UNIT$",
                    [](S& s, std::string v) {
                      // Only the beginning is compared, so "MM" with more behind it still counts.
                      // An unknown word, or an empty one, leaves the setting as it was; the same
                      // holds for the two choices that follow.
                      if (starts(v, "MM")) s.units_impulses = 0;
                      else if (starts(v, "IMP")) s.units_impulses = 1;
                    }),
        custom_text("MOVE$",
                    [](S& s, std::string v) {
                      if (starts(v, "ABS")) s.move_incremental = 0;
                      else if (starts(v, "INCR")) s.move_incremental = 1;
                    }),
        custom_text("MODER$",
                    [](S& s, std::string v) {
                      // Covers three of the four arc modes. The fourth, kArcH33, comes from the
                      // flag pr_abs# below, and when a script has both lines the later one
                      // decides.
                      if (starts(v, "ABS")) s.arc_mode = kArcAbsolute;
                      else if (starts(v, "INCR")) s.arc_mode = kArcIncremental;
                      else if (starts(v, "R")) s.arc_mode = kArcRadius;
                    }),
        custom_flag("pr_abs#",
                    [](S& s, int v) {
                      // FALSE# is ignored on purpose of the rule: it says only that the mode is
                      // not kArcH33, and must not wipe out what MODER$ has set.
                      if (v) s.arc_mode = kArcH33;
                    }),
        flag("pr_XIYJ#", &S::pr_xiyj),
        custom_text("NKADRFORM$",
                    [](S& s, std::string v) {
                      // The script has no separate numbering switch in this table: an empty form
                      // means no numbering. The test must come before the next line, which moves
                      // the text away.
                      s.numbering = v.empty() ? 0 : 1;
                      s.nkadrform = std::move(v);
                    },
                    kGeneral),
        whole("NSTART#", &S::nstart),
        whole("NSTEP#", &S::nstep),
        whole("NMAXNOM#", &S::nmaxnom),
        flag("SUB_BEGIN#", &S::sub_begin),
        text("str_procedure$", &S::str_procedure, kGeneral),
        text("str_procret$", &S::str_procret, kGeneral),
        text("str_call$", &S::str_call, kGeneral),
        text("str_proc_begin$", &S::str_proc_begin, kGeneral),
        text("str_proc_after$", &S::str_proc_after, kGeneral),
        text("str_prog_begin$", &S::str_prog_begin, kGeneral),
        text("G_PLANEXY$", &S::g_planexy, kPage),
        text("G_PLANEYZ$", &S::g_planeyz, kPage),
        text("G_PLANEZX$", &S::g_planezx, kPage),
        text("G_LOCATE$", &S::g_locate, kPage),
        text("G_LINE$", &S::g_line, kPage),
        text("G_ARC_CLW$", &S::g_arc_clw, kPage),
        text("G_ARC_CCLW$", &S::g_arc_cclw, kPage),
        text("first_gfun$", &S::first_gfun, kPage),
        text("first_gfun_m$", &S::first_gfun_m, kPage),
        text("gfun_g9$", &S::gfun_g9, kPage),
        text("gfun_g9fmax$", &S::gfun_g9fmax, kPage),
        flag_at("pr_plane#[0]", &S::pr_plane, 0),
        flag_at("pr_plane#[1]", &S::pr_plane, 1),
        flag_at("pr_prim#[0]", &S::pr_prim, 0),
        flag_at("pr_prim#[1]", &S::pr_prim, 1),
        flag_at("pr_prim#[2]", &S::pr_prim, 2),
        custom_flag("cansel_first_gfun#", [](S& s, int v) { s.first_tool_gfun = v ? 0 : 1; }),
        flag("only_first_gfun#", &S::only_first_gfun),
        whole("pr_condg9#", &S::pr_condg9),
    };
    const char* digits[] = {"[0]", "[1]", "[2]", "[3]"};
    static std::vector<std::string> names;  // the keys' texts live as long as the table
    // Sixteen is exactly the number of names the four loops add. The keys hold c_str() pointers
    // into these strings, and a reallocation could move the short ones, which are stored inside
    // the string object, leaving the pointers dangling. Raise this number together with any name
    // added here.
    names.reserve(16);
    auto name = [](const std::string& n) { return names.emplace_back(n).c_str(); };
    // Array elements have their index in the key: i = 2 gives "str_header$[2]", which fills
    // str_header[2].
    for (int i = 0; i < 4; ++i) t.push_back(text_at(name(std::string("str_header$") + digits[i]), &S::str_header, i));
    for (int i = 0; i < 4; ++i) t.push_back(whole_at(name(std::string("pr_header#") + digits[i]), &S::pr_header, i));
    for (int i = 0; i < 4; ++i) t.push_back(text_at(name(std::string("str_end$") + digits[i]), &S::str_end, i));
    for (int i = 0; i < 4; ++i) t.push_back(whole_at(name(std::string("pr_end#") + digits[i]), &S::pr_end, i));
    // The blanks inside three of these keys belong to the search. " pr_2fstmove#" and "
    // cool_before_cycl#" need a blank before the name, and " pr_3endmove# " needs one on both
    // sides, so the script's spacing matters for them.
    const std::vector<Key> rest = {
        whole("END_ASCII#", &S::end_ascii),
        whole("pr_s_pol#", &S::pr_s_pol),
        whole("pr_skadr_tool#", &S::pr_skadr_tool),
        text("SCLW$", &S::sclw, kCommand),
        text("SCCLW$", &S::scclw, kCommand),
        text("SOFF$", &S::soff, kCommand),
        whole("pr_skadr#", &S::pr_skadr),
        whole("pr_soff#", &S::pr_soff),
        text("COOL_ON$", &S::cool_on, kCommand),
        text("COOL_OFF$", &S::cool_off, kCommand),
        whole("pr_cool#", &S::pr_cool),
        text("strtool_bef1$", &S::strtool_bef1, kPage),
        text("strtool_form1$", &S::strtool_form1, kPage),
        text("strtool_bef2$", &S::strtool_bef2, kPage),
        text("strtool_form2$", &S::strtool_form2, kPage),
        whole("prtool_k#", &S::prtool_k),
        text("str_return$", &S::str_return, kPage),
        text("strtool_aft_fsf$", &S::strtool_aft_fsf, kPage),
        text("strtool_aft$", &S::strtool_aft, kPage),
        text("strtool_nxt$", &S::strtool_nxt, kPage),
        text("strtool_fst_end$", &S::strtool_fst_end, kPage),
        flag("cancel_first_tool#", &S::cancel_first_tool),
        flag(" pr_2fstmove#", &S::pr_2fstmove),
        flag(" pr_3endmove# ", &S::pr_3endmove),
        text("ctor_form$", &S::ctor_form, kPage),
        text("ctol_form$", &S::ctol_form, kPage),
        text("cfromr_form$", &S::cfromr_form, kPage),
        text("cfroml_form$", &S::cfroml_form, kPage),
        whole("ctor_n#", &S::ctor_n),
        whole("cto_sdw#", &S::cto_sdw),
        whole("ctor_k#", &S::ctor_k),
        whole("cfromr_k#", &S::cfromr_k),
        flag("pr_comp_vect#", &S::pr_comp_vect),
        flag("flag_G36G38#", &S::flag_g36g38),
        text("lup_form$", &S::lup_form, kPage),
        text("ldown_form$", &S::ldown_form, kPage),
        text("loff_form$", &S::loff_form, kPage),
        whole("lup_n#", &S::lup_n),
        whole("lup_k#", &S::lup_k),
        whole("loff_k#", &S::loff_k),
        whole("pr_tool_comp#", &S::pr_tool_comp),
        // cycl_adr$ is handled with the cycle library (read_script_text).
        text("cycl_call$", &S::cycl_call, kPage),
        text("cycl_end$", &S::cycl_end, kPage),
        flag("nom_cycl_st#", &S::nom_cycl_st),
        whole("cycl_first_z#", &S::cycl_first_z),
        custom_whole("cycl_fd#", Rule::Int, [](S& s, int v) { s.feed_before_cycle = v == 3 ? 0 : 1; }),
        whole("cycl_first_point#", &S::cycl_first_point),
        whole("pr_cycl_end_z#", &S::pr_cycl_end_z),
        flag(" cool_before_cycl#", &S::cool_before_cycl),
        whole("cyclp_adr_pol#", &S::cyclp_adr_pol),
        flag("cycl_call_subr#", &S::cycl_call_subr),
    };
    // Appended behind the earlier keys, so the table's order stays the order in which a line is
    // tried.
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
  }();
  return table;
}

// Integer, flag and real keys: the key stands before the first apostrophe
// and the line assigns; the value follows the first "=".
const char* assigned_value(const std::string& line, const char* key) {
  // From "NSTART#=10 ' first" the result points at "10 ' first", and the number conversion later
  // stops at the blank. Since the first "=" is taken, a line is expected to hold one assignment.
  // The pointer leads into the line and is good only as long as that string is unchanged.
  const size_t at = line.find(key);
  if (at == std::string::npos) return nullptr;
  const size_t apostrophe = line.find('\'');
  if (apostrophe != std::string::npos && at > apostrophe) return nullptr;
  const size_t eq = line.find('=');
  return eq == std::string::npos ? nullptr : line.c_str() + eq + 1;
}

// Text keys: the key stands before the first double quote; the value lies
// between the first two.
bool quoted_value(const std::string& line, const char* key, std::string* value) {
  const size_t at = line.find(key);
  const size_t open = line.find('"');
  // A key found behind the opening quote is part of some value and does not count. The line
  // FORMAT$="X5.3" gives X5.3.
  if (at == std::string::npos || open == std::string::npos || at > open) return false;
  const size_t close = line.find('"', open + 1);
  // Without a closing quote the setting is left alone. Two quotes side by side, in contrast, are a
  // valid empty value and do overwrite it.
  if (close == std::string::npos) return false;
  *value = line.substr(open + 1, close - open - 1);
  return true;
}

// Applies one key to a line; true when it set a value.
bool apply(const Key& k, const std::string& line, S& s) {
  if (k.rule == Rule::Text) {
    std::string v;
    if (!quoted_value(line, k.key, &v)) return false;
    // Cut to the setting's capacity here, so a script edited by hand cannot bring in a longer text
    // than the editor's own fields accept.
    k.text(s, cut_to_chars(v, k.chars));
    return true;
  }
  const char* v = assigned_value(line, k.key);
  if (!v) return false;
  if (k.rule == Rule::Flag) {
    // The words are looked for in the whole line and FALSE# comes first, so a line with both sets
    // 0. With neither, as in "=1", the flag keeps its value and the key counts as not applied.
    if (line.find("FALSE#") != std::string::npos) k.whole(s, 0);
    else if (line.find("TRUE#") != std::string::npos) k.whole(s, 1);
    else return false;
    return true;
  }
  char* end = nullptr;
  // strtol() and strtod() set errno on a range error but do not clear it, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  if (k.rule == Rule::Int) {
    const long n = std::strtol(v, &end, 10);
    // Refuses a value without digits and one that does not fit an int, also where long is wider
    // than int. The narrower limits of the editor's pages are not applied: "NSTART#=300" is stored
    // as 300, though its page field allows at most 255.
    if (end == v || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
    k.whole(s, static_cast<int>(n));
  } else {
    const double d = std::strtod(v, &end);
    // The same refusal for reals: no number at all, or one out of double's range, leaves the
    // setting as it was.
    if (end == v || errno == ERANGE) return false;
    k.real(s, d);
  }
  return true;
}

// The move libraries that the movements choose; every other library a
// script uses is its drilling-cycle library, whatever its name.
bool is_move_library(const std::string& path) {
  // The comparison is exact, including case and the "lib/" in front, which used_library() leaves
  // on the path. A new move library has to be added here, or it would be taken for the cycle
  // library.
  for (const char* m : {"lib/move_abs.pss", "lib/move_incr.pss", "lib/move_abs_incr.pss", "lib/move_abs_rad.pss"})
    if (path == m) return true;
  return false;
}

// The library named by a "#uses <lib/...>" line (before any apostrophe).
bool used_library(const std::string& line, std::string* path) {
  const size_t at = line.find("#uses <lib/");
  const size_t apostrophe = line.find('\'');
  if (at == std::string::npos || (apostrophe != std::string::npos && at > apostrophe)) return false;
  // The search above guarantees a "<" in the line, so open is valid. From "#uses <lib/drill.pss>"
  // the path becomes "lib/drill.pss".
  const size_t open = line.find('<');
  const size_t close = line.find('>', open + 1);
  if (close == std::string::npos) return false;
  *path = line.substr(open + 1, close - open - 1);
  return true;
}

std::string file_stem(const std::string& path) {
  // Without a separator find_last_of() gives npos, and adding 1 wraps to 0, so the whole text is
  // kept.
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "lib/drill.pss" becomes "drill" and "a.b.pss" becomes "a.b". A
  // name that merely starts with a dot is left whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The text's lines as UTF-8.
std::vector<std::string> script_lines(std::string_view text) {
  std::vector<std::string> lines;
  // Each line is converted into a string of its own, so the result does not depend on the script's
  // buffer. Splitting comes first, on the raw bytes.
  for (std::string_view l : text_lines(text)) lines.push_back(plat::cp1251_to_utf8(l));
  return lines;
}

}  // namespace

// Starts from kOtherScript, so an empty text, a single line or a script without PTABLE# is not
// taken for one of this editor's. A line "PTABLE#=TRUE#" changes that, and if several lines assign
// it the last one decides. The key stores into the local kind through a reference, and the
// settings record that apply() demands stays untouched.
ScriptKind classify_script(std::string_view text) {
  const std::vector<std::string> lines = script_lines(text);
  ScriptKind kind = kOtherScript;
  const Key ptable = custom_flag("PTABLE#", [&kind](S&, int v) { kind = v ? kTablePostScript : kOtherScript; });
  S unused;
  // Begins at the second line, because the first is the free comment and might contain anything,
  // the key included.
  for (size_t i = 1; i < lines.size(); ++i) apply(ptable, lines[i], unused);
  return kind;
}

void read_script_text(std::string_view script, TablePostSettings& s) {
  const std::vector<std::string> lines = script_lines(script);
  // An empty script changes nothing, and lines[0] below needs at least one line.
  if (lines.empty()) return;
  // The comment: the first line after "REM ", without the blanks that
  // saving puts behind it (else every save and read would add two).
  if (lines[0].rfind("REM", 0) == 0) {
    // Drops "REM" and the character after it: "REM abc  " ends as "abc". A bare "REM" gives an
    // empty comment, which replaces the old one, while a first line without REM leaves the old one
    // standing.
    std::string comment = lines[0].size() > 4 ? lines[0].substr(4) : std::string();
    while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t')) comment.pop_back();
    s.comment = cut_to_chars(comment, kCommentChars);
  }
  // Carried from line to line: the library is named on a "#uses" line, and the line with cycl_adr$
  // that uses it comes later.
  std::string library;
  // Kept out of the table because the loop must know whether this very key was found.
  const Key cycle_address = text("cycl_adr$", &S::cycl_adr, kPageTextChars);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string used;
    // Of several libraries that are not move libraries, the last one before the address line wins.
    if (used_library(line, &used) && !is_move_library(used)) library = used;
    // A match does not end the search: the line is still offered to the remaining keys, and the
    // results are not needed.
    for (const Key& k : keys()) apply(k, line, s);
    // apply() has to stand first in the condition, so that the address is stored even when no
    // library was named. In that case the cycle library keeps its former name. With
    // "lib/drill.pss" remembered it becomes "drill".
    if (apply(cycle_address, line, s) && !library.empty()) s.cycle_library = cut_to_chars(file_stem(library), kNameChars);
    // Checked after the keys, so an assignment on the closing line itself still counts. Nothing
    // below it is read, which keeps the program part of the script from changing settings.
    if (line.find("END_PAR#=TRUE#") != std::string::npos) break;
    // A second end mark, for a script that reaches the opening of its output file without
    // END_PAR#.
    if (line.find("Open") != std::string::npos && line.find("For Output") != std::string::npos) break;
  }
}

}  // namespace ptable
