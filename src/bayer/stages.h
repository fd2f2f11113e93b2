// The pixel stages of the Bayer engine, each on one block of one or two rows, written
// once over the path's vector type. Arithmetic is on 16-bit lanes: products keep their
// low 16 bits, sums wrap, shifts are arithmetic, values saturate only where stated.
//
// Rows outside the frame come from frame::vrow, columns outside it from the reflected
// neighbour block (frame::around, the reflected columns of column_rows and of the diff
// rows; template flags L and R: the run starts at the first / ends at the last block of
// its line). Interior runs pass false for both. Each stage runs over a row of blocks (its
// _run function), forming each block's columns once for the blocks beside it.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "bayer/frame.h"

namespace orvelin::bayer {

template <class V> inline V clamp_u8(V x) {
  return min_i16(max_i16(x, zero<V>()), set1_i16<V>(255));
}

// ---- raw-sample correction -------------------------------------------------------------
// A sample becomes a byte of the tables of its row parity (correction.h): a block of
// samples from an even column at once, one lookup a pair (lookup_pairs), or eight
// samples from four lookups each.
PPL_STAGE uint32_t correct_group(const uint32_t (&t)[4][256], uint32_t x) {
  return t[0][x & 0xff] | t[1][(x >> 8) & 0xff] | t[2][(x >> 16) & 0xff] | t[3][x >> 24];
}
PPL_STAGE uint64_t correct_u64(const uint32_t (&t)[4][256], uint64_t x) {
  return correct_group(t, static_cast<uint32_t>(x)) |
         uint64_t{correct_group(t, static_cast<uint32_t>(x >> 32))} << 32;
}

// n bytes of a row (n a multiple of V::bytes, from an even column) corrected in place
// through the pair tables.
template <class V>
PPL_STAGE void correct_pairs(uint8_t* p, int n, const uint16_t (&t)[65536]) {
  for (int h = 0; h < n; h += V::bytes) store(p + h, lookup_pairs<V>(t, p + h));
}
// The same through the sample tables (n a multiple of 8). The stages read the corrected
// blocks of an interior run only once the whole run is corrected, so that no load waits
// for the stores before it.
PPL_STAGE void correct_bytes(uint8_t* p, int n, const uint32_t (&t)[4][256]) {
#pragma GCC unroll 2
  for (int h = 0; h < n; h += 8) {
    uint64_t x;
    std::memcpy(&x, p + h, 8);
    x = correct_u64(t, x);
    std::memcpy(p + h, &x, 8);
  }
}
// The same one block at a time, each stored as one vector: the border kernels read the
// blocks they correct straight away, and a block load is then served from its store
// rather than waiting for several stores to reach the cache.
template <class V>
PPL_STAGE void correct_blocks_v(uint8_t* p, int n, const uint32_t (&t)[4][256]) {
  for (int h = 0; h < n; h += V::bytes) {
    uint64_t x[V::bytes / 8];
    std::memcpy(x, p + h, sizeof x);
    if constexpr (V::bytes == 16)
      store(p + h, from_u64(correct_u64(t, x[0]), correct_u64(t, x[1])));
    else
      store(p + h, from_u64(correct_u64(t, x[0])));
  }
}

// Rows y (even) and y + 1 of the blocks [k0, k1), corrected in place; Vec: through the
// sample tables, a vector store per block (correct_blocks_v). The pair tables store
// every block as one vector.
template <bool Vec = false, class F>
PPL_STAGE void correct_blocks(F& f, int y, int k0, int k1) {
  using V = typename F::V;
  uint8_t* const p = f.src_at(y, k0);
  const int n = F::B * (k1 - k0);
  if (f.correction.pairs) {
    const pair_tables& t = *f.correction.pairs;
    correct_pairs<V>(p, n, t[0]);
    correct_pairs<V>(p + f.W, n, t[1]);
  } else {
    const sample_tables& t = *f.correction.samples;
    if constexpr (Vec) {
      correct_blocks_v<V>(p, n, t[0]);
      correct_blocks_v<V>(p + f.W, n, t[1]);
    } else {
      correct_bytes(p, n, t[0]);
      correct_bytes(p + f.W, n, t[1]);
    }
  }
}

// ---- runs over a row of blocks ---------------------------------------------------------------
// A stage that reads the neighbouring blocks of a row only through values it forms once
// per block (its columns: 16-bit lanes of the block's even or odd pixels) runs over the
// blocks [k0, k1) of a row in two passes. The first stores the columns of every block of
// the run, and of the block just before and just after it, as rows of words: put(k,
// in(k)) with word j of the line at B / 2 + j of its row. L / R: the run starts at the
// first / ends at the last block of its line, whose missing neighbour is the reflected
// block. The second pass reads a block's own columns and its neighbours' one pixel pair
// away as loads from those rows, in place of shifting them across vectors, and its loop
// keeps its values in registers.
template <bool L, bool R, class In, class Put>
PPL_STAGE void column_rows(int k0, int k1, In&& in, Put&& put) {
  put(k0 - 1, L ? in(k0).map([](auto v) { return mirror_before(v); }) : in(k0 - 1));
  for (int k = k0; k < k1; ++k) put(k, in(k));
  put(k1, R ? in(k1 - 1).map([](auto v) { return mirror_after(v); }) : in(k1));
}

// A stage that reads its neighbours from the frame row block by block: fn(left, right,
// k) on each block of [k0, k1), left / right true for the first / last block where the
// run starts / ends at the edge of its line.
template <bool L, bool R, class Fn>
PPL_STAGE void run_blocks(int k0, int k1, Fn&& fn) {
  using no = std::false_type;
  if constexpr (L) fn(std::true_type{}, no{}, k0++);
  if constexpr (R) --k1;
  for (int k = k0; k < k1; ++k) fn(no{}, no{}, k);
  if constexpr (R) fn(no{}, std::true_type{}, k1);
}

// ---- direction-adaptive green ------------------------------------------------------------
// Green of row y, blocks [k0, k1): the estimate at the blue (even row, Odd false) or red
// (odd row) sites into the green ring, as the words of those sites (the green sites keep
// their samples in the source row); and the difference of the sample and the estimate
// at those sites into the row's diff_row, for the colour stage.
template <bool L, bool R, bool Odd, class F>
PPL_RUN void green_run(F& f, int y, int k0, int k1) {
  using V = typename F::V;
  const uint8_t* const row = f.src_at(y, 0);
  const uint8_t* const pu1 = f.src_at(f.vrow(y, -1), 0);
  const uint8_t* const pd1 = f.src_at(f.vrow(y, 1), 0);
  const uint8_t* const pu2 = f.src_at(f.vrow(y, -2), 0);
  const uint8_t* const pd2 = f.src_at(f.vrow(y, 2), 0);
  const V grad30 = f.grad30;
  const auto out_row = f.template ring_row_at<ring_green>(y);
  int16_t* const diff = f.diff_row(y);
  run_blocks<L, R>(k0, k1, [&](auto left, auto right, int k) PPL_LAMBDA {
    const int o = F::B * k;
    // The row and the row one pixel pair before and after.
    const row_shift<V> s =
        F::template around<2, decltype(left)::value, decltype(right)::value>(row + o);
    const V u1 = load<V>(pu1 + o), d1 = load<V>(pd1 + o);
    const V u2 = load<V>(pu2 + o), d2 = load<V>(pd2 + o);
    V x, gl, gr, cl, cr, gu, gd, cu, cd;
    if constexpr (!Odd) {  // blue sites at the even pixels
      x = even_px(s.c), cl = even_px(s.before), cr = even_px(s.after);
      gl = odd_px(s.before), gr = odd_px(s.c);
      gu = even_px(u1), gd = even_px(d1), cu = even_px(u2), cd = even_px(d2);
    } else {  // red sites at the odd pixels
      x = odd_px(s.c), cl = odd_px(s.before), cr = odd_px(s.after);
      gl = even_px(s.c), gr = even_px(s.after);
      gu = odd_px(u1), gd = odd_px(d1), cu = odd_px(u2), cd = odd_px(d2);
    }
    const V v2 = sub16(add16(gu, gd), srai16<1>(add16(cu, cd)));
    const V h2 = sub16(add16(gl, gr), srai16<1>(add16(cl, cr)));
    // Directional: one gradient above the threshold and the other below it, that is
    // (gv - 30) (gh - 30) < 0; the product of two values inside +-255 is negative
    // exactly where its high word is.
    const V av = sub16(abs_i16(sub16(gu, gd)), grad30), ah = sub16(abs_i16(sub16(gl, gr)), grad30);
    const V directional = srai16<15>(mulhi_i16(av, ah));
    // e = (directional ? 2 x the smoother pair : V2 + H2) >> 2; 2 x the pair is V2 + H2
    // plus the pair minus the other one: H2 - V2 where the horizontal gradient is the
    // smaller one, else V2 - H2 (the vertical pair wins ties). No sum leaves 16 bits.
    const V smaller_h = cmpgt_i16(av, ah);
    const V toward = sub16(xor_(sub16(v2, h2), smaller_h), smaller_h);
    const V e = srai16<2>(add16(add16(h2, v2), and_(directional, toward)));
    const V g = add16(srai16<1>(x), e);
    const V cg = clamp_u8(g);
    store(out_row.at(k), cg);
    store_a(diff + F::B / 2 * k, sub16(x, cg));
    // The reflected columns: -1 is 1 (an odd row's first difference), W is W - 2 (an even
    // row's last one).
    if constexpr (Odd && decltype(left)::value) diff[-1] = diff[0];
    if constexpr (!Odd && decltype(right)::value) {
      const int last = F::B / 2 * (k + 1) - 1;
      diff[last + 1] = diff[last];
    }
  });
}

// ---- red and blue from colour differences ---------------------------------------------------
// R, G, B of row y from the corrected samples, the green ring and the green stage's
// differences D = S - G at the non-green sites (rows y - 1 .. y + 1), handed block by
// block to the family's colour sink for the row (Sink::put(k, rgb)). The columns of a
// block: dv, the sum of the differences of the rows above and below, and dh, the row's
// own; the greens of the row at its even and odd pixels (the samples at the green
// sites, the green ring's estimates at the others); and x, the row's own colour at its blue (even row) or red (odd row) sites.
template <class V>
struct colour_cols {
  V dv, dh, ge, go, x;
};

// The blue row takes the red difference of the left neighbour's last red site and the
// blue one of the right neighbour's first blue site; the red row the other way round:
// before is the vector of the differences one pixel pair earlier (dv in the blue row,
// dh in the red row), after the other one a pixel pair later.
template <bool Odd, class V>
PPL_STAGE rgb_eo<V> difference_block(const colour_cols<V>& c, V before, V after) {
  rgb_eo<V> o;
  o.g[0] = c.ge, o.g[1] = c.go;
  if constexpr (!Odd) {
    o.b[0] = c.x;
    o.r[0] = clamp_u8(add16(c.ge, srai16<2>(add16(c.dv, before))));
    o.r[1] = clamp_u8(add16(c.go, srai16<1>(c.dv)));
    o.b[1] = clamp_u8(add16(c.go, srai16<1>(add16(c.dh, after))));
  } else {
    o.r[1] = c.x;
    o.r[0] = clamp_u8(add16(c.ge, srai16<1>(add16(before, c.dh))));
    o.b[0] = clamp_u8(add16(c.ge, srai16<1>(c.dv)));
    o.b[1] = clamp_u8(add16(c.go, srai16<2>(add16(c.dv, after))));
  }
  return o;
}

// The differences come from the green stage's diff rows: dv the sum of the rows above
// and below, dh the row's own, each also one pixel pair before or after.
template <bool L, bool R, bool Odd, class F, class Sink>
PPL_RUN void colour_run(F& f, int y, int k0, int k1, Sink sink) {
  using V = typename F::V;
  constexpr int H = F::B / 2;
  const uint8_t* const sc = f.src_at(y, 0);
  const ring_row<F::B, ring_green> gr = f.template ring_row_at<ring_green>(y);
  const int16_t* const du = f.diff_row(f.vrow(y, -1));
  const int16_t* const dc = f.diff_row(y);
  const int16_t* const dd = f.diff_row(f.vrow(y, 1));
  // Blue row: dv one pair before, dh one pair after; red row the other way round.
  constexpr int dv_at = Odd ? 1 : -1;
  for (int k = k0; k < k1; ++k) {
    const int o = H * k;
    const V s = load<V>(sc + F::B * k), est = load<V>(gr.at(k));
    const V se = even_px(s), so = odd_px(s);
    colour_cols<V> c;
    c.ge = Odd ? se : est, c.go = Odd ? est : so, c.x = Odd ? so : se;
    c.dv = add16(load_a<V>(du + o), load_a<V>(dd + o)), c.dh = load_a<V>(dc + o);
    const V dv_n = add16(load<V>(du + o + dv_at), load<V>(dd + o + dv_at));
    const V dh_n = load<V>(dc + o - dv_at);
    sink.put(k, difference_block<Odd>(c, Odd ? dh_n : dv_n, Odd ? dv_n : dh_n));
  }
}

// ---- YUV conversion (I420, YUYV, UYVY) --------------------------------------------------------
// Rows Y, U and V of yuv_coef and the terms added before their shifts, as a YUV family
// keeps them in its state.
template <class V>
struct yuv_coefs {
  V cy[3], cu[3], cv[3], y_offset, round32;
};
template <class Path, class Rows, class Offset>
yuv_coefs<typename Path::V> load_coefs(const Rows& m, const Offset& y_offset) {
  using V = typename Path::V;
  yuv_coefs<V> k;
  for (int i = 0; i < 3; ++i) {
    k.cy[i] = load<V>(m[i]);
    k.cu[i] = load<V>(m[3 + i]);
    k.cv[i] = load<V>(m[6 + i]);
  }
  k.y_offset = load<V>(y_offset);
  k.round32 = load<V>(Path::constants().k_round_add32);
  return k;
}
template <class Path>
yuv_coefs<typename Path::V> load_yuv_coefs(const typename Path::params& par) {
  return load_coefs<Path>(par.yuv_coef, par.yuv_y_offset);
}

// (row . (R, G, B) + term) >> 6 in wrapping 16-bit arithmetic.
template <class V>
PPL_STAGE V dot3(const V c[3], V r, V g, V b, V term) {
  return srai16<6>(add16(add16(mullo16(c[0], r), mullo16(c[1], g)), add16(mullo16(c[2], b), term)));
}
// Saturated luma bytes y become 16 + min(y, 219).
template <class V>
PPL_STAGE V luma_clamp(V y) {
  return subs_u8(adds_u8(y, set1_u8<V>(36)), set1_u8<V>(20));
}
// Luma bytes of one block row from the lanes of its even and odd pixels: limited to the
// YUV range, or (Full) saturated to 0..255.
template <bool Full = false, class V>
PPL_STAGE V luma_bytes(const yuv_coefs<V>& k, const rgb_eo<V>& c) {
  const V ye = dot3(k.cy, c.r[0], c.g[0], c.b[0], k.y_offset);
  const V yo = dot3(k.cy, c.r[1], c.g[1], c.b[1], k.y_offset);
  const V y = interleave_packus16(ye, yo);
  if constexpr (Full) return y;
  else return luma_clamp(y);
}
// The same values as the words of the even and the odd pixels: 16 + min(y, 219) of the
// saturated luma is 16 + y limited to 0..219 (|y| stays far inside 16 bits).
template <bool Full = false, class V>
PPL_STAGE px_words<V> luma_words(const yuv_coefs<V>& k, const rgb_eo<V>& c) {
  auto limit = [](V y) {
    if constexpr (Full) return clamp_u8(y);
    else return add16(min_i16(max_i16(y, zero<V>()), set1_i16<V>(219)), set1_i16<V>(16));
  };
  return {limit(dot3(k.cy, c.r[0], c.g[0], c.b[0], k.y_offset)),
          limit(dot3(k.cy, c.r[1], c.g[1], c.b[1], k.y_offset))};
}
// Signed U and V words of one colour.
template <class V>
PPL_STAGE V chroma_u(const yuv_coefs<V>& k, V r, V g, V b) { return dot3(k.cu, r, g, b, k.round32); }
template <class V>
PPL_STAGE V chroma_v(const yuv_coefs<V>& k, V r, V g, V b) { return dot3(k.cv, r, g, b, k.round32); }
// Signed chroma bytes U0 V0 U2 V2 ... of the even pixels.
template <class V>
PPL_STAGE V chroma_bytes(const yuv_coefs<V>& k, V r, V g, V b) {
  return interleave_packs16(chroma_u(k, r, g, b), chroma_v(k, r, g, b));
}
// Signed chroma bytes to output bytes: value + 128 limited to 16..240.
template <class V> inline V chroma_out(V c) {
  return add8(subs_i8(adds_i8(c, set1_u8<V>(15)), set1_u8<V>(31)), set1_u8<V>(144));
}

// Luma words of a row at quality 0 (luma_words) into its row of frame::luma: the even
// words of block k at row + B k, the odd ones after them.
template <int B>
struct luma_words_sink {
  int16_t* row;
  template <class F> static luma_words_sink at(F& f, int y) { return {f.luma_row(y)}; }
  template <class V> PPL_STAGE void write(int k, const px_words<V>& w) const {
    store_a(row + B * k, w.e);
    store_a(row + B * k + B / 2, w.o);
  }
};
// The YUV colour sink of one row: the luma of every pixel into Luma (write(k, bytes), or
// write(k, words) into luma_words_sink), and the U and V words of the even pixels into Chroma (write(k, u, v)) unless the row
// carries none.
struct no_chroma {};
template <class V, class Luma, class Chroma>
struct yuv_sink {
  const yuv_coefs<V>& k;
  Luma luma;
  Chroma chroma;
  PPL_STAGE void put(int b, const rgb_eo<V>& c) const {
    if constexpr (std::is_same_v<Luma, luma_words_sink<V::bytes>>) luma.write(b, luma_words(k, c));
    else luma.write(b, luma_bytes(k, c));
    if constexpr (!std::is_same_v<Chroma, no_chroma>)
      chroma.write(b, chroma_u(k, c.r[0], c.g[0], c.b[0]), chroma_v(k, c.r[0], c.g[0], c.b[0]));
  }
};
template <class V, class Luma, class Chroma>
PPL_STAGE yuv_sink<V, Luma, Chroma> make_yuv_sink(const yuv_coefs<V>& k, Luma l, Chroma c) {
  return {k, l, c};
}

// ---- full-range YCbCr (quality 0 of the RGB families) ------------------------------------------
// Quality 0 sharpens in YCbCr with rgb_ycc_matrix: full-range luma (ycc_y_offset, no
// limits) and signed Cb, Cr at every pixel, in the same wrapping arithmetic as the YUV
// conversion; the edge filter then runs on that luma, and ycc_to_rgb returns to RGB.
template <class Path>
yuv_coefs<typename Path::V> load_ycc_coefs(const typename Path::params& par) {
  return load_coefs<Path>(par.rgb_ycc_matrix, par.ycc_y_offset);
}
// Signed Cb and Cr bytes of every pixel of one block row: those of the even pixels, then
// those of the odd ones (the order ycc_block_to_rgb takes them in).
template <class V>
PPL_STAGE V cb_bytes(const yuv_coefs<V>& k, const rgb_eo<V>& c) {
  return packs16(chroma_u(k, c.r[0], c.g[0], c.b[0]), chroma_u(k, c.r[1], c.g[1], c.b[1]));
}
template <class V>
PPL_STAGE V cr_bytes(const yuv_coefs<V>& k, const rgb_eo<V>& c) {
  return packs16(chroma_v(k, c.r[0], c.g[0], c.b[0]), chroma_v(k, c.r[1], c.g[1], c.b[1]));
}

// The fixed way back, in 1/128: R = Y + 175 Cr, G = Y - 43 Cb - 89 Cr, B = Y + 222 Cb,
// each sum saturating to 16 bits one term at a time, G's as -89 Cr + Y - 43 Cb + 32,
// then >> 7. The order is part of the result: G's first sum can saturate before -43 Cb
// pulls it back. R's and B's single sums saturate only upwards, to 255 whether the 32
// comes first or last, so it goes into the luma term they share; the weights of 0 (Cb
// in R, Cr in B) add nothing and are left out.
template <class V>
struct ycc_back {
  V y, r_cr, g_cb, g_cr, b_cb, round32;
};
template <class Path>
ycc_back<typename Path::V> load_ycc_back() {
  using V = typename Path::V;
  const auto& k = Path::constants();
  // One luma product serves the three rows: their Y weights are equal (128).
  return {load<V>(k.k_rgb_from_ycc_y_r128),   load<V>(k.k_rgb_from_ycc_v_r175),
          load<V>(k.k_rgb_from_ycc_u_gneg43), load<V>(k.k_rgb_from_ycc_v_gneg89),
          load<V>(k.k_rgb_from_ycc_u_b222),   load<V>(k.k_round_add32)};
}
// R, G, B words of one lane set from Y (unsigned words) and Cb, Cr (signed words); the
// caller's unsigned pack clamps them to 0..255.
template <class V>
PPL_STAGE void ycc_to_rgb(const ycc_back<V>& k, V y, V cb, V cr, V& r, V& g, V& b) {
  const V yy = mullo16(k.y, y), yr = add16(yy, k.round32);  // at most 32672
  r = srai16<7>(adds_i16(yr, mullo16(k.r_cr, cr)));
  g = srai16<7>(adds_i16(adds_i16(adds_i16(mullo16(k.g_cr, cr), yy), mullo16(k.g_cb, cb)), k.round32));
  b = srai16<7>(adds_i16(yr, mullo16(k.b_cb, cb)));
}
// The colour of one block row from its enhanced luma bytes and its signed Cb, Cr bytes
// (cb_bytes, cr_bytes: the even pixels' first).
template <class V>
PPL_STAGE rgb_eo<V> ycc_block_to_rgb(const ycc_back<V>& k, V y, V cb, V cr) {
  rgb_eo<V> o;
  const V cb_e = srai16<8>(unpacklo8(cb, cb)), cb_o = srai16<8>(unpackhi8(cb, cb));
  const V cr_e = srai16<8>(unpacklo8(cr, cr)), cr_o = srai16<8>(unpackhi8(cr, cr));
  ycc_to_rgb(k, even_px(y), cb_e, cr_e, o.r[0], o.g[0], o.b[0]);
  ycc_to_rgb(k, odd_px(y), cb_o, cr_o, o.r[1], o.g[1], o.b[1]);
  return o;
}

// ---- the RGB matrix (qualities 1 to 3 of the RGB families) ---------------------------------------
// Each output channel is col(row) = (M[row] . (R, G, B) + rgb_matrix_round) >> 6 in the
// wrapping arithmetic of dot3, from the unconverted R, G, B; the caller's unsigned pack
// saturates it.
template <class V>
struct rgb_coefs {
  V m[3][3], round;
  // The unit matrix (64 on the diagonal) with the round 32, which the default colour
  // controls give: then (64 x + 32) >> 6 is x, and each channel passes as it is.
  bool unit;
};
template <class Path>
rgb_coefs<typename Path::V> load_rgb_coefs(const typename Path::params& par) {
  using V = typename Path::V;
  rgb_coefs<V> k;
  k.unit = par.rgb_matrix_round[0] == 32;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      k.m[i][j] = load<V>(par.rgb_matrix[3 * i + j]);
      k.unit = k.unit && par.rgb_matrix[3 * i + j][0] == (i == j ? 64 : 0);
    }
  k.round = load<V>(par.rgb_matrix_round);
  return k;
}
template <class V>
PPL_STAGE rgb_eo<V> rgb_matrix_block(const rgb_coefs<V>& k, const rgb_eo<V>& c) {
  rgb_eo<V> o;
  for (int j = 0; j < 2; ++j) {
    o.r[j] = dot3(k.m[0], c.r[j], c.g[j], c.b[j], k.round);
    o.g[j] = dot3(k.m[1], c.r[j], c.g[j], c.b[j], k.round);
    o.b[j] = dot3(k.m[2], c.r[j], c.g[j], c.b[j], k.round);
  }
  return o;
}

// ---- edge enhancement ---------------------------------------------------------------------------
// Luma of the rows y (even) and y + 1 of a line pair from frame::luma into the family's
// sinks for the rows (write(k, v) stores block k; a row the family does not keep may have
// a sink of another kind). The columns of a block are, at its even and odd pixels, the
// difference of the rows below and above (dd) and the sum of the three rows (s); both
// rows are formed from the words of the four rows they read. The correction (t x f) >> 6
// is formed exactly (no 16-bit wrap), then saturated into the byte. The columns go
// through rows of words (column_rows).
template <class V>
struct filter_in {
  px_words<V> u, c0, c1, d;  // rows y - 1 .. y + 2 as the two rows see them
  template <class Fn> PPL_STAGE filter_in map(Fn fn) const {
    return {fn(u), fn(c0), fn(c1), fn(d)};
  }
};

template <bool L, bool R, class F, class Sink0, class Sink1>
PPL_RUN void filter_run(F& f, int y, int k0, int k1, Sink0 out0, Sink1 out1) {
  using V = typename F::V;
  constexpr int B = F::B, H = B / 2;  // words of a block at the even or the odd pixels
  const int16_t* const u = f.luma_row(f.vrow(y, -1));
  const int16_t* const c0 = f.luma_row(y);
  const int16_t* const c1 = f.luma_row(y + 1);
  const int16_t* const d = f.luma_row(f.vrow(y + 1, 1));
  auto words = [](const int16_t* row, int k) PPL_LAMBDA {
    return px_words<V>{load_a<V>(row + B * k), load_a<V>(row + B * k + H)};
  };
  // dd and s at the even and at the odd pixels of each row; word j of the line at H + j.
  enum { dd_e, dd_o, s_e, s_o };
  alignas(16) int16_t cols[2][4][column_row_words<F::B>];
  column_rows<L, R>(
      k0, k1,
      [&](int k) PPL_LAMBDA -> filter_in<V> {
        return {words(u, k), words(c0, k), words(c1, k), words(d, k)};
      },
      [&](int k, const filter_in<V>& i) PPL_LAMBDA {
        const V ue = i.u.e, uo = i.u.o, de = i.d.e, d_o = i.d.o;
        const V ae = i.c0.e, ao = i.c0.o, be = i.c1.e, bo = i.c1.o;
        const V te = add16(ae, be), to = add16(ao, bo);
        const int o = H + H * k;
        store_a(cols[0][dd_e] + o, sub16(be, ue));
        store_a(cols[0][dd_o] + o, sub16(bo, uo));
        store_a(cols[0][s_e] + o, add16(te, ue));
        store_a(cols[0][s_o] + o, add16(to, uo));
        store_a(cols[1][dd_e] + o, sub16(de, ae));
        store_a(cols[1][dd_o] + o, sub16(d_o, ao));
        store_a(cols[1][s_e] + o, add16(te, de));
        store_a(cols[1][s_o] + o, add16(to, d_o));
      });

  const V thr = f.edge_threshold, factor = f.edge_factor64;
  auto enhance = [thr, factor](V y0, V dv, V dh) PPL_LAMBDA {
    const V edge = cmpgt_i16(add16(abs_i16(dv), abs_i16(dh)), thr);
    const V t = and_(edge, add16(dv, dh));
    return add16(y0, mulhi_i16(slli16<4>(t), factor));
  };
  auto row = [&](const int16_t (&cr)[4][column_row_words<F::B>], const int16_t* c, int k)
      PPL_LAMBDA {
    const int o = H + H * k;
    const V me = load_a<V>(cr[dd_e] + o), mo = load_a<V>(cr[dd_o] + o);
    const V se = load_a<V>(cr[s_e] + o), so = load_a<V>(cr[s_o] + o);
    // The odd columns one pixel pair before, the even ones one pixel pair after.
    const V dv_e = add16(add16(load<V>(cr[dd_o] + o - 1), me), mo);
    const V dh_e = sub16(so, load<V>(cr[s_o] + o - 1));
    const V dv_o = add16(add16(me, mo), load<V>(cr[dd_e] + o + 1));
    const V dh_o = sub16(load<V>(cr[s_e] + o + 1), se);
    const px_words<V> yc = words(c, k);
    return px_words<V>{enhance(yc.e, dv_e, dh_e), enhance(yc.o, dv_o, dh_o)};
  };
  for (int k = k0; k < k1; ++k) {
    const px_words<V> w0 = row(cols[0], c0, k), w1 = row(cols[1], c1, k);
    V y0, y1;
    interleave_packus16_rows(w0.e, w0.o, w1.e, w1.o, y0, y1);
    out0.write(k, y0);
    out1.write(k, y1);
  }
}

// ---- quality 2: bilinear block ----------------------------------------------------------------
// R, G, B of both rows of the block at rows y0, y0 + 1, block k, from rounded byte
// averages of the nearest samples of each colour.
template <bool L, bool R, class F>
PPL_STAGE void bilinear_block(F& f, int y0, int k, rgb_eo<typename F::V> out[2]) {
  using V = typename F::V;
  const int o = F::B * k;
  const row_shift<V> u = F::template around<1, L, R>(f.src_at(f.vrow(y0, -1), 0) + o);
  const row_shift<V> r0 = F::template around<1, L, R>(f.src_at(y0, 0) + o);
  const row_shift<V> r1 = F::template around<1, L, R>(f.src_at(y0 + 1, 0) + o);
  const row_shift<V> w = F::template around<1, L, R>(f.src_at(f.vrow(y0, 2), 0) + o);
  const V h0 = avg_u8(r0.before, r0.after), h1 = avg_u8(r1.before, r1.after);
  const V v0 = avg_u8(u.c, r1.c), v1 = avg_u8(r0.c, w.c);
  const V v0d = avg_u8(avg_u8(u.before, r1.before), avg_u8(u.after, r1.after));
  const V v1d = avg_u8(avg_u8(r0.before, w.before), avg_u8(r0.after, w.after));
  const V even = set1_i16<V>(0x00ff);
  const V rgb[6] = {
      select(even, v0d, v0),              select(even, avg_u8(h0, v0), r0.c),
      select(even, r0.c, h0),             select(even, h1, r1.c),
      select(even, r1.c, avg_u8(h1, v1)), select(even, v1, v1d),
  };
  for (int line = 0; line < 2; ++line) {
    out[line].r[0] = even_px(rgb[3 * line]), out[line].r[1] = odd_px(rgb[3 * line]);
    out[line].g[0] = even_px(rgb[3 * line + 1]), out[line].g[1] = odd_px(rgb[3 * line + 1]);
    out[line].b[0] = even_px(rgb[3 * line + 2]), out[line].b[1] = odd_px(rgb[3 * line + 2]);
  }
}

// ---- quality 3: one colour per 2 x 2 cell ----------------------------------------------------------
// The corrected rows of one block of a line pair.
template <class V>
struct row_pair {
  V r0, r1;
};
// The cells of one block (lane j = cell j): R, B, both greens and their rounded mean.
template <class V>
struct quad {
  V r, b, gb, gr, ga;
};
template <class V>
PPL_STAGE quad<V> quad_block(V l0, V l1) {
  quad<V> q;
  q.b = even_px(l0), q.gb = odd_px(l0), q.gr = even_px(l1), q.r = odd_px(l1);
  q.ga = avg_u16(q.gb, q.gr);
  return q;
}

// The RGB matrix on the cells of one block: R' and B' once per cell from (R, Ga, B), the
// green of every pixel from the cell's R and B and the pixel's own green (Ga at the B and
// R sites). Rows 0 and 1 of the block as the lanes of their even and odd pixels.
// Unit: k is the unit matrix, and the cells keep their samples.
template <bool Unit, class V>
PPL_STAGE void rgb_quad(const rgb_coefs<V>& k, const quad<V>& q, rgb_eo<V>& row0, rgb_eo<V>& row1) {
  V r = q.r, b = q.b, ga = q.ga, gb = q.gb, gr = q.gr;
  if constexpr (!Unit) {
    r = dot3(k.m[0], q.r, q.ga, q.b, k.round), b = dot3(k.m[2], q.r, q.ga, q.b, k.round);
    const V base = add16(add16(mullo16(k.m[1][0], q.r), mullo16(k.m[1][2], q.b)), k.round);
    auto green = [&](V g) { return srai16<6>(add16(base, mullo16(k.m[1][1], g))); };
    ga = green(q.ga), gb = green(q.gb), gr = green(q.gr);
  }
  row0.r[0] = row0.r[1] = row1.r[0] = row1.r[1] = r;
  row0.b[0] = row0.b[1] = row1.b[0] = row1.b[1] = b;
  row0.g[0] = ga, row0.g[1] = gb;
  row1.g[0] = gr, row1.g[1] = ga;
}

// The YUV of the cells of one block, formed as a family needs it: the luma words of a
// pixel of green g with its cell's R and B, the luma bytes of the cells' mean-green (B
// and R) pixels, of both rows at full size, and the output chroma bytes of the cells
// (U0 V0 U1 V1 ..., from the mean green).
template <class V>
struct cell_yuv {
  const yuv_coefs<V>& k;
  quad<V> q;
  V base, cy1;  // the R and B terms with the offset, and the green weight
  PPL_STAGE V luma(V g) const { return srai16<6>(add16(base, mullo16(cy1, g))); }
  PPL_STAGE V mean_green_luma() const { return luma_clamp(packus16(luma(q.ga), zero<V>())); }
  PPL_STAGE V row0() const { return luma_clamp(interleave_packus16(luma(q.ga), luma(q.gb))); }
  PPL_STAGE V row1() const { return luma_clamp(interleave_packus16(luma(q.gr), luma(q.ga))); }
  PPL_STAGE V chroma() const { return chroma_out(chroma_bytes(k, q.r, q.ga, q.b)); }
};
// fn(b, cells) for the blocks [0, n) of a line pair, whose corrected rows rows(b) returns.
// The luma weights stay in registers across the family's stores.
template <class V, class Rows, class Fn>
PPL_STAGE void cell_run(const yuv_coefs<V>& k, int n, Rows& rows, Fn&& fn) {
  const V cy0 = k.cy[0], cy1 = k.cy[1], cy2 = k.cy[2], yoff = k.y_offset;
  for (int b = 0; b < n; ++b) {
    const row_pair<V> r = rows(b);
    const quad<V> q = quad_block(r.r0, r.r1);
    fn(b, cell_yuv<V>{k, q, add16(add16(mullo16(cy0, q.r), mullo16(cy2, q.b)), yoff), cy1});
  }
}

}  // namespace orvelin::bayer
