// Hand-computed cases that pin the scalar Bayer-to-RGB model (RGB24 and RGB32): its
// colour stages, the colour of flat fields and cells at each quality, and where each
// source pixel lands at every mode and mirror. The demosaic it shares with I420 is
// pinned in oracle_bayer_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "oracle/bayer.h"

namespace {

using oracle::BayerControls;
using oracle::RgbOutput;

using bgr = std::array<int, 3>;  // bytes in memory order

RgbOutput convert(const BayerControls& c, int bpp, const std::vector<uint8_t>& raw) {
  RgbOutput out;
  EXPECT_TRUE(oracle::bayer_to_rgb(c, bpp, raw.data(), &out));
  return out;
}

// Pixel (column k) of memory row m.
bgr pixel(const RgbOutput& o, int m, int k) {
  const size_t i = static_cast<size_t>(o.bpp) * (static_cast<size_t>(m) * static_cast<size_t>(o.out_width) +
                                                 static_cast<size_t>(k));
  return {o.bytes[i], o.bytes[i + 1], o.bytes[i + 2]};
}

std::vector<uint8_t> random_frame(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> f(static_cast<size_t>(w * h));
  for (auto& b : f) b = static_cast<uint8_t>(rng() & 0xFF);
  return f;
}

// A mosaic of one value per site: B, Gb (even rows), Gr, R (odd rows).
std::vector<uint8_t> cells(int w, int h, int b, int gb, int gr, int r) {
  std::vector<uint8_t> f(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      f[static_cast<size_t>(y * w + x)] =
          static_cast<uint8_t>(y % 2 == 0 ? (x % 2 == 0 ? b : gb) : (x % 2 == 0 ? gr : r));
  return f;
}

// ---- Colour stages ----

TEST(RgbOracleStages, WayBackFromYCbCrSaturatesInItsOrder) {
  struct {
    int y, cb, cr, r, g, b;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},           // 32 >> 7 is 0
      {128, 0, 0, 128, 128, 128},
      {255, 0, 0, 255, 255, 255},
      {255, 127, -128, 80, 213, 255},  // G saturates at 32767 before -43 Cb: 213, not 255
      {0, 0, -128, 0, 89, 0},
      {0, -128, 127, 173, 0, 0},
      {167, 96, -128, 223, 223, 255},  // the lowest luma where G's order shows (exact: 224)
  };
  for (const auto& k : cases) {
    int r, g, b;
    oracle::rgb_from_ycc(k.y, k.cb, k.cr, &r, &g, &b);
    EXPECT_EQ(g, k.g) << k.y << " " << k.cb << " " << k.cr;
    if (k.y == 167) continue;  // only G is of interest there
    EXPECT_EQ(r, k.r) << k.y << " " << k.cb << " " << k.cr;
    EXPECT_EQ(b, k.b) << k.y << " " << k.cb << " " << k.cr;
  }
}

TEST(RgbOracleStages, DefaultYCbCrOfGreyAndBack) {
  // The default Cr row sums to 1: grey gets Cr 2 and a cast of +2 R, -2 G.
  const BayerControls c(64, 12);
  const struct {
    int v, y, cr, r, g, b;
  } cases[] = {{0, 0, 0, 0, 0, 0}, {100, 100, 2, 102, 98, 100}, {128, 128, 2, 130, 126, 128},
               {255, 255, 4, 255, 252, 255}};
  for (const auto& k : cases) {
    int y, cb, cr, r, g, b;
    oracle::rgb_to_ycc(c, k.v, k.v, k.v, &y, &cb, &cr);
    EXPECT_EQ(y, k.y);
    EXPECT_EQ(cb, 0);
    EXPECT_EQ(cr, k.cr);
    oracle::rgb_from_ycc(y, cb, cr, &r, &g, &b);
    EXPECT_EQ((bgr{b, g, r}), (bgr{k.b, k.g, k.r})) << k.v;
  }
}

TEST(RgbOracleStages, MatrixColourWrapsItsProductsAndSaturates) {
  BayerControls c(64, 12);
  EXPECT_EQ(oracle::rgb_col(c, 0, 100, 50, 20), 100);  // identity, round 32
  EXPECT_EQ(oracle::rgb_col(c, 2, 100, 50, 20), 20);
  c.rgb_matrix[0][0] = 80, c.rgb_matrix[0][1] = -10, c.rgb_matrix[0][2] = -6;
  EXPECT_EQ(oracle::rgb_col(c, 0, 100, 50, 20), 115);  // 7412 >> 6
  c.rgb_matrix[0][0] = -40, c.rgb_matrix[0][1] = 10, c.rgb_matrix[0][2] = 0;
  EXPECT_EQ(oracle::rgb_col(c, 0, 100, 50, 20), 0);  // -3468 saturates low
  c.rgb_matrix[0][0] = 255, c.rgb_matrix[0][1] = 0;
  EXPECT_EQ(oracle::rgb_col(c, 0, 255, 0, 0), 0);  // 255 x 255 keeps 16 bits: -511
  c.rgb_matrix_round = 32 + 64 * 100;
  EXPECT_EQ(oracle::rgb_col(c, 0, 1, 0, 0), 104);  // (255 + 6432) >> 6
}

// ---- Flat fields and cells ----

TEST(RgbOracleFlat, QualityZeroKeepsTheGreyCastAtEveryModeAndFormat) {
  for (int bpp : {3, 4})
    for (int d : {-1, 0, 1, 2}) {
      BayerControls c(128, 24);
      c.quality = 0;
      c.decimation = d;
      const RgbOutput o = convert(c, bpp, std::vector<uint8_t>(128 * 24, 100));
      for (int m = 0; m < o.out_height; ++m)
        for (int k = 0; k < o.out_width; ++k)
          ASSERT_EQ(pixel(o, m, k), (bgr{100, 98, 102})) << bpp << " d" << d << " " << m << "," << k;
      if (bpp == 4) {
        for (size_t i = 3; i < o.bytes.size(); i += 4) ASSERT_EQ(o.bytes[i], 0);
      }
    }
}

TEST(RgbOracleFlat, OddLevelsFollowTheirGreen) {
  // 101 everywhere: the green estimate at the B and R sites is 100 (Y 100), the green
  // sites keep 101 (Y 101); the luma checkerboard is no edge.
  BayerControls c(64, 12);
  c.quality = 0;
  const RgbOutput q0 = convert(c, 3, std::vector<uint8_t>(64 * 12, 101));
  c.quality = 1;
  const RgbOutput q1 = convert(c, 3, std::vector<uint8_t>(64 * 12, 101));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool green = (x + y) % 2 == 1;
      const int m = 11 - y;
      ASSERT_EQ(pixel(q0, m, x), (green ? bgr{101, 99, 103} : bgr{100, 98, 102})) << y << "," << x;
      ASSERT_EQ(pixel(q1, m, x), (green ? bgr{102, 101, 102} : bgr{101, 100, 101})) << y << "," << x;
    }
}

TEST(RgbOracleFlat, PerColourFlatFieldAtQualitiesOneToThree) {
  const auto raw = cells(64, 12, 200, 100, 100, 50);
  for (uint32_t q = 1; q <= 3; ++q)
    for (int d : {0, 1}) {
      BayerControls c(64, 12);
      c.quality = q;
      c.decimation = d;
      const RgbOutput o = convert(c, 4, raw);
      for (int m = 0; m < o.out_height; ++m)
        for (int k = 0; k < o.out_width; ++k) ASSERT_EQ(pixel(o, m, k), (bgr{200, 100, 50})) << q;
    }
}

TEST(RgbOracleCells, QuadsAtQualityThree) {
  const auto raw = cells(64, 12, 10, 20, 31, 40);  // Ga = 26
  BayerControls c(64, 12);
  RgbOutput o = convert(c, 3, raw);
  // Bottom-up: source row 0 is the last memory row, B sites Ga, Gb sites their own.
  EXPECT_EQ(pixel(o, 11, 0), (bgr{10, 26, 40}));
  EXPECT_EQ(pixel(o, 11, 1), (bgr{10, 20, 40}));
  EXPECT_EQ(pixel(o, 10, 0), (bgr{10, 31, 40}));
  EXPECT_EQ(pixel(o, 10, 1), (bgr{10, 26, 40}));
  c.h_mirror = true;
  EXPECT_EQ(pixel(convert(c, 3, raw), 11, 0), (bgr{10, 20, 40}));
  c.h_mirror = false;
  c.decimation = 1;
  o = convert(c, 3, raw);
  for (int m = 0; m < 6; ++m)
    for (int k = 0; k < 32; ++k) ASSERT_EQ(pixel(o, m, k), (bgr{10, 26, 40}));

  // R' and B' come from the cell's mean green at all four pixels: with R' = G, 20 and
  // never the 10 or 30 of a green site.
  BayerControls g(64, 12);
  g.rgb_matrix[0][0] = 0, g.rgb_matrix[0][1] = 64;
  o = convert(g, 3, cells(64, 12, 10, 10, 30, 40));
  for (int m = 0; m < 12; ++m)
    for (int k = 0; k < 64; ++k) ASSERT_EQ(pixel(o, m, k)[2], 20) << m << "," << k;
}

TEST(RgbOracleCells, SaturationZeroLeavesTheGreenSitesTheirOwnGreen) {
  // Every row (19, 38, 7): R' = B' = 28 from Ga; G' 28 at B and R, 25 at Gb, 31 at Gr.
  BayerControls c(64, 12);
  for (auto& row : c.rgb_matrix) row[0] = 19, row[1] = 38, row[2] = 7;
  const RgbOutput o = convert(c, 3, cells(64, 12, 10, 20, 31, 40));
  EXPECT_EQ(pixel(o, 11, 0), (bgr{28, 28, 28}));
  EXPECT_EQ(pixel(o, 11, 1), (bgr{28, 25, 28}));
  EXPECT_EQ(pixel(o, 10, 0), (bgr{28, 31, 28}));
  EXPECT_EQ(pixel(o, 10, 1), (bgr{28, 28, 28}));
  c.quality = 1;
  EXPECT_EQ(pixel(convert(c, 3, std::vector<uint8_t>(64 * 12, 100)), 5, 7), (bgr{100, 100, 100}));
}

TEST(RgbOracleCells, QualityTwoImpulse) {
  // One red sample of 255 at (11, 21) in a black frame, identity matrix.
  std::vector<uint8_t> raw(64 * 24, 0);
  raw[11 * 64 + 21] = 255;
  BayerControls c(64, 24);
  c.quality = 2;
  c.v_mirror = true;  // memory row = source row
  const RgbOutput o = convert(c, 3, raw);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) {
      const int dy = y - 11 < 0 ? 11 - y : y - 11, dx = x - 21 < 0 ? 21 - x : x - 21;
      const int r = dy + dx == 0 ? 255 : (dy <= 1 && dx <= 1 ? (dy + dx == 1 ? 128 : 64) : 0);
      ASSERT_EQ(pixel(o, y, x), (bgr{0, 0, r})) << y << "," << x;
    }
}

// ---- Placement ----

TEST(RgbOracleModes, FourToOneOfAnOddHalfHeight) {
  // 14 rows: 7 at 2:1, 3 at 4:1, source rows 0, 4, 8 (bottom-up).
  std::vector<uint8_t> raw(64 * 14);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 64; ++x) raw[static_cast<size_t>(y * 64 + x)] = static_cast<uint8_t>(10 * (y / 2));
  BayerControls c(64, 14);
  c.decimation = 2;
  const RgbOutput o = convert(c, 3, raw);
  ASSERT_EQ(o.out_height, 3);
  ASSERT_EQ(o.out_width, 16);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(pixel(o, m, 3), (bgr{20 * (2 - m), 20 * (2 - m), 20 * (2 - m)}));
}

TEST(RgbOracleModes, OneToTwoRowsAndTheRepeatedRow) {
  // Line pair 0 black, line pair 1 white, the rest grey 64: quality 3, identity.
  const int w = 64, h = 12;
  std::vector<uint8_t> raw(static_cast<size_t>(w * h), 64);
  for (int x = 0; x < w; ++x) {
    raw[static_cast<size_t>(x)] = raw[static_cast<size_t>(w + x)] = 0;
    raw[static_cast<size_t>(2 * w + x)] = raw[static_cast<size_t>(3 * w + x)] = 255;
  }
  BayerControls c(w, h);
  c.decimation = -1;
  RgbOutput o = convert(c, 3, raw);
  const int ho = 2 * h;
  auto grey = [](int v) { return bgr{v, v, v}; };
  // Source line y at memory row Ho - 2 - 2y; Ho - 1 repeats line 0.
  EXPECT_EQ(pixel(o, ho - 1, 5), grey(0));
  EXPECT_EQ(pixel(o, ho - 2, 5), grey(0));
  EXPECT_EQ(pixel(o, ho - 4, 5), grey(0));    // line 1
  EXPECT_EQ(pixel(o, ho - 5, 5), grey(128));  // between lines 1 and 2
  EXPECT_EQ(pixel(o, ho - 6, 5), grey(255));  // line 2
  EXPECT_EQ(pixel(o, ho - 9, 5), grey(160));  // between lines 3 and 4
  EXPECT_EQ(pixel(o, 0, 5), grey(64));
  c.v_mirror = true;
  o = convert(c, 3, raw);
  EXPECT_EQ(pixel(o, 0, 5), grey(0));
  EXPECT_EQ(pixel(o, 3, 5), grey(128));
  EXPECT_EQ(o.bytes, [&] {  // the last row repeats the one before it
    std::vector<uint8_t> b = o.bytes;
    const size_t row = 3 * static_cast<size_t>(o.out_width);
    std::copy(b.end() - 2 * static_cast<long>(row), b.end() - static_cast<long>(row), b.end() - static_cast<long>(row));
    return b;
  }());
}

TEST(RgbOracleModes, OneToTwoMirrorIsTheExactMirrorImage) {
  // Quality 3 with G' = the pixel's green (R' = B' = 0) and greens Gb = 20j + 20,
  // Gr = 20j in cell j: row 0 is the ramp 10, 20, 30, 40, ... Widened it reads 10, 10,
  // 15, 20, 25, ...; mirrored the same from the right end, never the zig-zag of the
  // mean put before its pixel.
  const int w = 64, h = 12;
  std::vector<uint8_t> raw(static_cast<size_t>(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int j = x / 2, v = y % 2 == 0 ? (x % 2 ? 20 * j + 20 : 0) : (x % 2 ? 0 : 20 * j);
      raw[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  BayerControls c(w, h);
  for (auto& row : c.rgb_matrix) row[0] = row[1] = row[2] = 0;
  c.rgb_matrix[1][1] = 64;
  c.decimation = -1;
  c.v_mirror = true;
  const RgbOutput plain = convert(c, 3, raw);
  c.h_mirror = true;
  const RgbOutput mir = convert(c, 3, raw);
  const int want[] = {10, 10, 15, 20, 25, 30, 35, 40};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(pixel(plain, 0, i), (bgr{0, want[i], 0})) << i;
    EXPECT_EQ(pixel(mir, 0, 2 * w - 1 - i), (bgr{0, want[i], 0})) << i;
  }
  for (int m = 0; m < 2 * h; ++m)
    for (int k = 0; k < 2 * w; ++k) ASSERT_EQ(pixel(mir, m, k), pixel(plain, m, 2 * w - 1 - k));
}

TEST(RgbOracleModes, MirrorsAndFormatsAtEveryQualityAndMode) {
  // h_mirror reverses every row, v_mirror the row order (at 1:2 it widens the frame the
  // other way up, so that the repeated row is again the last one); RGB32 is RGB24 with
  // a zero byte after every pixel.
  const int w = 72, h = 14;
  const auto raw = random_frame(w, h, 3);
  for (uint32_t q = 0; q <= 3; ++q)
    for (int d : {-1, 0, 1, 2}) {
      BayerControls c(w, h);
      c.quality = q;
      c.decimation = d;
      const RgbOutput plain = convert(c, 3, raw);
      c.h_mirror = true;
      const RgbOutput hm = convert(c, 3, raw);
      c.h_mirror = false, c.v_mirror = true;
      const RgbOutput vm = convert(c, 4, raw);
      const int wo = plain.out_width, ho = plain.out_height;
      for (int m = 0; m < ho; ++m)
        for (int k = 0; k < wo; ++k) {
          const std::string at = "q" + std::to_string(q) + " d" + std::to_string(d);
          ASSERT_EQ(pixel(hm, m, k), pixel(plain, m, wo - 1 - k)) << at;
          if (d >= 0) {
            ASSERT_EQ(pixel(vm, m, k), pixel(plain, ho - 1 - m, k)) << at;
          }
        }
      if (d < 0) {
        // Memory row 2i of the mirrored frame is memory row 2H - 2 - 2i unmirrored.
        for (int i = 0; i < h; ++i)
          for (int k = 0; k < wo; ++k) ASSERT_EQ(pixel(vm, 2 * i, k), pixel(plain, ho - 2 - 2 * i, k));
        for (int k = 0; k < wo; ++k) ASSERT_EQ(pixel(vm, ho - 1, k), pixel(vm, ho - 2, k));
      }
      for (size_t i = 3; i < vm.bytes.size(); i += 4) ASSERT_EQ(vm.bytes[i], 0);
    }
}

// ---- Substitute frame ----

TEST(RgbOracleSubstitute, GreyRawSamplesBottomUpAtTheModesThatHaveOne) {
  const int w = 64, h = 12;
  const auto raw = random_frame(w, h, 9);
  for (int bpp : {3, 4})
    for (int d : {-1, 0, 1, 2}) {
      BayerControls c(w, h);
      c.quality = 4;
      c.decimation = d;
      c.h_mirror = c.v_mirror = true;  // ignored
      const RgbOutput o = convert(c, bpp, raw);
      EXPECT_EQ(o.result, 0);
      EXPECT_EQ(o.corrected, raw);
      const bool any = d == 0 || (bpp == 4 && d == 1);
      for (uint8_t x : o.written) ASSERT_EQ(x, any ? 1 : 0) << bpp << " d" << d;
      if (!any) continue;
      const int s = d == 0 ? 1 : 2;
      for (int m = 0; m < o.out_height; ++m)
        for (int k = 0; k < o.out_width; ++k) {
          const int v = raw[static_cast<size_t>(s * (o.out_height - 1 - m) * w + s * k)];
          ASSERT_EQ(pixel(o, m, k), (bgr{v, v, v}));
        }
    }
}

}  // namespace
