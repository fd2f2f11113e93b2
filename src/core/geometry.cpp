// Frame geometry, decimation, the frame scales and statistics grid, and the output
// geometry of both parameter blocks.
#include <cstdint>

#include "core/blocks.h"
#include "core/core.h"
#include "platform/cpuid.h"
#include "platform/fpu.h"

namespace orvelin {
namespace {

struct out_size {
  int64_t width, height;
};

out_size output_of(int64_t in_w, int64_t in_h, int32_t mode, int32_t top, int32_t bottom) {
  int64_t w = mode < 0 ? in_w * 2 : in_w >> mode;
  int64_t h = mode < 0 ? in_h * 2 : in_h >> mode;
  return {w, h + top + bottom};
}

bool output_fits(const out_size& o) {
  return o.width >= 0 && o.height >= 0 && o.width <= max_out_width && o.height <= max_out_height;
}

void store_output(ppl_context* c) {
  out_size o = output_of(c->in_width, c->in_height, c->decimation, c->top_black_lines,
                         c->bottom_black_lines);
  c->out_width = static_cast<int32_t>(o.width);
  c->out_height = static_cast<int32_t>(o.height);
  c->out_width_div2 = c->out_width / 2;
  c->out_pixels = c->out_width * c->out_height;
  c->out_pixels_div4 = c->out_pixels / 4;
}

// The builders of a geometry: every size-dependent entry when the input size may have
// changed, the output geometry alone when only the mode or the black lines did.
uint8_t run_geometry_builders(ppl_context* c, bool size_changed) {
  uint8_t r = 1;
  if (cpu_has(cpu_integer_sse)) {
    if (size_changed) r &= build_stats_grid_p3(c);
    r &= build_out_geometry_p3(c);
    if (size_changed) r &= build_frame_scales_p3(c);
  }
  if (cpu_has(cpu_sse2)) {
    if (size_changed && c->in_width >= sse2_min_width) r &= build_stats_grid_sse2(c);
    r &= build_out_geometry_sse2(c);
    if (size_changed) r &= build_frame_scales_sse2(c);
  }
  return r;
}

// Stores a whole geometry and rebuilds its entries in one bracket, after checking the
// output it gives: the input size, the mode and the black lines are judged together, so
// lines left from an earlier mode never refuse a geometry that sets its own. Nothing is
// stored unless the entries can be built from it too.
uint8_t store_geometry(ppl_context* c, int32_t width, int32_t height, int32_t mode, int32_t top,
                       int32_t bottom, bool size_changed) {
  if (!output_fits(output_of(width, height, mode, top, bottom))) return 0;
  fp_bracket fp;
  if (!fp.ok()) return 0;
  c->in_width = width;
  c->in_height = height;
  c->in_pixels = width * height;
  c->in_pixels_div2 = c->in_pixels / 2;
  c->in_pixels_div4 = c->in_pixels / 4;
  c->in_pixels_div8 = c->in_pixels / 8;
  c->decimation = mode;
  c->top_black_lines = top;
  c->bottom_black_lines = bottom;
  store_output(c);
  return run_geometry_builders(c, size_changed);
}

}  // namespace

// ---- builders -----------------------------------------------------------------------

template <class B>
uint8_t build_stats_grid_t(ppl_context* c, B& b) {
  const int bw = block_pixels<B>();
  b.cell_blocks = (c->in_width / bw) / 8;
  b.cell_pairs = (c->in_height / 2) / 6;
  b.win_first_block = 0;
  b.win_first_pair = 0;
  b.win_block_limit = b.win_width_blocks = 8 * b.cell_blocks;
  b.win_height_pairs = 6 * b.cell_pairs;
  // Cell pixels: block width x 2 lines per line pair.
  uint32_t cell = static_cast<uint32_t>(2 * bw * b.cell_pairs * b.cell_blocks);
  uint32_t rb = cell >> 2, g = cell >> 1;
  b.win_recip_r = b.win_recip_b = rb ? (1u << 20) / rb : 0;
  b.win_recip_g = g ? (1u << 20) / g : 0;
  return 1;
}
PPL_DEFINE_BUILDER(build_stats_grid)

template <class B>
uint8_t build_frame_scales_t(ppl_context* c, B& b) {
  const int bw = block_pixels<B>();
  const int32_t w = c->in_width, h = c->in_height;
  b.blocks_per_line = w / bw;
  b.line_pairs = h / 2;
  // A quality samples one step of bw / 2 cells of 2 x 2 samples at every odd line pair
  // and odd block of its gathering range; the scale makes those cells stand for the
  // whole frame (256 = every cell sampled), so a uniform frame reports its own level.
  const int32_t n = b.blocks_per_line, pairs = b.line_pairs;
  const uint64_t frame = 64ull * static_cast<uint32_t>(c->in_pixels);
  auto scale = [&](int32_t rows, int32_t cols) -> uint32_t {
    if (rows <= 0 || cols <= 0) return 0;
    return static_cast<uint32_t>(frame / (uint64_t{static_cast<uint32_t>(bw / 2)} *
                                          static_cast<uint32_t>(rows) * static_cast<uint32_t>(cols)));
  };
  // Odd line pairs and odd blocks of: q0 pairs 1..P-3, blocks 1..n-4; q1 pairs 1..P-3,
  // blocks 1..n-3; q2 pairs 1..P-2, blocks 1..n-2; q3 every line pair and block.
  b.stats_scale_q0 = scale((pairs - 2) / 2, (n - 3) / 2);
  b.stats_scale_q1 = scale((pairs - 2) / 2, (n - 2) / 2);
  b.stats_scale_q2 = scale((pairs - 1) / 2, (n - 1) / 2);
  b.stats_scale_q3 = scale(pairs / 2, n / 2);
  return 1;
}
PPL_DEFINE_BUILDER(build_frame_scales)

template <class B>
uint8_t build_out_geometry_t(ppl_context* c, B& b) {
  const int32_t W = c->out_width;
  const int32_t p = c->decimation < 0 ? 2 : 1;
  const int32_t k = block_pixels<B>() / 8;  // constant terms double on the 16-pixel path
  const bool h = c->h_mirror != 0, v = c->v_mirror != 0;
  const bool deci = c->decimation > 0;
  // The four mirror settings in the order (h, v) = 00, 01, 10, 11.
  auto pick = [h, v](int32_t a00, int32_t a01, int32_t a10, int32_t a11) {
    return h ? (v ? a11 : a10) : (v ? a01 : a00);
  };
  auto hs = [h](int32_t x) { return h ? -x : x; };

  b.q3_y_offset0 = h ? 8 * p * k : 0;
  b.q3_y_offset1 = h ? 0 : 8 * p * k;
  b.q3_y_line0_offset = v ? p * W : 0;
  b.q3_y_line1_offset = v ? 0 : p * W;
  b.q3_y_step = hs(16 * p * k);
  const int32_t y_pair = pick((2 * p - 1) * W, -(2 * p + 1) * W, (2 * p + 1) * W, -(2 * p - 1) * W);
  b.q3_y_pair_step = y_pair;
  b.q3_y_aux = pick(-2 * W, 2 * W, 0, 4 * W);
  b.q3_u_step = hs(8 * p * k);
  const int32_t u_pair =
      pick((p - 1) * W / 2, -((p + 1) * W) / 2, ((p + 1) * W) / 2, -((p - 1) * W) / 2);
  b.q3_u_pair_step = u_pair;
  b.q3_u_aux = pick(-W, 0, 0, W);

  b.yuyv_q3_steps[0] = 2 * b.q3_y_offset0;
  b.yuyv_q3_steps[1] = 2 * b.q3_y_offset1;
  b.yuyv_q3_steps[2] = 2 * b.q3_y_line0_offset;
  b.yuyv_q3_steps[3] = 2 * b.q3_y_line1_offset;
  b.yuyv_q3_steps[4] = 2 * b.q3_y_step;
  b.yuyv_q3_steps[5] = 2 * y_pair;

  b.rgb24_q3_steps[0] = h ? 24 * p * k : 0;
  b.rgb24_q3_steps[1] = h ? 0 : 24 * p * k;
  b.rgb24_q3_steps[2] = v ? 0 : 3 * p * W;
  b.rgb24_q3_steps[3] = v ? 3 * p * W : 0;
  b.rgb24_q3_steps[4] = hs(48 * p * k);
  b.rgb24_q3_steps[5] =
      pick(-3 * (2 * p + 1) * W, 3 * (2 * p - 1) * W, -3 * (2 * p - 1) * W, 3 * (2 * p + 1) * W);
  b.rgb24_q3_steps[6] = pick(6 * W, -6 * W, 12 * W, 0);

  b.rgb32_q3_steps[0] = h ? 32 * k : 0;
  b.rgb32_q3_steps[1] = h ? 0 : 32 * k;
  b.rgb32_q3_steps[2] = h ? 48 * k : 0;
  b.rgb32_q3_steps[3] = h ? 32 * k : 16 * k;
  b.rgb32_q3_steps[4] = h ? 16 * k : 32 * k;
  b.rgb32_q3_steps[5] = h ? 0 : 48 * k;
  b.rgb32_q3_steps[6] = v ? 0 : 4 * W;
  b.rgb32_q3_steps[7] = v ? 4 * W : 0;
  b.rgb32_q3_steps[8] = hs(64 * k);
  b.rgb32_q3_steps[9] = pick(-12 * W, 4 * W, -4 * W, 12 * W);

  b.i420_y_block_step = hs(8 * p * k);
  b.i420_y_pair_step = deci ? pick(0, -2 * W, 2 * W, 0) : y_pair;
  b.i420_u_block_step = hs(8 * p * k);
  b.i420_u_pair_step = u_pair;
  b.yuyv_block_step = hs(16 * p * k);
  b.yuyv_pair_step = deci ? pick(0, -4 * W, 4 * W, 0) : 2 * y_pair;
  b.rgb24_block_step = deci ? hs(12 * k) : hs(24 * p * k);
  b.rgb24_pair_step =
      deci ? pick(-6 * W + 12 * k, 12 * k, -12 * k, 6 * W - 12 * k)
           : pick(-3 * (2 * p + 1) * W + 24 * p * k, 3 * (2 * p - 1) * W + 24 * p * k,
                  -3 * (2 * p - 1) * W - 24 * p * k, 3 * (2 * p + 1) * W - 24 * p * k);
  const int32_t vs = v ? -1 : 1;
  b.rgb24_intp_line_offsets[0] = vs * 9 * W;
  b.rgb24_intp_line_offsets[1] = vs * 15 * W;
  b.rgb24_intp_line_offsets[2] = vs * 6 * W;
  b.rgb24_intp_line_offsets[3] = vs * 3 * W;
  b.rgb32_block_step = deci ? hs(16 * k) : hs(32 * k);
  b.rgb32_pair_step = deci ? pick(-8 * W + 16 * k, 16 * k, -16 * k, 8 * W - 16 * k)
                           : pick(-12 * W + 32 * k, 4 * W + 32 * k, -4 * W - 32 * k, 12 * W - 32 * k);

  b.i420_line1_offset = vs * W;
  b.yuyv_line1_offset = vs * 2 * W;
  b.rgb24_line1_offset = -vs * 3 * p * W;
  b.rgb32_line1_offset = -vs * 4 * W;
  return 1;
}
PPL_DEFINE_BUILDER(build_out_geometry)

bool input_size_ok(uint32_t width, uint32_t height) {
  if (width > max_in_width || height > max_in_height || 4 * width + 48 > 8192 ||
      3 * width + 48 > 4096)
    return false;
  // The statistics builders need whole grid cells; the block walks need whole blocks.
  return width >= 64 && width % 8 == 0 && height >= 12 && height % 2 == 0;
}

void clear_geometry(ppl_context* c) {
  c->decimation = c->top_black_lines = c->bottom_black_lines = 0;
  c->in_width = c->in_height = 0;
  c->in_pixels = c->in_pixels_div2 = c->in_pixels_div4 = c->in_pixels_div8 = 0;
  store_output(c);
}

uint8_t build_mirrors_p3(ppl_context* c) {
  build_out_geometry_p3(c);
  return 1;
}
uint8_t build_mirrors_sse2(ppl_context* c) {
  build_out_geometry_sse2(c);
  return 1;
}

}  // namespace orvelin

// ---- exported geometry calls -----------------------------------------------------------
using namespace orvelin;

extern "C" {

uint8_t ppl_new_frame_size(ppl_context* c, uint32_t width, uint32_t height) {
  PPL_REFUSE_NULL(c);
  if (!input_size_ok(width, height)) return 0;
  return store_geometry(c, static_cast<int32_t>(width), static_cast<int32_t>(height),
                        c->decimation, c->top_black_lines, c->bottom_black_lines, true);
}

uint8_t ppl_set_decimation(ppl_context* c, int32_t mode, int32_t top, int32_t bottom) {
  PPL_REFUSE_NULL(c);
  if (mode == c->decimation && top == c->top_black_lines && bottom == c->bottom_black_lines)
    return 1;
  if (mode < -1 || mode > 2) return 0;
  if (top < 0 || bottom < 0 || top > static_cast<int32_t>(max_out_height) ||
      bottom > static_cast<int32_t>(max_out_height))
    return 0;
  return store_geometry(c, c->in_width, c->in_height, mode, top, bottom, false);
}

uint8_t ppl_reset_decimation(ppl_context* c) { return ppl_set_decimation(c, 0, 0, 0); }
PPL_GETTER(int32_t, ppl_decimation, decimation)
PPL_GETTER(int32_t, ppl_decimation_top_black_lines, top_black_lines)
PPL_GETTER(int32_t, ppl_decimation_bottom_black_lines, bottom_black_lines)

uint8_t ppl_new_frame_sizes(ppl_context* c, uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  PPL_REFUSE_NULL(c);
  constexpr uint32_t open_height_limit = 1024;
  int32_t mode = 0;
  bool lines = false;
  bool ok = false;
  // "At least" rows: any height from `from` up to the open-ended limit.
  auto at_least = [&](uint32_t from) { return oh >= from && oh <= open_height_limit; };
  if (iw == 320 && ih == 240) {
    if (ow == 320 && oh == 240) ok = true, mode = 0;
    else if (ow == 160 && oh == 120) ok = true, mode = 1;
  } else if (iw == 480 && (ih == 480 || ih == 576)) {
    if (ow == 480 && (oh == 480 || oh == 576) && oh >= ih) ok = true, mode = 0, lines = true;
  } else if (iw == 640 && ih == 480) {
    // 352-wide outputs would receive a 640 x 480 frame: refused.
    if (ow == 640 && oh == 480) ok = true, mode = 0;
    else if (ow == 320 && oh == 240) ok = true, mode = 1;
    else if (ow == 160 && oh == 120) ok = true, mode = 2;
    else if (ow == 1280 && oh == 960) ok = true, mode = -1;
  } else if (iw == 704 && (ih == 480 || ih == 576)) {
    if (ow == 704 && at_least(ih)) ok = true, mode = 0, lines = true;
    else if (ow == 352 && at_least(ih >> 1)) ok = true, mode = 1, lines = true;
    else if (ow == 176 && at_least(ih >> 2)) ok = true, mode = 2, lines = true;
  } else if (iw == 720 && (ih == 480 || ih == 576)) {
    if (ow == 720 && at_least(ih)) ok = true, mode = 0, lines = true;
  } else if (iw == 1280 && ih == 1024) {
    if (ow == 1280 && oh == 1024) ok = true, mode = 0;
  }
  if (!ok) return 0;
  int32_t top = 0, bottom = 0;
  if (lines) {
    int32_t extra = static_cast<int32_t>(oh) - (static_cast<int32_t>(ih) >> mode);
    top = extra / 2;
    bottom = extra - top;
  }
  if (!input_size_ok(iw, ih)) return 0;
  return store_geometry(c, static_cast<int32_t>(iw), static_cast<int32_t>(ih), mode, top, bottom,
                        true);
}

}  // extern "C"
