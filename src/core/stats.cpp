// Turning a Bayer frame's raw statistic sums into means, and the accessors.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/blocks.h"
#include "core/core.h"

namespace orvelin {
namespace {

// Module-wide results of the derived means, shared by every context.
uint32_t means_central4_result[3], means_central8_result[3], means_central16_result[3],
    means_4pts_result[3];

uint32_t low32_or_max(uint64_t v) { return v > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(v); }

void cell_means(uint32_t sums[3], uint32_t n) {
  if (n == 0) return;
  const uint64_t n64 = n;
  sums[0] = static_cast<uint32_t>((uint64_t{sums[0]} * 256 + n64 / 2) / n64);
  sums[1] = static_cast<uint32_t>((uint64_t{sums[1]} * 256 + n64) / (2 * n64));
  sums[2] = static_cast<uint32_t>((uint64_t{sums[2]} * 256 + n64 / 2) / n64);
}

const uint32_t* central_rgb_means(ppl_context* c, uint32_t* buffer, int32_t weight) {
  if (c->quality >= 3) return c->stats.whole_frame_rgb;
  static constexpr int centre[4] = {19, 20, 27, 28};
  static constexpr int ring[20] = {9,  10, 11, 12, 13, 14, 17, 18, 21, 22,
                                   25, 26, 29, 30, 33, 34, 35, 36, 37, 38};
  for (int ch = 0; ch < 3; ++ch) {
    int64_t centre_sum = 0, ring_sum = 0;
    for (int i : centre) centre_sum += c->stats.win_rgb[i][ch];
    for (int i : ring) ring_sum += c->stats.win_rgb[i][ch];
    const int64_t v = (weight * centre_sum + 48 * int64_t{c->stats.all_windows_rgb[ch]} + ring_sum) /
                      (4 * weight + 68);
    buffer[ch] = static_cast<uint32_t>(v);
  }
  return buffer;
}

// The walk credits each step to the grid cell of the block and line pair it is walking, a
// block or two and a line pair or two before the cells it samples, and steps only at odd
// blocks of odd line pairs: a window one block wide or one line pair high, or past the
// last block the walk steps at, receives nothing. Such a window is sampled after the frame
// from the corrected source in the walk's pattern: the cells at columns 4k + 2 of its line
// pairs of the parity the walk samples (odd, quality 2 even), or of its only line pair.
template <class B>
void sample_unreached_window(const ppl_context* c, const B& par, const uint8_t* src, int window,
                             uint32_t sums[3], uint32_t* cells) {
  constexpr int block = block_pixels<B>();
  const int W = c->in_width;
  const int x0 = (par.win_first_block + window % 8 * par.cell_blocks) * block;
  const int x1 = x0 + par.cell_blocks * block;
  const int p0 = par.win_first_pair + window / 8 * par.cell_pairs;
  const int p1 = p0 + par.cell_pairs;
  const int parity = c->quality == 2 ? 0 : 1;
  const int step = par.cell_pairs > 1 ? 2 : 1;
  // Local sums: the byte loads could alias the context's, which would keep them in memory.
  uint32_t r = 0, g = 0, b = 0, n = 0;
  for (int p = step == 2 && (p0 & 1) != parity ? p0 + 1 : p0; p < p1; p += step) {
    const uint8_t* even = src + static_cast<ptrdiff_t>(2 * p) * W;
    const uint8_t* odd = even + W;
    for (int x = x0 + 2; x < x1; x += 4) {
      r += odd[x + 1];
      g += uint32_t{even[x + 1]} + odd[x];
      b += even[x];
      ++n;
    }
  }
  sums[0] += r, sums[1] += g, sums[2] += b;
  *cells += n;
}

}  // namespace

void clear_frame_stats(ppl_context* c) {
  const uint32_t scale = c->stats.stats_scale;
  std::memset(&c->stats, 0, sizeof c->stats);
  c->stats.stats_scale = scale;
}

void postprocess_frame_stats(ppl_context* c, const uint8_t* corrected, bool sse2) {
  ppl_stats& s = c->stats;
  const uint64_t scale = s.stats_scale;
  const bool fill = corrected && c->mean_collection && c->quality <= 2;
  for (int i = 0; i <= 48; ++i) {
    uint32_t* cell = i < 48 ? s.win_rgb[i] : s.outside_rgb;
    for (int ch = 0; ch < 3; ++ch) {
      // 64-bit product: a large sink cell times the scale passes 2^32.
      s.whole_frame_rgb[ch] += low32_or_max((uint64_t{cell[ch]} * scale) >> 8);
    }
    // The whole frame stays the walk's: its scale is that of the walk's samples.
    if (fill && i < 48 && s.win_cells[i] == 0) {
      if (sse2) sample_unreached_window(c, c->params_sse2, corrected, i, cell, &s.win_cells[i]);
      else sample_unreached_window(c, c->params_p3, corrected, i, cell, &s.win_cells[i]);
    }
    // Each region's mean over the cells it received: the grid's cells do not all
    // receive the same share of the sampled cells.
    cell_means(cell, s.win_cells[i]);
    if (s.win_cells[i] == 0) cell[0] = cell[1] = cell[2] = 0;
    if (i < 48)
      for (int ch = 0; ch < 3; ++ch) s.all_windows_rgb[ch] += cell[ch];
  }
  for (uint32_t& m : s.all_windows_rgb) m = static_cast<uint32_t>((uint64_t{m} * 341) >> 14);
  if (c->in_pixels_div4 > 0) {
    const uint64_t q = static_cast<uint32_t>(c->in_pixels_div4);
    const uint64_t h = static_cast<uint32_t>(c->in_pixels_div2);
    const uint64_t e = static_cast<uint32_t>(c->in_pixels_div8);
    s.whole_frame_rgb[0] = static_cast<uint32_t>((uint64_t{s.whole_frame_rgb[0]} * 256 + e) / q);
    s.whole_frame_rgb[1] = static_cast<uint32_t>((uint64_t{s.whole_frame_rgb[1]} * 256 + q) / h);
    s.whole_frame_rgb[2] = static_cast<uint32_t>((uint64_t{s.whole_frame_rgb[2]} * 256 + e) / q);
  }
  cell_means(s.qae_rgb, s.n_qae_2x2);
  s.n_qae_2x2 = low32_or_max((scale * s.n_qae_2x2) >> 8);
  cell_means(s.qual_rgb, s.n_qual_2x2);
  s.n_qual_2x2 = low32_or_max((scale * s.n_qual_2x2) >> 8);
}

}  // namespace orvelin

using namespace orvelin;

extern "C" {

PPL_GETTER(uint32_t, ppl_n_frame, frame_count)
// The grid is fixed, so the context is not read and a null one gets the answer too.
uint32_t ppl_n_sub_windows(ppl_context*, uint32_t* columns, uint32_t* rows) {
  if (columns) *columns = 8;
  if (rows) *rows = 6;
  return 48;
}
PPL_GETTER(const uint32_t*, ppl_rgb_means_sub_windows, stats.win_rgb[0])
PPL_GETTER(const uint32_t*, ppl_rgb_means_outside_all_sub_windows, stats.outside_rgb)
PPL_GETTER(const uint32_t*, ppl_rgb_means_all_sub_windows, stats.all_windows_rgb)
PPL_GETTER(const uint32_t*, ppl_rgb_means_whole_frame, stats.whole_frame_rgb)
const uint32_t* ppl_rgb_means_whole_frame_4pts(ppl_context* c) {
  PPL_REFUSE_NULL(c);
  if (c->quality >= 3) return c->stats.whole_frame_rgb;
  for (int ch = 0; ch < 3; ++ch) {
    const uint64_t sum = uint64_t{c->stats.win_rgb[19][ch]} + c->stats.win_rgb[20][ch] +
                         c->stats.win_rgb[27][ch] + c->stats.win_rgb[28][ch];
    means_4pts_result[ch] = static_cast<uint32_t>(sum >> 2);
  }
  return means_4pts_result;
}
const uint32_t* ppl_rgb_means_whole_frame_central4(ppl_context* c) {
  PPL_REFUSE_NULL(c);
  return central_rgb_means(c, means_central4_result, 3);
}
const uint32_t* ppl_rgb_means_whole_frame_central8(ppl_context* c) {
  PPL_REFUSE_NULL(c);
  return central_rgb_means(c, means_central8_result, 7);
}
const uint32_t* ppl_rgb_means_whole_frame_central16(ppl_context* c) {
  PPL_REFUSE_NULL(c);
  return central_rgb_means(c, means_central16_result, 15);
}
PPL_GETTER(const uint32_t*, ppl_qAE_rgb_means_whole_frame, stats.qae_rgb)
PPL_GETTER(uint32_t, ppl_n_qAE_2x2_whole_frame, stats.n_qae_2x2)
PPL_GETTER(const uint32_t*, ppl_qual_rgb_means_whole_frame, stats.qual_rgb)
PPL_GETTER(uint32_t, ppl_n_qual_2x2_whole_frame, stats.n_qual_2x2)
PPL_GETTER(const uint32_t*, ppl_r_histogram, stats.r_histogram)
PPL_GETTER(const uint32_t*, ppl_g_histogram, stats.g_histogram)
PPL_GETTER(const uint32_t*, ppl_b_histogram, stats.b_histogram)

}  // extern "C"
