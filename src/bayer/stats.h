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
// Cells whose word in mask is all ones.
template <class V>
PPL_STAGE uint32_t count_cells(V mask) {
  return sum_u8(and_(mask, set1_u8<V>(1))) / 2;
}

template <class F>
PPL_STAGE void save_raw(F& f, const uint8_t* c) {
  using V = typename F::V;
  store(f.par->saved_raw_block0, load<V>(c));
  store(f.par->saved_raw_block1, load<V>(c + f.W));
}

// The sums of a sampled run, added to the statistics when the run ends.
struct run_sums {
  uint32_t n_qual = 0, qual[3] = {0, 0, 0}, n_qae = 0, qae[3] = {0, 0, 0};
};

// Qual test and histograms on the raw cells; c holds the raw rows of C.
template <class F>
PPL_STAGE void raw_step(F& f, run_sums& sums, const uint8_t* c) {
  using V = typename F::V;
  constexpr int cells = F::B / 2;
  constexpr int shift = cells == 4 ? 2 : 3;
  const auto& par = *f.par;
  const V r0 = merge_cells(load<V>(par.saved_raw_block0), load<V>(c));
  const V r1 = merge_cells(load<V>(par.saved_raw_block1), load<V>(c + f.W));
  const V lo8 = set1_i16<V>(0x00ff);
  const V e1 = sub16(and_(r0, lo8), srli16<8>(r0));  // B - Gb
  const V e2 = sub16(and_(r1, lo8), srli16<8>(r1));  // Gr - R
  auto within = [](V x, const int16_t* lo, const int16_t* hi) {
    return and_(cmpgt_i16(x, load<V>(lo)), cmpgt_i16(load<V>(hi), x));
  };
  V pass = and_(within(e1, par.qual_bmgb_lo, par.qual_bmgb_hi),
                within(e2, par.qual_grmr_lo, par.qual_grmr_hi));
  pass = and_(pass, within(add16(e1, e2), par.qual_bmgb_p_grmr_lo, par.qual_bmgb_p_grmr_hi));
  pass = and_(pass, within(sub16(e1, e2), par.qual_bmgb_m_grmr_lo, par.qual_bmgb_m_grmr_hi));
  // (x - min) mod 256 saturated down by (max - min) is 0 inside the band.
  const V lv1 = subs_u8(sub8(r1, load<V>(par.qual_rgb_bounds[0])), load<V>(par.qual_rgb_bounds[1]));
  const V lv0 = subs_u8(sub8(r0, load<V>(par.qual_rgb_bounds[2])), load<V>(par.qual_rgb_bounds[3]));
  pass = and_(pass, cmpeq16(or_(lv0, lv1), zero<V>()));
  sums.n_qual += count_cells(pass);
  uint32_t sb, sgb, sgr, sr;
  sum_u8_even_odd(and_(r0, pass), sb, sgb);
  sum_u8_even_odd(and_(r1, pass), sgr, sr);
  sums.qual[0] += sr;
  sums.qual[1] += sgb + sgr;
  sums.qual[2] += sb;
  ppl_stats& st = f.ctx->stats;
  st.r_histogram[sr >> shift] += cells;
  st.g_histogram[sgb >> shift] += cells;
  st.b_histogram[sb >> shift] += cells;
  st.g_histogram[sgr >> shift] += cells;
}

// qAE test and region sums on the corrected cells of A (at a) and C (at c); `cells`
// counts the 2 x 2 cells the region received.
template <class F, class Sum>
PPL_STAGE void corrected_step(F& f, run_sums& sums, const uint8_t* a, const uint8_t* c,
                              Sum* region, uint32_t* cells) {
  using V = typename F::V;
  const auto& par = *f.par;
  const V r0 = merge_cells(load<V>(a), load<V>(c));
  const V r1 = merge_cells(load<V>(a + f.W), load<V>(c + f.W));
  const V min_m1 = load<V>(par.qae_min_m1_vec), max_p1 = load<V>(par.qae_max_p1_vec);
  V below = cmpeq16(or_(subs_u8(r0, min_m1), subs_u8(r1, min_m1)), zero<V>());
  V above = cmpeq16(or_(subs_u8(max_p1, r0), subs_u8(max_p1, r1)), zero<V>());
  if (par.qae_min_vec[0] == 0) below = zero<V>();
  if (par.qae_max_p1_vec[0] == 0) above = zero<V>();
  const V reject = or_(below, above);
  sums.n_qae += F::B / 2 - count_cells(reject);
  uint32_t b, gb, gr, r, mb, mgb, mgr, mr;
  sum_u8_even_odd(r0, b, gb);
  sum_u8_even_odd(r1, gr, r);
  sum_u8_even_odd(andnot(reject, r0), mb, mgb);
  sum_u8_even_odd(andnot(reject, r1), mgr, mr);
  sums.qae[0] += mr;
  sums.qae[1] += mgb + mgr;
  sums.qae[2] += mb;
  region[0] += r;
  region[1] += gb + gr;
  region[2] += b;
  if (cells) *cells += F::B / 2;
}

// The first grid cell of the grid row of line pair p, or 48 (the sink) outside the grid.
template <class F>
PPL_STAGE unsigned grid_row(F& f, int p) {
  const auto& par = *f.par;
  const unsigned r = static_cast<unsigned>(p - par.win_first_pair);
  if (r >= static_cast<unsigned>(par.win_height_pairs)) return 48;
  return 8 * (r / static_cast<unsigned>(par.cell_pairs));
}

// qAE test and region sums of the step at block b (grid row `row`), C at c and A the
// block before it. Whole: quality 3, whose sums go to the whole frame.
template <bool Whole, class F>
PPL_STAGE void corrected_sample(F& f, run_sums& sums, unsigned row, int b, const uint8_t* c) {
  if constexpr (Whole) {
    corrected_step(f, sums, c - F::B, c, f.whole, nullptr);
  } else {
    ppl_stats& st = f.ctx->stats;
    const unsigned col = f.grid_col[b];
    const unsigned i = row == 48 || col == 0xff ? 48 : row + col;
    corrected_step(f, sums, c - F::B, c, i < 48 ? st.win_rgb[i] : st.outside_rgb,
                   &st.win_cells[i]);
  }
}

// The look-ahead blocks at distance A of the steps [b, e) of line pair p, rows y and
// y + 1: corrected, and sampled around their correction when the line pair samples.
// The raw cells of the whole run are taken first, the corrected ones after the run is
// corrected: the same cells as block by block, without reading a block right after
// its bytes were stored.
template <bool Whole, int A, class F>
PPL_STAGE void sample_and_correct(F& f, int p, int b, int e, int y) {
  if (f.stats && (p & 1)) {
    run_sums sums;
    for (int k = b; k < e; ++k) {
      const uint8_t* c = f.src_at(y, k + A);
      if (k & 1) raw_step(f, sums, c);
      else save_raw(f, c);
    }
    correct_blocks(f, y, b + A, e + A);
    const unsigned row = Whole ? 0 : grid_row(f, p);
    for (int k = b | 1; k < e; k += 2)
      corrected_sample<Whole>(f, sums, row, k, f.src_at(y, k + A));
    ppl_stats& st = f.ctx->stats;
    st.n_qual_2x2 += sums.n_qual;
    st.n_qae_2x2 += sums.n_qae;
    for (int i = 0; i < 3; ++i) st.qual_rgb[i] += sums.qual[i], st.qae_rgb[i] += sums.qae[i];
  } else {
    correct_blocks(f, y, b + A, e + A);
  }
}

}  // namespace orvelin::bayer
