/*
 * Keeps the 3D built-ins in one list, ZSL3D_ROWS, which hands name, signature and function of a
 * row to the macro given as X, so a table and the declarations can be made from the same rows. A
 * signature spends two characters on an argument, and the pair's position is the index the
 * function's body uses: "vsvi" on ACCESS_FILE means a text at 0 and an integer at 1, read there
 * with needed_text(a, 0) and int_at(a, 1). A signature and the indexes in its function therefore
 * have to change together. parse_goto_record stands apart from the rows as a plain helper that
 * get_apt_rec calls.
 */
#pragma once
// The built-ins of the 3D core, one function per row of its call table.
#include "macro_args3d.h"

// X(NAME, signature, function) for every row, in table order (the
// interpreter finds rows by name; the order only keeps the table readable).
#define ZSL3D_ROWS(X)                                         \
  X("ACCESS_FILE", "vsvi", access_file)                      \
  X("ADD_CURVE", "vevevi", add_curve)                        \
  X("APPROX", "vevevr", approx)                              \
  X("ARC_B", "vrvrvrvrvrvrvevi", arc_b)                      \
  X("ARC_PAR", "vrvrvrvrvrvrvrvrvrvrvrvrvrvi", arc_par)      \
  X("ARC3D", "vrvrvrvrvrvrvrvrvrvevi", arc3d)                \
  X("AUTOSCALE", "", autoscale)                              \
  X("BEEP", "", beep)                                        \
  X("CHECK_ESC", "vi", check_esc)                            \
  X("CIRCLE_B", "vrvrvrvevi", circle_b)                      \
  X("CIRCLE3D", "vrvrvrvrvrvrvrvrvrvevi", circle3d)          \
  X("CONFIRM", "vevi", confirm)                              \
  X("COPY_FILE", "vsvsvi", copy_file)                        \
  X("CREATE_BEZIER", "arararvivevi", create_bezier)          \
  X("CREATE_LINE", "vrvrvrvrvrvrvevi", create_line)          \
  X("CREATE_POINT", "vrvrvrvevi", create_point)              \
  X("CREATE_POLYGON", "arararvivevi", create_polygon)        \
  X("CREATE_SPLINE", "arararvivevi", create_spline)          \
  X("CRVSRF_INTERSEX", "veveaevi", crvsrf_intersex)          \
  X("CURVE", "vevrvrvrvr", curve)                            \
  X("CURVE_L", "vevrvrvrvr", curve_l)                        \
  X("CURVE_ALIGNMENT", "veve", curve_alignment)              \
  X("CURVE_INTERSEX", "veveve", curve_intersex)              \
  X("CURVE_LENGTH", "vevr", curve_length)                    \
  X("CURVE_POINTS_ARRAY", "veviararar", curve_points_array)  \
  X("CURVE_TAN", "vevrvrvrvr", curve_tan)                    \
  X("DELAY", "vi", delay)                                    \
  X("DISPLAY", "ve", display)                                \
  X("DIV_CURVE", "vevevevevi", div_curve)                    \
  X("DLG_BOX", "vsvivivivivi", dlg_box)                      \
  X("DLG_BUTTON", "vsvivivivivivi", dlg_button)              \
  X("DLG_CTL_GRAY", "vivi", dlg_ctl_gray)                    \
  X("DLG_CTL_POS", "vivivi", dlg_ctl_pos)                    \
  X("DLG_END", "", dlg_end)                                  \
  X("DLG_GET_INT", "vivi", dlg_get_int)                      \
  X("DLG_GET_LIST", "vivi", dlg_get_list)                    \
  X("DLG_GET_REAL", "vivr", dlg_get_real)                    \
  X("DLG_GET_STR", "vivs", dlg_get_str)                      \
  X("DLG_LIST", "vsasvivivivivivivi", dlg_list)              \
  X("DLG_PICBMP", "vivivsvsvi", dlg_picbmp)                  \
  X("DLG_SET_INT", "vsvivivivivivivi", dlg_set_int)          \
  X("DLG_SET_INT_VAL", "vivi", dlg_set_int_val)              \
  X("DLG_SET_REAL", "vsvivivivivrvivi", dlg_set_real)        \
  X("DLG_SET_REAL_VAL", "vivr", dlg_set_real_val)            \
  X("DLG_SET_STR", "vsvivivivivsvivi", dlg_set_str)          \
  X("DLG_SET_STR_VAL", "vivs", dlg_set_str_val)              \
  X("DLG_SHOW", "vsvivivivivi", dlg_show)                    \
  X("DOS2WIN", "vs", dos2win)                                \
  X("DUP_OBJECT", "veve", dup_object)                        \
  X("ERROR_MESSAGE", "vs", error_message)                    \
  X("GET_ACCURACY", "vr", get_accuracy)                      \
  X("GET_APT_REC", "vivrvrvrvrvrvr", get_apt_rec)            \
  X("GET_DATE", "vivivivi", get_date)                        \
  X("GET_DEPTH", "vr", get_depth)                            \
  X("GET_FILENAME", "vsvsvivivi", get_filename)              \
  X("GET_OBJ", "vsvivevrvrvi", get_obj)                      \
  X("GET_OBJ_S", "vsviaevivi", get_obj_s)                    \
  X("GET_OBJECT", "vivivevrvrvi", get_object)                \
  X("GET_OBJECT_COLOR", "vevi", get_object_color)            \
  X("GET_OBJECT_LEVEL", "vevi", get_object_level)            \
  X("GET_OBJECT_N", "viaevivi", get_object_n)                \
  X("GET_OBJECT_S", "viviaevivi", get_object_s)              \
  X("GET_PATH", "vi", get_path)                              \
  X("GET_PLANE", "vi", get_plane)                            \
  X("GET_TIME", "vivivi", get_time)                          \
  X("GET_VIEW", "vi", get_view)                              \
  X("HIDE", "ve", hide)                                      \
  X("INIT_PATH", "vsvi", init_path)                          \
  X("INPUT_INT", "vivivivi", input_int)                      \
  X("INPUT_POINT", "vrvrvrvi", input_point)                  \
  X("INPUT_REAL", "vivivrvi", input_real)                    \
  X("MILL_DEMO", "", mill_demo)                              \
  X("MOVE", "vevrvrvr", move)                                \
  X("PLG_DIM", "vearararvi", plg_dim)                        \
  X("PATH_FILENAME", "vivs", path_filename)                  \
  X("PLG_SPL", "veve", plg_spl)                              \
  X("PNT_BIND", "ararararararviarararvi", pnt_bind)          \
  X("PNT_COOR", "vevrvrvr", pnt_coor)                        \
  X("PNT2CRV_T", "vrvrvrvevr", pnt2crv_t)                    \
  X("PNT2OBJ", "vrvrvrvevrvrvr", pnt2obj)                    \
  X("PNT2SRF", "vevrvrvrvrvrvivi", pnt2srf)                  \
  X("PROJ", "veveaevi", proj)                                \
  X("PROJ_D", "vevevrvrvraevi", proj_d)                      \
  X("REMOVE", "ve", remove)                                  \
  X("REMOVE_FILE", "vsvi", remove_file)                      \
  X("RENAME_FILE", "vsvsvi", rename_file)                    \
  X("REVSRF_AXIS", "vevrvrvrvrvrvrvi", revsrf_axis)          \
  X("ROTATE", "vevrvrvrvrvrvrvr", rotate)                    \
  X("SCALE", "vevrvrvrvr", scale)                            \
  X("SECTION", "vevrvrvrvrvrvraevi", section)                \
  X("SET_ACCURACY", "vr", set_accuracy)                      \
  X("SET_DEPTH", "vr", set_depth)                            \
  X("SET_OBJECT_COLOR", "vevi", set_object_color)            \
  X("SET_OBJECT_LEVEL", "vevi", set_object_level)            \
  X("SET_PLANE", "vi", set_plane)                            \
  X("SET_VIEW", "vi", set_view)                              \
  X("SHADE", "aevi", shade)                                  \
  X("SHELL_SIDE", "ve", shell_side)                          \
  X("SHOW_PATH", "vi", show_path)                            \
  X("SHOW_PATH_DINAMIC", "vi", show_path_dinamic)            \
  X("SMOOTH", "vevrvrvrvrvrvr", smooth)                      \
  X("SMOOTH2", "veve", smooth2)                              \
  X("SPL_PLG", "veve", spl_plg)                              \
  X("SRF_EQUID", "vevrve", srf_equid)                        \
  X("SRF_REVOL", "vevevrvevi", srf_revol)                    \
  X("SRF_RULED", "vevevevi", srf_ruled)                      \
  X("SRF_RULED_P", "vevevivevi", srf_ruled_p)                \
  X("SRF_3DMESH", "aeviaevivevi", srf_3dmesh)                \
  X("SRF_UV", "vevrvr", srf_uv)                              \
  X("STEPUV", "vevrvrvrvrvr", stepuv)                        \
  X("SURFACE", "vevrvrvrvrvr", surface)                      \
  X("SURFACE_DU", "vevrvrvrvrvr", surface_du)                \
  X("SURFACE_DV", "vevrvrvrvrvr", surface_dv)                \
  X("SURFACE_INTERSEX", "veveaevi", surface_intersex)        \
  X("SURFACE_NORM", "vevrvrvrvrvr", surface_norm)            \
  X("SURFACE_SIDE", "vevrvrvi", surface_side)                \
  X("UVLINE", "vevrvrvrvrve", uvline)                        \
  X("WAIT_KEY", "", wait_key)                                \
  X("WIN2DOS", "vs", win2dos)

// The macro takes three parameters because a row passes three, though a declaration needs just the
// function. The row X("DELAY", "vi", delay) becomes ZSL3D_FN(delay); with the semicolon supplied
// here, since the rows have none between them. The definitions open with the same ZSL3D_FN, so a
// change to the parameter list in that macro reaches declaration and definition together.
#define ZSL3D_DECLARE(name, signature, fn) ZSL3D_FN(fn);
// Expands at global scope, ahead of the namespace below, and the definitions have to stand at
// global scope too, as they do in macro_system3d.cpp. A new row is declared here without further
// work, but its function must still be defined somewhere, or linking fails as soon as a table
// refers to it. ZSL3D_DECLARE is dropped right after use so that it does not leak into includers,
// while ZSL3D_ROWS stays defined for them to expand with a macro of their own.
ZSL3D_ROWS(ZSL3D_DECLARE)
#undef ZSL3D_DECLARE

namespace zor::macro3d {
// Reads a "GOTO/x,y,z,i,j,k" line into values (those not given 0); 0 when
// the line is no GOTO record.
int parse_goto_record(const char* line, double values[6]);
}  // namespace zor::macro3d
