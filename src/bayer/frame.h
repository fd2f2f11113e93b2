// The state of one Bayer frame while the engine converts it, and the ways its stages
// reach rows: source rows and ring rows of one block, with the neighbouring blocks, and
// the reflections that stand in for rows and columns outside the frame.
//
// Written once over the path type: Path::V is the vector of one block row (8 or 16
// bytes), Path::block its width in pixels. A family (the output format) adds its own
// state through Fam::state<Path>.
#pragma once
#include <cstdint>

#include "bayer/correction.h"
#include "core/core.h"
#include "simd/simd.h"

namespace orvelin::bayer {

using namespace simd;

// The stages are small and run once per block and row: always inlined into their run.
#define PPL_STAGE inline __attribute__((always_inline))
#define PPL_LAMBDA __attribute__((always_inline))  // the same for the lambdas of a run
// A stage's run over a row of blocks is a function of its own, whatever the optimiser
// would choose: its loop then has the registers to itself.
#define PPL_RUN __attribute__((noinline))

// Line-pair classes of the block walk and block classes within a line pair: the first
// block, and the first of the last three, two or one blocks (qualities 0, 1, 2).
enum class pair_kind { top, mid, pen, bot };
enum class block_kind { left, r3, r2, r1 };

// The line rings: the engine's green plane and the luma its filter reads, then the rings
// a family names for itself (Fam::ring_rows: rows of each, at most family_rings).
enum ring_id { ring_green = 0, ring_luma = 1, ring_family0 = 2, ring_family1 = 3 };
constexpr int family_rings = 2;

// One block of a frame row and the same row N pixels earlier and later.
template <class V>
struct row_shift {
  V before, c, after;
};

// Demosaiced colour of one block row, split into the lanes of its even and odd pixels
// (word lane j = pixel 2j or 2j + 1 of the block), each 0..255.
template <class V>
struct rgb_eo {
  V r[2], g[2], b[2];
};

// Missing columns reflect about the edge column: column -k is column k (the block
// before block 0 ends ... c2 c1), column W-1+k is W-1-k (the block after the last one
// starts c[B-2] c[B-3] ...). Only the two nearest columns are ever read.
template <class V> inline V mirror_before(V c) { return shl_bytes<1>(reverse_bytes(c)); }
template <class V> inline V mirror_after(V c) { return shr_bytes<1>(reverse_bytes(c)); }

// Even-pixel and odd-pixel bytes of a row as words.
template <class V> inline V even_px(V x) { return and_(x, set1_i16<V>(0x00ff)); }
template <class V> inline V odd_px(V x) { return srli16<8>(x); }

// A block row as the words of its even pixels (e, word j = pixel 2j) and of its odd ones.
template <class V>
struct px_words {
  V e, o;
};
// The reflected blocks of mirror_before and mirror_after in that form.
template <class V> inline px_words<V> mirror_before(const px_words<V>& c) {
  return {shl_bytes<2>(reverse_words(c.e)), reverse_words(c.o)};
}
template <class V> inline px_words<V> mirror_after(const px_words<V>& c) {
  return {reverse_words(c.e), shr_bytes<2>(reverse_words(c.o))};
}

// Each ring holds whole rows of the frame, row y in slot y mod its rows: the green ring
// the rows the colour stage reads and the two the green stage writes ahead of them (four
// at quality 1), the luma ring the luma rows a family keeps for its output (qualities 1
// and 2; the filter reads its luma from frame::luma); a family's rings as many as it
// names. A stage so runs over a whole line before the next one reads it, and reads
// a row as one piece. The engine's rings take a power of two of rows, so that a slot is
// a mask. At 1280 bytes a row the green ring takes 5120 of its 8192 bytes, the luma ring
// 5120 of 8192, and the family's rings share the last 8192.
constexpr int engine_ring_rows = 4;
constexpr int ring_row_bytes = 1280;
template <class Fam>
constexpr int ring_rows(int id) {
  return id < ring_family0 ? engine_ring_rows : Fam::ring_rows[id - ring_family0];
}

// A row of words, one word per pixel pair of the widest line, with B / 2 words before
// and after it for the reflected or neighbouring columns: word j of the line at B / 2 + j.
template <int B>
constexpr int column_row_words = 1280 / 2 + B;

// One row of ring Id as a stage walks it: block k at row + B k. Stages keep these in
// registers; the frame's own fields are read again after every store through a byte
// pointer.
template <int B, int Id>
struct ring_row {
  uint8_t* row;
  uint8_t* at(int k) const { return row + B * k; }
};

template <class Path, class Fam>
struct frame {
  using path = Path;
  using V = typename Path::V;
  static constexpr int B = Path::block;

  ppl_context* ctx;
  typename Path::params* par;
  uint8_t* src;
  int W, H, n, P;
  uint8_t* ring[4];

  // Raw-sample correction by row parity and place in a group of four samples (see
  // correction.h, correct_blocks).
  correction_tables correction;
  // The green stage's gradient threshold.
  V grad30;
  // Edge enhancement: threshold, and the factor scaled for an exact high-word product.
  V edge_threshold, edge_factor64;

  // The colour differences S - G of the green stage's rows at their non-green sites (the
  // even pixels of an even row, the odd pixels of an odd row) as 16-bit words: word j of
  // row y at diff_row(y) + j, row y in slot y mod 8 (the colour stage reads the rows on
  // either side of its own: five rows live at quality 1). The word before the first one
  // (odd rows) and after the last one (even rows) holds the reflected column.
  static constexpr int diff_rows = 8;
  alignas(16) int16_t diff[diff_rows][column_row_words<B>];
  // Rows are never negative: their slot is an unsigned remainder.
  static unsigned slot(int y, int id) {
    return static_cast<unsigned>(y) % static_cast<unsigned>(ring_rows<Fam>(id));
  }
  int16_t* diff_row(int y) { return diff[y & (diff_rows - 1)] + B / 2; }
  const int16_t* diff_row(int y) const { return diff[y & (diff_rows - 1)] + B / 2; }

  // Quality 0: the luma the colour stage leaves for the filter, the four rows it reads
  // (row y in slot y mod 4), each block as px_words: its even words at luma_row(y) + B k,
  // its odd ones B / 2 words after them. The filter so reads its columns as they are.
  alignas(16) int16_t luma[4][ring_row_bytes];
  int16_t* luma_row(int y) { return luma[y & 3]; }

  // Statistics: the grid column of each block, 0xff outside the grid.
  bool stats;
  uint8_t grid_col[1280 / 8];
  uint64_t whole[3];  // quality 3: raw sums, scaled when the frame ends

  typename Fam::template state<Path> out;

  // Row y + d seen from row y: above the frame the row at the same distance below y,
  // below the frame the reflection about the last row.
  int vrow(int y, int d) const {
    const int r = y + d;
    if (r < 0) return y - d;
    if (r > H - 1) return 2 * (H - 1) - r;
    return r;
  }
  uint8_t* src_at(int y, int k) const { return src + y * W + B * k; }
  template <int Id> ring_row<B, Id> ring_row_at(int y) const {
    return {ring[Id] + static_cast<int>(slot(y, Id)) * W};
  }

  // The frame row block at p with the row N pixels earlier and later (N <= 2). Left /
  // Right: the block is the first / last of its line, whose missing columns are the
  // reflection; elsewhere the shifted rows are loaded as they stand.
  template <int N, bool Left, bool Right>
  static row_shift<V> around(const uint8_t* p) {
    row_shift<V> r;
    r.c = load<V>(p);
    r.before = Left ? bytes_before<N>(mirror_before(r.c), r.c) : load<V>(p - N);
    r.after = Right ? bytes_after<N>(r.c, mirror_after(r.c)) : load<V>(p + N);
    return r;
  }
};

// Loads the per-frame parameters of the path's block into the frame state.
template <class Path, class Fam>
void frame_setup(frame<Path, Fam>& f, ppl_context* ctx, uint8_t* src) {
  using V = typename Path::V;
  auto& par = Path::block_of(ctx);
  f.ctx = ctx;
  f.par = &par;
  f.src = src;
  f.W = ctx->in_width;
  f.H = ctx->in_height;
  f.n = par.blocks_per_line;
  f.P = par.line_pairs;
  // The luma ring spans the context's rings 1 and 2, the family's rings 3 and 4: each
  // pair follows each other.
  static_assert(PPL_RING0_BYTES >= engine_ring_rows * ring_row_bytes &&
                    2 * PPL_RING_BYTES >= engine_ring_rows * ring_row_bytes &&
                    2 * PPL_RING_BYTES >= (ring_rows<Fam>(ring_family0) +
                                           ring_rows<Fam>(ring_family1)) * ring_row_bytes,
                "every ring holds its rows at the largest width");
  f.ring[ring_green] = ctx->line_ring0;
  f.ring[ring_luma] = ctx->line_ring1;
  f.ring[ring_family0] = ctx->line_ring3;
  f.ring[ring_family1] = ctx->line_ring3 + ring_rows<Fam>(ring_family0) * ring_row_bytes;
  f.correction = correction_for(ctx, correction_key_of(ctx, par));
  const auto& k = Path::constants();
  f.grad30 = load<V>(k.k_green_grad_threshold30);
  f.edge_threshold = load<V>(par.edge_threshold_vec);
  // (t x f) >> 6 == high word of (16 t) x (64 f): exact for |t| < 2048 and f <= 64.
  f.edge_factor64 = slli16<6>(load<V>(par.edge_factor_vec));
  f.stats = ctx->mean_collection != 0;
  for (int b = 0; b < f.n; ++b) {
    const unsigned c = static_cast<unsigned>(b - par.win_first_block);
    f.grid_col[b] = c < static_cast<unsigned>(par.win_width_blocks)
                        ? static_cast<uint8_t>(c / static_cast<unsigned>(par.cell_blocks))
                        : 0xff;
  }
  f.whole[0] = f.whole[1] = f.whole[2] = 0;
}

}  // namespace orvelin::bayer
