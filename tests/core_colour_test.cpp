// Saturation, hue, contrast and the sensor matrix folded into the colour coefficients.
#include <array>
#include <cstring>

#include "core_support.h"

using namespace core_test;

namespace {

// These tests drive the colour setters of a ppl_context and compare the integer coefficients they
// leave behind. Saturation, hue, contrast and the sensor matrix first shape the wide
// color_matrices table or sensor_matrix, and the result is then scaled to a quarter and copied
// into the 16-bit lanes of params_p3 and params_sse2. The helpers read both stages, so a test can
// follow one setting from table to lanes. Settings accumulate on the shared context within a test,
// so the order of the calls matters.
class Colour : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
  }
  // Row r of a nine-entry coefficient group, read from lane 0 of the 8-pixel block and
  // checked against every lane of both blocks.
  std::array<int, 3> row(int16_t (*p3)[4], int16_t (*sse2)[8], int r) {
    // A lane that differs is reported without stopping, and lane 0 is still returned, so the
    // caller's comparison also runs.
    std::array<int, 3> out{};
    for (int j = 0; j < 3; ++j) {
      out[j] = p3[3 * r + j][0];
      for (int l = 0; l < 4; ++l) EXPECT_EQ(p3[3 * r + j][l], out[j]);
      for (int l = 0; l < 8; ++l) EXPECT_EQ(sse2[3 * r + j][l], out[j]);
    }
    return out;
  }
  std::array<int, 3> rgb(int r) { return row(c->params_p3.rgb_matrix, c->params_sse2.rgb_matrix, r); }
  std::array<int, 3> ycc(int r) {
    return row(c->params_p3.rgb_ycc_matrix, c->params_sse2.rgb_ycc_matrix, r);
  }
  std::array<int, 3> yuv(int r) { return row(c->params_p3.yuv_coef, c->params_sse2.yuv_coef, r); }
  // The argument is a flat index, not a row number: 0 to 8 feed rgb(), 9 to 17 feed ycc(), 18 to
  // 26 feed yuv(), and 27 to 29 are offsets.
  std::array<int, 3> cm(int first) {
    return {c->color_matrices[first], c->color_matrices[first + 1], c->color_matrices[first + 2]};
  }
  using A = std::array<int, 3>;
  ppl_context* c = nullptr;
};

TEST_F(Colour, Defaults) {
  EXPECT_EQ(cm(0), (A{256, 0, 0}));
  EXPECT_EQ(cm(3), (A{0, 256, 0}));
  EXPECT_EQ(cm(6), (A{0, 0, 256}));
  EXPECT_EQ(cm(9), (A{77, 150, 29}));
  EXPECT_EQ(cm(12), (A{-44, -87, 131}));
  EXPECT_EQ(cm(15), (A{131, -110, -21}));
  EXPECT_EQ(cm(18), (A{66, 129, 25}));
  EXPECT_EQ(cm(21), (A{-38, -74, 112}));
  EXPECT_EQ(cm(24), (A{112, -94, -18}));
  EXPECT_EQ(cm(27), (A{0, 0, 0}));
  EXPECT_EQ(rgb(0), (A{64, 0, 0}));
  EXPECT_EQ(rgb(1), (A{0, 64, 0}));
  EXPECT_EQ(rgb(2), (A{0, 0, 64}));
  // Lanes hold a quarter of the table value, with halves going upward: 150 / 4 = 37.5 becomes 38,
  // while -110 / 4 = -27.5 becomes -27.
  EXPECT_EQ(ycc(0), (A{19, 38, 7}));
  EXPECT_EQ(ycc(1), (A{-11, -22, 33}));
  EXPECT_EQ(ycc(2), (A{33, -27, -5}));
  EXPECT_EQ(yuv(0), (A{17, 32, 6}));
  EXPECT_EQ(yuv(1), (A{-9, -18, 28}));
  EXPECT_EQ(yuv(2), (A{28, -23, -4}));
  EXPECT_EQ(c->params_p3.yuv_y_offset[0], 32);
  EXPECT_EQ(c->params_sse2.ycc_y_offset[7], 32);
  EXPECT_EQ(c->params_p3.rgb_matrix_round[2], 32);
}

TEST_F(Colour, SaturationHueAndContrast) {
  // With no saturation each output channel is the same luma mix, so the RGB rows equal the luma
  // row and the chroma rows vanish.
  ASSERT_EQ(ppl_set_sat(c, 0), 1);
  EXPECT_EQ(cm(0), (A{77, 150, 29}));
  EXPECT_EQ(cm(6), (A{77, 150, 29}));
  EXPECT_EQ(rgb(1), (A{19, 38, 7}));
  EXPECT_EQ(yuv(1), (A{0, 0, 0}));
  EXPECT_EQ(ycc(2), (A{0, 0, 0}));

  // Doubling moves each channel away from luma: row 0 starts with 2 * 256 - 77 = 435, a quarter of
  // which rounds to 109.
  ASSERT_EQ(ppl_set_sat_hue(c, 512, 0), 1);
  EXPECT_EQ(rgb(0), (A{109, -37, -7}));
  EXPECT_EQ(rgb(1), (A{-19, 91, -7}));
  EXPECT_EQ(rgb(2), (A{-19, -37, 121}));
  EXPECT_EQ(yuv(1), (A{-19, -37, 56}));

  // A quarter turn swaps the chroma rows with one sign change: the second row becomes the negated
  // old third row, and the third becomes the old second.
  ASSERT_EQ(ppl_set_sat_hue(c, 256, 90), 1);
  EXPECT_EQ(yuv(1), (A{-28, 24, 5}));
  EXPECT_EQ(yuv(2), (A{-9, -18, 28}));

  // Only the hue is passed, so the saturation of 256 set above still applies. Half a turn negates
  // both default chroma rows.
  ASSERT_EQ(ppl_set_hue(c, 180), 1);
  EXPECT_EQ(yuv(1), (A{10, 19, -28}));
  EXPECT_EQ(yuv(2), (A{-28, 24, 5}));
  EXPECT_EQ(rgb(0), (A{-26, 75, 15}));
  EXPECT_EQ(rgb(1), (A{38, 11, 15}));
  EXPECT_EQ(rgb(2), (A{38, 75, -49}));

  // Angles are stored wrapped into 0 to 359, so -90 reads back as 270 and 720 as 0.
  ASSERT_EQ(ppl_set_hue(c, -90), 1);
  EXPECT_EQ(ppl_hue_degree(c), 270u);
  ASSERT_EQ(ppl_set_hue(c, 720), 1);
  EXPECT_EQ(ppl_hue_degree(c), 0u);

  // The offset is quartered like the coefficients and added to the base of 32: -32512 / 4 + 32 =
  // -8096. The luma weights roughly double.
  ASSERT_EQ(ppl_set_contrast_c(c, 127, nullptr, nullptr), 1);
  EXPECT_EQ(c->color_matrices[27], -32512);
  EXPECT_EQ(c->params_p3.yuv_y_offset[0], -8096);
  EXPECT_EQ(yuv(0), (A{33, 64, 13}));
  // In the other direction the offset is 16256 / 4 + 32 = 4096 and the luma weights roughly halve.
  ASSERT_EQ(ppl_set_contrast_c(c, -127, nullptr, nullptr), 1);
  EXPECT_EQ(c->color_matrices[27], 16256);
  EXPECT_EQ(c->params_sse2.yuv_y_offset[5], 4096);
  EXPECT_EQ(yuv(0), (A{8, 16, 3}));
}

TEST_F(Colour, ContrastOutputsAndRefusals) {
  uint32_t x = 99, y = 99;
  ASSERT_EQ(ppl_set_contrast_c(c, -5, &x, &y), 1);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(y, 5u);
  EXPECT_EQ(c->contrast_c, -5);
  // Sentinels show that a refused call writes neither output; both 128 and -128 lie just outside
  // the accepted range.
  x = y = 99;
  EXPECT_EQ(ppl_set_contrast_c(c, 128, &x, &y), 0);
  EXPECT_EQ(ppl_set_contrast_c(c, -128, &x, &y), 0);
  EXPECT_EQ(x, 99u);
  EXPECT_EQ(y, 99u);
  EXPECT_EQ(c->contrast_c, -5);
  // Either output pointer may be null, and the other is still written.
  EXPECT_EQ(ppl_set_contrast_c(c, 3, nullptr, &y), 1);
  EXPECT_EQ(y, 0u);
  uint8_t before[256];
  std::memcpy(before, ppl_contrast_table(c), 256);
  EXPECT_EQ(ppl_set_contrast_xy(c, 128, 0), 0);
  EXPECT_EQ(std::memcmp(before, ppl_contrast_table(c), 256), 0);
  EXPECT_EQ(ppl_reset_contrast(c), 1);
  EXPECT_EQ(c->contrast_c, 0);
  EXPECT_EQ(ppl_contrast_table(c)[17], 17);
}

TEST_F(Colour, SaturationRefusals) {
  ASSERT_EQ(ppl_set_sat_hue(c, 300, 10), 1);
  EXPECT_EQ(ppl_set_sat(c, 600), 0);
  // The hue of 40 is acceptable by itself, but the pair is refused as a whole, so 300 and 10 both
  // stay.
  EXPECT_EQ(ppl_set_sat_hue(c, 513, 40), 0);
  EXPECT_EQ(ppl_nf88_sat(c), 300u);
  EXPECT_EQ(ppl_hue_degree(c), 10u);
  EXPECT_EQ(ppl_reset_sat_hue(c), 1);
  EXPECT_EQ(ppl_nf88_sat(c), 256u);
}

TEST_F(Colour, MatricesThatWouldOverflowAreRefused) {
  // At saturation 512 and hue 186 a chroma row's positive coefficients sum past what a
  // 16-bit lane can hold for bright input: refused, and nothing changes.
  int32_t before_cm[30];
  std::memcpy(before_cm, c->color_matrices, sizeof before_cm);
  const int16_t before_lane = c->params_p3.rgb_matrix[0][0];
  // The sweep in the last test moves in steps of 15 degrees and never lands on 186, so this angle
  // needs its own check.
  EXPECT_EQ(ppl_set_sat_hue(c, 512, 186), 0);
  EXPECT_EQ(ppl_nf88_sat(c), 256u);
  EXPECT_EQ(ppl_hue_degree(c), 0u);
  EXPECT_EQ(std::memcmp(before_cm, c->color_matrices, sizeof before_cm), 0);
  EXPECT_EQ(c->params_p3.rgb_matrix[0][0], before_lane);

  int32_t extreme[9] = {32767, 0, 0, 0, 256, 0, 0, 0, 256};
  EXPECT_EQ(ppl_copy_sensor_matrix(c, extreme), 0);
  int32_t m[9];
  ppl_sensor_matrix(c, m);
  EXPECT_EQ(m[0], 256);
  EXPECT_EQ(rgb(0), (A{64, 0, 0}));
  // These entries are so large that multiplying them by 256 in 32-bit arithmetic would overflow,
  // yet the call must still return 0.
  const int32_t huge[9] = {INT32_MAX, INT32_MIN, 0, 0, 256, 0, 0, 0, 256};
  EXPECT_EQ(ppl_copy_sensor_matrix(c, huge), 0);

  // A strong but convertible matrix is taken.
  const int32_t strong[9] = {500, -100, 0, 0, 256, 0, 0, 0, 256};
  ASSERT_EQ(ppl_copy_sensor_matrix(c, strong), 1);
  EXPECT_EQ(rgb(0), (A{125, -25, 0}));
  EXPECT_EQ(ppl_reset_sensor_matrix(c), 1);
  EXPECT_EQ(rgb(0), (A{64, 0, 0}));
}

TEST_F(Colour, EveryAcceptedSettingFitsItsLanes) {
  // Whatever a setter accepts, no row can leave the signed 16-bit range.
  for (uint32_t sat : {0u, 128u, 256u, 384u, 512u})
    for (int hue = 0; hue < 360; hue += 15)
      for (int contrast : {-127, 0, 127}) {
        // Contrast goes back to neutral first, so the new saturation and hue are not judged
        // together with the previous round's contrast.
        ppl_set_contrast_c(c, 0, nullptr, nullptr);
        // Refusal is a legitimate outcome here, so the combination is skipped; only accepted ones
        // must fit.
        if (ppl_set_sat_hue(c, sat, hue) != 1) continue;
        if (ppl_set_contrast_c(c, contrast, nullptr, nullptr) != 1) continue;
        // Deriving the coefficients again from the stored tables checks the range and, through one
        // yuv entry, that the lanes match those tables.
        const orvelin::colour_coefs k =
            orvelin::derive_colour_coefs(c->color_matrices, c->sensor_matrix);
        EXPECT_TRUE(orvelin::colour_coefs_fit(k));
        EXPECT_EQ(c->params_p3.yuv_coef[4][0], k.yuv_coef[4]);
      }
}

}  // namespace
