/* The pipeline context record: one slot of the module's pool of eight.
 *
 * Callers normally treat ppl_context as opaque and use the functions of orvelin.h.
 * The record is published so that tools and tests can inspect the per-path parameter
 * blocks; nothing in it may be written from outside the library. */
#ifndef ORVELIN_CONTEXT_H
#define ORVELIN_CONTEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vector entries of a parameter block, L = 16-bit lanes per entry (4 for the 8-pixel
 * path, 8 for the 16-pixel path). Every entry is the exact image of one register. */
#define PPL_PARAM_VECTORS(L)                                                           \
  int16_t qual_bmgb_lo[L];                                                             \
  int16_t qual_bmgb_hi[L];                                                             \
  int16_t qual_grmr_lo[L];                                                             \
  int16_t qual_grmr_hi[L];                                                             \
  int16_t qual_bmgb_p_grmr_lo[L];                                                      \
  int16_t qual_bmgb_p_grmr_hi[L];                                                      \
  int16_t qual_bmgb_m_grmr_lo[L];                                                      \
  int16_t qual_bmgb_m_grmr_hi[L];                                                      \
  uint16_t qual_rgb_bounds[4][L];                                                      \
  uint8_t qae_min_vec[2 * (L)];                                                        \
  uint8_t qae_min_m1_vec[2 * (L)];                                                     \
  uint8_t qae_max_p1_vec[2 * (L)];                                                     \
  int16_t edge_threshold_vec[L];                                                       \
  int16_t edge_factor_vec[L];                                                          \
  int16_t intl_3T_threshold_vec[L];                                                    \
  int16_t rgb_matrix[9][L];                                                            \
  int16_t rgb_ycc_matrix[9][L];                                                        \
  int16_t yuv_coef[9][L];                                                              \
  uint16_t gain_vec_even[L];                                                           \
  uint16_t gain_vec_odd[L];                                                            \
  int16_t delta_vec_even[L];                                                           \
  int16_t delta_vec_odd[L];                                                            \
  int16_t yuv_y_offset[L];                                                             \
  int16_t ycc_y_offset[L];                                                             \
  int16_t rgb_matrix_round[L];                                                         \
  uint8_t saved_raw_block0[2 * (L)];                                                   \
  uint8_t saved_raw_block1[2 * (L)];                                                   \
  uint8_t rgb_q3_block[2 * (L)];                                                       \
  uint8_t q2_rgb_lines[6][2 * (L)];                                                    \
  uint8_t q3_deci_saved[2][2 * (L)];                                                   \
  uint8_t intl_i420_saved[4][2 * (L)];                                                 \
  uint8_t intl_saved_groups[2][2 * (L)];

/* Scalar entries, the same on both paths (values differ where the block width does). */
#define PPL_PARAM_SCALARS                                                              \
  /* statistics grid, in blocks and line pairs of the path */                          \
  int32_t win_first_block;                                                             \
  int32_t win_block_limit;                                                             \
  int32_t win_first_pair;                                                              \
  int32_t win_width_blocks;                                                            \
  int32_t win_height_pairs;                                                            \
  int32_t cell_blocks;                                                                 \
  int32_t cell_pairs;                                                                  \
  uint32_t win_recip_r;                                                                \
  uint32_t win_recip_g;                                                                \
  uint32_t win_recip_b;                                                                \
  /* frame scales */                                                                   \
  int32_t blocks_per_line;                                                             \
  int32_t line_pairs;                                                                  \
  uint32_t stats_scale_q0;                                                             \
  uint32_t stats_scale_q1;                                                             \
  uint32_t stats_scale_q2;                                                             \
  uint32_t stats_scale_q3;                                                             \
  /* output geometry: destination offsets and advances, in bytes */                    \
  int32_t q3_y_offset0;                                                                \
  int32_t q3_y_offset1;                                                                \
  int32_t q3_y_line0_offset;                                                           \
  int32_t q3_y_line1_offset;                                                           \
  int32_t q3_y_step;                                                                   \
  int32_t q3_y_pair_step;                                                              \
  int32_t q3_y_aux;                                                                    \
  int32_t q3_u_step;                                                                   \
  int32_t q3_u_pair_step;                                                              \
  int32_t q3_u_aux;                                                                    \
  int32_t yuyv_q3_steps[6];                                                            \
  int32_t rgb24_q3_steps[7];                                                           \
  int32_t rgb32_q3_steps[10];                                                          \
  int32_t i420_y_block_step;                                                           \
  int32_t i420_y_pair_step;                                                            \
  int32_t i420_u_block_step;                                                           \
  int32_t i420_u_pair_step;                                                            \
  int32_t yuyv_block_step;                                                             \
  int32_t yuyv_pair_step;                                                              \
  int32_t rgb24_block_step;                                                            \
  int32_t rgb24_pair_step;                                                             \
  int32_t rgb24_intp_line_offsets[4];                                                  \
  int32_t rgb32_block_step;                                                            \
  int32_t rgb32_pair_step;                                                             \
  int32_t i420_line1_offset;                                                           \
  int32_t yuyv_line1_offset;                                                           \
  int32_t rgb24_line1_offset;                                                          \
  int32_t rgb32_line1_offset;                                                          \
  /* moving marker of the I420 substitute frame, 0..29 */                              \
  int32_t fallback_marker_pos;

typedef struct ppl_params_p3 {
  PPL_PARAM_VECTORS(4)
  PPL_PARAM_SCALARS
} __attribute__((aligned(16))) ppl_params_p3;

typedef struct ppl_params_sse2 {
  PPL_PARAM_VECTORS(8)
  PPL_PARAM_SCALARS
} __attribute__((aligned(16))) ppl_params_sse2;

/* Frame statistics of the last Bayer frame: raw sums while the driver runs, means after
 * the dispatcher's post-processing. Every triple is R, G, B; G holds both greens of a
 * 2 x 2 cell. */
typedef struct ppl_stats {
  uint32_t r_histogram[256];
  uint32_t g_histogram[256];
  uint32_t b_histogram[256];
  uint32_t win_rgb[48][3];       /* 8 x 6 sub-windows, row by row */
  uint32_t outside_rgb[3];       /* the sink cell: samples outside the grid */
  uint32_t win_cells[49];        /* 2 x 2 cells summed into each sub-window, then the sink */
  uint32_t all_windows_rgb[3];
  uint32_t whole_frame_rgb[3];
  uint32_t qae_rgb[3];
  uint32_t n_qae_2x2;
  uint32_t qual_rgb[3];
  uint32_t n_qual_2x2;
  uint32_t stats_scale;          /* not cleared between frames */
} ppl_stats;

enum {
  PPL_RING_AREA_BYTES = 24608, /* 8192 + 4 x 4096 + room to align the first ring */
  PPL_RING0_BYTES = 8192,
  PPL_RING_BYTES = 4096
};

typedef struct ppl_context {
  uint8_t in_use;
  ppl_params_p3 params_p3;
  ppl_params_sse2 params_sse2;

  /* shared area */
  uint8_t p3_only;
  uint32_t sensor_type;
  int32_t decimation;
  int32_t top_black_lines;
  int32_t bottom_black_lines;
  int32_t in_width;
  int32_t in_height;
  int32_t in_pixels;
  int32_t in_pixels_div2;
  int32_t in_pixels_div4;
  int32_t in_pixels_div8;
  int32_t out_width;
  int32_t out_height;
  int32_t out_width_div2;
  int32_t out_pixels;
  int32_t out_pixels_div4;
  uint32_t frame_count;
  uint32_t quality;
  uint8_t r_dekneel_table[256];
  uint8_t g_dekneel_table[256];
  uint8_t b_dekneel_table[256];
  uint8_t contrast_table[256];
  uint8_t yuv_contrast_gamma_table[256];
  uint8_t rgb_contrast_gamma_table[256];
  uint8_t yuv_gamma_table[256];
  uint8_t rgb_gamma_table[256];
  uint8_t mean_collection;
  int32_t r_gain, g_gain, b_gain;
  int32_t r_delta, g_delta, b_delta;
  int32_t sensor_matrix[9];
  int32_t quals_r_gain, quals_g_gain, quals_b_gain;
  int32_t qual_bmgb_min, qual_bmgb_max;
  int32_t qual_grmr_min, qual_grmr_max;
  int32_t qual_bmgb_p_grmr_min, qual_bmgb_p_grmr_max;
  int32_t qual_bmgb_m_grmr_min, qual_bmgb_m_grmr_max;
  int32_t qual_r_min, qual_r_max, qual_r_range;
  int32_t qual_g_min, qual_g_max, qual_g_range;
  int32_t qual_b_min, qual_b_max, qual_b_range;
  int32_t qae_min, qae_max;
  uint32_t edge_threshold;
  uint32_t edge_enhance_factor;
  uint32_t intl_3T_threshold;
  int32_t contrast_c;
  uint32_t saturation;
  uint32_t hue_degrees;
  int32_t color_matrices[30];
  int32_t gamma_nf20_12;
  uint8_t h_mirror;
  uint8_t v_mirror;
  ppl_stats stats;

  /* scratch: the five line rings, 32-byte aligned inside ring_area */
  uint8_t ring_area[PPL_RING_AREA_BYTES];
  uint8_t* line_ring0; /* 8192 bytes, indexed modulo 8192 */
  uint8_t* line_ring1; /* 4096 bytes each, indexed modulo 4096 */
  uint8_t* line_ring2;
  uint8_t* line_ring3;
  uint8_t* line_ring4;
} __attribute__((aligned(32))) ppl_context;

#ifdef __cplusplus
}
#endif

#endif
