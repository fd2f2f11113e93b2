// The YUV-input and interlaced converters on both paths against the scalar model: random
// fields and frames at every row of the frame-size table and at small geometries set
// directly, every output byte compared, guard bytes and untouched bytes checked.
#include <gtest/gtest.h>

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
// caught by the sanitizer.
class Buffer {
 public:
  static constexpr std::size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xa5;
  Buffer(std::size_t size, std::size_t offset)
      : size_(size), offset_(offset), total_(kGuard + offset + size + kGuard),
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
  // Now and then a whole uniform region or an odd field equal to the previous one.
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
    Buffer s(interlaced ? 0 : src.size(), offset), pf(prev.size(), offset), ef(even.size(), offset),
        of(odd.size(), offset), dst(want.frame.size(), offset);
    if (!interlaced) std::memcpy(s.data(), src.data(), src.size());
    if (interlaced) {
      std::memcpy(pf.data(), prev.data(), prev.size());
      std::memcpy(ef.data(), even.data(), even.size());
      std::memcpy(of.data(), odd.data(), odd.size());
    }
    std::vector<uint8_t> before(dst.size());
    rng.fill(before.data(), before.size());
    std::memcpy(dst.data(), before.data(), before.size());

    orvelin::frame_ptrs ptrs{{s.data(), nullptr, nullptr}, 1, dst.data(), nullptr};
    if (interlaced) ptrs = {{pf.data(), ef.data(), of.data()}, 3, dst.data(), nullptr};
    if (e.i420) ptrs.dst_u = dst.data() + ctx_->out_pixels;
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

// Small frames set through the geometry calls: any mode and black-line counts, widths of
// whole 16-pixel blocks from the 16-pixel path's smallest (128) up whose output rows are
// whole 16-pixel steps (input widths of 32 pixels at 2:1, of 64 at 4:1).
Frame random_small_frame(Rng& rng) {
  Geometry g;
  g.mode = rng.below(4) - 1;
  const int step = g.mode == 2 ? 64 : g.mode == 1 ? 32 : 16;
  g.in_width = 128 + step * rng.below(256 / step + 1);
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
    for (int i = 0; i < 40; ++i) sse2_runs += compare(e, random_small_frame(rng), random_controls(rng), rng);
    EXPECT_GT(sse2_runs, 0) << oracle::name(e.conv);
    if (HasFailure()) return;
  }
}

}  // namespace
