// The exported converters' guard: alignment, processor and floating-point checks, the
// substitute frames, and the decimation mode that a Bayer converter's name implies.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core_support.h"

using namespace core_test;
using namespace orvelin;

namespace {

// Supplies the context that the converters take as first argument. SubstituteLimits derives from
// it to run the same guard over many frame sizes.
class Convert : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
  }
  ppl_context* c = nullptr;
};

// Expected substitute frame of a Bayer converter for a w x h mosaic.
struct bayer_case {
  const char* name;
  bayer_fn fn;
  int mode;      // 0, 1 (2:1), -1 (1:2)
  int kind;      // 0 planar (I420, and YUYV / UYVY laid out as I420), 3 RGB24, 4 RGB32
  // Half bytes keep I420's 1.5 bytes per pixel an integer: 3 here means 128 pixels take 128 * 3 /
  // 2 = 192 bytes.
  int frame_bpp2;  // output frame size in half bytes per output pixel
};
// SubstituteLimits.Bayer picks rows 0, 4 and 14 by index, so a new row belongs at the end, or
// those indices must move with it.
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

// Runs one converter that must fall back and checks each region of its output. src_at is the
// pointer handed over and src_offset its position inside src, so the copied bytes can be compared
// when the pointer is shifted.
void expect_bayer_substitute(ppl_context* c, const bayer_case& k, uint8_t* src_at, guarded& src,
                             size_t src_offset) {
  // n is the number of output pixels. The 16 x 8 mosaic has 128, which 2:1 decimation reduces to
  // 32 and 1:2 interpolation raises to 512.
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
  // A 1:2 frame has more luma than the source has bytes, 512 against 128, so only the first 128
  // are compared here.
  const uint32_t copied = n < w * h ? n : w * h;
  // A fatal assertion returns from this helper only, so the caller's loop still goes on to the
  // next converter.
  for (uint32_t i = 0; i < copied; ++i)
    ASSERT_EQ(dst[i], src[src_offset + i]) << k.name << " byte " << i;
  // The chroma region starts at n, the end of the full luma plane, and not at the end of the
  // copied bytes.
  EXPECT_TRUE(dst.all(0x80, n, n + n / 2)) << k.name;
  // A YUYV or UYVY frame has 2 bytes per pixel, but its substitute is laid out as I420 and fills
  // only 1.5. For 128 pixels, bytes 192 to 255 keep the 0x33 of an unwritten buffer; for I420 the
  // range is empty.
  EXPECT_TRUE(dst.all(0x33, n + n / 2, frame)) << k.name << ": the rest is not written";
}

TEST_F(Convert, BayerSubstituteFramesWhenMisaligned) {
  // The four extra bytes let the source pointer start 4 bytes in and still have a whole mosaic
  // behind it. The factor 7 makes neighbouring bytes differ, so a copy from the wrong offset
  // shows.
  guarded src(16 * 8 + 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
  for (const bayer_case& k : bayer_cases) expect_bayer_substitute(c, k, src.data() + 4, src, 4);
}

TEST_F(Convert, BayerSubstituteFramesWithoutIntegerSse) {
  // The buffers are passed without an offset, which leaves the processor as the only reason to
  // fall back.
  cpu_mmx_only().install();
  guarded src(16 * 8);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  for (const bayer_case& k : bayer_cases) expect_bayer_substitute(c, k, src.data(), src, 0);
}

TEST_F(Convert, BayerSubstituteFramesWhenTheSaveFails) {
  guarded src(16 * 8);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(255 - i);
  // Saves are made to fail after the fixture has built its context, so the failure meets the
  // converters and not ppl_init.
  test_hooks::fp_fail_all_saves(true);
  for (const bayer_case& k : bayer_cases) expect_bayer_substitute(c, k, src.data(), src, 0);
}

TEST_F(Convert, BayerConverterSetsItsMode) {
  // The output buffer holds 1280 x 960 pixels of 4 bytes, enough for the 1:2 call, which doubles
  // both sides of 640 x 480.
  guarded src(640 * 480), dst(1280 * 960 * 4);
  ppl_set_decimation(c, 2, 5, 6);
  BaylorToI420MMX_deci_2_1(c, src.data(), dst.data(), 640, 480);
  EXPECT_EQ(ppl_decimation(c), 1);
  EXPECT_EQ(ppl_decimation_top_black_lines(c), 0);
  EXPECT_EQ(ppl_decimation_bottom_black_lines(c), 0);
  BaylorToRGB24MMX_intp_1_2(c, src.data(), dst.data(), 640, 480);
  EXPECT_EQ(ppl_decimation(c), -1);
  // Mode 2 is set again before saves start to fail; the full-size converter would otherwise have
  // switched to mode 0.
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
  // Armed after ppl_new_frame_size, so that save 1 is the converter's own and save 2 that of its
  // mode change.
  test_hooks::fp_fail_save_at(2);
  const uint32_t frames = ppl_n_frame(c);
  EXPECT_EQ(BaylorToI420MMX_deci_2_1(c, src.data(), dst.data(), 64, 16), 0);
  EXPECT_EQ(ppl_decimation(c), 0);
  EXPECT_EQ(ppl_n_frame(c), frames);
  // The substitute still has the size of the mode asked for: 256 luma bytes, a quarter of the
  // mosaic, though the stored mode remains 0.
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
  // The source sizes follow from 128 pixels: 256 bytes at 2 per pixel, 192 at 1.5 and 384 at 3.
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
      // The second argument shifts the buffer by 4 bytes, which is the misalignment that forces
      // the substitute.
      guarded src(r.src_bytes, 4);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 3);
      const uint32_t n = 16 * oh;
      // For the RGB rows kind doubles as the number of bytes per pixel.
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
      // The fill is checked from the end of the copied bytes, so luma beyond the source must be
      // 0x80 as well. With 20 output lines there are 320 luma bytes but only 256 from a YUYV
      // source, so bytes 256 to 479 are all 0x80.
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
    // One field of a 16 x 8 frame is 4 lines of 32 bytes, 128 in all. Only the odd field is
    // misaligned, so the guard has to look at that pointer too.
    guarded prev(128), even(128), odd(128, 4);
    // The two fields count in opposite directions, so a swapped pair would be noticed.
    for (int i = 0; i < 128; ++i) even[i] = static_cast<uint8_t>(i), odd[i] = static_cast<uint8_t>(200 - i);
    const uint32_t n = 16 * 8;
    // With n = 128 the frame takes 256 bytes as two fields, 192 as I420 and 384 as RGB24.
    const size_t frame = r.kind == 0 ? 2 * n : r.kind == 1 ? n * 3 / 2 : 3 * n;
    guarded dst(frame);
    EXPECT_EQ(r.fn(c, prev.data(), even.data(), odd.data(), dst.data(), 16, 8, 16, 8), 0) << r.name;
    EXPECT_TRUE(dst.guards_intact()) << r.name;
    EXPECT_TRUE(odd.guards_intact()) << r.name;
    for (uint32_t i = 0; i < n && r.kind != 3; ++i) ASSERT_EQ(dst[i], even[i]) << r.name;
    // The fields are placed one after the other, not woven line by line, so the odd field begins
    // at byte n. An I420 substitute takes its luma from the even field alone.
    if (r.kind == 0) {
      for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(dst[n + i], odd[i]) << r.name;
    } else if (r.kind == 1) {
      EXPECT_TRUE(dst.all(0x80, n, frame)) << r.name;
    } else {
      EXPECT_TRUE(dst.all(0xff, 0, frame)) << r.name;
    }
  }
}

// ---- substitute frames only for sizes up to the largest frames -------------------------
// Why a converter cannot run its vector code: a misaligned buffer, no integer SSE, or a
// failed save.
enum class cause { misaligned, no_integer_sse, failed_save };
const cause causes[] = {cause::misaligned, cause::no_integer_sse, cause::failed_save};

// Sizes around the limits (input 1280 x 1024, output 2560 x 2048, no side 0): `written`
// where a substitute frame is due, else nothing may be written.
struct limit_case {
  // The Bayer converters take no output size, so their rows leave ow and oh at 0.
  uint32_t iw, ih, ow, oh;
  bool written;
};

// The substitute frame model: raw bytes as luma (as far as the source reaches) and 0x80
// chroma, the two fields one after the other, or white.
enum class sub { planar, fields, rgb24, rgb32 };
// n counts output pixels. The largest case, RGB32 at 2560 x 2048, comes to 20 MiB, which stays
// under the 32 MiB cap in check.
size_t substitute_bytes(sub kind, size_t n) {
  return kind == sub::planar   ? n + n / 2
         : kind == sub::fields ? 2 * n
         : kind == sub::rgb24  ? 3 * n
                               : 4 * n;
}
// Starting from a buffer full of 0x80 covers both the chroma and any luma the source cannot
// supply. For 1280 x 1024 YUYV to 2560 x 2048, avail is half of n, so the second half of the luma
// stays 0x80. For two fields, avail counts the bytes of one field.
std::vector<uint8_t> substitute_of(sub kind, size_t n, const uint8_t* s0, const uint8_t* s1,
                                   size_t avail) {
  const bool rgb = kind == sub::rgb24 || kind == sub::rgb32;
  std::vector<uint8_t> out(substitute_bytes(kind, n), rgb ? 0xff : 0x80);
  if (rgb) return out;
  const size_t copied = std::min(n, avail);
  std::copy(s0, s0 + copied, out.begin());
  if (kind == sub::fields) std::copy(s1, s1 + copied, out.begin() + static_cast<ptrdiff_t>(n));
  return out;
}

class SubstituteLimits : public Convert {
 protected:
  // Runs one converter at one size under each cause. A frame due is checked byte by byte;
  // otherwise small buffers stand for a caller's, and must stay as they are.
  template <class Call>
  void check(const char* name, const limit_case& k, uint64_t src_bytes, sub kind, uint64_t n,
             uint64_t avail, Call call) {
    for (cause why : causes) {
      const std::string what = std::string(name) + " " + std::to_string(k.iw) + "x" +
                               std::to_string(k.ih) + " -> " + std::to_string(k.ow) + "x" +
                               std::to_string(k.oh) + " cause " +
                               std::to_string(static_cast<int>(why));
      // The fake processor and the failing saves outlast a pass, so both are set afresh each time;
      // otherwise a cause from the pass before would mix with the current one.
      test_hooks::cpuid_remove_fake();
      if (why == cause::no_integer_sse) cpu_mmx_only().install();
      test_hooks::fp_fail_all_saves(why == cause::failed_save);
      const size_t misalign = why == cause::misaligned ? 4 : 0;
      // A refused size such as 65536 x 65535 is never allocated. The call gets 4096-byte buffers
      // instead, and a stray write shows up either in the 0x33 fill or in the guards.
      const size_t frame = k.written ? substitute_bytes(kind, n) : 4096;
      const size_t source = k.written ? src_bytes : 4096;
      // Catches a table row marked as written by mistake before it asks for a huge buffer.
      ASSERT_TRUE(frame <= (size_t{32} << 20) && source <= (size_t{32} << 20)) << what;
      guarded src0(source), src1(source), dst(frame, misalign);
      for (size_t i = 0; i < src0.size(); ++i)
        src0[i] = static_cast<uint8_t>(i * 7 + 3), src1[i] = static_cast<uint8_t>(i * 5);
      const uint32_t frames = ppl_n_frame(c);
      EXPECT_EQ(call(src0.data(), src1.data(), dst.data()), 0) << what;
      EXPECT_TRUE(dst.guards_intact() && src0.guards_intact() && src1.guards_intact()) << what;
      EXPECT_EQ(ppl_n_frame(c), frames) << what;
      if (!k.written) {
        EXPECT_TRUE(dst.all(0x33, 0, dst.size())) << what << ": nothing is written";
        continue;
      }
      // The whole frame is compared with the model, including luma past the end of the source,
      // which the small-frame tests on Bayer converters leave out.
      const std::vector<uint8_t> want = substitute_of(kind, n, src0.data(), src1.data(), avail);
      EXPECT_EQ(std::memcmp(dst.data(), want.data(), want.size()), 0) << what;
    }
  }
};

TEST_F(SubstituteLimits, Bayer) {
  // Two rows sit at legal sizes and the others break a limit. 0xFFFFFFFF x 2 also overflows a
  // 32-bit product, so a check on the pixel count alone could be fooled.
  const limit_case cases[] = {
      {1280, 1024, 0, 0, true},   {8, 8, 0, 0, true},         {1281, 1024, 0, 0, false},
      {1280, 1025, 0, 0, false},  {0, 8, 0, 0, false},        {8, 0, 0, 0, false},
      {65536, 65535, 0, 0, false}, {0xFFFFFFFFu, 2, 0, 0, false},
  };
  // Full size, 2:1, and 1:2, whose limit-sized substitute is the largest output.
  const bayer_case& i420 = bayer_cases[0];
  const bayer_case& yuyv_half = bayer_cases[4];
  const bayer_case& rgb32_double = bayer_cases[14];
  for (const bayer_case* b : {&i420, &yuyv_half, &rgb32_double})
    for (const limit_case& k : cases) {
      const uint64_t in = uint64_t{k.iw} * k.ih;
      const uint64_t n = b->mode > 0 ? in / 4 : b->mode < 0 ? 4 * in : in;
      // YUYV counts as planar here, so its buffer has only 1.5 bytes per pixel. A substitute that
      // filled the full 2 bytes would hit the guard.
      const sub kind = b->kind == 0 ? sub::planar : b->kind == 3 ? sub::rgb24 : sub::rgb32;
      check(b->name, k, in, kind, n, in, [&](uint8_t* s, uint8_t*, uint8_t* d) {
        return b->fn(c, s, d, k.iw, k.ih);
      });
    }
}

TEST_F(SubstituteLimits, ProgressiveYuv) {
  // The refused rows mostly push a single side one past its limit or to 0 and keep the rest legal,
  // so that each of the four checks is tested on its own.
  const limit_case cases[] = {
      {1280, 1024, 2560, 2048, true},  {16, 8, 16, 8, true},
      {1281, 8, 16, 8, false},         {16, 1025, 16, 8, false},
      {16, 8, 2561, 2048, false},      {16, 8, 2560, 2049, false},
      {16, 8, 0, 8, false},            {0, 8, 16, 8, false},
      {16, 8, 0xFFFFFFFFu, 8, false},  {65536, 65535, 65536, 65535, false},
  };
  for (const limit_case& k : cases) {
    // YUYV and UYVY carry 2 bytes per pixel, and the products are formed in 64 bits because the
    // oversized rows do not fit in 32.
    const uint64_t n = uint64_t{k.ow} * k.oh, in = 2 * uint64_t{k.iw} * k.ih;
    check("YUYVToI420MMX", k, in, sub::planar, n, in, [&](uint8_t* s, uint8_t*, uint8_t* d) {
      return YUYVToI420MMX(c, s, d, k.iw, k.ih, k.ow, k.oh);
    });
    check("UYVYToRGB24MMX", k, in, sub::rgb24, n, in, [&](uint8_t* s, uint8_t*, uint8_t* d) {
      return UYVYToRGB24MMX(c, s, d, k.iw, k.ih, k.ow, k.oh);
    });
  }
}

TEST_F(SubstituteLimits, Interlaced) {
  const limit_case cases[] = {
      {1280, 1024, 2560, 2048, true},  {16, 8, 16, 8, true},
      {1281, 8, 16, 8, false},         {16, 1025, 16, 8, false},
      {16, 8, 2561, 8, false},         {16, 8, 16, 2049, false},
      {16, 8, 16, 0, false},           {16, 8, 0xFFFFFFFFu, 8, false},
  };
  for (const limit_case& k : cases) {
    // A field: ih / 2 lines of 2 x iw bytes.
    const uint64_t n = uint64_t{k.ow} * k.oh, field = uint64_t{k.iw} * k.ih;
    check("IntlYUYVToYUYVMMX", k, field, sub::fields, n, field,
          [&](uint8_t* e, uint8_t* o, uint8_t* d) {
            // The even field also serves as the previous one, since the substitute shows only the
            // current fields.
            return IntlYUYVToYUYVMMX(c, e, e, o, d, k.iw, k.ih, k.ow, k.oh);
          });
    check("IntlUYVYToI420MMX_no_motion", k, field, sub::planar, n, field,
          [&](uint8_t* e, uint8_t* o, uint8_t* d) {
            // The no-motion converter is given a null previous field and must still deliver its
            // substitute frame.
            return IntlUYVYToI420MMX_no_motion(c, nullptr, e, o, d, k.iw, k.ih, k.ow, k.oh);
          });
  }
}

TEST_F(Convert, ConvertersBracketTheirWork) {
  ppl_drivers.blrtoi420.p3 = [](ppl_context*, uint8_t*, uint8_t*, uint8_t*) -> uint8_t {
    return static_cast<uint8_t>(test_hooks::fp_read_counts().depth);
  };
  // Both paths get the same driver, so the test holds whichever one the processor selects.
  ppl_drivers.blrtoi420.sse2 = ppl_drivers.blrtoi420.p3;
  guarded src(640 * 480), dst(640 * 480 * 2);
  EXPECT_EQ(BaylorToI420MMX(c, src.data(), dst.data(), 640, 480), 1) << "one bracket open";
  EXPECT_EQ(test_hooks::fp_read_counts().depth, 0u);
  // Equal counts together with depth 0 show that each save made on the way, including those for
  // the new frame size, was matched by a restore.
  EXPECT_EQ(test_hooks::fp_read_counts().saves, test_hooks::fp_read_counts().restores);
}

}  // namespace
