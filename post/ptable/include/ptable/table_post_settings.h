#pragma once
// The settings of a table postprocessor: what the editor's pages edit, what
// the script writer turns into a postprocessor script and what the reader
// takes back from one. One record per process, made with the defaults when
// the library is loaded and kept until it is unloaded; a second opening of
// the editor starts with the values the first left.
//
// Texts are UTF-8 here (as the dialogs show them) and Windows-1251 in the
// script; their capacities are counted in characters. Flags are 0 or 1;
// choices hold the number the script carries (a number read from a script
// outside its range is kept as it was read).
#include <array>
#include <string>

#include "ptable/export.h"

namespace ptable {

enum ArcCentreMode { kArcAbsolute = 0, kArcIncremental = 1, kArcH33 = 2, kArcRadius = 3 };

struct TablePostSettings {
  // Main dialog.
  std::string script_name = "test";
  std::string template_name = "shablon";
  std::string comment = "Постпроцессор test.pss";

  // Movements.
  double rdiscr = 0.001;
  double rmax = 999999;
  int emul_q = 0;
  int pr_must_ij = 0;
  std::string format = "!3";
  std::string coord_system = "X+Y+Z+";
  std::string radius_system = "I+J+K+";
  int units_impulses = 0;    // UNIT$ "IMP" when set, else "MM"
  int move_incremental = 0;  // MOVE$ "INCR" when set, else "ABS"
  int arc_mode = kArcAbsolute;
  int pr_xiyj = 0;

  // General.
  int numbering = 1;  // no key of its own: an empty NKADRFORM$ means off
  std::string nkadrform = "N4";
  int nstart = 1;
  int nstep = 1;
  int nmaxnom = 0;
  int type_nom_proc = 1;
  int sub_begin = 0;
  std::string str_procedure = "L%.2d";
  std::string str_procret = "/M20/";
  std::string str_call = "L%.2d";
  std::string str_proc_begin = "G91";
  std::string str_proc_after = "G90";
  std::string str_prog_begin;

  // Start point.
  int from_x0y0z0 = 0;
  int all_x0y0z0 = 0;
  int pr_x0_y0_z0 = 1;
  std::string before_x0_y0_z0;
  std::string after_x0_y0_z0;
  int lcomp_x0y0z0 = 0;
  int only_x0y0z0 = 0;

  // Comments.
  int pr_par_tools = 0;
  int list_tools_at_start = 0;  // pr_list_tools#: at the start, else before each tool change
  int pr_comments = 0;
  std::string beg_comments = "(";
  std::string end_comments = ")";
  std::string c_diam = "D=";
  std::string c_rad = "R=";
  std::string c_rf = "RF=";
  std::string c_len = "L=";
  std::string c_conus = "AN=";
  std::string c_dt = "DT=";

  // Program start and end.
  std::array<std::string, 4> str_header{};
  std::array<int, 4> pr_header{2, 2, 2, 2};
  std::array<std::string, 4> str_end{};
  std::array<int, 4> pr_end{2, 2, 2, 2};
  int end_ascii = 0;

  // G functions.
  std::string g_planexy = "G17";
  std::string g_planeyz = "G19";
  std::string g_planezx = "G18";
  std::string g_locate = "G0";
  std::string g_line = "G1";
  std::string g_arc_clw = "G2";
  std::string g_arc_cclw = "G3";
  std::string first_gfun;
  std::string first_gfun_m;
  std::string gfun_g9;
  std::string gfun_g9fmax;
  std::array<int, 2> pr_plane{1, 0};
  std::array<int, 3> pr_prim{1, 1, 1};
  int emul_rapid = 0;
  double rfeed = 2000;
  int first_tool_gfun = 0;  // written inverted as cansel_first_gfun#
  int only_first_gfun = 0;
  int pr_condg9 = 1;

  // Tool change.
  std::string strtool_bef1;
  std::string strtool_form1;
  std::string strtool_bef2;
  std::string strtool_form2 = "T%.02dM6";
  std::string str_return;
  std::string strtool_aft_fsf;
  std::string strtool_aft;
  std::string strtool_nxt;
  std::string strtool_fst_end;
  int prtool_k = 1;
  int cancel_first_tool = 0;
  int pr_2fstmove = 0;
  int pr_3endmove = 0;

  // Technology commands.
  std::string sclw = "M3";
  std::string scclw = "M4";
  std::string soff = "M5";
  std::string cool_on = "M8";
  std::string cool_off = "M9";
  int pr_s_pol = 2;
  int pr_skadr_tool = 0;
  int pr_skadr = 2;
  int pr_soff = 2;
  int pr_cool = 1;

  // Drilling cycles.
  std::string cycle_library = "sh_cycles_own";
  std::string cycl_adr = "G";
  std::string cycl_call;
  std::string cycl_end = "G80";
  int nom_cycl_st = 1;
  int cycl_first_z = 0;
  int feed_before_cycle = 1;  // cycl_fd# 1 when set, else 3
  int cycl_first_point = 0;
  int pr_cycl_end_z = 1;
  int cool_before_cycl = 0;
  int cyclp_adr_pol = 1;
  int cycl_call_subr = 0;

  // Tool compensation.
  std::string ctor_form = "G42D%.2d";
  std::string ctol_form = "G41D%.2d";
  std::string cfromr_form = "G40";
  std::string cfroml_form;
  std::string lup_form = "G44";
  std::string ldown_form = "G43";
  std::string loff_form = "G45";
  int ctor_n = 2;
  int cto_sdw = 8;
  int lup_n = 2;
  int ctor_k = 1;
  int cfromr_k = 1;
  int lup_k = 1;
  int loff_k = 1;
  int pr_comp_vect = 0;
  int flag_g36g38 = 0;
  int pr_tool_comp = 0;

  bool operator==(const TablePostSettings&) const = default;
};

// The process's record.
PTABLE_API TablePostSettings& table_post_settings();
// Puts the defaults back (tests).
PTABLE_API void reset_table_post_settings();

// Capacities of the texts, in characters.
inline constexpr int kNameChars = 259;     // script, template and cycle library names
inline constexpr int kCommentChars = 255;  // the comment and the general page's texts
inline constexpr int kMoveTextChars = 149;
inline constexpr int kPageTextChars = 131;
inline constexpr int kCommandTextChars = 119;

// text cut to at most chars characters (UTF-8 sequences are kept whole).
std::string cut_to_chars(const std::string& text, int chars);

}  // namespace ptable
