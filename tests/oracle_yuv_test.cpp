// Hand-computed cases that pin the scalar model of the YUV-input and
// interlaced converters before the vector paths are compared with it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "oracle/yuv.h"

namespace {

using oracle::Converter;
using oracle::Geometry;
using oracle::Input;
using oracle::Output;

// A picture given per pixel: luma and chroma (U on even pixels, V on odd).
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> y, c;
  Pixels(int width, int height, uint8_t luma, uint8_t chroma)
      : w(width), h(height), y(std::size_t(width) * height, luma), c(std::size_t(width) * height, chroma) {}
  uint8_t& Y(int x, int r) { return y[std::size_t(r) * w + x]; }
  uint8_t& C(int x, int r) { return c[std::size_t(r) * w + x]; }
  uint8_t Y(int x, int r) const { return y[std::size_t(r) * w + x]; }
  uint8_t C(int x, int r) const { return c[std::size_t(r) * w + x]; }
  std::vector<uint8_t> packed(bool uyvy) const {
    std::vector<uint8_t> p(y.size() * 2);
    for (std::size_t i = 0; i < y.size(); ++i) {
      p[2 * i] = uyvy ? c[i] : y[i];
      p[2 * i + 1] = uyvy ? y[i] : c[i];
    }
    return p;
  }
};

Pixels random_pixels(int w, int h, std::mt19937& rng) {
  Pixels p(w, h, 0, 0);
  for (auto& b : p.y) b = static_cast<uint8_t>(rng());
  for (auto& b : p.c) b = static_cast<uint8_t>(rng());
  return p;
}

uint8_t avg(int a, int b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

// Interlaced fields of one frame, packed in one byte order.
struct Fields {
  std::vector<uint8_t> prev, even, odd;
  Fields(const Pixels& p, const Pixels& e, const Pixels& o, bool uyvy)
      : prev(p.packed(uyvy)), even(e.packed(uyvy)), odd(o.packed(uyvy)) {}
  Input input(uint32_t threshold = 50) const {
    Input in;
    in.prev_field = prev.data();
    in.field_even = even.data();
    in.field_odd = odd.data();
    in.threshold = threshold;
    return in;
  }
};

Geometry geom(int w, int h, int mode = 0, int top = 0, int bottom = 0) { return Geometry{w, h, mode, top, bottom}; }

// Byte of a packed output line: luma or chroma of pixel x on line k.
uint8_t packed_y(const Output& o, const Geometry& g, int k, int x, bool uyvy = false) {
  return o.frame[(std::size_t(k) * g.out_width() + x) * 2 + (uyvy ? 1 : 0)];
}
uint8_t packed_c(const Output& o, const Geometry& g, int k, int x, bool uyvy = false) {
  return o.frame[(std::size_t(k) * g.out_width() + x) * 2 + (uyvy ? 0 : 1)];
}
bool all_written(const Output& o) {
  for (uint8_t w : o.written)
    if (!w) return false;
  return true;
}
bool none_written(const Output& o) {
  for (uint8_t w : o.written)
    if (w) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Pixel arithmetic

TEST(OracleYuvToRgb, Bt601LimitedRangeValues) {
  struct Case {
    uint8_t y, u, v, b, g, r;
  };
  const Case cases[] = {
      {16, 128, 128, 0, 0, 0},        // black
      {10, 128, 128, 0, 0, 0},        // luma below 16 counts as 16
      {235, 128, 128, 253, 253, 253},  // white: the truncating shift gives 253
      {128, 128, 128, 129, 129, 129},
      {100, 150, 90, 141, 119, 36},
      {200, 60, 200, 75, 180, 255},
      {235, 255, 128, 255, 203, 253},
      {255, 255, 128, 255, 226, 255},  // blue sum beyond 16 bits saturates
      {16, 128, 255, 0, 0, 202},
      {16, 0, 128, 0, 50, 0},
      {0, 0, 0, 0, 154, 0},
      {255, 0, 255, 18, 223, 255},     // the largest red sum, 30640, still fits 16 bits
  };
  for (const Case& c : cases) {
    const oracle::Bgr p = oracle::yuv_to_bgr(c.y, c.u, c.v);
    EXPECT_EQ(p.b, c.b) << int(c.y) << "," << int(c.u) << "," << int(c.v);
    EXPECT_EQ(p.g, c.g) << int(c.y) << "," << int(c.u) << "," << int(c.v);
    EXPECT_EQ(p.r, c.r) << int(c.y) << "," << int(c.u) << "," << int(c.v);
  }
}

TEST(OracleYuvToRgb, ProgressiveFrameIsBottomUpAndPairsShareChroma) {
  // 16 x 2 YUYV: line 0 neutral grey ramp, line 1 one saturated pair.
  const Geometry g = geom(16, 2);
  Pixels p(16, 2, 128, 128);
  for (int x = 0; x < 16; ++x) p.Y(x, 0) = static_cast<uint8_t>(16 + 10 * x);
  p.Y(0, 1) = 255, p.Y(1, 1) = 16, p.C(0, 1) = 255, p.C(1, 1) = 128;  // pair 0 of line 1
  for (bool uyvy : {false, true}) {
    const std::vector<uint8_t> src = p.packed(uyvy);
    Input in;
    in.src = src.data();
    in.h_mirror = in.v_mirror = true;  // ignored by RGB24 output
    const Output o = oracle::convert(uyvy ? Converter::UYVYToRGB24 : Converter::YUYVToRGB24, g, in);
    ASSERT_EQ(o.result, 1);
    ASSERT_TRUE(all_written(o));
    // Source line 0 is the last buffer row, line 1 the first.
    for (int x = 0; x < 16; ++x) {
      const oracle::Bgr want = oracle::yuv_to_bgr(p.Y(x, 0), 128, 128);
      EXPECT_EQ(o.frame[48 + 3 * x], want.b);
      EXPECT_EQ(o.frame[48 + 3 * x + 1], want.g);
      EXPECT_EQ(o.frame[48 + 3 * x + 2], want.r);
    }
    // Both pixels of pair 0 use U = 255: saturated blue on the bright one.
    EXPECT_EQ(o.frame[0], 255);
    EXPECT_EQ(o.frame[1], 226);
    EXPECT_EQ(o.frame[2], 255);
    EXPECT_EQ(o.frame[3], 255);  // Y = 16, U = 255: blue 129 x 127 >> 6 = 255
    EXPECT_EQ(o.frame[4], 0);
    EXPECT_EQ(o.frame[5], 0);
  }
}

// ---------------------------------------------------------------------------
// Motion score and threshold

TEST(OracleMotion, WorkedScores) {
  EXPECT_EQ(oracle::motion_score(0, 30, 0), 120);
  EXPECT_EQ(oracle::motion_score(20, 20, 20), 0);  // a uniform change is never motion
  EXPECT_EQ(oracle::motion_score(0, 10, 0), 40);
  EXPECT_EQ(oracle::motion_score(0, 13, 0), 52);
  EXPECT_EQ(oracle::motion_score(0, 200, 0), 800);  // first byte of a line, left difference 0
  EXPECT_EQ(oracle::motion_score(100, 0, 0), 400);  // a single change scores at its neighbours
  EXPECT_EQ(oracle::motion_score(0, 0, 100), 400);
  EXPECT_EQ(oracle::motion_score(255, -255, 255), 2040);  // the largest score
}

// Fields of two line pairs, neutral except one chroma byte at pixel j of
// odd line 0 and of prev line 0 (128 unless given).
struct OneChange {
  int w;
  Pixels prev, even, odd;
  OneChange(int width, int j, int odd_value, int prev_value = 128)
      : w(width), prev(width, 2, 60, 128), even(width, 2, 90, 100), odd(width, 2, 70, 128) {
    for (int x = 0; x < w; ++x) even.C(x, 1) = 141;  // replacement avg(100, 141) = 121
    odd.C(j, 0) = static_cast<uint8_t>(odd_value);
    prev.C(j, 0) = static_cast<uint8_t>(prev_value);
  }
  // Chroma of the merged odd line 0 in a full-size YUYV frame.
  std::vector<uint8_t> merged_chroma(uint32_t threshold, int mode = 0) const {
    const Fields f(prev, even, odd, false);
    const Geometry g = geom(w, 4, mode);
    const Output o = oracle::convert(Converter::IntlYUYVToYUYV, g, f.input(threshold));
    std::vector<uint8_t> c(static_cast<std::size_t>(w));
    if (mode == 0)
      for (int x = 0; x < w; ++x) c[x] = packed_c(o, g, 1, x);
    else  // line 3 of the 1:2 picture is the doubled merged odd line; pair 2m holds input pair m
      for (int x = 0; x < w; ++x) c[x] = packed_c(o, g, 3, 4 * (x / 2) + (x & 1));
    return c;
  }
};

TEST(OracleMotion, ThresholdBoundary) {
  // d = 13 at pixel 9: pixels 8, 9 and 10 all score 4 x 13 = 52.
  const OneChange f(32, 9, 141);
  const std::vector<uint8_t> at52 = f.merged_chroma(52), at51 = f.merged_chroma(51);
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(at52[x], x == 9 ? 141 : 128) << x;  // a score equal to the threshold keeps the byte
    EXPECT_EQ(at51[x], (x >= 8 && x <= 10) ? 121 : 128) << x;
  }
  // At the default threshold d = 12 (score 48) moves nothing, d = 13 moves.
  const std::vector<uint8_t> d12 = OneChange(32, 9, 140).merged_chroma(50);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(d12[x], x == 9 ? 140 : 128) << x;
  EXPECT_EQ(OneChange(32, 9, 141).merged_chroma(50)[9], 121);
  // Threshold 0: every byte whose three differences are not all equal moves.
  const std::vector<uint8_t> t0 = OneChange(32, 9, 129).merged_chroma(0);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(t0[x], (x >= 8 && x <= 10) ? 121 : 128) << x;
  // Threshold 765: d = 255 scores 1020 and moves; d = -127 scores 508 and stays.
  EXPECT_EQ(OneChange(32, 9, 255, 0).merged_chroma(765)[9], 121);
  EXPECT_EQ(OneChange(32, 9, 1).merged_chroma(765)[9], 1);
}

TEST(OracleMotion, LineEndsCountAsNoDifferenceAtEveryMode) {
  for (int mode : {0, -1}) {
    // First pixel: d(-1) = 0, so pixels 0 and 1 score 52.
    const std::vector<uint8_t> first = OneChange(32, 0, 141).merged_chroma(50, mode);
    EXPECT_EQ(first[0], 121) << mode;
    EXPECT_EQ(first[1], 121) << mode;
    EXPECT_EQ(first[2], 128) << mode;
    // Last pixel: d(width) = 0 whatever the next field line holds.
    OneChange last(32, 31, 141);
    last.odd.C(0, 1) = 0;  // first chroma byte of odd line 1: not a neighbour
    const std::vector<uint8_t> end = last.merged_chroma(50, mode);
    EXPECT_EQ(end[29], 128) << mode;
    EXPECT_EQ(end[30], 121) << mode;
    EXPECT_EQ(end[31], 121) << mode;
    // A change of the next line's first chroma byte alone moves nothing on
    // this line (as a right neighbour it would score 512 at the last pixel).
    OneChange next(32, 0, 128);
    next.odd.C(0, 1) = 0;
    for (uint8_t c : next.merged_chroma(50, mode)) EXPECT_EQ(c, 128) << mode;
  }
}

TEST(OracleMotion, GroupAndBlockBoundariesAreOrdinaryColumns) {
  // A change just left of pixels 4, 8, 16 (group and block starts of the two
  // paths) reaches across the boundary at full size and at 1:2 alike.
  for (int mode : {0, -1})
    for (int j : {3, 7, 15, 31}) {
      const std::vector<uint8_t> c = OneChange(64, j, 141).merged_chroma(50, mode);
      EXPECT_EQ(c[j + 1], 121) << "mode " << mode << " pixel " << j + 1;
      EXPECT_EQ(c[j - 1], 121) << "mode " << mode << " pixel " << j - 1;
    }
}

TEST(OracleMotion, LastLinePairIsWovenAsReadAndLumaNeverChanges) {
  std::mt19937 rng(7);
  const int w = 32;
  const Pixels prev = random_pixels(w, 3, rng), even = random_pixels(w, 3, rng), odd = random_pixels(w, 3, rng);
  const Fields f(prev, even, odd, false);
  const Geometry g = geom(w, 6);
  Fields other = f;
  for (std::size_t i = 2 * 2 * w; i < other.prev.size(); ++i) other.prev[i] ^= 0x5a;  // last prev line
  const Output a = oracle::convert(Converter::IntlYUYVToYUYV, g, f.input(0));
  const Output b = oracle::convert(Converter::IntlYUYVToYUYV, g, other.input(0));
  EXPECT_EQ(a.frame, b.frame);  // prev's last line is never read
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(packed_y(a, g, 5, x), odd.Y(x, 2));
    EXPECT_EQ(packed_c(a, g, 5, x), odd.C(x, 2));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(packed_y(a, g, 2 * i + 1, x), odd.Y(x, i));
  }
}

TEST(OracleMotion, FieldOddEqualToPrevIsThePlainWeave) {
  std::mt19937 rng(11);
  const Pixels even = random_pixels(48, 4, rng), odd = random_pixels(48, 4, rng);
  const Fields f(odd, even, odd, true);
  for (uint32_t t : {0u, 50u, 765u}) {
    const Geometry g = geom(48, 8, 0, 3, 1);
    const Output m = oracle::convert(Converter::IntlUYVYToUYVY, g, f.input(t));
    const Output n = oracle::convert(Converter::IntlUYVYToUYVY_no_motion, g, f.input(t));
    EXPECT_EQ(m.frame, n.frame);
  }
}

TEST(OracleMotion, MovingChromaIsAveragedTwiceInI420) {
  // The U of pixel pair 2 of odd line 0 moves (d = 100, score 400): the
  // I420 value is avg(E0, avg(E0, E1)), rounded up twice.
  Pixels prev(32, 2, 50, 128), even(32, 2, 60, 128), odd(32, 2, 70, 128);
  even.C(4, 0) = 10, even.C(4, 1) = 13;
  odd.C(4, 0) = 228;
  const Fields f(prev, even, odd, false);
  const Geometry g = geom(32, 4);
  const Output o = oracle::convert(Converter::IntlYUYVToI420, g, f.input());
  const std::size_t u = 32 * 4, v = u + 32;
  EXPECT_EQ(o.frame[u + 2], avg(10, avg(10, 13)));  // avg(10, 12) = 11
  EXPECT_EQ(o.frame[u + 3], 128);
  EXPECT_EQ(o.frame[v + 2], 128);  // its V neighbours moved too, onto even chroma 128
  // Y rows alternate the fields' luma.
  EXPECT_EQ(o.frame[0], 60);
  EXPECT_EQ(o.frame[32], 70);
}

// ---------------------------------------------------------------------------
// Letterbox lines

TEST(OracleLetterbox, PackedBandsEvenAndOdd) {
  std::mt19937 rng(3);
  struct Case {
    int in_h, out_w, out_h, top, bottom;
  };
  const Case cases[] = {
      {480, 720, 576, 48, 48},  // 720 x 480 to 720 x 576
      {480, 720, 483, 1, 2},    // odd counts
      {480, 720, 481, 0, 1},
  };
  for (const Case& c : cases) {
    const auto g = oracle::accept_sizes(720, c.in_h, c.out_w, c.out_h);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->top, c.top);
    EXPECT_EQ(g->bottom, c.bottom);
    const Pixels even = random_pixels(720, c.in_h / 2, rng), odd = random_pixels(720, c.in_h / 2, rng);
    for (bool uyvy : {false, true}) {
      const Fields f(odd, even, odd, uyvy);
      const Output o =
          oracle::convert(uyvy ? Converter::IntlUYVYToUYVY : Converter::IntlYUYVToYUYV, *g, f.input());
      ASSERT_TRUE(all_written(o));
      for (int k = 0; k < c.out_h; ++k) {
        const bool black = k < c.top || k >= c.out_h - c.bottom;
        const int p = k - c.top;
        for (int x : {0, 1, 359, 718, 719}) {
          const Pixels& src = (p % 2 == 0) ? even : odd;
          EXPECT_EQ(packed_y(o, *g, k, x, uyvy), black ? 16 : src.Y(x, p / 2)) << k;
          EXPECT_EQ(packed_c(o, *g, k, x, uyvy), black ? 128 : src.C(x, p / 2)) << k;
        }
      }
    }
  }
}

TEST(OracleLetterbox, ReducedPicturesWithOneBlackLineBelow) {
  std::mt19937 rng(5);
  const Pixels even = random_pixels(704, 240, rng);
  const Fields f(even, even, even, false);
  Input in;
  in.field_even = f.even.data();  // 2:1 and 4:1 read the even field alone
  for (auto [ow, oh, mode] : {std::tuple{352, 241, 1}, std::tuple{176, 121, 2}}) {
    const auto g = oracle::accept_sizes(704, 480, static_cast<uint32_t>(ow), static_cast<uint32_t>(oh));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->mode, mode);
    EXPECT_EQ(g->top, 0);
    EXPECT_EQ(g->bottom, 1);
    const Output o = oracle::convert(Converter::IntlYUYVToYUYV, *g, in);
    ASSERT_TRUE(all_written(o));
    for (int x = 0; x < ow; ++x) {
      EXPECT_EQ(packed_y(o, *g, oh - 1, x), 16);
      EXPECT_EQ(packed_c(o, *g, oh - 1, x), 128);
    }
    // The last picture line: even line 239 halved, or even line 238 quartered.
    const int line = mode == 1 ? 239 : 238;
    EXPECT_EQ(packed_y(o, *g, oh - 2, 0), avg(even.Y(0, line), even.Y(1, line)));
  }
}

TEST(OracleLetterbox, I420BandsEvenCounts) {
  std::mt19937 rng(9);
  const auto g = oracle::accept_sizes(480, 480, 480, 576);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->top, 48);
  const Pixels even = random_pixels(480, 240, rng), odd = random_pixels(480, 240, rng);
  const Fields f(odd, even, odd, false);
  const Output o = oracle::convert(Converter::IntlYUYVToI420_no_motion, *g, f.input());
  ASSERT_TRUE(all_written(o));
  const std::size_t u = 480 * 576, v = u + u / 4;
  for (int r : {0, 47, 528, 575}) EXPECT_EQ(o.frame[std::size_t(r) * 480 + 7], 16) << r;
  EXPECT_EQ(o.frame[48 * 480 + 7], even.y[7]);
  EXPECT_EQ(o.frame[49 * 480 + 7], odd.y[7]);
  for (int c : {0, 23, 264, 287}) {
    EXPECT_EQ(o.frame[u + std::size_t(c) * 240 + 3], 128) << c;
    EXPECT_EQ(o.frame[v + std::size_t(c) * 240 + 3], 128) << c;
  }
  EXPECT_EQ(o.frame[u + 24 * 240 + 3], avg(even.c[6], odd.c[6]));
  EXPECT_EQ(o.frame[v + 24 * 240 + 3], avg(even.c[7], odd.c[7]));
}

TEST(OracleLetterbox, I420OddCountsStayInsideThePlanes) {
  // 704 x 480 to 704 x 483: one black row above, two below; 241 chroma rows.
  const auto g = oracle::accept_sizes(704, 480, 704, 483);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->top, 1);
  ASSERT_EQ(g->bottom, 2);
  Pixels even(704, 240, 50, 60), odd(704, 240, 70, 80);
  const Fields f(odd, even, odd, true);
  const Output o = oracle::convert(Converter::IntlUYVYToI420, *g, f.input());
  const std::size_t u = 704 * 483, quarter = u / 4, v = u + quarter, cw = 352;
  for (std::size_t r = 0; r < 483; ++r)
    EXPECT_EQ(o.frame[r * 704], r == 0 || r >= 481 ? 16 : (r % 2 == 1 ? 50 : 70)) << r;
  // Chroma row top / 2 = 0 holds picture chroma row 0; row 240 is black.
  for (std::size_t c = 0; c < 241; ++c) {
    EXPECT_EQ(o.frame[u + c * cw], c < 240 ? avg(60, 80) : 128) << c;
    EXPECT_EQ(o.frame[v + c * cw + cw - 1], c < 240 ? avg(60, 80) : 128) << c;
  }
  // The bytes of each plane region past its 241 rows are not written.
  for (std::size_t i = 241 * cw; i < quarter; ++i) {
    EXPECT_EQ(o.written[u + i], 0) << i;
    EXPECT_EQ(o.written[v + i], 0) << i;
  }
  EXPECT_EQ(o.written.size(), u + 2 * quarter);
}

TEST(OracleLetterbox, Rgb24BandsAreZeroRowsInBottomUpOrder) {
  std::mt19937 rng(13);
  const Pixels even = random_pixels(720, 240, rng), odd = random_pixels(720, 240, rng);
  const Fields f(odd, even, odd, false);
  const auto g = oracle::accept_sizes(720, 480, 720, 481);  // no line above, one below
  ASSERT_TRUE(g);
  const Output o = oracle::convert(Converter::IntlYUYVToRGB24, *g, f.input());
  ASSERT_TRUE(all_written(o));
  const std::size_t row = 720 * 3;
  auto pixel = [&](std::size_t buffer_row, int x) { return &o.frame[buffer_row * row + 3 * x]; };
  const Pixels &e = even, &od = odd;
  for (int x : {0, 1, 719}) {
    const oracle::Bgr top = oracle::yuv_to_bgr(e.Y(x, 0), e.C(x & ~1, 0), e.C(x | 1, 0));
    EXPECT_EQ(pixel(480, x)[0], top.b);
    EXPECT_EQ(pixel(480, x)[1], top.g);
    EXPECT_EQ(pixel(480, x)[2], top.r);
    const oracle::Bgr last = oracle::yuv_to_bgr(od.Y(x, 239), od.C(x & ~1, 239), od.C(x | 1, 239));
    EXPECT_EQ(pixel(1, x)[0], last.b);
    EXPECT_EQ(pixel(1, x)[2], last.r);
  }
  for (std::size_t i = 0; i < row; ++i) EXPECT_EQ(o.frame[i], 0);
}

// ---------------------------------------------------------------------------
// Reductions and 1:2

TEST(OracleReduce, TwoToOneAndFourToOne) {
  Pixels even(64, 4, 0, 0);
  const uint8_t y8[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 64; ++x) {
      even.Y(x, r) = static_cast<uint8_t>(y8[x % 8] + r);
      even.C(x, r) = static_cast<uint8_t>(100 + 10 * (x / 2) % 120 + (x & 1) * 3);  // U 100, 110, ...; V 3 more
    }
  const Fields f(even, even, even, false);
  Input in;
  in.field_even = f.even.data();
  const Output o2 = oracle::convert(Converter::IntlYUYVToYUYV, geom(64, 8, 1), in);
  const Geometry g2 = geom(64, 8, 1);
  // Pixels 0..3: luma 10 20 30 40, U of pairs 0, 1 = 100, 110.
  EXPECT_EQ(packed_y(o2, g2, 0, 0), 15);
  EXPECT_EQ(packed_y(o2, g2, 0, 1), 35);
  EXPECT_EQ(packed_c(o2, g2, 0, 0), 105);
  EXPECT_EQ(packed_c(o2, g2, 0, 1), 108);
  EXPECT_EQ(packed_y(o2, g2, 3, 0), 18);  // line k from even line k
  const Geometry g4 = geom(64, 8, 2);
  const Output o4 = oracle::convert(Converter::IntlYUYVToYUYV, g4, in);
  EXPECT_EQ(packed_y(o4, g4, 0, 0), 15);  // avg(Y0, Y1)
  EXPECT_EQ(packed_y(o4, g4, 0, 1), 55);  // avg(Y4, Y5)
  EXPECT_EQ(packed_c(o4, g4, 0, 0), 110);  // avg(U of pairs 0 and 2)
  EXPECT_EQ(packed_y(o4, g4, 1, 0), 17);  // line 1 from even line 2
  // Pixels 8q+2, 8q+3, 8q+6, 8q+7 and the odd even-field lines do not contribute.
  Pixels changed = even;
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 64; ++x)
      if (r % 2 == 1 || x % 8 == 2 || x % 8 == 3 || x % 8 == 6 || x % 8 == 7) {
        changed.Y(x, r) ^= 0xff;
        changed.C(x, r) ^= 0xff;
      }
  const std::vector<uint8_t> packed = changed.packed(false);
  Input in2;
  in2.field_even = packed.data();
  EXPECT_EQ(oracle::convert(Converter::IntlYUYVToYUYV, g4, in2).frame, o4.frame);
}

TEST(OracleReduce, MotionAndNoMotionAgreeWhenDecimating) {
  std::mt19937 rng(17);
  const Pixels even = random_pixels(64, 8, rng);
  const std::vector<uint8_t> e = even.packed(true);
  Input in;
  in.field_even = e.data();
  for (int mode : {1, 2})
    for (auto [m, n] : {std::pair{Converter::IntlUYVYToRGB24, Converter::IntlUYVYToRGB24_no_motion},
                        std::pair{Converter::IntlUYVYToI420, Converter::IntlUYVYToI420_no_motion}}) {
      const Geometry g = geom(64, 16, mode, 2, 3);
      EXPECT_EQ(oracle::convert(m, g, in).frame, oracle::convert(n, g, in).frame) << mode;
    }
}

TEST(OracleUpsample, DoubledGroupAndRows) {
  // Line of 8 pixels per group: the first group's pixels 0..3 as in the
  // worked example, pixel 4 (next pair) luma 50 and chroma (120, 220).
  Pixels even(16, 2, 0, 0), odd(16, 2, 0, 0);
  const uint8_t y[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 200};
  const uint8_t c[16] = {100, 200, 110, 210, 120, 220, 130, 230, 140, 240, 150, 250, 160, 10, 170, 20};
  for (int r = 0; r < 2; ++r)
    for (int x = 0; x < 16; ++x) {
      even.Y(x, r) = static_cast<uint8_t>(y[x] + r);
      even.C(x, r) = c[x];
      odd.Y(x, r) = static_cast<uint8_t>(y[x] / 2 + r);
      odd.C(x, r) = static_cast<uint8_t>(c[x] / 2);
    }
  const Fields f(odd, even, odd, false);
  const Geometry g = geom(16, 4, -1);
  const Output o = oracle::convert(Converter::IntlYUYVToYUYV, g, f.input());
  ASSERT_EQ(o.result, 1);
  ASSERT_TRUE(all_written(o));
  const uint8_t want[16] = {10, 100, 15, 200, 20, 105, 25, 205, 30, 110, 35, 210, 40, 115, 45, 215};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(o.frame[64 + i], want[i]) << i;  // row 1 = D(E0)
  // Row 0 of line pair 0 equals row 1; row 2 averages already averaged bytes.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(o.frame[i], o.frame[64 + i]) << i;
  EXPECT_EQ(packed_y(o, g, 2, 3), avg(avg(20, 30), avg(10, 15)));
  // Past the last input pixel: luma reflected, chroma pair repeated.
  EXPECT_EQ(packed_y(o, g, 1, 31), avg(200, 150));
  EXPECT_EQ(packed_c(o, g, 1, 30), 170);
  EXPECT_EQ(packed_c(o, g, 1, 31), 20);
  // Everywhere else the true right neighbour, also across 4- and 8-pixel groups.
  EXPECT_EQ(packed_y(o, g, 1, 7), avg(40, 50));
  EXPECT_EQ(packed_y(o, g, 1, 15), avg(80, 90));
  EXPECT_EQ(packed_y(o, g, 1, 23), avg(120, 130));
  EXPECT_EQ(packed_c(o, g, 1, 14), avg(130, 140));
  // Row 4 (line pair 1) mixes D(E1) with the doubled odd line of pair 0.
  EXPECT_EQ(packed_y(o, g, 4, 0), avg(11, 5));
  EXPECT_EQ(packed_y(o, g, 4, 1), avg(avg(11, 21), avg(5, 10)));
  EXPECT_EQ(packed_y(o, g, 7, 0), 6);  // row 7 = doubled odd line 1, unmerged
}

TEST(OracleUpsample, EdgeRuleOnlyPastTheLastPixel) {
  std::mt19937 rng(19);
  const int w = 64, w2 = 2 * w;
  const Pixels even = random_pixels(w, 2, rng), odd = random_pixels(w, 2, rng);
  const Fields f(odd, even, odd, true);
  const Geometry g = geom(w, 4, -1);
  const Output o = oracle::convert(Converter::IntlUYVYToUYVY, g, f.input());
  const Pixels& e = even;
  EXPECT_EQ(packed_y(o, g, 1, w2 - 1, true), avg(e.Y(w - 1, 0), e.Y(w - 2, 0)));
  EXPECT_EQ(packed_y(o, g, 1, w2 - 9, true), avg(e.Y(w - 5, 0), e.Y(w - 4, 0)));
  EXPECT_EQ(packed_y(o, g, 1, w2 - 17, true), avg(e.Y(w - 9, 0), e.Y(w - 8, 0)));
  EXPECT_EQ(packed_c(o, g, 1, w2 - 2, true), e.C(w - 2, 0));  // last U repeated
  EXPECT_EQ(packed_c(o, g, 1, w2 - 1, true), e.C(w - 1, 0));
  EXPECT_EQ(packed_c(o, g, 1, w2 - 6, true), avg(e.C(w - 4, 0), e.C(w - 2, 0)));
}

TEST(OracleUpsample, I420ChromaRowsPairTheFourRows) {
  std::mt19937 rng(23);
  const Pixels prev = random_pixels(32, 2, rng), even = random_pixels(32, 2, rng), odd = random_pixels(32, 2, rng);
  const Fields f(prev, even, odd, false);
  const Geometry g = geom(32, 4, -1);
  const Output packed = oracle::convert(Converter::IntlYUYVToYUYV, g, f.input(30));
  const Output i420 = oracle::convert(Converter::IntlYUYVToI420, g, f.input(30));
  const int w = 64;
  const std::size_t u = std::size_t(w) * 8, v = u + u / 4;
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < w; ++x) ASSERT_EQ(i420.frame[std::size_t(r) * w + x], packed_y(packed, g, r, x));
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < w / 2; ++k) {
      ASSERT_EQ(i420.frame[u + c * 32 + k], avg(packed_c(packed, g, 2 * c, 2 * k), packed_c(packed, g, 2 * c + 1, 2 * k)));
      ASSERT_EQ(i420.frame[v + c * 32 + k],
                avg(packed_c(packed, g, 2 * c, 2 * k + 1), packed_c(packed, g, 2 * c + 1, 2 * k + 1)));
    }
}

TEST(OracleUpsample, BlackLinesAreNotDrawnAtOneToTwo) {
  std::mt19937 rng(29);
  const Pixels even = random_pixels(16, 2, rng), odd = random_pixels(16, 2, rng);
  const Fields f(odd, even, odd, false);
  const Geometry g = geom(16, 4, -1, 2, 1);  // only through a direct geometry
  const Output p = oracle::convert(Converter::IntlYUYVToYUYV, g, f.input());
  for (std::size_t i = 0; i < p.written.size(); ++i) EXPECT_EQ(p.written[i], i < 8 * 32 * 2 ? 1 : 0);
  const Output r = oracle::convert(Converter::IntlYUYVToRGB24, g, f.input());
  for (std::size_t i = 0; i < r.written.size(); ++i) EXPECT_EQ(r.written[i], i >= 3 * 32 * 3 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Progressive I420 and mirrors

TEST(OracleProgressive, I420AveragesChromaAndAgreesAcrossByteOrders) {
  Pixels p(16, 2, 0, 0);
  p.C(0, 0) = 10, p.C(0, 1) = 11;   // U pair 0: 11
  p.C(1, 0) = 0, p.C(1, 1) = 255;   // V pair 0: 128
  p.Y(0, 0) = 3, p.Y(15, 1) = 250;  // luma is copied, never clamped
  const Geometry g = geom(16, 2);
  std::vector<Output> outs;
  for (bool uyvy : {false, true}) {
    const std::vector<uint8_t> src = p.packed(uyvy);
    Input in;
    in.src = src.data();
    outs.push_back(oracle::convert(uyvy ? Converter::UYVYToI420 : Converter::YUYVToI420, g, in));
  }
  EXPECT_EQ(outs[0].frame, outs[1].frame);
  EXPECT_TRUE(all_written(outs[0]));
  EXPECT_EQ(outs[0].frame[0], 3);
  EXPECT_EQ(outs[0].frame[31], 250);
  EXPECT_EQ(outs[0].frame[32], 11);
  EXPECT_EQ(outs[0].frame[40], 128);
}

TEST(OracleProgressive, MirrorsGiveTheExactMirrorImageBlackLinesIncluded) {
  std::mt19937 rng(31);
  const Pixels p = random_pixels(32, 6, rng);
  const std::vector<uint8_t> src = p.packed(false);
  const Geometry g = geom(32, 6, 0, 1, 2);  // odd counts: 9 Y rows, 4 chroma rows
  Input in;
  in.src = src.data();
  const Output plain = oracle::convert(Converter::YUYVToI420, g, in);
  const std::size_t u = 32 * 9, q = u / 4;  // chroma regions of 72 bytes, 4 rows of 16
  std::size_t written = 0;
  for (uint8_t b : plain.written) written += b;
  EXPECT_EQ(written, u + 2 * 4 * 16);
  // Unmirrored: black Y row 0, picture rows 1..6, black 7, 8; chroma row
  // top / 2 = 0 holds picture chroma row 0, row 3 is black.
  EXPECT_EQ(plain.frame[0], 16);
  EXPECT_EQ(plain.frame[32 + 5], p.y[5]);
  EXPECT_EQ(plain.frame[32 * 8], 16);
  EXPECT_EQ(plain.frame[u], avg(p.c[0], p.c[32]));
  EXPECT_EQ(plain.frame[u + 3 * 16], 128);
  for (bool hm : {false, true})
    for (bool vm : {false, true}) {
      in.h_mirror = hm, in.v_mirror = vm;
      const Output m = oracle::convert(Converter::YUYVToI420, g, in);
      EXPECT_EQ(m.written, plain.written);
      for (int r = 0; r < 9; ++r)
        for (int x = 0; x < 32; ++x)
          ASSERT_EQ(m.frame[std::size_t(vm ? 8 - r : r) * 32 + (hm ? 31 - x : x)], plain.frame[std::size_t(r) * 32 + x]);
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 16; ++k) {
          const std::size_t to = std::size_t(vm ? 3 - c : c) * 16 + (hm ? 15 - k : k), from = std::size_t(c) * 16 + k;
          ASSERT_EQ(m.frame[u + to], plain.frame[u + from]);
          ASSERT_EQ(m.frame[u + q + to], plain.frame[u + q + from]);
        }
    }
}

TEST(OracleProgressive, Rgb24DrawsItsBlackLines) {
  std::mt19937 rng(37);
  const Pixels p = random_pixels(16, 4, rng);
  const std::vector<uint8_t> src = p.packed(true);
  Input in;
  in.src = src.data();
  const Geometry g = geom(16, 4, 0, 1, 2);
  const Output o = oracle::convert(Converter::UYVYToRGB24, g, in);
  ASSERT_TRUE(all_written(o));
  const std::size_t row = 48;
  for (std::size_t i = 0; i < 2 * row; ++i) EXPECT_EQ(o.frame[i], 0);  // bottom band: first rows
  for (std::size_t i = 6 * row; i < 7 * row; ++i) EXPECT_EQ(o.frame[i], 0);  // top band: last row
  const Pixels& s = p;
  const oracle::Bgr first = oracle::yuv_to_bgr(s.Y(1, 0), s.C(0, 0), s.C(1, 0));
  EXPECT_EQ(o.frame[5 * row + 3], first.b);  // source line 0 right below the top band
  EXPECT_EQ(o.frame[5 * row + 5], first.r);
}

TEST(OracleYuyvyyyy, LumaBytesAndChromaMapping) {
  // Two lines of 16 pixels: two units each.
  std::vector<uint8_t> src(2 * 24);
  for (int line = 0; line < 2; ++line)
    for (int k = 0; k < 2; ++k) {
      uint8_t* u = &src[line * 24 + 12 * k];
      const uint8_t base = static_cast<uint8_t>(10 + 20 * k + 50 * line);
      const uint8_t unit[12] = {base, uint8_t(200 + 4 * k + 2 * line), uint8_t(base + 1), uint8_t(210 + 4 * k + 2 * line),
                                uint8_t(base + 2), uint8_t(201 + 4 * k + 2 * line), uint8_t(base + 3),
                                uint8_t(211 + 4 * k + 2 * line), uint8_t(base + 4), uint8_t(base + 5), uint8_t(base + 6),
                                uint8_t(base + 7)};
      for (int i = 0; i < 12; ++i) u[i] = unit[i];
    }
  const Geometry g = geom(16, 2);
  Input in;
  in.src = src.data();
  const Output a = oracle::convert(Converter::YUYVYYYYToI420, g, in);
  const Output b = oracle::convert(Converter::UYVYYYYYToI420, g, in);
  EXPECT_EQ(a.frame, b.frame);  // one mapping, the same bytes
  ASSERT_TRUE(all_written(a));
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(a.frame[x], 10 + 20 * (x / 8) + x % 8) << x;
    EXPECT_EQ(a.frame[16 + x], 60 + 20 * (x / 8) + x % 8) << x;
  }
  // Unit k: U = a0 a2 b0 b2, V = a1 a3 b1 b3 (a = line 0, b = line 1).
  const uint8_t want_u[8] = {200, 201, 202, 203, 204, 205, 206, 207};
  const uint8_t want_v[8] = {210, 211, 212, 213, 214, 215, 216, 217};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.frame[32 + i], want_u[i]) << i;
    EXPECT_EQ(a.frame[40 + i], want_v[i]) << i;
  }
  in.h_mirror = true;
  const Output m = oracle::convert(Converter::YUYVYYYYToI420, g, in);
  EXPECT_EQ(m.frame[15], 10);
  EXPECT_EQ(m.frame[32 + 7], 200);
  EXPECT_EQ(m.frame[40], 217);
}

// ---------------------------------------------------------------------------
// Converters that convert nothing, byte orders, geometry

TEST(OracleResults, ConvertersThatConvertNothingWriteNothing) {
  const std::vector<uint8_t> buf(64 * 8 * 4, 77);
  Input in;
  in.src = in.prev_field = in.field_even = in.field_odd = buf.data();
  for (Converter c : oracle::kAllConverters)
    for (int mode : {-1, 0, 1, 2}) {
      const Geometry g = geom(64, 8, mode, mode == -1 ? 0 : 2, mode == -1 ? 0 : 1);
      const Output o = oracle::convert(c, g, in);
      const bool nothing = c == Converter::RGB24ToRGB32 || c == Converter::IntlUYVYToYUYV ||
                           c == Converter::IntlUYVYToYUYV_no_motion ||
                           (!oracle::is_interlaced(c) && mode != 0) ||
                           (mode == -1 && std::string(oracle::name(c)).find("_no_motion") != std::string::npos);
      EXPECT_EQ(o.result, nothing ? 0 : 1) << oracle::name(c) << " mode " << mode;
      EXPECT_EQ(none_written(o), nothing) << oracle::name(c) << " mode " << mode;
      EXPECT_EQ(o.frame.size(), oracle::destination_size(c, g));
    }
}

TEST(OracleByteOrder, UyvyGivesTheYuyvResultForSwappedBytes) {
  std::mt19937 rng(41);
  const Pixels prev = random_pixels(64, 5, rng), even = random_pixels(64, 5, rng);
  Pixels odd = prev;
  for (std::size_t i = 0; i < odd.c.size(); i += 3) odd.c[i] = static_cast<uint8_t>(rng());  // some motion
  const Fields fy(prev, even, odd, false), fu(prev, even, odd, true);
  const std::pair<Converter, Converter> same[] = {
      {Converter::IntlYUYVToI420, Converter::IntlUYVYToI420},
      {Converter::IntlYUYVToI420_no_motion, Converter::IntlUYVYToI420_no_motion},
      {Converter::IntlYUYVToRGB24, Converter::IntlUYVYToRGB24},
      {Converter::IntlYUYVToRGB24_no_motion, Converter::IntlUYVYToRGB24_no_motion},
  };
  const std::pair<Converter, Converter> swapped[] = {
      {Converter::IntlYUYVToYUYV, Converter::IntlUYVYToUYVY},
      {Converter::IntlYUYVToYUYV_no_motion, Converter::IntlUYVYToUYVY_no_motion},
  };
  for (int mode : {-1, 0, 1, 2}) {
    const Geometry g = geom(64, 10, mode, mode == -1 ? 0 : 1, mode == -1 ? 0 : 2);
    for (auto [y, u] : same)
      EXPECT_EQ(oracle::convert(y, g, fy.input(40)).frame, oracle::convert(u, g, fu.input(40)).frame)
          << oracle::name(y) << " mode " << mode;
    for (auto [y, u] : swapped) {
      const Output a = oracle::convert(y, g, fy.input(40)), b = oracle::convert(u, g, fu.input(40));
      ASSERT_EQ(a.frame.size(), b.frame.size());
      for (std::size_t i = 0; i < a.frame.size(); ++i) ASSERT_EQ(a.frame[i ^ 1], b.frame[i]) << oracle::name(y) << " " << i;
    }
  }
  const Pixels pic = random_pixels(32, 4, rng);
  const std::vector<uint8_t> sy = pic.packed(false), su = pic.packed(true);
  Input iy, iu;
  iy.src = sy.data(), iu.src = su.data();
  iy.h_mirror = iu.h_mirror = true;
  const Geometry g = geom(32, 4, 0, 2, 2);
  EXPECT_EQ(oracle::convert(Converter::YUYVToI420, g, iy).frame, oracle::convert(Converter::UYVYToI420, g, iu).frame);
  EXPECT_EQ(oracle::convert(Converter::YUYVToRGB24, g, iy).frame, oracle::convert(Converter::UYVYToRGB24, g, iu).frame);
}

TEST(OracleGeometry, AcceptedPairs) {
  struct Case {
    uint32_t iw, ih, ow, oh;
    bool ok;
    int mode, top, bottom;
  };
  const Case cases[] = {
      {320, 240, 320, 240, true, 0, 0, 0},     {320, 240, 160, 120, true, 1, 0, 0},
      {480, 480, 480, 480, true, 0, 0, 0},     {480, 480, 480, 576, true, 0, 48, 48},
      {480, 576, 480, 576, true, 0, 0, 0},     {480, 576, 480, 480, false, 0, 0, 0},
      {480, 480, 480, 500, false, 0, 0, 0},    {640, 480, 640, 480, true, 0, 0, 0},
      {640, 480, 320, 240, true, 1, 0, 0},     {640, 480, 160, 120, true, 2, 0, 0},
      {640, 480, 1280, 960, true, -1, 0, 0},   {640, 480, 640, 481, false, 0, 0, 0},
      {640, 480, 352, 240, false, 0, 0, 0},    {640, 480, 352, 288, false, 0, 0, 0},
      {704, 480, 704, 480, true, 0, 0, 0},     {704, 480, 352, 300, true, 1, 30, 30},
      {704, 480, 352, 241, true, 1, 0, 1},     {704, 480, 176, 121, true, 2, 0, 1},
      {704, 576, 176, 144, true, 2, 0, 0},     {704, 576, 176, 100, false, 0, 0, 0},
      {704, 576, 704, 1024, true, 0, 224, 224}, {704, 576, 704, 1025, false, 0, 0, 0},
      {704, 480, 352, 239, false, 0, 0, 0},    {720, 480, 720, 481, true, 0, 0, 1},
      {720, 480, 720, 482, true, 0, 1, 1},     {720, 576, 720, 576, true, 0, 0, 0},
      {720, 480, 360, 240, false, 0, 0, 0},    {1280, 1024, 1280, 1024, true, 0, 0, 0},
      {1280, 1024, 640, 512, false, 0, 0, 0},  {704, 720, 704, 720, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto g = oracle::accept_sizes(c.iw, c.ih, c.ow, c.oh);
    ASSERT_EQ(g.has_value(), c.ok) << c.iw << "x" << c.ih << " to " << c.ow << "x" << c.oh;
    if (!g) continue;
    EXPECT_EQ(g->mode, c.mode);
    EXPECT_EQ(g->top, c.top);
    EXPECT_EQ(g->bottom, c.bottom);
    EXPECT_EQ(g->out_width(), static_cast<int>(c.ow));
    EXPECT_EQ(g->out_height(), static_cast<int>(c.oh));
  }
}

TEST(OracleGeometry, RefusesWhatTheModelDoesNotCover) {
  const std::vector<uint8_t> buf(4096);
  Input in;
  in.src = in.prev_field = in.field_even = in.field_odd = buf.data();
  EXPECT_THROW(oracle::convert(Converter::YUYVToI420, geom(24, 4), in), std::invalid_argument);
  EXPECT_THROW(oracle::convert(Converter::YUYVToI420, geom(16, 3), in), std::invalid_argument);
  EXPECT_THROW(oracle::convert(Converter::YUYVToI420, geom(16, 4, 3), in), std::invalid_argument);
  EXPECT_THROW(oracle::convert(Converter::YUYVToI420, geom(16, 4, 0, -1), in), std::invalid_argument);
  in.threshold = 766;
  EXPECT_THROW(oracle::convert(Converter::IntlYUYVToYUYV, geom(16, 4), in), std::invalid_argument);
}

TEST(OracleCompare, FirstMismatchChecksWrittenAndUntouchedBytes) {
  Output o;
  o.frame = {1, 2, 0, 4};
  o.written = {1, 1, 0, 1};
  const uint8_t before[4] = {9, 9, 9, 9};
  const uint8_t good[4] = {1, 2, 9, 4}, bad_write[4] = {1, 3, 9, 4}, bad_guard[4] = {1, 2, 0, 4};
  EXPECT_EQ(oracle::first_mismatch(o, before, good), oracle::npos);
  EXPECT_EQ(oracle::first_mismatch(o, before, bad_write), 1u);
  EXPECT_EQ(oracle::first_mismatch(o, before, bad_guard), 2u);
}

}  // namespace
