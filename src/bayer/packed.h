// The packed 4:2:2 family of the Bayer engine, YUYV and UYVY: one template over the byte
// order, since both hold the same pixels. Where the colour stage and the luma filter
// leave their rows, how a finished block is packed into the output rows at every
// decimation mode with both mirrors, quality 3, and the substitute frame of qualities 4
// and 5.
//
// Every row carries its own chroma: each pixel pair the U and V of its even (left in
// source order) pixel at qualities 0 to 2, never a mean of the two; at quality 3 both
// rows of a line pair the chroma of their 2 x 2 cell. Every mode is one picture in source
// orientation, stored block by block:
//  0   full size;
//  1   2:1: each line pair's even row, its even pixels, each pixel pair the chroma of
//      its left pixel (source pixels 4j and 4j + 2 with the chroma of pixel 4j);
//  2   4:1: the 2:1 picture keeping its even pixels and rows;
//  -1  1:2: the full-size picture widened, luma and each chroma component alike (out[2i]
//      the rounded mean of values i - 1 and i, the first value standing in for its
//      missing left neighbour), rows between the widened rows averaged, the last row
//      repeated.
// h_mirror stores every row right to left: the exact mirror image, each pixel pair with
// its own chroma. v_mirror stores the rows bottom-up; at 1:2 it is the rule applied to
// the upside-down picture, so that the repeated row is the bottom one.
#pragma once
#include <cstdint>

#include "bayer/store.h"
#include "bayer/walk.h"

namespace orvelin::bayer {

template <packed_order O>
struct packed_family {
  struct targets {
    uint8_t* dst;
  };

  // The edge-enhanced luma of a line pair, and the chroma of every row.
  static constexpr int ring_luma_final = ring_family0, ring_chroma = ring_family1;
  static constexpr int ring_rows[family_rings] = {3, 3};

  // Where the output goes; the block output keeps a copy of it in registers.
  struct geometry {
    plane pic;
    int wo;  // pixels of an output row
    int mode;
    bool hm;
    int rows;  // rows of the picture
    // Rows of the current line pair: modes 0 to 2 y0, y1 (null where the pair keeps
    // none), 1:2 the widened rows of both frame rows.
    uint8_t *y0, *y1;
    widened_row w[2];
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
    s.wo = c->out_width;
    s.mode = c->decimation;
    s.hm = c->h_mirror != 0;
    s.pic = {t.dst, 2 * s.wo, c->out_height, c->v_mirror != 0};
    s.rows = s.mode >= 0 ? f.H >> s.mode : 2 * f.H;
  }

  // Rows a line pair does not write are not formed: they may lie outside the frame.
  template <class F>
  static void begin_pair(F& f, int p) {
    auto& s = f.out;
    if (s.mode >= 0) {
      s.y0 = kept_row(s.pic, s.mode, 2 * p, 0, s.rows);
      s.y1 = s.mode == 0 ? s.pic.row(2 * p + 1) : nullptr;
    } else {
      s.w[0] = widened(s.pic, 2 * p, f.H - 1);
      s.w[1] = widened(s.pic, 2 * p + 1, f.H - 1);
    }
  }

  // ---- where the stages leave their rows -------------------------------------------------------
  // A packed output row: write(k, y, c) stores block k from its luma bytes and the output
  // bytes of its pairs.
  template <int B, bool HM>
  struct row_sink {
    uint8_t* row;
    int len;
    template <class V> PPL_STAGE void write(int k, V y, V c) const {
      put_422<B, HM, O>(row, len, B * k, y, c);
    }
  };
  // The colour sink of a row packed straight into its output row (full size, qualities 1
  // and 2, where nothing runs between the colour stage and the output).
  template <class V, class Out>
  struct packing_sink {
    const yuv_coefs<V>& k;
    Out out;
    PPL_STAGE void put(int b, const rgb_eo<V>& c) const {
      out.write(b, luma_bytes(k, c), chroma_out(chroma_bytes(k, c.r[0], c.g[0], c.b[0])));
    }
  };
  // The filter's sink of a row at full size: the enhanced luma with the row's chroma,
  // which the colour stage left in the ring.
  template <int B, bool HM>
  struct filtered_sink {
    row_sink<B, HM> out;
    const uint8_t* chroma;
    template <class V> PPL_STAGE void write(int k, V y) const {
      out.write(k, y, chroma_out(load<V>(chroma + B * k)));
    }
  };

  // The colour sink of row y: at full size, qualities 1 and 2 (Full), packing the row
  // straight into the output; otherwise the rings keep its luma and chroma for the output
  // (quality 0: its luma goes to the filter, its chroma to the filter's sink).
  template <int Q, bool Full, bool HM, class F>
  static auto colour_sink(F& f, int y) {
    constexpr int B = F::B;
    const auto& s = f.out;
    const chroma_ring_sink<B> chroma{f.template ring_row_at<ring_chroma>(y).row};
    if constexpr (Full) {
      using out = row_sink<B, HM>;
      return packing_sink<typename F::V, out>{s.yuv, out{s.pic.row(y), s.wo}};
    } else if constexpr (Q == 0) {
      return make_yuv_sink(s.yuv, luma_words_sink<B>::at(f, y), chroma);
    } else {
      return make_yuv_sink(s.yuv, ring_sink<B, ring_luma>::at(f, y), chroma);
    }
  }
  // fn(sink) with the colour sink of row y.
  template <int Q, bool Even, class F, class Fn>
  static void colour_row(F& f, int y, Fn&& fn) {
    sink_kind<Q != 0>(f, [&](auto full, auto hm) {
      fn(colour_sink<Q, decltype(full)::value, decltype(hm)::value>(f, y));
    });
  }
  // fn(sink0, sink1) with the colour sinks of both rows of the line pair at row y.
  template <int Q, class F, class Fn>
  static void colour_pair(F& f, int y, Fn&& fn) {
    sink_kind<true>(f, [&](auto full, auto hm) {
      constexpr bool Full = decltype(full)::value, HM = decltype(hm)::value;
      fn(colour_sink<Q, Full, HM>(f, y), colour_sink<Q, Full, HM>(f, y + 1));
    });
  }

  // Where the filter leaves the rows y and y + 1 of the line pair: at full size packed
  // straight into their output rows, else in the enhanced-luma ring for the output to
  // decimate or widen.
  template <class F, class Fn>
  static void filtered_rows(F& f, int y, Fn&& fn) {
    constexpr int B = F::B;
    const auto& s = f.out;
    if (s.mode == 0) {
      const uint8_t* c0 = f.template ring_row_at<ring_chroma>(y).row;
      const uint8_t* c1 = f.template ring_row_at<ring_chroma>(y + 1).row;
      using mirrored = filtered_sink<B, true>;
      using plain = filtered_sink<B, false>;
      if (s.hm) fn(mirrored{{s.y0, s.wo}, c0}, mirrored{{s.y1, s.wo}, c1});
      else fn(plain{{s.y0, s.wo}, c0}, plain{{s.y1, s.wo}, c1});
    } else {
      using ring = ring_sink<B, ring_luma_final>;
      fn(ring::at(f, y), ring::at(f, y + 1));
    }
  }

  // ---- block output ----------------------------------------------------------------------------
  // Output of block b from the luma bytes y and the output bytes of the pairs c of its
  // rows (c: pair j the chroma of pixel 2j of the row, or of cell j).
  template <bool HM, class S, class V>
  static void emit_full(const S& s, int b, V y0, V y1, V c0, V c1) {
    constexpr int B = V::bytes;
    put_422<B, HM, O>(s.y0, s.wo, B * b, y0, c0);
    put_422<B, HM, O>(s.y1, s.wo, B * b, y1, c1);
  }
  // 2:1: the B / 2 kept luma bytes and the pairs of the kept pixel pairs.
  template <bool HM, class S, class V>
  static void emit_half(const S& s, int b, V yh, V ch) {
    constexpr int B = V::bytes;
    put_422<B / 2, HM, O>(s.y0, s.wo, B / 2 * b, yh, ch);
  }
  // 4:1: the B / 4 kept luma bytes and their pairs.
  template <bool HM, class S, class V>
  static void emit_quarter(const S& s, int b, V yq, V cq) {
    constexpr int B = V::bytes;
    put_422<B / 4, HM, O>(s.y0, s.wo, B / 4 * b, yq, cq);
  }
  // 1:2, with the block before (for block 0 the block itself, see first_prev): each
  // row's luma and pairs widened, packed, and the second row's widened row before it the
  // mean of the pair's rows.
  template <bool HM, class S, class V>
  static void emit_double(const S& s, int b, const V (&y)[2], const V (&c)[2], const V (&py)[2],
                          const V (&pc)[2]) {
    constexpr int B = V::bytes;
    V wy[2][2], wc[2][2];
    for (int r = 0; r < 2; ++r) {
      widen(y[r], py[r], wy[r][0], wy[r][1]);
      widen_pairs(c[r], pc[r], wc[r][0], wc[r][1]);
    }
    for (int h = 0; h < 2; ++h) {
      V a[2], d[2];
      const int off = packed_at<HM, O>(s.wo, 2 * B * b + B * h, wy[0][h], wc[0][h], a[0], a[1]);
      packed_at<HM, O>(s.wo, 2 * B * b + B * h, wy[1][h], wc[1][h], d[0], d[1]);
      store_widened(s.w[0], off, a[0], a[1]);
      store_widened_below(s.w[1], off, d[0], d[1], a[0], a[1]);
    }
  }

  // Output of the blocks [b0, e) of line pair p at qualities 0 to 2, from the rings.
  template <int Q, class F>
  static void output(F& f, int p, int b0, int e) {
    ring_output(f, [&](auto mode, auto hm) {
      constexpr int M = decltype(mode)::value;
      constexpr bool HM = decltype(hm)::value;
      using V = typename F::V;
      // A copy of the geometry: the output rows then stay in registers across the stores.
      const geometry s = f.out;
      constexpr int yr = Q == 0 ? ring_luma_final : ring_luma;
      const int y = 2 * p;
      const auto l0 = f.template ring_row_at<yr>(y), l1 = f.template ring_row_at<yr>(y + 1);
      const auto c0 = f.template ring_row_at<ring_chroma>(y);
      const auto c1 = f.template ring_row_at<ring_chroma>(y + 1);
      if constexpr (M == 1) {
        for (int b = b0; b < e; ++b)
          emit_half<HM>(s, b, low_even(load<V>(l0.at(b))),
                        low_even_words(chroma_out(load<V>(c0.at(b)))));
      } else if constexpr (M == 2) {
        if (s.y0)
          for (int b = b0; b < e; ++b)
            emit_quarter<HM>(s, b, low_quarter<0>(load<V>(l0.at(b))),
                             low_even_words(low_even_words(chroma_out(load<V>(c0.at(b))))));
      } else if constexpr (M == -1) {
        for (int b = b0; b < e; ++b) {
          const V yy[2] = {load<V>(l0.at(b)), load<V>(l1.at(b))};
          const V cc[2] = {chroma_out(load<V>(c0.at(b))), chroma_out(load<V>(c1.at(b)))};
          if (b == 0) {
            const V py[2] = {first_prev(yy[0]), first_prev(yy[1])};
            const V pc[2] = {first_prev_pairs(cc[0]), first_prev_pairs(cc[1])};
            emit_double<HM>(s, b, yy, cc, py, pc);
          } else {
            const V py[2] = {load<V>(l0.at(b - 1)), load<V>(l1.at(b - 1))};
            const V pc[2] = {chroma_out(load<V>(c0.at(b - 1))),
                             chroma_out(load<V>(c1.at(b - 1)))};
            emit_double<HM>(s, b, yy, cc, py, pc);
          }
        }
      }
    });
  }

  // ---- quality 3 -----------------------------------------------------------------------------
  // The blocks of the line pair begin_pair set up, whose corrected rows rows(b) returns.
  // Every pixel takes its 2 x 2 cell's R and B; the B and R pixels the mean of the cell's
  // greens, the green pixels their own; both rows the cell's chroma, from the mean green.
  template <class F, class Rows>
  static void cell_row(F& f, Rows&& rows) {
    const auto& s = f.out;
    if (s.mode == 2 && !s.y0) return;  // a line pair that 4:1 leaves out
    mode_kind(f, [&](auto mode, auto hm) {
      cells<decltype(mode)::value, decltype(hm)::value>(f, rows);
    });
  }
  template <int Mode, bool HM, class F, class Rows>
  static void cells(F& f, Rows& rows) {
    using V = typename F::V;
    const auto& s = f.out;
    V py[2] = {zero<V>(), zero<V>()}, pc = zero<V>();
    cell_run(s.yuv, f.n, rows, [&](int b, const cell_yuv<V>& c) PPL_LAMBDA {
      const V cc = c.chroma();
      if constexpr (Mode == 1) {
        emit_half<HM>(s, b, c.mean_green_luma(), low_even_words(cc));
      } else if constexpr (Mode == 2) {
        emit_quarter<HM>(s, b, low_even(c.mean_green_luma()), low_even_words(low_even_words(cc)));
      } else {
        const V y[2] = {c.row0(), c.row1()};
        if constexpr (Mode == 0) {
          emit_full<HM>(s, b, y[0], y[1], cc, cc);
        } else {
          if (b == 0) py[0] = first_prev(y[0]), py[1] = first_prev(y[1]), pc = first_prev_pairs(cc);
          const V both[2] = {cc, cc}, pboth[2] = {pc, pc};
          emit_double<HM>(s, b, y, both, py, pboth);
          py[0] = y[0], py[1] = y[1], pc = cc;
        }
      }
    });
  }

  // ---- qualities 4 and 5 ---------------------------------------------------------------------
  // The raw mosaic as luma with neutral chroma, top-down and unmirrored: at full size
  // every sample, at 2:1 the luma bytes of the even rows' pairs (the samples at the same
  // byte positions, so YUYV takes the even columns and UYVY the odd ones). Nothing is
  // written at the other modes. The source stays raw.
  template <class Path>
  static void substitute(ppl_context* c, const uint8_t* src, const targets& t) {
    constexpr int at = O == packed_order::yuyv ? 0 : 1;  // the luma byte of each pixel
    const int w = c->in_width, h = c->in_height;
    uint8_t* d = t.dst;
    if (c->decimation == 0) {
      const int n = w * h;
      for (int k = 0; k < n; ++k) d[2 * k + at] = src[k], d[2 * k + 1 - at] = 0x80;
    } else if (c->decimation == 1) {
      for (int r = 0; r < h; r += 2, d += w)
        for (int x = 0; x < w; x += 2) d[x + at] = src[r * w + x + at], d[x + 1 - at] = 0x80;
    }
  }
};

}  // namespace orvelin::bayer
