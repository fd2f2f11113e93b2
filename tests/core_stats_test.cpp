// Turning raw statistic sums into means, and the statistics accessors.
#include "core_support.h"

using namespace core_test;
using namespace orvelin;

namespace {

// Writes raw sums and cell counts straight into a context's statistics, runs the postprocessing
// where a test needs it, and reads the results through the public accessors. Means carry 8
// fraction bits, so level 100 reads 25600. Postprocessing turns the sums into means in place,
// which is why sums must be written before it and why the derived-mean tests can skip it and store
// finished means themselves.
class Stats : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
    ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
    // Each test fills in only the fields it needs, so the other sums and counts must start at
    // zero.
    clear_frame_stats(c);
    // In the whole-frame mean, 1024 makes the window sums count four times: 1024 / 256 = 4, the
    // factor in the expected value of the sub-window test.
    c->stats.stats_scale = 1024;
  }
  ppl_context* c = nullptr;
};

TEST_F(Stats, WholeFrameMeans) {
  // 7680000 / 4 after the scale: R sum of 7680000 over 76800 R samples is level 100.
  c->stats.whole_frame_rgb[0] = 7680000;
  // A 640 x 480 frame has 76800 cells of 2 x 2 with two greens each, so green needs twice the sum
  // for the same level: 15360000 * 256 / 153600 = 25600.
  c->stats.whole_frame_rgb[1] = 2 * 7680000;
  c->stats.whole_frame_rgb[2] = 7680000 / 2;
  postprocess_frame_stats(c);
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[0], 25600u);
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[1], 25600u);
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[2], 12800u);
}

TEST_F(Stats, SubWindowMeansAreOverTheirOwnCells) {
  // 1600 cells of R 100 and G 100 + 100 in one window, 1000 cells in another: both
  // read level 100, whatever share of the sampled cells each window received.
  c->stats.win_rgb[5][0] = 160000;
  // Green is divided by twice the cell count: 320000 / (2 * 1600) = 100. Blue has one sample a
  // cell, so 16000 / 1600 = 10, read as 2560.
  c->stats.win_rgb[5][1] = 320000;
  c->stats.win_rgb[5][2] = 16000;
  c->stats.win_cells[5] = 1600;
  c->stats.win_rgb[6][0] = 100000;
  c->stats.win_cells[6] = 1000;
  c->stats.outside_rgb[2] = 3000;
  // Index 48 comes after the 48 windows and counts the cells outside them all: 3000 / 20 = 150.
  c->stats.win_cells[48] = 20;
  postprocess_frame_stats(c);
  const uint32_t* w = ppl_rgb_means_sub_windows(c);
  // The accessor returns a flat array with three colours a window, so window 5 starts at 5 * 3 =
  // 15 and window 6 at 18.
  EXPECT_EQ(w[15], 25600u);
  EXPECT_EQ(w[16], 25600u);
  EXPECT_EQ(w[17], 2560u);
  EXPECT_EQ(w[18], 25600u);
  EXPECT_EQ(w[0], 0u) << "a window without cells reads 0";
  EXPECT_EQ(ppl_rgb_means_outside_all_sub_windows(c)[2], 150u * 256) << "the sink's own mean";
  // Multiplying by 341 and shifting by 14 stands in for dividing by 48, and lands slightly low:
  // 51200 gives 1065 where the exact quotient is 1066.67. Windows without cells count as zeros in
  // this average.
  EXPECT_EQ(ppl_rgb_means_all_sub_windows(c)[0], ((2 * 25600u) * 341) >> 14);
  // The whole frame still comes from the scaled sums.
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[0], (uint64_t{(160000 + 100000) * 4} * 256 + 38400) / 76800);
}

TEST_F(Stats, LargeSinkCellDoesNotWrap) {
  // Scaled by 1100 / 256 this sum is about four times too large for 32 bits. The sink's own mean
  // uses the unscaled sum, and with two greens a cell it comes to level 240.
  c->stats.outside_rgb[1] = 0xF0000000u;
  c->stats.win_cells[48] = 0x00800000u;
  c->stats.stats_scale = 1100;
  postprocess_frame_stats(c);
  // The scaled sum passes 32 bits and saturates instead of wrapping to a small value.
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[1],
            (uint64_t{0xffffffffu} * 256 + 76800) / 153600);
  EXPECT_EQ(ppl_rgb_means_outside_all_sub_windows(c)[1],
            (uint64_t{0xF0000000u} * 256 + 0x00800000u) / 0x01000000u);
}

TEST_F(Stats, QaeAndQualMeansAndCounts) {
  c->stats.qae_rgb[0] = 120000;
  c->stats.qae_rgb[1] = 240000;
  // A sum of 1 over 1000 cells is 256 / 1000 = 0.256, which rounds to 0.
  c->stats.qae_rgb[2] = 1;
  // The accessor reports this count scaled like the sums, 1000 * 4 = 4000, while the means above
  // divide by the 1000 cells actually sampled.
  c->stats.n_qae_2x2 = 1000;
  c->stats.qual_rgb[2] = 500;
  c->stats.n_qual_2x2 = 0;
  postprocess_frame_stats(c);
  EXPECT_EQ(ppl_qAE_rgb_means_whole_frame(c)[0], 30720u);
  EXPECT_EQ(ppl_qAE_rgb_means_whole_frame(c)[1], 30720u);
  EXPECT_EQ(ppl_qAE_rgb_means_whole_frame(c)[2], 0u);
  EXPECT_EQ(ppl_n_qAE_2x2_whole_frame(c), 4000u);
  EXPECT_EQ(ppl_qual_rgb_means_whole_frame(c)[2], 500u) << "no cells: sums stay";
  EXPECT_EQ(ppl_n_qual_2x2_whole_frame(c), 0u);
}

TEST_F(Stats, DerivedMeansBelowQualityThree) {
  ASSERT_EQ(ppl_set_quality(c, 0), 1);
  // Every sub-window with the same mean m.
  const uint32_t m = 25600;
  // Finished means are stored directly, with no postprocessing in this test, so all_windows_rgb
  // has to be filled by hand as well.
  for (auto& cell : c->stats.win_rgb)
    for (uint32_t& v : cell) v = m;
  uint32_t all = 0;
  for (int i = 0; i < 48; ++i) all += m;
  c->stats.all_windows_rgb[0] = c->stats.all_windows_rgb[1] = c->stats.all_windows_rgb[2] =
      static_cast<uint32_t>((uint64_t{all} * 341) >> 14);
  // This is 25575 and not 25600, because 341 / 16384 is a little less than 1 / 48. The expected
  // values below must use it rather than m.
  const uint32_t a = c->stats.all_windows_rgb[0];
  EXPECT_EQ(ppl_rgb_means_whole_frame_4pts(c)[1], m);
  struct row {
    const uint32_t* (*fn)(ppl_context*);
    uint32_t weight;
  };
  for (row r : {row{ppl_rgb_means_whole_frame_central4, 3}, row{ppl_rgb_means_whole_frame_central8, 7},
                row{ppl_rgb_means_whole_frame_central16, 15}}) {
    const uint32_t* out = r.fn(c);
    EXPECT_NE(out, ppl_rgb_means_whole_frame(c));
    // The four central windows carry the row's weight, the stored average counts 48 times and 20
    // further windows count once. The divisor is the sum of the weights: 80, 96 or 128.
    EXPECT_EQ(out[0], (r.weight * 4 * m + 48 * a + 20 * m) / (4 * r.weight + 68));
    EXPECT_NEAR(out[2], m, m / 100.0);
  }
  // One central sub-window alone, for the weights.
  for (auto& cell : c->stats.win_rgb) cell[0] = 0;
  // The derived means read this stored average, so leaving it set would add to every result below.
  c->stats.all_windows_rgb[0] = 0;
  // Window 27 is one of the central four, so it carries the full weight: 3 * 800 / 80 = 30, 15 *
  // 800 / 128 = 93 after truncation, and 800 / 4 = 200 for the four points.
  c->stats.win_rgb[27][0] = 800;
  EXPECT_EQ(ppl_rgb_means_whole_frame_central4(c)[0], 3u * 800 / 80);
  EXPECT_EQ(ppl_rgb_means_whole_frame_central16(c)[0], 15u * 800 / 128);
  EXPECT_EQ(ppl_rgb_means_whole_frame_4pts(c)[0], 200u);
  c->stats.win_rgb[0][0] = 100000;  // the outer frame of the grid is not used
  EXPECT_EQ(ppl_rgb_means_whole_frame_central8(c)[0], 7u * 800 / 96);
}

TEST_F(Stats, DerivedMeansAtQualityThreeAreTheWholeFrame) {
  // No quality is set here. The pointers themselves are compared, so the accessor must hand back
  // the whole-frame array and not a copy with equal values.
  const uint32_t* central = ppl_rgb_means_whole_frame_central8(c);
  EXPECT_EQ(central, ppl_rgb_means_whole_frame(c));
  EXPECT_EQ(ppl_rgb_means_whole_frame_4pts(c), ppl_rgb_means_whole_frame(c));
  EXPECT_EQ(ppl_rgb_means_whole_frame_central4(c), ppl_rgb_means_whole_frame(c));
}

TEST_F(Stats, Accessors) {
  uint32_t cols = 0, rows = 0;
  EXPECT_EQ(ppl_n_sub_windows(c, &cols, &rows), 48u);
  EXPECT_EQ(cols, 8u);
  EXPECT_EQ(rows, 6u);
  EXPECT_EQ(ppl_rgb_means_sub_windows(c), &c->stats.win_rgb[0][0]);
  EXPECT_EQ(ppl_r_histogram(c), c->stats.r_histogram);
  EXPECT_EQ(ppl_g_histogram(c), c->stats.g_histogram);
  EXPECT_EQ(ppl_b_histogram(c), c->stats.b_histogram);
  EXPECT_EQ(ppl_rgb_means_all_sub_windows(c), c->stats.all_windows_rgb);
  c->stats.stats_scale = 77;
  clear_frame_stats(c);
  EXPECT_EQ(c->stats.stats_scale, 77u) << "the scale is the driver's, not cleared";
}

}  // namespace
