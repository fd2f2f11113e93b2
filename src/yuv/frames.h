// The frame walks of the YUV-input and interlaced converters and the frame drivers that the
// two paths instantiate. A walk builds the picture line by line (weave, motion merge, 1:2
// doubling, 2:1 and 4:1 reduction) and hands it to an output stage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "yuv/output.h"

namespace orvelin::yuv {

enum class out_kind { packed, rgb24, i420 };

// Geometries this family converts, on either path: input lines of whole 16-pixel blocks,
// and output rows of whole 8-pixel pieces (16 pixels for I420: whole vectors of U and V on
// the 8-pixel path). The 16-pixel path closes a row that its steps do not through its tail
// stores. Everything the frame-size table accepts fits; other geometries come only from
// direct geometry calls.
inline bool fits(const ppl_context* c, out_kind o) {
  return c->in_width >= 16 && c->in_width % 16 == 0 && c->in_height >= 2 &&
         c->out_width > 0 && c->out_width % (o == out_kind::i420 ? 16 : 8) == 0 &&
         c->decimation >= -1 && c->decimation <= 2;
}

// Every driver: one frame counted, the vector state cleared.
template <class Path, class Body>
inline uint8_t run_frame(ppl_context* c, Body body) {
  const uint8_t r = body();
  ++c->frame_count;
  Path::end();
  return r;
}

// Scratch lines in the context's ring area (24576 contiguous bytes from line_ring0): the
// merged odd line (2W bytes), and at 1:2 the doubled even line and two doubled odd lines
// (4W each); 14 x 1280 bytes fit.
static_assert(PPL_RING0_BYTES + 4 * PPL_RING_BYTES >= 14 * 1280, "scratch lines");
struct scratch {
  uint8_t* merged;
  uint8_t* doubled_even;
  uint8_t* doubled_odd[2];
  explicit scratch(ppl_context* c) {
    const std::ptrdiff_t w = c->in_width;
    merged = c->line_ring0;
    doubled_even = merged + 2 * w;
    doubled_odd[0] = doubled_even + 4 * w;
    doubled_odd[1] = doubled_odd[0] + 4 * w;
  }
};

// ---- interlaced -----------------------------------------------------------------------
// Picture by mode, E(i) / O(i) line i of field_even / field_odd, M(i) O(i) after the motion
// test (every line pair but the last, converters with the test only), D() a doubled line:
//    0: 2i = E(i), 2i + 1 = M(i)
//   -1: 4i = avg(D(E(i)), D(M(i - 1))) (0: D(E(0))), 4i + 1 = D(E(i)),
//       4i + 2 = avg(D(E(i)), D(M(i))), 4i + 3 = D(M(i))
//    1: k = E(k) reduced 2:1;  2: k = E(2k) reduced 4:1
template <class Path, class O, bool Motion, class Out>
void interlaced_picture(ppl_context* c, const kset<Path>& k, const Out& out,
                        const uint8_t* prev, const uint8_t* even, const uint8_t* odd) {
  using V = typename Path::V;
  const int w = c->in_width, pairs = c->in_height / 2, bytes = 2 * w;
  const std::ptrdiff_t stride = bytes;
  const V thr = load<V>(Path::block_of(c).intl_3T_threshold_vec);
  scratch s(c);
  auto field_line = [stride](const uint8_t* f, int i) { return f + stride * i; };
  // O(i) as the picture takes it: merged into scratch, or as read.
  auto odd_line = [&](int i) -> const uint8_t* {
    if (!Motion || i == pairs - 1) return field_line(odd, i);
    merge_line<O>(k, thr, s.merged, field_line(odd, i), field_line(prev, i), field_line(even, i),
                  field_line(even, i + 1), bytes);
    return s.merged;
  };
  switch (c->decimation) {
    case 0:
      for (int i = 0; i < pairs; ++i)
        out.lines(2 * i, plain_line<V>{field_line(even, i)}, plain_line<V>{odd_line(i)});
      break;
    case -1: {
      const uint8_t* above = nullptr;  // D(M(i - 1))
      for (int i = 0; i < pairs; ++i) {
        uint8_t* dm = s.doubled_odd[i & 1];
        double_line<O, V>(k, s.doubled_even, field_line(even, i), bytes);
        double_line<O, V>(k, dm, odd_line(i), bytes);
        // avg(x, x) = x: the first line pair averages its even line with itself.
        if (i == 0) above = s.doubled_even;
        out.lines(4 * i, avg_line<V>{s.doubled_even, above}, plain_line<V>{s.doubled_even});
        out.lines(4 * i + 2, avg_line<V>{s.doubled_even, dm}, plain_line<V>{dm});
        above = dm;
      }
      break;
    }
    case 1: {
      using L = reduced_line<O, kset<Path>, V, 2>;
      int n = 0;
      for (; n + 1 < pairs; n += 2)
        out.lines(n, L{k, field_line(even, n)}, L{k, field_line(even, n + 1)});
      if (n < pairs) out.line(n, L{k, field_line(even, n)});
      break;
    }
    default: {
      using L = reduced_line<O, kset<Path>, V, 4>;
      const int lines = pairs / 2;
      int n = 0;
      for (; n + 1 < lines; n += 2)
        out.lines(n, L{k, field_line(even, 2 * n)}, L{k, field_line(even, 2 * n + 2)});
      if (n < lines) out.line(n, L{k, field_line(even, 2 * n)});
      break;
    }
  }
  out.finish();
}

inline int interlaced_lines(const ppl_context* c) {
  const int pairs = c->in_height / 2;
  switch (c->decimation) {
    case -1: return 4 * pairs;
    case 0: return 2 * pairs;
    case 1: return pairs;
    default: return pairs / 2;
  }
}

// Interlaced fields to packed 4:2:2 in the fields' byte order, or to RGB24.
template <class Path, class O, out_kind K, bool Motion>
uint8_t interlaced_packed(ppl_context* c, const uint8_t* prev, const uint8_t* even,
                          const uint8_t* odd, uint8_t* dst) {
  return run_frame<Path>(c, [&]() -> uint8_t {
    if (!fits(c, K) || (!Motion && c->decimation < 0)) return 0;
    const kset<Path> k;
    const frame_shape s(c, interlaced_lines(c));
    interlaced_picture<Path, O, Motion>(c, k, line_out<Path, O, K == out_kind::rgb24>(k, dst, s),
                                        prev, even, odd);
    return 1;
  });
}

template <class Path, class O, bool Motion>
uint8_t interlaced_i420(ppl_context* c, const uint8_t* prev, const uint8_t* even,
                        const uint8_t* odd, uint8_t* dst_y, uint8_t* dst_u) {
  return run_frame<Path>(c, [&]() -> uint8_t {
    if (!fits(c, out_kind::i420) || (!Motion && c->decimation < 0)) return 0;
    const kset<Path> k;
    const frame_shape s(c, interlaced_lines(c));
    interlaced_picture<Path, O, Motion>(c, k, i420_out<Path, O, false>(k, c, dst_y, dst_u, s, false),
                                        prev, even, odd);
    return 1;
  });
}

// ---- progressive ------------------------------------------------------------------------
// Full size only: the source lines are the picture.
template <class Path, class O>
uint8_t progressive_rgb24(ppl_context* c, const uint8_t* src, uint8_t* dst) {
  return run_frame<Path>(c, [&]() -> uint8_t {
    if (c->decimation != 0 || !fits(c, out_kind::rgb24)) return 0;
    using V = typename Path::V;
    const kset<Path> k;
    const int h = c->in_height;
    const std::ptrdiff_t stride = std::ptrdiff_t{2} * c->in_width;
    const line_out<Path, O, true> out(k, dst, frame_shape(c, h));
    for (int n = 0; n < h; n += 2)
      out.lines(n, plain_line<V>{src + stride * n}, plain_line<V>{src + stride * (n + 1)});
    out.finish();
    return 1;
  });
}

template <class Path, class O, bool H>
void progressive_i420_frame(ppl_context* c, const kset<Path>& k, const uint8_t* src,
                            uint8_t* dst_y, uint8_t* dst_u) {
  using V = typename Path::V;
  const int h = c->in_height;
  const std::ptrdiff_t stride = std::ptrdiff_t{2} * c->in_width;
  const i420_out<Path, O, H> out(k, c, dst_y, dst_u, frame_shape(c, h), c->v_mirror != 0);
  for (int n = 0; n < h; n += 2)
    out.lines(n, plain_line<V>{src + stride * n}, plain_line<V>{src + stride * (n + 1)});
  out.finish();
}

// Full-size I420 output, left-to-right mirroring chosen once per frame.
template <class Path, class Frame>
uint8_t full_size_i420(ppl_context* c, Frame frame) {
  return run_frame<Path>(c, [&]() -> uint8_t {
    if (c->decimation != 0 || !fits(c, out_kind::i420)) return 0;
    const kset<Path> k;
    if (c->h_mirror)
      frame(k, std::true_type{});
    else
      frame(k, std::false_type{});
    return 1;
  });
}

template <class Path, class O>
uint8_t progressive_i420(ppl_context* c, const uint8_t* src, uint8_t* dst_y, uint8_t* dst_u) {
  return full_size_i420<Path>(c, [&](const kset<Path>& k, auto h) {
    progressive_i420_frame<Path, O, decltype(h)::value>(c, k, src, dst_y, dst_u);
  });
}

// YUYVYYYY and UYVYYYYY (one layout for both): lines of 12-byte units of 8 pixels, luma
// at unit bytes 0, 2, 4, 6 and 8 .. 11, chroma bytes c0 .. c3 at 1, 3, 5, 7. Unit j of
// line pair p, a and b the chroma bytes of its upper and lower line, fills chroma row p:
//   U[4j .. 4j + 3] = a0 a2 b0 b2,  V[4j .. 4j + 3] = a1 a3 b1 b3.
template <class Path, bool H>
void yyyy_i420_frame(ppl_context* c, const kset<Path>& k, const uint8_t* src, uint8_t* dst_y,
                     uint8_t* dst_u) {
  using V = typename Path::V;
  constexpr int B = V::bytes;
  const int h = c->in_height;
  const std::ptrdiff_t stride = std::ptrdiff_t{3} * c->in_width / 2;
  const i420_out<Path, yuyv, H> out(k, c, dst_y, dst_u, frame_shape(c, h), c->v_mirror != 0);
  for (int n = 0; n < h; n += 2) {
    const uint8_t* l0 = src + stride * n;
    const uint8_t* l1 = l0 + stride;
    uint8_t *y0, *y1, *cu, *cv;
    out.pair_rows(n, y0, y1, cu, cv);
    out.each_unit([&](int t, auto whole) {
      constexpr bool W = decltype(whole)::value;
      // The tail unit has half its 3 x B bytes in the line: read through staging.
      staged<3 * B> g0, g1;
      const uint8_t* q0 = l0 + std::ptrdiff_t{3} * B * t;
      const uint8_t* q1 = l1 + std::ptrdiff_t{3} * B * t;
      if constexpr (!W) {
        g0.template fill_from<3 * B / 2>(q0);
        g1.template fill_from<3 * B / 2>(q1);
        q0 = g0.bytes;
        q1 = g1.bytes;
      }
      V y0a, y0b, y1a, y1b, ca, cb;
      split_yyyy(load<V>(q0), load<V>(q0 + B), load<V>(q0 + 2 * B), y0a, y0b, ca);
      split_yyyy(load<V>(q1), load<V>(q1 + B), load<V>(q1 + 2 * B), y1a, y1b, cb);
      const V e = even_bytes(ca, cb), o = odd_bytes(ca, cb);
      out.template store_unit<!W>(y0, y1, cu, cv, t, y0a, y0b, y1a, y1b,
                                  unpacklo16(e, shr_bytes<B / 2>(e)),
                                  unpacklo16(o, shr_bytes<B / 2>(o)));
    });
  }
  out.finish();
}

template <class Path>
uint8_t yyyy_i420(ppl_context* c, const uint8_t* src, uint8_t* dst_y, uint8_t* dst_u) {
  return full_size_i420<Path>(c, [&](const kset<Path>& k, auto h) {
    yyyy_i420_frame<Path, decltype(h)::value>(c, k, src, dst_y, dst_u);
  });
}

// Converters that convert nothing: the frame is counted and the result says so.
template <class Path>
uint8_t converts_nothing(ppl_context* c) {
  return run_frame<Path>(c, [] { return uint8_t{0}; });
}

// The named drivers of one path, all instances of the templates above.
#define PPL_YUV_DRIVERS(Path, sfx)                                                          \
  PPL_YUV_PROG_I420(yuyvtoi420_##sfx, (progressive_i420<Path, yuyv>))                          \
  PPL_YUV_PROG_I420(uyvytoi420_##sfx, (progressive_i420<Path, uyvy>))                          \
  PPL_YUV_PROG_I420(yuyvyyyytoi420_##sfx, yyyy_i420<Path>)                                   \
  PPL_YUV_PROG_I420(uyvyyyyytoi420_##sfx, yyyy_i420<Path>)                                   \
  PPL_YUV_PROG(yuyvtorgb24_##sfx, (progressive_rgb24<Path, yuyv>))                             \
  PPL_YUV_PROG(uyvytorgb24_##sfx, (progressive_rgb24<Path, uyvy>))                             \
  uint8_t rgb24torgb32_##sfx(ppl_context* c, const uint8_t*, uint8_t*) {                     \
    return yuv::converts_nothing<Path>(c);                                                   \
  }                                                                                          \
  PPL_YUV_INTL(intlyuyvtoyuyv_##sfx, (interlaced_packed<Path, yuyv, out_kind::packed, true>))  \
  PPL_YUV_INTL(intlyuyvtoyuyv_no_motion_##sfx,                                               \
               (interlaced_packed<Path, yuyv, out_kind::packed, false>))                     \
  PPL_YUV_INTL(intluyvytouyvy_##sfx, (interlaced_packed<Path, uyvy, out_kind::packed, true>))  \
  PPL_YUV_INTL(intluyvytouyvy_no_motion_##sfx,                                               \
               (interlaced_packed<Path, uyvy, out_kind::packed, false>))                     \
  PPL_YUV_NOTHING(intluyvytoyuyv_##sfx, Path)                                                \
  PPL_YUV_NOTHING(intluyvytoyuyv_no_motion_##sfx, Path)                                      \
  PPL_YUV_INTL(intlyuyvtorgb24_##sfx, (interlaced_packed<Path, yuyv, out_kind::rgb24, true>))  \
  PPL_YUV_INTL(intlyuyvtorgb24_no_motion_##sfx,                                              \
               (interlaced_packed<Path, yuyv, out_kind::rgb24, false>))                      \
  PPL_YUV_INTL(intluyvytorgb24_##sfx, (interlaced_packed<Path, uyvy, out_kind::rgb24, true>))  \
  PPL_YUV_INTL(intluyvytorgb24_no_motion_##sfx,                                              \
               (interlaced_packed<Path, uyvy, out_kind::rgb24, false>))                      \
  PPL_YUV_INTL_I420(intlyuyvtoi420_##sfx, (interlaced_i420<Path, yuyv, true>))               \
  PPL_YUV_INTL_I420(intlyuyvtoi420_no_motion_##sfx, (interlaced_i420<Path, yuyv, false>))    \
  PPL_YUV_INTL_I420(intluyvytoi420_##sfx, (interlaced_i420<Path, uyvy, true>))               \
  PPL_YUV_INTL_I420(intluyvytoi420_no_motion_##sfx, (interlaced_i420<Path, uyvy, false>))

#define PPL_YUV_PROG_I420(name, fn)                                               \
  uint8_t name(ppl_context* c, const uint8_t* s, uint8_t* y, uint8_t* u) {       \
    using namespace yuv;                                                          \
    return fn(c, s, y, u);                                                        \
  }
#define PPL_YUV_PROG(name, fn)                                                    \
  uint8_t name(ppl_context* c, const uint8_t* s, uint8_t* d) {                  \
    using namespace yuv;                                                          \
    return fn(c, s, d);                                                           \
  }
#define PPL_YUV_INTL(name, fn)                                                    \
  uint8_t name(ppl_context* c, const uint8_t* p, const uint8_t* e, const uint8_t* o, \
               uint8_t* d) {                                                      \
    using namespace yuv;                                                          \
    return fn(c, p, e, o, d);                                                     \
  }
#define PPL_YUV_INTL_I420(name, fn)                                               \
  uint8_t name(ppl_context* c, const uint8_t* p, const uint8_t* e, const uint8_t* o, \
               uint8_t* y, uint8_t* u) {                                          \
    using namespace yuv;                                                          \
    return fn(c, p, e, o, y, u);                                                  \
  }
#define PPL_YUV_NOTHING(name, Path)                                               \
  uint8_t name(ppl_context* c, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { \
    return yuv::converts_nothing<Path>(c);                                        \
  }

}  // namespace orvelin::yuv
