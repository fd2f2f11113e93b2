// Vector constants, the choice of path, the arguments the drivers receive, statistics
// clearing and post-processing, and the placeholder drivers.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core_support.h"
#include "simd/simd.h"

using namespace core_test;
using namespace orvelin;

namespace {

// Installs recording drivers in ppl_drivers, runs frames through the dispatchers, and checks which
// path was taken, which pointers reached the driver and what happened to the statistics
// afterwards. The drivers are plain functions with no fixture pointer, so they report through the
// static record, which SetUp clears along with taking a new context. Both paths share one template
// body, and the bool argument says which counter a call raises. The counters accumulate within a
// test, so an expected count includes the calls made earlier in it.
class Dispatch : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
    calls = {};
  }
  ppl_context* c = nullptr;

 public:
  // The counters add up over a test, while the pointers and depth describe the latest driver call
  // only.
  struct record {
    int p3 = 0, sse2 = 0;
    const uint8_t* src[3] = {};
    uint8_t* dst = nullptr;
    uint8_t* u = nullptr;
    uint32_t depth = 0;
  };
  static record calls;
  template <bool Sse2>
  static void note(const uint8_t* a, const uint8_t* b, const uint8_t* cc, uint8_t* d, uint8_t* u) {
    (Sse2 ? calls.sse2 : calls.p3)++;
    calls.src[0] = a, calls.src[1] = b, calls.src[2] = cc, calls.dst = d, calls.u = u;
    // Sampled while the driver is running, so a save bracket held open by the caller would show
    // here as a depth above 0.
    calls.depth = test_hooks::fp_read_counts().depth;
  }
  // Besides recording the call, leaves known raw sums in the context, so a test can work out by
  // hand what post-processing makes of them.
  template <bool Sse2>
  static uint8_t bayer_i420(ppl_context* ctx, uint8_t* s, uint8_t* y, uint8_t* u) {
    note<Sse2>(s, nullptr, nullptr, y, u);
    // Raw sums as a driver leaves them.
    ctx->stats.win_rgb[0][0] = 160000;
    // 160000 over 1600 samples is a mean of 100, which the sub-window getter reports times 256 as
    // 25600.
    ctx->stats.win_cells[0] = 1600;
    ctx->stats.whole_frame_rgb[1] = 1000;
    ctx->stats.stats_scale = 1024;
    // The driver counts the frame itself here.
    ++ctx->frame_count;
    return 1;
  }
  template <bool Sse2>
  static uint8_t prog_i420(ppl_context*, const uint8_t* s, uint8_t* y, uint8_t* u) {
    note<Sse2>(s, nullptr, nullptr, y, u);
    return 1;
  }
  // The three field pointers go to src[0], src[1] and src[2] in argument order. There is no
  // separate chroma plane, so u is recorded as null.
  template <bool Sse2>
  static uint8_t intl(ppl_context*, const uint8_t* p, const uint8_t* e, const uint8_t* o, uint8_t* d) {
    note<Sse2>(p, e, o, d, nullptr);
    return 1;
  }
  // Accepts any frame, which leaves the choice of path to the dispatcher's own conditions.
  static bool always(const ppl_context*, const frame_ptrs&) { return true; }
};
Dispatch::record Dispatch::calls;

// The sets are constant-initialised: their values are there before any frame.
TEST(Constants, HoldTheirValuesOnBothPaths) {
  // Read as 16-bit words the constant alternates -25 and -52, so even words hold the first factor
  // and odd words the second.
  const int16_t* w = reinterpret_cast<const int16_t*>(sse2_constants.k_rgb_from_yuv_u_gneg25_v_gneg52);
  EXPECT_EQ(w[0], -25);
  EXPECT_EQ(w[1], -52);
  EXPECT_EQ(w[7], -52);
  // The two sets hold different masks under one name: the checked edge lies between bytes 8 and 9
  // in the 16-byte set, and between bytes 6 and 7 in the 8-byte set.
  EXPECT_EQ(sse2_constants.k_bgr24_interleave_mask[9], 0xff);
  EXPECT_EQ(sse2_constants.k_bgr24_interleave_mask[8], 0);
  EXPECT_EQ(p3_constants.k_bgr24_interleave_mask[6], 0xff);
  EXPECT_EQ(p3_constants.k_bgr24_interleave_mask[7], 0);
  const uint32_t* lane = reinterpret_cast<const uint32_t*>(sse2_constants.k_lane0_lane3_mask);
  EXPECT_EQ(lane[0], 0xffffffffu);
  EXPECT_EQ(lane[1], 0u);
  EXPECT_EQ(lane[3], 0xffffffffu);
  // The 16-byte constant must be the 8-byte one repeated, otherwise the two paths would scale luma
  // differently.
  EXPECT_EQ(std::memcmp(p3_constants.k_y_scale74, sse2_constants.k_y_scale74, 8), 0);
  EXPECT_EQ(std::memcmp(p3_constants.k_y_scale74, sse2_constants.k_y_scale74 + 8, 8), 0);
}

// The clamps use no compare: a saturating add pushes high values against the type's limit, and a
// saturating subtract then does the same at the low end.
TEST_F(Dispatch, ClampsThroughTheConstants) {
  using simd::v64;
  auto luma = [](uint8_t y) {
    v64 v = simd::set1_u8<v64>(y);
    // With 36 added and 20 taken away, 0 becomes 36 and then 16, while 219 and 255 both reach 255
    // and then 235.
    v = simd::adds_u8(v, simd::load<v64>(p3_constants.k_y_clamp_add36));
    v = simd::subs_u8(v, simd::load<v64>(p3_constants.k_y_clamp_sub20));
    uint8_t out[8];
    simd::store(out, v);
    return out[3];
  };
  auto chroma = [](int8_t x) {
    v64 v = simd::set1_u8<v64>(static_cast<uint8_t>(x));
    v = simd::adds_i8(v, simd::load<v64>(p3_constants.k_chroma_clamp_add15));
    v = simd::subs_i8(v, simd::load<v64>(p3_constants.k_chroma_clamp_sub31));
    // This add must wrap, not saturate, as it moves the signed result to unsigned. For -128 the
    // steps give -113, then -128 by saturation, then 16; for 127 they give 127, 96 and 240.
    v = simd::add8(v, simd::load<v64>(p3_constants.k_chroma_clamp_add144));
    uint8_t out[8];
    simd::store(out, v);
    return out[5];
  };
  EXPECT_EQ(luma(0), 16);
  EXPECT_EQ(luma(219), 235);
  EXPECT_EQ(luma(255), 235);
  EXPECT_EQ(chroma(-128), 16);
  EXPECT_EQ(chroma(-112), 16);
  EXPECT_EQ(chroma(0), 128);
  EXPECT_EQ(chroma(111), 239);
  EXPECT_EQ(chroma(112), 240);
  EXPECT_EQ(chroma(127), 240);
  // The 64-bit vectors share registers with the x87 unit, so the state has to be emptied before
  // later floating-point code runs.
  _mm_empty();
}

// Changes one condition at a time, so each step shows that this condition alone moves the frame to
// the other path.
TEST_F(Dispatch, BayerPathChoiceAndPlanes) {
  ppl_drivers.blrtoi420 = {bayer_i420<false>, bayer_i420<true>, always};
  guarded src(320 * 240), dst(320 * 240 * 2);
  EXPECT_EQ(ppl_process_blrtoi420(c, src.data(), dst.data(), 320, 240), 1);
  EXPECT_EQ(calls.sse2, 1) << "first frame sets the size and converts";
  EXPECT_EQ(c->in_width, 320);
  // The chroma pointer is derived from the output size: it starts right after the 320 x 240 luma
  // bytes.
  EXPECT_EQ(calls.u, dst.data() + 320 * 240);
  EXPECT_EQ(calls.depth, 0u) << "the dispatcher opens no bracket";

  guarded odd_dst(320 * 240 * 2, 8);
  EXPECT_EQ(ppl_process_blrtoi420(c, src.data(), odd_dst.data(), 320, 240), 1);
  EXPECT_EQ(calls.p3, 1) << "a destination at 8 modulo 16 runs the 8-pixel path";

  // The switch wins even though the buffers are aligned and the driver accepts the frame.
  ppl_set_P3_only(c, 1);
  ppl_process_blrtoi420(c, src.data(), dst.data(), 320, 240);
  EXPECT_EQ(calls.p3, 2);
  ppl_set_P3_only(c, 0);

  ppl_drivers.blrtoi420.sse2_eligible = [](const ppl_context*, const frame_ptrs&) { return false; };
  ppl_process_blrtoi420(c, src.data(), dst.data(), 320, 240);
  EXPECT_EQ(calls.p3, 3) << "the driver's eligibility test is asked";

  ppl_drivers.blrtoi420.sse2_eligible = always;
  ppl_set_decimation(c, 1, 0, 0);
  ppl_process_blrtoi420(c, src.data(), dst.data(), 320, 240);
  // At 2:1 the luma plane is 160 x 120, so chroma starts 19200 bytes in instead of 76800.
  EXPECT_EQ(calls.u, dst.data() + 160 * 120);

  // Installed after the context was made and after frames have run, so the processor check must
  // take effect on the next call.
  cpu_without_sse2().install();
  ppl_process_blrtoi420(c, src.data(), dst.data(), 320, 240);
  EXPECT_EQ(calls.p3, 4);
  EXPECT_EQ(calls.sse2, 2);
}

TEST_F(Dispatch, BaseEligibility) {
  ASSERT_EQ(ppl_new_frame_size(c, 120, 16), 1);
  alignas(16) uint8_t buf[64];
  // The buffer is 16-byte aligned, which leaves the frame width as the only reason for a refusal
  // below.
  frame_ptrs p{{buf, nullptr, nullptr}, 1, buf};
  EXPECT_FALSE(sse2_base_eligible(c, p)) << "no 16-pixel grid below 128";
  ASSERT_EQ(ppl_new_frame_size(c, 136, 16), 1);
  EXPECT_FALSE(sse2_base_eligible(c, p)) << "a last block of 8 pixels";
  // 144 is nine whole 16-pixel blocks. The height of 18 is no multiple of 16 and does not matter
  // here.
  ASSERT_EQ(ppl_new_frame_size(c, 144, 18), 1);
  EXPECT_TRUE(sse2_base_eligible(c, p));
}

TEST_F(Dispatch, RefusedSizeConvertsNothingAndKeepsStatistics) {
  ppl_drivers.blrtoi420 = {bayer_i420<false>, bayer_i420<true>, always};
  // Sized for the larger, refused frame, so the buffers themselves give no reason to refuse it.
  guarded src(1282 * 960), dst(1282 * 960 * 2);
  ASSERT_EQ(ppl_process_blrtoi420(c, src.data(), dst.data(), 640, 480), 1);
  // Taken after a good frame; clearing the statistics before the size check would turn this into
  // 0.
  const uint32_t r = ppl_rgb_means_sub_windows(c)[0];
  EXPECT_EQ(ppl_process_blrtoi420(c, src.data(), dst.data(), 1282, 960), 0);
  EXPECT_EQ(calls.sse2 + calls.p3, 1);
  EXPECT_EQ(c->in_width, 640);
  EXPECT_EQ(ppl_rgb_means_sub_windows(c)[0], r);
}

// Every converter, through the exported guard and the dispatcher alike, on one call shape.
using any_converter = uint8_t (*)(ppl_context*, uint8_t* src, uint8_t* dst, uint32_t w, uint32_t h);
template <uint8_t (*F)(PPL_PROG_ARGS)>
uint8_t prog_as(ppl_context* c, uint8_t* s, uint8_t* d, uint32_t w, uint32_t h) {
  // Passes the input size as the output size too, so no scaling or black lines are asked for.
  return F(c, s, d, w, h, w, h);
}
template <uint8_t (*F)(PPL_INTL_ARGS)>
uint8_t intl_as(ppl_context* c, uint8_t* s, uint8_t* d, uint32_t w, uint32_t h) {
  // One buffer serves as all three fields, which is enough for a call that must refuse before
  // reading.
  return F(c, s, s, s, d, w, h, w, h);
}
// A failure is traced by its index in this table, counted from 0.
const any_converter every_converter[] = {
    BaylorToI420MMX, BaylorToI420MMX_deci_2_1, BaylorToI420MMX_intp_1_2,
    BaylorToYUYVMMX, BaylorToYUYVMMX_deci_2_1, BaylorToYUYVMMX_intp_1_2,
    BaylorToUYVYMMX, BaylorToUYVYMMX_deci_2_1, BaylorToUYVYMMX_intp_1_2,
    BaylorToRGB24MMX, BaylorToRGB24MMX_deci_2_1, BaylorToRGB24MMX_intp_1_2,
    BaylorToRGB32MMX, BaylorToRGB32MMX_deci_2_1, BaylorToRGB32MMX_intp_1_2,
    ppl_process_blrtoi420, ppl_process_blrtoyuyv, ppl_process_blrtouyvy,
    ppl_process_blrtorgb24, ppl_process_blrtorgb32,
    prog_as<YUYVToI420MMX>, prog_as<UYVYToI420MMX>, prog_as<YUYVToRGB24MMX>,
    prog_as<UYVYToRGB24MMX>, prog_as<YUYVYYYYToI420MMX>, prog_as<UYVYYYYYToI420MMX>,
    prog_as<RGB24ToRGB32MMX>, prog_as<ppl_process_yuyvtoi420>, prog_as<ppl_process_rgb24torgb32>,
    intl_as<IntlYUYVToYUYVMMX>, intl_as<IntlYUYVToYUYVMMX_no_motion>, intl_as<IntlUYVYToUYVYMMX>,
    intl_as<IntlUYVYToUYVYMMX_no_motion>, intl_as<IntlUYVYToYUYVMMX>,
    intl_as<IntlUYVYToYUYVMMX_no_motion>, intl_as<IntlYUYVToI420MMX>,
    intl_as<IntlYUYVToI420MMX_no_motion>, intl_as<IntlUYVYToI420MMX>,
    intl_as<IntlUYVYToI420MMX_no_motion>, intl_as<IntlYUYVToRGB24MMX>,
    intl_as<IntlYUYVToRGB24MMX_no_motion>, intl_as<IntlUYVYToRGB24MMX>,
    intl_as<IntlUYVYToRGB24MMX_no_motion>, intl_as<ppl_process_intlyuyvtoi420>,
};

// A context that never had a size stores 0 x 0: a 0 x 0 frame equals it but is still a
// size the geometry refuses, so no converter may run its frame code on it.
TEST_F(Dispatch, NeverSizedContextRefusesAZeroFrameOnEveryConverter) {
  for (uint32_t quality : {0u, 3u}) {
    for (size_t i = 0; i < std::size(every_converter); ++i) {
      SCOPED_TRACE("converter " + std::to_string(i) + " quality " + std::to_string(quality));
      ppl_free(c);
      // Freeing alone is not enough, because a reclaimed slot keeps its frame size; the module
      // entry zeroes the pool and brings back the 0 x 0 state.
      driver_entry(nullptr, nullptr);
      c = ppl_init();
      ASSERT_EQ(ppl_set_quality(c, quality), 1);
      guarded src(64), dst(64);
      EXPECT_EQ(every_converter[i](c, src.data(), dst.data(), 0, 0), 0);
      // A refused frame must not be counted either.
      EXPECT_EQ(ppl_n_frame(c), 0u);
      EXPECT_TRUE(src.all(0x33, 0, 64) && src.guards_intact());
      EXPECT_TRUE(dst.all(0x33, 0, 64) && dst.guards_intact());
    }
  }
}

TEST_F(Dispatch, UnchangedSizeTouchesNoGeometry) {
  ppl_drivers.blrtoi420 = {bayer_i420<false>, bayer_i420<true>, always};
  guarded src(640 * 480), dst(640 * 480 * 2);
  ppl_process_blrtoi420(c, src.data(), dst.data(), 640, 480);
  // The first frame had to build the geometry, which opens a save bracket. Counting restarts here,
  // so a save seen below can only come from the repeated size.
  test_hooks::fp_reset_counts();
  ppl_process_blrtoi420(c, src.data(), dst.data(), 640, 480);
  EXPECT_EQ(test_hooks::fp_read_counts().saves, 0u);
}

TEST_F(Dispatch, StatisticsAreClearedAndPostProcessed) {
  ppl_drivers.blrtoi420 = {bayer_i420<false>, bayer_i420<true>, always};
  guarded src(640 * 480), dst(640 * 480 * 2);
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  // Planted leftovers that the recording driver never writes, so they can read 0 afterwards only
  // if the dispatcher cleared them.
  c->stats.r_histogram[7] = 9;
  c->stats.qual_rgb[2] = 5;
  c->stats.n_qae_2x2 = 3;
  ppl_set_P3_only(c, 1);
  ASSERT_EQ(ppl_process_blrtoi420(c, src.data(), dst.data(), 640, 480), 1);
  EXPECT_EQ(ppl_r_histogram(c)[7], 0u);
  EXPECT_EQ(ppl_qual_rgb_means_whole_frame(c)[2], 0u);
  EXPECT_EQ(ppl_n_qAE_2x2_whole_frame(c), 0u);
  EXPECT_EQ(ppl_rgb_means_sub_windows(c)[0], 25600u) << "160000 over 1600 cells";
  // 341 / 16384 is just under 1/48, the share of one window in a grid of 8 by 6. The other windows
  // are empty, so the result is 532.
  EXPECT_EQ(ppl_rgb_means_all_sub_windows(c)[0], (25600u * 341) >> 14);
  // G: the driver's 1000 plus nothing from the windows, over the G samples.
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[1], (1000u * 256 + 76800) / 153600);
  // The driver leaves no whole-frame R, so the value comes from the window sum, taken four times
  // as 640000, over the 76800 R samples.
  EXPECT_EQ(ppl_rgb_means_whole_frame(c)[0], (640000ull * 256 + 38400) / 76800);
}

TEST_F(Dispatch, ProgressiveAndInterlacedSizesAndPointers) {
  ppl_drivers.yuyvtoi420 = {prog_i420<false>, prog_i420<true>, always};
  ppl_drivers.intlyuyvtoyuyv = {intl<false>, intl<true>, always};
  guarded src(704 * 576 * 2), dst(704 * 576 * 2);
  // 704 x 480 at 2:1 is 352 x 240; the 60 lines left over are split into 30 above and 30 below.
  EXPECT_EQ(ppl_process_yuyvtoi420(c, src.data(), dst.data(), 704, 480, 352, 300), 1);
  EXPECT_EQ(ppl_decimation(c), 1);
  EXPECT_EQ(ppl_decimation_top_black_lines(c), 30);
  // The luma plane includes the black lines, so chroma follows 300 lines, not 240.
  EXPECT_EQ(calls.u, dst.data() + 352 * 300);
  // No mode turns a width of 704 into 640, so the pair is refused and the driver is not reached.
  EXPECT_EQ(ppl_process_yuyvtoi420(c, src.data(), dst.data(), 704, 480, 640, 300), 0);
  EXPECT_EQ(calls.sse2, 1);

  // A field holds half the lines at two bytes per pixel, hence 704 x 576 bytes. The last one is
  // placed 8 bytes off a 16-byte boundary.
  guarded f0(704 * 576), f1(704 * 576), f2(704 * 576, 8);
  EXPECT_EQ(ppl_process_intlyuyvtoyuyv(c, f0.data(), f1.data(), f0.data(), dst.data(), 704, 576, 704, 576), 1);
  EXPECT_EQ(calls.sse2, 2);
  EXPECT_EQ(calls.src[1], f1.data());
  // One misaligned source is enough, even with the other fields and the destination aligned.
  EXPECT_EQ(ppl_process_intlyuyvtoyuyv(c, f2.data(), f1.data(), f0.data(), dst.data(), 704, 576, 704, 576), 1);
  EXPECT_EQ(calls.p3, 1) << "a previous field at 8 modulo 16 runs the 8-pixel path";
  EXPECT_EQ(calls.src[0], f2.data());
}

TEST_F(Dispatch, UnbuiltDriversCountTheFrameAndConvertNothing) {
  guarded src(640 * 480 * 2), dst(640 * 480 * 4);
  ppl_set_P3_only(c, 1);
  uint32_t n = ppl_n_frame(c);
  EXPECT_EQ(ppl_process_rgb24torgb32(c, src.data(), dst.data(), 640, 480, 640, 480), 0);
  // The count rises although the call returns 0, unlike a refused size, which leaves it alone.
  EXPECT_EQ(ppl_n_frame(c), n + 1);
  EXPECT_TRUE(dst.all(0x33, 0, dst.size()));
  EXPECT_TRUE(dst.guards_intact());
}

}  // namespace
