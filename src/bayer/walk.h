// The frame walk of the Bayer engine: line pairs in four classes (first, middle,
// penultimate, last), blocks in four (first, and the last three), and the look-ahead
// schedule of each quality.
//
// One step at block b runs every stage at its own distance ahead of b: the raw-sample
// correction furthest ahead, then green, then colour, then (quality 0) the luma filter
// and the output of block b itself. A step over the blocks b .. e - 1 runs each stage
// over its whole run in turn, so that each stage's loop keeps its constants in registers
// and reads rows the stage before finished a while ago (the rings hold whole rows, see
// ring_rows). A line pair takes two border kernels, both the same step with edge flags:
// the kernel of block 0 covers the interior blocks after it, each stage from block 0
// (reflecting left of column 0) up to its distance past the interior, and the kernel of
// the first of the last blocks the rest of the line, leaving out the stages that would
// fall past it and reflecting right of the last column. Each sample is so corrected once
// and each green and luma value computed once.
//
// A family (the output format) supplies the colour sinks of the rows (colour_row, and
// colour_pair for both rows of a line pair), the filter's sinks (filtered_rows), the block
// output, quality 3 and the substitute frame; the walk, the stages and the statistics
// are the same for every family.
#pragma once
#include <cstdint>
#include <type_traits>

#include "bayer/frame.h"
#include "bayer/stages.h"
#include "bayer/stats.h"

namespace orvelin::bayer {

// The last blocks of a line, which the second kernel of a line pair takes: how many at
// each quality, and the class of the first of them.
template <int Q> constexpr int right_kernels = Q == 0 ? 3 : Q == 1 ? 2 : 1;
template <int Q>
constexpr block_kind last_blocks =
    Q == 0 ? block_kind::r3 : Q == 1 ? block_kind::r2 : block_kind::r1;

// Runs fn(left, right, k0, k1) on the run of blocks [k0, k1) that stage distance A
// covers in a step over the blocks [b, e) of class C: for the first block and the
// interior after it (b = 0) blocks 0 .. e - 1 + A, for the last blocks (e the end of the
// line) what still lies inside the line, b + A .. e - 1. left / right: the run starts at
// the first / ends at the last block of its line.
template <block_kind C, int A, class F, class Fn>
inline void span(F& f, int b, int e, Fn&& fn) {
  using no = std::false_type;
  if constexpr (C == block_kind::left) {
    fn(std::true_type{}, no{}, 0, e + A);
  } else {
    constexpr int N = C == block_kind::r3 ? 3 : C == block_kind::r2 ? 2 : 1;
    if constexpr (A < N) fn(no{}, std::true_type{}, b + A, e);
  }
  (void)f, (void)b;
}

// Correction of rows y, y + 1 at distance A. Middle line pairs sample the blocks they
// correct from block A on, whose raw cells the blocks before it, corrected first, do
// not touch; the last blocks are not sampled.
template <block_kind C, int A, bool Sampled, class F>
inline void correct_span(F& f, int p, int b, int e, int y) {
  if constexpr (C == block_kind::left) {
    if constexpr (Sampled) {
      correct_blocks(f, y, 0, A);
      sample_and_correct<false, A>(f, p, e, y);
    } else {
      correct_blocks(f, y, 0, e + A);
    }
  } else {
    span<C, A>(f, b, e, [&](auto, auto, int k0, int k1) { correct_blocks<true>(f, y, k0, k1); });
  }
}

template <block_kind C, int A, class F>
inline void green_span(F& f, int b, int e, int y) {
  span<C, A>(f, b, e, [&](auto l, auto r, int k0, int k1) {
    constexpr bool L = decltype(l)::value, R = decltype(r)::value;
    if (y & 1) green_run<L, R, true>(f, y, k0, k1);
    else green_run<L, R, false>(f, y, k0, k1);
  });
}

template <class Fam, int Q, block_kind C, class F>
inline void colour_span(F& f, int b, int e, int y) {
  constexpr int A = Q == 0 ? 1 : 0;  // the colour stage's distance
  span<C, A>(f, b, e, [&](auto l, auto r, int k0, int k1) {
    constexpr bool L = decltype(l)::value, R = decltype(r)::value;
    if (y & 1) {
      Fam::template colour_row<Q, false>(
          f, y, [&](auto sink) { colour_run<L, R, true>(f, y, k0, k1, sink); });
    } else {
      Fam::template colour_row<Q, true>(
          f, y, [&](auto sink) { colour_run<L, R, false>(f, y, k0, k1, sink); });
    }
  });
}

// The luma filter of both rows of the line pair at row y.
template <class Fam, block_kind C, class F>
inline void filter_span(F& f, int b, int e, int y) {
  span<C, 0>(f, b, e, [&](auto l, auto r, int k0, int k1) {
    Fam::filtered_rows(f, y, [&](auto sink0, auto sink1) {
      filter_run<decltype(l)::value, decltype(r)::value>(f, y, k0, k1, sink0, sink1);
    });
  });
}

template <class Fam, block_kind C, class F>
inline void bilinear_span(F& f, int b, int e, int y) {
  span<C, 0>(f, b, e, [&](auto l, auto r, int k0, int k1) {
    constexpr bool L = decltype(l)::value, R = decltype(r)::value;
    Fam::template colour_pair<2>(f, y, [&](auto s0, auto s1) {
      run_blocks<L, R>(k0, k1, [&](auto left, auto right, int k) PPL_LAMBDA {
        rgb_eo<typename F::V> c[2];
        bilinear_block<decltype(left)::value, decltype(right)::value>(f, y, k, c);
        s0.put(k, c[0]);
        s1.put(k, c[1]);
      });
    });
  });
}

// One step of the block walk of quality Q over the blocks [b, e) of line pair p.
template <class Fam, int Q, pair_kind K, block_kind C, class F>
inline void step(F& f, int p, int b, int e) {
  const int y = 2 * p;
  constexpr bool top = K == pair_kind::top, mid = K == pair_kind::mid;
  constexpr bool bot = K == pair_kind::bot;
  if constexpr (Q == 0) {
    if constexpr (top) {
      correct_span<C, 3, false>(f, p, b, e, 0);
      correct_span<C, 3, false>(f, p, b, e, 2);
      correct_span<C, 2, false>(f, p, b, e, 4);
      for (int r = 0; r < 4; ++r) green_span<C, 2>(f, b, e, r);
      for (int r = 0; r < 3; ++r) colour_span<Fam, Q, C>(f, b, e, r);
    } else if constexpr (bot) {
      colour_span<Fam, Q, C>(f, b, e, y + 1);
    } else {
      if constexpr (mid) correct_span<C, 2, true>(f, p, b, e, y + 4);
      green_span<C, 2>(f, b, e, y + 2);
      green_span<C, 2>(f, b, e, y + 3);
      colour_span<Fam, Q, C>(f, b, e, y + 1);
      colour_span<Fam, Q, C>(f, b, e, y + 2);
    }
    filter_span<Fam, C>(f, b, e, y);
  } else if constexpr (Q == 1) {
    if constexpr (top) {
      correct_span<C, 2, false>(f, p, b, e, 0);
      correct_span<C, 2, false>(f, p, b, e, 2);
      correct_span<C, 1, false>(f, p, b, e, 4);
      for (int r = 0; r < 4; ++r) green_span<C, 1>(f, b, e, r);
    } else if constexpr (!bot) {
      if constexpr (mid) correct_span<C, 1, true>(f, p, b, e, y + 4);
      green_span<C, 1>(f, b, e, y + 2);
      green_span<C, 1>(f, b, e, y + 3);
    }
    colour_span<Fam, Q, C>(f, b, e, y);
    colour_span<Fam, Q, C>(f, b, e, y + 1);
  } else {
    if constexpr (top) {
      correct_span<C, 1, false>(f, p, b, e, 0);
      correct_span<C, 1, false>(f, p, b, e, 2);
    } else if constexpr (mid) {
      correct_span<C, 1, true>(f, p, b, e, y + 2);
    }
    bilinear_span<Fam, C>(f, b, e, y);
  }
  Fam::template output<Q>(f, p, b, e);
}

// ---- border kernels ----------------------------------------------------------------------
template <class Path, class Fam>
using border_kernel_fn = void (*)(frame<Path, Fam>&, int pair, int block);
template <class Path, class Fam>
struct border_kernel {
  const char* name;
  border_kernel_fn<Path, Fam> fn;
};

// The kernel of the first block takes the interior blocks after it too, up to the last
// blocks; the kernel of a last block takes the blocks after it, up to the end of the
// line. Each run of a stage then starts or ends with the reflected block inside its own
// loop, and a line pair takes two kernels: the first block's and that of the first of
// its last blocks.
template <class Path, class Fam, int Q, pair_kind K, block_kind C>
void kernel(frame<Path, Fam>& f, int p, int b) {
  static_assert(C == block_kind::left || C == last_blocks<Q>, "a line pair runs two kernels");
  if constexpr (C == block_kind::left) {
    const int e = f.n - right_kernels<Q>;
    step<Fam, Q, K, C>(f, p, b, e > 1 ? e : 1);
  } else {
    step<Fam, Q, K, C>(f, p, b, f.n);
  }
}

// Position of a kernel in its table: quality 0, 1, 2 in turn, by line pair (quality 2 has
// no penultimate class), each pair's first block's kernel before that of its last blocks.
constexpr int kernel_slot(int q, pair_kind k, block_kind c) {
  const int pair = q == 2 && k == pair_kind::bot ? 2 : static_cast<int>(k);
  return 8 * q + 2 * pair + (c == block_kind::left ? 0 : 1);
}
constexpr int kernel_count = 22;

// The 22 kernels of a family on a path, under their names: prefix_q0_top_left ...
#define PPL_BAYER_KERNEL(prefix, Path, Fam, q, k, c) \
  {#prefix "_q" #q "_" #k "_" #c,                   \
   &::orvelin::bayer::kernel<Path, Fam, q, ::orvelin::bayer::pair_kind::k, ::orvelin::bayer::block_kind::c>}
#define PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, q, k, last) \
  PPL_BAYER_KERNEL(prefix, Path, Fam, q, k, left), PPL_BAYER_KERNEL(prefix, Path, Fam, q, k, last)
#define PPL_BAYER_KERNEL_TABLE(prefix, Path, Fam)        \
  {PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 0, top, r3), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 0, mid, r3), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 0, pen, r3), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 0, bot, r3), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 1, top, r2), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 1, mid, r2), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 1, pen, r2), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 1, bot, r2), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 2, top, r1), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 2, mid, r1), \
   PPL_BAYER_KERNEL_PAIR(prefix, Path, Fam, 2, bot, r1)}

// ---- the walk ------------------------------------------------------------------------------
template <class Fam, int Q, pair_kind K, class Path>
void walk_pair(frame<Path, Fam>& f, const border_kernel<Path, Fam>* kt, int p) {
  Fam::begin_pair(f, p);
  // The first block and the interior ones in one step, each stage over all of them in turn.
  kt[kernel_slot(Q, K, block_kind::left)].fn(f, p, 0);
  kt[kernel_slot(Q, K, last_blocks<Q>)].fn(f, p, f.n - right_kernels<Q>);
}

template <class Fam, int Q, class Path>
void block_walk(frame<Path, Fam>& f, const border_kernel<Path, Fam>* kt) {
  // Quality 2 needs no penultimate class: its look-ahead reaches one line pair.
  const int last_mid = Q == 2 ? f.P - 2 : f.P - 3;
  walk_pair<Fam, Q, pair_kind::top>(f, kt, 0);
  for (int p = 1; p <= last_mid; ++p) walk_pair<Fam, Q, pair_kind::mid>(f, kt, p);
  if constexpr (Q != 2) walk_pair<Fam, Q, pair_kind::pen>(f, kt, f.P - 2);
  walk_pair<Fam, Q, pair_kind::bot>(f, kt, f.P - 1);
}

// Quality 3: no neighbours beyond the 2 x 2 cell, so no rings, no look-ahead and no
// kernels. Each line pair is sampled and corrected, then converted.
template <class Fam, class Path>
void cell_walk(frame<Path, Fam>& f) {
  for (int p = 0; p < f.P; ++p) {
    Fam::begin_pair(f, p);
    const int y = 2 * p;
    sample_and_correct<true, 0>(f, p, f.n, y);
    // The row and its stride as values: the family's stores may alias the frame's fields.
    Fam::cell_row(f, [row = f.src_at(y, 0), W = f.W](int b) {
      using V = typename Path::V;
      const uint8_t* s = row + Path::block * b;
      return row_pair<V>{load<V>(s), load<V>(s + W)};
    });
  }
}

// The frame driver of a family on a path.
template <class Path, class Fam>
uint8_t bayer_frame_driver(ppl_context* ctx, uint8_t* src, const typename Fam::targets& t,
                           const border_kernel<Path, Fam>* kt) {
  uint8_t result = 1;
  const uint32_t q = ctx->quality;
  if (q > 3) {
    Fam::template substitute<Path>(ctx, src, t);
    result = 0;
  } else {
    frame<Path, Fam> f;
    frame_setup(f, ctx, src);
    Fam::setup(f, t);
    auto& par = Path::block_of(ctx);
    switch (q) {
      case 0: block_walk<Fam, 0>(f, kt), ctx->stats.stats_scale = par.stats_scale_q0; break;
      case 1: block_walk<Fam, 1>(f, kt), ctx->stats.stats_scale = par.stats_scale_q1; break;
      case 2: block_walk<Fam, 2>(f, kt), ctx->stats.stats_scale = par.stats_scale_q2; break;
      default:
        cell_walk<Fam>(f);
        ctx->stats.stats_scale = par.stats_scale_q3;
        // The sampled cells stand for the whole frame by the scale of their area.
        if (f.stats)
          for (int i = 0; i < 3; ++i)
            ctx->stats.whole_frame_rgb[i] =
                static_cast<uint32_t>((f.whole[i] * par.stats_scale_q3) >> 8);
        break;
    }
  }
  ++ctx->frame_count;
  Path::end();
  return result;
}

}  // namespace orvelin::bayer
