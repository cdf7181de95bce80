// The pages of the editor: which control shows which setting, the ranges
// of the numbers, the radio groups and the enabling rules.
#include "editor_pages.h"

#include <map>

#include "platform/dialog.h"
#include "platform/window.h"

namespace ptable {
namespace {

// Describes the editor's pages as data: which control edits which setting, within what limits, and
// which controls are enabled by which values. Each builder returns a Page that the page dialog
// later interprets, so nothing here reads or stores a control itself. page_of_button() builds all
// of them once and hands out pointers into its table. Control ids are local to a page's template:
// 1222 is emul_q on one page and first_tool_gfun on another.
constexpr double kMaxFeed = 999999.9;

void enable_items(HWND dlg, std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE);
}

// These overloads turn one array element into an accessor like those made from plain members. The
// explicit reference return type lets the caller store through it. The index is not checked, so it
// must lie inside the array, 0 or 1 here.
std::function<int&(S&)> at(std::array<int, 2> S::*m, int i) {
  return [m, i](S& s) -> int& { return (s.*m)[i]; };
}
std::function<int&(S&)> at(std::array<int, 3> S::*m, int i) {
  return [m, i](S& s) -> int& { return (s.*m)[i]; };
}
std::function<int&(S&)> at(std::array<int, 4> S::*m, int i) {
  return [m, i](S& s) -> int& { return (s.*m)[i]; };
}
std::function<std::string&(S&)> at(std::array<std::string, 4> S::*m, int i) {
  return [m, i](S& s) -> std::string& { return (s.*m)[i]; };
}

Page movements() {
  Page p;
  p.name = "POSTPR";
  // The order of the list is the order of reading on accept, so it decides which of several bad
  // fields is reported first. For rmax an entry of 1000000 lies above the limit: the field then
  // shows 999999.9 and the page stays open.
  p.fields = {real_field(1145, &S::rmax, 0, kMaxFeed),
              real_field(1278, &S::rdiscr, 0, 10),
              text_field(1144, &S::format, kMoveTextChars),
              text_field(1263, &S::coord_system, kMoveTextChars),
              text_field(1264, &S::radius_system, kMoveTextChars),
              check_field(1222, &S::emul_q),
              check_field(1352, &S::pr_must_ij)};
  // In each group the n-th id goes with the n-th value. The arc group has four buttons for one
  // setting, the other three groups are plain 0 or 1 choices.
  p.groups = {radio({1259, 1260}, {0, 1}, &S::units_impulses),
              radio({1270, 1271}, {0, 1}, &S::pr_xiyj),
              radio({1265, 1266, 1267, 1268}, {kArcAbsolute, kArcIncremental, kArcH33, kArcRadius}, &S::arc_mode),
              radio({1261, 1262}, {0, 1}, &S::move_incremental)};
  return p;
}

Page general() {
  Page p;
  p.name = "GENERAL1";
  // The numbering box is stored at once because the enabling rule below looks at the settings, not
  // at the box.
  p.fields = {at_once(check_field(1224, &S::numbering)),
              text_field(1351, &S::nkadrform, kCommentChars),
              text_field(1352, &S::str_procedure, kCommentChars),
              text_field(1353, &S::str_procret, kCommentChars),
              text_field(1354, &S::str_call, kCommentChars),
              text_field(1355, &S::str_proc_after, kCommentChars),
              text_field(1356, &S::str_proc_begin, kCommentChars),
              text_field(1357, &S::str_prog_begin, kCommentChars),
              int_field(1315, &S::nstart, 0, 255),
              int_field(1316, &S::nstep, 0, 255),
              int_field(1317, &S::nmaxnom, 0, 22222)};
  // The ids of the first group are not in rising order: 1230 stands for 0 and 1229 for 1. Sorting
  // them without their values would swap the choice.
  p.groups = {radio({1230, 1229}, {0, 1}, &S::sub_begin), radio({1235, 1236}, {1, 2}, &S::type_nom_proc)};
  // With numbering 0 the start, step, highest number and form controls are disabled. They are
  // still read on accept, since the reading goes through the whole field list.
  p.enable = [](HWND dlg, const S& s) { enable_items(dlg, {1315, 1316, 1317, 1351}, s.numbering != 0); };
  return p;
}

Page start_point() {
  Page p;
  p.name = "BEGPOINT";
  p.fields = {check_field(1359, &S::from_x0y0z0),
              check_field(1360, &S::all_x0y0z0),
              check_field(1366, &S::only_x0y0z0),
              check_field(1367, &S::lcomp_x0y0z0),
              text_field(1361, &S::before_x0_y0_z0, kCommentChars),
              text_field(1362, &S::after_x0_y0_z0, kCommentChars)};
  // The two buttons stand for 1 and 2; a setting of 0 would leave both clear when the page opens.
  p.groups = {radio({1231, 1232}, {1, 2}, &S::pr_x0_y0_z0)};
  return p;
}

Page comments() {
  Page p;
  p.name = "COMMENTS";
  p.fields = {text_field(1150, &S::c_diam, kPageTextChars),
              text_field(1151, &S::c_rad, kPageTextChars),
              text_field(1156, &S::beg_comments, kPageTextChars),
              text_field(1361, &S::c_rf, kPageTextChars),
              text_field(1365, &S::end_comments, kPageTextChars),
              text_field(1153, &S::c_len, kPageTextChars),
              text_field(1154, &S::c_conus, kPageTextChars),
              text_field(1155, &S::c_dt, kPageTextChars),
              check_field(1360, &S::pr_par_tools),
              check_field(1364, &S::pr_comments)};
  // The first button stands for 1 and the second for 0, the reverse of the usual order.
  p.groups = {radio({1362, 1363}, {1, 0}, &S::list_tools_at_start)};
  return p;
}

Page program_start() {
  Page p;
  p.name = "BEGIN";
  // Row i of both tables belongs to element i of the two settings arrays. For i = 1, control 1316
  // edits str_header[1], while buttons 1308 and 1309 set pr_header[1] to 1 and 2.
  const int texts[] = {1306, 1316, 1314, 1315};
  const int pairs[][2] = {{1305, 1307}, {1308, 1309}, {1310, 1311}, {1312, 1313}};
  for (int i = 0; i < 4; ++i) {
    p.fields.push_back(text_field(texts[i], at(&S::str_header, i), kPageTextChars));
    p.groups.push_back(radio({pairs[i][0], pairs[i][1]}, {1, 2}, at(&S::pr_header, i)));
  }
  return p;
}

Page program_end() {
  Page p;
  p.name = "ENDPROG";
  // Stands ahead of the texts, so a number outside 0 to 255 is refused before they are looked at.
  p.fields = {int_field(1100, &S::end_ascii, 0, 255)};
  const int texts[] = {1302, 1280, 1281, 1282};
  // The first id of a pair stores 1 and the second 2. In the first pair that makes 1297 the 1 and
  // 1296 the 2, unlike the rising order of the others.
  const int pairs[][2] = {{1297, 1296}, {1298, 1299}, {1300, 1301}, {1303, 1304}};
  for (int i = 0; i < 4; ++i) {
    p.fields.push_back(text_field(texts[i], at(&S::str_end, i), kPageTextChars));
    p.groups.push_back(radio({pairs[i][0], pairs[i][1]}, {1, 2}, at(&S::pr_end, i)));
  }
  return p;
}

Page g_functions() {
  Page p;
  p.name = "GFUN";
  // Two boxes here are stored at once, 1327 and 1223, because the enabling rule depends on their
  // settings. The remaining boxes wait for accept.
  p.fields = {real_field(1295, &S::rfeed, 0, kMaxFeed),
              text_field(1352, &S::gfun_g9, kPageTextChars),
              text_field(1331, &S::g_planexy, kPageTextChars),
              text_field(1332, &S::g_planeyz, kPageTextChars),
              text_field(1333, &S::g_planezx, kPageTextChars),
              text_field(1322, &S::g_locate, kPageTextChars),
              text_field(1323, &S::g_line, kPageTextChars),
              text_field(1326, &S::g_arc_clw, kPageTextChars),
              text_field(1330, &S::g_arc_cclw, kPageTextChars),
              text_field(1293, &S::first_gfun, kPageTextChars),
              text_field(1334, &S::first_gfun_m, kPageTextChars),
              text_field(1353, &S::gfun_g9fmax, kPageTextChars),
              check_field(1324, at(&S::pr_plane, 0)),
              check_field(1325, at(&S::pr_plane, 1)),
              at_once(check_field(1327, at(&S::pr_prim, 0))),
              check_field(1328, at(&S::pr_prim, 1)),
              check_field(1329, at(&S::pr_prim, 2)),
              at_once(check_field(1223, &S::emul_rapid)),
              check_field(1222, &S::first_tool_gfun),
              check_field(1224, &S::only_first_gfun)};
  // Five buttons share one setting, and their ids are not contiguous: 1354 and 1355 give 1 and 2,
  // then 1231 to 1233 give 3 to 5.
  p.groups = {radio({1354, 1355, 1231, 1232, 1233}, {1, 2, 3, 4, 5}, &S::pr_condg9)};
  p.enable = [](HWND dlg, const S& s) {
    // Boxes 1328 and 1329 hang on the first pr_prim element; disabling them does not clear their
    // own values.
    enable_items(dlg, {1328, 1329}, s.pr_prim[0] != 0);
    // Exactly one of the feed field 1295 and the text 1322 is enabled at a time: the feed when
    // emul_rapid is set, the text when it is 0.
    enable_items(dlg, {1295}, s.emul_rapid != 0);
    enable_items(dlg, {1322}, s.emul_rapid == 0);
  };
  return p;
}

Page tool_change() {
  Page p;
  p.name = "CHANGIN";
  // The texts are listed in the order they are to be checked, which follows neither the ids nor
  // the numbers in the members' names. A double quote in strtool_bef2 is therefore reported before
  // one in strtool_bef1.
  p.fields = {text_field(1290, &S::strtool_bef2, kPageTextChars),
              text_field(1291, &S::strtool_bef1, kPageTextChars),
              text_field(1294, &S::strtool_form2, kPageTextChars),
              text_field(1293, &S::strtool_form1, kPageTextChars),
              text_field(1298, &S::str_return, kPageTextChars),
              text_field(1287, &S::strtool_aft_fsf, kPageTextChars),
              text_field(1289, &S::strtool_aft, kPageTextChars),
              text_field(1286, &S::strtool_nxt, kPageTextChars),
              text_field(1288, &S::strtool_fst_end, kPageTextChars),
              check_field(1222, &S::cancel_first_tool),
              check_field(1224, &S::pr_3endmove),
              check_field(1223, &S::pr_2fstmove)};
  p.groups = {radio({1295, 1296, 1297}, {1, 2, 3}, &S::prtool_k)};
  return p;
}

Page technology_commands() {
  Page p;
  p.name = "THCOM";
  // pr_cool uses 2 for the checked box and 1 for the clear one. Any other value, such as 0 from a
  // script, shows as clear and becomes 1 when the box is next stored.
  p.fields = {text_field(1146, &S::sclw, kCommandTextChars),
              text_field(1148, &S::scclw, kCommandTextChars),
              text_field(1149, &S::soff, kCommandTextChars),
              text_field(1152, &S::cool_on, kCommandTextChars),
              text_field(1151, &S::cool_off, kCommandTextChars),
              at_once(check_field(1310, &S::pr_skadr_tool, 1, 0)),
              at_once(check_field(1223, &S::pr_cool, 2, 1))};
  p.groups = {radio({1307, 1308, 1309}, {1, 2, 3}, &S::pr_s_pol),
              radio({1311, 1312}, {1, 2}, &S::pr_soff),
              radio({1275, 1276}, {1, 2}, &S::pr_skadr)};
  // Other commands on this page leave the two at-once boxes unstored; they reach the settings with
  // a radio click or on accept. No enabling rule here needs them sooner.
  p.at_once_on_radio_only = true;
  return p;
}

Page cycles() {
  Page p;
  p.name = "CICLEPAR";
  // The library name is held to kNameChars, like the script and template names, while the other
  // texts get the page length. pr_cycl_end_z is the one box here that stands for 2 and 1 instead
  // of 1 and 0.
  p.fields = {text_field(1341, &S::cycle_library, kNameChars),
              text_field(1338, &S::cycl_adr, kPageTextChars),
              text_field(1285, &S::cycl_call, kPageTextChars),
              text_field(1316, &S::cycl_end, kPageTextChars),
              check_field(1222, &S::nom_cycl_st),
              check_field(1223, &S::cycl_first_z, 1, 0),
              check_field(1224, &S::feed_before_cycle),
              check_field(1225, &S::cycl_first_point, 1, 0),
              check_field(1226, &S::pr_cycl_end_z, 2, 1),
              check_field(1227, &S::cool_before_cycl)};
  p.groups = {radio({1339, 1340}, {1, 2}, &S::cyclp_adr_pol), radio({1342, 1343}, {0, 1}, &S::cycl_call_subr)};
  return p;
}

Page compensation() {
  Page p;
  p.name = "ONCOR";
  // Four boxes, those of the settings ending in _k, stand for 2 when checked and 1 when clear; the
  // remaining boxes use 1 and 0. The pair must match what the script holds, or a checked setting
  // would open as clear.
  p.fields = {text_field(1319, &S::ctor_form, kPageTextChars),
              text_field(1320, &S::ctol_form, kPageTextChars),
              text_field(1321, &S::cfromr_form, kPageTextChars),
              text_field(1322, &S::cfroml_form, kPageTextChars),
              text_field(1324, &S::lup_form, kPageTextChars),
              text_field(1323, &S::ldown_form, kPageTextChars),
              text_field(1325, &S::loff_form, kPageTextChars),
              check_field(1222, &S::ctor_k, 2, 1),
              check_field(1223, &S::cfromr_k, 2, 1),
              check_field(1226, &S::lup_k, 2, 1),
              check_field(1227, &S::loff_k, 2, 1),
              check_field(1315, &S::pr_tool_comp, 1, 0),
              check_field(1224, &S::pr_comp_vect),
              check_field(1225, &S::flag_g36g38),
              int_field(1314, &S::cto_sdw, 0, 255)};
  // In both groups the first two ids are swapped: 1232 gives 1 and 1231 gives 2, and likewise 1235
  // gives 1 and 1234 gives 2.
  p.groups = {radio({1232, 1231, 1233}, {1, 2, 3}, &S::ctor_n), radio({1235, 1234, 1236}, {1, 2, 3}, &S::lup_n)};
  return p;
}

}  // namespace

const Page* page_of_button(int id) {
  // Built at the first call and constant from then on, so the returned pointers stay valid while a
  // page dialog holds one. A page button's id must differ from the ids the main dialog handles
  // itself, because this table is asked first.
  static const std::map<int, Page> pages = {
      {1299, general()},     {1302, comments()},    {1295, program_start()},       {1296, program_end()},
      {1290, movements()},   {1292, g_functions()}, {1293, tool_change()},         {1300, start_point()},
      {1294, technology_commands()},                {1297, cycles()},              {1298, compensation()}};
  const auto it = pages.find(id);
  return it == pages.end() ? nullptr : &it->second;
}

}  // namespace ptable
