// Statistics sampling of the Bayer engine, in the block units of the path.
//
// In an odd line pair, an even block saves the raw rows of its sampled block and the
// odd block after it takes a step: the 2 x 2 cells at block columns 4k + 2 of the saved
// block (A) and of its own sampled block (C), B / 2 cells in all. The raw cells feed the
// qual test and the histograms, the fully corrected cells the qAE test and the region
// sums (a grid cell at qualities 0 to 2, the whole frame at quality 3).
#pragma once
#include <cstdint>

#include "bayer/frame.h"
#include "bayer/stages.h"

namespace orvelin::bayer {

// One vector of the step's cells: the cell words of A in the low and of C in the high
// word of every double word (cell order does not matter to sums and counts).
template <class V>
PPL_STAGE V merge_cells(V a, V c) {
  return or_(srli32<16>(a), and_(c, set1_i32<V>(static_cast<int32_t>(0xffff0000u))));
}
template <class F>
PPL_STAGE void save_raw(F& f, const uint8_t* c) {
  using V = typename F::V;
  store(f.par->saved_raw_block0, load<V>(c));
  store(f.par->saved_raw_block1, load<V>(c + f.W));
}

// The tests of a sampled run, formed once for the run. A band test lo < x < hi becomes
// (x - lo - 1) mod 2^16 <= hi - lo - 2 as unsigned words, so that every failed test
// leaves a nonzero word and one compare ends them all; an empty band takes a start no
// difference (|x| <= 510) reaches.
template <class V>
struct sample_tests {
  V band_at[4], band_width[4];  // B - Gb, Gr - R, their sum, their difference
  V below_on, above_on;         // all ones where the qAE bound is in force
  V rgb_bounds[4];              // see raw_step
  V qae_min_m1, qae_max_p1;
  int W;                        // the source stride, kept apart from the statistics' stores
};
template <class F>
PPL_STAGE sample_tests<typename F::V> make_sample_tests(const F& f) {
  using V = typename F::V;
  const auto& par = *f.par;
  const int16_t* lo[4] = {par.qual_bmgb_lo, par.qual_grmr_lo, par.qual_bmgb_p_grmr_lo,
                          par.qual_bmgb_m_grmr_lo};
  const int16_t* hi[4] = {par.qual_bmgb_hi, par.qual_grmr_hi, par.qual_bmgb_p_grmr_hi,
                          par.qual_bmgb_m_grmr_hi};
  sample_tests<V> t;
  for (int i = 0; i < 4; ++i) {
    const int32_t at = int32_t{lo[i][0]} + 1, width = int32_t{hi[i][0]} - at - 1;
    t.band_at[i] = set1_i16<V>(static_cast<int16_t>(width < 0 ? 0x4000 : at));
    t.band_width[i] = set1_i16<V>(static_cast<int16_t>(static_cast<uint16_t>(width < 0 ? 0 : width)));
  }
  t.below_on = par.qae_min_vec[0] == 0 ? zero<V>() : set1_i16<V>(-1);
  t.above_on = par.qae_max_p1_vec[0] == 0 ? zero<V>() : set1_i16<V>(-1);
  for (int i = 0; i < 4; ++i) t.rgb_bounds[i] = load<V>(par.qual_rgb_bounds[i]);
  t.qae_min_m1 = load<V>(par.qae_min_m1_vec);
  t.qae_max_p1 = load<V>(par.qae_max_p1_vec);
  t.W = f.W;
  return t;
}

// The sums of a sampled run, added to the statistics when the run ends: the cells that
// passed (word lanes count them) and the sums of their colours, as sum_pair vectors.
template <class V>
struct run_sums {
  V n_pass = zero<V>(), pass_br = zero<V>(), pass_g = zero<V>();
  V n_reject = zero<V>(), qae_br = zero<V>(), qae_g = zero<V>();
};

// Qual test and histograms on the raw cells of A (rows at a0, a1) and C (at c).
template <class F>
PPL_STAGE void raw_step(F& f, const sample_tests<typename F::V>& t,
                        run_sums<typename F::V>& sums, const uint8_t* a0, const uint8_t* a1,
                        const uint8_t* c) {
  using V = typename F::V;
  constexpr int cells = F::B / 2;
  constexpr int shift = cells == 4 ? 2 : 3;
  const V r0 = merge_cells(load<V>(a0), load<V>(c));
  const V r1 = merge_cells(load<V>(a1), load<V>(c + t.W));
  const V b = even_px(r0), gb = odd_px(r0), gr = even_px(r1), r = odd_px(r1);
  const V e1 = sub16(b, gb);  // B - Gb
  const V e2 = sub16(gr, r);  // Gr - R
  auto outside = [&t](V x, int i) { return subs_u16(sub16(x, t.band_at[i]), t.band_width[i]); };
  V fail = or_(outside(e1, 0), outside(e2, 1));
  fail = or_(fail, or_(outside(add16(e1, e2), 2), outside(sub16(e1, e2), 3)));
  // (x - min) mod 256 saturated down by (max - min) is 0 inside the band.
  const V lv1 = subs_u8(sub8(r1, t.rgb_bounds[0]), t.rgb_bounds[1]);
  const V lv0 = subs_u8(sub8(r0, t.rgb_bounds[2]), t.rgb_bounds[3]);
  const V pass = cmpeq16(or_(fail, or_(lv0, lv1)), zero<V>());
  sums.n_pass = sub16(sums.n_pass, pass);
  const V br = sum_pair(and_(b, pass), and_(r, pass));
  const V g = sum_pair(and_(gb, pass), and_(gr, pass));
  sums.pass_br = add32(sums.pass_br, br);
  sums.pass_g = add32(sums.pass_g, g);
  ppl_stats& st = f.ctx->stats;
  st.r_histogram[sum_hi(br) >> shift] += cells;
  st.g_histogram[sum_lo(g) >> shift] += cells;
  st.b_histogram[sum_lo(br) >> shift] += cells;
  st.g_histogram[sum_hi(g) >> shift] += cells;
}

// qAE test and region sums on the corrected cells of A (at a) and C (at c); the
// region's sums go to region (sum_pair vectors of B and R, Gb and Gr).
template <class F>
PPL_STAGE void corrected_step(const sample_tests<typename F::V>& t,
                              run_sums<typename F::V>& sums, const uint8_t* a,
                              const uint8_t* c, typename F::V (&region)[2]) {
  using V = typename F::V;
  const V r0 = merge_cells(load<V>(a), load<V>(c));
  const V r1 = merge_cells(load<V>(a + t.W), load<V>(c + t.W));
  const V min_m1 = t.qae_min_m1, max_p1 = t.qae_max_p1;
  const V below = cmpeq16(or_(subs_u8(r0, min_m1), subs_u8(r1, min_m1)), zero<V>());
  const V above = cmpeq16(or_(subs_u8(max_p1, r0), subs_u8(max_p1, r1)), zero<V>());
  const V reject = or_(and_(below, t.below_on), and_(above, t.above_on));
  sums.n_reject = sub16(sums.n_reject, reject);
  const V b = even_px(r0), gb = odd_px(r0), gr = even_px(r1), r = odd_px(r1);
  sums.qae_br = add32(sums.qae_br, sum_pair(andnot(reject, b), andnot(reject, r)));
  sums.qae_g = add32(sums.qae_g, sum_pair(andnot(reject, gb), andnot(reject, gr)));
  region[0] = add32(region[0], sum_pair(b, r));
  region[1] = add32(region[1], sum_pair(gb, gr));
}

// The sums of `steps` steps of one region (see corrected_step) added to its R, G, B and,
// when it counts them, to its cells.
template <class F, class Sum>
PPL_STAGE void add_region(const typename F::V (&sums)[2], uint32_t steps, Sum* region,
                          uint32_t* cells) {
  region[0] += sum_hi(sums[0]);
  region[1] += sum_lo(sums[1]) + sum_hi(sums[1]);
  region[2] += sum_lo(sums[0]);
  if (cells) *cells += F::B / 2 * steps;
}

// The first grid cell of the grid row of line pair p, or 48 (the sink) outside the grid.
template <class F>
PPL_STAGE unsigned grid_row(F& f, int p) {
  const auto& par = *f.par;
  const unsigned r = static_cast<unsigned>(p - par.win_first_pair);
  if (r >= static_cast<unsigned>(par.win_height_pairs)) return 48;
  return 8 * (r / static_cast<unsigned>(par.cell_pairs));
}

// The region of the step at block b of grid row `row`: a grid cell, or 48 (the sink).
template <class F>
PPL_STAGE unsigned region_of(const F& f, unsigned row, int b) {
  const unsigned col = f.grid_col[b];
  return row == 48 || col == 0xff ? 48 : row + col;
}

// The look-ahead blocks at distance A of the steps [0, e) of line pair p, rows y and
// y + 1: corrected, and sampled around their correction when the line pair samples.
// The raw cells of the whole run are taken first, the corrected ones after the run is
// corrected: the same cells as block by block, without reading a block right after
// its bytes were stored. The blocks before A are the caller's, neither corrected nor
// sampled here.
template <bool Whole, int A, class F>
PPL_STAGE void sample_and_correct(F& f, int p, int e, int y) {
  using V = typename F::V;
  if (f.stats && (p & 1)) {
    const sample_tests<V> t = make_sample_tests(f);
    run_sums<V> sums;
    constexpr int first = 1;
    // C of step k at cs + B (k - first); the frame's fields are not read in the loops,
    // whose stores they could alias.
    uint8_t* const cs = f.src_at(y, first + A);
    const int W = t.W;
    for (int k = first; k < e; k += 2) {
      const uint8_t* c = cs + F::B * (k - first);
      raw_step(f, t, sums, c - F::B, c - F::B + W, c);
    }
    // The saved rows as block by block sampling leaves them: those of the last even block.
    const int last_even = (e - 1) & ~1;
    if (last_even >= 0) save_raw(f, f.src_at(y, last_even + A));
    correct_blocks(f, y, A, e + A);
    // The region sums stay in vectors while the steps stay in one region (quality 3: the
    // whole frame) and go to it when the region changes.
    ppl_stats& st = f.ctx->stats;
    const unsigned row = Whole ? 0 : grid_row(f, p);
    unsigned region = Whole ? 0 : region_of(f, row, first);
    V acc[2] = {zero<V>(), zero<V>()};
    uint32_t in_region = 0;
    auto flush = [&]() PPL_LAMBDA {
      if constexpr (Whole) add_region<F>(acc, in_region, f.whole, nullptr);
      else if (region < 48) add_region<F>(acc, in_region, st.win_rgb[region], &st.win_cells[region]);
      else add_region<F>(acc, in_region, st.outside_rgb, &st.win_cells[48]);
    };
    for (int k = first; k < e; k += 2) {
      if constexpr (!Whole) {
        const unsigned i = region_of(f, row, k);
        if (i != region) {
          flush();
          region = i, acc[0] = acc[1] = zero<V>(), in_region = 0;
        }
      }
      const uint8_t* c = cs + F::B * (k - first);
      corrected_step<F>(t, sums, c - F::B, c, acc);
      ++in_region;
    }
    if (in_region) flush();
    const uint32_t steps = static_cast<uint32_t>(first < e ? (e - first + 1) / 2 : 0);
    st.n_qual_2x2 += sum_u8(sums.n_pass);
    st.n_qae_2x2 += F::B / 2 * steps - sum_u8(sums.n_reject);
    st.qual_rgb[0] += sum_hi(sums.pass_br);
    st.qual_rgb[1] += sum_lo(sums.pass_g) + sum_hi(sums.pass_g);
    st.qual_rgb[2] += sum_lo(sums.pass_br);
    st.qae_rgb[0] += sum_hi(sums.qae_br);
    st.qae_rgb[1] += sum_lo(sums.qae_g) + sum_hi(sums.qae_g);
    st.qae_rgb[2] += sum_lo(sums.qae_br);
  } else {
    correct_blocks(f, y, A, e + A);
  }
}

}  // namespace orvelin::bayer
