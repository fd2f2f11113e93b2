// The pixel stages of the Bayer engine, each on one block of one or two rows, written
// once over the path's vector type. Arithmetic is on 16-bit lanes: products keep their
// low 16 bits, sums wrap, shifts are arithmetic, values saturate only where stated.
//
// Rows outside the frame come from frame::vrow, columns outside it from the mirrored
// neighbour blocks of frame::src3 / ring3 (template flags L and R: the block is the
// first / last of its line). Interior blocks pass false for both.
#pragma once
#include <cstdint>
#include <cstring>

#include "bayer/frame.h"

namespace orvelin::bayer {

template <class V> inline V clamp_u8(V x) {
  return min_i16(max_i16(x, zero<V>()), set1_i16<V>(255));
}

// ---- raw-sample correction -------------------------------------------------------------
// A sample s of row parity r and column parity c becomes table[r][c][s]: the correction
// depends on nothing else, so frame_setup builds the four tables from the gain and
// offset lanes and the gamma table, and each sample costs one lookup.
template <class V>
struct row_pair {
  V r0, r1;
};

// n bytes of a row (n a multiple of 4, from an even column) corrected in place by the
// tables of its even and odd columns. Four samples per load and store: the stage is
// bound by its lookups, one load each, and wider groups only add shifts.
PPL_STAGE void correct_bytes(uint8_t* p, int n, const uint8_t* even, const uint8_t* odd) {
  for (int h = 0; h < n; h += 4) {
    uint32_t x;
    std::memcpy(&x, p + h, 4);
    x = uint32_t{even[x & 0xff]} | uint32_t{odd[(x >> 8) & 0xff]} << 8 |
        uint32_t{even[(x >> 16) & 0xff]} << 16 | uint32_t{odd[x >> 24]} << 24;
    std::memcpy(p + h, &x, 4);
  }
}

// Rows y (even) and y + 1 of the blocks [k0, k1), corrected in place.
template <class F>
PPL_STAGE void correct_blocks(F& f, int y, int k0, int k1) {
  uint8_t* const p = f.src_at(y, k0);
  const int n = F::B * (k1 - k0);
  correct_bytes(p, n, f.correction[0][0], f.correction[0][1]);
  correct_bytes(p + f.W, n, f.correction[1][0], f.correction[1][1]);
}

// Rows y (even) and y + 1 of block k, corrected in place; returns the corrected rows.
template <class F>
PPL_STAGE row_pair<typename F::V> correct_block(F& f, int y, int k) {
  using V = typename F::V;
  correct_blocks(f, y, k, k + 1);
  const uint8_t* const p = f.src_at(y, k);
  return {load<V>(p), load<V>(p + f.W)};
}

// ---- direction-adaptive green ------------------------------------------------------------
// Green of row y, block k into the green ring: the sample at green sites, the estimate
// at the blue (even row) or red (odd row) sites.
template <bool L, bool R, class F>
PPL_STAGE void green_row(F& f, int y, int k) {
  using V = typename F::V;
  const row3<V> s = f.template src3<true, true, L, R>(y, k);
  const V u1 = load<V>(f.src_at(f.vrow(y, -1), k)), d1 = load<V>(f.src_at(f.vrow(y, 1), k));
  const V u2 = load<V>(f.src_at(f.vrow(y, -2), k)), d2 = load<V>(f.src_at(f.vrow(y, 2), k));
  V x, gl, gr, cl, cr, gu, gd, cu, cd;
  const bool odd = (y & 1) != 0;
  if (!odd) {  // blue sites at the even pixels
    x = even_px(s.c);
    gr = odd_px(s.c);
    gl = lane_before(odd_px(s.l), gr);
    cl = lane_before(even_px(s.l), x);
    cr = lane_after(x, even_px(s.r));
    gu = even_px(u1), gd = even_px(d1), cu = even_px(u2), cd = even_px(d2);
  } else {  // red sites at the odd pixels
    x = odd_px(s.c);
    gl = even_px(s.c);
    gr = lane_after(gl, even_px(s.r));
    cl = lane_before(odd_px(s.l), x);
    cr = lane_after(x, odd_px(s.r));
    gu = odd_px(u1), gd = odd_px(d1), cu = odd_px(u2), cd = odd_px(d2);
  }
  const V v2 = sub16(add16(gu, gd), srai16<1>(add16(cu, cd)));
  const V h2 = sub16(add16(gl, gr), srai16<1>(add16(cl, cr)));
  const V gv = abs_i16(sub16(gu, gd)), gh = abs_i16(sub16(gl, gr));
  const V mx = max_i16(gv, gh), mn = min_i16(gv, gh);
  const V directional = and_(cmpgt_i16(mx, f.grad30), cmpgt_i16(f.grad30, mn));
  // The smoother direction alone; the vertical pair wins ties.
  const V e_dir = srai16<1>(select(cmpgt_i16(gv, gh), h2, v2));
  const V e_mix = srai16<2>(add16(h2, v2));
  const V g = clamp_u8(add16(srai16<1>(x), select(directional, e_dir, e_mix)));
  const V out = odd ? or_(slli16<8>(g), and_(s.c, set1_i16<V>(0x00ff)))
                    : or_(g, and_(s.c, set1_i16<V>(static_cast<int16_t>(0xff00))));
  store(f.ring_at(ring_green, y, k), out);
}

// ---- red and blue from colour differences ---------------------------------------------------
// R, G, B of row y, block k from the corrected samples and the green ring (rows y - 1 ..
// y + 1 and the nearest column of each neighbouring block).
template <bool L, bool R, class F>
PPL_STAGE rgb_eo<typename F::V> colour_row(F& f, int y, int k) {
  using V = typename F::V;
  const int yu = f.vrow(y, -1), yd = f.vrow(y, 1);
  rgb_eo<V> o;
  if (!(y & 1)) {
    // Blue row: red differences above and below (with the left neighbour's last red
    // site), blue differences of this row (with the right neighbour's first blue site).
    const row3<V> su = f.template src3<true, false, L, R>(yu, k);
    const row3<V> sd = f.template src3<true, false, L, R>(yd, k);
    const row3<V> gu = f.template ring3<true, false, L, R>(ring_green, yu, k);
    const row3<V> gd = f.template ring3<true, false, L, R>(ring_green, yd, k);
    const row3<V> sc = f.template src3<false, true, L, R>(y, k);
    const row3<V> gc = f.template ring3<false, true, L, R>(ring_green, y, k);
    const V dr_c = add16(sub16(odd_px(su.c), odd_px(gu.c)), sub16(odd_px(sd.c), odd_px(gd.c)));
    const V dr_l = add16(sub16(odd_px(su.l), odd_px(gu.l)), sub16(odd_px(sd.l), odd_px(gd.l)));
    const V db_c = sub16(even_px(sc.c), even_px(gc.c));
    const V db_r = sub16(even_px(sc.r), even_px(gc.r));
    const V ge = even_px(gc.c), go = odd_px(sc.c);
    o.g[0] = ge, o.g[1] = go;
    o.b[0] = even_px(sc.c);
    o.r[0] = clamp_u8(add16(ge, srai16<2>(add16(dr_c, lane_before(dr_l, dr_c)))));
    o.r[1] = clamp_u8(add16(go, srai16<1>(dr_c)));
    o.b[1] = clamp_u8(add16(go, srai16<1>(add16(db_c, lane_after(db_c, db_r)))));
  } else {
    // Red row: red differences of this row (left neighbour), blue differences above and
    // below (right neighbour).
    const row3<V> sc = f.template src3<true, false, L, R>(y, k);
    const row3<V> gc = f.template ring3<true, false, L, R>(ring_green, y, k);
    const row3<V> su = f.template src3<false, true, L, R>(yu, k);
    const row3<V> sd = f.template src3<false, true, L, R>(yd, k);
    const row3<V> gu = f.template ring3<false, true, L, R>(ring_green, yu, k);
    const row3<V> gd = f.template ring3<false, true, L, R>(ring_green, yd, k);
    const V dr_c = sub16(odd_px(sc.c), odd_px(gc.c));
    const V dr_l = sub16(odd_px(sc.l), odd_px(gc.l));
    const V db_c = add16(sub16(even_px(su.c), even_px(gu.c)), sub16(even_px(sd.c), even_px(gd.c)));
    const V db_r = add16(sub16(even_px(su.r), even_px(gu.r)), sub16(even_px(sd.r), even_px(gd.r)));
    const V ge = even_px(sc.c), go = odd_px(gc.c);
    o.g[0] = ge, o.g[1] = go;
    o.r[1] = odd_px(sc.c);
    o.r[0] = clamp_u8(add16(ge, srai16<1>(add16(lane_before(dr_l, dr_c), dr_c))));
    o.b[0] = clamp_u8(add16(ge, srai16<1>(db_c)));
    o.b[1] = clamp_u8(add16(go, srai16<2>(add16(db_c, lane_after(db_c, db_r)))));
  }
  return o;
}

// ---- colour conversion -----------------------------------------------------------------------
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
// Luma bytes of one block row from the lanes of its even and odd pixels.
template <class F, class V>
PPL_STAGE V luma_bytes(const F& f, const rgb_eo<V>& c) {
  const V ye = dot3(f.cy, c.r[0], c.g[0], c.b[0], f.y_offset);
  const V yo = dot3(f.cy, c.r[1], c.g[1], c.b[1], f.y_offset);
  return luma_clamp(interleave_packus16(ye, yo));
}
// Signed chroma bytes U0 V0 U2 V2 ... of the even pixels.
template <class F, class V>
PPL_STAGE V chroma_bytes(const F& f, V r, V g, V b) {
  return interleave_packs16(dot3(f.cu, r, g, b, f.round32), dot3(f.cv, r, g, b, f.round32));
}

// ---- edge enhancement ---------------------------------------------------------------------------
// Luma of row y, block k from the luma ring into the enhanced-luma ring. The correction
// (t x f) >> 6 is formed exactly (no 16-bit wrap), then saturated into the byte.
template <bool L, bool R, class F>
PPL_STAGE void luma_filter(F& f, int y, int k) {
  using V = typename F::V;
  const row3<V> u = f.template ring3<true, true, L, R>(ring_luma, f.vrow(y, -1), k);
  const row3<V> c = f.template ring3<true, true, L, R>(ring_luma, y, k);
  const row3<V> d = f.template ring3<true, true, L, R>(ring_luma, f.vrow(y, 1), k);
  const V dd_e = sub16(even_px(d.c), even_px(u.c)), dd_o = sub16(odd_px(d.c), odd_px(u.c));
  const V dd_ol = sub16(odd_px(d.l), odd_px(u.l)), dd_er = sub16(even_px(d.r), even_px(u.r));
  const V s_e = add16(add16(even_px(u.c), even_px(c.c)), even_px(d.c));
  const V s_o = add16(add16(odd_px(u.c), odd_px(c.c)), odd_px(d.c));
  const V s_ol = add16(add16(odd_px(u.l), odd_px(c.l)), odd_px(d.l));
  const V s_er = add16(add16(even_px(u.r), even_px(c.r)), even_px(d.r));
  const V dv_e = add16(add16(lane_before(dd_ol, dd_o), dd_e), dd_o);
  const V dh_e = sub16(s_o, lane_before(s_ol, s_o));
  const V dv_o = add16(add16(dd_e, dd_o), lane_after(dd_e, dd_er));
  const V dh_o = sub16(lane_after(s_e, s_er), s_e);
  auto enhance = [&f](V y0, V dv, V dh) {
    const V edge = cmpgt_i16(add16(abs_i16(dv), abs_i16(dh)), f.edge_threshold);
    const V t = and_(edge, add16(dv, dh));
    return add16(y0, mulhi_i16(slli16<4>(t), f.edge_factor64));
  };
  const V ye = enhance(even_px(c.c), dv_e, dh_e);
  const V yo = enhance(odd_px(c.c), dv_o, dh_o);
  store(f.ring_at(ring_luma_final, y, k), interleave_packus16(ye, yo));
}

// ---- quality 2: bilinear block ----------------------------------------------------------------
// R, G, B of both rows of the block at rows y0, y0 + 1, block k, from rounded byte
// averages of the nearest samples of each colour.
template <bool L, bool R, class F>
PPL_STAGE void bilinear_block(F& f, int y0, int k, rgb_eo<typename F::V> out[2]) {
  using V = typename F::V;
  const row3<V> u = f.template src3<true, true, L, R>(f.vrow(y0, -1), k);
  const row3<V> r0 = f.template src3<true, true, L, R>(y0, k);
  const row3<V> r1 = f.template src3<true, true, L, R>(y0 + 1, k);
  const row3<V> w = f.template src3<true, true, L, R>(f.vrow(y0, 2), k);
  auto left = [](const row3<V>& x) { return bytes_before<1>(x.l, x.c); };
  auto right = [](const row3<V>& x) { return bytes_after<1>(x.c, x.r); };
  const V h0 = avg_u8(left(r0), right(r0)), h1 = avg_u8(left(r1), right(r1));
  const V v0 = avg_u8(u.c, r1.c), v1 = avg_u8(r0.c, w.c);
  const V v0d = avg_u8(avg_u8(left(u), left(r1)), avg_u8(right(u), right(r1)));
  const V v1d = avg_u8(avg_u8(left(r0), left(w)), avg_u8(right(r0), right(w)));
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

}  // namespace orvelin::bayer
