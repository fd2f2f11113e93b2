// The Bayer families on both paths: each path against the scalar model and the two paths
// against each other, on random frames, sizes, qualities, modes, mirrors and controls, for
// every row of bayer_families(). Every output byte, the corrected source and the raw
// statistics are compared, and the guard bytes around every buffer and the output bytes a
// frame must not write are checked. I420's own properties follow at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bayer_families.h"
#include "core_support.h"
#include "core/core.h"
#include "oracle/bayer.h"
#include "orvelin/orvelin.h"
#include "platform/cpuid.h"

namespace bayer_test {

void PrintTo(const bayer_family& f, std::ostream* os) { *os << f.name; }

namespace {

using namespace orvelin;

using core_test::guarded;

struct context {
  ppl_context* c = ppl_init();
  context() {
    uint8_t id[256];
    for (int i = 0; i < 256; ++i) id[i] = static_cast<uint8_t>(i);
    ppl_copy_rgb_gamma_table(c, id);
  }
  ~context() { ppl_free(c); }
  context(const context&) = delete;
  context& operator=(const context&) = delete;
};

struct frame_args {
  int w, h;
  uint32_t q;
  int mode;
  bool hm = false, vm = false;
};
std::string describe(const frame_args& a) {
  return std::to_string(a.w) + "x" + std::to_string(a.h) + " q" + std::to_string(a.q) + " mode " +
         std::to_string(a.mode) + (a.hm ? " h" : "") + (a.vm ? " v" : "");
}

void apply(ppl_context* c, const frame_args& a) {
  ASSERT_EQ(ppl_set_quality(c, a.q), 1);
  ppl_set_h_mirror(c, a.hm);
  ppl_set_v_mirror(c, a.vm);
  ASSERT_EQ(ppl_new_frame_size(c, static_cast<uint32_t>(a.w), static_cast<uint32_t>(a.h)), 1);
  ASSERT_EQ(ppl_set_decimation(c, a.mode, 0, 0), 1);
}

enum class path { p3, sse2 };

bool sse2_takes(const bayer_family& f, const ppl_context* c) {
  if (!cpu_has(cpu_sse2)) return false;
  static uint8_t probe alignas(16)[16];
  return f.sse2_eligible(c, probe, probe);
}

constexpr uint8_t fill = 0xcd;

struct run_result {
  uint8_t result = 0;
  std::vector<uint8_t> src, out;
  ppl_stats stats;
  int32_t marker = 0;
  uint32_t frames = 0;
  bool guards = false;
};

// Runs one driver directly on a copy of raw, with the statistics cleared as the
// dispatcher clears them; the output starts filled with `fill`.
run_result run(const bayer_family& f, ppl_context* c, path p, const std::vector<uint8_t>& raw,
               size_t misalign = 0) {
  guarded s(raw.size(), misalign, 0);
  std::memcpy(s.data(), raw.data(), raw.size());
  guarded d(out_size(f, c), misalign, fill);
  clear_frame_stats(c);
  const uint32_t frames = c->frame_count;
  run_result r;
  r.result = (p == path::p3 ? f.p3 : f.sse2)(c, s.data(), d.data());
  r.src.assign(s.data(), s.data() + raw.size());
  r.out.assign(d.data(), d.data() + d.size());
  r.stats = c->stats;
  r.marker = p == path::p3 ? c->params_p3.fallback_marker_pos : c->params_sse2.fallback_marker_pos;
  r.frames = c->frame_count - frames;
  r.guards = s.guards_intact() && d.guards_intact();
  return r;
}

// The model's controls: the values the path's parameter block holds.
template <class Params>
oracle::BayerControls model_controls(const ppl_context* c, const Params& par, int block) {
  oracle::BayerControls m(c->in_width, c->in_height);
  m.gain_b = par.gain_vec_even[0], m.gain_g = par.gain_vec_even[1], m.gain_r = par.gain_vec_odd[1];
  m.delta_b = par.delta_vec_even[0], m.delta_g = par.delta_vec_even[1];
  m.delta_r = par.delta_vec_odd[1];
  std::copy(c->rgb_gamma_table, c->rgb_gamma_table + 256, m.rgb_gamma.begin());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.yuv_coef[i][j] = par.yuv_coef[3 * i + j][0];
  m.yuv_y_offset = par.yuv_y_offset[0];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m.rgb_matrix[i][j] = par.rgb_matrix[3 * i + j][0];
      m.rgb_ycc[i][j] = par.rgb_ycc_matrix[3 * i + j][0];
    }
  m.rgb_matrix_round = par.rgb_matrix_round[0];
  m.ycc_y_offset = par.ycc_y_offset[0];
  m.edge_threshold = par.edge_threshold_vec[0];
  m.edge_factor = par.edge_factor_vec[0];
  auto band = [](const int16_t* lo, const int16_t* hi) {
    return oracle::Band{lo[0] + 1, hi[0] - 1};
  };
  m.qual_bmgb = band(par.qual_bmgb_lo, par.qual_bmgb_hi);
  m.qual_grmr = band(par.qual_grmr_lo, par.qual_grmr_hi);
  m.qual_bmgb_p_grmr = band(par.qual_bmgb_p_grmr_lo, par.qual_bmgb_p_grmr_hi);
  m.qual_bmgb_m_grmr = band(par.qual_bmgb_m_grmr_lo, par.qual_bmgb_m_grmr_hi);
  const uint16_t* qb[4] = {par.qual_rgb_bounds[0], par.qual_rgb_bounds[1], par.qual_rgb_bounds[2],
                           par.qual_rgb_bounds[3]};
  const int gmin = qb[0][0] & 0xff, rmin = qb[0][0] >> 8, bmin = qb[2][0] & 0xff;
  m.qual_g = {gmin, gmin + (qb[1][0] & 0xff)};
  m.qual_r = {rmin, rmin + (qb[1][0] >> 8)};
  m.qual_b = {bmin, bmin + (qb[3][0] & 0xff)};
  m.qae = {par.qae_min_vec[0], static_cast<uint8_t>(par.qae_max_p1_vec[0] - 1)};
  m.quality = c->quality;
  m.decimation = c->decimation;
  m.h_mirror = c->h_mirror != 0;
  m.v_mirror = c->v_mirror != 0;
  m.mean_collection = c->mean_collection != 0;
  m.path = block;
  m.marker_pos = par.fallback_marker_pos;
  return m;
}

oracle::BayerControls model_controls(const ppl_context* c, path p) {
  return p == path::p3 ? model_controls(c, c->params_p3, 8) : model_controls(c, c->params_sse2, 16);
}

family_model model(const bayer_family& f, const ppl_context* c, path p,
                   const std::vector<uint8_t>& raw) {
  family_model out;
  EXPECT_TRUE(f.model(model_controls(c, p), raw.data(), &out));
  return out;
}

// Index of the first difference, or -1.
long first_diff(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return -1;
}
::testing::AssertionResult same_bytes(const char* what, const std::vector<uint8_t>& got,
                                      const std::vector<uint8_t>& want, size_t n, int row) {
  if (got.size() < n || want.size() < n)
    return ::testing::AssertionFailure() << what << ": sizes " << got.size() << ", " << want.size();
  const long i = first_diff(got.data(), want.data(), n);
  if (i < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " differs at byte " << i << " (row " << i / row << ", column " << i % row
         << "): " << int{got[static_cast<size_t>(i)]} << " instead of "
         << int{want[static_cast<size_t>(i)]};
}

// Two output buffers are equal, plane by plane. With a written mask, `want` is the
// model's: the bytes it writes equal its bytes, the others keep the fill.
::testing::AssertionResult same_output(const std::vector<out_plane>& planes,
                                       const std::vector<uint8_t>& got,
                                       const std::vector<uint8_t>& want,
                                       const std::vector<uint8_t>* written = nullptr) {
  const size_t n = planes.back().offset + planes.back().size;
  if (got.size() != n || want.size() != n || (written && written->size() != n))
    return ::testing::AssertionFailure() << "output sizes " << got.size() << ", " << want.size()
                                         << ", layout " << n;
  for (const out_plane& p : planes)
    for (size_t i = 0; i < p.size; ++i) {
      const size_t k = p.offset + i;
      const bool w = !written || (*written)[k];
      const uint8_t expected = w ? want[k] : fill;
      if (got[k] != expected)
        return ::testing::AssertionFailure()
               << p.name << (w ? " differs" : " written") << " at byte " << i << " (row "
               << i / static_cast<size_t>(p.row_bytes) << ", column "
               << i % static_cast<size_t>(p.row_bytes) << "): " << int{got[k]} << " instead of "
               << int{expected};
    }
  return ::testing::AssertionSuccess();
}

void expect_stats_equal(const ppl_stats& s, const oracle::BayerStats& m) {
  EXPECT_EQ(0, std::memcmp(s.win_rgb, m.win_rgb, sizeof m.win_rgb)) << "grid cells";
  EXPECT_EQ(0, std::memcmp(s.outside_rgb, m.outside_rgb, sizeof m.outside_rgb)) << "sink cell";
  EXPECT_EQ(0, std::memcmp(s.win_cells, m.win_cells, sizeof m.win_cells)) << "cells per region";
  EXPECT_EQ(0, std::memcmp(s.whole_frame_rgb, m.whole_frame_rgb, sizeof m.whole_frame_rgb))
      << "whole frame " << s.whole_frame_rgb[0] << " " << m.whole_frame_rgb[0];
  EXPECT_EQ(0, std::memcmp(s.qae_rgb, m.qae_rgb, sizeof m.qae_rgb)) << "qAE sums";
  EXPECT_EQ(s.n_qae_2x2, m.n_qae_2x2);
  EXPECT_EQ(0, std::memcmp(s.qual_rgb, m.qual_rgb, sizeof m.qual_rgb)) << "qual sums";
  EXPECT_EQ(s.n_qual_2x2, m.n_qual_2x2);
  EXPECT_EQ(0, std::memcmp(s.r_histogram, m.r_histogram, sizeof m.r_histogram)) << "R histogram";
  EXPECT_EQ(0, std::memcmp(s.g_histogram, m.g_histogram, sizeof m.g_histogram)) << "G histogram";
  EXPECT_EQ(0, std::memcmp(s.b_histogram, m.b_histogram, sizeof m.b_histogram)) << "B histogram";
}

// One path on one frame against the model; the 8-pixel path may get buffers off any
// boundary.
void expect_model(const bayer_family& f, ppl_context* c, path p, const std::vector<uint8_t>& raw,
                  const std::string& label, size_t misalign = 0) {
  SCOPED_TRACE(label + (p == path::p3 ? " [8-pixel]" : " [16-pixel]"));
  const family_model want = model(f, c, p, raw);
  const uint32_t scale_before = c->stats.stats_scale;
  const run_result got = run(f, c, p, raw, p == path::p3 ? misalign : 0);
  EXPECT_TRUE(got.guards) << "guard bytes overwritten";
  EXPECT_EQ(got.result, want.frame.result);
  EXPECT_EQ(got.frames, 1u);
  EXPECT_TRUE(same_bytes("source", got.src, want.frame.corrected, want.frame.corrected.size(),
                         c->in_width));
  EXPECT_TRUE(same_output(f.layout(c), got.out, want.bytes, &want.written));
  EXPECT_EQ(got.stats.stats_scale,
            want.frame.scale_recorded ? want.frame.stats_scale : scale_before);
  expect_stats_equal(got.stats, want.frame.stats);
  EXPECT_EQ(got.marker, want.frame.marker_pos);
}

// The two paths on one frame: the same source and output bytes.
::testing::AssertionResult paths_agree(const bayer_family& f, ppl_context* c,
                                       const std::vector<uint8_t>& raw) {
  const run_result x = run(f, c, path::p3, raw), y = run(f, c, path::sse2, raw);
  if (!x.guards || !y.guards) return ::testing::AssertionFailure() << "guard bytes overwritten";
  if (x.src != y.src) return ::testing::AssertionFailure() << "sources differ";
  return same_output(f.layout(c), y.out, x.out);
}

// ---- random controls and frames ---------------------------------------------------------------

int pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

void randomize_controls(ppl_context* c, std::mt19937& rng) {
  if (pick(rng, 0, 3)) ppl_set_rgb_gain(c, pick(rng, 180, 420), pick(rng, 180, 420), pick(rng, 180, 420));
  else ppl_set_rgb_gain(c, pick(rng, 0, 2047), pick(rng, 0, 2047), pick(rng, 0, 2047));
  auto delta = [&] { return pick(rng, 0, 3) ? pick(rng, -24, 24) : pick(rng, -32768, 32767); };
  ppl_set_rgb_delta(c, delta(), delta(), delta());
  switch (pick(rng, 0, 2)) {
    case 0: {
      uint8_t id[256];
      for (int i = 0; i < 256; ++i) id[i] = static_cast<uint8_t>(i);
      ppl_copy_rgb_gamma_table(c, id);
      break;
    }
    case 1: ppl_set_gamma(c, pick(rng, -32, 32)); break;
    default: {
      uint8_t t[256];
      for (uint8_t& x : t) x = static_cast<uint8_t>(pick(rng, 0, 255));
      ppl_copy_rgb_gamma_table(c, t);
      break;
    }
  }
  ppl_set_sat_hue(c, static_cast<uint32_t>(pick(rng, 0, 512)), pick(rng, 0, 359));
  ppl_set_contrast_c(c, pick(rng, -127, 127), nullptr, nullptr);
  if (pick(rng, 0, 2) == 0) {
    int32_t m[9];
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0 ? 256 : 0) + pick(rng, -40, 40);
    ppl_copy_sensor_matrix(c, m);
  }
  ppl_set_edge_threshold(c, static_cast<uint32_t>(pick(rng, 0, 3) ? pick(rng, 0, 200) : pick(rng, 0, 1530)));
  ppl_set_nf88_edge_enhance_factor(c, static_cast<uint32_t>(pick(rng, 0, 256)));
  auto diff_band = [&](auto setter, int spread) {
    const int lo = pick(rng, -spread, spread / 4);
    setter(c, lo, lo + pick(rng, 0, 2 * spread));
  };
  diff_band(ppl_set_qual_BmGb_min_max, 60);
  diff_band(ppl_set_qual_GrmR_min_max, 60);
  diff_band(ppl_set_qual_BmGb_p_GrmR_min_max, 80);
  diff_band(ppl_set_qual_BmGb_m_GrmR_min_max, 80);
  auto level = [&](int& lo, int& hi) {
    lo = pick(rng, 0, 3) ? pick(rng, 0, 60) : 0;
    hi = pick(rng, 0, 3) ? pick(rng, 160, 255) : 255;
  };
  int r0, r1, g0, g1, b0, b1, a0, a1;
  level(r0, r1), level(g0, g1), level(b0, b1), level(a0, a1);
  ppl_set_qual_RGB_min_max(c, r0, r1, g0, g1, b0, b1);
  ppl_set_qAE_RGB_min_max(c, a0, a1);
  ppl_set_mean_collection(c, static_cast<uint8_t>(pick(rng, 0, 4) != 0));
}

// Noise, flat areas with sharp edges in both directions, or smooth gradients: every
// branch of the direction test and of the bands is reached.
std::vector<uint8_t> random_frame(std::mt19937& rng, int w, int h) {
  std::vector<uint8_t> f(static_cast<size_t>(w) * static_cast<size_t>(h));
  const int kind = pick(rng, 0, 2);
  const int a = pick(rng, 0, 255), b = pick(rng, 0, 255), edge_x = pick(rng, 0, w), edge_y = pick(rng, 0, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v;
      if (kind == 0) v = pick(rng, 0, 255);
      else if (kind == 1) v = ((x < edge_x) != (y < edge_y) ? a : b) + pick(rng, -3, 3);
      else v = (a * x / w + b * y / h + (x & 1) * 40 + (y & 1) * 25 + pick(rng, 0, 12));
      f[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  return f;
}

// Both paths against the model, and against each other where the 16-pixel path runs.
void check_frame(const bayer_family& f, ppl_context* c, const frame_args& a,
                 const std::vector<uint8_t>& raw, size_t misalign = 0) {
  apply(c, a);
  const std::string label = describe(a);
  expect_model(f, c, path::p3, raw, label, misalign);
  if (!sse2_takes(f, c)) return;
  expect_model(f, c, path::sse2, raw, label);
  if (a.q > 3) return;
  EXPECT_TRUE(paths_agree(f, c, raw)) << label;
}

class BayerFamily : public ::testing::TestWithParam<bayer_family> {
 protected:
  void SetUp() override {
    if (!cpu_has(cpu_integer_sse)) GTEST_SKIP() << "needs integer SSE";
  }
  void TearDown() override { ppl_drivers = ppl_default_drivers; }
  const bayer_family& fam = GetParam();
  context ctx;
};

// ---- the model and both paths ----------------------------------------------------------------------

TEST_P(BayerFamily, RandomSmallFramesMatchTheModel) {
  std::mt19937 rng(20240601);
  const size_t misaligns[] = {0, 0, 8, 3};
  for (int it = 0; it < 600; ++it) {
    frame_args a;
    // Half the widths are multiples of 32 so that the 16-pixel path runs often.
    a.w = pick(rng, 0, 1) ? 32 * pick(rng, 4, 14) : 8 * pick(rng, 8, 56);
    a.h = 2 * pick(rng, 6, 30);
    a.q = static_cast<uint32_t>(pick(rng, 0, 9) < 9 ? pick(rng, 0, 3) : pick(rng, 4, 5));
    a.mode = pick(rng, -1, 2);
    a.hm = pick(rng, 0, 1), a.vm = pick(rng, 0, 1);
    randomize_controls(ctx.c, rng);
    check_frame(fam, ctx.c, a, random_frame(rng, a.w, a.h), misaligns[pick(rng, 0, 3)]);
    if (HasFailure()) break;
  }
}

TEST_P(BayerFamily, NamedWidthsEveryQualityAndMode) {
  std::mt19937 rng(7);
  for (int w : {64, 128, 176, 352, 360, 640, 704, 720})
    for (int h : {12, 26})
      for (uint32_t q = 0; q <= 5; ++q)
        for (int mode = -1; mode <= 2; ++mode) {
          if (q > 3 && (h == 26 || w > 360)) continue;
          frame_args a{w, h, q, mode, pick(rng, 0, 1) != 0, pick(rng, 0, 1) != 0};
          randomize_controls(ctx.c, rng);
          check_frame(fam, ctx.c, a, random_frame(rng, w, h));
          if (HasFailure()) return;
        }
}

TEST_P(BayerFamily, FullSizeFrames) {
  std::mt19937 rng(99);
  const frame_args cases[] = {
      {1280, 1024, 0, 0, true, false},
      {1280, 1024, 3, 0, false, false},
      {1280, 1024, 1, -1, false, true},
      {1280, 1024, 2, 1, true, true},
  };
  for (const frame_args& a : cases) {
    randomize_controls(ctx.c, rng);
    ppl_set_mean_collection(ctx.c, 1);
    check_frame(fam, ctx.c, a, random_frame(rng, a.w, a.h));
  }
}

// Every width the geometry accepts at every quality, on the 8-pixel path against the
// model.
TEST_P(BayerFamily, EveryWidthMatchesTheModel) {
  std::mt19937 rng(3);
  for (int w = 64; w <= 1280; w += 8)
    for (uint32_t q = 0; q <= 3; ++q) {
      frame_args a{w, 2 * pick(rng, 6, 8), q, pick(rng, -1, 2), pick(rng, 0, 1) != 0,
                   pick(rng, 0, 1) != 0};
      randomize_controls(ctx.c, rng);
      apply(ctx.c, a);
      expect_model(fam, ctx.c, path::p3, random_frame(rng, a.w, a.h), describe(a));
      if (HasFailure()) return;
    }
}

// The two paths give the same bytes for every width the 16-pixel path takes, at every
// quality and mode.
TEST_P(BayerFamily, PathsAgreeOnEveryWidth) {
  if (!cpu_has(cpu_sse2)) GTEST_SKIP() << "needs SSE2";
  std::mt19937 rng(11);
  int compared = 0;
  for (int w = 128; w <= 1280; w += 16)
    for (uint32_t q = 0; q <= 3; ++q)
      for (int mode = -1; mode <= 2; ++mode) {
        frame_args a{w, 2 * pick(rng, 6, 9), q, mode, pick(rng, 0, 1) != 0, pick(rng, 0, 1) != 0};
        apply(ctx.c, a);
        if (!sse2_takes(fam, ctx.c)) continue;
        randomize_controls(ctx.c, rng);
        ASSERT_TRUE(paths_agree(fam, ctx.c, random_frame(rng, a.w, a.h))) << describe(a);
        ++compared;
      }
  EXPECT_GT(compared, fam.sse2_sweep_frames);
}

// ---- path choice ----------------------------------------------------------------------------------

TEST_P(BayerFamily, SixteenPixelPathTakesEveryFrameOfWholeBlocks) {
  if (!cpu_has(cpu_sse2)) GTEST_SKIP() << "needs SSE2";
  fam.count_paths();
  std::mt19937 rng(5);
  for (const path_case& it : fam.path_cases) {
    const std::string label = std::to_string(it.w) + "x" + std::to_string(it.h) + " mode " +
                              std::to_string(it.mode) + " misaligned by " +
                              std::to_string(it.misalign);
    apply(ctx.c, frame_args{it.w, it.h, 3, it.mode});
    const std::vector<uint8_t> raw = random_frame(rng, it.w, it.h);
    guarded s(raw.size(), it.misalign, 0);
    std::memcpy(s.data(), raw.data(), raw.size());
    guarded d(out_size(fam, ctx.c));
    calls = {};
    EXPECT_EQ(fam.process(ctx.c, s.data(), d.data(), static_cast<uint32_t>(it.w),
                          static_cast<uint32_t>(it.h)),
              1)
        << label;
    EXPECT_EQ(calls.sse2, it.sse2 ? 1 : 0) << label;
    EXPECT_EQ(calls.p3, it.sse2 ? 0 : 1) << label;
    EXPECT_TRUE(s.guards_intact() && d.guards_intact()) << label;
  }
}

// ---- statistics --------------------------------------------------------------------------------------

// A uniform frame reports its own level as the whole-frame mean at every quality on
// both paths (the scale of each quality follows the cells it samples), as the mean of
// every sub-window, small frames included, and as that of the sink when it has cells.
TEST_P(BayerFamily, UniformFrameReportsItsLevel) {
  const int sizes[][2] = {{128, 24}, {136, 26}, {144, 30}, {176, 144}, {200, 36},
                          {352, 288}, {360, 240}, {720, 480}, {1280, 1024}};
  for (const auto& sz : sizes) {
    const int w = sz[0], h = sz[1];
    for (int level : {21, 100, 201}) {
      std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h),
                               static_cast<uint8_t>(level));
      for (uint32_t q = 0; q <= 3; ++q)
        for (int p3 = 0; p3 <= 1; ++p3) {
          if (w * h > 400000 && (level != 100 || q == 2)) continue;
          const std::string label = std::to_string(w) + "x" + std::to_string(h) + " q" +
                                    std::to_string(q) + (p3 ? " 8-pixel" : " 16-pixel");
          ppl_set_quality(ctx.c, q);
          ppl_set_P3_only(ctx.c, static_cast<uint8_t>(p3));
          ASSERT_EQ(ppl_new_frame_size(ctx.c, static_cast<uint32_t>(w), static_cast<uint32_t>(h)), 1);
          guarded s(raw.size()), d(out_size(fam, ctx.c));
          std::memcpy(s.data(), raw.data(), raw.size());
          ASSERT_EQ(fam.process(ctx.c, s.data(), d.data(), static_cast<uint32_t>(w),
                                static_cast<uint32_t>(h)),
                    1);
          const uint32_t* m = ppl_rgb_means_whole_frame(ctx.c);
          for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(m[ch] / 256.0, level, level * 0.01) << label << " channel " << ch;
          if (q == 3) continue;
          const uint32_t* win = ppl_rgb_means_sub_windows(ctx.c);
          const uint32_t* sink = ppl_rgb_means_outside_all_sub_windows(ctx.c);
          for (int i = 0; i <= 48; ++i) {
            if (i == 48 && ctx.c->stats.win_cells[i] == 0) continue;
            const uint32_t* cell = i < 48 ? win + 3 * i : sink;
            for (int ch = 0; ch < 3; ++ch)
              ASSERT_EQ(cell[ch], static_cast<uint32_t>(level) * 256) << label << " region " << i;
          }
          for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(ppl_rgb_means_all_sub_windows(ctx.c)[ch], (48u * level * 256 * 341) >> 14)
                << label;
        }
    }
  }
  ppl_set_P3_only(ctx.c, 0);
}

// The means the dispatcher reports, against the model's: narrow frames, whose windows
// are one block wide or lie past the last block the walk steps at, low ones, whose
// windows are one or two line pairs high, and standard sizes, where the walk reaches
// every window itself.
TEST_P(BayerFamily, EverySubWindowReportsTheMeanOfItsCells) {
  const int sizes[][2] = {{64, 48},  {128, 48},  {136, 48}, {160, 120}, {176, 144},
                          {288, 48}, {512, 48},  {640, 12}, {640, 14},  {640, 22},
                          {640, 24}, {640, 26},  {320, 240}, {640, 480}};
  std::mt19937 rng(226);
  for (const auto& sz : sizes)
    for (uint32_t q = 0; q <= 2; ++q)
      for (path p : {path::p3, path::sse2}) {
        frame_args a{sz[0], sz[1], q, 0, pick(rng, 0, 1) == 1, pick(rng, 0, 1) == 1};
        randomize_controls(ctx.c, rng);
        ppl_set_mean_collection(ctx.c, 1);
        apply(ctx.c, a);
        ppl_set_P3_only(ctx.c, p == path::p3);
        if (p == path::sse2 && !sse2_takes(fam, ctx.c)) continue;
        const std::string label = describe(a) + (p == path::p3 ? " 8-pixel" : " 16-pixel");
        const std::vector<uint8_t> raw = random_frame(rng, a.w, a.h);
        const family_model want = model(fam, ctx.c, p, raw);
        const oracle::BayerMeans m = oracle::frame_means(model_controls(ctx.c, p), want.frame);
        guarded s(raw.size()), d(out_size(fam, ctx.c));
        std::memcpy(s.data(), raw.data(), raw.size());
        ASSERT_EQ(fam.process(ctx.c, s.data(), d.data(), static_cast<uint32_t>(a.w),
                              static_cast<uint32_t>(a.h)),
                  1)
            << label;
        const ppl_stats& st = ctx.c->stats;
        for (int i = 0; i < 48; ++i) EXPECT_GT(st.win_cells[i], 0u) << label << " window " << i;
        EXPECT_EQ(0, std::memcmp(st.win_cells, m.win_cells, sizeof m.win_cells)) << label;
        EXPECT_EQ(0, std::memcmp(ppl_rgb_means_sub_windows(ctx.c), m.win_rgb, sizeof m.win_rgb))
            << label;
        auto same3 = [](const uint32_t* got, const uint32_t* want3) {
          return got[0] == want3[0] && got[1] == want3[1] && got[2] == want3[2];
        };
        EXPECT_TRUE(same3(ppl_rgb_means_all_sub_windows(ctx.c), m.all_windows_rgb)) << label;
        EXPECT_TRUE(same3(ppl_rgb_means_outside_all_sub_windows(ctx.c), m.outside_rgb)) << label;
        EXPECT_TRUE(same3(ppl_rgb_means_whole_frame(ctx.c), m.whole_frame_rgb)) << label;
        EXPECT_TRUE(same3(ppl_qAE_rgb_means_whole_frame(ctx.c), m.qae_rgb)) << label;
        EXPECT_TRUE(same3(ppl_qual_rgb_means_whole_frame(ctx.c), m.qual_rgb)) << label;
        EXPECT_EQ(ppl_n_qAE_2x2_whole_frame(ctx.c), m.n_qae_2x2) << label;
        EXPECT_EQ(ppl_n_qual_2x2_whole_frame(ctx.c), m.n_qual_2x2) << label;
      }
  ppl_set_P3_only(ctx.c, 0);
}

// The first sample of each gathering line pair pairs blocks of that line pair only, so
// a frame's statistics do not depend on the frame before it.
TEST_P(BayerFamily, StatisticsDoNotDependOnTheFrameBefore) {
  std::mt19937 rng(17);
  for (uint32_t q = 0; q <= 3; ++q)
    for (path p : {path::p3, path::sse2}) {
      frame_args a{256, 40, q, 0};
      apply(ctx.c, a);
      if (p == path::sse2 && !sse2_takes(fam, ctx.c)) continue;
      const std::vector<uint8_t> frame = random_frame(rng, a.w, a.h);
      run(fam, ctx.c, p, random_frame(rng, a.w, a.h));
      const run_result first = run(fam, ctx.c, p, frame);
      run(fam, ctx.c, p, std::vector<uint8_t>(frame.size(), 0xff));
      const run_result second = run(fam, ctx.c, p, frame);
      EXPECT_EQ(0, std::memcmp(&first.stats, &second.stats, sizeof first.stats)) << describe(a);
    }
}

// ---- mended faults, pinned ----------------------------------------------------------------------------

// A large offset saturates bright samples to white instead of wrapping them to black.
TEST_P(BayerFamily, LargeOffsetSaturates) {
  ASSERT_EQ(ppl_set_rgb_gain(ctx.c, 2047, 2047, 2047), 1);
  ASSERT_EQ(ppl_set_rgb_delta(ctx.c, 32767, 32767, 32767), 1);
  for (path p : {path::p3, path::sse2}) {
    apply(ctx.c, frame_args{128, 12, 3, 0});
    if (p == path::sse2 && !sse2_takes(fam, ctx.c)) continue;
    std::vector<uint8_t> raw(128 * 12);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i);
    const run_result r = run(fam, ctx.c, p, raw);
    EXPECT_TRUE(std::all_of(r.src.begin(), r.src.end(), [](uint8_t x) { return x == 255; }));
  }
}

// The substitute frame of 2:1 stays inside its output at a width whose rows are not
// whole 8-byte groups.
TEST_P(BayerFamily, SubstituteFrameStaysInsideTheOutput) {
  std::mt19937 rng(1);
  for (int mode = -1; mode <= 2; ++mode)
    for (uint32_t q : {4u, 5u}) {
      const frame_args a{72, 12, q, mode};
      apply(ctx.c, a);
      expect_model(fam, ctx.c, path::p3, random_frame(rng, 72, 12), describe(a));
    }
}

INSTANTIATE_TEST_SUITE_P(Families, BayerFamily, ::testing::ValuesIn(bayer_families()),
                         [](const ::testing::TestParamInfo<bayer_family>& i) {
                           return std::string(i.param.name);
                         });

// ---- I420 alone -------------------------------------------------------------------------------

class BayerI420 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cpu_has(cpu_integer_sse)) GTEST_SKIP() << "needs integer SSE";
  }
  const bayer_family fam = i420_row();
  context ctx;
};

// The edge-enhancement correction is formed without the 16-bit wrap: with the largest
// factor a strong edge saturates in its own direction.
TEST_F(BayerI420, StrongEdgeEnhancementSaturatesInItsDirection) {
  ASSERT_EQ(ppl_set_nf88_edge_enhance_factor(ctx.c, 256), 1);
  ASSERT_EQ(ppl_set_edge_threshold(ctx.c, 0), 1);
  const frame_args a{128, 24, 0, 0};
  apply(ctx.c, a);
  // Vertical bands of 0 and 255, four columns wide.
  std::vector<uint8_t> raw(128 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 128; ++x) raw[static_cast<size_t>(y * 128 + x)] = (x / 4) % 2 ? 255 : 0;
  oracle::BayerOutput want;
  ASSERT_TRUE(oracle::bayer_to_i420(model_controls(ctx.c, path::p3), raw.data(), &want));
  // Somewhere the product t x f leaves 16 bits and the pixel still goes to white or black
  // with the sign of t.
  int saturated = 0;
  for (int y = 1; y < 23; ++y)
    for (int x = 1; x < 127; ++x) {
      auto Y = [&](int yy, int xx) { return int{want.luma.at(yy, xx)}; };
      int dv = 0, dh = 0;
      for (int d = -1; d <= 1; ++d) {
        dv += Y(y + 1, x + d) - Y(y - 1, x + d);
        dh += Y(y + d, x + 1) - Y(y + d, x - 1);
      }
      const int t = dv + dh;
      if (t * 64 > 32767 && want.luma_final.at(y, x) == 255) ++saturated;
      if (t * 64 < -32768 && want.luma_final.at(y, x) == 0) ++saturated;
    }
  EXPECT_GT(saturated, 0);
  expect_model(fam, ctx.c, path::p3, raw, describe(a));
  if (sse2_takes(fam, ctx.c)) expect_model(fam, ctx.c, path::sse2, raw, describe(a));
}

// Mirrored planes are the mirror images of the unmirrored ones, at 2:1 and 4:1 too; at
// 1:2 each row is the exact mirror and v_mirror repeats the bottom row.
TEST_F(BayerI420, MirrorsGiveMirrorImages) {
  std::mt19937 rng(23);
  for (int mode = -1; mode <= 2; ++mode)
    for (uint32_t q = 0; q <= 3; ++q) {
      const std::vector<uint8_t> raw = random_frame(rng, 192, 28);
      apply(ctx.c, frame_args{192, 28, q, mode});
      const run_result plain = run(fam, ctx.c, path::p3, raw);
      apply(ctx.c, frame_args{192, 28, q, mode, true, false});
      const run_result h = run(fam, ctx.c, path::p3, raw);
      apply(ctx.c, frame_args{192, 28, q, mode, false, true});
      const run_result v = run(fam, ctx.c, path::p3, raw);
      const int wo = ctx.c->out_width, ho = ctx.c->out_height;
      for (int r = 0; r < ho; ++r)
        for (int x = 0; x < wo; ++x) {
          const uint8_t base = plain.out[static_cast<size_t>(r * wo + x)];
          ASSERT_EQ(h.out[static_cast<size_t>(r * wo + wo - 1 - x)], base) << "q" << q << " mode " << mode;
          if (mode >= 0) {
            ASSERT_EQ(v.out[static_cast<size_t>((ho - 1 - r) * wo + x)], base);
          }
        }
      if (mode < 0) {
        // Bottom row repeats the row above it; the top row is the last line widened.
        const auto y_end = v.out.begin() + ctx.c->out_pixels;
        const auto plain_y_end = plain.out.begin() + ctx.c->out_pixels;
        EXPECT_TRUE(std::equal(y_end - wo, y_end, y_end - 2 * wo));
        EXPECT_TRUE(std::equal(v.out.begin(), v.out.begin() + wo, plain_y_end - 2 * wo));
      }
    }
}

// ---- YUYV and UYVY alone ------------------------------------------------------------------------

class BayerPacked : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cpu_has(cpu_integer_sse)) GTEST_SKIP() << "needs integer SSE";
  }
  const bayer_family yuyv = yuyv_row(), uyvy = uyvy_row(), i420 = i420_row();
  context ctx;
};

// The two byte orders hold the same pixels, their luma is I420's at every mode and their
// even rows' chroma I420's at full size; the source and the statistics are I420's on the
// same path.
TEST_F(BayerPacked, SamePixelsAsEachOtherAndAsI420) {
  std::mt19937 rng(31);
  for (path p : {path::p3, path::sse2})
    for (uint32_t q = 0; q <= 3; ++q)
      for (int mode = -1; mode <= 2; ++mode) {
        const frame_args a{256, 2 * pick(rng, 6, 20), q, mode, pick(rng, 0, 1) != 0,
                           pick(rng, 0, 1) != 0};
        apply(ctx.c, a);
        if (p == path::sse2 && !(sse2_takes(yuyv, ctx.c) && sse2_takes(i420, ctx.c))) continue;
        randomize_controls(ctx.c, rng);
        ppl_set_mean_collection(ctx.c, 1);
        const std::vector<uint8_t> raw = random_frame(rng, a.w, a.h);
        const run_result y = run(yuyv, ctx.c, p, raw), u = run(uyvy, ctx.c, p, raw);
        const run_result planar = run(i420, ctx.c, p, raw);
        const std::string label = describe(a) + (p == path::p3 ? " [8-pixel]" : " [16-pixel]");
        const int wo = ctx.c->out_width;
        for (size_t i = 0; i + 1 < y.out.size(); i += 2) {
          ASSERT_EQ(y.out[i], u.out[i + 1]) << label << " byte " << i;
          ASSERT_EQ(y.out[i + 1], u.out[i]) << label << " byte " << i;
          ASSERT_EQ(y.out[i], planar.out[i / 2]) << label << " luma " << i / 2;
        }
        // I420's chroma row r is the even frame row of its line pair: bottom-up the lower
        // row in memory.
        if (mode == 0)
          for (int r = 0; r < ctx.c->out_height / 2; ++r)
            for (int m = 0; m < wo / 2; ++m) {
              const size_t at = static_cast<size_t>((2 * r + (a.vm ? 1 : 0)) * 2 * wo + 4 * m);
              const size_t c = static_cast<size_t>(ctx.c->out_pixels + r * (wo / 2) + m);
              ASSERT_EQ(y.out[at + 1], planar.out[c]) << label;
              ASSERT_EQ(y.out[at + 3], planar.out[c + static_cast<size_t>(ctx.c->out_pixels_div4)]) << label;
            }
        EXPECT_EQ(y.src, planar.src) << label;
        EXPECT_EQ(0, std::memcmp(&y.stats, &planar.stats, sizeof y.stats)) << label;
        EXPECT_EQ(0, std::memcmp(&u.stats, &planar.stats, sizeof u.stats)) << label;
      }
}

// Black lines counted in the output height are left as they were; the picture fills the
// first rows, or the last ones with v_mirror.
TEST_F(BayerPacked, BlackLinesAreLeftAsTheyWere) {
  std::mt19937 rng(37);
  for (path p : {path::p3, path::sse2})
    for (uint32_t q : {0u, 2u, 3u})
      for (int mode = -1; mode <= 2; ++mode)
        for (bool vm : {false, true}) {
          const frame_args a{192, 28, q, mode, pick(rng, 0, 1) != 0, vm};
          apply(ctx.c, a);
          if (p == path::sse2 && !sse2_takes(yuyv, ctx.c)) continue;
          const std::vector<uint8_t> raw = random_frame(rng, a.w, a.h);
          const run_result plain = run(yuyv, ctx.c, p, raw);
          ASSERT_EQ(ppl_set_decimation(ctx.c, mode, 5, 6), 1);
          const run_result lined = run(yuyv, ctx.c, p, raw);
          const std::string label = describe(a);
          ASSERT_TRUE(lined.guards) << label;
          const size_t picture = plain.out.size(), lines = lined.out.size() - picture;
          ASSERT_EQ(lines, static_cast<size_t>(11 * 2 * ctx.c->out_width)) << label;
          const size_t at = vm ? lines : 0;
          EXPECT_TRUE(std::equal(plain.out.begin(), plain.out.end(), lined.out.begin() + static_cast<long>(at)))
              << label;
          const auto untouched = [](uint8_t b) { return b == fill; };
          EXPECT_TRUE(std::all_of(lined.out.begin() + static_cast<long>(vm ? 0 : picture),
                                  lined.out.begin() + static_cast<long>(vm ? lines : lined.out.size()),
                                  untouched))
              << label;
        }
}

// ---- RGB alone -------------------------------------------------------------------------------

// The way back from YCbCr on both paths against the model, for every Y, Cb and Cr: its
// saturation order is part of the result.
template <class Path>
void expect_way_back_as_modelled() {
  using namespace orvelin::simd;
  using V = typename Path::V;
  constexpr int L = V::bytes / 2;
  const bayer::ycc_back<V> k = bayer::load_ycc_back<Path>();
  int bad = 0;
  for (int cb = -128; cb < 128 && bad == 0; ++cb)
    for (int cr = -128; cr < 128; ++cr)
      for (int y0 = 0; y0 < 256; y0 += L) {
        int16_t y[L];
        int r[L], g[L], b[L];
        for (int i = 0; i < L; ++i) y[i] = static_cast<int16_t>(y0 + i);
        V vr, vg, vb;
        bayer::ycc_to_rgb(k, load<V>(y), set1_i16<V>(static_cast<int16_t>(cb)),
                          set1_i16<V>(static_cast<int16_t>(cr)), vr, vg, vb);
        uint8_t out[3][V::bytes];
        store(out[0], packus16(vr, vr)), store(out[1], packus16(vg, vg)), store(out[2], packus16(vb, vb));
        for (int i = 0; i < L; ++i) {
          oracle::rgb_from_ycc(y0 + i, cb, cr, &r[i], &g[i], &b[i]);
          if (out[0][i] != r[i] || out[1][i] != g[i] || out[2][i] != b[i]) {
            if (++bad < 4) ADD_FAILURE() << "Y " << y0 + i << " Cb " << cb << " Cr " << cr;
          }
        }
      }
  Path::end();
}

class BayerRgb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cpu_has(cpu_integer_sse)) GTEST_SKIP() << "needs integer SSE";
  }
  const bayer_family rgb24 = rgb24_row(), rgb32 = rgb32_row(), i420 = i420_row();
  context ctx;
};

TEST_F(BayerRgb, WayBackFromYCbCrMatchesTheModelForEveryInput) {
  expect_way_back_as_modelled<P3>();
  if (cpu_has(cpu_sse2)) expect_way_back_as_modelled<Sse2>();
}

// At the default colour controls the RGB matrix is the unit matrix, which quality 3
// skips: every mode and mirror, both paths and formats, against the model.
TEST_F(BayerRgb, UnitMatrixMatchesTheModel) {
  std::mt19937 rng(43);
  for (const bayer_family* fam : {&rgb24, &rgb32})
    for (int w : {64, 72, 136, 256, 720})
      for (int mode = -1; mode <= 2; ++mode) {
        ppl_reset_all_controls(ctx.c);
        const frame_args a{w, 2 * pick(rng, 6, 12), 3, mode, pick(rng, 0, 1) != 0,
                           pick(rng, 0, 1) != 0};
        check_frame(*fam, ctx.c, a, random_frame(rng, a.w, a.h), pick(rng, 0, 1) ? 0 : 4);
        ASSERT_EQ(ctx.c->params_p3.rgb_matrix[0][0], 64);
        if (HasFailure()) return;
      }
}

// The statistics come from the engine's walk: an RGB frame gathers what the I420
// conversion of the same frame gathers on the same path.
TEST_F(BayerRgb, StatisticsAreThoseOfI420) {
  std::mt19937 rng(31);
  for (uint32_t q = 0; q <= 3; ++q)
    for (path p : {path::p3, path::sse2})
      for (int mode : {0, 1, -1}) {
        const frame_args a{pick(rng, 0, 1) ? 256 : 200, 2 * pick(rng, 12, 40), q, mode};
        apply(ctx.c, a);
        if (p == path::sse2 && !sse2_takes(rgb24, ctx.c)) continue;
        randomize_controls(ctx.c, rng);
        ppl_set_mean_collection(ctx.c, 1);
        const std::vector<uint8_t> raw = random_frame(rng, a.w, a.h);
        const run_result x = run(i420, ctx.c, p, raw), y = run(rgb24, ctx.c, p, raw);
        EXPECT_EQ(0, std::memcmp(&x.stats, &y.stats, sizeof x.stats)) << describe(a);
      }
}

// An RGB32 frame holds the pixels of the RGB24 frame, a zero byte after each, at every
// mode with both mirrors (1:2 included, whose widened rows are longest).
TEST_F(BayerRgb, Rgb32HoldsTheRgb24Pixels) {
  std::mt19937 rng(37);
  for (uint32_t q = 0; q <= 3; ++q)
    for (int mode = -1; mode <= 2; ++mode)
      for (path p : {path::p3, path::sse2}) {
        const frame_args a{144, 20, q, mode, true, pick(rng, 0, 1) != 0};
        apply(ctx.c, a);
        if (p == path::sse2 && !sse2_takes(rgb24, ctx.c)) continue;
        randomize_controls(ctx.c, rng);
        const std::vector<uint8_t> raw = random_frame(rng, a.w, a.h);
        const run_result x = run(rgb24, ctx.c, p, raw), y = run(rgb32, ctx.c, p, raw);
        ASSERT_TRUE(x.guards && y.guards) << describe(a);
        const size_t n = static_cast<size_t>(ctx.c->out_pixels);
        for (size_t i = 0; i < n; ++i) {
          ASSERT_TRUE(std::equal(&x.out[3 * i], &x.out[3 * i + 3], &y.out[4 * i])) << describe(a) << " pixel " << i;
          ASSERT_EQ(y.out[4 * i + 3], 0);
        }
      }
}

// Black lines that ppl_set_decimation adds are left as they were: the picture fills the
// last rows in memory (the first with v_mirror, but for the substitute frame), byte for
// byte the frame without them, on any destination address.
TEST_F(BayerRgb, BlackLinesAreLeftAsTheyWere) {
  std::mt19937 rng(41);
  for (const bayer_family* fam : {&rgb24, &rgb32})
    for (uint32_t q : {0u, 3u, 5u})
      for (int mode = -1; mode <= 2; ++mode)
        for (bool vm : {false, true}) {
          const frame_args a{200, 28, q, mode, true, vm};
          apply(ctx.c, a);
          const std::vector<uint8_t> raw = random_frame(rng, a.w, a.h);
          const run_result plain = run(*fam, ctx.c, path::p3, raw);
          const size_t picture = plain.out.size();
          ASSERT_EQ(ppl_set_decimation(ctx.c, mode, 3, 2), 1);
          const size_t row = static_cast<size_t>(fam == &rgb24 ? 3 : 4) * static_cast<size_t>(ctx.c->out_width);
          const run_result lines = run(*fam, ctx.c, path::p3, raw, 4);
          ASSERT_TRUE(lines.guards);
          ASSERT_EQ(lines.out.size(), picture + 5 * row);
          // The substitute frame ignores v_mirror: it always ends at the last row.
          const bool top = vm && q <= 3;
          const auto start = lines.out.begin() + static_cast<long>(top ? 0 : 5 * row);
          EXPECT_TRUE(std::equal(plain.out.begin(), plain.out.end(), start)) << fam->name << " " << describe(a);
          const auto blank = top ? lines.out.begin() + static_cast<long>(picture) : lines.out.begin();
          EXPECT_TRUE(std::all_of(blank, blank + static_cast<long>(5 * row), [](uint8_t b) { return b == fill; }))
              << fam->name << " " << describe(a);
        }
}

}  // namespace
}  // namespace bayer_test