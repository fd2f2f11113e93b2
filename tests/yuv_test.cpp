// The YUV-input and interlaced converters on both paths against the scalar model: random
// fields and frames at every row of the frame-size table and at small geometries set
// directly, every output byte compared, guard bytes and untouched bytes checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/core.h"
#include "oracle/yuv.h"
#include "orvelin/orvelin.h"

namespace {

using oracle::Converter;
using oracle::Geometry;

using ProgFn = uint8_t (*)(ppl_context*, const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t,
                           uint32_t);
using IntlFn = uint8_t (*)(ppl_context*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*,
                           uint32_t, uint32_t, uint32_t, uint32_t);

struct Entry {
  Converter conv;
  ProgFn prog;
  IntlFn intl;
  orvelin::sse2_eligible_fn eligible;
  bool i420;
};

#define PROG(c, fn, entry, i420) \
  Entry { Converter::c, fn, nullptr, orvelin::ppl_default_drivers.entry.sse2_eligible, i420 }
#define INTL(c, fn, entry, i420) \
  Entry { Converter::c, nullptr, fn, orvelin::ppl_default_drivers.entry.sse2_eligible, i420 }
const Entry kEntries[] = {
    PROG(YUYVToI420, YUYVToI420MMX, yuyvtoi420, true),
    PROG(UYVYToI420, UYVYToI420MMX, uyvytoi420, true),
    PROG(YUYVToRGB24, YUYVToRGB24MMX, yuyvtorgb24, false),
    PROG(UYVYToRGB24, UYVYToRGB24MMX, uyvytorgb24, false),
    PROG(YUYVYYYYToI420, YUYVYYYYToI420MMX, yuyvyyyytoi420, true),
    PROG(UYVYYYYYToI420, UYVYYYYYToI420MMX, uyvyyyyytoi420, true),
    PROG(RGB24ToRGB32, RGB24ToRGB32MMX, rgb24torgb32, false),
    INTL(IntlYUYVToYUYV, IntlYUYVToYUYVMMX, intlyuyvtoyuyv, false),
    INTL(IntlYUYVToYUYV_no_motion, IntlYUYVToYUYVMMX_no_motion, intlyuyvtoyuyv_no_motion, false),
    INTL(IntlUYVYToUYVY, IntlUYVYToUYVYMMX, intluyvytouyvy, false),
    INTL(IntlUYVYToUYVY_no_motion, IntlUYVYToUYVYMMX_no_motion, intluyvytouyvy_no_motion, false),
    INTL(IntlUYVYToYUYV, IntlUYVYToYUYVMMX, intluyvytoyuyv, false),
    INTL(IntlUYVYToYUYV_no_motion, IntlUYVYToYUYVMMX_no_motion, intluyvytoyuyv_no_motion, false),
    INTL(IntlYUYVToI420, IntlYUYVToI420MMX, intlyuyvtoi420, true),
    INTL(IntlYUYVToI420_no_motion, IntlYUYVToI420MMX_no_motion, intlyuyvtoi420_no_motion, true),
    INTL(IntlUYVYToI420, IntlUYVYToI420MMX, intluyvytoi420, true),
    INTL(IntlUYVYToI420_no_motion, IntlUYVYToI420MMX_no_motion, intluyvytoi420_no_motion, true),
    INTL(IntlYUYVToRGB24, IntlYUYVToRGB24MMX, intlyuyvtorgb24, false),
    INTL(IntlYUYVToRGB24_no_motion, IntlYUYVToRGB24MMX_no_motion, intlyuyvtorgb24_no_motion, false),
    INTL(IntlUYVYToRGB24, IntlUYVYToRGB24MMX, intluyvytorgb24, false),
    INTL(IntlUYVYToRGB24_no_motion, IntlUYVYToRGB24MMX_no_motion, intluyvytorgb24_no_motion, false),
};
#undef PROG
#undef INTL

// splitmix64: fast and reproducible.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed) {}
  uint64_t next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  void fill(uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const uint64_t x = next();
      std::memcpy(p + i, &x, 8);
    }
    for (; i < n; ++i) p[i] = static_cast<uint8_t>(next());
  }
};

// A buffer whose payload starts `offset` bytes past a 16-byte boundary, with guard bytes
// before and after it; the allocation ends with the last guard byte, so reads past it are
// caught by the sanitizer. A source, only read, may end with its payload instead, so that
// the sanitizer catches a read of even one byte past its end.
class Buffer {
 public:
  static constexpr std::size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xa5;
  Buffer(std::size_t size, std::size_t offset, std::size_t guard_after = kGuard)
      : size_(size), offset_(offset), total_(kGuard + offset + size + guard_after),
        base_(static_cast<uint8_t*>(::operator new(total_, std::align_val_t{16}))) {
    std::memset(base_, kGuardByte, total_);
  }
  ~Buffer() { ::operator delete(base_, std::align_val_t{16}); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  uint8_t* data() { return base_ + kGuard + offset_; }
  std::size_t size() const { return size_; }
  bool guards_intact() const {
    for (std::size_t i = 0; i < kGuard + offset_; ++i)
      if (base_[i] != kGuardByte) return false;
    for (std::size_t i = kGuard + offset_ + size_; i < total_; ++i)
      if (base_[i] != kGuardByte) return false;
    return true;
  }

 private:
  std::size_t size_, offset_, total_;
  uint8_t* base_;
};

// The fields of one interlaced frame: the odd field is the previous one with changes of
// every size here and there, so that the motion test finds moving and still bytes alike.
void fill_fields(Rng& rng, uint8_t* prev, uint8_t* even, uint8_t* odd, std::size_t n) {
  rng.fill(prev, n);
  rng.fill(even, n);
  for (std::size_t i = 0; i < n; ++i) {
    const int r = rng.below(16);
    int v = prev[i];
    if (r == 0) v = rng.below(256);
    else if (r < 4) v += rng.below(41) - 20;
    odd[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  // Now and then an odd field equal to the previous one: nothing moves.
  if (rng.below(4) == 0) std::memcpy(odd, prev, n);
}

struct Controls {
  uint32_t threshold = 50;
  bool h_mirror = false, v_mirror = false;
};

struct Frame {
  Geometry g;
  bool direct;  // set through ppl_new_frame_size and ppl_set_decimation
};

class YuvDiff : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = ppl_init();
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override { ppl_free(ctx_); }

  // Converts one frame on one path and compares it with the model. Returns whether the
  // 16-pixel path ran.
  bool run(const Entry& e, const Frame& f, const Controls& k, const std::vector<uint8_t>& src,
           const std::vector<uint8_t>& prev, const std::vector<uint8_t>& even,
           const std::vector<uint8_t>& odd, const oracle::Output& want, bool p3, std::size_t offset,
           Rng& rng, const std::string& what) {
    const Geometry& g = f.g;
#define ASSERT_SETUP(ok)                         \
  if (!(ok)) {                                   \
    ADD_FAILURE() << "set-up failed: " #ok;      \
    return false;                                \
  }
    ASSERT_SETUP(ppl_set_intl_3T_threshold(ctx_, k.threshold) == 1);
    ppl_set_h_mirror(ctx_, k.h_mirror);
    ppl_set_v_mirror(ctx_, k.v_mirror);
    ppl_set_P3_only(ctx_, p3);
    const uint32_t iw = static_cast<uint32_t>(g.in_width), ih = static_cast<uint32_t>(g.in_height);
    const uint32_t ow = static_cast<uint32_t>(g.out_width()), oh = static_cast<uint32_t>(g.out_height());
    if (f.direct) {
      ASSERT_SETUP(ppl_new_frame_size(ctx_, iw, ih) == 1);
      ASSERT_SETUP(ppl_set_decimation(ctx_, g.mode, g.top, g.bottom) == 1);
    } else {
      ASSERT_SETUP(ppl_new_frame_sizes(ctx_, iw, ih, ow, oh) == 1);
    }
#undef ASSERT_SETUP
    const bool interlaced = e.intl != nullptr;
    Buffer s(interlaced ? 0 : src.size(), offset, 0), pf(prev.size(), offset, 0),
        ef(even.size(), offset, 0), of(odd.size(), offset, 0), dst(want.frame.size(), offset);
    if (!interlaced) std::memcpy(s.data(), src.data(), src.size());
    if (interlaced) {
      std::memcpy(pf.data(), prev.data(), prev.size());
      std::memcpy(ef.data(), even.data(), even.size());
      std::memcpy(of.data(), odd.data(), odd.size());
    }
    std::vector<uint8_t> before(dst.size());
    rng.fill(before.data(), before.size());
    std::memcpy(dst.data(), before.data(), before.size());

    orvelin::frame_ptrs ptrs{{s.data(), nullptr, nullptr}, 1, dst.data()};
    if (interlaced) ptrs = {{pf.data(), ef.data(), of.data()}, 3, dst.data()};
    const bool sse2 = !p3 && offset == 0 && e.eligible(ctx_, ptrs);

    const uint32_t frames = ppl_n_frame(ctx_);
    const uint8_t r = interlaced
                          ? e.intl(ctx_, pf.data(), ef.data(), of.data(), dst.data(), iw, ih, ow, oh)
                          : e.prog(ctx_, s.data(), dst.data(), iw, ih, ow, oh);
    const std::string where = what + (sse2 ? " [16-pixel]" : " [8-pixel]");
    EXPECT_EQ(r, want.result) << where;
    EXPECT_EQ(ppl_n_frame(ctx_), frames + 1) << where;
    const std::size_t bad = oracle::first_mismatch(want, before.data(), dst.data());
    EXPECT_EQ(bad, oracle::npos) << where << " first wrong byte " << bad << " of " << dst.size()
                                 << (bad < dst.size() && want.written[bad] ? " (written)" : " (untouched)");
    EXPECT_TRUE(dst.guards_intact()) << where;
    EXPECT_TRUE(s.guards_intact() && pf.guards_intact() && ef.guards_intact() && of.guards_intact())
        << where;
    // The sources are only read.
    if (interlaced) {
      EXPECT_EQ(0, std::memcmp(pf.data(), prev.data(), prev.size())) << where;
      EXPECT_EQ(0, std::memcmp(ef.data(), even.data(), even.size())) << where;
      EXPECT_EQ(0, std::memcmp(of.data(), odd.data(), odd.size())) << where;
    } else {
      EXPECT_EQ(0, std::memcmp(s.data(), src.data(), src.size())) << where;
    }
    return sse2;
  }

  // Both paths (and the 8-pixel path on 8-byte aligned buffers now and then) on one input.
  // Returns whether the 16-pixel path ran.
  bool compare(const Entry& e, const Frame& f, const Controls& k, Rng& rng) {
    const Geometry& g = f.g;
    const std::size_t n = oracle::source_size(e.conv, g);
    std::vector<uint8_t> src, prev, even, odd;
    oracle::Input in;
    in.threshold = k.threshold;
    in.h_mirror = k.h_mirror;
    in.v_mirror = k.v_mirror;
    if (e.intl) {
      prev.resize(n), even.resize(n), odd.resize(n);
      fill_fields(rng, prev.data(), even.data(), odd.data(), n);
      in.prev_field = prev.data(), in.field_even = even.data(), in.field_odd = odd.data();
    } else {
      src.resize(n);
      rng.fill(src.data(), n);
      in.src = src.data();
    }
    const oracle::Output want = oracle::convert(e.conv, g, in);
    const std::string what = std::string(oracle::name(e.conv)) + " " + std::to_string(g.in_width) +
                             "x" + std::to_string(g.in_height) + " mode " + std::to_string(g.mode) +
                             " black " + std::to_string(g.top) + "+" + std::to_string(g.bottom) +
                             " T " + std::to_string(k.threshold) + (k.h_mirror ? " h" : "") +
                             (k.v_mirror ? " v" : "") + (f.direct ? " (direct)" : "");
    run(e, f, k, src, prev, even, odd, want, true, rng.below(2) ? 0 : 8, rng, what);
    return run(e, f, k, src, prev, even, odd, want, false, 0, rng, what);
  }

  ppl_context* ctx_ = nullptr;
};

Controls random_controls(Rng& rng) {
  static const uint32_t thresholds[] = {0, 1, 50, 120, 764, 765};
  Controls k;
  k.threshold = rng.below(3) ? thresholds[rng.below(6)] : static_cast<uint32_t>(rng.below(766));
  k.h_mirror = rng.below(2) != 0;
  k.v_mirror = rng.below(2) != 0;
  return k;
}

// Every row of the frame-size table, with output heights that give no, even and odd
// black-line counts (top = extra / 2, the odd line at the bottom) and the largest.
std::vector<Geometry> accepted_pairs() {
  struct Pair {
    uint32_t iw, ih, ow, oh;
  };
  const Pair pairs[] = {
      {320, 240, 320, 240},  {320, 240, 160, 120},  {480, 480, 480, 480},  {480, 480, 480, 576},
      {480, 576, 480, 576},  {640, 480, 640, 480},  {640, 480, 320, 240},  {640, 480, 160, 120},
      {640, 480, 1280, 960}, {704, 480, 704, 480},  {704, 480, 704, 481},  {704, 480, 704, 483},
      {704, 576, 704, 1024}, {704, 480, 352, 240},  {704, 480, 352, 241},  {704, 480, 352, 242},
      {704, 576, 352, 291},  {704, 480, 176, 120},  {704, 480, 176, 121},  {704, 480, 176, 128},
      {704, 576, 176, 147},  {720, 480, 720, 480},  {720, 480, 720, 482},  {720, 480, 720, 576},
      {720, 576, 720, 579},  {720, 576, 720, 1024}, {1280, 1024, 1280, 1024},
  };
  std::vector<Geometry> out;
  for (const Pair& p : pairs) {
    const auto g = oracle::accept_sizes(p.iw, p.ih, p.ow, p.oh);
    if (!g) throw std::logic_error("pair not accepted by the model");
    out.push_back(*g);
  }
  return out;
}

// Small frames set through the geometry calls: any mode and black-line counts, input
// widths of whole 16-pixel blocks from the geometry's smallest (64) up whose output rows are
// whole pieces of the family (8 pixels, 16 for I420). Half of them leave the 16-pixel path
// a part step at the end of every row: 8 pixels, or 16 for I420.
Frame random_small_frame(Rng& rng, bool i420) {
  Geometry g;
  g.mode = rng.below(4) - 1;
  const int piece = i420 ? 16 : 8;
  const int step = g.mode <= 0 ? 16 : std::max(16, piece << g.mode);
  g.in_width = 64 + step * rng.below(320 / step + 1);
  g.in_height = 12 + 2 * rng.below(12);
  g.top = rng.below(3) ? rng.below(6) : 0;
  g.bottom = rng.below(3) ? rng.below(6) : 0;
  return {g, true};
}

TEST_F(YuvDiff, EveryAcceptedPairOnBothPaths) {
  Rng rng(20240601);
  const std::vector<Geometry> pairs = accepted_pairs();
  for (const Entry& e : kEntries) {
    int sse2_runs = 0;
    for (const Geometry& g : pairs) sse2_runs += compare(e, {g, false}, random_controls(rng), rng);
    EXPECT_GT(sse2_runs, 0) << oracle::name(e.conv);
    if (HasFailure()) return;
  }
}

TEST_F(YuvDiff, SmallFramesEveryModeAndBlackLineCount) {
  Rng rng(7);
  for (const Entry& e : kEntries) {
    int sse2_runs = 0;
    for (int i = 0; i < 40; ++i)
      sse2_runs += compare(e, random_small_frame(rng, e.i420), random_controls(rng), rng);
    EXPECT_GT(sse2_runs, 0) << oracle::name(e.conv);
    if (HasFailure()) return;
  }
}

}  // namespace

// ---- path choice ---------------------------------------------------------------------
namespace route {
int path = 0;  // 8 or 16: the driver that ran last
// Each spied entry N keeps its own real drivers.
template <class Fn, int N>
Fn real[2];
template <int N, int P>
uint8_t i420(ppl_context* c, const uint8_t* s, uint8_t* y, uint8_t* u) {
  path = P;
  return real<orvelin::i420_driver, N>[P == 16](c, s, y, u);
}
template <int N, int P>
uint8_t intl(ppl_context* c, const uint8_t* a, const uint8_t* b, const uint8_t* o, uint8_t* d) {
  path = P;
  return real<orvelin::intl_driver, N>[P == 16](c, a, b, o, d);
}
template <int N, int P>
uint8_t intl_i420(ppl_context* c, const uint8_t* a, const uint8_t* b, const uint8_t* o, uint8_t* y,
                  uint8_t* u) {
  path = P;
  return real<orvelin::intl_i420_driver, N>[P == 16](c, a, b, o, y, u);
}
template <int N, class Fn>
void spy(orvelin::driver_pair<Fn>& d, Fn p3, Fn sse2) {
  real<Fn, N>[0] = d.p3, real<Fn, N>[1] = d.sse2;
  d.p3 = p3, d.sse2 = sse2;
}
}  // namespace route

class YuvRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = ppl_init();
    ASSERT_NE(ctx_, nullptr);
    using namespace route;
    auto& t = orvelin::ppl_drivers;
    spy<0>(t.yuyvtoi420, i420<0, 8>, i420<0, 16>);
    spy<1>(t.yuyvyyyytoi420, i420<1, 8>, i420<1, 16>);
    spy<0>(t.intlyuyvtoyuyv, intl<0, 8>, intl<0, 16>);
    spy<1>(t.intlyuyvtorgb24, intl<1, 8>, intl<1, 16>);
    spy<0>(t.intlyuyvtoi420, intl_i420<0, 8>, intl_i420<0, 16>);
  }
  void TearDown() override {
    orvelin::ppl_drivers = orvelin::ppl_default_drivers;
    ppl_free(ctx_);
  }
  ppl_context* ctx_ = nullptr;
};

// One frame of each kind; returns the path that ran (0: none).
int convert_on(ppl_context* c, Converter conv, uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh,
               std::size_t offset) {
  const auto g = oracle::accept_sizes(iw, ih, ow, oh);
  if (!g) return -1;
  const Entry& e = *[&] {
    for (const Entry& x : kEntries)
      if (x.conv == conv) return &x;
    return &kEntries[0];
  }();
  Buffer src(oracle::source_size(conv, *g), offset), dst(oracle::destination_size(conv, *g), offset);
  std::memset(src.data(), 0x80, src.size());
  route::path = 0;
  const uint8_t r = e.intl ? e.intl(c, src.data(), src.data(), src.data(), dst.data(), iw, ih, ow, oh)
                           : e.prog(c, src.data(), dst.data(), iw, ih, ow, oh);
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(dst.guards_intact());
  return route::path;
}

// The 16-pixel path takes every frame of the family whose buffers start 16-byte aligned:
// rows its steps do not close and plane or row starts off the boundary included.
TEST_F(YuvRoute, SixteenPixelPathTakesEveryFrameWithAlignedBuffers) {
  struct Case {
    Converter conv;
    uint32_t iw, ih, ow, oh;
  };
  const Case cases[] = {
      {Converter::YUYVToI420, 640, 480, 640, 480},
      {Converter::YUYVToI420, 480, 576, 480, 576},
      {Converter::YUYVToI420, 720, 480, 720, 480},          // 22.5 steps of 32 pixels
      {Converter::YUYVYYYYToI420, 1280, 1024, 1280, 1024},
      {Converter::YUYVYYYYToI420, 720, 576, 720, 576},      // lines of 1080 bytes
      {Converter::IntlYUYVToI420, 704, 480, 352, 240},
      {Converter::IntlYUYVToI420, 704, 480, 352, 241},      // V plane 8 bytes off
      {Converter::IntlYUYVToI420, 704, 480, 176, 120},      // chroma rows of 88 bytes
      {Converter::IntlYUYVToI420, 720, 480, 720, 576},
      {Converter::IntlYUYVToYUYV, 720, 480, 720, 481},
      {Converter::IntlYUYVToYUYV, 704, 576, 176, 147},
      {Converter::IntlYUYVToRGB24, 720, 480, 720, 480},
      {Converter::IntlYUYVToRGB24, 640, 480, 1280, 960},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(oracle::name(k.conv)) + " " + std::to_string(k.iw) + "x" +
                 std::to_string(k.ih) + " to " + std::to_string(k.ow) + "x" + std::to_string(k.oh));
    EXPECT_EQ(convert_on(ctx_, k.conv, k.iw, k.ih, k.ow, k.oh, 0), 16);
    // Buffers 8 bytes off a 16-byte boundary, or the 8-pixel path forced: always 8.
    EXPECT_EQ(convert_on(ctx_, k.conv, k.iw, k.ih, k.ow, k.oh, 8), 8);
    ppl_set_P3_only(ctx_, 1);
    EXPECT_EQ(convert_on(ctx_, k.conv, k.iw, k.ih, k.ow, k.oh, 0), 8);
    ppl_set_P3_only(ctx_, 0);
  }
}

// ---- geometries the family does not convert ---------------------------------------------
// Set through the geometry calls only (the frame-size table never gives them): input lines
// that are not whole 16-pixel blocks, or output rows that are not whole 8-pixel pieces.
TEST_F(YuvDiff, GeometriesOutsideTheFamilyConvertNothing) {
  struct Size {
    uint32_t w, h;
    int32_t mode;
  };
  const Size sizes[] = {{72, 20, 0}, {136, 24, -1}, {240, 20, 2}, {208, 16, 1}};
  for (const Size& z : sizes) {
    ASSERT_EQ(ppl_new_frame_size(ctx_, z.w, z.h), 1);
    ASSERT_EQ(ppl_set_decimation(ctx_, z.mode, 1, 2), 1);
    const uint32_t ow = static_cast<uint32_t>(ctx_->out_width), oh = static_cast<uint32_t>(ctx_->out_height);
    for (const Entry& e : kEntries) {
      // 208 / 2 = 104-pixel rows are whole 8-pixel pieces for packed and RGB24 output.
      if (z.w == 208 && !e.i420) continue;
      for (uint8_t p3 : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(std::string(oracle::name(e.conv)) + " " + std::to_string(z.w) + "x" +
                     std::to_string(z.h) + " mode " + std::to_string(z.mode));
        ppl_set_P3_only(ctx_, p3);
        const std::size_t frame = std::size_t{4} * ow * oh, field = std::size_t{4} * z.w * z.h;
        Buffer src(field, 0), dst(frame, 0);
        std::memset(src.data(), 0x33, field);
        std::memset(dst.data(), 0x5a, frame);
        const uint32_t frames = ppl_n_frame(ctx_);
        const uint8_t r = e.intl ? e.intl(ctx_, src.data(), src.data(), src.data(), dst.data(), z.w, z.h, ow, oh)
                                 : e.prog(ctx_, src.data(), dst.data(), z.w, z.h, ow, oh);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(ppl_n_frame(ctx_), frames + 1);
        EXPECT_TRUE(dst.guards_intact());
        for (std::size_t i = 0; i < frame; ++i)
          if (dst.data()[i] != 0x5a) {
            ADD_FAILURE() << "byte " << i << " written";
            break;
          }
      }
    }
  }
}

// ---- hand-computed cases on both paths ---------------------------------------------------
struct Yuv {
  uint8_t y, u, v, b, g, r;
};
// Limited range, weights in 64ths, floor shifts; the blue sum saturates (bright blue 255).
const Yuv kBt601[] = {
    {16, 128, 128, 0, 0, 0},        {10, 128, 128, 0, 0, 0},       {235, 128, 128, 253, 253, 253},
    {128, 128, 128, 129, 129, 129}, {255, 255, 128, 255, 226, 255}, {235, 255, 128, 255, 203, 253},
    {16, 128, 255, 0, 0, 202},      {16, 0, 128, 0, 50, 0},         {100, 150, 90, 141, 119, 36},
    {200, 60, 200, 75, 180, 255},   {0, 0, 0, 0, 154, 0},
};
constexpr int kBt601Count = sizeof kBt601 / sizeof kBt601[0];

TEST_F(YuvDiff, Bt601ValuesBottomUpOnBothPaths) {
  const uint32_t w = 320, h = 240;
  // Pixel pair q of source row r carries value (q + r) mod 11 in both pixels.
  std::vector<uint8_t> yuyv(std::size_t{2} * w * h), uyvy(yuyv.size());
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t q = 0; q < w / 2; ++q) {
      const Yuv& p = kBt601[(q + r) % kBt601Count];
      uint8_t* a = &yuyv[(std::size_t{r} * w + 2 * q) * 2];
      uint8_t* b = &uyvy[(std::size_t{r} * w + 2 * q) * 2];
      a[0] = p.y, a[1] = p.u, a[2] = p.y, a[3] = p.v;
      b[0] = p.u, b[1] = p.y, b[2] = p.v, b[3] = p.y;
    }
  for (int order = 0; order < 2; ++order)
    for (uint8_t p3 : {uint8_t{0}, uint8_t{1}}) {
      ppl_set_P3_only(ctx_, p3);
      Buffer src(yuyv.size(), 0), dst(std::size_t{3} * w * h, 0);
      std::memcpy(src.data(), order ? uyvy.data() : yuyv.data(), yuyv.size());
      const uint8_t res = order ? UYVYToRGB24MMX(ctx_, src.data(), dst.data(), w, h, w, h)
                                : YUYVToRGB24MMX(ctx_, src.data(), dst.data(), w, h, w, h);
      ASSERT_EQ(res, 1);
      int wrong = 0;
      for (uint32_t row = 0; row < h; ++row)
        for (uint32_t x = 0; x < w; ++x) {
          const Yuv& p = kBt601[(x / 2 + (h - 1 - row)) % kBt601Count];
          const uint8_t* px = dst.data() + (std::size_t{row} * w + x) * 3;
          if (px[0] != p.b || px[1] != p.g || px[2] != p.r) {
            if (++wrong < 5)
              ADD_FAILURE() << (order ? "UYVY" : "YUYV") << (p3 ? " 8-pixel" : " 16-pixel") << " Y "
                            << int(p.y) << " U " << int(p.u) << " V " << int(p.v) << " gives "
                            << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
          }
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_TRUE(dst.guards_intact());
    }
}

// Every Y, U and V through the RGB24 arithmetic of both paths, at the even and at the odd
// pixel of a pair (pair n carries Y0 = n, U = n >> 8, V = n >> 16 and Y1 = Y0 ^ 0xa5).
TEST_F(YuvDiff, Rgb24EveryYuvValueOnBothPaths) {
  const uint32_t w = 1280, h = 1024;
  const uint32_t pairs = w * h / 2, values = 1u << 24;
  const auto g = oracle::accept_sizes(w, h, w, h);
  ASSERT_TRUE(g);
  std::vector<uint8_t> src(std::size_t{2} * w * h);
  for (uint32_t first = 0; first < values; first += pairs) {
    for (uint32_t i = 0; i < pairs; ++i) {
      const uint32_t n = (first + i) % values;
      uint8_t* q = &src[std::size_t{4} * i];
      q[0] = static_cast<uint8_t>(n), q[1] = static_cast<uint8_t>(n >> 8);
      q[2] = static_cast<uint8_t>(n ^ 0xa5), q[3] = static_cast<uint8_t>(n >> 16);
    }
    oracle::Input in;
    in.src = src.data();
    const oracle::Output want = oracle::convert(Converter::YUYVToRGB24, *g, in);
    for (uint8_t p3 : {uint8_t{0}, uint8_t{1}}) {
      ppl_set_P3_only(ctx_, p3);
      Buffer s(src.size(), 0, 0), dst(want.frame.size(), 0);
      std::memcpy(s.data(), src.data(), src.size());
      ASSERT_EQ(YUYVToRGB24MMX(ctx_, s.data(), dst.data(), w, h, w, h), 1);
      ASSERT_EQ(0, std::memcmp(dst.data(), want.frame.data(), want.frame.size()))
          << (p3 ? "8-pixel" : "16-pixel") << " from value " << first;
    }
  }
}

// A single chroma byte of field_odd that differs from prev_field by x scores 4|x| at itself
// and at each neighbour: at threshold 50, 12 keeps every byte, 13 replaces the byte and its
// neighbours (only those inside the line) by the average of the even lines around them,
// at the line ends and at every block boundary of both paths alike; the last line pair is
// never tested. A change of 6 at the first byte of the next line (score 24) moves nothing,
// and would lower the score of the last byte above it to 40 if the test read past the end.
TEST_F(YuvDiff, MotionThresholdBoundaryAndLineEnds) {
  const uint32_t w = 640, h = 480, pairs = h / 2, line = 2 * w;
  Rng rng(99);
  std::vector<uint8_t> even(std::size_t{line} * pairs), odd(even.size());
  rng.fill(even.data(), even.size());
  rng.fill(odd.data(), odd.size());
  const struct {
    uint32_t pair, pixel;
  } changes[] = {{1, 0}, {2, 4}, {3, 8}, {4, 16}, {5, 300}, {6, 639}, {8, 638}, {239, 320}};
  ASSERT_EQ(ppl_set_intl_3T_threshold(ctx_, 50), 1);
  for (int x : {12, 13, -13})
    for (uint8_t p3 : {uint8_t{0}, uint8_t{1}}) {
      ppl_set_P3_only(ctx_, p3);
      std::vector<uint8_t> prev = odd;
      for (const auto& c : changes) {
        uint8_t& b = prev[std::size_t{c.pair} * line + 2 * c.pixel + 1];
        b = static_cast<uint8_t>(odd[std::size_t{c.pair} * line + 2 * c.pixel + 1] - x);
      }
      prev[std::size_t{7} * line + 1] = static_cast<uint8_t>(odd[std::size_t{7} * line + 1] - 6);
      // The expected odd lines: as read, with the moving bytes averaged.
      std::vector<uint8_t> want = odd;
      if (x == 13 || x == -13)
        for (const auto& c : changes) {
          if (c.pair == pairs - 1) continue;
          for (int j = static_cast<int>(c.pixel) - 1; j <= static_cast<int>(c.pixel) + 1; ++j) {
            if (j < 0 || j >= static_cast<int>(w)) continue;
            const std::size_t i = std::size_t{c.pair} * line + 2 * j + 1;
            want[i] = static_cast<uint8_t>((even[i] + even[i + line] + 1) >> 1);
          }
        }
      Buffer pf(prev.size(), 0), ef(even.size(), 0), of(odd.size(), 0), dst(std::size_t{2} * w * h, 0);
      std::memcpy(pf.data(), prev.data(), prev.size());
      std::memcpy(ef.data(), even.data(), even.size());
      std::memcpy(of.data(), odd.data(), odd.size());
      ASSERT_EQ(IntlYUYVToYUYVMMX(ctx_, pf.data(), ef.data(), of.data(), dst.data(), w, h, w, h), 1);
      for (uint32_t i = 0; i < pairs; ++i) {
        SCOPED_TRACE("x " + std::to_string(x) + (p3 ? " 8-pixel" : " 16-pixel") + " pair " +
                     std::to_string(i));
        EXPECT_EQ(0, std::memcmp(dst.data() + std::size_t{2 * i} * line, &even[std::size_t{i} * line], line));
        EXPECT_EQ(0, std::memcmp(dst.data() + std::size_t{2 * i + 1} * line, &want[std::size_t{i} * line], line));
      }
    }
}

// Units of 12 bytes, 8 pixels: luma at bytes 0, 2, 4, 6 and 8 .. 11, chroma c0 .. c3 at
// 1, 3, 5, 7; chroma row p takes U = a0 a2 b0 b2, V = a1 a3 b1 b3 per unit (a the upper
// line's chroma, b the lower's), the same for both layout names and both paths.
TEST_F(YuvDiff, YuyvyyyyLumaAndChromaMapping) {
  const uint32_t w = 320, h = 240, units = w / 8, lb = 3 * w / 2;
  std::vector<uint8_t> src(std::size_t{lb} * h);
  auto luma = [](uint32_t r, uint32_t x) { return static_cast<uint8_t>(r * 7 + x); };
  auto chroma = [](uint32_t r, uint32_t j, uint32_t i) { return static_cast<uint8_t>(r * 5 + j * 4 + i + 100); };
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t j = 0; j < units; ++j) {
      uint8_t* u = &src[std::size_t{r} * lb + 12 * j];
      for (uint32_t i = 0; i < 4; ++i) u[2 * i] = luma(r, 8 * j + i), u[2 * i + 1] = chroma(r, j, i);
      for (uint32_t i = 0; i < 4; ++i) u[8 + i] = luma(r, 8 * j + 4 + i);
    }
  const std::size_t yp = std::size_t{w} * h, cp = yp / 4;
  for (int name = 0; name < 2; ++name)
    for (uint8_t p3 : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(std::string(name ? "UYVYYYYY" : "YUYVYYYY") + (p3 ? " 8-pixel" : " 16-pixel"));
      ppl_set_P3_only(ctx_, p3);
      Buffer s(src.size(), 0), dst(yp + 2 * cp, 0);
      std::memcpy(s.data(), src.data(), src.size());
      ASSERT_EQ(name ? UYVYYYYYToI420MMX(ctx_, s.data(), dst.data(), w, h, w, h)
                     : YUYVYYYYToI420MMX(ctx_, s.data(), dst.data(), w, h, w, h),
                1);
      int wrong = 0;
      for (uint32_t r = 0; r < h; ++r)
        for (uint32_t x = 0; x < w; ++x) wrong += dst.data()[std::size_t{r} * w + x] != luma(r, x);
      const uint8_t* u = dst.data() + yp;
      const uint8_t* v = u + cp;
      for (uint32_t p = 0; p < h / 2; ++p)
        for (uint32_t j = 0; j < units; ++j) {
          const std::size_t o = std::size_t{p} * (w / 2) + 4 * j;
          const uint8_t want_u[4] = {chroma(2 * p, j, 0), chroma(2 * p, j, 2), chroma(2 * p + 1, j, 0),
                                     chroma(2 * p + 1, j, 2)};
          const uint8_t want_v[4] = {chroma(2 * p, j, 1), chroma(2 * p, j, 3), chroma(2 * p + 1, j, 1),
                                     chroma(2 * p + 1, j, 3)};
          wrong += std::memcmp(u + o, want_u, 4) != 0;
          wrong += std::memcmp(v + o, want_v, 4) != 0;
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_TRUE(dst.guards_intact());
    }
}
