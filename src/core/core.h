// Internals of the pipeline core shared by its files, the engines and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvelin/orvelin.h"

namespace orvelin {

constexpr int pool_slots = 8;
extern ppl_context ppl_context_pool[pool_slots];

// ---- null guards -----------------------------------------------------------------------
// ppl_init answers a null context when the pool is taken, so callers will pass one: every
// entry point that reads the context refuses it (all but ppl_n_sub_windows), and every
// converter a null buffer, before reading or writing anything. The result is the zero of
// the entry's type: 0, or a null pointer.
template <class... P>
constexpr bool any_null(const P*... p) {
  return ((p == nullptr) || ...);
}
#define PPL_REFUSE_NULL(...)                             \
  do {                                                   \
    if (::orvelin::any_null(__VA_ARGS__)) return {};     \
  } while (0)
#define PPL_REFUSE_NULL_VOID(...)                        \
  do {                                                   \
    if (::orvelin::any_null(__VA_ARGS__)) return;        \
  } while (0)
// A getter of one stored value.
#define PPL_GETTER(type, name, field) \
  type name(ppl_context* c) {         \
    PPL_REFUSE_NULL(c);               \
    return c->field;                  \
  }

// An interlaced converter or dispatcher runs the motion test, and so reads the previous
// field, unless its name ends in _no_motion.
constexpr bool runs_motion_test(std::string_view name) {
  constexpr std::string_view no_motion = "_no_motion";
  return name.size() < no_motion.size() ||
         name.substr(name.size() - no_motion.size()) != no_motion;
}

// The null arguments an interlaced converter refuses: the previous field only where it
// runs the motion test, so the _no_motion converters, which never read it, may be given
// none.
inline bool intl_null_refused(const ppl_context* c, bool motion, const uint8_t* prev,
                              const uint8_t* even, const uint8_t* odd, const uint8_t* dst) {
  return any_null(c, even, odd, dst) || (motion && !prev);
}

// The largest frames the library converts: Bayer and YUV input, and every output.
constexpr uint32_t max_in_width = 1280, max_in_height = 1024;
constexpr uint32_t max_out_width = 2560, max_out_height = 2048;

// ---- parameter-block builders: one per group of entries and path --------------------
#define PPL_DECLARE_BUILDER(name)         \
  uint8_t name##_p3(ppl_context* ctx);    \
  uint8_t name##_sse2(ppl_context* ctx);
PPL_DECLARE_BUILDER(build_stats_grid)
PPL_DECLARE_BUILDER(build_frame_scales)
PPL_DECLARE_BUILDER(build_out_geometry)
PPL_DECLARE_BUILDER(build_mirrors)
PPL_DECLARE_BUILDER(build_rgb_gain)
PPL_DECLARE_BUILDER(build_r_gain)
PPL_DECLARE_BUILDER(build_g_gain)
PPL_DECLARE_BUILDER(build_b_gain)
PPL_DECLARE_BUILDER(build_rgb_delta)
PPL_DECLARE_BUILDER(build_r_delta)
PPL_DECLARE_BUILDER(build_g_delta)
PPL_DECLARE_BUILDER(build_b_delta)
PPL_DECLARE_BUILDER(build_quals_rgb_gain)
PPL_DECLARE_BUILDER(build_quals_r_gain)
PPL_DECLARE_BUILDER(build_quals_g_gain)
PPL_DECLARE_BUILDER(build_quals_b_gain)
PPL_DECLARE_BUILDER(build_color_matrix)
PPL_DECLARE_BUILDER(build_qual_bmgb)
PPL_DECLARE_BUILDER(build_qual_grmr)
PPL_DECLARE_BUILDER(build_qual_bmgb_p_grmr)
PPL_DECLARE_BUILDER(build_qual_bmgb_m_grmr)
PPL_DECLARE_BUILDER(build_qual_rgb)
PPL_DECLARE_BUILDER(build_qual_r)
PPL_DECLARE_BUILDER(build_qual_b)
PPL_DECLARE_BUILDER(build_qae)
PPL_DECLARE_BUILDER(build_edge_threshold)
PPL_DECLARE_BUILDER(build_edge_factor)
PPL_DECLARE_BUILDER(build_intl_3t_threshold)
#undef PPL_DECLARE_BUILDER

using builder_fn = uint8_t (*)(ppl_context*);

// The setter bracket: saves the floating-point state and runs the 8-pixel path's
// builders (integer SSE) and then the 16-pixel path's (SSE2). Returns 1 when the save
// failed or no builder ran, otherwise the AND of the builders' results. `saved` tells
// the caller whether the save succeeded.
uint8_t rebuild(ppl_context* ctx, const builder_fn* p3, const builder_fn* sse2, int count,
                bool* saved = nullptr);
inline uint8_t rebuild1(ppl_context* ctx, builder_fn p3, builder_fn sse2) {
  return rebuild(ctx, &p3, &sse2, 1);
}

// The 16-pixel statistics grid is built only for frames at least this wide; that path
// never runs a frame whose grid it has not built.
constexpr int sse2_min_width = 128;

// ---- geometry -------------------------------------------------------------------------
// Input sizes the geometry accepts: a width that is a multiple of 8 from 64 to 1280 and an
// even height from 12 to 1024.
bool input_size_ok(uint32_t width, uint32_t height);
// Mode 0, no black lines and no input size, stored without the bracket: what a context
// holds when its geometry could not be rebuilt. No frame runs until an accepted size has
// rebuilt every entry.
void clear_geometry(ppl_context* ctx);

// ---- colour matrices ----------------------------------------------------------------
// The 30 entries of color_matrices for a saturation, hue (0..359) and contrast.
void compute_color_matrices(uint32_t sat, uint32_t hue, int32_t contrast_c, int32_t out[30]);
struct colour_coefs {
  int16_t rgb_matrix[9], rgb_ycc_matrix[9], yuv_coef[9];
  int16_t yuv_y_offset, ycc_y_offset, rgb_matrix_round;
};
colour_coefs derive_colour_coefs(const int32_t cm[30], const int32_t sensor[9]);
// False when some row's products or partial sums can leave the signed 16-bit range of
// the converters for an input in 0..255.
bool colour_coefs_fit(const colour_coefs& k);

// ---- correction tables --------------------------------------------------------------
extern const int32_t sine_table[91];
extern const int32_t gamma_exponents[65];
extern const uint8_t rgb_gamma_tables[65][256];
extern const uint8_t yuv_gamma_tables[65][256];
extern const int32_t default_sensor_matrix[9];
void build_contrast_curve(uint8_t table[256], uint32_t x, uint32_t y);
void compose_contrast_gamma(ppl_context* ctx);

// ---- vector constants ----------------------------------------------------------------
template <int N>
struct vector_constants {
  alignas(16) uint8_t k_rgb_from_ycc_y_r128[N];
  alignas(16) uint8_t k_rgb_from_ycc_u_r0[N];
  alignas(16) uint8_t k_rgb_from_ycc_v_r175[N];
  alignas(16) uint8_t k_rgb_from_ycc_y_g128[N];
  alignas(16) uint8_t k_chroma_clamp_add144[N];
  alignas(16) uint8_t k_rgb_from_ycc_u_gneg43[N];
  alignas(16) uint8_t k_rgb_from_ycc_v_gneg89[N];
  alignas(16) uint8_t k_rgb_from_ycc_y_b128[N];
  alignas(16) uint8_t k_rgb_from_ycc_u_b222[N];
  alignas(16) uint8_t k_rgb_from_ycc_v_b0[N];
  alignas(16) uint8_t k_green_grad_threshold30[N];
  alignas(16) uint8_t k_rgb_from_yuv_u_b129_v_r102[N];
  alignas(16) uint8_t k_even_byte_mask[N];
  alignas(16) uint8_t k_yuyv_deci_luma_mask[N];
  alignas(16) uint8_t k_rgb_from_yuv_u_gneg25_v_gneg52[N];
  alignas(16) uint8_t k_zero[N];
  alignas(16) uint8_t k_y_black16[N];
  alignas(16) uint8_t k_round_add32[N];
  alignas(16) uint8_t k_y_scale74[N];
  alignas(16) uint8_t k_odd_byte_mask[N];
  alignas(16) uint8_t k_bgr24_interleave_mask[N];
  alignas(16) uint8_t k_chroma_offset128[N];
  alignas(16) uint8_t k_dword_low_word_mask[N];
  alignas(16) uint8_t k_uyvy_deci_luma_mask[N];
  alignas(16) uint8_t k_y_clamp_add36[N];
  alignas(16) uint8_t k_chroma_clamp_sub31[N];
  alignas(16) uint8_t k_y_clamp_sub20[N];
  alignas(16) uint8_t k_chroma_clamp_add15[N];
};
// Constants that only the 16-pixel code reads.
struct sse2_only_constants {
  alignas(16) uint8_t k_dword_low_byte_mask[16];
  alignas(16) uint8_t k_dword_high_word_mask[16];
  alignas(16) uint8_t k_lane1_mask[16];
  alignas(16) uint8_t k_lane0_lane3_mask[16];
  alignas(16) uint8_t k_lane2_mask[16];
};
struct p3_constant_set : vector_constants<8> {};
struct sse2_constant_set : vector_constants<16>, sse2_only_constants {};
// Constant-initialised (constants.cpp): ready before any code of the library runs.
extern const p3_constant_set p3_constants;
extern const sse2_constant_set sse2_constants;

// ---- frame drivers and dispatch ------------------------------------------------------
// Pointers a dispatcher received, for the 16-pixel path's eligibility tests.
struct frame_ptrs {
  const uint8_t* src[3];  // the source, or the previous, even and odd fields
  int nsrc;
  uint8_t* dst;
};
using sse2_eligible_fn = bool (*)(const ppl_context* ctx, const frame_ptrs& p);

using i420_driver = uint8_t (*)(ppl_context*, const uint8_t* src, uint8_t* y, uint8_t* u);
using bayer_i420_driver = uint8_t (*)(ppl_context*, uint8_t* src, uint8_t* y, uint8_t* u);
using bayer_packed_driver = uint8_t (*)(ppl_context*, uint8_t* src, uint8_t* dst);
using packed_driver = uint8_t (*)(ppl_context*, const uint8_t* src, uint8_t* dst);
using intl_driver = uint8_t (*)(ppl_context*, const uint8_t* prev, const uint8_t* even,
                                const uint8_t* odd, uint8_t* dst);
using intl_i420_driver = uint8_t (*)(ppl_context*, const uint8_t* prev, const uint8_t* even,
                                     const uint8_t* odd, uint8_t* y, uint8_t* u);

template <class Fn>
struct driver_pair {
  Fn p3;
  Fn sse2;
  sse2_eligible_fn sse2_eligible;
};

// One entry per format pair. Tests may replace entries with doubles.
struct driver_table {
  driver_pair<bayer_i420_driver> blrtoi420;
  driver_pair<bayer_packed_driver> blrtoyuyv, blrtouyvy, blrtorgb24, blrtorgb32;
  driver_pair<i420_driver> yuyvtoi420, uyvytoi420, yuyvyyyytoi420, uyvyyyyytoi420;
  driver_pair<packed_driver> yuyvtorgb24, uyvytorgb24, rgb24torgb32;
  driver_pair<intl_driver> intlyuyvtoyuyv, intlyuyvtoyuyv_no_motion;
  driver_pair<intl_driver> intluyvytouyvy, intluyvytouyvy_no_motion;
  driver_pair<intl_driver> intluyvytoyuyv, intluyvytoyuyv_no_motion;
  driver_pair<intl_driver> intlyuyvtorgb24, intlyuyvtorgb24_no_motion;
  driver_pair<intl_driver> intluyvytorgb24, intluyvytorgb24_no_motion;
  driver_pair<intl_i420_driver> intlyuyvtoi420, intlyuyvtoi420_no_motion;
  driver_pair<intl_i420_driver> intluyvytoi420, intluyvytoi420_no_motion;
};
extern driver_table ppl_drivers;
extern const driver_table ppl_default_drivers;

// The eligibility of the Bayer drivers of the 16-pixel path: the frame's grid and scales
// built for that path, and whole 16-pixel blocks. Their stores take planes and rows off
// the 16-byte boundary; widths 8 more than a multiple of 16 go to the 8-pixel path.
bool sse2_base_eligible(const ppl_context* ctx, const frame_ptrs& p);

// Statistics.
void clear_frame_stats(ppl_context* ctx);
// corrected: the Bayer frame that the walk of the path (16-pixel when sse2) left
// corrected; with it, a sub-window that no sample reached is sampled from it.
void postprocess_frame_stats(ppl_context* ctx, const uint8_t* corrected = nullptr,
                             bool sse2 = false);

// Dispatchers reached only through their converters.
uint8_t ppl_process_intlyuyvtoyuyv_no_motion(PPL_INTL_ARGS);
uint8_t ppl_process_intluyvytouyvy_no_motion(PPL_INTL_ARGS);
uint8_t ppl_process_intluyvytoyuyv(PPL_INTL_ARGS);
uint8_t ppl_process_intluyvytoyuyv_no_motion(PPL_INTL_ARGS);
uint8_t ppl_process_intlyuyvtoi420_no_motion(PPL_INTL_ARGS);
uint8_t ppl_process_intluyvytoi420_no_motion(PPL_INTL_ARGS);
uint8_t ppl_process_intlyuyvtorgb24_no_motion(PPL_INTL_ARGS);
uint8_t ppl_process_intluyvytorgb24_no_motion(PPL_INTL_ARGS);

}  // namespace orvelin
