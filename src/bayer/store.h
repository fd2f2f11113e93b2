// Storing finished pixels of the Bayer engine, for every output family: a group of bytes
// placed in its row with or without h_mirror, the byte movers that decimation needs, the
// 1:2 widening of a block row with the rows 1:2 adds between rows, and the interleaving
// of luma and chroma into packed 4:2:2 rows and of B, G, R into RGB24 and RGB32 pixels.
#pragma once
#include <cstdint>
#include <type_traits>

#include "bayer/frame.h"
#include "bayer/rows.h"

namespace orvelin::bayer {

// k bytes of a row of len bytes at source column col, the first k bytes of v in source
// order; with h_mirror at the mirrored column, reversed.
template <int K, bool HM, class V>
inline void put(uint8_t* row, int len, int col, V v) {
  if constexpr (HM) store_low<K>(row + len - col - K, shr_bytes<V::bytes - K>(reverse_bytes(v)));
  else store_low<K>(row + col, v);
}

// Even bytes, odd bytes, and every fourth byte from byte j, moved to the low end.
template <class V> inline V low_even(V v) { return packus16(and_(v, set1_i16<V>(0x00ff)), zero<V>()); }
template <class V> inline V low_odd(V v) { return packus16(srli16<8>(v), zero<V>()); }
template <int J, class V> inline V low_quarter(V v) {
  const V x = and_(srli32<8 * J>(v), set1_i32<V>(0xff));
  return packus16(packs32(x, zero<V>()), zero<V>());
}

// 1:2 widening of one block row: value i at byte 2i + 1, the mean of values i - 1 and i
// at byte 2i; prev is the block before (its last byte the left neighbour).
template <class V> inline void widen(V y, V prev, V& lo, V& hi) {
  const V a = avg_u8(bytes_before<1>(prev, y), y);
  lo = unpacklo8(a, y);
  hi = unpackhi8(a, y);
}
// The block before block 0 at 1:2: block 0 itself, whose first value (of bytes, or of
// byte pairs) is then its own left neighbour.
template <class V> inline V first_prev(V v) { return shl_bytes<V::bytes - 1>(v); }
template <class V> inline V first_prev_pairs(V v) { return shl_bytes<V::bytes - 2>(v); }

// The 2 x V::bytes widened bytes lo, hi of a block whose widened bytes start at byte
// col of a row of len bytes, in memory order (h_mirror: reversed, from the mirrored
// column): the byte offset of the pair, and the pair to store there.
template <bool HM, class V>
inline int widened_at(int len, int col, V& lo, V& hi) {
  if constexpr (HM) {
    const V t = reverse_bytes(hi);
    hi = reverse_bytes(lo);
    lo = t;
    return len - col - 2 * V::bytes;
  } else {
    return col;
  }
}

// A widened row's bytes at byte off (one vector, or two after each other): the row
// itself, the row that 1:2 adds before it (the mean with the row before, read back from
// the output, or given as above for the second row of a line pair, whose row before is
// the first) and the repeated last row.
template <class V>
PPL_STAGE void store_widened(const widened_row& r, int off, V v) {
  store(r.out + off, v);
  if (r.btw) store(r.btw + off, avg_u8(load<V>(r.prev + off), v));
  if (r.copy) store(r.copy + off, v);
}
template <class V>
PPL_STAGE void store_widened(const widened_row& r, int off, V lo, V hi) {
  constexpr int B = V::bytes;
  store(r.out + off, lo), store(r.out + off + B, hi);
  if (r.btw) {
    store(r.btw + off, avg_u8(load<V>(r.prev + off), lo));
    store(r.btw + off + B, avg_u8(load<V>(r.prev + off + B), hi));
  }
  if (r.copy) store(r.copy + off, lo), store(r.copy + off + B, hi);
}
template <class V>
PPL_STAGE void store_widened_below(const widened_row& r, int off, V lo, V hi, V above_lo,
                                   V above_hi) {
  constexpr int B = V::bytes;
  store(r.out + off, lo), store(r.out + off + B, hi);
  store(r.btw + off, avg_u8(above_lo, lo)), store(r.btw + off + B, avg_u8(above_hi, hi));
  if (r.copy) store(r.copy + off, lo), store(r.copy + off + B, hi);
}

// fn(full, hm) with a family's choice of sinks as types: full where a stage stores a
// full-size frame's rows straight into the output (Direct, and mode 0), hm the mirror
// of those stores; rows that store nothing into the output need neither.
template <bool Direct, class F, class Fn>
inline void sink_kind(const F& f, Fn&& fn) {
  using yes = std::true_type;
  using no = std::false_type;
  if (!Direct || f.out.mode != 0) fn(no{}, no{});
  else if (f.out.hm) fn(yes{}, yes{});
  else fn(yes{}, no{});
}

// fn(mode, hm) with the frame's decimation mode and h_mirror as types.
template <class F, class Fn>
inline void mode_kind(const F& f, Fn&& fn) {
  auto with = [&](auto mode) {
    if (f.out.hm) fn(mode, std::true_type{});
    else fn(mode, std::false_type{});
  };
  switch (f.out.mode) {
    case 0: with(std::integral_constant<int, 0>{}); break;
    case 1: with(std::integral_constant<int, 1>{}); break;
    case 2: with(std::integral_constant<int, 2>{}); break;
    default: with(std::integral_constant<int, -1>{}); break;
  }
}

// The block output of a family that keeps the rows of the other modes in rings: fn(mode,
// hm) with them as types, nothing at mode 0, whose rows the stages stored themselves.
template <class F, class Fn>
inline void ring_output(const F& f, Fn&& fn) {
  if (f.out.mode != 0) mode_kind(f, fn);
}

// ---- packed 4:2:2 ----------------------------------------------------------------------------
// The byte orders of a packed 4:2:2 row: YUYV (Y0 U Y1 V) and UYVY (U Y0 V Y1). A group of
// pixels is its luma bytes y (one a pixel) and its (U, V) pairs c (one word a pixel pair).
enum class packed_order { yuyv, uyvy };

// Words 0, 2, 4, ... moved to the low half: the pairs of every other pixel pair.
template <class V> inline V low_even_words(V v) {
  return packs32(srai32<16>(slli32<16>(v)), zero<V>());
}

// 1:2 widening of (U, V) pairs, as widen does it for bytes: pair i at word 2i + 1, the
// mean of pairs i - 1 and i at word 2i; prev is the block before.
template <class V> inline void widen_pairs(V c, V prev, V& lo, V& hi) {
  const V a = avg_u8(bytes_before<2>(prev, c), c);
  lo = unpacklo16(a, c);
  hi = unpackhi16(a, c);
}

// The packed bytes of V::bytes pixels, the first half in lo, the second in hi.
template <packed_order O, class V> inline void interleave_422(V y, V c, V& lo, V& hi) {
  if constexpr (O == packed_order::yuyv) lo = unpacklo8(y, c), hi = unpackhi8(y, c);
  else lo = unpacklo8(c, y), hi = unpackhi8(c, y);
}

// h_mirror of the first K pixels of a group: their luma reversed and their pairs reversed
// as pairs (U stays before V), back at the low end. A pair so keeps the chroma of its
// left source pixel, which is now its right one.
template <int K, class V> inline void mirror_422(V& y, V& c) {
  y = shr_bytes<V::bytes - K>(reverse_bytes(y));
  c = shr_bytes<V::bytes - K>(reverse_words(c));
}

// The first K pixels of a group (K even, at most V::bytes) at pixel column col of a
// packed row of len pixels; with h_mirror at the mirrored column.
template <int K, bool HM, packed_order O, class V>
inline void put_422(uint8_t* row, int len, int col, V y, V c) {
  if constexpr (HM) mirror_422<K>(y, c);
  V lo, hi;
  interleave_422<O>(y, c, lo, hi);
  uint8_t* const p = row + 2 * (HM ? len - col - K : col);
  if constexpr (K == V::bytes) {
    store(p, lo);
    store(p + K, hi);
  } else {
    store_low<2 * K>(p, lo);
  }
}
// The packed bytes lo, hi of a whole group at pixel column col of a row of len pixels, in
// memory order, and their byte offset (for store_widened).
template <bool HM, packed_order O, class V>
inline int packed_at(int len, int col, V y, V c, V& lo, V& hi) {
  if constexpr (HM) mirror_422<V::bytes>(y, c);
  interleave_422<O>(y, c, lo, hi);
  return 2 * (HM ? len - col - V::bytes : col);
}

// ---- packed pixels: B, G, R (3 bytes) or B, G, R, 0 (4 bytes) -----------------------------------
// The V::bytes pixels of the byte vectors b, g, r interleaved into Bpp vectors.
template <int Bpp, class V>
struct px_vectors {
  V v[Bpp];
};
template <int Bpp, class V>
PPL_STAGE px_vectors<Bpp, V> interleave_px(V b, V g, V r) {
  static_assert(Bpp == 3 || Bpp == 4, "RGB24 or RGB32");
  px_vectors<Bpp, V> o;
  if constexpr (Bpp == 3) interleave_bgr24(b, g, r, o.v);
  else interleave_bgr0(b, g, r, o.v);
  return o;
}
// The first N bytes of v at p: whole vectors, then the rest in pieces of powers of two,
// so that a group of pixels that is no whole vector is stored exactly (never past it).
template <int N, class V>
PPL_STAGE void store_rest(uint8_t* p, V v) {
  constexpr int k = N >= 8 ? 8 : N >= 4 ? 4 : N >= 2 ? 2 : 1;
  store_low<k>(p, v);
  if constexpr (N > k) store_rest<N - k>(p + k, shr_bytes<k>(v));
}
template <int N, class V>
PPL_STAGE void store_bytes(uint8_t* p, const V* v) {
  constexpr int whole = N / V::bytes;
  for (int i = 0; i < whole; ++i) store(p + i * V::bytes, v[i]);
  if constexpr (N % V::bytes != 0) store_rest<N % V::bytes>(p + whole * V::bytes, v[whole]);
}
// C pixels, the first C bytes of b, g and r in source order, at pixel column col of a
// row of len pixels; with h_mirror at the mirrored column, in reverse order.
template <int Bpp, int C, bool HM, class V>
PPL_STAGE void put_px(uint8_t* row, int len, int col, V b, V g, V r) {
  if constexpr (HM) {
    const auto rev = [](V x) { return shr_bytes<V::bytes - C>(reverse_bytes(x)); };
    b = rev(b), g = rev(g), r = rev(r);
    col = len - col - C;
  }
  const px_vectors<Bpp, V> p = interleave_px<Bpp>(b, g, r);
  store_bytes<C * Bpp>(row + Bpp * col, p.v);
}
// The V::bytes pixels of a block row from the words of its even and odd pixels (rgb_eo,
// each saturated to a byte here) at pixel column col, as put_px.
template <int Bpp, bool HM, class V>
PPL_STAGE void put_px_words(uint8_t* row, int len, int col, const rgb_eo<V>& c) {
  V be = c.b[0], bo = c.b[1], ge = c.g[0], go = c.g[1], re = c.r[0], ro = c.r[1];
  if constexpr (HM) {
    // Right to left the odd pixels come first.
    be = reverse_words(c.b[1]), bo = reverse_words(c.b[0]);
    ge = reverse_words(c.g[1]), go = reverse_words(c.g[0]);
    re = reverse_words(c.r[1]), ro = reverse_words(c.r[0]);
    col = len - col - V::bytes;
  }
  px_vectors<Bpp, V> p;
  if constexpr (Bpp == 3) interleave_bgr24_words(be, bo, ge, go, re, ro, p.v);
  else interleave_bgr0_words(be, bo, ge, go, re, ro, p.v);
  for (int i = 0; i < Bpp; ++i) store(row + Bpp * col + i * V::bytes, p.v[i]);
}
// The V::bytes pixels of a block row from the words of its pixel pairs (bytes, the low one
// first): be_g = B G and bo_g = B G of the even and the odd pixel, ge_r = G R and go_r = G R
// likewise, q = R of the even, B of the odd pixel, r = R as a word. With h_mirror the odd
// pixel of each pair comes first. RGB24 takes the three words of interleave_pqs, RGB32
// the pixels' words beside R.
template <int Bpp, bool HM, class V>
PPL_STAGE void put_pair_words(uint8_t* row, int len, int col, V be_g, V bo_g, V ge_r, V go_r, V q,
                              V r) {
  if constexpr (HM) col = len - col - V::bytes;
  px_vectors<Bpp, V> p;
  if constexpr (Bpp == 3) {
    if constexpr (HM) interleave_pqs(reverse_words(bo_g), reverse_words(q), reverse_words(ge_r), p.v);
    else interleave_pqs(be_g, q, go_r, p.v);
  } else {
    const V rr = HM ? reverse_words(r) : r;
    if constexpr (HM) interleave_bgr0_pairs(reverse_words(bo_g), rr, reverse_words(be_g), rr, p.v);
    else interleave_bgr0_pairs(be_g, rr, bo_g, rr, p.v);
  }
  for (int i = 0; i < Bpp; ++i) store(row + Bpp * col + i * V::bytes, p.v[i]);
}
// 1:2: the block's pixels b, g, r widened (see widen; pb, pg, pr the block before) into
// the 2 x V::bytes pixels from pixel column col of the widened row w, len pixels long,
// with the row 1:2 adds before it and the repeated row (store_widened). With h_mirror
// the exact mirror image.
template <int Bpp, bool HM, class V>
PPL_STAGE void put_widened_px(const widened_row& w, int len, int col, V b, V g, V r, V pb,
                              V pg, V pr) {
  V bl, bh, gl, gh, rl, rh;
  widen(b, pb, bl, bh), widen(g, pg, gl, gh), widen(r, pr, rl, rh);
  const int off = Bpp * widened_at<HM>(len, col, bl, bh);
  widened_at<HM>(len, col, gl, gh), widened_at<HM>(len, col, rl, rh);
  const px_vectors<Bpp, V> lo = interleave_px<Bpp>(bl, gl, rl), hi = interleave_px<Bpp>(bh, gh, rh);
  for (int i = 0; i < Bpp; ++i) store_widened(w, off + i * V::bytes, lo.v[i]);
  for (int i = 0; i < Bpp; ++i) store_widened(w, off + (Bpp + i) * V::bytes, hi.v[i]);
}

// ---- sinks: where a stage leaves a row ---------------------------------------------------------
// write(k, v) stores block k of the row: a row of ring Id, or a row of the output placed
// by put; at(f, y) gives the ring sink of row y.
template <int B, int Id>
struct ring_sink {
  uint8_t* row;
  template <class F> static ring_sink at(const F& f, int y) {
    return {f.template ring_row_at<Id>(y).row};
  }
  template <class V> PPL_STAGE void write(int k, V v) const { store(row + B * k, v); }
};
template <int B, bool HM>
struct out_sink {
  uint8_t* row;
  int len;
  template <class V> PPL_STAGE void write(int k, V v) const { put<B, HM>(row, len, B * k, v); }
};
// U and V words of a row's even pixels into a ring row, as signed bytes U0 V0 U2 V2 ...
template <int B>
struct chroma_ring_sink {
  uint8_t* row;
  template <class V> PPL_STAGE void write(int k, V u, V v) const {
    store(row + B * k, interleave_packs16(u, v));
  }
};

}  // namespace orvelin::bayer
