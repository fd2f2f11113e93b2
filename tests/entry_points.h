// Every exported function that takes a context, in the order of orvelin.h:
// X(name) for each. The null-context checks of the tests and of the fuzz target run
// over this list; the tests check it against src/exports.txt.
#pragma once

// Expands X once for each name, passing the bare function name so that X can both turn it into
// text and take its address. Nothing separates the expansions, so X must bring its own comma or
// semicolon, as the E macro of the null test does. Each function listed has to take the context as
// its first parameter. That test also looks up the names in the exports file and fails for an
// export absent here, other than driver_entry, DllUnload and ppl_init, so a new context function
// must be added. Every line but the last needs its trailing backslash.
#define ORVELIN_CONTEXT_ENTRY_POINTS(X) \
  X(ppl_free) X(ppl_new_frame_size) X(ppl_new_frame_sizes) X(ppl_set_decimation) \
  X(ppl_reset_decimation) X(ppl_decimation) X(ppl_decimation_top_black_lines) \
  X(ppl_decimation_bottom_black_lines) X(ppl_sensor_type) X(ppl_set_sensor_type) \
  X(ppl_quality) X(ppl_set_quality) X(ppl_reset_quality) X(ppl_mean_collection) \
  X(ppl_set_mean_collection) X(ppl_reset_mean_collection) X(ppl_P3_only) \
  X(ppl_set_P3_only) X(ppl_reset_P3_only) X(ppl_h_mirror) X(ppl_v_mirror) \
  X(ppl_set_h_mirror) X(ppl_set_v_mirror) X(ppl_reset_mirrors) X(ppl_nf88_r_gain) \
  X(ppl_nf88_g_gain) X(ppl_nf88_b_gain) X(ppl_set_rgb_gain) X(ppl_set_r_gain) \
  X(ppl_set_g_gain) X(ppl_set_b_gain) X(ppl_reset_rgb_gain) X(ppl_r_delta) \
  X(ppl_g_delta) X(ppl_b_delta) X(ppl_set_rgb_delta) X(ppl_set_r_delta) \
  X(ppl_set_g_delta) X(ppl_set_b_delta) X(ppl_reset_rgb_delta) X(ppl_nf88_quals_r_gain) \
  X(ppl_nf88_quals_g_gain) X(ppl_nf88_quals_b_gain) X(ppl_set_quals_rgb_gain) \
  X(ppl_set_quals_r_gain) X(ppl_set_quals_g_gain) X(ppl_set_quals_b_gain) \
  X(ppl_reset_quals_rgb_gain) X(ppl_sensor_matrix) X(ppl_copy_sensor_matrix) \
  X(ppl_reset_sensor_matrix) X(ppl_nf88_sat) X(ppl_hue_degree) X(ppl_set_sat_hue) \
  X(ppl_set_sat) X(ppl_set_hue) X(ppl_reset_sat_hue) X(ppl_set_contrast_c) \
  X(ppl_set_contrast_xy) X(ppl_reset_contrast) X(ppl_r_dekneel_table) \
  X(ppl_g_dekneel_table) X(ppl_b_dekneel_table) X(ppl_copy_r_dekneel_table) \
  X(ppl_copy_g_dekneel_table) X(ppl_copy_b_dekneel_table) \
  X(ppl_reset_rgb_dekneel_table) X(ppl_contrast_table) X(ppl_yuv_contrast_gamma_table) \
  X(ppl_rgb_contrast_gamma_table) X(ppl_copy_contrast_table) X(ppl_yuv_gamma_table) \
  X(ppl_rgb_gamma_table) X(ppl_nf20_12_gamma) X(ppl_set_gamma) X(ppl_reset_gamma) \
  X(ppl_copy_yuv_gamma_table) X(ppl_copy_rgb_gamma_table) X(ppl_qual_BmGb_min) \
  X(ppl_qual_BmGb_max) X(ppl_qual_GrmR_min) X(ppl_qual_GrmR_max) \
  X(ppl_qual_BmGb_p_GrmR_min) X(ppl_qual_BmGb_p_GrmR_max) X(ppl_qual_BmGb_m_GrmR_min) \
  X(ppl_qual_BmGb_m_GrmR_max) X(ppl_qual_R_min) X(ppl_qual_R_max) X(ppl_qual_G_min) \
  X(ppl_qual_G_max) X(ppl_qual_B_min) X(ppl_qual_B_max) X(ppl_qAE_RGB_min) \
  X(ppl_qAE_RGB_max) X(ppl_set_qual_BmGb_min_max) X(ppl_set_qual_GrmR_min_max) \
  X(ppl_set_qual_BmGb_p_GrmR_min_max) X(ppl_set_qual_BmGb_m_GrmR_min_max) \
  X(ppl_set_qual_R_min_max) X(ppl_set_qual_G_min_max) X(ppl_set_qual_B_min_max) \
  X(ppl_set_qual_RGB_min_max) X(ppl_set_qAE_RGB_min_max) X(ppl_reset_qual_min_max) \
  X(ppl_reset_qAE_min_max) X(ppl_edge_threshold) X(ppl_set_edge_threshold) \
  X(ppl_reset_edge_threshold) X(ppl_nf88_edge_enhance_factor) \
  X(ppl_set_nf88_edge_enhance_factor) X(ppl_reset_nf88_edge_enhance_factor) \
  X(ppl_intl_3T_threshold) X(ppl_set_intl_3T_threshold) X(ppl_reset_intl_3T_threshold) \
  X(ppl_reset_all_controls) X(ppl_n_frame) X(ppl_n_sub_windows) \
  X(ppl_rgb_means_sub_windows) X(ppl_rgb_means_outside_all_sub_windows) \
  X(ppl_rgb_means_all_sub_windows) X(ppl_rgb_means_whole_frame) \
  X(ppl_rgb_means_whole_frame_4pts) X(ppl_rgb_means_whole_frame_central4) \
  X(ppl_rgb_means_whole_frame_central8) X(ppl_rgb_means_whole_frame_central16) \
  X(ppl_qAE_rgb_means_whole_frame) X(ppl_n_qAE_2x2_whole_frame) \
  X(ppl_qual_rgb_means_whole_frame) X(ppl_n_qual_2x2_whole_frame) X(ppl_r_histogram) \
  X(ppl_g_histogram) X(ppl_b_histogram) X(BaylorToI420MMX) X(BaylorToI420MMX_deci_2_1) \
  X(BaylorToI420MMX_intp_1_2) X(BaylorToYUYVMMX) X(BaylorToYUYVMMX_deci_2_1) \
  X(BaylorToYUYVMMX_intp_1_2) X(BaylorToUYVYMMX) X(BaylorToUYVYMMX_deci_2_1) \
  X(BaylorToUYVYMMX_intp_1_2) X(BaylorToRGB24MMX) X(BaylorToRGB24MMX_deci_2_1) \
  X(BaylorToRGB24MMX_intp_1_2) X(BaylorToRGB32MMX) X(BaylorToRGB32MMX_deci_2_1) \
  X(BaylorToRGB32MMX_intp_1_2) X(YUYVToI420MMX) X(UYVYToI420MMX) X(YUYVToRGB24MMX) \
  X(UYVYToRGB24MMX) X(YUYVYYYYToI420MMX) X(UYVYYYYYToI420MMX) X(RGB24ToRGB32MMX) \
  X(IntlYUYVToYUYVMMX) X(IntlYUYVToYUYVMMX_no_motion) X(IntlUYVYToUYVYMMX) \
  X(IntlUYVYToUYVYMMX_no_motion) X(IntlUYVYToYUYVMMX) X(IntlUYVYToYUYVMMX_no_motion) \
  X(IntlYUYVToI420MMX) X(IntlYUYVToI420MMX_no_motion) X(IntlUYVYToI420MMX) \
  X(IntlUYVYToI420MMX_no_motion) X(IntlYUYVToRGB24MMX) X(IntlYUYVToRGB24MMX_no_motion) \
  X(IntlUYVYToRGB24MMX) X(IntlUYVYToRGB24MMX_no_motion) X(ppl_process_blrtoi420) \
  X(ppl_process_blrtoyuyv) X(ppl_process_blrtouyvy) X(ppl_process_blrtorgb24) \
  X(ppl_process_blrtorgb32) X(ppl_process_yuyvtoi420) X(ppl_process_uyvytoi420) \
  X(ppl_process_yuyvtorgb24) X(ppl_process_uyvytorgb24) X(ppl_process_yuyvyyyytoi420) \
  X(ppl_process_uyvyyyyytoi420) X(ppl_process_rgb24torgb32) \
  X(ppl_process_intlyuyvtoyuyv) X(ppl_process_intluyvytouyvy) \
  X(ppl_process_intlyuyvtoi420) X(ppl_process_intluyvytoi420) \
  X(ppl_process_intlyuyvtorgb24) X(ppl_process_intluyvytorgb24)
