// Gamma, contrast and dekneel tables.
#include <cmath>
#include <cstring>

#include "core_support.h"

using namespace core_test;
using orvelin::gamma_exponents;
using orvelin::rgb_gamma_tables;
using orvelin::sine_table;
using orvelin::yuv_gamma_tables;

namespace {

// Recomputes the built-in gamma and sine tables in floating point and compares them entry by
// entry, then drives the gamma, contrast and dekneel controls through a fresh context. Gamma
// settings run from -32 to 32 and are stored from index 0, so setting g is found at g + 32. The
// control tests also watch the combined tables, which must follow whenever a contrast or gamma
// table is replaced.
class Tables : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
  }
  ppl_context* c = nullptr;
};

// The transfer curve's offsets a_g for g = -32 .. 32.
const double offsets[65] = {
    -0.00082, -0.001,   -0.00121,  -0.00142, -0.00165, -0.001894, -0.0021,  -0.002307,
    -0.00245, -0.00253, -0.002529, -0.0024,  -0.0021,  -0.0016,   -0.00094, -0.002,
    0.00132,  0.00294,  0.00495,   0.0074,   0.01034,  0.0138,    0.01783,  0.02244,
    0.02776,  0.03381,  0.04056,   0.0481,   0.0565,   0.06574,   0.076,    0.08713,
    0.099296, 0.11253,  0.1268,    0.1423,   0.15893,  0.17687,   0.19602,  0.21656,
    0.2385,   0.2619,   0.28675,   0.3132,   0.34123,  0.37105,   0.40261,  0.4361,
    0.4713,   0.50865,  0.54803,   0.5897,   0.63346,  0.67966,   0.72833,  0.77964,
    0.8336,   0.8903,   0.95004,   1.01282,  1.0787,   1.14814,   1.2208,   1.29751,
    1.3775};

// Gives the output for an input level, 1.0 being full scale. Above 0.018 it is a power curve.
// Below, it is a straight line from 0 to the curve's value at 0.018, so the two parts meet without
// a jump. The line also avoids the negative values the curve takes near 0 when the offset is
// positive.
double transfer(int g, double level) {
  const double e = 0.45 * std::exp(-3.0 * g / 64), a = offsets[g + 32];
  auto curve = [&](double l) { return (1 + a) * std::pow(l, e) - a; };
  return level >= 0.018 ? curve(level) : curve(0.018) * level / 0.018;
}

TEST_F(Tables, GammaTablesFollowTheirCurves) {
  for (int g = -32; g <= 32; ++g) {
    // Exponents are stored times 4096 and rounded down: setting 0 gives 4096 * 0.45 = 1843.2,
    // stored as 1843.
    EXPECT_EQ(gamma_exponents[g + 32], static_cast<int>(std::floor(4096 * 0.45 * std::exp(-3.0 * g / 64))));
    for (int i = 0; i < 256; ++i) {
      // The 256 scale would reach 256 near the top, which does not fit a byte, hence the limit of
      // 255.
      const int rgb = std::min(255, static_cast<int>(std::floor(256 * transfer(g, i / 256.0))));
      // Luma keeps black at 16 and spans 220 steps. Level 128 at setting 0 is 112 / 220 = 0.509,
      // which the curve takes to about 0.712, so the entry is 16 + 156 = 172.
      const int yuv =
          i <= 16 ? 16 : std::min(235, 16 + static_cast<int>(std::floor(220 * transfer(g, (i - 16) / 220.0))));
      ASSERT_EQ(rgb_gamma_tables[g + 32][i], rgb) << "g " << g << " level " << i;
      ASSERT_EQ(yuv_gamma_tables[g + 32][i], yuv) << "g " << g << " level " << i;
    }
  }
}

TEST_F(Tables, TellingRows) {
  const int exps[][2] = {{-32, 8260}, {-16, 3902}, {-8, 2681}, {0, 1843}, {8, 1266}, {16, 870}, {32, 411}};
  for (auto& e : exps) EXPECT_EQ(gamma_exponents[e[0] + 32], e[1]);
  const uint8_t* r0 = rgb_gamma_tables[32];
  // Entries up to 4 lie on the straight part, as 0.018 * 256 is 4.6. It rises 4.5 a level, which
  // rounds down to 4, 9, 13 and 18.
  const uint8_t start0[] = {0, 4, 9, 13, 18, 22, 26, 30, 33};
  EXPECT_EQ(std::memcmp(r0, start0, 9), 0);
  EXPECT_EQ(r0[64], 125);
  EXPECT_EQ(r0[128], 180);
  EXPECT_EQ(r0[192], 221);
  EXPECT_EQ(r0[253], 254);
  EXPECT_EQ(r0[254], 255);
  const uint8_t* r32 = rgb_gamma_tables[64];
  const uint8_t start32[] = {0, 11, 23, 35, 46, 57, 64, 71, 77};
  EXPECT_EQ(std::memcmp(r32, start32, 9), 0);
  EXPECT_EQ(r32[128], 215);
  EXPECT_EQ(r32[251], 254);
  EXPECT_EQ(r32[252], 255);
  const uint8_t* rm = rgb_gamma_tables[0];
  EXPECT_EQ(rm[14], 0);
  EXPECT_EQ(rm[15], 1);
  EXPECT_EQ(rm[128], 63);
  EXPECT_EQ(rm[255], 253);
  const uint8_t* y0 = yuv_gamma_tables[32];
  // Level 20 is 4 / 220 = 0.01818, just past the straight part. The curve gives slightly under 18
  // there, so the entry is 16 + 17 = 33 and not 34.
  const uint8_t yrun[] = {16, 20, 25, 29, 33, 38};
  EXPECT_EQ(std::memcmp(y0 + 16, yrun, 6), 0);
  EXPECT_EQ(y0[128], 172);
  EXPECT_EQ(y0[233], 234);
  EXPECT_EQ(y0[234], 235);
  const uint8_t* ym = yuv_gamma_tables[0];
  EXPECT_EQ(ym[29], 16);
  EXPECT_EQ(ym[30], 17);
  EXPECT_EQ(ym[128], 72);
  EXPECT_EQ(ym[235], 233);
  // Level 236 is 220 / 220 = 1, where the curve gives exactly 1. That makes 16 + 220 = 236, which
  // the limit brings down to 235.
  EXPECT_EQ(ym[236], 235);
}

TEST_F(Tables, SineTable) {
  for (int k = 0; k <= 90; ++k) {
    const double v = 4096 * std::sin(k * M_PI / 180);
    EXPECT_NEAR(sine_table[k], v, 1.0) << k;
    // Together with the check above this demands rounding down, never up. The small allowance
    // covers entries whose exact value is whole, such as 2048 at 30 degrees, where the computed
    // sine may fall a hair short.
    EXPECT_LE(sine_table[k], v + 1e-6) << k;
  }
  const int rows[][2] = {{0, 0}, {1, 71}, {2, 142}, {3, 214}, {30, 2048}, {45, 2896},
                         {60, 3547}, {88, 4093}, {89, 4095}, {90, 4096}};
  for (auto& r : rows) EXPECT_EQ(sine_table[r[0]], r[1]) << r[0];
}

TEST_F(Tables, GammaControls) {
  int32_t step = 0, lo = 0, hi = 0;
  EXPECT_EQ(ppl_nf20_12_gamma(c, &step, &lo, &hi), 1843);
  EXPECT_EQ(step, 1);
  EXPECT_EQ(lo, -32);
  EXPECT_EQ(hi, 32);
  // A setting just outside the range is refused and leaves the current one in force, as the
  // unchanged 1843 two lines on shows.
  EXPECT_EQ(ppl_set_gamma(c, 33), 0);
  EXPECT_EQ(ppl_set_gamma(c, -33), 0);
  EXPECT_EQ(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr), 1843);
  EXPECT_EQ(ppl_set_gamma(c, -32), 1);
  EXPECT_EQ(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr), 8260);
  EXPECT_EQ(std::memcmp(ppl_rgb_gamma_table(c), rgb_gamma_tables[0], 256), 0);
  EXPECT_EQ(std::memcmp(ppl_yuv_gamma_table(c), yuv_gamma_tables[0], 256), 0);
  uint8_t mine[256];
  for (int i = 0; i < 256; ++i) mine[i] = static_cast<uint8_t>(255 - i);
  EXPECT_EQ(ppl_copy_rgb_gamma_table(c, mine), 1);
  // A table loaded by the caller belongs to no setting, so the exponent is reported as 0.
  EXPECT_EQ(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr), 0);
  // The combined table has already taken up the loaded one: entry 3 is 255 - 3 = 252, contrast
  // still being neutral.
  EXPECT_EQ(ppl_rgb_contrast_gamma_table(c)[3], 252);
  // Brings the exponent back to 1843, so that the 0 after the next load can only come from the YUV
  // loader.
  ppl_reset_gamma(c);
  EXPECT_EQ(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr), 1843);
  EXPECT_EQ(ppl_copy_yuv_gamma_table(c, mine), 1);
  EXPECT_EQ(ppl_nf20_12_gamma(c, nullptr, nullptr, nullptr), 0);
}

TEST_F(Tables, ContrastCurves) {
  uint8_t t[256];
  orvelin::build_contrast_curve(t, 0, 0);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(t[k], k);
  // The line runs from (20, 0) to (235, 255) and is flat outside. It rises 255 / 215 = 1.19 a
  // step, giving 1 at entry 21, while entry 235 is expected at 254, one below the ideal end point.
  orvelin::build_contrast_curve(t, 20, 0);
  for (int k = 0; k <= 20; ++k) EXPECT_EQ(t[k], 0);
  EXPECT_EQ(t[21], 1);
  EXPECT_EQ(t[235], 254);
  for (int k = 236; k < 256; ++k) EXPECT_EQ(t[k], 255);
  orvelin::build_contrast_curve(t, 0, 20);
  EXPECT_EQ(t[0], 20);
  EXPECT_EQ(t[255], 234);
  // With y at 255 the line falls from 255 to 0, which inverts the picture.
  orvelin::build_contrast_curve(t, 0, 255);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(t[k], 255 - k);
  orvelin::build_contrast_curve(t, 127, 0xFFFFFFFFu);  // extreme y wraps, never traps
  // Neither this table nor the one before is examined. The calls only have to return.
  orvelin::build_contrast_curve(t, 1, 1u << 31);
}

TEST_F(Tables, CompositionInvariantAndLoaders) {
  ASSERT_EQ(ppl_set_contrast_xy(c, 30, 10), 1);
  ASSERT_EQ(ppl_set_gamma(c, 12), 1);
  for (int i = 0; i < 256; ++i) {
    // Contrast is applied first and its result indexes the gamma table. The opposite order would
    // give other values, since neither table is neutral here.
    EXPECT_EQ(ppl_rgb_contrast_gamma_table(c)[i], ppl_rgb_gamma_table(c)[ppl_contrast_table(c)[i]]);
    EXPECT_EQ(ppl_yuv_contrast_gamma_table(c)[i], ppl_yuv_gamma_table(c)[ppl_contrast_table(c)[i]]);
  }
  uint8_t inv[256];
  for (int i = 0; i < 256; ++i) inv[i] = static_cast<uint8_t>(255 - i);
  // Loading a table leaves the stored contrast setting as it was, so that field need not describe
  // the table in use.
  const int32_t contrast_before = c->contrast_c;
  EXPECT_EQ(ppl_copy_contrast_table(c, inv), 1);
  EXPECT_EQ(c->contrast_c, contrast_before);
  // The inverted table sends 0 to 255, so the first combined entry must be the last gamma entry.
  EXPECT_EQ(ppl_rgb_contrast_gamma_table(c)[0], ppl_rgb_gamma_table(c)[255]);

  // The result is 0 even though the table is stored, as the comparison of the green one shows, so
  // callers cannot read 0 as a refusal here.
  EXPECT_EQ(ppl_copy_r_dekneel_table(c, inv), 0);
  EXPECT_EQ(ppl_copy_g_dekneel_table(c, inv), 0);
  EXPECT_EQ(ppl_copy_b_dekneel_table(c, inv), 0);
  EXPECT_EQ(std::memcmp(ppl_g_dekneel_table(c), inv, 256), 0);
  // Back to the neutral table: entry 10 reads 10 again, where the loaded one held 245.
  ppl_reset_rgb_dekneel_table(c);
  EXPECT_EQ(ppl_b_dekneel_table(c)[10], 10);
}

}  // namespace
