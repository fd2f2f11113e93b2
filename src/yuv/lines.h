// Line routines of the YUV-input and interlaced converters and the picture lines they
// hand to the output stages. A picture line is read in pieces of two vectors (the pixels
// of one block of the path); the line ends are the only places treated apart.
#pragma once
#include <cstddef>
#include <cstdint>

#include "yuv/pixels.h"

namespace orvelin::yuv {

// Odd-field line with the chroma motion test against the previous field: `bytes` bytes
// into out. above and below are the even-field lines around it. The difference beyond
// either end of the line counts as 0, as for a pixel that did not change.
template <class O, class K, class V>
void merge_line(const K& ks, V thr, uint8_t* out, const uint8_t* odd, const uint8_t* prev,
                const uint8_t* above, const uint8_t* below, int bytes) {
  constexpr int B = V::bytes;
  const K k = ks;  // a local copy: the stores below cannot alias it
  V o = load<V>(odd);
  V d_before = k.zero;
  V d = chroma_diff<O>(k, o, load<V>(prev));
  int x = 0;
  for (; x + B < bytes; x += B) {
    const V o_next = load<V>(odd + x + B);
    const V d_next = chroma_diff<O>(k, o_next, load<V>(prev + x + B));
    store(out + x, merge_vector<O>(k, o, bytes_before<2>(d_before, d), d, bytes_after<2>(d, d_next),
                                   load<V>(above + x), load<V>(below + x), thr));
    d_before = d;
    d = d_next;
    o = o_next;
  }
  store(out + x, merge_vector<O>(k, o, bytes_before<2>(d_before, d), d, bytes_after<2>(d, k.zero),
                                 load<V>(above + x), load<V>(below + x), thr));
}

// A line of `bytes` bytes doubled to 2 x bytes bytes at out.
template <class O, class V, class K>
void double_line(const K& ks, uint8_t* out, const uint8_t* in, int bytes) {
  constexpr int B = V::bytes;
  const K k = ks;
  V x = load<V>(in), lo, hi;
  int i = 0;
  for (; i + B < bytes; i += B) {
    const V next = load<V>(in + i + B);
    double_vector<O>(k, x, next, lo, hi);
    store(out + 2 * i, lo);
    store(out + 2 * i + B, hi);
    x = next;
  }
  double_vector<O>(k, x, past_line_end(x), lo, hi);
  store(out + 2 * i, lo);
  store(out + 2 * i + B, hi);
}

// ---- picture lines: piece u is the two vectors of output pixels [u, u + 1) x block ----
// A line whose last piece is half a block long gives that piece as piece<false>: its first
// vector, repeated, so that nothing past the line is read.
template <class V>
struct plain_line {
  const uint8_t* p;
  template <bool Whole = true>
  void piece(int u, V& a, V& b) const {
    const uint8_t* q = p + std::ptrdiff_t{2} * V::bytes * u;
    a = load<V>(q);
    b = Whole ? load<V>(q + V::bytes) : a;
  }
};

// The byte average of two lines.
template <class V>
struct avg_line {
  const uint8_t* p;
  const uint8_t* q;
  template <bool Whole = true>
  void piece(int u, V& a, V& b) const {
    const std::ptrdiff_t o = std::ptrdiff_t{2} * V::bytes * u;
    a = avg_u8(load<V>(p + o), load<V>(q + o));
    b = Whole ? avg_u8(load<V>(p + o + V::bytes), load<V>(q + o + V::bytes)) : a;
  }
};

// A field line reduced 2:1 (F = 2) or 4:1 (F = 4).
template <class O, class K, class V, int F>
struct reduced_line {
  const K& k;
  const uint8_t* p;
  V reduce(const uint8_t* q) const {
    constexpr int B = V::bytes;
    if constexpr (F == 2)
      return reduce2<O>(k, load<V>(q), load<V>(q + B));
    else
      return reduce4<O>(k, load<V>(q), load<V>(q + B), load<V>(q + 2 * B), load<V>(q + 3 * B));
  }
  template <bool Whole = true>
  void piece(int u, V& a, V& b) const {
    const uint8_t* q = p + std::ptrdiff_t{2} * F * V::bytes * u;
    a = reduce(q);
    b = Whole ? reduce(q + F * V::bytes) : a;
  }
};

}  // namespace orvelin::yuv
