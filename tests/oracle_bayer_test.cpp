// Hand-computed cases that pin the scalar Bayer-to-I420 model itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "oracle/bayer.h"

namespace {

using oracle::BayerControls;
using oracle::BayerOutput;
using oracle::Plane;

std::vector<uint8_t> random_frame(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> f(static_cast<size_t>(w * h));
  for (auto& b : f) b = static_cast<uint8_t>(rng() & 0xFF);
  return f;
}

std::vector<uint8_t> uniform_frame(int w, int h, uint8_t v) {
  return std::vector<uint8_t>(static_cast<size_t>(w * h), v);
}

BayerOutput convert(const BayerControls& c, const std::vector<uint8_t>& raw) {
  BayerOutput out;
  EXPECT_TRUE(oracle::bayer_to_i420(c, raw.data(), &out));
  return out;
}

Plane uniform_plane(int w, int h, uint8_t v) { return Plane(w, h, v); }

// ---- Raw-sample correction ----

struct CorrectionCase {
  uint16_t gain;
  int16_t delta;
  uint8_t raw;
  uint8_t expected;
};

TEST(BayerOracleCorrection, GainOffsetAndSaturation) {
  const CorrectionCase cases[] = {
      {32, 0, 200, 200},        // unit gain keeps the sample
      {0, 77, 5, 77},           // a gain below 8 leaves the offset alone
      {0, -5, 200, 0},
      {0, 300, 1, 255},
      {255, 0, 255, 255},       // 2032 saturates
      {64, -150, 100, 50},      // gain 2.0, then the offset
      {255, 30736, 255, 255},   // the sum saturates instead of wrapping black
      {255, 32767, 255, 255},
      {255, -32768, 255, 0},
      {32, 32767, 0, 255},
  };
  for (const auto& k : cases) {
    BayerControls c(64, 12);
    c.gain_b = k.gain;
    c.delta_b = k.delta;
    EXPECT_EQ(oracle::correct_sample(c, 0, 0, k.raw), k.expected)
        << "gain " << k.gain << " delta " << k.delta << " raw " << int(k.raw);
  }
}

TEST(BayerOracleCorrection, ChannelByPositionThenGamma) {
  BayerControls c(64, 12);
  c.gain_b = 32;
  c.gain_g = 64;
  c.gain_r = 16;
  c.delta_r = 3;
  EXPECT_EQ(oracle::correct_sample(c, 0, 0, 100), 100);  // B
  EXPECT_EQ(oracle::correct_sample(c, 0, 1, 100), 200);  // Gb
  EXPECT_EQ(oracle::correct_sample(c, 1, 0, 100), 200);  // Gr
  EXPECT_EQ(oracle::correct_sample(c, 1, 1, 100), 53);   // R
  for (int i = 0; i < 256; ++i) c.rgb_gamma[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  EXPECT_EQ(oracle::correct_sample(c, 0, 0, 10), 245);
}

TEST(BayerOracleCorrection, SourceCorrectedAtQualities0To3Only) {
  BayerControls c(64, 12);
  c.delta_g = 10;
  const auto raw = uniform_frame(64, 12, 50);
  for (uint32_t q : {0u, 1u, 2u, 3u, 4u, 5u}) {
    c.quality = q;
    const BayerOutput out = convert(c, raw);
    ASSERT_EQ(out.corrected.size(), raw.size());
    EXPECT_EQ(out.corrected[0], 50);                  // B
    EXPECT_EQ(out.corrected[1], q <= 3 ? 60 : 50);    // Gb
    EXPECT_EQ(out.corrected[64 + 1], 50);             // R
    EXPECT_EQ(out.result, q <= 3 ? 1 : 0);
  }
}

// ---- Colour conversion clamps ----

TEST(BayerOracleColour, LumaOffsetAndCeiling) {
  BayerControls c(64, 12);
  c.yuv_coef[0][0] = 0;
  c.yuv_coef[0][1] = 64;
  c.yuv_coef[0][2] = 0;
  c.yuv_y_offset = 0;
  EXPECT_EQ(oracle::luma(c, 0, 0, 0), 16);
  EXPECT_EQ(oracle::luma(c, 0, 100, 0), 116);
  EXPECT_EQ(oracle::luma(c, 0, 219, 0), 235);
  EXPECT_EQ(oracle::luma(c, 0, 255, 0), 235);
  // 3 x 255 x 255 wraps to -1533 before the shift: floor(-1533 / 64) = -24.
  c.yuv_coef[0][0] = c.yuv_coef[0][1] = c.yuv_coef[0][2] = 255;
  EXPECT_EQ(oracle::luma(c, 255, 255, 255), 16);
}

TEST(BayerOracleColour, ChromaClamp) {
  BayerControls c(64, 12);
  c.yuv_coef[1][0] = 0;
  c.yuv_coef[1][1] = 64;
  c.yuv_coef[1][2] = 0;
  EXPECT_EQ(oracle::chroma_u(c, 0, 0, 0), 128);
  EXPECT_EQ(oracle::chroma_u(c, 0, 111, 0), 239);
  EXPECT_EQ(oracle::chroma_u(c, 0, 112, 0), 240);
  EXPECT_EQ(oracle::chroma_u(c, 0, 127, 0), 240);
  c.yuv_coef[1][1] = -64;
  EXPECT_EQ(oracle::chroma_u(c, 0, 111, 0), 17);   // (-7104 + 32) >> 6 = -111
  EXPECT_EQ(oracle::chroma_u(c, 0, 112, 0), 16);
  EXPECT_EQ(oracle::chroma_u(c, 0, 128, 0), 16);
}

// ---- Uniform fields ----

struct UniformCase {
  uint8_t level;
  uint8_t y_even, y_odd;  // Y of pixels with (row + column) even / odd
  uint8_t uv;
  bool adaptive_only;     // the values hold for qualities 0 and 1 only
};

TEST(BayerOracleUniform, KnownValuesAtEveryQualityAndPath) {
  const UniformCase cases[] = {
      {0, 16, 16, 128, false},
      {100, 102, 102, 130, false},
      {255, 235, 235, 132, false},
      {101, 102, 103, 130, true},   // green 100 at B and R sites
      {101, 103, 103, 130, false},  // qualities 2 and 3: R = G = B = 101
  };
  for (int path : {8, 16}) {
    for (uint32_t q = 0; q <= 3; ++q) {
      for (const auto& k : cases) {
        const bool adaptive = q <= 1;
        if (k.level == 101 && adaptive != k.adaptive_only) continue;
        BayerControls c(128, 24);
        c.path = path;
        c.quality = q;
        const BayerOutput out = convert(c, uniform_frame(128, 24, k.level));
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 128; ++x)
            ASSERT_EQ(out.y[static_cast<size_t>(y * 128 + x)], (y + x) % 2 ? k.y_odd : k.y_even)
                << "q" << q << " level " << int(k.level) << " at " << y << "," << x;
        for (size_t i = 0; i < out.u.size(); ++i) {
          ASSERT_EQ(out.u[i], k.uv);
          ASSERT_EQ(out.v[i], k.uv);
        }
      }
    }
  }
}

TEST(BayerOracleUniform, FlatColourKeepsItsPhaseEverywhere) {
  // Every green 120, blue 101, red 80: blue sites come out (79, 119, 101),
  // every other pixel (80, 120, 102), borders included.
  BayerControls c(64, 12);
  c.quality = 1;
  std::vector<uint8_t> raw(64 * 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool blue = y % 2 == 0 && x % 2 == 0, red = y % 2 == 1 && x % 2 == 1;
      raw[static_cast<size_t>(y * 64 + x)] = blue ? 101 : (red ? 80 : 120);
    }
  const BayerOutput out = convert(c, raw);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool blue = y % 2 == 0 && x % 2 == 0;
      ASSERT_EQ(out.r.at(y, x), blue ? 79 : 80) << y << "," << x;
      ASSERT_EQ(out.g.at(y, x), blue ? 119 : 120) << y << "," << x;
      ASSERT_EQ(out.b.at(y, x), blue ? 101 : 102) << y << "," << x;
    }
}

// ---- Green interpolation ----

struct GreenCase {
  int gu, gd, gl, gr;  // green neighbours of a blue site whose other taps are 100
  int expected;
};

TEST(BayerOracleGreen, DirectionChoiceAndThresholds) {
  const GreenCase cases[] = {
      {100, 131, 150, 179, 164},  // gV 31, gH 29: horizontal, e = 229 >> 1
      {100, 129, 150, 181, 114},  // gV 29, gH 31: vertical, e = 129 >> 1
      {100, 130, 150, 160, 135},  // max exactly 30: not directional
      {100, 130, 150, 200, 145},  // min exactly 30: not directional
      {100, 140, 150, 190, 145},  // equal gradients: never directional
  };
  for (const auto& k : cases) {
    Plane s = uniform_plane(64, 24, 100);
    s.at(9, 20) = static_cast<uint8_t>(k.gu);
    s.at(11, 20) = static_cast<uint8_t>(k.gd);
    s.at(10, 19) = static_cast<uint8_t>(k.gl);
    s.at(10, 21) = static_cast<uint8_t>(k.gr);
    EXPECT_EQ(oracle::green_plane(s).at(10, 20), k.expected)
        << k.gu << " " << k.gd << " " << k.gl << " " << k.gr;
  }
}

TEST(BayerOracleGreen, SingleEdgesPickTheirDirection) {
  // Vertical edge between columns 19 and 20: the blue site (10, 20) takes
  // the vertical estimate (200), the average would give 180.
  Plane v(64, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) v.at(y, x) = x < 20 ? 40 : 200;
  EXPECT_EQ(oracle::green_plane(v).at(10, 20), 200);
  // Horizontal edge between rows 9 and 10: the horizontal estimate.
  Plane h(64, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) h.at(y, x) = y < 10 ? 40 : 200;
  const Plane g = oracle::green_plane(h);
  EXPECT_EQ(g.at(10, 20), 200);
  EXPECT_EQ(g.at(9, 21), 40);  // red site above the edge
}

TEST(BayerOracleGreen, FrameBorderRules) {
  const auto raw = random_frame(64, 12, 7);
  Plane s(64, 12);
  s.px = raw;
  const Plane g = oracle::green_plane(s);
  // Corner: both gradients vanish, the mirrored candidates are averaged.
  const int expect00 =
      (s.at(0, 0) >> 1) + ((2 * s.at(0, 1) - s.at(0, 2) + 2 * s.at(1, 0) - s.at(2, 0)) >> 2);
  EXPECT_EQ(g.at(0, 0), expect00 < 0 ? 0 : (expect00 > 255 ? 255 : expect00));

  // Row 1 takes row 3 for its missing red two rows up: 85, not 92.
  Plane top = uniform_plane(64, 12, 100);
  top.at(3, 5) = 160;
  EXPECT_EQ(oracle::green_plane(top).at(1, 5), 85);

  // Row H-2 takes its own blue for the one two rows down: 85, not 80.
  Plane bottom = uniform_plane(64, 12, 100);
  bottom.at(10, 6) = 60;
  EXPECT_EQ(oracle::green_plane(bottom).at(10, 6), 85);

  // Last red site of a row: gH = 0, so gV > 30 takes H2 >> 1 with
  // H2 = 2 S(y, W-2) - S(y, W-3) = 140.
  Plane right = uniform_plane(64, 12, 100);
  right.at(6, 63) = 140;
  right.at(5, 62) = 120;
  right.at(5, 63) = 100;
  right.at(4, 63) = 100;
  EXPECT_EQ(oracle::green_plane(right).at(5, 63), 120);
}

// ---- Mirror extension: the edge rules are reflections about the edge ----

// Converts a frame and the same frame extended by mirrored columns on the
// left (16), on the right (16) or by mirrored rows at the bottom (4), and
// compares every output byte of the original area.
TEST(BayerOracleEdges, LeftRightAndBottomAreReflections) {
  const int w = 64, h = 24;
  const auto raw = random_frame(w, h, 11);
  auto px = [&](int y, int x) { return raw[static_cast<size_t>(y * w + x)]; };
  for (uint32_t q : {0u, 1u, 2u}) {
    BayerControls c(w, h);
    c.quality = q;
    c.edge_threshold = 20;
    c.edge_factor = 40;
    const BayerOutput base = convert(c, raw);
    for (int side = 0; side < 3; ++side) {
      const int ew = side < 2 ? w + 16 : w, eh = side < 2 ? h : h + 4;
      const int dx = side == 0 ? 16 : 0;
      std::vector<uint8_t> ext(static_cast<size_t>(ew * eh));
      for (int y = 0; y < eh; ++y)
        for (int x = 0; x < ew; ++x) {
          int sx = x - dx, sy = y;
          if (sx < 0) sx = -sx;
          if (sx > w - 1) sx = 2 * (w - 1) - sx;
          if (sy > h - 1) sy = 2 * (h - 1) - sy;
          ext[static_cast<size_t>(y * ew + x)] = px(sy, sx);
        }
      BayerControls ce = c;
      ce.width = ew;
      ce.height = eh;
      const BayerOutput e = convert(ce, ext);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(base.y[static_cast<size_t>(y * w + x)],
                    e.y[static_cast<size_t>(y * ew + x + dx)])
              << "q" << q << " side " << side << " at " << y << "," << x;
      for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
          const size_t b = static_cast<size_t>(y * (w / 2) + x);
          const size_t o = static_cast<size_t>(y * (ew / 2) + x + dx / 2);
          ASSERT_EQ(base.u[b], e.u[o]) << "q" << q << " side " << side;
          ASSERT_EQ(base.v[b], e.v[o]) << "q" << q << " side " << side;
        }
    }
  }
}

TEST(BayerOracleEdges, Quality2CornersAndTaps) {
  const int w = 64, h = 12;
  Plane s(w, h);
  s.px = random_frame(w, h, 3);
  Plane r, g, b;
  oracle::bilinear_rgb(s, &r, &g, &b);
  auto avg = [](int a, int c) { return (a + c + 1) >> 1; };
  EXPECT_EQ(b.at(0, 0), s.at(0, 0));
  EXPECT_EQ(g.at(0, 0), avg(s.at(0, 1), s.at(1, 0)));
  EXPECT_EQ(r.at(0, 0), s.at(1, 1));
  EXPECT_EQ(b.at(0, w - 1), s.at(0, w - 2));
  EXPECT_EQ(r.at(h - 1, w - 1), s.at(h - 1, w - 1));
  EXPECT_EQ(g.at(h - 1, w - 1), avg(s.at(h - 1, w - 2), s.at(h - 2, w - 1)));
  EXPECT_EQ(b.at(h - 1, w - 1), s.at(h - 2, w - 2));
  // A lone blue sample x in black: its row neighbours and the pixel below
  // get (x + 1) >> 1, the red sites beside that one two rounded halvings.
  Plane one = uniform_plane(w, h, 0);
  one.at(4, 10) = 201;
  oracle::bilinear_rgb(one, &r, &g, &b);
  EXPECT_EQ(b.at(4, 9), 101);
  EXPECT_EQ(b.at(4, 11), 101);
  EXPECT_EQ(b.at(5, 10), 101);
  EXPECT_EQ(b.at(3, 10), 101);
  EXPECT_EQ(b.at(5, 9), 51);
  EXPECT_EQ(b.at(5, 11), 51);
  // A lone red sample: its own row and column neighbours get (x + 1) >> 1,
  // the four diagonal blue sites the average of two vertical averages.
  Plane red = uniform_plane(w, h, 0);
  red.at(5, 11) = 201;
  oracle::bilinear_rgb(red, &r, &g, &b);
  EXPECT_EQ(r.at(4, 11), 101);
  EXPECT_EQ(r.at(5, 10), 101);
  EXPECT_EQ(r.at(4, 10), 51);
  EXPECT_EQ(r.at(4, 12), 51);
  EXPECT_EQ(r.at(6, 10), 51);
  EXPECT_EQ(r.at(6, 12), 51);
  EXPECT_EQ(r.at(4, 14), 0);
}

TEST(BayerOracleEdges, Quality3CellColours) {
  Plane s = uniform_plane(64, 12, 0);
  s.at(2, 4) = 10;  // B
  s.at(2, 5) = 20;  // Gb
  s.at(3, 4) = 31;  // Gr
  s.at(3, 5) = 40;  // R
  Plane r, g, b;
  oracle::cell_rgb(s, &r, &g, &b);
  const int greens[2][2] = {{26, 20}, {31, 26}};
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      EXPECT_EQ(r.at(2 + dy, 4 + dx), 40);
      EXPECT_EQ(b.at(2 + dy, 4 + dx), 10);
      EXPECT_EQ(g.at(2 + dy, 4 + dx), greens[dy][dx]);
    }
}

// ---- Edge enhancement ----

// 5 x 3 plane of three constant rows; the centre pixel is (1, 2).
Plane three_rows(int up, int centre, int down) {
  Plane p(5, 3);
  for (int x = 0; x < 5; ++x) {
    p.at(0, x) = static_cast<uint8_t>(up);
    p.at(1, x) = static_cast<uint8_t>(centre);
    p.at(2, x) = static_cast<uint8_t>(down);
  }
  return p;
}

struct EdgeCase {
  int up, centre, down;
  int16_t threshold, factor;
  int expected;
};

TEST(BayerOracleEdgeEnhance, ThresholdAndFactor) {
  const EdgeCase cases[] = {
      {100, 120, 110, 30, 8, 120},   // |Dv| = 30 equals the threshold: unchanged
      {100, 120, 110, 29, 8, 123},   // 30 x 8 >> 6 = 3
      {110, 120, 100, 29, 8, 116},   // -30 x 8 >> 6 = -4 (floor)
      {100, 120, 110, 29, 0, 120},   // factor 0 disables it
      {100, 120, 100, 0, 64, 120},   // flat rows: Dv = Dh = 0
      {55, 128, 255, 100, 64, 255},  // Dv = 600: no 16-bit wrap, saturates high
      {255, 128, 55, 100, 64, 0},    // Dv = -600: saturates low
      {100, 120, 110, 0, 64, 150},   // Dv = 30 at the full factor: +30
  };
  for (const auto& k : cases) {
    const Plane out =
        oracle::edge_enhance(three_rows(k.up, k.centre, k.down), k.threshold, k.factor);
    EXPECT_EQ(out.at(1, 2), k.expected) << k.up << " " << k.centre << " " << k.down;
  }
}

TEST(BayerOracleEdgeEnhance, FrameBorders) {
  Plane y(8, 4);
  const uint8_t rows[4][8] = {{20, 30, 50, 90, 40, 60, 70, 80},
                              {25, 35, 45, 55, 65, 75, 85, 95},
                              {90, 20, 30, 40, 50, 60, 70, 60},
                              {16, 16, 200, 16, 16, 16, 16, 16}};
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 8; ++x) y.at(r, x) = rows[r][x];
  const Plane e = oracle::edge_enhance(y, 0, 64);
  // Row 0: the row above is row 1, so Dv = 0 and at x = 3
  // Dh = 2 (Y(1, 4) - Y(1, 2)) + (Y(0, 4) - Y(0, 2)) = 40 - 10 = 30.
  EXPECT_EQ(e.at(0, 3), 120);
  // Column 0 has Dh = 0: pixel (1, 0) changes by Dv alone,
  // Dv = (90 + 2 x 20) - (20 + 2 x 30) = 50.
  EXPECT_EQ(e.at(1, 0), 75);
  // The four corners never change.
  EXPECT_EQ(e.at(0, 0), 20);
  EXPECT_EQ(e.at(0, 7), 80);
  EXPECT_EQ(e.at(3, 0), 16);
  EXPECT_EQ(e.at(3, 7), 16);
}

TEST(BayerOracleEdgeEnhance, Quality1IsQuality0WithoutEnhancement) {
  const auto raw = random_frame(96, 20, 5);
  for (int d : {0, 1, -1}) {
    BayerControls c(96, 20);
    c.decimation = d;
    c.quality = 1;
    const BayerOutput q1 = convert(c, raw);
    c.quality = 0;
    c.edge_factor = 0;
    const BayerOutput off = convert(c, raw);
    c.edge_factor = 64;
    c.edge_threshold = 1530;
    const BayerOutput high = convert(c, raw);
    EXPECT_EQ(q1.y, off.y);
    EXPECT_EQ(q1.u, off.u);
    EXPECT_EQ(q1.v, off.v);
    EXPECT_EQ(q1.y, high.y);
    c.edge_threshold = 0;
    EXPECT_NE(q1.y, convert(c, raw).y);
  }
}

// ---- Output modes and mirrors ----

TEST(BayerOracleModes, OutputSizes) {
  struct {
    int d, w, h, ow, oh, div4, chroma;
  } cases[] = {
      {0, 640, 480, 640, 480, 76800, 76800}, {1, 640, 480, 320, 240, 19200, 19200},
      {2, 640, 480, 160, 120, 4800, 4800},   {-1, 640, 480, 1280, 960, 307200, 307200},
      {1, 64, 14, 32, 7, 56, 48},            {2, 64, 12, 16, 3, 12, 8},
      {1, 72, 12, 36, 6, 54, 54},
  };
  for (const auto& k : cases) {
    BayerControls c(k.w, k.h);
    c.decimation = k.d;
    const BayerOutput out = convert(c, uniform_frame(k.w, k.h, 9));
    EXPECT_EQ(out.out_width, k.ow);
    EXPECT_EQ(out.out_height, k.oh);
    EXPECT_EQ(out.out_pixels_div4, k.div4);
    EXPECT_EQ(out.chroma_bytes, k.chroma);
    EXPECT_EQ(out.y.size(), static_cast<size_t>(k.ow * k.oh));
    EXPECT_EQ(out.u.size(), static_cast<size_t>(k.div4));
  }
}

TEST(BayerOracleModes, DecimationPicksRowsAndCellsAtQuality3) {
  // Every sample of line pair p is 3p + 1. With Y = R and U = R in 64ths:
  // Y = R + 16, U = R + 128, so each output row names its line pair.
  const int w = 64, h = 28;
  std::vector<uint8_t> raw(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) raw[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(3 * (y / 2) + 1);
  BayerControls c(w, h);
  c.yuv_coef[0][0] = 64;
  c.yuv_coef[0][1] = c.yuv_coef[0][2] = 0;
  c.yuv_y_offset = 0;
  c.yuv_coef[1][0] = 64;
  c.yuv_coef[1][1] = c.yuv_coef[1][2] = 0;
  c.decimation = 1;
  BayerOutput out = convert(c, raw);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(out.y[static_cast<size_t>(i * 32 + 5)], 3 * i + 1 + 16);
  for (int r = 0; r < 7; ++r) EXPECT_EQ(out.u[static_cast<size_t>(r * 16 + 3)], 3 * (2 * r) + 1 + 128);
  c.decimation = 2;
  out = convert(c, raw);
  ASSERT_EQ(out.out_height, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out.y[static_cast<size_t>(i * 16 + 5)], 3 * (2 * i) + 1 + 16);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(out.u[static_cast<size_t>(r * 8 + 3)], 3 * (4 * r) + 1 + 128);
  for (int i = 24; i < out.out_pixels_div4; ++i) EXPECT_EQ(out.u[static_cast<size_t>(i)], 0);
}

TEST(BayerOracleModes, DecimationOfTheBlockQualities) {
  // 2:1 keeps the even pixels of the even rows and the chroma of the even
  // row of each odd line pair; 4:1 keeps the even ones of those.
  const int w = 136, h = 28;
  const auto raw = random_frame(w, h, 21);
  for (uint32_t q : {0u, 1u, 2u, 3u}) {
    BayerControls c(w, h);
    c.quality = q;
    const BayerOutput full = convert(c, raw);
    c.decimation = 1;
    const BayerOutput half = convert(c, raw);
    c.decimation = 2;
    const BayerOutput quarter = convert(c, raw);
    const int row_of_pair = q < 3 ? 1 : 0;
    for (int i = 0; i < h / 2; ++i)
      for (int j = 0; j < w / 2; ++j)
        ASSERT_EQ(half.y[static_cast<size_t>(i * (w / 2) + j)], full.luma_final.at(2 * i, 2 * j));
    for (int r = 0; r < h / 4; ++r)
      for (int k = 0; k < w / 4; ++k) {
        ASSERT_EQ(half.u[static_cast<size_t>(r * (w / 4) + k)],
                  full.u_full.at(2 * r + row_of_pair, 2 * k)) << "q" << q;
        ASSERT_EQ(half.v[static_cast<size_t>(r * (w / 4) + k)],
                  full.v_full.at(2 * r + row_of_pair, 2 * k)) << "q" << q;
      }
    for (int i = 0; i < quarter.out_height; ++i)
      for (int j = 0; j < w / 4; ++j)
        ASSERT_EQ(quarter.y[static_cast<size_t>(i * (w / 4) + j)],
                  half.y[static_cast<size_t>(2 * i * (w / 2) + 2 * j)]);
    for (int r = 0; r < quarter.out_height / 2; ++r)
      for (int k = 0; k < w / 8; ++k)
        ASSERT_EQ(quarter.u[static_cast<size_t>(r * (w / 8) + k)],
                  half.u[static_cast<size_t>(2 * r * (w / 4) + 2 * k)]);
  }
}

TEST(BayerOracleModes, Widening) {
  Plane a(3, 2);
  const uint8_t v[2][3] = {{10, 20, 31}, {40, 50, 60}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) a.at(y, x) = v[y][x];
  const Plane o = oracle::widen_1_2(a);
  const uint8_t want[4][6] = {{10, 10, 15, 20, 26, 31},
                              {25, 25, 30, 35, 41, 46},
                              {40, 40, 45, 50, 55, 60},
                              {40, 40, 45, 50, 55, 60}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(o.at(y, x), want[y][x]) << y << "," << x;
}

TEST(BayerOracleModes, OneToTwoIsTheWidenedFullFrame) {
  const int w = 64, h = 12;
  const auto raw = random_frame(w, h, 8);
  for (uint32_t q : {0u, 2u, 3u}) {
    BayerControls c(w, h);
    c.quality = q;
    const BayerOutput full = convert(c, raw);
    c.decimation = -1;
    const BayerOutput big = convert(c, raw);
    EXPECT_EQ(big.y, oracle::widen_1_2(full.luma_final).px);
    EXPECT_EQ(big.u, oracle::widen_1_2(full.u_full).px);
    EXPECT_EQ(big.v, oracle::widen_1_2(full.v_full).px);
  }
}

// Mirrored planes are the exact mirror images of the unmirrored ones, at
// every quality and mode, including partial last groups (136 = 17 blocks of
// 8) and an odd output height (28 / 4 = 7 rows at 4:1); at 1:2 v_mirror
// widens the upside-down picture instead (checked separately below).
TEST(BayerOracleModes, MirrorsAreExactMirrorImages) {
  const int w = 136, h = 28;
  const auto raw = random_frame(w, h, 4);
  for (uint32_t q = 0; q <= 3; ++q) {
    for (int d : {-1, 0, 1, 2}) {
      BayerControls c(w, h);
      c.quality = q;
      c.decimation = d;
      const BayerOutput plain = convert(c, raw);
      for (int m = 1; m < 4; ++m) {
        if (d < 0 && (m & 2)) continue;
        c.h_mirror = m & 1;
        c.v_mirror = m & 2;
        const BayerOutput mir = convert(c, raw);
        const int ow = plain.out_width, oh = plain.out_height;
        for (int y = 0; y < oh; ++y)
          for (int x = 0; x < ow; ++x) {
            const int sy = c.v_mirror ? oh - 1 - y : y, sx = c.h_mirror ? ow - 1 - x : x;
            ASSERT_EQ(mir.y[static_cast<size_t>(y * ow + x)], plain.y[static_cast<size_t>(sy * ow + sx)])
                << "q" << q << " d" << d << " m" << m;
          }
        const int cw = ow / 2, ch = oh / 2;
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x) {
            const int sy = c.v_mirror ? ch - 1 - y : y, sx = c.h_mirror ? cw - 1 - x : x;
            ASSERT_EQ(mir.u[static_cast<size_t>(y * cw + x)], plain.u[static_cast<size_t>(sy * cw + sx)]);
            ASSERT_EQ(mir.v[static_cast<size_t>(y * cw + x)], plain.v[static_cast<size_t>(sy * cw + sx)]);
          }
        EXPECT_EQ(mir.corrected, plain.corrected);
      }
    }
  }
}

// At 1:2 v_mirror stores the 1:2 picture of the upside-down frame: widened
// line 1 of the last line pair on top, line 0 of the first line pair repeated
// at the bottom; h_mirror then reverses each of those rows.
TEST(BayerOracleModes, VerticalMirrorAtOneToTwoWidensTheUpsideDownPicture) {
  const int w = 136, h = 28;
  const auto raw = random_frame(w, h, 8);
  for (uint32_t q = 0; q <= 3; ++q)
    for (bool hm : {false, true}) {
      BayerControls c(w, h);
      c.quality = q;
      c.decimation = -1;
      c.h_mirror = hm;
      c.v_mirror = true;
      const BayerOutput mir = convert(c, raw);
      auto flip = [](const Plane& a) {
        Plane o(a.width, a.height);
        for (int y = 0; y < a.height; ++y)
          for (int x = 0; x < a.width; ++x) o.at(y, x) = a.at(a.height - 1 - y, x);
        return o;
      };
      const Plane ey = oracle::widen_1_2(flip(mir.luma_final));
      const Plane eu = oracle::widen_1_2(flip(mir.u_full));
      for (int y = 0; y < ey.height; ++y)
        for (int x = 0; x < ey.width; ++x)
          ASSERT_EQ(mir.y[static_cast<size_t>(y * ey.width + x)], ey.at(y, hm ? ey.width - 1 - x : x))
              << "q" << q;
      for (int y = 0; y < eu.height; ++y)
        for (int x = 0; x < eu.width; ++x)
          ASSERT_EQ(mir.u[static_cast<size_t>(y * eu.width + x)], eu.at(y, hm ? eu.width - 1 - x : x));
      const int ow = mir.out_width;
      EXPECT_TRUE(std::equal(mir.y.end() - ow, mir.y.end(), mir.y.end() - 2 * ow));
    }
}

// ---- Statistics ----

// The dispatcher's whole-frame means (8.8) from the raw statistics.
void whole_frame_means(const BayerOutput& o, int w, int h, uint32_t quality, uint32_t mean[3]) {
  uint32_t whole[3] = {o.stats.whole_frame_rgb[0], o.stats.whole_frame_rgb[1],
                       o.stats.whole_frame_rgb[2]};
  if (quality < 3) {
    for (int i = 0; i < 49; ++i) {
      const uint32_t* cell = i < 48 ? o.stats.win_rgb[i] : o.stats.outside_rgb;
      for (int ch = 0; ch < 3; ++ch) whole[ch] += (cell[ch] * o.stats_scale) >> 8;
    }
  }
  const uint64_t px = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  mean[0] = static_cast<uint32_t>((uint64_t{whole[0]} * 256 + px / 8) / (px / 4));
  mean[1] = static_cast<uint32_t>((uint64_t{whole[1]} * 256 + px / 4) / (px / 2));
  mean[2] = static_cast<uint32_t>((uint64_t{whole[2]} * 256 + px / 8) / (px / 4));
}

TEST(BayerOracleStats, UniformFrameReportsItsLevel) {
  struct {
    int w, h;
  } sizes[] = {{128, 24}, {136, 26}, {144, 30}, {200, 36}, {352, 288}, {720, 480}};
  for (const auto& s : sizes) {
    for (int path : {8, 16}) {
      BayerControls c(s.w, s.h);
      c.path = path;
      if (!oracle::accepts(c)) continue;
      const auto raw = uniform_frame(s.w, s.h, 100);
      for (uint32_t q = 0; q <= 3; ++q) {
        c.quality = q;
        const BayerOutput out = convert(c, raw);
        uint32_t mean[3];
        whole_frame_means(out, s.w, s.h, q, mean);
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_NEAR(mean[ch], 25600.0, 256.0)
              << s.w << "x" << s.h << " path " << path << " q" << q << " ch " << ch;
        const uint32_t cells = oracle::sampled_cells(path, q, s.w, s.h);
        EXPECT_EQ(out.stats.n_qual_2x2, cells);
        EXPECT_EQ(out.stats.n_qae_2x2, cells);
        EXPECT_EQ(out.stats.r_histogram[100], cells);
        EXPECT_EQ(out.stats.g_histogram[100], 2 * cells);
        EXPECT_EQ(out.stats.qual_rgb[1], 200 * cells);
        EXPECT_TRUE(out.scale_recorded);
        EXPECT_EQ(out.stats_scale, oracle::stats_scale(path, q, s.w, s.h));
      }
    }
  }
}

TEST(BayerOracleStats, ScalesAgreeWithTheAreaFormulaWhereItIsRight) {
  struct {
    int path, w, h;
    uint32_t q0, q1, q2, q3;
  } cases[] = {
      {8, 640, 480, 1086, 1059, 1059, 1024},  {16, 640, 480, 1147, 1086, 1086, 1024},
      {8, 720, 480, 1080, 1056, 1056, 1024},  {16, 720, 480, 1106, 1106, 1056, 1047},
      {8, 352, 288, 1142, 1087, 1087, 1024},  {16, 352, 288, 1269, 1142, 1142, 1024},
      {8, 1280, 1024, 1054, 1041, 1041, 1024}, {16, 1280, 1024, 1082, 1054, 1054, 1024},
      {8, 128, 26, 1774, 1521, 1267, 1109},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(oracle::stats_scale(k.path, 0, k.w, k.h), k.q0) << k.path << " " << k.w;
    EXPECT_EQ(oracle::stats_scale(k.path, 1, k.w, k.h), k.q1) << k.path << " " << k.w;
    EXPECT_EQ(oracle::stats_scale(k.path, 2, k.w, k.h), k.q2) << k.path << " " << k.w;
    EXPECT_EQ(oracle::stats_scale(k.path, 3, k.w, k.h), k.q3) << k.path << " " << k.w;
  }
  EXPECT_EQ(oracle::stats_scale(16, 0, 64, 24), 0u);  // the 16-pixel grid needs 128
  EXPECT_EQ(oracle::stats_scale(8, 4, 64, 24), 0u);
}

TEST(BayerOracleStats, Quality2CellsOfA64x24Frame) {
  BayerControls c(64, 24);
  c.quality = 2;
  const BayerOutput out = convert(c, uniform_frame(64, 24, 10));
  for (int cell = 0; cell < 48; ++cell) {
    const int row = cell / 8, col = cell % 8;
    const bool sampled = row <= 4 && col % 2 == 1 && col <= 5;
    EXPECT_EQ(out.stats.win_rgb[cell][0], sampled ? 40u : 0u) << cell;
    EXPECT_EQ(out.stats.win_rgb[cell][1], sampled ? 80u : 0u) << cell;
    EXPECT_EQ(out.stats.win_rgb[cell][2], sampled ? 40u : 0u) << cell;
  }
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_EQ(out.stats.outside_rgb[ch], 0u);
    EXPECT_EQ(out.stats.whole_frame_rgb[ch], 0u);
  }
}

TEST(BayerOracleStats, SampledCellPositions) {
  // Quality 3 samples the cells at columns 4k + 2 of odd line pairs.
  struct {
    int path, pair, x;
    bool sampled;
  } cases[] = {{8, 1, 2, true},  {8, 1, 0, false}, {8, 0, 2, false}, {8, 1, 10, true},
               {8, 1, 4, false}, {16, 1, 6, true}, {16, 1, 4, false}, {16, 3, 18, true}};
  for (const auto& k : cases) {
    BayerControls c(128, 24);
    c.path = k.path;
    auto raw = uniform_frame(128, 24, 0);
    raw[static_cast<size_t>(2 * k.pair * 128 + k.x)] = 200;  // the cell's B
    const BayerOutput out = convert(c, raw);
    EXPECT_EQ(out.stats.qae_rgb[2], k.sampled ? 200u : 0u) << k.path << " " << k.pair << " " << k.x;
    EXPECT_EQ(out.stats.whole_frame_rgb[2], k.sampled ? 800u : 0u);
    EXPECT_EQ(out.stats.qual_rgb[2], 0u);  // B - Gb = 200 fails the band
  }
}

TEST(BayerOracleStats, FirstSampleOfALinePairUsesItsOwnBlock) {
  // Quality 0, 8-pixel path: the step at line pair 1, block 1 samples
  // blocks 2 and 3 of line pair 3; block 2's raw cell at column 18 counts.
  BayerControls c(64, 24);
  c.quality = 0;
  auto raw = uniform_frame(64, 24, 50);
  for (int y = 6; y < 8; ++y)
    for (int x = 18; x < 20; ++x) raw[static_cast<size_t>(y * 64 + x)] = 60;
  const BayerOutput out = convert(c, raw);
  const uint32_t cells = oracle::sampled_cells(8, 0, 64, 24);
  EXPECT_EQ(out.stats.qual_rgb[0], 50 * (cells - 1) + 60);
  EXPECT_EQ(out.stats.qae_rgb[0], 50 * (cells - 1) + 60);
}

TEST(BayerOracleStats, CorrectedCellsAreFullyCorrected) {
  BayerControls c(128, 24);
  for (int i = 0; i < 256; ++i) c.rgb_gamma[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  for (uint32_t q : {1u, 3u}) {
    c.quality = q;
    const BayerOutput out = convert(c, uniform_frame(128, 24, 40));
    const uint32_t cells = oracle::sampled_cells(8, q, 128, 24);
    EXPECT_EQ(out.stats.qual_rgb[0], 40 * cells);   // raw
    EXPECT_EQ(out.stats.qae_rgb[0], 215 * cells);   // after the table, both blocks
    EXPECT_EQ(out.stats.r_histogram[40], cells);
  }
}

TEST(BayerOracleStats, HistogramBinningPerPath) {
  // R is 10 in even 16-pixel blocks and 14 in odd ones: the 8-pixel path
  // bins each 4-cell sum on its own, the 16-pixel path averages 8 cells.
  auto raw = uniform_frame(128, 24, 0);
  for (int y = 1; y < 24; y += 2)
    for (int x = 1; x < 128; x += 2) raw[static_cast<size_t>(y * 128 + x)] = (x / 16) % 2 ? 14 : 10;
  BayerControls c(128, 24);
  const uint32_t cells = oracle::sampled_cells(8, 3, 128, 24);  // same count on both paths
  const BayerOutput p8 = convert(c, raw);
  EXPECT_EQ(p8.stats.r_histogram[10], cells / 2);
  EXPECT_EQ(p8.stats.r_histogram[14], cells / 2);
  c.path = 16;
  const BayerOutput p16 = convert(c, raw);
  EXPECT_EQ(p16.stats.r_histogram[12], cells);
  EXPECT_EQ(p16.stats.b_histogram[0], cells);
}

TEST(BayerOracleStats, QualBandBoundaries) {
  // Every cell: B 104, Gb 100, Gr 100, R 100 (B - Gb = 4).
  std::vector<uint8_t> raw(128 * 24, 100);
  for (int y = 0; y < 24; y += 2)
    for (int x = 0; x < 128; x += 2) raw[static_cast<size_t>(y * 128 + x)] = 104;
  const uint32_t cells = oracle::sampled_cells(8, 3, 128, 24);
  struct {
    oracle::Band bmgb, r;
    bool pass;
  } cases[] = {{{4, 4}, {0, 255}, true},    {{5, 5}, {0, 255}, false},
               {{-25, 3}, {0, 255}, false}, {{-25, 25}, {100, 100}, true},
               {{-25, 25}, {101, 255}, false}};
  for (const auto& k : cases) {
    BayerControls c(128, 24);
    c.qual_bmgb = k.bmgb;
    c.qual_r = k.r;
    const BayerOutput out = convert(c, raw);
    EXPECT_EQ(out.stats.n_qual_2x2, k.pass ? cells : 0u);
    EXPECT_EQ(out.stats.qual_rgb[2], k.pass ? 104 * cells : 0u);
    EXPECT_EQ(out.stats.b_histogram[k.pass ? 104 : 0], cells);
    EXPECT_EQ(out.stats.g_histogram[k.pass ? 100 : 0], 2 * cells);
    EXPECT_EQ(out.stats.n_qae_2x2, cells);  // the qAE test does not care
  }
}

TEST(BayerOracleStats, QaeBandBoundaries) {
  const uint32_t cells = oracle::sampled_cells(8, 3, 128, 24);
  auto only_red = [](uint8_t red) {
    std::vector<uint8_t> raw(128 * 24, 0);
    for (int y = 1; y < 24; y += 2)
      for (int x = 1; x < 128; x += 2) raw[static_cast<size_t>(y * 128 + x)] = red;
    return raw;
  };
  struct {
    std::vector<uint8_t> raw;
    oracle::Band band;
    uint32_t accepted;
  } cases[] = {
      {uniform_frame(128, 24, 0), {0, 255}, cells},  // the default band takes all
      {uniform_frame(128, 24, 0), {1, 255}, 0},      // all four below the minimum
      {only_red(1), {1, 255}, cells},                // one sample at the minimum
      {only_red(255), {10, 200}, cells},             // neither all below nor all above
      {uniform_frame(128, 24, 201), {10, 200}, 0},   // all four above the maximum
      {uniform_frame(128, 24, 255), {0, 255}, cells},
  };
  for (const auto& k : cases) {
    BayerControls c(128, 24);
    c.qae = k.band;
    EXPECT_EQ(convert(c, k.raw).stats.n_qae_2x2, k.accepted) << k.band.min << ".." << k.band.max;
  }
}

TEST(BayerOracleStats, NothingWithoutMeanCollection) {
  BayerControls c(128, 24);
  c.mean_collection = false;
  for (uint32_t q = 0; q <= 3; ++q) {
    c.quality = q;
    const BayerOutput out = convert(c, random_frame(128, 24, q));
    const oracle::BayerStats zero;
    EXPECT_EQ(0, memcmp(&out.stats, &zero, sizeof zero));
    EXPECT_TRUE(out.scale_recorded);
  }
}

// A window that the walk leaves without a cell takes the cells of its own area in the
// walk's pattern: columns 4k + 2 of its line pairs of the sampled parity, or of its only
// line pair. Cells there hold B 10, Gb 20, Gr 30, R 40; every other sample 250.
TEST(BayerOracleStats, UnreachedWindowsTakeTheWalksPatternInsideThem) {
  struct {
    int w, h;
    uint32_t q;
    std::vector<int> unreached_rows;
    uint32_t cells;  // per window
  } cases[] = {
      // 6 line pairs, windows one pair high: the walk credits rows 1 and 3 only.
      {640, 12, 0, {0, 2, 4, 5}, 20},
      // 12 line pairs, windows two high: quality 2 samples even pairs, steps up to pair 9.
      {640, 24, 2, {5}, 20},
  };
  for (const auto& k : cases) {
    BayerControls c(k.w, k.h);
    c.quality = k.q;
    std::vector<uint8_t> raw(static_cast<size_t>(k.w * k.h), 250);
    const int cell_pairs = k.h / 2 / 6;
    for (int row = 0; row < 6; ++row) {
      const int p = row * cell_pairs + (cell_pairs > 1 ? (k.q == 2 ? 0 : 1) : 0);
      for (int x = 2; x < k.w; x += 4) {
        raw[static_cast<size_t>(2 * p * k.w + x)] = 10;
        raw[static_cast<size_t>(2 * p * k.w + x + 1)] = 20;
        raw[static_cast<size_t>((2 * p + 1) * k.w + x)] = 30;
        raw[static_cast<size_t>((2 * p + 1) * k.w + x + 1)] = 40;
      }
    }
    const BayerOutput out = convert(c, raw);
    const oracle::BayerMeans m = oracle::frame_means(c, out);
    for (int row : k.unreached_rows)
      for (int col = 0; col < 8; ++col) {
        const int i = 8 * row + col;
        EXPECT_EQ(out.stats.win_cells[i], 0u) << k.h << " window " << i;
        EXPECT_EQ(m.win_cells[i], k.cells) << k.h << " window " << i;
        EXPECT_EQ(m.win_rgb[i][0], 40u * 256) << k.h << " window " << i;
        EXPECT_EQ(m.win_rgb[i][1], 25u * 256) << k.h << " window " << i;
        EXPECT_EQ(m.win_rgb[i][2], 10u * 256) << k.h << " window " << i;
      }
    for (int i = 0; i < 48; ++i) EXPECT_GT(m.win_cells[i], 0u) << k.h << " window " << i;
    // The whole frame stays the walk's: its scale is that of the walk's cells.
    oracle::BayerFrame walk_only = out;
    walk_only.corrected.clear();
    const oracle::BayerMeans w = oracle::frame_means(c, walk_only);
    EXPECT_EQ(0, memcmp(m.whole_frame_rgb, w.whole_frame_rgb, sizeof w.whole_frame_rgb));
  }
}

// ---- Substitute frame ----

TEST(BayerOracleSubstitute, FullSizeWithMarker) {
  BayerControls c(640, 480);
  c.quality = 4;
  c.marker_pos = 7;
  const auto raw = random_frame(640, 480, 2);
  const BayerOutput out = convert(c, raw);
  EXPECT_EQ(out.result, 0);
  EXPECT_FALSE(out.scale_recorded);
  EXPECT_EQ(out.y, raw);
  EXPECT_EQ(out.corrected, raw);
  EXPECT_EQ(out.marker_pos, 8);
  for (size_t i = 0; i < out.u.size(); ++i) ASSERT_EQ(out.u[i], 128);
  for (int row = 0; row < 240; ++row)
    for (int x = 0; x < 320; ++x) {
      const bool mark = row >= 40 && row < 80 && x >= 128 && x < 192;
      ASSERT_EQ(out.v[static_cast<size_t>(row * 320 + x)], mark ? 0xFF : 128) << row << "," << x;
    }
  c.marker_pos = 29;
  EXPECT_EQ(convert(c, raw).marker_pos, 0);
}

TEST(BayerOracleSubstitute, MarkerRulePerPath) {
  struct {
    int path, w, d;
    bool drawn;
  } cases[] = {{8, 352, 0, false}, {8, 176, 0, false}, {8, 720, 0, true},
               {16, 720, 0, false}, {16, 640, 0, true}, {8, 640, 2, true}};
  for (const auto& k : cases) {
    BayerControls c(k.w, 48);
    c.path = k.path;
    c.decimation = k.d;
    c.quality = 5;
    c.marker_pos = 3;
    const BayerOutput out = convert(c, uniform_frame(k.w, 48, 1));
    EXPECT_EQ(out.marker_pos, k.drawn ? 4 : 3) << k.path << " " << k.w;
    bool any = false;
    for (auto b : out.v) any = any || b == 0xFF;
    EXPECT_EQ(any, k.drawn);
  }
}

TEST(BayerOracleSubstitute, TwoToOneFillsItsPlanesOtherModesNothing) {
  const int w = 72, h = 12;
  const auto raw = random_frame(w, h, 6);
  auto px = [&](int y, int x) { return raw[static_cast<size_t>(y * w + x)]; };
  BayerControls c(w, h);
  c.quality = 4;
  c.h_mirror = true;  // ignored by the substitute frame
  c.decimation = 1;
  BayerOutput out = convert(c, raw);
  ASSERT_EQ(out.u.size(), 54u);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 36; ++j) ASSERT_EQ(out.y[static_cast<size_t>(i * 36 + j)], px(2 * i, 2 * j));
  for (size_t i = 0; i < out.u.size(); ++i) ASSERT_EQ(out.u[i] + out.v[i], 256);
  // 4:1 and 1:2: no plane byte is written (the marker is not drawn at these widths).
  for (int d : {2, -1}) {
    c.decimation = d;
    out = convert(c, raw);
    const auto none = [](const std::vector<uint8_t>& m) {
      return std::all_of(m.begin(), m.end(), [](uint8_t x) { return x == 0; });
    };
    EXPECT_TRUE(none(out.y_written) && none(out.u_written) && none(out.v_written)) << d;
  }
}

// ---- Accepted sizes ----

TEST(BayerOracleSizes, AcceptedAndRefused) {
  struct {
    int path, w, h, d;
    bool ok;
  } cases[] = {
      {8, 64, 12, 0, true},    {8, 1280, 1024, 0, true}, {8, 60, 12, 0, false},
      {8, 1288, 12, 0, false}, {8, 66, 12, 0, false},   {8, 64, 10, 0, false},
      {8, 64, 13, 0, false},   {8, 64, 1026, 0, false}, {16, 128, 12, 0, true},
      {16, 64, 12, 0, false},  {16, 136, 12, 0, false}, {8, 64, 12, 3, false},
      {8, 64, 12, -2, false},  {4, 64, 12, 0, false},
  };
  for (const auto& k : cases) {
    BayerControls c(k.w, k.h);
    c.path = k.path;
    c.decimation = k.d;
    EXPECT_EQ(oracle::accepts(c), k.ok) << k.path << " " << k.w << "x" << k.h << " d" << k.d;
  }
  BayerControls c(64, 12);
  c.marker_pos = 30;
  EXPECT_FALSE(oracle::accepts(c));
}

}  // namespace
