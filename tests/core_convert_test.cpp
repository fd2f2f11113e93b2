// The exported converters' guard: alignment, processor and floating-point checks, the
// substitute frames, and the decimation mode that a Bayer converter's name implies.
#include <functional>
#include <string>

#include "core_support.h"

using namespace core_test;
using namespace orvelin;

namespace {

class Convert : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
  }
  ppl_context* c = nullptr;
};

using bayer_fn = uint8_t (*)(PPL_BAYER_ARGS);
using prog_fn = uint8_t (*)(PPL_PROG_ARGS);
using intl_fn = uint8_t (*)(PPL_INTL_ARGS);

// Expected substitute frame of a Bayer converter for a w x h mosaic.
struct bayer_case {
  const char* name;
  bayer_fn fn;
  int mode;      // 0, 1 (2:1), -1 (1:2)
  int kind;      // 0 planar (I420, and YUYV / UYVY laid out as I420), 3 RGB24, 4 RGB32
  int frame_bpp2;  // output frame size in half bytes per output pixel
};
const bayer_case bayer_cases[] = {
    {"BaylorToI420MMX", BaylorToI420MMX, 0, 0, 3},
    {"BaylorToI420MMX_deci_2_1", BaylorToI420MMX_deci_2_1, 1, 0, 3},
    {"BaylorToI420MMX_intp_1_2", BaylorToI420MMX_intp_1_2, -1, 0, 3},
    {"BaylorToYUYVMMX", BaylorToYUYVMMX, 0, 0, 4},
    {"BaylorToYUYVMMX_deci_2_1", BaylorToYUYVMMX_deci_2_1, 1, 0, 4},
    {"BaylorToYUYVMMX_intp_1_2", BaylorToYUYVMMX_intp_1_2, -1, 0, 4},
    {"BaylorToUYVYMMX", BaylorToUYVYMMX, 0, 0, 4},
    {"BaylorToUYVYMMX_deci_2_1", BaylorToUYVYMMX_deci_2_1, 1, 0, 4},
    {"BaylorToUYVYMMX_intp_1_2", BaylorToUYVYMMX_intp_1_2, -1, 0, 4},
    {"BaylorToRGB24MMX", BaylorToRGB24MMX, 0, 3, 6},
    {"BaylorToRGB24MMX_deci_2_1", BaylorToRGB24MMX_deci_2_1, 1, 3, 6},
    {"BaylorToRGB24MMX_intp_1_2", BaylorToRGB24MMX_intp_1_2, -1, 3, 6},
    {"BaylorToRGB32MMX", BaylorToRGB32MMX, 0, 4, 8},
    {"BaylorToRGB32MMX_deci_2_1", BaylorToRGB32MMX_deci_2_1, 1, 4, 8},
    {"BaylorToRGB32MMX_intp_1_2", BaylorToRGB32MMX_intp_1_2, -1, 4, 8},
};

void expect_bayer_substitute(ppl_context* c, const bayer_case& k, uint8_t* src_at, guarded& src,
                             size_t src_offset) {
  const uint32_t w = 16, h = 8, n = k.mode > 0 ? w * h / 4 : k.mode < 0 ? 4 * w * h : w * h;
  const size_t frame = size_t{n} * k.frame_bpp2 / 2;
  guarded dst(frame);
  const uint32_t frames = ppl_n_frame(c);
  EXPECT_EQ(k.fn(c, src_at, dst.data(), w, h), 0) << k.name;
  EXPECT_TRUE(dst.guards_intact()) << k.name;
  EXPECT_TRUE(src.guards_intact()) << k.name;
  EXPECT_EQ(ppl_n_frame(c), frames) << "a substitute frame is not counted";
  if (k.kind != 0) {
    EXPECT_TRUE(dst.all(0xff, 0, frame)) << k.name;
    return;
  }
  const uint32_t copied = n < w * h ? n : w * h;
  for (uint32_t i = 0; i < copied; ++i)
    ASSERT_EQ(dst[i], src[src_offset + i]) << k.name << " byte " << i;
  EXPECT_TRUE(dst.all(0x80, n, n + n / 2)) << k.name;
  EXPECT_TRUE(dst.all(0x33, n + n / 2, frame)) << k.name << ": the rest is not written";
}

TEST_F(Convert, BayerSubstituteFramesWhenMisaligned) {
  guarded src(16 * 8 + 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
  for (const bayer_case& k : bayer_cases) expect_bayer_substitute(c, k, src.data() + 4, src, 4);
}

TEST_F(Convert, BayerSubstituteFramesWithoutIntegerSse) {
  cpu_mmx_only().install();
  guarded src(16 * 8);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  for (const bayer_case& k : bayer_cases) expect_bayer_substitute(c, k, src.data(), src, 0);
}

TEST_F(Convert, BayerSubstituteFramesWhenTheSaveFails) {
  guarded src(16 * 8);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(255 - i);
  test_hooks::fp_fail_all_saves(true);
  for (const bayer_case& k : bayer_cases) expect_bayer_substitute(c, k, src.data(), src, 0);
}

TEST_F(Convert, BayerConverterSetsItsMode) {
  guarded src(640 * 480), dst(1280 * 960 * 4);
  ppl_set_decimation(c, 2, 5, 6);
  BaylorToI420MMX_deci_2_1(c, src.data(), dst.data(), 640, 480);
  EXPECT_EQ(ppl_decimation(c), 1);
  EXPECT_EQ(ppl_decimation_top_black_lines(c), 0);
  EXPECT_EQ(ppl_decimation_bottom_black_lines(c), 0);
  BaylorToRGB24MMX_intp_1_2(c, src.data(), dst.data(), 640, 480);
  EXPECT_EQ(ppl_decimation(c), -1);
  ppl_set_decimation(c, 2, 5, 6);
  test_hooks::fp_fail_all_saves(true);
  BaylorToI420MMX(c, src.data(), dst.data(), 640, 480);
  EXPECT_EQ(ppl_decimation(c), 2) << "a substitute frame leaves the geometry";
  EXPECT_TRUE(dst.guards_intact());
}

TEST_F(Convert, BayerConverterRefusesToConvertAtAnotherMode) {
  // The converter's own save succeeds, the one of its mode change fails: converting at
  // the old mode would overrun a buffer sized for this one.
  guarded src(64 * 16), dst(64 * 16 * 3 / 2 / 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(ppl_new_frame_size(c, 64, 16), 1);
  test_hooks::fp_fail_save_at(2);
  const uint32_t frames = ppl_n_frame(c);
  EXPECT_EQ(BaylorToI420MMX_deci_2_1(c, src.data(), dst.data(), 64, 16), 0);
  EXPECT_EQ(ppl_decimation(c), 0);
  EXPECT_EQ(ppl_n_frame(c), frames);
  for (int i = 0; i < 64 * 16 / 4; ++i) ASSERT_EQ(dst[i], src[i]);
  EXPECT_TRUE(dst.guards_intact());
}

TEST_F(Convert, ProgressiveSubstituteFrames) {
  struct row {
    const char* name;
    prog_fn fn;
    int kind;            // 0 planar, 3 RGB24, 4 RGB32
    uint32_t src_bytes;  // for a 16 x 8 input
  };
  const row rows[] = {
      {"YUYVToI420MMX", YUYVToI420MMX, 0, 256},
      {"UYVYToI420MMX", UYVYToI420MMX, 0, 256},
      {"YUYVToRGB24MMX", YUYVToRGB24MMX, 3, 256},
      {"UYVYToRGB24MMX", UYVYToRGB24MMX, 3, 256},
      {"YUYVYYYYToI420MMX", YUYVYYYYToI420MMX, 0, 192},
      {"UYVYYYYYToI420MMX", UYVYYYYYToI420MMX, 0, 192},
      {"RGB24ToRGB32MMX", RGB24ToRGB32MMX, 4, 384},
  };
  for (const row& r : rows)
    for (uint32_t oh : {8u, 20u}) {  // the second output is larger than its source
      guarded src(r.src_bytes, 4);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 3);
      const uint32_t n = 16 * oh;
      const size_t frame = r.kind == 0 ? n * 3 / 2 : size_t{n} * r.kind;
      guarded dst(frame);
      EXPECT_EQ(r.fn(c, src.data(), dst.data(), 16, 8, 16, oh), 0) << r.name;
      EXPECT_TRUE(dst.guards_intact()) << r.name;
      if (r.kind != 0) {
        EXPECT_TRUE(dst.all(0xff, 0, frame)) << r.name;
        continue;
      }
      const uint32_t copied = n < r.src_bytes ? n : r.src_bytes;
      for (uint32_t i = 0; i < copied; ++i) ASSERT_EQ(dst[i], src[i]) << r.name;
      EXPECT_TRUE(dst.all(0x80, copied, frame)) << r.name;
    }
}

TEST_F(Convert, InterlacedSubstituteFrames) {
  struct row {
    const char* name;
    intl_fn fn;
    int kind;  // 0 the two fields, 1 I420, 3 RGB24
  };
  const row rows[] = {
      {"IntlYUYVToYUYVMMX", IntlYUYVToYUYVMMX, 0},
      {"IntlYUYVToYUYVMMX_no_motion", IntlYUYVToYUYVMMX_no_motion, 0},
      {"IntlUYVYToUYVYMMX", IntlUYVYToUYVYMMX, 0},
      {"IntlUYVYToUYVYMMX_no_motion", IntlUYVYToUYVYMMX_no_motion, 0},
      {"IntlUYVYToYUYVMMX", IntlUYVYToYUYVMMX, 0},
      {"IntlUYVYToYUYVMMX_no_motion", IntlUYVYToYUYVMMX_no_motion, 0},
      {"IntlYUYVToI420MMX", IntlYUYVToI420MMX, 1},
      {"IntlYUYVToI420MMX_no_motion", IntlYUYVToI420MMX_no_motion, 1},
      {"IntlUYVYToI420MMX", IntlUYVYToI420MMX, 1},
      {"IntlUYVYToI420MMX_no_motion", IntlUYVYToI420MMX_no_motion, 1},
      {"IntlYUYVToRGB24MMX", IntlYUYVToRGB24MMX, 3},
      {"IntlYUYVToRGB24MMX_no_motion", IntlYUYVToRGB24MMX_no_motion, 3},
      {"IntlUYVYToRGB24MMX", IntlUYVYToRGB24MMX, 3},
      {"IntlUYVYToRGB24MMX_no_motion", IntlUYVYToRGB24MMX_no_motion, 3},
  };
  for (const row& r : rows) {
    guarded prev(128), even(128), odd(128, 4);
    for (int i = 0; i < 128; ++i) even[i] = static_cast<uint8_t>(i), odd[i] = static_cast<uint8_t>(200 - i);
    const uint32_t n = 16 * 8;
    const size_t frame = r.kind == 0 ? 2 * n : r.kind == 1 ? n * 3 / 2 : 3 * n;
    guarded dst(frame);
    EXPECT_EQ(r.fn(c, prev.data(), even.data(), odd.data(), dst.data(), 16, 8, 16, 8), 0) << r.name;
    EXPECT_TRUE(dst.guards_intact()) << r.name;
    EXPECT_TRUE(odd.guards_intact()) << r.name;
    for (uint32_t i = 0; i < n && r.kind != 3; ++i) ASSERT_EQ(dst[i], even[i]) << r.name;
    if (r.kind == 0) {
      for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(dst[n + i], odd[i]) << r.name;
    } else if (r.kind == 1) {
      EXPECT_TRUE(dst.all(0x80, n, frame)) << r.name;
    } else {
      EXPECT_TRUE(dst.all(0xff, 0, frame)) << r.name;
    }
  }
}

TEST_F(Convert, ConvertersBracketTheirWork) {
  ppl_drivers.blrtoi420.p3 = [](ppl_context*, uint8_t*, uint8_t*, uint8_t*) -> uint8_t {
    return static_cast<uint8_t>(test_hooks::fp_read_counts().depth);
  };
  ppl_drivers.blrtoi420.sse2 = ppl_drivers.blrtoi420.p3;
  guarded src(640 * 480), dst(640 * 480 * 2);
  EXPECT_EQ(BaylorToI420MMX(c, src.data(), dst.data(), 640, 480), 1) << "one bracket open";
  EXPECT_EQ(test_hooks::fp_read_counts().depth, 0u);
  EXPECT_EQ(test_hooks::fp_read_counts().saves, test_hooks::fp_read_counts().restores);
}

}  // namespace
