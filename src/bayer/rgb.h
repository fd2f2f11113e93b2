// The RGB24 and RGB32 families of the Bayer engine, one template over the bytes of a
// pixel (3: B, G, R; 4: B, G, R, 0): where the colour stage and the luma filter leave
// their rows, how a finished block is stored at every decimation mode with both mirrors,
// quality 3, and the substitute frame of qualities 4 and 5.
//
// The natural row order is bottom-up: source line 0 is the last row in memory, v_mirror
// stores top-down. Every mode is one picture in source orientation, c(x, y) the colour
// of source pixel (x, y):
//  0   full size: c(x, y);
//  1   2:1: c(2x, 2y), no averaging;
//  2   4:1: c(4x, 4y), the 2:1 picture keeping its even pixels and rows;
//  -1  1:2: the rows in memory order widened (out[2i] the rounded mean of values i - 1
//      and i, the first value standing in for its missing left neighbour), the rows
//      between them averaged, the last row in memory repeating the one before it.
// h_mirror stores every row right to left: the exact mirror image. Rows past the picture
// (black lines) are never written. Colour by quality: 0 full-range YCbCr, the edge filter
// on its luma and the fixed way back; 1 and 2 the RGB matrix per pixel; 3 the RGB matrix
// per cell (rgb_quad). The stages store straight into the frame: nothing but quality 0's
// luma and chroma goes through a ring.
#pragma once
#include <cstdint>
#include <type_traits>

#include "bayer/store.h"
#include "bayer/walk.h"

namespace orvelin::bayer {

template <int Bpp>
struct rgb_family {
  static_assert(Bpp == 3 || Bpp == 4, "RGB24 or RGB32");
  struct targets {
    uint8_t* dst;
  };

  // Quality 0: the Cb and Cr bytes of the colour rows until the filter's rows take them
  // (the luma goes to the filter's rows, frame::luma).
  static constexpr int ring_cb = ring_family0, ring_cr = ring_family1;
  static constexpr int ring_rows[family_rings] = {3, 3};

  // 1:2: the last block's bytes of a row, whose last pixel is the next block's left
  // neighbour.
  template <class V>
  struct carry {
    V b, g, r;
  };

  template <class Path>
  struct state {
    using V = typename Path::V;
    yuv_coefs<V> ycc;
    ycc_back<V> back;
    rgb_coefs<V> rgb;
    plane pic;
    int wo;
    int mode;
    bool hm;
    int rows;  // picture rows of modes 0 to 2
    // Rows of the current line pair: modes 0 to 2 the memory rows of its source rows
    // (null where the mode keeps none), 1:2 their widened rows.
    uint8_t* row[2];
    widened_row w[2];
    carry<V> last[2];
  };

  template <class F>
  static void setup(F& f, const targets& t) {
    using Path = typename F::path;
    auto& s = f.out;
    const ppl_context* c = f.ctx;
    s.ycc = load_ycc_coefs<Path>(*f.par);
    s.back = load_ycc_back<Path>();
    s.rgb = load_rgb_coefs<Path>(*f.par);
    s.wo = c->out_width;
    s.mode = c->decimation;
    s.hm = c->h_mirror != 0;
    s.pic = {t.dst, Bpp * s.wo, c->out_height, c->v_mirror == 0};
    s.rows = s.mode >= 0 ? f.H >> s.mode : 2 * f.H;
  }

  template <class F>
  static void begin_pair(F& f, int p) {
    auto& s = f.out;
    for (int i = 0; i < 2; ++i) {
      const int y = 2 * p + i;
      if (s.mode >= 0) s.row[i] = kept_row(s.pic, s.mode, y, 0, s.rows);
      else s.w[i] = widened(s.pic, y, f.H - 1);
    }
  }

  // ---- storing the colour of a block row --------------------------------------------------------
  // The output of one source row at mode Mode: put(k, c) stores block k from the lanes
  // of its even and odd pixels, each saturated to a byte here.
  template <int Mode, bool HM, class V>
  struct px_row {
    uint8_t* row;
    widened_row w;
    int wo;
    carry<V>* last;
    PPL_STAGE void put(int k, const rgb_eo<V>& c) const {
      constexpr int B = V::bytes;
      if constexpr (Mode == 1 || Mode == 2) {
        // The even pixels (2:1), and of those the even ones again (4:1).
        auto kept = [](V x) {
          const V h = packus16(x, zero<V>());
          return Mode == 1 ? h : low_even(h);
        };
        constexpr int C = Mode == 1 ? B / 2 : B / 4;
        put_px<Bpp, C, HM>(row, wo, C * k, kept(c.b[0]), kept(c.g[0]), kept(c.r[0]));
      } else if constexpr (Mode == 0) {
        put_px_words<Bpp, HM>(row, wo, B * k, c);
      } else {
        const V b = interleave_packus16(c.b[0], c.b[1]);
        const V g = interleave_packus16(c.g[0], c.g[1]);
        const V r = interleave_packus16(c.r[0], c.r[1]);
        const carry<V> p = k == 0 ? carry<V>{first_prev(b), first_prev(g), first_prev(r)} : *last;
        put_widened_px<Bpp, HM>(w, wo, 2 * B * k, b, g, r, p.b, p.g, p.r);
        *last = {b, g, r};
      }
    }
  };
  // A row the mode does not keep.
  struct no_row {
    template <class V> PPL_STAGE void put(int, const rgb_eo<V>&) const {}
  };
  template <class T> static constexpr bool kept_v = !std::is_same_v<T, no_row>;

  // fn(out0, out1) with the outputs of both rows of the current line pair, their kind
  // chosen once for the run: at 2:1 and 4:1 the second row is never kept, nor at 4:1 the
  // first one of every other line pair.
  template <class F, class Fn>
  static void pair_rows(F& f, Fn&& fn) {
    using V = typename F::V;
    auto& s = f.out;
    mode_kind(f, [&](auto mode, auto hm) {
      constexpr int Mode = decltype(mode)::value;
      using out = px_row<Mode, decltype(hm)::value, V>;
      if constexpr (Mode == 0) {
        fn(out{s.row[0], {}, s.wo, nullptr}, out{s.row[1], {}, s.wo, nullptr});
      } else if constexpr (Mode < 0) {
        fn(out{nullptr, s.w[0], s.wo, &s.last[0]}, out{nullptr, s.w[1], s.wo, &s.last[1]});
      } else {
        if (s.row[0]) fn(out{s.row[0], {}, s.wo, nullptr}, no_row{});
        else fn(no_row{}, no_row{});
      }
    });
  }

  // ---- where the stages leave their rows -------------------------------------------------------
  // Qualities 1 and 2: the RGB matrix, then the row's output.
  template <class V, class Out>
  struct matrix_sink {
    const rgb_coefs<V>& k;
    Out out;
    PPL_STAGE void put(int b, const rgb_eo<V>& c) const { out.put(b, rgb_matrix_block(k, c)); }
  };
  // Quality 0: the full-range luma to the filter, Cb and Cr into the family's rings.
  template <class V, int B>
  struct ycc_ring_sink {
    const yuv_coefs<V>& k;
    luma_words_sink<B> y;
    uint8_t *cb, *cr;
    PPL_STAGE void put(int b, const rgb_eo<V>& c) const {
      y.write(b, luma_words<true>(k, c));
      store(cb + B * b, cb_bytes(k, c));
      store(cr + B * b, cr_bytes(k, c));
    }
  };
  // Quality 0, after the filter: the enhanced luma with the row's Cb and Cr back to RGB.
  template <class V, class Out>
  struct enhanced_sink {
    const ycc_back<V>& k;
    const uint8_t *cb, *cr;
    Out out;
    PPL_STAGE void write(int b, V y) const {
      constexpr int B = V::bytes;
      if constexpr (kept_v<Out>)
        out.put(b, ycc_block_to_rgb(k, y, load<V>(cb + B * b), load<V>(cr + B * b)));
    }
  };

  // fn(sink) with the colour sink of row y of the current line pair (quality 0: any
  // colour row); a row that the mode does not keep is not formed at qualities 1 and 2.
  template <int Q, bool Even, class F, class Fn>
  static void colour_row(F& f, int y, Fn&& fn) {
    using V = typename F::V;
    constexpr int B = F::B;
    const auto& s = f.out;
    if constexpr (Q == 0) {
      fn(ycc_ring_sink<V, B>{s.ycc, luma_words_sink<B>::at(f, y),
                             f.template ring_row_at<ring_cb>(y).row,
                             f.template ring_row_at<ring_cr>(y).row});
    } else {
      pair_rows(f, [&](auto out0, auto out1) {
        const auto out = [&] {
          if constexpr (Even) return out0;
          else return out1;
        }();
        if constexpr (kept_v<decltype(out)>) fn(matrix_sink<V, decltype(out)>{s.rgb, out});
      });
    }
  }
  // fn(sink0, sink1) with the colour sinks of both rows of the line pair at row y.
  template <int Q, class F, class Fn>
  static void colour_pair(F& f, int, Fn&& fn) {
    using V = typename F::V;
    const auto& s = f.out;
    pair_rows(f, [&](auto out0, auto out1) {
      if constexpr (kept_v<decltype(out0)>)
        fn(matrix_sink<V, decltype(out0)>{s.rgb, out0}, matrix_sink<V, decltype(out1)>{s.rgb, out1});
    });
  }
  // fn(sink0, sink1) with where the filter leaves the rows y and y + 1: their output.
  template <class F, class Fn>
  static void filtered_rows(F& f, int y, Fn&& fn) {
    using V = typename F::V;
    const auto& s = f.out;
    const uint8_t* cb0 = f.template ring_row_at<ring_cb>(y).row;
    const uint8_t* cr0 = f.template ring_row_at<ring_cr>(y).row;
    const uint8_t* cb1 = f.template ring_row_at<ring_cb>(y + 1).row;
    const uint8_t* cr1 = f.template ring_row_at<ring_cr>(y + 1).row;
    pair_rows(f, [&](auto out0, auto out1) {
      if constexpr (kept_v<decltype(out0)>)
        fn(enhanced_sink<V, decltype(out0)>{s.back, cb0, cr0, out0},
           enhanced_sink<V, decltype(out1)>{s.back, cb1, cr1, out1});
    });
  }
  // The sinks store every block themselves.
  template <int Q, class F>
  static void output(F&, int, int, int) {}

  // ---- quality 3 -----------------------------------------------------------------------------
  // The blocks of the line pair begin_pair set up, whose corrected rows rows(b) returns.
  template <class F, class Rows>
  static void cell_row(F& f, Rows&& rows) {
    const auto& s = f.out;
    if (s.rgb.unit && s.mode == 0) s.hm ? unit_cells<true>(f, rows) : unit_cells<false>(f, rows);
    else if (s.rgb.unit) cells<true>(f, rows);
    else cells<false>(f, rows);
  }
  // Full size at the unit matrix: the pixel pairs of both rows straight from the cells'
  // bytes, B Gb ... above and Gr R ... below, Ga their greens' mean.
  template <bool HM, class F, class Rows>
  static void unit_cells(F& f, Rows& rows) {
    using V = typename F::V;
    const auto& s = f.out;
    const V lo = set1_i16<V>(0x00ff);
    const int n = f.n;
    uint8_t* const row0 = s.row[0];
    uint8_t* const row1 = s.row[1];
    for (int b = 0; b < n; ++b) {
      const row_pair<V> c = rows(b);
      const V bw = and_(c.r0, lo), r_hi = andnot(lo, c.r1), r = srli16<8>(c.r1);
      const V ga = avg_u16(srli16<8>(c.r0), and_(c.r1, lo));
      const V b_ga = or_(bw, slli16<8>(ga)), ga_r = or_(ga, r_hi);
      const V q = or_(r, slli16<8>(c.r0));
      put_pair_words<Bpp, HM>(row0, s.wo, F::B * b, b_ga, c.r0, ga_r, or_(srli16<8>(c.r0), r_hi), q, r);
      put_pair_words<Bpp, HM>(row1, s.wo, F::B * b, or_(bw, slli16<8>(c.r1)), b_ga, c.r1, ga_r, q, r);
    }
  }
  template <bool Unit, class F, class Rows>
  static void cells(F& f, Rows& rows) {
    using V = typename F::V;
    const rgb_coefs<V> k = f.out.rgb;
    const int n = f.n;
    pair_rows(f, [&](auto out0, auto out1) {
      if constexpr (kept_v<decltype(out0)>) {
        for (int b = 0; b < n; ++b) {
          const row_pair<V> r = rows(b);
          rgb_eo<V> c0, c1;
          rgb_quad<Unit>(k, quad_block(r.r0, r.r1), c0, c1);
          out0.put(b, c0);
          out1.put(b, c1);
        }
      }
    });
  }

  // ---- qualities 4 and 5 ---------------------------------------------------------------------
  // The raw mosaic as grey pixels, bottom-up and unmirrored whatever the mirrors say: at
  // full size, and for RGB32 also at 2:1 (the even pixels of the even rows). Nothing is
  // written at the other modes. The source stays raw.
  template <class Path>
  static void substitute(ppl_context* c, const uint8_t* src, const targets& t) {
    const int w = c->in_width, h = c->in_height, wo = c->out_width, ho = c->out_height;
    const int step = c->decimation == 0 ? 1 : Bpp == 4 && c->decimation == 1 ? 2 : 0;
    if (step == 0) return;
    for (int y = 0; y < h / step; ++y) {
      uint8_t* out = t.dst + static_cast<size_t>(ho - 1 - y) * Bpp * static_cast<size_t>(wo);
      const uint8_t* in = src + static_cast<size_t>(step * y) * static_cast<size_t>(w);
      for (int x = 0; x < w / step; ++x, out += Bpp) {
        const uint8_t v = in[step * x];
        out[0] = out[1] = out[2] = v;
        if constexpr (Bpp == 4) out[3] = 0;
      }
    }
  }
};

}  // namespace orvelin::bayer
