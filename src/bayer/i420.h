// The I420 family of the Bayer engine: where the colour stage and the luma filter leave
// their rows (the rings, or at full size the planes themselves), how a finished block is
// stored in the three planes at every decimation mode with both mirrors, quality 3, and
// the substitute frame of qualities 4 and 5.
//
// Every mode is one picture in source orientation, stored block by block:
//  0   full size: luma of both rows, chroma of the even row's even pixels;
//  1   2:1: even pixels of the even rows; chroma every other chroma row and sample
//      (qualities 0-2 keep the odd line pairs' rows, quality 3 the even ones');
//  2   4:1: the 2:1 picture keeping its even pixels, rows, chroma samples and rows;
//  -1  1:2: the full-size picture widened (out[2i] the rounded mean of values i - 1 and
//      i, the first value standing in for its missing left neighbour), rows between the
//      widened rows averaged, the last row repeated.
// h_mirror stores every row right to left: the exact mirror image. v_mirror stores the
// rows bottom-up; at 1:2 it is the rule applied to the upside-down picture, so that the
// repeated row is the bottom one. A chroma plane holds out_height / 2 whole rows.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "bayer/store.h"
#include "bayer/walk.h"

namespace orvelin::bayer {

struct i420_family {
  struct targets {
    uint8_t* y;
    uint8_t* u;  // the V plane follows at out_pixels_div4
  };

  // The edge-enhanced luma of a line pair, and the chroma of its even row.
  static constexpr int ring_luma_final = ring_family0, ring_chroma = ring_family1;
  static constexpr int ring_rows[family_rings] = {3, 3};

  // Where the output goes; the block output keeps a copy of it in registers.
  struct geometry {
    plane luma, chroma;  // the Y plane, the U plane (the V plane vdist after it)
    int vdist;
    int wo, cw;
    int mode;
    bool hm, vm;
    int phase;  // line pairs p % 2 (2:1) or p % 4 (4:1) == phase keep their chroma
    int luma_rows, chroma_rows;
    // Rows of the current line pair: modes 0 to 2 y0, y1 and c (null where the pair
    // keeps none), 1:2 the widened rows of both frame rows and of the chroma row.
    uint8_t *y0, *y1, *c;
    widened_row wy[2], wc;
    bool put_y, put_c;

    uint8_t* yrow(int r) const { return luma.row(r); }
    uint8_t* crow(int i) const { return chroma.row(i); }
  };
  template <class Path>
  struct state : geometry {
    yuv_coefs<typename Path::V> yuv;
  };

  template <class F>
  static void setup(F& f, const targets& t) {
    using Path = typename F::path;
    auto& s = f.out;
    const ppl_context* c = f.ctx;
    s.yuv = load_yuv_coefs<Path>(*f.par);
    s.vdist = c->out_pixels_div4;
    s.wo = c->out_width;
    s.cw = c->out_width / 2;
    s.mode = c->decimation;
    s.hm = c->h_mirror != 0;
    s.vm = c->v_mirror != 0;
    s.luma = {t.y, s.wo, c->out_height, s.vm};
    s.chroma = {t.u, s.cw, c->out_height / 2, s.vm};
    s.phase = c->quality == 3 ? 0 : 1;
    s.luma_rows = s.mode >= 0 ? f.H >> s.mode : 2 * f.H;
    s.chroma_rows = s.mode >= 0 ? s.luma_rows / 2 : f.H;
  }

  // Rows a line pair does not write are not formed: they may lie outside the plane.
  template <class F>
  static void begin_pair(F& f, int p) {
    auto& s = f.out;
    if (s.mode >= 0) {
      s.y0 = kept_row(s.luma, s.mode, 2 * p, 0, s.luma_rows);
      s.y1 = s.mode == 0 ? s.luma.row(2 * p + 1) : nullptr;
      s.c = kept_row(s.chroma, s.mode, p, s.mode == 0 ? 0 : s.phase, s.chroma_rows);
    } else {
      s.wy[0] = widened(s.luma, 2 * p, f.H - 1);
      s.wy[1] = widened(s.luma, 2 * p + 1, f.H - 1);
      s.wc = widened(s.chroma, p, f.P - 1);
      s.y0 = s.wy[0].out, s.y1 = s.wy[1].out, s.c = s.wc.out;
    }
    s.put_y = s.y0 != nullptr;
    s.put_c = s.c != nullptr;
  }

  // ---- where the stages leave their rows -------------------------------------------------------
  // Chroma of an even row at full size: U and V words into the U and V plane rows.
  template <int B, bool HM>
  struct chroma_plane_sink {
    uint8_t *u, *v;
    int len;
    template <class V> PPL_STAGE void write(int k, V cu, V cv) const {
      const V c = chroma_out(packs16(cu, cv));  // the U bytes, then the V bytes
      put<B / 2, HM>(u, len, B / 2 * k, c);
      put<B / 2, HM>(v, len, B / 2 * k, shr_bytes<B / 2>(c));
    }
  };

  // The colour sink of row y at quality Q; only an even row (Even) has chroma. At full
  // size (Full) the chroma goes straight into its planes, and so does the luma where
  // nothing runs between the colour stage and the output (qualities 1 and 2); otherwise
  // the rings keep the rows for the output. At quality 0 the luma goes to the filter.
  template <int Q, bool Even, bool Full, bool HM, class F>
  static auto colour_sink(F& f, int y) {
    constexpr int B = F::B;
    const auto& s = f.out;
    const auto luma = [&] {
      if constexpr (Q == 0) return luma_words_sink<B>::at(f, y);
      else if constexpr (Full) return out_sink<B, HM>{s.yrow(y), s.wo};
      else return ring_sink<B, ring_luma>::at(f, y);
    }();
    if constexpr (!Even) {
      return make_yuv_sink(s.yuv, luma, no_chroma{});
    } else if constexpr (Full) {
      uint8_t* const row = s.crow(y / 2);
      return make_yuv_sink(s.yuv, luma, chroma_plane_sink<B, HM>{row, row + s.vdist, s.cw});
    } else {
      return make_yuv_sink(s.yuv, luma,
                           chroma_ring_sink<B>{f.template ring_row_at<ring_chroma>(y).row});
    }
  }
  // fn(sink) with the colour sink of row y.
  template <int Q, bool Even, class F, class Fn>
  static void colour_row(F& f, int y, Fn&& fn) {
    sink_kind<Q != 0 || Even>(f, [&](auto full, auto hm) {
      fn(colour_sink<Q, Even, decltype(full)::value, decltype(hm)::value>(f, y));
    });
  }
  // fn(sink0, sink1) with the colour sinks of both rows of the line pair at row y.
  template <int Q, class F, class Fn>
  static void colour_pair(F& f, int y, Fn&& fn) {
    sink_kind<true>(f, [&](auto full, auto hm) {
      constexpr bool Full = decltype(full)::value, HM = decltype(hm)::value;
      fn(colour_sink<Q, true, Full, HM>(f, y), colour_sink<Q, false, Full, HM>(f, y + 1));
    });
  }

  // Where the filter leaves the rows y and y + 1 of the line pair: at full size straight
  // in their plane rows, else in the enhanced-luma ring for the output to decimate or
  // widen.
  template <class F, class Fn>
  static void filtered_rows(F& f, int y, Fn&& fn) {
    constexpr int B = F::B;
    const auto& s = f.out;
    if (s.mode == 0) {
      if (s.hm) fn(out_sink<B, true>{s.y0, s.wo}, out_sink<B, true>{s.y1, s.wo});
      else fn(out_sink<B, false>{s.y0, s.wo}, out_sink<B, false>{s.y1, s.wo});
    } else {
      using ring = ring_sink<B, ring_luma_final>;
      fn(ring::at(f, y), ring::at(f, y + 1));
    }
  }

  // ---- block output ----------------------------------------------------------------------------
  // Output bytes of block b: luma of both rows, clamped chroma (U0 V0 U2 V2 ...).
  template <bool HM, class S, class V>
  static void emit_full(const S& s, int b, V y0, V y1, V cc) {
    constexpr int B = V::bytes;
    put<B, HM>(s.y0, s.wo, B * b, y0);
    put<B, HM>(s.y1, s.wo, B * b, y1);
    put<B / 2, HM>(s.c, s.cw, B / 2 * b, low_even(cc));
    put<B / 2, HM>(s.c + s.vdist, s.cw, B / 2 * b, low_odd(cc));
  }
  // 2:1: yh holds the B / 2 kept luma bytes.
  template <bool HM, class S, class V>
  static void emit_half(const S& s, int b, V yh, V cc) {
    constexpr int B = V::bytes;
    put<B / 2, HM>(s.y0, s.wo, B / 2 * b, yh);
    if (s.put_c) {
      put<B / 4, HM>(s.c, s.cw, B / 4 * b, low_quarter<0>(cc));
      put<B / 4, HM>(s.c + s.vdist, s.cw, B / 4 * b, low_quarter<1>(cc));
    }
  }
  // 4:1: yq holds the B / 4 kept luma bytes.
  template <bool HM, class S, class V>
  static void emit_quarter(const S& s, int b, V yq, V cc) {
    constexpr int B = V::bytes;
    if (s.put_y) put<B / 4, HM>(s.y0, s.wo, B / 4 * b, yq);
    if (s.put_c) {
      put<B / 8, HM>(s.c, s.cw, B / 8 * b, low_even(low_quarter<0>(cc)));
      put<B / 8, HM>(s.c + s.vdist, s.cw, B / 8 * b, low_even(low_quarter<1>(cc)));
    }
  }
  // 1:2, with the block before (for block 0 the block itself, see first_prev).
  template <bool HM, class S, class V>
  static void emit_double(const S& s, int b, V y0, V y1, V cc, V py0, V py1, V pcc) {
    constexpr int B = V::bytes;
    V a0, a1, b0, b1;
    widen(y0, py0, a0, a1);
    widen(y1, py1, b0, b1);
    // Memory order of the 2B bytes of each row; the second row's widened row before it
    // is the mean of the pair's rows.
    const int off = widened_at<HM>(s.wo, 2 * B * b, a0, a1);
    widened_at<HM>(s.wo, 2 * B * b, b0, b1);
    store_widened(s.wy[0], off, a0, a1);
    store_widened_below(s.wy[1], off, b0, b1, a0, a1);
    const int coff = HM ? s.cw - B * (b + 1) : B * b;
    for (int plane = 0; plane < 2; ++plane) {
      const V cur = plane ? odd_px(cc) : even_px(cc), prev = plane ? odd_px(pcc) : even_px(pcc);
      const V uu = packus16(prev, cur);  // the block before, then this block
      V w = unpackhi8(avg_u8(uu, shl_bytes<1>(uu)), uu);
      if constexpr (HM) w = reverse_bytes(w);
      store_widened(s.wc, (plane ? s.vdist : 0) + coff, w);
    }
  }

  // Output of the blocks [b0, e) of line pair p at qualities 0 to 2, from the rings.
  template <int Q, class F>
  static void output(F& f, int p, int b0, int e) {
    ring_output(f, [&](auto mode, auto hm) {
      constexpr int M = decltype(mode)::value;
      constexpr bool HM = decltype(hm)::value;
      using V = typename F::V;
      // A copy of the geometry: the plane rows then stay in registers across the stores.
      const geometry s = f.out;
      constexpr int yr = Q == 0 ? ring_luma_final : ring_luma;
      const int y = 2 * p;
      const auto l0 = f.template ring_row_at<yr>(y), l1 = f.template ring_row_at<yr>(y + 1);
      const auto ch = f.template ring_row_at<ring_chroma>(y);
      if constexpr (M == 1) {
        for (int b = b0; b < e; ++b)
          emit_half<HM>(s, b, low_even(load<V>(l0.at(b))), chroma_out(load<V>(ch.at(b))));
      } else if constexpr (M == 2) {
        if (s.put_y || s.put_c)
          for (int b = b0; b < e; ++b)
            emit_quarter<HM>(s, b, low_quarter<0>(load<V>(l0.at(b))),
                             chroma_out(load<V>(ch.at(b))));
      } else if constexpr (M == -1) {
        for (int b = b0; b < e; ++b) {
          const V y0 = load<V>(l0.at(b)), y1 = load<V>(l1.at(b));
          const V c = load<V>(ch.at(b));
          if (b == 0) {
            emit_double<HM>(s, b, y0, y1, chroma_out(c), first_prev(y0), first_prev(y1),
                            chroma_out(first_prev_pairs(c)));
          } else {
            emit_double<HM>(s, b, y0, y1, chroma_out(c), load<V>(l0.at(b - 1)),
                            load<V>(l1.at(b - 1)), chroma_out(load<V>(ch.at(b - 1))));
          }
        }
      }
    });
  }

  // ---- quality 3 -----------------------------------------------------------------------------
  // The blocks of the line pair begin_pair set up, whose corrected rows rows(b) returns. Every pixel takes
  // its 2 x 2 cell's R and B; the B and R pixels the mean of the cell's greens, the green
  // pixels their own.
  template <class F, class Rows>
  static void cell_row(F& f, Rows&& rows) {
    const auto& s = f.out;
    // A line pair that 4:1 leaves out.
    if (s.mode == 2 && !(s.put_y || s.put_c)) return;
    mode_kind(f, [&](auto mode, auto hm) {
      cells<decltype(mode)::value, decltype(hm)::value>(f, rows);
    });
  }
  template <int Mode, bool HM, class F, class Rows>
  static void cells(F& f, Rows& rows) {
    using V = typename F::V;
    const auto& s = f.out;
    const bool chroma = Mode <= 0 || s.put_c;
    V py0 = zero<V>(), py1 = zero<V>(), pc = zero<V>();
    cell_run(s.yuv, f.n, rows, [&](int b, const cell_yuv<V>& c) PPL_LAMBDA {
      const V cc = chroma ? c.chroma() : zero<V>();
      if constexpr (Mode == 1) {
        emit_half<HM>(s, b, c.mean_green_luma(), cc);
      } else if constexpr (Mode == 2) {
        emit_quarter<HM>(s, b, low_even(c.mean_green_luma()), cc);
      } else {
        const V y0 = c.row0(), y1 = c.row1();
        if constexpr (Mode == 0) {
          emit_full<HM>(s, b, y0, y1, cc);
        } else {
          if (b == 0) py0 = first_prev(y0), py1 = first_prev(y1), pc = first_prev_pairs(cc);
          emit_double<HM>(s, b, y0, y1, cc, py0, py1, pc);
          py0 = y0, py1 = y1, pc = cc;
        }
      }
    });
  }

  // ---- qualities 4 and 5 ---------------------------------------------------------------------
  // The raw mosaic as luma (full size, or its even pixels of the even rows at 2:1),
  // neutral chroma, and a block of 0xFF in the V plane that moves one place per frame
  // through a 5 x 6 grid. Nothing else is written at the other modes. The source stays raw.
  template <class Path>
  static void substitute(ppl_context* c, const uint8_t* src, const targets& t) {
    const int w = c->in_width, h = c->in_height, wo = c->out_width;
    const int div4 = c->out_pixels_div4;
    if (c->decimation == 0 || c->decimation == 1) {
      if (c->decimation == 0) {
        std::memcpy(t.y, src, static_cast<size_t>(c->in_pixels));
      } else {
        uint8_t* y = t.y;
        for (int r = 0; r < h; r += 2, y += w / 2)
          for (int j = 0; j < w / 2; ++j) y[j] = src[r * w + 2 * j];
      }
      std::memset(t.u, 0x80, 2 * static_cast<size_t>(div4));
    }
    const int cw = wo / 10, ch = c->out_height / 12;
    if (cw % Path::block != 0) return;
    auto& par = Path::block_of(c);
    int q = par.fallback_marker_pos;
    if (q < 0 || q >= 30) q = 0;
    uint8_t* v = t.u + div4 + (q / 5) * ch * (wo / 2) + (q % 5) * cw;
    for (int r = 0; r < ch; ++r) std::memset(v + r * (wo / 2), 0xff, static_cast<size_t>(cw));
    par.fallback_marker_pos = (q + 1) % 30;
  }
};

}  // namespace orvelin::bayer
