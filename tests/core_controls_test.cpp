// The control setters, their refusals and the parameter-block entries they build.
#include <cstring>
#include <functional>
#include <string>

#include "core_support.h"

using namespace core_test;

namespace {

// Every test gets a context fresh from ppl_init, so it can count on defaults such as edge
// threshold 100 without setting them. The null check is an ASSERT because a fatal failure in SetUp
// makes GoogleTest skip the test body, which dereferences c.
class Controls : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
    ASSERT_NE(c, nullptr);
  }
  ppl_context* c = nullptr;
};

// T is deduced from both the array and v, so the expected value must have the exact lane type;
// hence uint16_t{0} in the calls and not a plain 0.
template <class T, size_t N>
bool all_lanes(const T (&e)[N], T v) {
  for (size_t i = 0; i < N; ++i)
    if (e[i] != v) return false;
  return true;
}
// The 16-pixel entry is the 8-pixel entry repeated twice.
template <class T, size_t N, size_t M>
bool repeated(const T (&p3)[N], const T (&sse2)[M]) {
  // A 16-pixel entry needs exactly twice the lanes of its 8-pixel twin, say 8 against 4. A
  // mismatch stops the build, so the second memcmp, which starts at lane N, cannot read past the
  // array.
  static_assert(M == 2 * N);
  return std::memcmp(p3, sse2, sizeof p3) == 0 && std::memcmp(p3, sse2 + N, sizeof p3) == 0;
}

TEST_F(Controls, ModeControls) {
  EXPECT_EQ(ppl_set_quality(c, 5), 1);
  EXPECT_EQ(ppl_quality(c), 5u);
  // 5 is the highest quality accepted. 6 and the largest uint32_t both return 0 and leave the
  // stored 5 alone; only the reset brings back the default 3.
  EXPECT_EQ(ppl_set_quality(c, 6), 0);
  EXPECT_EQ(ppl_set_quality(c, 0xFFFFFFFFu), 0);
  EXPECT_EQ(ppl_quality(c), 5u);
  ppl_reset_quality(c);
  EXPECT_EQ(ppl_quality(c), 3u);

  // This value is kept as given, so 7 reads back as 7 and is not reduced to 1.
  EXPECT_EQ(ppl_set_mean_collection(c, 7), 1);
  EXPECT_EQ(ppl_mean_collection(c), 7);
  ppl_reset_mean_collection(c);
  EXPECT_EQ(ppl_mean_collection(c), 1);
  EXPECT_EQ(ppl_set_P3_only(c, 1), 1);
  EXPECT_EQ(ppl_P3_only(c), 1);
  ppl_reset_P3_only(c);
  EXPECT_EQ(ppl_P3_only(c), 0);

  for (uint32_t code : {0x42564fu, 0x5754u, 0x5948u, 0x7544f4du}) {
    EXPECT_EQ(ppl_set_sensor_type(c, code), 1);
    EXPECT_EQ(ppl_sensor_type(c), code);
  }
  // The loop ended on another code, so a known one is stored again before the refusals. Both a
  // near miss and 0 must leave it in place.
  EXPECT_EQ(ppl_set_sensor_type(c, 0x5948), 1);
  EXPECT_EQ(ppl_set_sensor_type(c, 0x5949), 0);
  EXPECT_EQ(ppl_set_sensor_type(c, 0), 0);
  EXPECT_EQ(ppl_sensor_type(c), 0x5948u);
}

TEST_F(Controls, MirrorsRebuildTheOutputGeometry) {
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  EXPECT_EQ(ppl_set_h_mirror(c, 1), 1);
  EXPECT_EQ(ppl_h_mirror(c), 1);
  // The step is one block of pixels, 8 or 16 by path, and its sign gives the direction. The setter
  // has to rebuild both parameter blocks, or the two paths would disagree about the mirror.
  EXPECT_EQ(c->params_p3.i420_y_block_step, -8);
  EXPECT_EQ(c->params_sse2.i420_y_block_step, -16);
  EXPECT_EQ(ppl_set_v_mirror(c, 9), 1);
  EXPECT_EQ(c->params_p3.i420_line1_offset, -640);
  ppl_reset_mirrors(c);
  EXPECT_EQ(ppl_h_mirror(c), 0);
  EXPECT_EQ(ppl_v_mirror(c), 0);
  EXPECT_EQ(c->params_p3.i420_y_block_step, 8);
  EXPECT_EQ(c->params_p3.i420_line1_offset, 640);
}

// A failed save makes a mirror setter return 0 with flag and step both unchanged, so the two
// cannot drift apart. The gain setter behaves differently: see SaveFailureStoresWithoutBuilding,
// where the value is stored and the result is 1.
TEST_F(Controls, MirrorSetterStoresNothingWhenTheSaveFails) {
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  orvelin::test_hooks::fp_fail_all_saves(true);
  EXPECT_EQ(ppl_set_h_mirror(c, 1), 0);
  EXPECT_EQ(ppl_h_mirror(c), 0);
  EXPECT_EQ(c->params_p3.i420_y_block_step, 8);
}

TEST_F(Controls, MirrorSetterSucceedsWithoutVectorPaths) {
  cpu_mmx_only().install();
  EXPECT_EQ(ppl_set_h_mirror(c, 1), 1);
  EXPECT_EQ(ppl_h_mirror(c), 1);
}

TEST_F(Controls, GainLanesOfBothPaths) {
  ASSERT_EQ(ppl_set_rgb_gain(c, 256, 512, 1024), 1);
  // Each lane is the gain shifted right by 3. Even entries alternate blue and green, odd entries
  // green and red: blue 1024 gives 128, green 512 gives 64 and red 256 gives 32.
  const uint16_t even[4] = {128, 64, 128, 64}, odd[4] = {64, 32, 64, 32};
  EXPECT_EQ(std::memcmp(c->params_p3.gain_vec_even, even, 8), 0);
  EXPECT_EQ(std::memcmp(c->params_p3.gain_vec_odd, odd, 8), 0);
  EXPECT_TRUE(repeated(c->params_p3.gain_vec_even, c->params_sse2.gain_vec_even));
  EXPECT_TRUE(repeated(c->params_p3.gain_vec_odd, c->params_sse2.gain_vec_odd));

  // The ends of the gain range: 2047 >> 3 is 255, and a gain of 0 is legal and gives 0.
  ASSERT_EQ(ppl_set_rgb_gain(c, 2047, 0, 256), 1);
  const uint16_t even2[4] = {32, 0, 32, 0}, odd2[4] = {0, 255, 0, 255};
  EXPECT_EQ(std::memcmp(c->params_p3.gain_vec_even, even2, 8), 0);
  EXPECT_EQ(std::memcmp(c->params_p3.gain_vec_odd, odd2, 8), 0);
}

TEST_F(Controls, RefusedGainIsNotStored) {
  // A refused channel can never reach the vectors through a later single-channel setter.
  ASSERT_EQ(ppl_set_rgb_gain(c, 256, 256, 256), 1);
  // 2048 is one above the highest gain, and a single bad channel refuses the whole triple.
  EXPECT_EQ(ppl_set_rgb_gain(c, 256, 2048, 256), 0);
  EXPECT_EQ(ppl_nf88_g_gain(c), 256);
  EXPECT_EQ(ppl_set_g_gain(c, 5000), 0);
  // Setting red alone rebuilds the odd entry from the stored green as well, so a green that had
  // slipped in would surface here. Stored green 256 gives 32 and the new red 512 gives 64.
  EXPECT_EQ(ppl_set_r_gain(c, 512), 1);
  EXPECT_TRUE(all_lanes(c->params_p3.gain_vec_odd, uint16_t{0}) == false);
  const uint16_t odd[4] = {32, 64, 32, 64};
  EXPECT_EQ(std::memcmp(c->params_p3.gain_vec_odd, odd, 8), 0);
  EXPECT_EQ(ppl_set_b_gain(c, -1), 0);
  EXPECT_EQ(ppl_nf88_b_gain(c), 256);
}

TEST_F(Controls, OffsetsAndQualGains) {
  // Offsets go into the lanes unscaled, in the same blue-green and green-red order as the gains.
  // The limits are therefore those of int16_t: -32768 and 32767 pass, while 32768 and -32769 are
  // refused.
  EXPECT_EQ(ppl_set_rgb_delta(c, -32768, 32767, 0), 1);
  const int16_t even[4] = {0, 32767, 0, 32767}, odd[4] = {32767, -32768, 32767, -32768};
  EXPECT_EQ(std::memcmp(c->params_p3.delta_vec_even, even, 8), 0);
  EXPECT_EQ(std::memcmp(c->params_p3.delta_vec_odd, odd, 8), 0);
  EXPECT_TRUE(repeated(c->params_p3.delta_vec_odd, c->params_sse2.delta_vec_odd));
  EXPECT_EQ(ppl_set_rgb_delta(c, 0, 0, 32768), 0);
  EXPECT_EQ(ppl_b_delta(c), 0);
  EXPECT_EQ(ppl_set_r_delta(c, -32769), 0);
  EXPECT_EQ(ppl_set_g_delta(c, 5), 1);
  // Green sits in both entries, at lane 1 of the even one and lane 0 of the odd one, so its setter
  // must update both.
  EXPECT_EQ(c->params_p3.delta_vec_even[1], 5);
  EXPECT_EQ(c->params_p3.delta_vec_odd[0], 5);
  ppl_reset_rgb_delta(c);
  EXPECT_TRUE(all_lanes(c->params_p3.delta_vec_odd, int16_t{0}));

  // These gains have a lower ceiling than the RGB gains: 1023 is accepted and 1024 refuses the
  // whole triple.
  EXPECT_EQ(ppl_set_quals_rgb_gain(c, 256, 1024, 256), 0);
  EXPECT_EQ(ppl_nf88_quals_g_gain(c), 256);
  EXPECT_EQ(ppl_set_quals_r_gain(c, 1023), 1);
  EXPECT_EQ(ppl_nf88_quals_r_gain(c), 1023);
  EXPECT_EQ(ppl_set_quals_b_gain(c, -1), 0);
  ppl_reset_quals_rgb_gain(c);
  EXPECT_EQ(ppl_nf88_quals_r_gain(c), 256);
}

TEST_F(Controls, SaveFailureStoresWithoutBuilding) {
  orvelin::test_hooks::fp_fail_all_saves(true);
  EXPECT_EQ(ppl_set_rgb_gain(c, 512, 512, 512), 1);
  EXPECT_EQ(ppl_nf88_r_gain(c), 512);
  // The lanes still hold 32, from the default gain 256 >> 3, although the getter already reports
  // 512. Return value 1 thus means that the value was stored, not that the vectors were rebuilt.
  EXPECT_TRUE(all_lanes(c->params_p3.gain_vec_odd, uint16_t{32}));
  EXPECT_EQ(ppl_set_edge_threshold(c, 200), 1);
  EXPECT_EQ(ppl_edge_threshold(c), 200u);
  EXPECT_TRUE(all_lanes(c->params_sse2.edge_threshold_vec, int16_t{100}));
}

TEST_F(Controls, WithoutSse2TheSse2BlockStaysZero) {
  cpu_without_sse2().install();
  // The fake processor must be in place before ppl_init, so the test makes its own context; the
  // fixture's c was initialised before the fake existed.
  ppl_context* d = ppl_init();
  ppl_new_frame_size(d, 640, 480);
  ppl_set_rgb_gain(d, 300, 300, 300);
  ppl_set_qual_R_min_max(d, 3, 9);
  ppl_set_sat_hue(d, 300, 20);
  ppl_set_h_mirror(d, 1);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&d->params_sse2);
  size_t nonzero = 0;
  for (size_t i = 0; i < sizeof d->params_sse2; ++i) nonzero += p[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  // The 8-pixel lane holds 37, which shows that the setters did their work and that the zero count
  // above is not the result of calls that did nothing.
  EXPECT_EQ(d->params_p3.gain_vec_odd[0], 300 >> 3);
}

TEST_F(Controls, DifferenceBands) {
  using setter = uint8_t (*)(ppl_context*, int32_t, int32_t);
  struct band {
    setter set;
    int32_t (*min)(ppl_context*);
    int32_t (*max)(ppl_context*);
    int16_t* lo3;
    int16_t* hi3;
  };
  // The table stores pointers into c->params_p3, so the lanes read in the loop are the live ones
  // after each setter call.
  const band bands[] = {
      {ppl_set_qual_BmGb_min_max, ppl_qual_BmGb_min, ppl_qual_BmGb_max, c->params_p3.qual_bmgb_lo,
       c->params_p3.qual_bmgb_hi},
      {ppl_set_qual_GrmR_min_max, ppl_qual_GrmR_min, ppl_qual_GrmR_max, c->params_p3.qual_grmr_lo,
       c->params_p3.qual_grmr_hi},
      {ppl_set_qual_BmGb_p_GrmR_min_max, ppl_qual_BmGb_p_GrmR_min, ppl_qual_BmGb_p_GrmR_max,
       c->params_p3.qual_bmgb_p_grmr_lo, c->params_p3.qual_bmgb_p_grmr_hi},
      {ppl_set_qual_BmGb_m_GrmR_min_max, ppl_qual_BmGb_m_GrmR_min, ppl_qual_BmGb_m_GrmR_max,
       c->params_p3.qual_bmgb_m_grmr_lo, c->params_p3.qual_bmgb_m_grmr_hi},
  };
  for (const band& b : bands) {
    // The lanes hold exclusive bounds, min - 1 and max + 1. An equal pair is a legal band of one
    // value: 4 to 4 gives lanes 3 and 5.
    EXPECT_EQ(b.set(c, 4, 4), 1);
    EXPECT_EQ(b.lo3[0], 3);
    EXPECT_EQ(b.hi3[3], 5);
    EXPECT_EQ(b.set(c, 5, 4), 0) << "min above max";
    EXPECT_EQ(b.min(c), 4);
    // This is the widest band that fits: -32767 - 1 and 32766 + 1 are exactly the int16_t limits.
    // One step further on either side would wrap, so the setter refuses it.
    EXPECT_EQ(b.set(c, -32767, 32766), 1);
    EXPECT_EQ(b.lo3[0], -32768);
    EXPECT_EQ(b.hi3[0], 32767);
    EXPECT_EQ(b.set(c, -32768, 0), 0) << "min - 1 leaves the lanes";
    EXPECT_EQ(b.set(c, 0, 32767), 0) << "max + 1 leaves the lanes";
    EXPECT_EQ(b.min(c), -32767) << "a refused band is not stored";
    EXPECT_EQ(b.max(c), 32766);
    EXPECT_EQ(b.lo3[1], -32768);
  }
  EXPECT_TRUE(repeated(c->params_p3.qual_grmr_hi, c->params_sse2.qual_grmr_hi));
  EXPECT_EQ(ppl_reset_qual_min_max(c), 1);
  EXPECT_EQ(ppl_qual_BmGb_min(c), -25);
  // 31 is the default maximum 30 plus 1, so the reset rebuilds the lanes as well as the stored
  // values.
  EXPECT_EQ(c->params_p3.qual_bmgb_m_grmr_hi[0], 31);
}

TEST_F(Controls, LevelBandWords) {
  ASSERT_EQ(ppl_set_qual_R_min_max(c, 10, 20), 1);
  ASSERT_EQ(ppl_set_qual_G_min_max(c, 30, 40), 1);
  // Each word packs two channels. Entries 0 and 2 hold the minima of red-green and green-blue,
  // entries 1 and 3 the widths max - min. Red 10 to 20 and green 30 to 40 give minima 0x0a and
  // 0x1e and widths 0x0a; blue, still at 0 to 255, gives minimum 0x00 and width 0xff.
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[0], uint16_t{0x0a1e}));
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[1], uint16_t{0x0a0a}));
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[2], uint16_t{0x1e00}));
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[3], uint16_t{0x0aff}));
  EXPECT_TRUE(all_lanes(c->params_sse2.qual_rgb_bounds[3], uint16_t{0x0aff}));
  // Only the low bytes of entries 2 and 3 change: blue minimum 1 and width 2 - 1 = 1.
  ASSERT_EQ(ppl_set_qual_B_min_max(c, 1, 2), 1);
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[2], uint16_t{0x1e01}));
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[3], uint16_t{0x0a01}));

  // The three ways to be refused are a minimum above the maximum, a minimum below 0 and a maximum
  // above 255.
  for (auto bad : {std::pair{5, 4}, std::pair{-1, 4}, std::pair{0, 256}}) {
    EXPECT_EQ(ppl_set_qual_R_min_max(c, bad.first, bad.second), 0);
    EXPECT_EQ(ppl_set_qual_G_min_max(c, bad.first, bad.second), 0);
    EXPECT_EQ(ppl_set_qual_B_min_max(c, bad.first, bad.second), 0);
    EXPECT_EQ(ppl_set_qAE_RGB_min_max(c, bad.first, bad.second), 0);
  }
  EXPECT_EQ(ppl_set_qual_RGB_min_max(c, 0, 9, 0, 9, 0, 256), 0);
  EXPECT_EQ(ppl_qual_R_max(c), 20) << "none of the three bands is stored";
  EXPECT_EQ(ppl_qual_G_max(c), 40);
  EXPECT_EQ(ppl_set_qual_RGB_min_max(c, 0, 255, 0, 255, 0, 255), 1);
  EXPECT_TRUE(all_lanes(c->params_p3.qual_rgb_bounds[1], uint16_t{0xffff}));
}

TEST_F(Controls, QaeBand) {
  // The neighbours min - 1 and max + 1 wrap within a byte: 0 - 1 becomes 255 and 255 + 1 becomes
  // 0. The full band is accepted all the same, unlike the difference bands, which refuse bounds
  // that would wrap.
  ASSERT_EQ(ppl_set_qAE_RGB_min_max(c, 0, 255), 1);
  EXPECT_TRUE(all_lanes(c->params_p3.qae_min_vec, uint8_t{0}));
  EXPECT_TRUE(all_lanes(c->params_p3.qae_min_m1_vec, uint8_t{255}));
  EXPECT_TRUE(all_lanes(c->params_p3.qae_max_p1_vec, uint8_t{0}));
  ASSERT_EQ(ppl_set_qAE_RGB_min_max(c, 1, 200), 1);
  EXPECT_TRUE(all_lanes(c->params_sse2.qae_min_vec, uint8_t{1}));
  EXPECT_TRUE(all_lanes(c->params_sse2.qae_min_m1_vec, uint8_t{0}));
  EXPECT_TRUE(all_lanes(c->params_sse2.qae_max_p1_vec, uint8_t{201}));
  ppl_reset_qAE_min_max(c);
  EXPECT_EQ(ppl_qAE_RGB_min(c), 0);
  EXPECT_EQ(ppl_qAE_RGB_max(c), 255);
}

TEST_F(Controls, Thresholds) {
  EXPECT_EQ(ppl_set_edge_threshold(c, 1530), 1);
  EXPECT_TRUE(all_lanes(c->params_sse2.edge_threshold_vec, int16_t{1530}));
  EXPECT_EQ(ppl_set_edge_threshold(c, 1531), 0);
  EXPECT_EQ(ppl_edge_threshold(c), 1530u);
  struct row {
    uint32_t factor;
    int16_t lane;
  };
  // The lane is the factor divided by 4 and rounded down, so 3 yields 0, 4 yields 1 and 256 yields
  // 64.
  for (row r : {row{256, 64}, row{3, 0}, row{4, 1}, row{32, 8}}) {
    EXPECT_EQ(ppl_set_nf88_edge_enhance_factor(c, r.factor), 1);
    EXPECT_TRUE(all_lanes(c->params_p3.edge_factor_vec, r.lane)) << r.factor;
  }
  EXPECT_EQ(ppl_set_nf88_edge_enhance_factor(c, 257), 0);
  ppl_reset_nf88_edge_enhance_factor(c);
  EXPECT_EQ(ppl_nf88_edge_enhance_factor(c), 32u);
  EXPECT_TRUE(all_lanes(c->params_sse2.edge_factor_vec, int16_t{8}));
  // The largest uint32_t would be -1 if read as signed, so the upper limit has to be checked on
  // the unsigned value.
  EXPECT_EQ(ppl_set_intl_3T_threshold(c, 0xFFFFFFFFu), 0);
  EXPECT_EQ(ppl_set_intl_3T_threshold(c, 765), 1);
  EXPECT_TRUE(all_lanes(c->params_p3.intl_3T_threshold_vec, int16_t{765}));
  EXPECT_TRUE(repeated(c->params_p3.intl_3T_threshold_vec, c->params_sse2.intl_3T_threshold_vec));
  ppl_reset_intl_3T_threshold(c);
  ppl_reset_edge_threshold(c);
  EXPECT_EQ(ppl_intl_3T_threshold(c), 50u);
  EXPECT_EQ(ppl_edge_threshold(c), 100u);
}

TEST_F(Controls, ResetAllGivesTheEntriesOfInit) {
  // The baseline is a byte copy taken before any setter runs, so the comparisons below cover
  // whatever ppl_init built without listing values.
  ppl_context fresh_copy;
  std::memcpy(static_cast<void*>(&fresh_copy), c, sizeof *c);
  ASSERT_EQ(ppl_new_frame_size(c, 352, 288), 1);
  ppl_set_decimation(c, 1, 0, 0);
  ppl_set_rgb_gain(c, 100, 200, 300);
  ppl_set_rgb_delta(c, 1, 2, 3);
  const int32_t m[9] = {200, 10, 0, 0, 256, 0, 0, 30, 220};
  ASSERT_EQ(ppl_copy_sensor_matrix(c, m), 1);
  ppl_set_qual_GrmR_min_max(c, -3, 3);
  ppl_set_qual_RGB_min_max(c, 1, 2, 3, 4, 5, 6);
  ppl_set_qAE_RGB_min_max(c, 9, 10);
  ppl_set_edge_threshold(c, 7);
  ppl_set_nf88_edge_enhance_factor(c, 100);
  ppl_set_intl_3T_threshold(c, 9);
  ppl_set_sat_hue(c, 100, 100);
  ppl_set_contrast_c(c, -50, nullptr, nullptr);
  ppl_set_gamma(c, 9);
  ppl_set_h_mirror(c, 1);
  ppl_set_v_mirror(c, 1);
  ppl_set_quality(c, 0);
  ppl_set_P3_only(c, 1);
  ppl_set_sensor_type(c, 0x5754);
  EXPECT_EQ(ppl_reset_all_controls(c), 1);

  EXPECT_EQ(ppl_decimation(c), 0);
  // The reset keeps what describes the input, namely frame size and sensor type. The output width
  // is 352 again because the 2:1 mode is gone, so the geometry was rebuilt too.
  EXPECT_EQ(c->in_width, 352);
  EXPECT_EQ(c->out_width, 352);
  EXPECT_EQ(ppl_sensor_type(c), 0x5754u);
  EXPECT_EQ(ppl_quality(c), 3u);
  EXPECT_EQ(ppl_P3_only(c), 0);
  EXPECT_EQ(c->params_p3.i420_y_block_step, 8);
  // Every control-dependent vector entry is as after ppl_init.
  auto same_vectors = [&](const auto& a, const auto& b, const char* what) {
    // The comparison stops at saved_raw_block0 and leaves out the members from there on. The
    // offset is that of ppl_params_p3, so this helper fits the 8-pixel block only; the SSE2 block
    // is compared with its own offset.
    const size_t bytes = offsetof(ppl_params_p3, saved_raw_block0);
    EXPECT_EQ(std::memcmp(&a, &b, bytes), 0) << what;
  };
  same_vectors(c->params_p3, fresh_copy.params_p3, "8-pixel block");
  EXPECT_EQ(std::memcmp(&c->params_sse2, &fresh_copy.params_sse2,
                        offsetof(ppl_params_sse2, saved_raw_block0)),
            0);
  EXPECT_EQ(std::memcmp(c->color_matrices, fresh_copy.color_matrices, sizeof c->color_matrices), 0);
  EXPECT_EQ(std::memcmp(c->contrast_table, fresh_copy.contrast_table, 256 * 8), 0)
      << "dekneel, contrast and gamma tables";
}

// ResetAll returns 1 even when no vector path exists and saves fail on top of that. The failing
// saves are added second, so the first call tests the processor case alone.
TEST_F(Controls, ResetAllSucceedsWithoutVectorPathsOrSaves) {
  cpu_mmx_only().install();
  EXPECT_EQ(ppl_reset_all_controls(c), 1);
  orvelin::test_hooks::fp_fail_all_saves(true);
  EXPECT_EQ(ppl_reset_all_controls(c), 1);
}

}  // namespace
