// The pixel arithmetic of the YUV-input and interlaced converters, written once over the
// vector type of a path. Everything here works on packed 4:2:2 bytes: one 16-bit word per
// pixel holding its luma and one chroma byte, the chroma U on even pixels and V on odd
// ones. The byte order (YUYV or UYVY) is a policy type; every result of the UYVY order is
// the YUYV result of the byte-swapped input, swapped back.
#pragma once
#include <cstdint>

#include "core/core.h"
#include "simd/simd.h"

namespace orvelin::yuv {

using namespace orvelin::simd;

// The vector constants the converters read, loaded once per frame from the path's set.
template <class Path>
struct kset {
  using V = typename Path::V;
  V even, odd, zero, y16, y74, c128, w_b_r, w_g, yuyv_luma, uyvy_luma;
  // RGB24 on the 16-pixel path: 16 in every byte, 74 x 256, 1024 and each weight alone.
  V y16_bytes, y74_hi, w1024, w_b, w_r, w_gu, w_gv;
  kset() {
    const auto& k = Path::constants();
    even = load_a<V>(k.k_even_byte_mask);
    odd = load_a<V>(k.k_odd_byte_mask);
    zero = load_a<V>(k.k_zero);
    y16 = load_a<V>(k.k_y_black16);
    y74 = load_a<V>(k.k_y_scale74);
    c128 = load_a<V>(k.k_chroma_offset128);
    w_b_r = load_a<V>(k.k_rgb_from_yuv_u_b129_v_r102);
    w_g = load_a<V>(k.k_rgb_from_yuv_u_gneg25_v_gneg52);
    yuyv_luma = load_a<V>(k.k_yuyv_deci_luma_mask);
    uyvy_luma = load_a<V>(k.k_uyvy_deci_luma_mask);
    y16_bytes = or_(y16, slli16<8>(y16));
    y74_hi = slli16<8>(y74);
    w1024 = set1_i16<V>(1024);
    w_b = dup_even_words(w_b_r);
    w_r = dup_odd_words(w_b_r);
    w_gu = dup_even_words(w_g);
    w_gv = dup_odd_words(w_g);
  }
};

// ---- byte orders ------------------------------------------------------------------------
// luma / chroma: the byte of each 16-bit word widened to the word; join: the inverse;
// chroma_mask: the chroma byte of every word; pair_luma: the first luma byte of every
// 4-byte pixel pair.
struct yuyv {
  static constexpr uint16_t black = 0x8010;  // Y 16, chroma 128
  template <class K, class V> static V luma(const K& k, V w) { return and_(w, k.even); }
  template <class K, class V> static V chroma(const K&, V w) { return srli16<8>(w); }
  template <class V> static V join(V luma, V chroma) { return or_(luma, slli16<8>(chroma)); }
  template <class K> static auto chroma_mask(const K& k) { return k.odd; }
  template <class K> static auto pair_luma(const K& k) { return k.yuyv_luma; }
};
struct uyvy {
  static constexpr uint16_t black = 0x1080;
  template <class K, class V> static V luma(const K&, V w) { return srli16<8>(w); }
  template <class K, class V> static V chroma(const K& k, V w) { return and_(w, k.even); }
  template <class V> static V join(V luma, V chroma) { return or_(slli16<8>(luma), chroma); }
  template <class K> static auto chroma_mask(const K& k) { return k.even; }
  template <class K> static auto pair_luma(const K& k) { return k.uyvy_luma; }
};

// Luma bytes and chroma bytes (U V U V ...) of the pixels of two vectors.
template <class O, class K, class V>
inline V luma_bytes(const K& k, V a, V b) {
  return packus16(O::luma(k, a), O::luma(k, b));
}
template <class O, class K, class V>
inline V chroma_bytes(const K& k, V a, V b) {
  return packus16(O::chroma(k, a), O::chroma(k, b));
}

// ---- chroma motion test -------------------------------------------------------------------
// d of every pixel: odd-field chroma minus previous-field chroma, signed 16-bit.
template <class O, class K, class V>
inline V chroma_diff(const K& k, V odd, V prev) {
  return sub16(O::chroma(k, odd), O::chroma(k, prev));
}

template <class V>
inline V abs16(V x, V zero) {
  return max_i16(x, sub16(zero, x));
}

// One vector of an odd-field line after the motion test: d_left, d and d_right hold the
// differences of each pixel's left neighbour, itself and its right neighbour. The score
// |3 dl - S| + |3 d - S| + |3 dr - S| (S their sum) is 0 for a uniform change and at
// most 2040 (the three terms sum to 0), so nothing wraps; a chroma byte whose score
// exceeds the threshold takes the average of the even lines above and below.
template <class O, class K, class V>
inline V merge_vector(const K& k, V odd, V d_left, V d, V d_right, V above, V below, V thr) {
  const V a = sub16(add16(d_left, d_left), add16(d, d_right));
  const V b = sub16(add16(d, d), add16(d_left, d_right));
  const V c = sub16(add16(d_right, d_right), add16(d_left, d));
  const V score = add16(add16(abs16(a, k.zero), abs16(b, k.zero)), abs16(c, k.zero));
  const V moving = and_(cmpgt_i16(score, thr), O::chroma_mask(k));
  return select(moving, avg_u8(above, below), odd);
}

// ---- 1:2 doubling ---------------------------------------------------------------------
// Doubles the pixels of x into lo and hi: output pixel 2j is pixel j, 2j + 1 has the luma
// avg(Y(j), Y(j + 1)); output pair 2m has the chroma of pair m, 2m + 1 the average of the
// chroma of pairs m and m + 1. next holds the pixels after x.
template <class O, class K, class V>
inline void double_vector(const K& k, V x, V next, V& lo, V& hi) {
  const V luma_avg = avg_u8(x, bytes_after<2>(x, next));    // luma of word j: Y(j, j + 1)
  const V chroma_avg = avg_u8(x, bytes_after<4>(x, next));  // chroma of word j: C(j, j + 2)
  const V lp = O::luma(k, x), la = O::luma(k, luma_avg);
  const V cp = O::chroma(k, x), ca = O::chroma(k, chroma_avg);
  lo = O::join(unpacklo16(lp, la), unpacklo32(cp, ca));
  hi = O::join(unpackhi16(lp, la), unpackhi32(cp, ca));
}

// What stands in for the pixels after a line's last vector: its last pixel pair, so that
// the luma after the last pixel is the one before it and the last chroma pair repeats.
template <class V>
inline V past_line_end(V last) {
  return shr_bytes<V::bytes - 4>(last);
}

// ---- 2:1 and 4:1 reduction ----------------------------------------------------------------
// Output pair q from the pixel pairs pe[q] and po[q]: luma avg(Y0, Y1) of pe then of po,
// chroma avg(pe, po).
template <class O, class K, class V>
inline V reduce_pairs(const K& k, V pe, V po) {
  const V la = avg_u8(pe, srli32<16>(pe)), lb = avg_u8(po, srli32<16>(po));
  const V m = O::pair_luma(k);
  return or_(or_(and_(la, m), and_(avg_u8(pe, po), O::chroma_mask(k))), slli32<16>(and_(lb, m)));
}
// 2:1: pairs 2q and 2q + 1 of the pixels of x0, x1.
template <class O, class K, class V>
inline V reduce2(const K& k, V x0, V x1) {
  return reduce_pairs<O>(k, even_dwords(x0, x1), odd_dwords(x0, x1));
}
// 4:1: pairs 4q and 4q + 2 of the pixels of x0 .. x3.
template <class O, class K, class V>
inline V reduce4(const K& k, V x0, V x1, V x2, V x3) {
  const V e0 = even_dwords(x0, x1), e1 = even_dwords(x2, x3);
  return reduce_pairs<O>(k, even_dwords(e0, e1), odd_dwords(e0, e1));
}

// ---- limited-range YUV to RGB24 -----------------------------------------------------------
// y = 74 max(Y - 16, 0), u = U - 128, v = V - 128 (both pixels of a pair share u, v);
// R = (y + 102 v) >> 6, G = (y - 25 u - 52 v) >> 6, B = (y + 129 u) >> 6, floor shifts,
// clamped to bytes. Only the blue sum can leave 16 bits; it saturates, so bright blue
// stays 255 instead of wrapping to 0.
//
// Two readings of it, the same bytes: the 8-pixel path spreads each pair's chroma terms
// to both its pixels (one word shuffle on its vectors); the 16-pixel path, for which that
// spreading takes two shuffles and which is bound by its shift and shuffle units, takes
// the even and the odd pixels of a block apart, forms the chroma terms once per pair and
// lets the multiplier do what a product can: the odd pixels' luma stays in the high byte,
// max(Y - 16, 0) x 256, whose product with 74 x 256 has y as its high word, and floor(s / 64)
// is the high word of s x 1024.
template <class O, class K, class V>
inline void yuv_to_rgb(const K& k, V w, V& r, V& g, V& b) {
  const V y = mullo16(subs_u16(O::luma(k, w), k.y16), k.y74);
  const V c = sub16(O::chroma(k, w), k.c128);
  const V pb = mullo16(c, k.w_b_r);                 // 129 u | 102 v
  const V tg = dup_even_words(madd16(c, k.w_g));  // -25 u - 52 v, which fits a word
  r = srai16<6>(add16(y, dup_odd_words(pb)));
  g = srai16<6>(add16(y, tg));
  b = srai16<6>(adds_i16(y, dup_even_words(pb)));
}
// The pixels of two vectors as 3 x 2 x bytes / 2 bytes of B, G, R at p.
template <class O, class K, class V>
inline void store_rgb24(const K& k, uint8_t* p, V a, V b) {
  if constexpr (V::bytes == 8) {
    V ra, ga, ba, rb, gb, bb;
    yuv_to_rgb<O>(k, a, ra, ga, ba);
    yuv_to_rgb<O>(k, b, rb, gb, bb);
    const V bl = packus16(ba, bb), gr = packus16(ga, gb), rd = packus16(ra, rb);
    // The pair words B G | R B | G R of store_bgr24_words.
    store_bgr24_words(p, or_(and_(bl, k.even), slli16<8>(gr)), or_(and_(rd, k.even), and_(bl, k.odd)),
                      or_(srli16<8>(gr), and_(rd, k.odd)));
  } else {
    const V l = subs_u8(luma_bytes<O>(k, a, b), k.y16_bytes);
    const V ye = mullo16(and_(l, k.even), k.y74);
    const V yo = mulhi_u16(and_(l, k.odd), k.y74_hi);
    const V c = chroma_bytes<O>(k, a, b);
    const V u = sub16(and_(c, k.even), k.c128), v = sub16(srli16<8>(c), k.c128);
    const V tb = mullo16(u, k.w_b), tr = mullo16(v, k.w_r);
    const V tg = add16(mullo16(u, k.w_gu), mullo16(v, k.w_gv));  // fits a word
    const V be = srai16<6>(adds_i16(ye, tb)), bo = srai16<6>(adds_i16(yo, tb));
    const V ge = srai16<6>(add16(ye, tg)), go = mulhi_i16(add16(yo, tg), k.w1024);
    const V re = mulhi_i16(add16(ye, tr), k.w1024), ro = mulhi_i16(add16(yo, tr), k.w1024);
    const V x = packus16(be, re), y = packus16(ge, bo);
    store_bgr24_words(p, unpacklo8(x, y), unpackhi8(x, y),
                      unpacklo8(packus16(go, go), packus16(ro, ro)));
  }
}

}  // namespace orvelin::yuv
