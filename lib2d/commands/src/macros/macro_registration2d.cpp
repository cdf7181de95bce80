// The call table of the 2D library and its registration before every run:
// the interpreter's table is cleared first, so a run of the 2D library sees
// only these rows, the script dialogs' rows and the seven constants.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/command_queries.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "lib2d/context2d.h"
#include "lib2d/macros2d.h"
#include "lib2d/messages2d.h"
#include "macro_args2d.h"
#include "modelling/macro3d.h"
#include "zsl/messages.h"
#include "zsldlg/zsldlg.h"

namespace zor2d {
namespace {

// One table row: the script's name, the argument signature and the function, given without its
// zsl2d_ prefix. The signature has two letters per argument: v for a single value or a for an
// array, then i, r, s or e for integer, real, string or handle. "vevevi" is thus two handles and
// an integer, at indexes 0, 1 and 2. The functions receive bare pointers and read them by index,
// so the signature and the indexes in the function must change together.
#define ROW(name, signature, fn) {name, signature, &zsl2d_##fn}

// The rows this library offers, in table order.
const ZslCallEntry kCallTable[] = {
    ROW("BEEP", "", beep),
    ROW("CHECK_ESC", "vi", check_esc),
    ROW("WAIT_KEY", "", wait_key),
    ROW("ERROR_MESSAGE", "vs", error_message),
    ROW("AUTOSCALE", "", autoscale),
    ROW("CREATE_ARC_3P", "vrvrvrvrvrvrvevi", create_arc_3p),
    ROW("CREATE_LINE", "vrvrvrvrvevi", create_line),
    ROW("CREATE_LINE_AR", "vrvrvrvrvevi", create_line_ar),
    ROW("CREATE_ARC_CR2A", "vrvrvrvrvrvevi", create_arc_cr2a),
    ROW("CREATE_POINT", "vrvrvevi", create_point),
    ROW("CREATE_TMP_POINT", "vrvr", create_tmp_point),
    ROW("CREATE_SPLINE", "ararvivevi", create_spline),
    ROW("CREATE_EVOLVENT", "vrvrvrvrvrvevi", create_evolvent),
    ROW("CREATE_ELLIPSE", "vrvrvrvrvrvrvevi", create_ellipse),
    ROW("CREATE_SPIRAL", "vrvrvrvrvrvrvevi", create_spiral),
    ROW("CREATE_CONIC", "vrvrvrvrvrvrvrvevi", create_conic),
    ROW("CREATE_CONTOUR", "vevi", create_contour),
    ROW("CREATE_EQUIDISTANT", "vevraevivi", create_equidistant),
    ROW("CREATE_BORDER", "vrvrvrvrvrvivivevi", create_border),
    ROW("ADD_ELEM_CONT", "vevevi", add_elem_cont),
    ROW("REMOVE", "ve", remove),
    ROW("RMVNERASE", "ve", rmvnerase),
    ROW("REMOVE_TMP_POINTS", "", remove_tmp_points),
    ROW("DUP_OBJECT", "veve", dup_object),
    ROW("OBJ_TYPE", "vevi", obj_type),
    ROW("INPUT_INT", "vivivivi", input_int),
    ROW("INPUT_REAL", "vivivrvi", input_real),
    ROW("INPUT_POINT", "vrvrvi", input_point),
    ROW("GET_POINT_MES", "vsvrvrvi", get_point_mes),
    ROW("GET_FILENAME", "vsvsvivivi", get_filename),
    ROW("GET_OBJECT", "vivivevrvrvrvi", get_object),
    ROW("GET_OBJ", "vsvivevrvrvrvi", get_obj),
    ROW("GET_OBJECT_S", "viviaevivi", get_object_s),
    ROW("GET_OBJ_S", "vsviaevivi", get_obj_s),
    ROW("GET_OBJECT_N", "viaevivi", get_object_n),
    ROW("GET_CONTOUR_ORIENT", "vevivi", get_contour_orient),
    ROW("FIND_EXTERNAL_CONTOUR", "aevivivi", find_external_contour),
    ROW("GET_TIME", "vivivi", get_time),
    ROW("GET_DATE", "vivivivi", get_date),
    ROW("GET_PATH", "vi", get_path),
    ROW("INIT_NEW_PATH", "vi", init_new_path),
    ROW("INIT_PATH", "vsvi", init_path),
    ROW("PATH_FILENAME", "vivs", path_filename),
    ROW("SHOW_PATH", "vi", show_path),
    ROW("SHOW_PATH_DINAMIC", "vi", show_path_dinamic),
    ROW("GET_PATH_COD", "vivi", get_path_cod),
    ROW("REMOVE_FILE", "vsvi", remove_file),
    ROW("RENAME_FILE", "vsvsvi", rename_file),
    ROW("COPY_FILE", "vsvsvi", copy_file),
    ROW("ACCESS_FILE", "vsvi", access_file),
    ROW("HIDE", "ve", hide),
    ROW("CONFIRM", "vevi", confirm),
    ROW("DISPLAY", "ve", display),
    ROW("DISPLAY_FILL", "vive", display_fill),
    ROW("DISPLAY_ARRAY_FILL", "viviae", display_array_fill),
    ROW("MOVE", "vevrvr", move),
    ROW("ROTATE", "vevrvrvr", rotate),
    ROW("SCALE", "vevrvrvr", scale),
    ROW("MIRROR", "vevrvrvrvr", mirror),
    ROW("OBJ_END_POINTS", "vevrvrvrvr", obj_end_points),
    ROW("GET_ELEMENTS_FROM_CONTOUR", "veaevivi", get_elements_from_contour),
    ROW("CONV_CONT_TO_SPL", "vevevi", conv_cont_to_spl),
    ROW("CONV_SPL_TO_RGCONT", "vevevi", conv_spl_to_rgcont),
    ROW("Y_BY_X_ON_CURVE", "vevrvrvi", y_by_x_on_curve),
    ROW("X_BY_Y_ON_CURVE", "vevrvrvi", x_by_y_on_curve),
    ROW("CROSS_POINTS", "veveararararvivi", cross_points),
    ROW("ARC3P_APPR_BY_LINES", "vrvrvrvrvrvrvrararvivi", arc3p_appr_by_lines),
    ROW("ARC_APPR_BY_LINES", "veararvivi", arc_appr_by_lines),
    ROW("OBJ_APPR_BY_LINES", "veararvivi", obj_appr_by_lines),
    ROW("OBJ_APPR_BY_LINES_MAX_LEN", "veararvrvivi", obj_appr_by_lines_max_len),
    ROW("ARC3P_CR", "vrvrvrvrvrvrvrvrvrvi", arc3p_cr),
    ROW("ARC_PAR", "vevrvrvrvrvrvi", arc_par),
    ROW("DIFF_ELEMENT", "vevrvrvrvrvrvi", diff_element),
    ROW("LENGTH_ELEMENT", "vevrvi", length_element),
    ROW("POINT_ON_ELEMENT_BY_LENGTH", "vevrvrvrvrvi", point_on_element_by_length),
    ROW("SET_FONT", "vsvi", set_font),
    ROW("SET_TEXT_PARAMS", "vivrvrvrvrvr", set_text_params),
    ROW("CREATE_LINE_TEXT", "vrvrvsvevi", create_line_text),
    ROW("CREATE_ARC_TEXT", "vrvrvrvrvrvsvevi", create_arc_text),
    ROW("TEST_PROCEDURE", "vsvs", test_procedure),
    ROW("TEST_PROCEDURE2", "", test_procedure2),
    ROW("TEST_PROCEDURE21", "", test_procedure21),
    ROW("TEST_PROCEDURE22", "", test_procedure22),
    ROW("TEST_PROCEDURE3", "", test_procedure),
    ROW("PTSQUASI", "", ptsquasi),
    ROW("QUASIEQ", "", quasieq),
    ROW("CNTQUASI", "", cntquasi),
    ROW("DELPHI1", "", delphi1),
    ROW("DELPHI2", "", delphi2),
    ROW("DELPHI3", "", delphi2),
    ROW("DLG_BOX", "vsvivivivivi", dlg_box),
    ROW("DLG_BUTTON", "vsvivivivivivi", dlg_button),
    ROW("DLG_CTL_GRAY", "vivi", dlg_ctl_gray),
    ROW("DLG_CTL_POS", "vivivi", dlg_ctl_pos),
    ROW("DLG_END", "", dlg_end),
    ROW("DLG_GET_INT", "vivi", dlg_get_int),
    ROW("DLG_GET_LIST", "vivi", dlg_get_list),
    ROW("DLG_GET_REAL", "vivr", dlg_get_real),
    ROW("DLG_GET_STR", "vivs", dlg_get_str),
    ROW("DLG_LIST", "vsasvivivivivivivi", dlg_list),
    ROW("DLG_PICBMP", "vivivsvsvi", dlg_picbmp),
    ROW("DLG_SET_INT", "vsvivivivivivivi", dlg_set_int),
    ROW("DLG_SET_INT_VAL", "vivi", dlg_set_int_val),
    ROW("DLG_SET_REAL", "vsvivivivivrvivi", dlg_set_real),
    ROW("DLG_SET_REAL_VAL", "vivr", dlg_set_real_val),
    ROW("DLG_SET_STR", "vsvivivivivsvivi", dlg_set_str),
    ROW("DLG_SET_STR_VAL", "vivs", dlg_set_str_val),
    ROW("DLG_SHOW", "vsvivivivivi", dlg_show),
    ROW("GET_MACRO_PATH", "vsvi", get_macro_path),
    ROW("GET_MACRO_SHOW_MODE", "vi", get_macro_show_mode),
    ROW("GET_MACRO_PARAMETERS", "vrvrvrvrvrvrvrvrvrvrvrvrvrvrvrvrvrvrvrvrvr", get_macro_parameters),
    ROW("GET_MACRO_STARTPOINT", "vrvrvrvrvrvr", get_macro_startpoint),
    ROW("GET_MACRO_GEO_POINTS", "viaiarararararar", get_macro_geo_points),
    ROW("WRITE_CONTOURS_TO_MACRO", "viviae", write_contours_to_macro),
    ROW("CREATE_MACRO_CONTS", "viae", create_macro_conts),
    ROW("GET_BASEARRAYS", "veviviarararararaivi", get_basearrays),
    ROW("APT_OPEN", "vsvi", apt_open),
    ROW("APT_CLOSE", "vi", apt_close),
    ROW("APT_PARTNO", "vsvi", apt_partno),
    ROW("APT_REMARK", "vsvi", apt_remark),
    ROW("APT_INSERT", "vsvi", apt_insert),
    ROW("APT_CUTTER", "vrvrvrvi", apt_cutter),
    ROW("APT_TOOLNO", "vivi", apt_toolno),
    ROW("APT_FROM", "vrvrvrvi", apt_from),
    ROW("APT_GOTO", "vrvrvrvi", apt_goto),
    ROW("APT_ARCSLP", "vrvrvrvrvrvrvi", apt_arcslp),
    ROW("APT_SPINDL", "vivi", apt_spindl),
    ROW("APT_FEDRAT", "vivi", apt_fedrat),
    ROW("APT_RAPID", "vi", apt_rapid),
    ROW("APT_COOLNT_ON", "vi", apt_coolnt_on),
    ROW("APT_COOLNT_OFF", "vi", apt_coolnt_off),
    ROW("APT_TOOLON", "vi", apt_toolon),
    ROW("APT_CUTCOM", "vivi", apt_cutcom),
    ROW("APT_CUTCOM_OFF", "vi", apt_cutcom_off),
    ROW("APT_STOP", "vi", apt_stop),
    ROW("APT_CYCLE", "vivrvrvrvrvrvrvrvrvrvrvi", apt_cycle),
    ROW("APT_FINI", "vi", apt_fini),
};
#undef ROW
// Taken from the table itself, so a row added or removed needs no count to be kept by hand.
constexpr int kRows = static_cast<int>(sizeof kCallTable / sizeof kCallTable[0]);

// The interpreter's print hook; both integers are ignored. message2d(0) goes out even for a null
// text, which then prints nothing more.
int print_string(int, int, const char* text) {
  message2d(0);
  if (text) _SB_Message(text);
  return 0;
}

}  // namespace

// Gives names and signatures in table order without the function pointers, so a caller can inspect
// the rows but not call through them.
std::vector<ZslCallRow2D> MacroCallRows2D() {
  std::vector<ZslCallRow2D> rows;
  for (const ZslCallEntry& e : kCallTable) rows.push_back({e.name, e.signature});
  return rows;
}

}  // namespace zor2d

namespace zor2d::macro {

// Replaces a string argument of the script. StrReset gets the old string and returns the one to
// use from now on, so its result must go back into the argument; a null text is stored as an empty
// string.
void set_text(void** a, int k, const char* text) {
  char* s = StrReset(at(a, k).s, text ? text : "");
  if (!s) ErrMes(kNoMemory);
  at(a, k).s = s;
}

// Grows an array but never shrinks it: with 10 elements and n = 4 it stays at 10. Callers
// therefore return the number of filled elements in an argument of its own, and write each element
// whole, type included, since old ones may remain.
void ensure_size(ZslArray* array, int n, uint32_t type) {
  if (array->count < n) SetArraySize(array, n, type);
}

namespace {

// Every handle record a script holds, freed when the library goes.
struct HandleRecords {
  // The set owns the records, not the drawing objects they point at; the destructor frees only the
  // records.
  std::unordered_set<ObjectRef2D*> live;
  ~HandleRecords() {
    for (ObjectRef2D* r : live) std::free(r);
  }
};
// The set lives in the session context, so records made in one run are still known in the next run
// of the same session.
HandleRecords& handle_records() {
  return session_context2d().parts.get<HandleRecords>();
}

}  // namespace

ObjectRef2D* new_ref(int kind, void* object) {
  // The script owns its handle records: they outlive the run and the
  // detail, so they are not blocks of the model.
  auto* r = static_cast<ObjectRef2D*>(std::calloc(1, sizeof(ObjectRef2D)));
  // calloc leaves every field zero, so a new record has no sub-object and zero pick coordinates
  // until the caller fills them.
  if (!r) ErrMes(kNoMemory);
  r->kind = kind;
  r->object = object;
  // Registering the record is what lets free_ref release it later; a record made elsewhere would
  // be ignored there.
  handle_records().live.insert(r);
  return r;
}

// Frees a record only if it is still in the set, and takes it out in the same step, so the
// destructor does not free it a second time. A null pointer or a record not made by new_ref is
// left alone.
void free_ref(ObjectRef2D* r) {
  if (handle_records().live.erase(r)) std::free(r);
}

}  // namespace zor2d::macro

namespace zor2d {

// The session's table of function pointers for the rows answered by another layer. The forwarding
// functions below read it at each call, so an entry set or cleared after registration takes effect
// at once.
MacroContourRows2D& macro_contour_rows2d() {
  return session_context2d().parts.get<MacroContourRows2D>();
}

// Gives code outside the macro namespace the same kind of record, entered in the same set; it must
// be released through free_ref, not with a plain free.
ObjectRef2D* NewMacroRef2D(int kind, void* object) { return macro::new_ref(kind, object); }

}  // namespace zor2d

// Outside a run of the 2D toolpath writer there are no contours to hand.
ZOR2D_MACRO_FN(create_macro_conts) {
  // With a function installed, the whole argument list and the result are its own. Otherwise the
  // script gets a count of 0 and its handle array is not touched, so a loop over the count does
  // nothing.
  if (auto f = zor2d::macro_contour_rows2d().create_macro_conts) return f(a);
  zor2d::macro::int_at(a, 0) = 0;
  return 1;
}

ZOR2D_MACRO_FN(write_contours_to_macro) {
  // Without an installed function the call still succeeds, and the script's arguments stay
  // unchanged.
  if (auto f = zor2d::macro_contour_rows2d().write_contours_to_macro) return f(a);
  return 1;
}

// The rows the machining layer answers; without it they do nothing.
#define ZOR2D_FORWARD_ROW(name)                                            \
  ZOR2D_MACRO_FN(name) {                                                   \
    if (auto f = zor2d::macro_contour_rows2d().name) return f(a);          \
    return 1;                                                              \
  }
// Expands the forwarding macro once for each name in the list. Each name must also be a member of
// MacroContourRows2D, since the generated function looks up its pointer there under the same name.
ZOR2D_MACHINING_MACRO_ROWS(ZOR2D_FORWARD_ROW)
#undef ZOR2D_FORWARD_ROW

extern "C" void RegisterMacroHost() {
  using namespace zor2d;
  // The host part sets the hooks and leaves the call table empty; it adds no rows or constants of
  // its own.
  ZSL_SetErrorHandler(&ScriptErrorHandler);
  // Clearing comes before any row is added, so rows from an earlier registration do not pile up or
  // stay callable.
  ZSL_ClearCallTable();
  ZSL_SetBreakFxn(&zor_esc_hit);
  ZSL_SetPrintString(&print_string);
  ZSL_SetStringEditor(&ScriptTextInput);
  // Dialog state left by an earlier script is reset here, so each registration starts with a fresh
  // one.
  ResetMacroDialog2D();
}

extern "C" void RegisterMacroFunctions() {
  using namespace zor2d;
  // Must come first, because it clears the call table: rows added before it would be lost.
  RegisterMacroHost();
  // The table is static, so its rows, names and signatures stay in place for as long as the
  // interpreter refers to them.
  ZSL_AddCallTable(kCallTable, kRows);
  // The dialog rows are registered with the window handle current at this moment, which is why
  // this is repeated with each registration.
  RegisterDlgFunc(GethWndGW());
  // Each kind has a bit of its own, so a script can add constants to name several kinds: LIN# +
  // ARC# is 2 + 4 = 6.
  AddConstant("PNT#", 1);
  AddConstant("LIN#", 2);
  AddConstant("ARC#", 4);
  AddConstant("SPL#", 8);
  AddConstant("CTR#", 16);
  AddConstant("TXT#", 64);
  // 31 is 1 + 2 + 4 + 8 + 16, points to contours. Texts are not included; a script that wants them
  // too adds TXT#, giving 95.
  AddConstant("ALL#", 31);
}
