// Output stages of the YUV-input and interlaced converters: packed 4:2:2 (the input's byte
// order), bottom-up RGB24 and I420. Each takes the picture line by line (packed, RGB24) or
// in pairs of lines (I420), places it below the top black lines and draws the black lines.
#pragma once
#include <cstddef>
#include <cstdint>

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
  for (std::ptrdiff_t i = 0; i < bytes; i += V::bytes) store(p + i, value);
}

// ---- packed 4:2:2 (the input's byte order, top-down) or RGB24 (bottom-up) --------------
template <class Path, class O, bool Rgb>
struct line_out {
  using V = typename Path::V;
  static constexpr int B = V::bytes;
  const kset<Path>& k;
  uint8_t* dst;
  frame_shape s;
  std::ptrdiff_t stride;
  int pieces;
  line_out(const kset<Path>& ks, uint8_t* d, const frame_shape& sh)
      : k(ks), dst(d), s(sh), stride(std::ptrdiff_t{Rgb ? 3 : 2} * sh.out_w),
        pieces(sh.out_w / Path::block) {}

  // The buffer row of output line r (from the top).
  uint8_t* row(int r) const { return dst + stride * (Rgb ? s.out_h - 1 - r : r); }
  template <class L>
  void line(int n, const L& src) const {
    const kset<Path> kc = k;  // a local copy: the stores below cannot alias it
    uint8_t* out = row(s.top + n);
    for (int u = 0; u < pieces; ++u) {
      V a, b;
      src.piece(u, a, b);
      if constexpr (Rgb) {
        store_rgb24<O>(kc, out + 3 * B * u, a, b);
      } else {
        store(out + 2 * B * u, a);
        store(out + 2 * B * u + B, b);
      }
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
  int units;                 // units of 2 x block pixels per row
  std::ptrdiff_t cw;         // chroma row bytes
  int chroma_rows;

  i420_out(const kset<Path>& ks, const ppl_context* c, uint8_t* dy, uint8_t* du,
           const frame_shape& sh, bool vm)
      : k(ks), y(dy), u(du), v(du + c->out_pixels_div4), s(sh), v_mirror(vm),
        units(sh.out_w / (2 * Path::block)), cw(sh.out_w / 2), chroma_rows(sh.out_h / 2) {}

  uint8_t* y_row(int r) const {
    return y + std::ptrdiff_t{s.out_w} * (v_mirror ? s.out_h - 1 - r : r);
  }
  std::ptrdiff_t c_row(int c) const { return cw * (v_mirror ? chroma_rows - 1 - c : c); }

  // Stores unit t of two Y rows and of one U and one V row.
  void store_unit(uint8_t* y0, uint8_t* y1, uint8_t* cu, uint8_t* cv, int t, V y0a, V y0b,
                  V y1a, V y1b, V cu_v, V cv_v) const {
    if (H) {
      const std::ptrdiff_t p = s.out_w - 2 * B * (t + 1), q = cw - B * (t + 1);
      store(y0 + p, reverse_bytes(y0b));
      store(y0 + p + B, reverse_bytes(y0a));
      store(y1 + p, reverse_bytes(y1b));
      store(y1 + p + B, reverse_bytes(y1a));
      store(cu + q, reverse_bytes(cu_v));
      store(cv + q, reverse_bytes(cv_v));
    } else {
      const std::ptrdiff_t p = 2 * B * t, q = B * t;
      store(y0 + p, y0a);
      store(y0 + p + B, y0b);
      store(y1 + p, y1a);
      store(y1 + p + B, y1b);
      store(cu + q, cu_v);
      store(cv + q, cv_v);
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

  template <class L0, class L1>
  void lines(int n, const L0& a, const L1& b) const {
    const kset<Path> kc = k;  // a local copy: the stores below cannot alias it
    uint8_t *y0, *y1, *cu, *cv;
    pair_rows(n, y0, y1, cu, cv);
    for (int t = 0; t < units; ++t) {
      V a0, a1, a2, a3, b0, b1, b2, b3;
      a.piece(2 * t, a0, a1);
      a.piece(2 * t + 1, a2, a3);
      b.piece(2 * t, b0, b1);
      b.piece(2 * t + 1, b2, b3);
      const V c0 = avg_u8(chroma_bytes<O>(kc, a0, a1), chroma_bytes<O>(kc, b0, b1));
      const V c1 = avg_u8(chroma_bytes<O>(kc, a2, a3), chroma_bytes<O>(kc, b2, b3));
      store_unit(y0, y1, cu, cv, t, luma_bytes<O>(kc, a0, a1), luma_bytes<O>(kc, a2, a3),
                 luma_bytes<O>(kc, b0, b1), luma_bytes<O>(kc, b2, b3), even_bytes(c0, c1),
                 odd_bytes(c0, c1));
    }
  }
  // A last picture line without a partner: its Y row only; its chroma row stays black.
  template <class L>
  void line(int n, const L& a) const {
    const kset<Path> kc = k;
    uint8_t* y0 = y_row(s.top + n);
    for (int t = 0; t < units; ++t) {
      V a0, a1, a2, a3;
      a.piece(2 * t, a0, a1);
      a.piece(2 * t + 1, a2, a3);
      V ya = luma_bytes<O>(kc, a0, a1), yb = luma_bytes<O>(kc, a2, a3);
      if (H) {
        const std::ptrdiff_t p = s.out_w - 2 * B * (t + 1);
        store(y0 + p, reverse_bytes(yb));
        store(y0 + p + B, reverse_bytes(ya));
      } else {
        store(y0 + 2 * B * t, ya);
        store(y0 + 2 * B * t + B, yb);
      }
    }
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
