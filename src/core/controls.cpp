// Mode controls, gains and offsets, qual and qAE bands, thresholds, and the reset of
// every control. A value that a builder would refuse is refused by its setter before
// anything is stored, so the stored controls and the parameter blocks never disagree
// about what is valid.
#include <cstring>

#include "core/blocks.h"
#include "core/core.h"
#include "platform/cpuid.h"
#include "platform/fpu.h"

namespace orvelin {

// Defined in colour.cpp and used by ppl_reset_all_controls, which completes saturation and
// contrast after it.
void reset_sensor_matrix_unchecked(ppl_context* c);

namespace {

bool fits_i16(int64_t v) { return v >= -32768 && v <= 32767; }
// The upper limit keeps gain_lane within 0 to 255.
bool gain_ok(int32_t v) { return v >= 0 && v <= 2047; }
bool qual_gain_ok(int32_t v) { return v >= 0 && v <= 1023; }
bool delta_ok(int32_t v) { return fits_i16(v); }
// The difference bands live in signed 16-bit lanes as min - 1 and max + 1.
bool diff_band_ok(int32_t min, int32_t max) {
  // The test widens to 64 bits before the step, so INT32_MIN and INT32_MAX cannot overflow. It
  // admits -32767 to 32766, and min may equal max.
  return min <= max && fits_i16(int64_t{min} - 1) && fits_i16(int64_t{max} + 1);
}
// Levels are bytes, and the ordering keeps max - min + 1 at 1 or more.
bool level_band_ok(int32_t min, int32_t max) { return min <= max && min >= 0 && max <= 255; }

// Drops the low three bits: the default 256 becomes 32, and so does every value from there up to
// 263.
uint16_t gain_lane(int32_t gain) { return static_cast<uint16_t>(gain >> 3); }
// Values that passed delta_ok come through unchanged: -5 goes to 65531 and back to -5.
int16_t delta_lane(int32_t d) { return static_cast<int16_t>(static_cast<uint16_t>(d)); }

}  // namespace

// ---- gains and offsets --------------------------------------------------------------------
template <class B> void put_gain_even(const ppl_context* c, B& b) {
  // Even rows alternate blue and green, odd rows green and red. Green therefore sits in both
  // entries, at odd lanes here and at even lanes in the odd rows.
  fill_pairs(b.gain_vec_even, gain_lane(c->b_gain), gain_lane(c->g_gain));
}
template <class B> void put_gain_odd(const ppl_context* c, B& b) {
  fill_pairs(b.gain_vec_odd, gain_lane(c->g_gain), gain_lane(c->r_gain));
}
template <class B> void put_delta_even(const ppl_context* c, B& b) {
  // Same lane order as the gains, so an offset meets the colour that its gain meets.
  fill_pairs(b.delta_vec_even, delta_lane(c->b_delta), delta_lane(c->g_delta));
}
template <class B> void put_delta_odd(const ppl_context* c, B& b) {
  fill_pairs(b.delta_vec_odd, delta_lane(c->g_delta), delta_lane(c->r_delta));
}

// Tests all three gains before writing, so a refusal leaves both entries as they were.
template <class B> uint8_t build_rgb_gain_t(ppl_context* c, B& b) {
  if (!gain_ok(c->r_gain) || !gain_ok(c->g_gain) || !gain_ok(c->b_gain)) return 0;
  put_gain_even(c, b), put_gain_odd(c, b);
  return 1;
}
// Red occurs only in odd rows, so the even entry stays valid. The green lanes are written again
// from the stored g_gain, which is not tested here because the setters do so.
template <class B> uint8_t build_r_gain_t(ppl_context* c, B& b) {
  if (!gain_ok(c->r_gain)) return 0;
  put_gain_odd(c, b);
  return 1;
}
// Green needs both entries; rebuilding one alone would give the two kinds of row different green
// gains.
template <class B> uint8_t build_g_gain_t(ppl_context* c, B& b) {
  if (!gain_ok(c->g_gain)) return 0;
  put_gain_even(c, b), put_gain_odd(c, b);
  return 1;
}
template <class B> uint8_t build_b_gain_t(ppl_context* c, B& b) {
  if (!gain_ok(c->b_gain)) return 0;
  put_gain_even(c, b);
  return 1;
}
template <class B> uint8_t build_rgb_delta_t(ppl_context* c, B& b) {
  if (!delta_ok(c->r_delta) || !delta_ok(c->g_delta) || !delta_ok(c->b_delta)) return 0;
  put_delta_even(c, b), put_delta_odd(c, b);
  return 1;
}
template <class B> uint8_t build_r_delta_t(ppl_context* c, B& b) {
  if (!delta_ok(c->r_delta)) return 0;
  put_delta_odd(c, b);
  return 1;
}
template <class B> uint8_t build_g_delta_t(ppl_context* c, B& b) {
  if (!delta_ok(c->g_delta)) return 0;
  put_delta_even(c, b), put_delta_odd(c, b);
  return 1;
}
template <class B> uint8_t build_b_delta_t(ppl_context* c, B& b) {
  if (!delta_ok(c->b_delta)) return 0;
  put_delta_even(c, b);
  return 1;
}
// The qual gains reach no converter: their builders only test the range.
template <class B> uint8_t build_quals_rgb_gain_t(ppl_context* c, B&) {
  return qual_gain_ok(c->quals_r_gain) && qual_gain_ok(c->quals_g_gain) &&
         qual_gain_ok(c->quals_b_gain);
}
template <class B> uint8_t build_quals_r_gain_t(ppl_context* c, B&) { return qual_gain_ok(c->quals_r_gain); }
template <class B> uint8_t build_quals_g_gain_t(ppl_context* c, B&) { return qual_gain_ok(c->quals_g_gain); }
template <class B> uint8_t build_quals_b_gain_t(ppl_context* c, B&) { return qual_gain_ok(c->quals_b_gain); }
// Each line makes the _p3 and _sse2 functions that the setters hand over as a pair, so both blocks
// are filled by the same template.
PPL_DEFINE_BUILDER(build_rgb_gain)
PPL_DEFINE_BUILDER(build_r_gain)
PPL_DEFINE_BUILDER(build_g_gain)
PPL_DEFINE_BUILDER(build_b_gain)
PPL_DEFINE_BUILDER(build_rgb_delta)
PPL_DEFINE_BUILDER(build_r_delta)
PPL_DEFINE_BUILDER(build_g_delta)
PPL_DEFINE_BUILDER(build_b_delta)
PPL_DEFINE_BUILDER(build_quals_rgb_gain)
PPL_DEFINE_BUILDER(build_quals_r_gain)
PPL_DEFINE_BUILDER(build_quals_g_gain)
PPL_DEFINE_BUILDER(build_quals_b_gain)

// ---- qual and qAE bands ----------------------------------------------------------------
template <class B, size_t N>
uint8_t put_diff_band(int16_t (&lo)[N], int16_t (&hi)[N], int32_t min, int32_t max) {
  // Tests the 16-bit range again, before either bound is written; the order of min and max is left
  // to diff_band_ok. The stored bounds lie one step outside the band, so -25 to 25 is held as -26
  // and 26, and a strict comparison with them includes both ends.
  if (!fits_i16(int64_t{min} - 1) || !fits_i16(int64_t{max} + 1)) return 0;
  fill_lanes(lo, static_cast<int16_t>(min - 1));
  fill_lanes(hi, static_cast<int16_t>(max + 1));
  return 1;
}
template <class B> uint8_t build_qual_bmgb_t(ppl_context* c, B& b) {
  return put_diff_band<B>(b.qual_bmgb_lo, b.qual_bmgb_hi, c->qual_bmgb_min, c->qual_bmgb_max);
}
template <class B> uint8_t build_qual_grmr_t(ppl_context* c, B& b) {
  return put_diff_band<B>(b.qual_grmr_lo, b.qual_grmr_hi, c->qual_grmr_min, c->qual_grmr_max);
}
template <class B> uint8_t build_qual_bmgb_p_grmr_t(ppl_context* c, B& b) {
  return put_diff_band<B>(b.qual_bmgb_p_grmr_lo, b.qual_bmgb_p_grmr_hi, c->qual_bmgb_p_grmr_min,
                          c->qual_bmgb_p_grmr_max);
}
template <class B> uint8_t build_qual_bmgb_m_grmr_t(ppl_context* c, B& b) {
  return put_diff_band<B>(b.qual_bmgb_m_grmr_lo, b.qual_bmgb_m_grmr_hi, c->qual_bmgb_m_grmr_min,
                          c->qual_bmgb_m_grmr_max);
}
// A level-band word: the low byte for the even position of a Bayer row, the high byte
// for the odd one.
inline uint16_t band_word(int32_t lo, int32_t hi) {
  // On a little-endian machine the low byte comes first in memory: lo = 16 and hi = 32 give
  // 0x2010, bytes 16 then 32. The masks keep a value from spilling into its neighbour.
  return static_cast<uint16_t>((lo & 0xff) | ((hi & 0xff) << 8));
}
template <class B> void put_rgb_bounds_odd(const ppl_context* c, B& b) {
  // Odd rows start with green. Entry 0 holds the minima and entry 1 the width less one, because a
  // full band of 0 to 255 has range 256, which would become 0 in a byte, while 255 fits.
  fill_lanes(b.qual_rgb_bounds[0], band_word(c->qual_g_min, c->qual_r_min));
  fill_lanes(b.qual_rgb_bounds[1], band_word(c->qual_g_range - 1, c->qual_r_range - 1));
}
template <class B> void put_rgb_bounds_even(const ppl_context* c, B& b) {
  // Even rows start with blue, so green moves to the high byte.
  fill_lanes(b.qual_rgb_bounds[2], band_word(c->qual_b_min, c->qual_g_min));
  fill_lanes(b.qual_rgb_bounds[3], band_word(c->qual_b_range - 1, c->qual_g_range - 1));
}
// No range test here: level_band_ok in the setters keeps the values within a byte, and band_word
// would silently cut off larger ones.
template <class B> uint8_t build_qual_rgb_t(ppl_context* c, B& b) {
  put_rgb_bounds_odd(c, b), put_rgb_bounds_even(c, b);
  return 1;
}
// Only the odd rows hold red; the green half of each word is written again from the stored band.
template <class B> uint8_t build_qual_r_t(ppl_context* c, B& b) {
  put_rgb_bounds_odd(c, b);
  return 1;
}
template <class B> uint8_t build_qual_b_t(ppl_context* c, B& b) {
  put_rgb_bounds_even(c, b);
  return 1;
}
template <class B> uint8_t build_qae_t(ppl_context* c, B& b) {
  fill_lanes(b.qae_min_vec, static_cast<uint8_t>(c->qae_min));
  // The casts keep the low byte, so the full band 0 to 255 wraps: min - 1 is stored as 255 and max
  // + 1 as 0. Code that compares with these two vectors has to allow for that.
  fill_lanes(b.qae_min_m1_vec, static_cast<uint8_t>(c->qae_min - 1));
  fill_lanes(b.qae_max_p1_vec, static_cast<uint8_t>(c->qae_max + 1));
  return 1;
}
PPL_DEFINE_BUILDER(build_qual_bmgb)
PPL_DEFINE_BUILDER(build_qual_grmr)
PPL_DEFINE_BUILDER(build_qual_bmgb_p_grmr)
PPL_DEFINE_BUILDER(build_qual_bmgb_m_grmr)
PPL_DEFINE_BUILDER(build_qual_rgb)
PPL_DEFINE_BUILDER(build_qual_r)
PPL_DEFINE_BUILDER(build_qual_b)
PPL_DEFINE_BUILDER(build_qae)

// ---- thresholds ---------------------------------------------------------------------------
template <class B> uint8_t build_edge_threshold_t(ppl_context* c, B& b) {
  // The limit here is what the lane can hold; the setter's limit of 1530 is tighter.
  if (c->edge_threshold > 32767) return 0;
  fill_lanes(b.edge_threshold_vec, static_cast<int16_t>(c->edge_threshold));
  return 1;
}
template <class B> uint8_t build_edge_factor_t(ppl_context* c, B& b) {
  // The entry holds a quarter of the factor, rounded down: 32 becomes 8, and factors below 4
  // become 0. The limit of 65535 gives 16383, which still fits a signed lane.
  if (c->edge_enhance_factor > 65535) return 0;
  fill_lanes(b.edge_factor_vec, static_cast<int16_t>(c->edge_enhance_factor >> 2));
  return 1;
}
template <class B> uint8_t build_intl_3t_threshold_t(ppl_context* c, B& b) {
  if (c->intl_3T_threshold > 32767) return 0;
  fill_lanes(b.intl_3T_threshold_vec, static_cast<int16_t>(c->intl_3T_threshold));
  return 1;
}
PPL_DEFINE_BUILDER(build_edge_threshold)
PPL_DEFINE_BUILDER(build_edge_factor)
PPL_DEFINE_BUILDER(build_intl_3t_threshold)

}  // namespace orvelin

using namespace orvelin;

namespace {

// Stores a value and rebuilds its entries; `ok` is the setter's own test, run first. The
// setters built on it refuse a null context here.
template <class Store>
uint8_t set_and_build(ppl_context* c, bool ok, Store store, builder_fn p3, builder_fn sse2) {
  // The null test must come before store, which writes through c. The caller works out ok before
  // this function is entered, so that expression must not read the context.
  PPL_REFUSE_NULL(c);
  if (!ok) return 0;
  // The builders read the context and not the arguments, so the store comes first.
  store();
  return rebuild1(c, p3, sse2);
}

// Mirrors shape the output geometry: when the entries cannot be rebuilt the flag is not
// stored either, so placement and advances always agree.
uint8_t set_mirror_flag(ppl_context* c, uint8_t ppl_context::*flag, uint8_t on) {
  PPL_REFUSE_NULL(c);
  // Opens the bracket itself, unlike set_and_build, because the result has to be known before the
  // flag is stored; rebuild would only report it afterwards.
  fp_bracket fp;
  if (!fp.ok()) return 0;
  c->*flag = on;
  // Runs after the store, as these builders take nothing but the context. Each block is filled
  // only where the processor has its instructions, as in rebuild.
  if (cpu_has(cpu_integer_sse)) build_mirrors_p3(c);
  if (cpu_has(cpu_sse2)) build_mirrors_sse2(c);
  return 1;
}

constexpr uint32_t sensor_codes[] = {0x42564f, 0x5754, 0x5948, 0x7544f4d};

}  // namespace

extern "C" {

// ---- mode controls ----------------------------------------------------------------------
PPL_GETTER(uint32_t, ppl_sensor_type, sensor_type)
uint8_t ppl_set_sensor_type(ppl_context* c, uint32_t code) {
  PPL_REFUSE_NULL(c);
  // Accepts only a code from the list; for others the stored type stays and the result is 0.
  for (uint32_t s : sensor_codes)
    if (s == code) {
      c->sensor_type = code;
      return 1;
    }
  return 0;
}
PPL_GETTER(uint32_t, ppl_quality, quality)
uint8_t ppl_set_quality(ppl_context* c, uint32_t q) {
  PPL_REFUSE_NULL(c);
  // Valid settings are 0 to 5. No builder runs, so the new value only changes the context.
  if (q >= 6) return 0;
  c->quality = q;
  return 1;
}
void ppl_reset_quality(ppl_context* c) { ppl_set_quality(c, 3); }
PPL_GETTER(uint8_t, ppl_mean_collection, mean_collection)
uint8_t ppl_set_mean_collection(ppl_context* c, uint8_t on) {
  PPL_REFUSE_NULL(c);
  c->mean_collection = on;
  return 1;
}
void ppl_reset_mean_collection(ppl_context* c) { ppl_set_mean_collection(c, 1); }
PPL_GETTER(uint8_t, ppl_P3_only, p3_only)
uint8_t ppl_set_P3_only(ppl_context* c, uint8_t on) {
  PPL_REFUSE_NULL(c);
  // Nothing to rebuild: rebuild fills the block of each supported path whatever this flag says, so
  // both stay current when it is switched.
  c->p3_only = on;
  return 1;
}
void ppl_reset_P3_only(ppl_context* c) { ppl_set_P3_only(c, 0); }
PPL_GETTER(uint8_t, ppl_h_mirror, h_mirror)
PPL_GETTER(uint8_t, ppl_v_mirror, v_mirror)
uint8_t ppl_set_h_mirror(ppl_context* c, uint8_t on) {
  return set_mirror_flag(c, &ppl_context::h_mirror, on);
}
uint8_t ppl_set_v_mirror(ppl_context* c, uint8_t on) {
  return set_mirror_flag(c, &ppl_context::v_mirror, on);
}
void ppl_reset_mirrors(ppl_context* c) {
  // Two separate calls, each with its own bracket: one can be refused, and its flag then keeps its
  // old value.
  set_mirror_flag(c, &ppl_context::v_mirror, 0);
  set_mirror_flag(c, &ppl_context::h_mirror, 0);
}

// ---- gains, offsets, qual gains -------------------------------------------------------------
PPL_GETTER(int32_t, ppl_nf88_r_gain, r_gain)
PPL_GETTER(int32_t, ppl_nf88_g_gain, g_gain)
PPL_GETTER(int32_t, ppl_nf88_b_gain, b_gain)
uint8_t ppl_set_rgb_gain(ppl_context* c, int32_t r, int32_t g, int32_t b) {
  // One test covers all three, so either every gain is stored or none.
  return set_and_build(
      c, gain_ok(r) && gain_ok(g) && gain_ok(b),
      [&] { c->r_gain = r, c->g_gain = g, c->b_gain = b; }, build_rgb_gain_p3,
      build_rgb_gain_sse2);
}
uint8_t ppl_set_r_gain(ppl_context* c, int32_t v) {
  return set_and_build(c, gain_ok(v), [&] { c->r_gain = v; }, build_r_gain_p3, build_r_gain_sse2);
}
uint8_t ppl_set_g_gain(ppl_context* c, int32_t v) {
  return set_and_build(c, gain_ok(v), [&] { c->g_gain = v; }, build_g_gain_p3, build_g_gain_sse2);
}
uint8_t ppl_set_b_gain(ppl_context* c, int32_t v) {
  return set_and_build(c, gain_ok(v), [&] { c->b_gain = v; }, build_b_gain_p3, build_b_gain_sse2);
}
void ppl_reset_rgb_gain(ppl_context* c) { ppl_set_rgb_gain(c, 256, 256, 256); }

PPL_GETTER(int32_t, ppl_r_delta, r_delta)
PPL_GETTER(int32_t, ppl_g_delta, g_delta)
PPL_GETTER(int32_t, ppl_b_delta, b_delta)
uint8_t ppl_set_rgb_delta(ppl_context* c, int32_t r, int32_t g, int32_t b) {
  return set_and_build(
      c, delta_ok(r) && delta_ok(g) && delta_ok(b),
      [&] { c->r_delta = r, c->g_delta = g, c->b_delta = b; }, build_rgb_delta_p3,
      build_rgb_delta_sse2);
}
uint8_t ppl_set_r_delta(ppl_context* c, int32_t v) {
  return set_and_build(c, delta_ok(v), [&] { c->r_delta = v; }, build_r_delta_p3,
                       build_r_delta_sse2);
}
uint8_t ppl_set_g_delta(ppl_context* c, int32_t v) {
  return set_and_build(c, delta_ok(v), [&] { c->g_delta = v; }, build_g_delta_p3,
                       build_g_delta_sse2);
}
uint8_t ppl_set_b_delta(ppl_context* c, int32_t v) {
  return set_and_build(c, delta_ok(v), [&] { c->b_delta = v; }, build_b_delta_p3,
                       build_b_delta_sse2);
}
void ppl_reset_rgb_delta(ppl_context* c) { ppl_set_rgb_delta(c, 0, 0, 0); }

PPL_GETTER(int32_t, ppl_nf88_quals_r_gain, quals_r_gain)
PPL_GETTER(int32_t, ppl_nf88_quals_g_gain, quals_g_gain)
PPL_GETTER(int32_t, ppl_nf88_quals_b_gain, quals_b_gain)
uint8_t ppl_set_quals_rgb_gain(ppl_context* c, int32_t r, int32_t g, int32_t b) {
  // The narrower limit of 1023 applies here. The builders write nothing to the blocks, so the
  // values live in the context alone.
  return set_and_build(
      c, qual_gain_ok(r) && qual_gain_ok(g) && qual_gain_ok(b),
      [&] { c->quals_r_gain = r, c->quals_g_gain = g, c->quals_b_gain = b; },
      build_quals_rgb_gain_p3, build_quals_rgb_gain_sse2);
}
uint8_t ppl_set_quals_r_gain(ppl_context* c, int32_t v) {
  return set_and_build(c, qual_gain_ok(v), [&] { c->quals_r_gain = v; }, build_quals_r_gain_p3,
                       build_quals_r_gain_sse2);
}
uint8_t ppl_set_quals_g_gain(ppl_context* c, int32_t v) {
  return set_and_build(c, qual_gain_ok(v), [&] { c->quals_g_gain = v; }, build_quals_g_gain_p3,
                       build_quals_g_gain_sse2);
}
uint8_t ppl_set_quals_b_gain(ppl_context* c, int32_t v) {
  return set_and_build(c, qual_gain_ok(v), [&] { c->quals_b_gain = v; }, build_quals_b_gain_p3,
                       build_quals_b_gain_sse2);
}
void ppl_reset_quals_rgb_gain(ppl_context* c) { ppl_set_quals_rgb_gain(c, 256, 256, 256); }

// ---- qual and qAE bands -----------------------------------------------------------------------
PPL_GETTER(int32_t, ppl_qual_BmGb_min, qual_bmgb_min)
PPL_GETTER(int32_t, ppl_qual_BmGb_max, qual_bmgb_max)
PPL_GETTER(int32_t, ppl_qual_GrmR_min, qual_grmr_min)
PPL_GETTER(int32_t, ppl_qual_GrmR_max, qual_grmr_max)
PPL_GETTER(int32_t, ppl_qual_BmGb_p_GrmR_min, qual_bmgb_p_grmr_min)
PPL_GETTER(int32_t, ppl_qual_BmGb_p_GrmR_max, qual_bmgb_p_grmr_max)
PPL_GETTER(int32_t, ppl_qual_BmGb_m_GrmR_min, qual_bmgb_m_grmr_min)
PPL_GETTER(int32_t, ppl_qual_BmGb_m_GrmR_max, qual_bmgb_m_grmr_max)
PPL_GETTER(int32_t, ppl_qual_R_min, qual_r_min)
PPL_GETTER(int32_t, ppl_qual_R_max, qual_r_max)
PPL_GETTER(int32_t, ppl_qual_G_min, qual_g_min)
PPL_GETTER(int32_t, ppl_qual_G_max, qual_g_max)
PPL_GETTER(int32_t, ppl_qual_B_min, qual_b_min)
PPL_GETTER(int32_t, ppl_qual_B_max, qual_b_max)
PPL_GETTER(int32_t, ppl_qAE_RGB_min, qae_min)
PPL_GETTER(int32_t, ppl_qAE_RGB_max, qae_max)

uint8_t ppl_set_qual_BmGb_min_max(ppl_context* c, int32_t min, int32_t max) {
  // A band with min above max is refused and the old band stays; so is one whose widened bounds
  // leave 16 bits.
  return set_and_build(
      c, diff_band_ok(min, max), [&] { c->qual_bmgb_min = min, c->qual_bmgb_max = max; },
      build_qual_bmgb_p3, build_qual_bmgb_sse2);
}
uint8_t ppl_set_qual_GrmR_min_max(ppl_context* c, int32_t min, int32_t max) {
  return set_and_build(
      c, diff_band_ok(min, max), [&] { c->qual_grmr_min = min, c->qual_grmr_max = max; },
      build_qual_grmr_p3, build_qual_grmr_sse2);
}
uint8_t ppl_set_qual_BmGb_p_GrmR_min_max(ppl_context* c, int32_t min, int32_t max) {
  return set_and_build(
      c, diff_band_ok(min, max),
      [&] { c->qual_bmgb_p_grmr_min = min, c->qual_bmgb_p_grmr_max = max; },
      build_qual_bmgb_p_grmr_p3, build_qual_bmgb_p_grmr_sse2);
}
uint8_t ppl_set_qual_BmGb_m_GrmR_min_max(ppl_context* c, int32_t min, int32_t max) {
  return set_and_build(
      c, diff_band_ok(min, max),
      [&] { c->qual_bmgb_m_grmr_min = min, c->qual_bmgb_m_grmr_max = max; },
      build_qual_bmgb_m_grmr_p3, build_qual_bmgb_m_grmr_sse2);
}
uint8_t ppl_set_qual_R_min_max(ppl_context* c, int32_t min, int32_t max) {
  // range is stored with min and max because the builders use it in place of max; changing one
  // without the others would leave the word wrong.
  return set_and_build(
      c, level_band_ok(min, max),
      [&] { c->qual_r_min = min, c->qual_r_max = max, c->qual_r_range = max - min + 1; },
      build_qual_r_p3, build_qual_r_sse2);
}
uint8_t ppl_set_qual_G_min_max(ppl_context* c, int32_t min, int32_t max) {
  // Uses the builder for all colours, since green shares a word with red in odd rows and with blue
  // in even rows.
  return set_and_build(
      c, level_band_ok(min, max),
      [&] { c->qual_g_min = min, c->qual_g_max = max, c->qual_g_range = max - min + 1; },
      build_qual_rgb_p3, build_qual_rgb_sse2);
}
uint8_t ppl_set_qual_B_min_max(ppl_context* c, int32_t min, int32_t max) {
  return set_and_build(
      c, level_band_ok(min, max),
      [&] { c->qual_b_min = min, c->qual_b_max = max, c->qual_b_range = max - min + 1; },
      build_qual_b_p3, build_qual_b_sse2);
}
uint8_t ppl_set_qual_RGB_min_max(ppl_context* c, int32_t r_min, int32_t r_max, int32_t g_min,
                                 int32_t g_max, int32_t b_min, int32_t b_max) {
  // All three bands are tested first, so one bad pair leaves the other two unstored as well.
  return set_and_build(
      c, level_band_ok(r_min, r_max) && level_band_ok(g_min, g_max) && level_band_ok(b_min, b_max),
      [&] {
        // range counts the levels with both ends: 16 to 235 gives 220, and 0 to 255 gives 256.
        c->qual_r_min = r_min, c->qual_r_max = r_max, c->qual_r_range = r_max - r_min + 1;
        c->qual_g_min = g_min, c->qual_g_max = g_max, c->qual_g_range = g_max - g_min + 1;
        c->qual_b_min = b_min, c->qual_b_max = b_max, c->qual_b_range = b_max - b_min + 1;
      },
      build_qual_rgb_p3, build_qual_rgb_sse2);
}
uint8_t ppl_set_qAE_RGB_min_max(ppl_context* c, int32_t min, int32_t max) {
  return set_and_build(
      c, level_band_ok(min, max), [&] { c->qae_min = min, c->qae_max = max; }, build_qae_p3,
      build_qae_sse2);
}
uint8_t ppl_reset_qual_min_max(ppl_context* c) {
  // The constants pass the band tests; only the result of the last call is returned.
  ppl_set_qual_BmGb_min_max(c, -25, 25);
  ppl_set_qual_GrmR_min_max(c, -25, 25);
  ppl_set_qual_BmGb_p_GrmR_min_max(c, -30, 30);
  ppl_set_qual_BmGb_m_GrmR_min_max(c, -30, 30);
  return ppl_set_qual_RGB_min_max(c, 0, 255, 0, 255, 0, 255);
}
void ppl_reset_qAE_min_max(ppl_context* c) { ppl_set_qAE_RGB_min_max(c, 0, 255); }

// ---- thresholds ------------------------------------------------------------------------------
PPL_GETTER(uint32_t, ppl_edge_threshold, edge_threshold)
uint8_t ppl_set_edge_threshold(ppl_context* c, uint32_t v) {
  return set_and_build(c, v <= 1530, [&] { c->edge_threshold = v; }, build_edge_threshold_p3,
                       build_edge_threshold_sse2);
}
void ppl_reset_edge_threshold(ppl_context* c) { ppl_set_edge_threshold(c, 100); }
PPL_GETTER(uint32_t, ppl_nf88_edge_enhance_factor, edge_enhance_factor)
uint8_t ppl_set_nf88_edge_enhance_factor(ppl_context* c, uint32_t v) {
  return set_and_build(c, v <= 256, [&] { c->edge_enhance_factor = v; }, build_edge_factor_p3,
                       build_edge_factor_sse2);
}
void ppl_reset_nf88_edge_enhance_factor(ppl_context* c) { ppl_set_nf88_edge_enhance_factor(c, 32); }
PPL_GETTER(uint32_t, ppl_intl_3T_threshold, intl_3T_threshold)
uint8_t ppl_set_intl_3T_threshold(ppl_context* c, uint32_t v) {
  return set_and_build(c, v <= 765, [&] { c->intl_3T_threshold = v; },
                       build_intl_3t_threshold_p3, build_intl_3t_threshold_sse2);
}
void ppl_reset_intl_3T_threshold(ppl_context* c) { ppl_set_intl_3T_threshold(c, 50); }

// ---- every default ---------------------------------------------------------------------------
uint8_t ppl_reset_all_controls(ppl_context* c) {
  // Goes on through every control even when one call is refused, and returns 1 for any context
  // that is not null.
  PPL_REFUSE_NULL(c);
  // The geometry and the mirrors shape the output entries, and their calls store nothing
  // when the entries cannot be rebuilt. The defaults hold all the same: stored without
  // the bracket, with the input size forgotten so that the next accepted size rebuilds
  // every entry before a frame runs.
  if (!ppl_set_decimation(c, 0, 0, 0)) clear_geometry(c);
  // The setters of these three run no builder, so the values are stored directly.
  c->quality = 3;
  c->mean_collection = 1;
  c->p3_only = 0;
  ppl_reset_rgb_dekneel_table(c);
  ppl_set_rgb_delta(c, 0, 0, 0);
  ppl_set_rgb_gain(c, 256, 256, 256);
  // The identity goes in without a test, because the old saturation and contrast might refuse it;
  // the fit tests below then run against the identity.
  reset_sensor_matrix_unchecked(c);
  ppl_set_quals_rgb_gain(c, 256, 256, 256);
  ppl_set_qual_BmGb_min_max(c, -25, 25);
  ppl_set_qual_GrmR_min_max(c, -25, 25);
  ppl_set_qual_BmGb_p_GrmR_min_max(c, -30, 30);
  ppl_set_qual_BmGb_m_GrmR_min_max(c, -30, 30);
  ppl_set_qual_RGB_min_max(c, 0, 255, 0, 255, 0, 255);
  ppl_set_qAE_RGB_min_max(c, 0, 255);
  ppl_set_edge_threshold(c, 100);
  ppl_set_nf88_edge_enhance_factor(c, 32);
  ppl_set_intl_3T_threshold(c, 50);
  // Contrast first: saturation and hue are checked against the contrast they meet.
  c->contrast_c = 0;
  // contrast_c was written directly above, because its own setter would test it against the old
  // saturation and could refuse. This call now tests default values only.
  ppl_set_sat_hue(c, 256, 0);
  ppl_set_contrast_xy(c, 0, 0);
  ppl_set_gamma(c, 0);
  ppl_set_v_mirror(c, 0);
  ppl_set_h_mirror(c, 0);
  // A flag still set means that its call was refused. Clearing both by hand makes the output
  // entries stale, so the geometry is forgotten with them.
  if (c->v_mirror || c->h_mirror) {
    c->v_mirror = c->h_mirror = 0;
    clear_geometry(c);
  }
  return 1;
}

}  // extern "C"
