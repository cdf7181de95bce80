#pragma once
// The argument conventions of the 2D library's macro functions: each
// argument is a pointer to the payload of a value or to an array, in
// signature order. Handles point at ObjectRef2D records the script owns.
#include "lib2d/detail.h"
#include "zsl/zsl.h"

namespace zor2d::macro {

inline ZslPayload& at(void** a, int k) { return *static_cast<ZslPayload*>(a[k]); }
inline int& int_at(void** a, int k) { return at(a, k).i; }
inline double& real_at(void** a, int k) { return at(a, k).r; }
inline const char* text_at(void** a, int k) { return at(a, k).s; }
inline ObjectRef2D*& ref_at(void** a, int k) { return reinterpret_cast<ObjectRef2D*&>(at(a, k).h); }
inline ZslArray* array_at(void** a, int k) { return static_cast<ZslArray*>(a[k]); }

// A result text into a string argument (the old string freed); error 400
// when no copy can be made.
void set_text(void** a, int k, const char* text);
// The array grown to hold n elements of type (0 integer, 1 real, 2 handle)
// when it holds fewer.
void ensure_size(ZslArray* array, int n, uint32_t type);

// A new reference record of kind to object; error 400 without memory.
ObjectRef2D* new_ref(int kind, void* object);
// Frees a record new_ref made (REMOVE, RMVNERASE).
void free_ref(ObjectRef2D* r);

// Error codes of the functions.
constexpr int kCancelled = 0, kWrongKind = 308, kEmpty = 311, kRange = 312, kNoMemory = 400;

}  // namespace zor2d::macro

// Functions of the call table, one per row.
#define ZOR2D_MACRO_FN(name) int zsl2d_##name(void** a)
ZOR2D_MACRO_FN(beep);
ZOR2D_MACRO_FN(check_esc);
ZOR2D_MACRO_FN(wait_key);
ZOR2D_MACRO_FN(error_message);
ZOR2D_MACRO_FN(autoscale);
ZOR2D_MACRO_FN(create_arc_3p);
ZOR2D_MACRO_FN(create_line);
ZOR2D_MACRO_FN(create_line_ar);
ZOR2D_MACRO_FN(create_arc_cr2a);
ZOR2D_MACRO_FN(create_point);
ZOR2D_MACRO_FN(create_tmp_point);
ZOR2D_MACRO_FN(remove);
ZOR2D_MACRO_FN(remove_tmp_points);
ZOR2D_MACRO_FN(hide);
ZOR2D_MACRO_FN(display);
ZOR2D_MACRO_FN(rmvnerase);
ZOR2D_MACRO_FN(obj_type);
ZOR2D_MACRO_FN(get_time);
ZOR2D_MACRO_FN(get_date);
ZOR2D_MACRO_FN(path_filename);
ZOR2D_MACRO_FN(remove_file);
ZOR2D_MACRO_FN(rename_file);
ZOR2D_MACRO_FN(copy_file);
ZOR2D_MACRO_FN(access_file);
ZOR2D_MACRO_FN(obj_end_points);
ZOR2D_MACRO_FN(arc3p_appr_by_lines);
ZOR2D_MACRO_FN(arc3p_cr);
ZOR2D_MACRO_FN(arc_par);
ZOR2D_MACRO_FN(test_procedure22);
ZOR2D_MACRO_FN(delphi1);
ZOR2D_MACRO_FN(delphi2);
ZOR2D_MACRO_FN(dlg_box);
ZOR2D_MACRO_FN(dlg_button);
ZOR2D_MACRO_FN(dlg_ctl_gray);
ZOR2D_MACRO_FN(dlg_ctl_pos);
ZOR2D_MACRO_FN(dlg_end);
ZOR2D_MACRO_FN(dlg_get_int);
ZOR2D_MACRO_FN(dlg_get_list);
ZOR2D_MACRO_FN(dlg_get_real);
ZOR2D_MACRO_FN(dlg_get_str);
ZOR2D_MACRO_FN(dlg_list);
ZOR2D_MACRO_FN(dlg_picbmp);
ZOR2D_MACRO_FN(dlg_set_int);
ZOR2D_MACRO_FN(dlg_set_int_val);
ZOR2D_MACRO_FN(dlg_set_real);
ZOR2D_MACRO_FN(dlg_set_real_val);
ZOR2D_MACRO_FN(dlg_set_str);
ZOR2D_MACRO_FN(dlg_set_str_val);
ZOR2D_MACRO_FN(dlg_show);
ZOR2D_MACRO_FN(get_macro_path);
ZOR2D_MACRO_FN(get_macro_show_mode);
ZOR2D_MACRO_FN(get_macro_parameters);
ZOR2D_MACRO_FN(get_macro_startpoint);
ZOR2D_MACRO_FN(get_macro_geo_points);
ZOR2D_MACRO_FN(create_macro_conts);
ZOR2D_MACRO_FN(write_contours_to_macro);
ZOR2D_MACRO_FN(apt_open);
ZOR2D_MACRO_FN(apt_close);
ZOR2D_MACRO_FN(apt_partno);
ZOR2D_MACRO_FN(apt_remark);
ZOR2D_MACRO_FN(apt_insert);
ZOR2D_MACRO_FN(apt_cutter);
ZOR2D_MACRO_FN(apt_toolno);
ZOR2D_MACRO_FN(apt_from);
ZOR2D_MACRO_FN(apt_goto);
ZOR2D_MACRO_FN(apt_arcslp);
ZOR2D_MACRO_FN(apt_spindl);
ZOR2D_MACRO_FN(apt_fedrat);
ZOR2D_MACRO_FN(apt_rapid);
ZOR2D_MACRO_FN(apt_coolnt_on);
ZOR2D_MACRO_FN(apt_coolnt_off);
ZOR2D_MACRO_FN(apt_toolon);
ZOR2D_MACRO_FN(apt_cutcom);
ZOR2D_MACRO_FN(apt_cutcom_off);
ZOR2D_MACRO_FN(apt_stop);
ZOR2D_MACRO_FN(apt_cycle);
ZOR2D_MACRO_FN(apt_fini);
ZOR2D_MACRO_FN(create_spline);
ZOR2D_MACRO_FN(create_evolvent);
ZOR2D_MACRO_FN(create_ellipse);
ZOR2D_MACRO_FN(create_spiral);
ZOR2D_MACRO_FN(create_conic);
ZOR2D_MACRO_FN(create_contour);
ZOR2D_MACRO_FN(create_equidistant);
ZOR2D_MACRO_FN(create_border);
ZOR2D_MACRO_FN(add_elem_cont);
ZOR2D_MACRO_FN(dup_object);
ZOR2D_MACRO_FN(input_int);
ZOR2D_MACRO_FN(input_real);
ZOR2D_MACRO_FN(input_point);
ZOR2D_MACRO_FN(get_point_mes);
ZOR2D_MACRO_FN(get_filename);
ZOR2D_MACRO_FN(get_object);
ZOR2D_MACRO_FN(get_obj);
ZOR2D_MACRO_FN(get_object_s);
ZOR2D_MACRO_FN(get_obj_s);
ZOR2D_MACRO_FN(get_object_n);
ZOR2D_MACRO_FN(get_contour_orient);
ZOR2D_MACRO_FN(find_external_contour);
ZOR2D_MACRO_FN(get_path);
ZOR2D_MACRO_FN(init_new_path);
ZOR2D_MACRO_FN(init_path);
ZOR2D_MACRO_FN(show_path);
ZOR2D_MACRO_FN(show_path_dinamic);
ZOR2D_MACRO_FN(get_path_cod);
ZOR2D_MACRO_FN(confirm);
ZOR2D_MACRO_FN(display_fill);
ZOR2D_MACRO_FN(display_array_fill);
ZOR2D_MACRO_FN(move);
ZOR2D_MACRO_FN(rotate);
ZOR2D_MACRO_FN(scale);
ZOR2D_MACRO_FN(mirror);
ZOR2D_MACRO_FN(get_elements_from_contour);
ZOR2D_MACRO_FN(conv_cont_to_spl);
ZOR2D_MACRO_FN(conv_spl_to_rgcont);
ZOR2D_MACRO_FN(y_by_x_on_curve);
ZOR2D_MACRO_FN(x_by_y_on_curve);
ZOR2D_MACRO_FN(cross_points);
ZOR2D_MACRO_FN(arc_appr_by_lines);
ZOR2D_MACRO_FN(obj_appr_by_lines);
ZOR2D_MACRO_FN(obj_appr_by_lines_max_len);
ZOR2D_MACRO_FN(diff_element);
ZOR2D_MACRO_FN(length_element);
ZOR2D_MACRO_FN(point_on_element_by_length);
ZOR2D_MACRO_FN(set_font);
ZOR2D_MACRO_FN(set_text_params);
ZOR2D_MACRO_FN(create_line_text);
ZOR2D_MACRO_FN(create_arc_text);
ZOR2D_MACRO_FN(test_procedure);
ZOR2D_MACRO_FN(test_procedure2);
ZOR2D_MACRO_FN(test_procedure21);
ZOR2D_MACRO_FN(ptsquasi);
ZOR2D_MACRO_FN(quasieq);
ZOR2D_MACRO_FN(cntquasi);
ZOR2D_MACRO_FN(get_basearrays);
