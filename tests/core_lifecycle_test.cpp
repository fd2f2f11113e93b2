// The pool, ppl_init / ppl_free, the module entry and the defaults of a fresh context.
#include <cstdint>
#include <vector>

#include "core_support.h"

using namespace core_test;
using orvelin::ppl_context_pool;

namespace {

// Follows contexts through the fixed pool of eight: claiming with ppl_init, releasing with
// ppl_free, and clearing everything through driver_entry. The tests pin down what survives each
// step, since a released slot keeps its size, frame count and sensor type while its controls
// return to defaults. They also make floating-point saves fail, to separate plain stored values
// from the vector entries that need a save to be built.
class Lifecycle : public CoreTest {};

TEST_F(Lifecycle, PoolHandsOutSlotsInOrderThenRefuses) {
  ppl_context* got[8];
  for (int i = 0; i < 8; ++i) {
    got[i] = ppl_init();
    EXPECT_EQ(got[i], &ppl_context_pool[i]);
  }
  // With all eight slots taken the caller gets null, so the result of ppl_init has to be checked.
  EXPECT_EQ(ppl_init(), nullptr);
  EXPECT_EQ(ppl_free(got[3]), 1);
  EXPECT_EQ(ppl_init(), got[3]);
  // Released in the order 5, 1 and handed out as 1: the search goes by position, not by the time
  // of release.
  EXPECT_EQ(ppl_free(got[5]), 1);
  EXPECT_EQ(ppl_free(got[1]), 1);
  EXPECT_EQ(ppl_init(), got[1]) << "the lowest free slot comes first";
}

TEST_F(Lifecycle, FreeRefusesWhatIsNotASlot) {
  ppl_context* c = ppl_init();
  EXPECT_EQ(ppl_free(nullptr), 0);
  // Inside a real slot and still 16-byte aligned, so only a check for the exact start of a slot
  // can refuse it.
  EXPECT_EQ(ppl_free(reinterpret_cast<ppl_context*>(reinterpret_cast<uint8_t*>(c) + 16)), 0);
  ppl_context outside{};
  // Marked as in use, so that flag alone must not be enough to accept a context from outside the
  // pool.
  outside.in_use = 1;
  EXPECT_EQ(ppl_free(&outside), 0);
  EXPECT_EQ(outside.in_use, 1);
  // The failed calls must leave the real slot claimed as well.
  EXPECT_EQ(c->in_use, 1);
  EXPECT_EQ(ppl_free(c), 1);
  EXPECT_EQ(c->in_use, 0);
}

TEST_F(Lifecycle, RingsAreAlignedAndInsideTheArea) {
  // Goes through all eight slots, because a ring's alignment depends on the address of the slot
  // that holds it.
  for (int i = 0; i < 8; ++i) {
    ppl_context* c = ppl_init();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c->line_ring0) % 32, 0u);
    // The first ring takes 8192 bytes and the other four 4096 each, 24576 in all, so the area must
    // hold that much plus whatever the alignment skips.
    EXPECT_EQ(c->line_ring1 - c->line_ring0, 8192);
    EXPECT_EQ(c->line_ring2 - c->line_ring1, 4096);
    EXPECT_EQ(c->line_ring3 - c->line_ring2, 4096);
    EXPECT_EQ(c->line_ring4 - c->line_ring3, 4096);
    EXPECT_GE(c->line_ring0, c->ring_area);
    EXPECT_LE(c->line_ring4 + 4096, c->ring_area + PPL_RING_AREA_BYTES);
    // The coefficients need the alignment of the vectors that read them: 16 bytes on one path, 8
    // on the other.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&c->params_sse2.yuv_coef[0]) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&c->params_p3.yuv_coef[0]) % 8, 0u);
  }
}

TEST_F(Lifecycle, FreshContextReportsEveryDefault) {
  ppl_context* c = ppl_init();
  EXPECT_EQ(ppl_decimation(c), 0);
  EXPECT_EQ(ppl_decimation_top_black_lines(c), 0);
  EXPECT_EQ(ppl_decimation_bottom_black_lines(c), 0);
  EXPECT_EQ(ppl_quality(c), 3u);
  EXPECT_EQ(ppl_mean_collection(c), 1);
  EXPECT_EQ(ppl_P3_only(c), 0);
  EXPECT_EQ(ppl_h_mirror(c), 0);
  EXPECT_EQ(ppl_v_mirror(c), 0);
  EXPECT_EQ(ppl_sensor_type(c), 0u);
  EXPECT_EQ(ppl_nf88_r_gain(c), 256);
  EXPECT_EQ(ppl_nf88_g_gain(c), 256);
  EXPECT_EQ(ppl_nf88_b_gain(c), 256);
  EXPECT_EQ(ppl_r_delta(c), 0);
  EXPECT_EQ(ppl_g_delta(c), 0);
  EXPECT_EQ(ppl_b_delta(c), 0);
  EXPECT_EQ(ppl_nf88_quals_r_gain(c), 256);
  EXPECT_EQ(ppl_nf88_quals_g_gain(c), 256);
  EXPECT_EQ(ppl_nf88_quals_b_gain(c), 256);
  int32_t m[9];
  ppl_sensor_matrix(c, m);
  // Indexes 0, 4 and 8 are the diagonal of the 3 x 3 matrix, so by default each colour maps to
  // itself with the same 256 as the gains.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], i % 4 == 0 ? 256 : 0);
  EXPECT_EQ(ppl_qual_BmGb_min(c), -25);
  EXPECT_EQ(ppl_qual_BmGb_max(c), 25);
  EXPECT_EQ(ppl_qual_GrmR_min(c), -25);
  EXPECT_EQ(ppl_qual_GrmR_max(c), 25);
  EXPECT_EQ(ppl_qual_BmGb_p_GrmR_min(c), -30);
  EXPECT_EQ(ppl_qual_BmGb_p_GrmR_max(c), 30);
  EXPECT_EQ(ppl_qual_BmGb_m_GrmR_min(c), -30);
  EXPECT_EQ(ppl_qual_BmGb_m_GrmR_max(c), 30);
  EXPECT_EQ(ppl_qual_R_min(c), 0);
  EXPECT_EQ(ppl_qual_R_max(c), 255);
  EXPECT_EQ(ppl_qual_G_min(c), 0);
  EXPECT_EQ(ppl_qual_G_max(c), 255);
  EXPECT_EQ(ppl_qual_B_min(c), 0);
  EXPECT_EQ(ppl_qual_B_max(c), 255);
  EXPECT_EQ(ppl_qAE_RGB_min(c), 0);
  EXPECT_EQ(ppl_qAE_RGB_max(c), 255);
  EXPECT_EQ(ppl_edge_threshold(c), 100u);
  EXPECT_EQ(ppl_nf88_edge_enhance_factor(c), 32u);
  EXPECT_EQ(ppl_intl_3T_threshold(c), 50u);
  EXPECT_EQ(ppl_nf88_sat(c), 256u);
  EXPECT_EQ(ppl_hue_degree(c), 0u);
  EXPECT_EQ(c->contrast_c, 0);
  // The three output pointers may be null when only the returned value is wanted.
  EXPECT_EQ(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr), 1843);
  for (int i = 0; i < 256; ++i) {
    // The contrast and dekneel tables start out mapping each value to itself. That is why the
    // combined contrast and gamma tables below must equal the plain gamma tables.
    EXPECT_EQ(ppl_contrast_table(c)[i], i);
    EXPECT_EQ(ppl_r_dekneel_table(c)[i], i);
    EXPECT_EQ(ppl_g_dekneel_table(c)[i], i);
    EXPECT_EQ(ppl_b_dekneel_table(c)[i], i);
    EXPECT_EQ(ppl_rgb_gamma_table(c)[i], orvelin::rgb_gamma_tables[32][i]);
    EXPECT_EQ(ppl_yuv_gamma_table(c)[i], orvelin::yuv_gamma_tables[32][i]);
    EXPECT_EQ(ppl_rgb_contrast_gamma_table(c)[i], orvelin::rgb_gamma_tables[32][i]);
    EXPECT_EQ(ppl_yuv_contrast_gamma_table(c)[i], orvelin::yuv_gamma_tables[32][i]);
  }
}

TEST_F(Lifecycle, ReclaimedSlotKeepsSizeCountAndSensorType) {
  ppl_context* c = ppl_init();
  EXPECT_EQ(ppl_n_frame(c), 0u);
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  ASSERT_EQ(ppl_set_sensor_type(c, 0x5754), 1);
  ASSERT_EQ(ppl_set_decimation(c, 1, 0, 0), 1);
  // Set by hand so that a kept count can be told from one that restarts at 0.
  c->frame_count = 7;
  ppl_set_quality(c, 0);
  ppl_free(c);
  ppl_context* again = ppl_init();
  // The pool hands out its lowest free slot, so the same context comes back and its old contents
  // can be examined.
  ASSERT_EQ(again, c);
  EXPECT_EQ(ppl_n_frame(c), 7u);
  EXPECT_EQ(c->in_width, 640);
  EXPECT_EQ(c->in_height, 480);
  EXPECT_EQ(ppl_sensor_type(c), 0x5754u);
  // Quality and decimation are controls and go back to their defaults, unlike the three values
  // kept above.
  EXPECT_EQ(ppl_quality(c), 3u);
  EXPECT_EQ(ppl_decimation(c), 0);
  EXPECT_EQ(c->out_width, 640) << "the output follows the retained input at mode 0";
  // The steps must be rebuilt with the mode, or the next frame would be written with those of the
  // 2:1 output.
  EXPECT_EQ(c->params_p3.i420_y_pair_step, 640);
}

TEST_F(Lifecycle, ModuleEntryClearsThePoolAndUnloadKeepsIt) {
  ppl_context* c = ppl_init();
  ppl_new_frame_size(c, 640, 480);
  // Unloading does not release contexts: the slot is still claimed afterwards.
  EXPECT_EQ(DllUnload(), 0);
  EXPECT_EQ(c->in_use, 1);
  EXPECT_EQ(driver_entry(nullptr, nullptr), 0);
  EXPECT_EQ(c->in_use, 0);
  // The size is gone too, which ppl_free would have kept. Other tests rely on this to get a
  // context without a size.
  EXPECT_EQ(c->in_width, 0);
}

TEST_F(Lifecycle, InitCompletesWhenSavesFailAndBuildsNothing) {
  orvelin::test_hooks::fp_fail_all_saves(true);
  ppl_context* c = ppl_init();
  // A failed save does not make ppl_init fail, so a non-null context does not mean that its vector
  // entries are built.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ppl_nf88_r_gain(c), 256) << "values are stored";
  EXPECT_EQ(ppl_edge_threshold(c), 100u);
  // Vector entries are built only under a successful save, while the plain value beside them has
  // already been stored.
  EXPECT_EQ(c->params_p3.gain_vec_even[0], 0) << "entries are not built";
  EXPECT_EQ(c->params_p3.edge_threshold_vec[0], 0);
  orvelin::test_hooks::fp_fail_all_saves(false);
  // Once saves work again, a reset builds what ppl_init had to leave out, without claiming the
  // slot anew.
  ppl_reset_all_controls(c);
  EXPECT_EQ(c->params_p3.gain_vec_even[0], 32);
}

// The geometry calls store nothing when the save fails; a fresh or reset context holds
// the default geometry and mirrors all the same, and no frame runs until an accepted size
// has rebuilt the entries.
TEST_F(Lifecycle, DefaultGeometryWhateverTheSaveDoes) {
  struct when {
    const char* name;
    bool reclaim;  // ppl_free and ppl_init, else ppl_reset_all_controls
  };
  for (const when& w : {when{"ppl_init", true}, when{"ppl_reset_all_controls", false}}) {
    SCOPED_TRACE(w.name);
    // Starts both rounds from a zeroed pool, so the second does not inherit the first one's
    // geometry.
    driver_entry(nullptr, nullptr);
    ppl_context* c = ppl_init();
    ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
    // Everything is moved away from its default first, so a value that was merely left alone would
    // show up below.
    ASSERT_EQ(ppl_set_decimation(c, 1, 3, 4), 1);
    ASSERT_EQ(ppl_set_h_mirror(c, 1), 1);
    ASSERT_EQ(ppl_set_v_mirror(c, 1), 1);
    // Fails the saves only for the step under test; the setup above needed them to work.
    orvelin::test_hooks::fp_fail_all_saves(true);
    if (w.reclaim) {
      ppl_free(c);
      ASSERT_EQ(ppl_init(), c);
    } else {
      // Reports success even though no entry could be rebuilt.
      EXPECT_EQ(ppl_reset_all_controls(c), 1);
    }
    orvelin::test_hooks::fp_fail_all_saves(false);
    EXPECT_EQ(ppl_decimation(c), 0);
    EXPECT_EQ(ppl_decimation_top_black_lines(c), 0);
    EXPECT_EQ(ppl_decimation_bottom_black_lines(c), 0);
    EXPECT_EQ(ppl_h_mirror(c), 0);
    EXPECT_EQ(ppl_v_mirror(c), 0);
    EXPECT_EQ(c->out_pixels, c->in_width * c->in_height) << "the output follows the defaults";

    // The entries still hold 2:1 and both mirrors: the next frame of the old size must
    // rebuild them before it runs.
    std::vector<uint8_t> src(640 * 480, 0x40), dst(640 * 480 * 3 / 2, 0);
    // The size equals the stored one, which normally skips all geometry work. Here that shortcut
    // must not be taken, as the steps still belong to the mirrored 2:1 output.
    ASSERT_EQ(BaylorToI420MMX(c, src.data(), dst.data(), 640, 480), 1);
    EXPECT_EQ(c->params_p3.i420_y_pair_step, 640);
    // Positive again; with the horizontal mirror still in force the step would be negative and the
    // line written from right to left.
    EXPECT_EQ(c->params_p3.i420_y_block_step, 8);
  }
}

}  // namespace
