// Hand-computed cases that pin the scalar Bayer-to-YUYV / UYVY model itself. Default
// colour coefficients, identity gamma, unit gains, no offsets unless a case says other.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "oracle/bayer.h"

namespace {

using oracle::BayerControls;
using oracle::PackedOutput;
using quad_bytes = std::array<int, 4>;

PackedOutput convert(const BayerControls& c, const std::vector<uint8_t>& raw, bool uyvy) {
  PackedOutput out;
  EXPECT_TRUE(oracle::bayer_to_packed(c, raw.data(), uyvy, &out));
  return out;
}

// The four bytes of pixel pair m of row r.
quad_bytes pair_at(const PackedOutput& o, int r, int m) {
  const size_t at = static_cast<size_t>(r) * static_cast<size_t>(2 * o.out_width) + 4 * static_cast<size_t>(m);
  return {o.bytes[at], o.bytes[at + 1], o.bytes[at + 2], o.bytes[at + 3]};
}
// The same pixels in the other byte order.
quad_bytes swapped(const quad_bytes& q) { return {q[1], q[0], q[3], q[2]}; }

std::vector<uint8_t> frame_of(int w, int h, int (*sample)(int y, int x)) {
  std::vector<uint8_t> raw(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) raw[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(sample(y, x));
  return raw;
}

// Every cell (B, Gb, Gr, R) = (10, 20, 23, 30): the two rows carry different chroma at
// the qualities that demosaic each pixel.
int phase_constant(int y, int x) {
  static const int cell[2][2] = {{10, 20}, {23, 30}};
  return cell[y % 2][x % 2];
}
// Every sample of cell column k is 4k.
int ramp(int, int x) { return 4 * (x / 2); }

// ---- flat fields -------------------------------------------------------------------------

struct flat_case {
  uint8_t level;
  uint32_t q_lo, q_hi;
  quad_bytes even_row, odd_row;  // YUYV of every pair of the even and the odd rows
};

TEST(PackedOracleFlat, EveryPairOfEveryModeAndMirror) {
  const flat_case cases[] = {
      {100, 0, 3, {102, 130, 102, 130}, {102, 130, 102, 130}},
      {255, 0, 3, {235, 132, 235, 132}, {235, 132, 235, 132}},
      {0, 0, 3, {16, 128, 16, 128}, {16, 128, 16, 128}},
      {101, 2, 3, {103, 130, 103, 130}, {103, 130, 103, 130}},
  };
  for (const flat_case& k : cases)
    for (uint32_t q = k.q_lo; q <= k.q_hi; ++q)
      for (int d = -1; d <= 2; ++d)
        for (int m = 0; m < 4; ++m)
          for (bool uyvy : {false, true}) {
            BayerControls c(64, 12);
            c.quality = q, c.decimation = d, c.h_mirror = m & 1, c.v_mirror = m & 2;
            const PackedOutput o = convert(c, std::vector<uint8_t>(64 * 12, k.level), uyvy);
            const quad_bytes want = uyvy ? swapped(k.even_row) : k.even_row;
            for (int r = 0; r < o.out_height; ++r)
              for (int j = 0; j < o.out_width / 2; ++j)
                ASSERT_EQ(pair_at(o, r, j), want) << "level " << int(k.level) << " q" << q << " d" << d;
            EXPECT_EQ(o.written, std::vector<uint8_t>(o.bytes.size(), 1));
          }
}

// Level 101 at qualities 0 and 1: the green estimate of the blue and red sites is 100.
TEST(PackedOracleFlat, AdaptiveGreenOfTheBlueAndRedSites) {
  for (uint32_t q : {0u, 1u}) {
    BayerControls c(64, 12);
    c.quality = q;
    const PackedOutput o = convert(c, std::vector<uint8_t>(64 * 12, 101), false);
    EXPECT_EQ(pair_at(o, 4, 7), (quad_bytes{102, 130, 103, 130}));
    EXPECT_EQ(pair_at(o, 5, 7), (quad_bytes{103, 130, 102, 130}));
  }
}

// ---- rows of their own chroma ---------------------------------------------------------------

TEST(PackedOracleChroma, EachRowCarriesItsOwnChromaBelowQuality3) {
  const std::vector<uint8_t> raw = frame_of(64, 12, phase_constant);
  struct {
    uint32_t q;
    quad_bytes even_row, odd_row;
  } cases[] = {
      {3, {36, 122, 35, 133}, {36, 122, 36, 133}},  // both rows the cell's chroma
      {2, {36, 122, 35, 133}, {36, 122, 36, 132}},  // the odd row's from its Gr pixel
      {1, {35, 122, 35, 133}, {37, 122, 35, 133}},
      {0, {35, 122, 35, 133}, {37, 122, 35, 133}},  // no edges to enhance
  };
  for (const auto& k : cases)
    for (bool uyvy : {false, true}) {
      BayerControls c(64, 12);
      c.quality = k.q;
      const PackedOutput o = convert(c, raw, uyvy);
      for (int r : {0, 1, 6, 11})
        for (int j : {0, 9, 31}) {
          const quad_bytes want = r % 2 ? k.odd_row : k.even_row;
          ASSERT_EQ(pair_at(o, r, j), uyvy ? swapped(want) : want) << "q" << k.q << " row " << r;
        }
    }
}

// 2:1 at a width of 45 blocks of 8: the unpaired last block's pixels are there too.
TEST(PackedOracleChroma, TwoToOneToTheLastPairOfAnOddBlockCount) {
  const std::vector<uint8_t> raw = frame_of(360, 12, phase_constant);
  for (uint32_t q : {2u, 3u}) {
    BayerControls c(360, 12);
    c.quality = q;
    c.decimation = 1;
    const PackedOutput o = convert(c, raw, true);
    ASSERT_EQ(o.out_width, 180);
    for (int r = 0; r < 6; ++r)
      for (int j : {0, 88, 89}) ASSERT_EQ(pair_at(o, r, j), (quad_bytes{122, 36, 133, 36}));
  }
}

// ---- quality 3 at every mode ------------------------------------------------------------------

// The ramp's cell k has Y = 16 + ((220k + 32) >> 6) and U = V = 128 + ((4k + 32) >> 6).
int ramp_y(int k) { return 16 + ((220 * k + 32) >> 6); }
int ramp_c(int k) { return 128 + ((4 * k + 32) >> 6); }

TEST(PackedOracleQuality3, RampAtEveryModeAndMirror) {
  const std::vector<uint8_t> raw = frame_of(64, 12, ramp);
  BayerControls c(64, 12);
  PackedOutput o = convert(c, raw, false);
  EXPECT_EQ(pair_at(o, 0, 0), (quad_bytes{16, 128, 16, 128}));
  EXPECT_EQ(pair_at(o, 0, 1), (quad_bytes{19, 128, 19, 128}));
  EXPECT_EQ(pair_at(o, 11, 31), (quad_bytes{123, 130, 123, 130}));
  c.h_mirror = true;
  o = convert(c, raw, false);
  EXPECT_EQ(pair_at(o, 0, 0), (quad_bytes{123, 130, 123, 130}));
  EXPECT_EQ(pair_at(o, 0, 30), (quad_bytes{19, 128, 19, 128}));
  c.h_mirror = false;

  // 2:1: pixel j is cell j's blue pixel, pair m the chroma of cell 2m.
  c.decimation = 1;
  o = convert(c, raw, false);
  for (int m = 0; m < 16; ++m)
    ASSERT_EQ(pair_at(o, 5, m), (quad_bytes{ramp_y(2 * m), ramp_c(2 * m), ramp_y(2 * m + 1), ramp_c(2 * m)}));
  EXPECT_EQ(pair_at(o, 0, 1), (quad_bytes{23, 128, 26, 128}));
  EXPECT_EQ(pair_at(o, 0, 15), (quad_bytes{119, 130, 123, 130}));

  // 4:1: pixel x is cell 2x, pair m the chroma of cell 4m.
  c.decimation = 2;
  o = convert(c, raw, false);
  ASSERT_EQ(o.out_width, 16);
  for (int m = 0; m < 8; ++m)
    ASSERT_EQ(pair_at(o, 2, m), (quad_bytes{ramp_y(4 * m), ramp_c(4 * m), ramp_y(4 * m + 2), ramp_c(4 * m)}));
  EXPECT_EQ(pair_at(o, 0, 7), (quad_bytes{112, 130, 119, 130}));

  // 1:2: the first and last rows, each pixel pair its widened chroma.
  c.decimation = -1;
  o = convert(c, raw, false);
  ASSERT_EQ(o.out_width, 128);
  for (int r : {0, 23}) {
    EXPECT_EQ(pair_at(o, r, 0), (quad_bytes{16, 128, 16, 128}));
    EXPECT_EQ(pair_at(o, r, 1), (quad_bytes{16, 128, 16, 128}));
    EXPECT_EQ(pair_at(o, r, 62), (quad_bytes{121, 130, 123, 130}));
    EXPECT_EQ(pair_at(o, r, 63), (quad_bytes{123, 130, 123, 130}));
  }
  c.h_mirror = true;
  o = convert(c, raw, false);
  EXPECT_EQ(pair_at(o, 0, 0), (quad_bytes{123, 130, 123, 130}));
  EXPECT_EQ(pair_at(o, 0, 1), (quad_bytes{123, 130, 121, 130}));
}

// 1:2 rows: line pair p is flat 20p. The rows between widened rows are means, the last
// row in memory repeats the one above it, with v_mirror of the upside-down picture.
TEST(PackedOracleQuality3, OneToTwoRowsAndTheRepeatedLastRow) {
  const std::vector<uint8_t> raw = frame_of(64, 12, [](int y, int) { return 20 * (y / 2); });
  BayerControls c(64, 12);
  c.decimation = -1;
  PackedOutput o = convert(c, raw, false);
  for (int r : {0, 1, 2}) EXPECT_EQ(pair_at(o, r, 5), (quad_bytes{16, 128, 16, 128})) << r;
  EXPECT_EQ(pair_at(o, 3, 5)[0], 25);  // the mean of 16 and 33
  for (int r : {21, 22, 23}) EXPECT_EQ(pair_at(o, r, 5), (quad_bytes{102, 130, 102, 130})) << r;
  c.v_mirror = true;
  o = convert(c, raw, false);
  for (int r : {0, 1, 2}) EXPECT_EQ(pair_at(o, r, 5), (quad_bytes{102, 130, 102, 130})) << r;
  EXPECT_EQ(pair_at(o, 3, 5)[0], 94);  // the mean of 102 and 85
  for (int r : {21, 22, 23}) EXPECT_EQ(pair_at(o, r, 5), (quad_bytes{16, 128, 16, 128})) << r;
}

// ---- the same picture as I420 -----------------------------------------------------------------

// The luma of every mode is I420's; full-size chroma rows of the even rows are I420's
// chroma rows, and so at 2:1 are the odd rows of qualities 0-2 and the even rows of
// quality 3.
TEST(PackedOracleI420, SameLumaAndTheChromaRowsI420Keeps) {
  std::mt19937 rng(12);
  std::vector<uint8_t> raw(136 * 28);
  for (auto& b : raw) b = static_cast<uint8_t>(rng());
  for (uint32_t q = 0; q <= 3; ++q)
    for (int d = -1; d <= 2; ++d) {
      BayerControls c(136, 28);
      c.quality = q, c.decimation = d, c.h_mirror = d == 0, c.v_mirror = d == 1;
      oracle::BayerOutput i420;
      ASSERT_TRUE(oracle::bayer_to_i420(c, raw.data(), &i420));
      const PackedOutput o = convert(c, raw, false);
      const int wo = o.out_width;
      for (int r = 0; r < o.out_height; ++r)
        for (int x = 0; x < wo; ++x)
          ASSERT_EQ(o.bytes[static_cast<size_t>(r * 2 * wo + 2 * x)], i420.y[static_cast<size_t>(r * wo + x)])
              << "q" << q << " d" << d;
      if (d != 0) continue;
      for (int r = 0; r < o.out_height / 2; ++r)
        for (int m = 0; m < wo / 2; ++m) {
          const quad_bytes p = pair_at(o, 2 * r, m);
          ASSERT_EQ(p[1], i420.u[static_cast<size_t>(r * wo / 2 + m)]);
          ASSERT_EQ(p[3], i420.v[static_cast<size_t>(r * wo / 2 + m)]);
        }
    }
}

// ---- substitute frame -------------------------------------------------------------------------

TEST(PackedOracleSubstitute, RawSamplesAsLumaWithNeutralChroma) {
  std::vector<uint8_t> raw(64 * 12);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i + 1);
  BayerControls c(64, 12);
  c.quality = 4;
  c.h_mirror = c.v_mirror = true;  // ignored
  PackedOutput o = convert(c, raw, true);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(pair_at(o, 0, 0), (quad_bytes{0x80, 0x01, 0x80, 0x02}));
  EXPECT_EQ(pair_at(o, 0, 7), (quad_bytes{0x80, 0x0f, 0x80, 0x10}));
  EXPECT_EQ(o.corrected, raw);
  c.decimation = 1;
  raw[128] = 0x10, raw[129] = 0x11, raw[130] = 0x12, raw[131] = 0x13;  // row 2
  o = convert(c, raw, true);
  EXPECT_EQ(pair_at(o, 1, 0), (quad_bytes{0x80, 0x11, 0x80, 0x13}));
  o = convert(c, raw, false);
  EXPECT_EQ(pair_at(o, 1, 0), (quad_bytes{0x10, 0x80, 0x12, 0x80}));
  for (int d : {-1, 2}) {
    c.decimation = d;
    o = convert(c, raw, false);
    EXPECT_EQ(o.written, std::vector<uint8_t>(o.bytes.size(), 0)) << d;
  }
}

}  // namespace
