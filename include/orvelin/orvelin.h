/* orvelin: camera frame converters and their controls.
 *
 * A caller claims a context from a fixed pool of eight (ppl_init), sets controls,
 * converts frames with the exported converters (BaylorToI420MMX, YUYVToI420MMX, ...) or
 * the ppl_process_* dispatchers, reads the statistics of each Bayer frame and frees the
 * context (ppl_free). Nothing is allocated, nothing is logged, there are no threads.
 *
 * Results: setters, geometry and processing calls return 1 on success and 0 on refusal.
 * Calls on one context must not overlap; ppl_init and ppl_free must be serialised.
 *
 * Null pointers: every function that takes a context refuses a null one (ppl_init's
 * answer when the pool is taken) and writes nothing: results are 0, or a null pointer for
 * the table and statistics accessors. The one exception is ppl_n_sub_windows, which never
 * reads its context: it returns 48 (8 columns, 6 rows) for a null one too. A converter
 * refuses a null source, field or destination the same way; only the _no_motion
 * converters take a null prev_field, which they never read. A null output pointer
 * (ppl_sensor_matrix, ppl_n_sub_windows, ppl_nf20_12_gamma, ppl_set_contrast_c) is not
 * written, and a loader given a null table refuses it.
 *
 * Bayer input: 8 bits per sample, stride = width, even rows B G B G ..., odd rows
 * G R G R ...; it is corrected in place (gain, offset, RGB gamma table), so the source
 * frame is overwritten.
 * Output: I420 (Y plane, then U and V planes of a quarter each), YUYV (Y0 U Y1 V),
 * UYVY (U Y0 V Y1), RGB24 and RGB32 (blue, green, red in memory order; RGB32's fourth
 * byte 0; rows bottom-up unless vertical mirroring is on for Bayer input).
 *
 * YUYVYYYY and UYVYYYYY input (1.5 bytes per pixel) is read as lines of 3 x width / 2
 * bytes. The ppl_process_* functions run vector code without saving the floating-point
 * state; the exported converters do that themselves. */
#ifndef ORVELIN_H
#define ORVELIN_H

#include <stdint.h>

#include "orvelin/context.h"

#if defined(ORVELIN_BUILD)
#define ORVELIN_API __attribute__((visibility("default")))
#else
#define ORVELIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- module and lifecycle ------------------------------------------------------ */
ORVELIN_API int32_t driver_entry(void* driver_object, void* registry_path);
ORVELIN_API int32_t DllUnload(void);
ORVELIN_API ppl_context* ppl_init(void);
ORVELIN_API uint8_t ppl_free(ppl_context* ctx);

/* ---- geometry ------------------------------------------------------------------ */
/* Bayer input: width a multiple of 8 from 64 to 1280, height even from 12 to 1024. */
ORVELIN_API uint8_t ppl_new_frame_size(ppl_context* ctx, uint32_t width, uint32_t height);
ORVELIN_API uint8_t ppl_new_frame_sizes(ppl_context* ctx, uint32_t in_width,
                                        uint32_t in_height, uint32_t out_width,
                                        uint32_t out_height);
/* mode: -1 = 1:2 interpolation, 0 = full size, 1 = 2:1, 2 = 4:1 */
ORVELIN_API uint8_t ppl_set_decimation(ppl_context* ctx, int32_t mode,
                                       int32_t top_black_lines,
                                       int32_t bottom_black_lines);
ORVELIN_API uint8_t ppl_reset_decimation(ppl_context* ctx);
ORVELIN_API int32_t ppl_decimation(ppl_context* ctx);
ORVELIN_API int32_t ppl_decimation_top_black_lines(ppl_context* ctx);
ORVELIN_API int32_t ppl_decimation_bottom_black_lines(ppl_context* ctx);

/* ---- mode controls --------------------------------------------------------------- */
ORVELIN_API uint32_t ppl_sensor_type(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_sensor_type(ppl_context* ctx, uint32_t code);
ORVELIN_API uint32_t ppl_quality(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_quality(ppl_context* ctx, uint32_t quality);
ORVELIN_API void ppl_reset_quality(ppl_context* ctx);
ORVELIN_API uint8_t ppl_mean_collection(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_mean_collection(ppl_context* ctx, uint8_t on);
ORVELIN_API void ppl_reset_mean_collection(ppl_context* ctx);
ORVELIN_API uint8_t ppl_P3_only(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_P3_only(ppl_context* ctx, uint8_t on);
ORVELIN_API void ppl_reset_P3_only(ppl_context* ctx);
ORVELIN_API uint8_t ppl_h_mirror(ppl_context* ctx);
ORVELIN_API uint8_t ppl_v_mirror(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_h_mirror(ppl_context* ctx, uint8_t on);
ORVELIN_API uint8_t ppl_set_v_mirror(ppl_context* ctx, uint8_t on);
ORVELIN_API void ppl_reset_mirrors(ppl_context* ctx);

/* ---- gains, offsets, qual gains (gains in 8.8 fixed point) ---------------------- */
ORVELIN_API int32_t ppl_nf88_r_gain(ppl_context* ctx);
ORVELIN_API int32_t ppl_nf88_g_gain(ppl_context* ctx);
ORVELIN_API int32_t ppl_nf88_b_gain(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_rgb_gain(ppl_context* ctx, int32_t r, int32_t g, int32_t b);
ORVELIN_API uint8_t ppl_set_r_gain(ppl_context* ctx, int32_t v);
ORVELIN_API uint8_t ppl_set_g_gain(ppl_context* ctx, int32_t v);
ORVELIN_API uint8_t ppl_set_b_gain(ppl_context* ctx, int32_t v);
ORVELIN_API void ppl_reset_rgb_gain(ppl_context* ctx);
ORVELIN_API int32_t ppl_r_delta(ppl_context* ctx);
ORVELIN_API int32_t ppl_g_delta(ppl_context* ctx);
ORVELIN_API int32_t ppl_b_delta(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_rgb_delta(ppl_context* ctx, int32_t r, int32_t g, int32_t b);
ORVELIN_API uint8_t ppl_set_r_delta(ppl_context* ctx, int32_t v);
ORVELIN_API uint8_t ppl_set_g_delta(ppl_context* ctx, int32_t v);
ORVELIN_API uint8_t ppl_set_b_delta(ppl_context* ctx, int32_t v);
ORVELIN_API void ppl_reset_rgb_delta(ppl_context* ctx);
ORVELIN_API int32_t ppl_nf88_quals_r_gain(ppl_context* ctx);
ORVELIN_API int32_t ppl_nf88_quals_g_gain(ppl_context* ctx);
ORVELIN_API int32_t ppl_nf88_quals_b_gain(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_quals_rgb_gain(ppl_context* ctx, int32_t r, int32_t g,
                                           int32_t b);
ORVELIN_API uint8_t ppl_set_quals_r_gain(ppl_context* ctx, int32_t v);
ORVELIN_API uint8_t ppl_set_quals_g_gain(ppl_context* ctx, int32_t v);
ORVELIN_API uint8_t ppl_set_quals_b_gain(ppl_context* ctx, int32_t v);
ORVELIN_API void ppl_reset_quals_rgb_gain(ppl_context* ctx);

/* ---- sensor matrix (8.8), saturation (8.8), hue (degrees), contrast -------------- */
ORVELIN_API void ppl_sensor_matrix(ppl_context* ctx, int32_t out[9]);
ORVELIN_API uint8_t ppl_copy_sensor_matrix(ppl_context* ctx, const int32_t m[9]);
ORVELIN_API uint8_t ppl_reset_sensor_matrix(ppl_context* ctx);
ORVELIN_API uint32_t ppl_nf88_sat(ppl_context* ctx);
ORVELIN_API uint32_t ppl_hue_degree(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_sat_hue(ppl_context* ctx, uint32_t sat, int32_t hue);
ORVELIN_API uint8_t ppl_set_sat(ppl_context* ctx, uint32_t sat);
ORVELIN_API uint8_t ppl_set_hue(ppl_context* ctx, int32_t hue);
ORVELIN_API uint8_t ppl_reset_sat_hue(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_contrast_c(ppl_context* ctx, int32_t c, uint32_t* x_out,
                                       uint32_t* y_out);
ORVELIN_API uint8_t ppl_set_contrast_xy(ppl_context* ctx, uint32_t x, uint32_t y);
ORVELIN_API uint8_t ppl_reset_contrast(ppl_context* ctx);

/* ---- correction tables ------------------------------------------------------------ */
ORVELIN_API uint8_t* ppl_r_dekneel_table(ppl_context* ctx);
ORVELIN_API uint8_t* ppl_g_dekneel_table(ppl_context* ctx);
ORVELIN_API uint8_t* ppl_b_dekneel_table(ppl_context* ctx);
ORVELIN_API uint8_t ppl_copy_r_dekneel_table(ppl_context* ctx, const uint8_t* src);
ORVELIN_API uint8_t ppl_copy_g_dekneel_table(ppl_context* ctx, const uint8_t* src);
ORVELIN_API uint8_t ppl_copy_b_dekneel_table(ppl_context* ctx, const uint8_t* src);
ORVELIN_API void ppl_reset_rgb_dekneel_table(ppl_context* ctx);
ORVELIN_API uint8_t* ppl_contrast_table(ppl_context* ctx);
ORVELIN_API uint8_t* ppl_yuv_contrast_gamma_table(ppl_context* ctx);
ORVELIN_API uint8_t* ppl_rgb_contrast_gamma_table(ppl_context* ctx);
ORVELIN_API uint8_t ppl_copy_contrast_table(ppl_context* ctx, const uint8_t* src);
ORVELIN_API uint8_t* ppl_yuv_gamma_table(ppl_context* ctx);
ORVELIN_API uint8_t* ppl_rgb_gamma_table(ppl_context* ctx);
/* Returns the gamma exponent in 20.12; writes the step (1), the lowest (-32) and the
 * highest (32) gamma index of ppl_set_gamma through the non-null pointers. */
ORVELIN_API int32_t ppl_nf20_12_gamma(ppl_context* ctx, int32_t* step_out,
                                      int32_t* min_out, int32_t* max_out);
ORVELIN_API uint8_t ppl_set_gamma(ppl_context* ctx, int32_t index);
ORVELIN_API void ppl_reset_gamma(ppl_context* ctx);
ORVELIN_API uint8_t ppl_copy_yuv_gamma_table(ppl_context* ctx, const uint8_t* src);
ORVELIN_API uint8_t ppl_copy_rgb_gamma_table(ppl_context* ctx, const uint8_t* src);

/* ---- qual and qAE bands ----------------------------------------------------------- */
ORVELIN_API int32_t ppl_qual_BmGb_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_BmGb_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_GrmR_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_GrmR_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_BmGb_p_GrmR_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_BmGb_p_GrmR_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_BmGb_m_GrmR_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_BmGb_m_GrmR_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_R_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_R_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_G_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_G_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_B_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qual_B_max(ppl_context* ctx);
ORVELIN_API int32_t ppl_qAE_RGB_min(ppl_context* ctx);
ORVELIN_API int32_t ppl_qAE_RGB_max(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_qual_BmGb_min_max(ppl_context* ctx, int32_t min, int32_t max);
ORVELIN_API uint8_t ppl_set_qual_GrmR_min_max(ppl_context* ctx, int32_t min, int32_t max);
ORVELIN_API uint8_t ppl_set_qual_BmGb_p_GrmR_min_max(ppl_context* ctx, int32_t min,
                                                     int32_t max);
ORVELIN_API uint8_t ppl_set_qual_BmGb_m_GrmR_min_max(ppl_context* ctx, int32_t min,
                                                     int32_t max);
ORVELIN_API uint8_t ppl_set_qual_R_min_max(ppl_context* ctx, int32_t min, int32_t max);
ORVELIN_API uint8_t ppl_set_qual_G_min_max(ppl_context* ctx, int32_t min, int32_t max);
ORVELIN_API uint8_t ppl_set_qual_B_min_max(ppl_context* ctx, int32_t min, int32_t max);
ORVELIN_API uint8_t ppl_set_qual_RGB_min_max(ppl_context* ctx, int32_t r_min, int32_t r_max,
                                             int32_t g_min, int32_t g_max, int32_t b_min,
                                             int32_t b_max);
ORVELIN_API uint8_t ppl_set_qAE_RGB_min_max(ppl_context* ctx, int32_t min, int32_t max);
ORVELIN_API uint8_t ppl_reset_qual_min_max(ppl_context* ctx);
ORVELIN_API void ppl_reset_qAE_min_max(ppl_context* ctx);

/* ---- edge enhancement and interlace thresholds ------------------------------------ */
ORVELIN_API uint32_t ppl_edge_threshold(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_edge_threshold(ppl_context* ctx, uint32_t v);
ORVELIN_API void ppl_reset_edge_threshold(ppl_context* ctx);
ORVELIN_API uint32_t ppl_nf88_edge_enhance_factor(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_nf88_edge_enhance_factor(ppl_context* ctx, uint32_t v);
ORVELIN_API void ppl_reset_nf88_edge_enhance_factor(ppl_context* ctx);
ORVELIN_API uint32_t ppl_intl_3T_threshold(ppl_context* ctx);
ORVELIN_API uint8_t ppl_set_intl_3T_threshold(ppl_context* ctx, uint32_t v);
ORVELIN_API void ppl_reset_intl_3T_threshold(ppl_context* ctx);

ORVELIN_API uint8_t ppl_reset_all_controls(ppl_context* ctx);

/* ---- statistics of the last Bayer frame (8.8 means: 256 = one level) -------------- */
ORVELIN_API uint32_t ppl_n_frame(ppl_context* ctx);
ORVELIN_API uint32_t ppl_n_sub_windows(ppl_context* ctx, uint32_t* columns, uint32_t* rows);
ORVELIN_API const uint32_t* ppl_rgb_means_sub_windows(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_rgb_means_outside_all_sub_windows(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_rgb_means_all_sub_windows(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_rgb_means_whole_frame(ppl_context* ctx);
/* The next four return module-wide buffers, shared by all contexts, when the quality
 * is below 3: a result stays valid until the next call of the same accessor. */
ORVELIN_API const uint32_t* ppl_rgb_means_whole_frame_4pts(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_rgb_means_whole_frame_central4(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_rgb_means_whole_frame_central8(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_rgb_means_whole_frame_central16(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_qAE_rgb_means_whole_frame(ppl_context* ctx);
ORVELIN_API uint32_t ppl_n_qAE_2x2_whole_frame(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_qual_rgb_means_whole_frame(ppl_context* ctx);
ORVELIN_API uint32_t ppl_n_qual_2x2_whole_frame(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_r_histogram(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_g_histogram(ppl_context* ctx);
ORVELIN_API const uint32_t* ppl_b_histogram(ppl_context* ctx);

/* ---- converters ----------------------------------------------------------------------
 * Each returns its dispatcher's result, or 0 after writing a plain substitute frame when
 * a buffer is not 8-byte aligned, the processor lacks integer SSE or the floating-point
 * state cannot be saved. The substitute is written only for sizes within the largest
 * frames converted, no side 0: input 1280 x 1024 (the Bayer output follows by the mode),
 * output 2560 x 2048; for larger sizes nothing is written. */
#define PPL_BAYER_ARGS ppl_context* ctx, uint8_t* src, uint8_t* dst, uint32_t width, uint32_t height
#define PPL_PROG_ARGS                                                                    \
  ppl_context *ctx, const uint8_t *src, uint8_t *dst, uint32_t in_width,                 \
      uint32_t in_height, uint32_t out_width, uint32_t out_height
#define PPL_INTL_ARGS                                                                    \
  ppl_context *ctx, const uint8_t *prev_field, const uint8_t *even_field,                \
      const uint8_t *odd_field, uint8_t *dst, uint32_t in_width, uint32_t in_height,     \
      uint32_t out_width, uint32_t out_height

ORVELIN_API uint8_t BaylorToI420MMX(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToI420MMX_deci_2_1(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToI420MMX_intp_1_2(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToYUYVMMX(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToYUYVMMX_deci_2_1(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToYUYVMMX_intp_1_2(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToUYVYMMX(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToUYVYMMX_deci_2_1(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToUYVYMMX_intp_1_2(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToRGB24MMX(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToRGB24MMX_deci_2_1(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToRGB24MMX_intp_1_2(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToRGB32MMX(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToRGB32MMX_deci_2_1(PPL_BAYER_ARGS);
ORVELIN_API uint8_t BaylorToRGB32MMX_intp_1_2(PPL_BAYER_ARGS);

/* YUV input. Packed 4:2:2 frames and fields are lines of 2 x in_width bytes. The
 * progressive converters convert at full size only (another mode: nothing written,
 * result 0); the I420 ones honour both mirror flags (the planes become their exact
 * mirror images, black lines included), RGB24 output is never mirrored. Every converter
 * draws the black lines of its geometry (Y 16 and U, V 128; RGB24 zero bytes) above and
 * below the picture, except at 1:2, where the picture starts at the top and the rows
 * after it are not written. In I420 output, chroma row top / 2 + q holds the average of
 * picture lines 2q and 2q + 1, every other chroma row is black; the chroma planes hold
 * out_height / 2 rows. RGB24 rows are stored bottom-up, limited-range BT.601 (weights in
 * 64ths, truncating), bright blue saturating at 255.
 *
 * YUYVYYYY and UYVYYYYY (one layout under two names, read alike): lines of 12-byte units
 * of 8 pixels; the luma of pixels 0..3 at unit bytes 0, 2, 4, 6 and of pixels 4..7 at
 * bytes 8..11, four chroma bytes c0..c3 at 1, 3, 5, 7. With a and b the chroma bytes of a
 * unit on source lines 2p and 2p + 1, chroma row p takes, per unit j,
 *     U[4j .. 4j + 3] = a0 a2 b0 b2,   V[4j .. 4j + 3] = a1 a3 b1 b3.
 *
 * Geometries set through ppl_new_frame_size and ppl_set_decimation whose input width is
 * not a multiple of 16, or whose output rows are not whole 8-pixel steps (16 for I420),
 * are not converted: nothing is written and the result is 0. Every size pair that
 * ppl_new_frame_sizes accepts meets both. */
ORVELIN_API uint8_t YUYVToI420MMX(PPL_PROG_ARGS);
ORVELIN_API uint8_t UYVYToI420MMX(PPL_PROG_ARGS);
ORVELIN_API uint8_t YUYVToRGB24MMX(PPL_PROG_ARGS);
ORVELIN_API uint8_t UYVYToRGB24MMX(PPL_PROG_ARGS);
ORVELIN_API uint8_t YUYVYYYYToI420MMX(PPL_PROG_ARGS);
ORVELIN_API uint8_t UYVYYYYYToI420MMX(PPL_PROG_ARGS);
/* Converts nothing and returns 0. */
ORVELIN_API uint8_t RGB24ToRGB32MMX(PPL_PROG_ARGS);

/* Interlaced fields: even_field gives the even output lines, odd_field the odd ones; the
 * chroma of an odd line (every line pair but the last) is replaced by the average of the
 * even lines above and below where the motion test against prev_field finds it moving
 * (ppl_set_intl_3T_threshold). At 2:1 and 4:1 the even field alone is reduced. The
 * _no_motion converters weave without the test and convert nothing at 1:2 (result 0);
 * the UYVY-to-YUYV converters convert nothing (result 0). Never mirrored. */
ORVELIN_API uint8_t IntlYUYVToYUYVMMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlYUYVToYUYVMMX_no_motion(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToUYVYMMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToUYVYMMX_no_motion(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToYUYVMMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToYUYVMMX_no_motion(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlYUYVToI420MMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlYUYVToI420MMX_no_motion(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToI420MMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToI420MMX_no_motion(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlYUYVToRGB24MMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlYUYVToRGB24MMX_no_motion(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToRGB24MMX(PPL_INTL_ARGS);
ORVELIN_API uint8_t IntlUYVYToRGB24MMX_no_motion(PPL_INTL_ARGS);

/* ---- dispatchers: as the converters, without their checks and without saving the
 * floating-point state ----------------------------------------------------------------- */
ORVELIN_API uint8_t ppl_process_blrtoi420(PPL_BAYER_ARGS);
ORVELIN_API uint8_t ppl_process_blrtoyuyv(PPL_BAYER_ARGS);
ORVELIN_API uint8_t ppl_process_blrtouyvy(PPL_BAYER_ARGS);
ORVELIN_API uint8_t ppl_process_blrtorgb24(PPL_BAYER_ARGS);
ORVELIN_API uint8_t ppl_process_blrtorgb32(PPL_BAYER_ARGS);
ORVELIN_API uint8_t ppl_process_yuyvtoi420(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_uyvytoi420(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_yuyvtorgb24(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_uyvytorgb24(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_yuyvyyyytoi420(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_uyvyyyyytoi420(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_rgb24torgb32(PPL_PROG_ARGS);
ORVELIN_API uint8_t ppl_process_intlyuyvtoyuyv(PPL_INTL_ARGS);
ORVELIN_API uint8_t ppl_process_intluyvytouyvy(PPL_INTL_ARGS);
ORVELIN_API uint8_t ppl_process_intlyuyvtoi420(PPL_INTL_ARGS);
ORVELIN_API uint8_t ppl_process_intluyvytoi420(PPL_INTL_ARGS);
ORVELIN_API uint8_t ppl_process_intlyuyvtorgb24(PPL_INTL_ARGS);
ORVELIN_API uint8_t ppl_process_intluyvytorgb24(PPL_INTL_ARGS);

#ifdef __cplusplus
}
#endif

#endif
