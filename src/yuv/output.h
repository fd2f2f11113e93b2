// Output stages of the YUV-input and interlaced converters: packed 4:2:2 (the input's byte
// order), bottom-up RGB24 and I420. Each takes the picture line by line (packed, RGB24) or
// in pairs of lines (I420), places it below the top black lines and draws the black lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "simd/tail.h"
#include "yuv/lines.h"

namespace orvelin::yuv {

// Where the picture lies in the output frame.
struct frame_shape {
  int out_w, out_h;
  int top, bottom;   // black lines drawn above and below the picture
  int lines;         // picture lines
  bool black;        // 1:2 frames draw no black lines and start at the top
  frame_shape(const ppl_context* c, int picture_lines)
      : out_w(c->out_width), out_h(c->out_height), top(c->top_black_lines),
        bottom(c->bottom_black_lines), lines(picture_lines), black(c->decimation >= 0) {
    if (!black) top = bottom = 0;
  }
  int first_bottom() const { return top + lines; }  // the first black line below
};

template <class V>
inline void fill(uint8_t* p, std::ptrdiff_t bytes, V value) {
  std::ptrdiff_t i = 0;
  for (; i + V::bytes <= bytes; i += V::bytes) store(p + i, value);
  if (i < bytes) {
    staged<V::bytes> g;
    store(g.bytes, value);
    g.copy_to(p + i, 0, bytes - i);
  }
}

// ---- packed 4:2:2 (the input's byte order, top-down) or RGB24 (bottom-up) --------------
// Rows of whole pieces (one block of pixels, in two vectors) and, on the 16-pixel path, a
// last half piece where a row ends 8 pixels past its last whole block.
template <class Path, class O, bool Rgb>
struct line_out {
  using V = typename Path::V;
  static constexpr int B = V::bytes;
  static constexpr int piece_bytes = (Rgb ? 3 : 2) * Path::block;
  const kset<Path>& k;
  uint8_t* dst;
  frame_shape s;
  std::ptrdiff_t stride;
  int pieces;
  bool half;
  line_out(const kset<Path>& ks, uint8_t* d, const frame_shape& sh)
      : k(ks), dst(d), s(sh), stride(std::ptrdiff_t{Rgb ? 3 : 2} * sh.out_w),
        pieces(sh.out_w / Path::block), half(sh.out_w % Path::block != 0) {}

  // The buffer row of output line r (from the top).
  uint8_t* row(int r) const { return dst + stride * (Rgb ? s.out_h - 1 - r : r); }
  static void store_piece(const kset<Path>& kc, uint8_t* p, V a, V b) {
    if constexpr (Rgb) {
      store_rgb24<O>(kc, p, a, b);
    } else {
      store(p, a);
      store(p + B, b);
    }
  }
  template <class L>
  void line(int n, const L& src) const {
    // Local copies: the stores below cannot alias them.
    const kset<Path> kc = k;
    const L l = src;
    const int whole = pieces;
    uint8_t* out = row(s.top + n);
    for (int u = 0; u < whole; ++u) {
      V a, b;
      l.piece(u, a, b);
      store_piece(kc, out + piece_bytes * u, a, b);
    }
    if (half) {
      V a, b;
      l.template piece<false>(whole, a, b);
      staged<piece_bytes> g;
      store_piece(kc, g.bytes, a, b);
      g.template copy_to<piece_bytes / 2>(out + piece_bytes * whole, 0);
    }
  }
  template <class L0, class L1>
  void lines(int n, const L0& a, const L1& b) const {
    line(n, a);
    line(n + 1, b);
  }
  void finish() const {
    if (!s.black) return;
    const V black = Rgb ? k.zero : set1_i16<V>(static_cast<int16_t>(O::black));
    // Bottom-up, the top lines are the last rows of the buffer and the bottom lines its first.
    fill(row(Rgb ? s.top - 1 : 0), stride * s.top, black);
    fill(row(Rgb ? s.out_h - 1 : s.first_bottom()), stride * s.bottom, black);
  }
};

// ---- I420 ----------------------------------------------------------------------------
// Y row top + n holds the luma of picture line n; chroma row top / 2 + q the average of the
// chroma of picture lines 2q and 2q + 1; every other row is black. Mirroring (progressive
// input only) gives the exact mirror images of these planes: H left to right, v_mirror
// top to bottom.
template <class Path, class O, bool H>
struct i420_out {
  using V = typename Path::V;
  static constexpr int B = V::bytes;
  const kset<Path>& k;
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  frame_shape s;
  bool v_mirror;
  int units;                 // whole units of 2 x block pixels per row
  bool half;                 // and a last unit of one block (the 16-pixel path only)
  std::ptrdiff_t cw;         // chroma row bytes
  int chroma_rows;

  i420_out(const kset<Path>& ks, const ppl_context* c, uint8_t* dy, uint8_t* du,
           const frame_shape& sh, bool vm)
      : k(ks), y(dy), u(du), v(du + c->out_pixels_div4), s(sh), v_mirror(vm),
        units(sh.out_w / (2 * Path::block)), half(sh.out_w % (2 * Path::block) != 0),
        cw(sh.out_w / 2), chroma_rows(sh.out_h / 2) {}

  uint8_t* y_row(int r) const {
    return y + std::ptrdiff_t{s.out_w} * (v_mirror ? s.out_h - 1 - r : r);
  }
  std::ptrdiff_t c_row(int c) const { return cw * (v_mirror ? chroma_rows - 1 - c : c); }
  // Where unit t starts in a Y row and in a chroma row; mirrored, the tail unit starts
  // before the row.
  std::ptrdiff_t y_at(int t) const { return H ? s.out_w - 2 * B * (t + 1) : 2 * B * t; }
  std::ptrdiff_t c_at(int t) const { return H ? cw - B * (t + 1) : B * t; }
  // The tail unit, on the 16-pixel path only (rows are whole 16-pixel steps of the 8-pixel
  // path), is half inside its rows: the first half of what it stores goes to the row's end,
  // or mirrored the second half to the row's start.
  template <int Bytes>
  static void copy_half(const staged<Bytes>& g, uint8_t* row, std::ptrdiff_t at) {
    if (H)
      g.template copy_to<Bytes / 2>(row, Bytes / 2);
    else
      g.template copy_to<Bytes / 2>(row + at, 0);
  }

  static void store_y(uint8_t* p, V a, V b) {
    store(p, H ? reverse_bytes(b) : a);
    store(p + B, H ? reverse_bytes(a) : b);
  }
  static void store_c(uint8_t* p, V c) { store(p, H ? reverse_bytes(c) : c); }

  // Stores unit t of two Y rows and of one U and one V row; the tail unit (t == units)
  // through staging, of which the bytes inside the rows are copied.
  template <bool Tail>
  void store_unit(uint8_t* y0, uint8_t* y1, uint8_t* cu, uint8_t* cv, int t, V y0a, V y0b,
                  V y1a, V y1b, V cu_v, V cv_v) const {
    if constexpr (Tail) {
      staged<2 * B> g0, g1;
      staged<B> gu, gv;
      store_y(g0.bytes, y0a, y0b);
      store_y(g1.bytes, y1a, y1b);
      store_c(gu.bytes, cu_v);
      store_c(gv.bytes, cv_v);
      copy_half(g0, y0, y_at(t));
      copy_half(g1, y1, y_at(t));
      copy_half(gu, cu, c_at(t));
      copy_half(gv, cv, c_at(t));
    } else {
      store_y(y0 + y_at(t), y0a, y0b);
      store_y(y1 + y_at(t), y1a, y1b);
      store_c(cu + c_at(t), cu_v);
      store_c(cv + c_at(t), cv_v);
    }
  }
  // The rows of picture lines n and n + 1 (n even) and of their chroma row.
  void pair_rows(int n, uint8_t*& y0, uint8_t*& y1, uint8_t*& cu, uint8_t*& cv) const {
    y0 = y_row(s.top + n);
    y1 = y_row(s.top + n + 1);
    const std::ptrdiff_t c = c_row(s.top / 2 + n / 2);
    cu = u + c;
    cv = v + c;
  }
  // Runs unit(t, whole) over the units of a row, the tail unit last.
  template <class Unit>
  void each_unit(Unit unit) const {
    for (int t = 0; t < units; ++t) unit(t, std::true_type{});
    if (half) unit(units, std::false_type{});
  }
  // Pieces 2t and 2t + 1 of a line; the tail unit has only the first.
  template <class L, class W>
  static void unit_pieces(const L& l, int t, W, V& a0, V& a1, V& a2, V& a3) {
    l.piece(2 * t, a0, a1);
    if constexpr (W::value) {
      l.piece(2 * t + 1, a2, a3);
    } else {
      a2 = a0;
      a3 = a1;
    }
  }

  template <class L0, class L1>
  void lines(int n, const L0& a, const L1& b) const {
    const kset<Path> kc = k;  // a local copy: the stores below cannot alias it
    uint8_t *y0, *y1, *cu, *cv;
    pair_rows(n, y0, y1, cu, cv);
    each_unit([&](int t, auto whole) {
      V a0, a1, a2, a3, b0, b1, b2, b3;
      unit_pieces(a, t, whole, a0, a1, a2, a3);
      unit_pieces(b, t, whole, b0, b1, b2, b3);
      // The chroma of the byte average of the two lines: the average of their chroma.
      const V c0 = chroma_bytes<O>(kc, avg_u8(a0, b0), avg_u8(a1, b1));
      const V c1 = chroma_bytes<O>(kc, avg_u8(a2, b2), avg_u8(a3, b3));
      store_unit<!decltype(whole)::value>(
          y0, y1, cu, cv, t, luma_bytes<O>(kc, a0, a1), luma_bytes<O>(kc, a2, a3),
          luma_bytes<O>(kc, b0, b1), luma_bytes<O>(kc, b2, b3), even_bytes(c0, c1),
          odd_bytes(c0, c1));
    });
  }
  // A last picture line without a partner: its Y row only; its chroma row stays black.
  template <class L>
  void line(int n, const L& a) const {
    const kset<Path> kc = k;
    uint8_t* y0 = y_row(s.top + n);
    each_unit([&](int t, auto whole) {
      V a0, a1, a2, a3;
      unit_pieces(a, t, whole, a0, a1, a2, a3);
      const V ya = luma_bytes<O>(kc, a0, a1), yb = luma_bytes<O>(kc, a2, a3);
      if constexpr (decltype(whole)::value) {
        store_y(y0 + y_at(t), ya, yb);
      } else {
        staged<2 * B> g;
        store_y(g.bytes, ya, yb);
        copy_half(g, y0, y_at(t));
      }
    });
  }
  void finish() const {
    if (!s.black) return;
    const V y16 = set1_u8<V>(16), c128 = set1_u8<V>(128);
    for (int r = 0; r < s.top; ++r) fill(y_row(r), s.out_w, y16);
    for (int r = s.first_bottom(); r < s.out_h; ++r) fill(y_row(r), s.out_w, y16);
    auto black_chroma = [&](int c) {
      fill(u + c_row(c), cw, c128);
      fill(v + c_row(c), cw, c128);
    };
    const int first = s.top / 2, end = first + s.lines / 2;
    for (int c = 0; c < first; ++c) black_chroma(c);
    for (int c = end; c < chroma_rows; ++c) black_chroma(c);
  }
};

}  // namespace orvelin::yuv
