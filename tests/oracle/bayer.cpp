// Scalar model of the Bayer converters; the rules are summarised in bayer.h.
// Written for clarity, not speed: every stage is a whole-frame loop.
#include "oracle/bayer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>

namespace oracle {

namespace {

int sat8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
int sats8(int v) { return v < -128 ? -128 : (v > 127 ? 127 : v); }

// The value of a 16-bit lane after a sum that wraps modulo 65536.
int wrap16(int v) {
  // The cast to unsigned makes the masking of a negative sum well defined. 40000 comes back as
  // -25536 and -32769 as 32767.
  int w = static_cast<int>(static_cast<uint32_t>(v) & 0xFFFFu);
  return w >= 0x8000 ? w - 0x10000 : w;
}

// Floor division by 2^k, as an arithmetic shift does it.
int asr(int v, int k) {
  int d = 1 << k;
  // Plain integer division rounds towards zero, so the negative branch rounds the magnitude up
  // first: v = -5, k = 1 gives -((5 + 1) / 2) = -3, where -5 / 2 would give -2.
  return v >= 0 ? v / d : -((-v + d - 1) / d);
}

// Halves round up. Nested calls therefore round twice, which the bilinear stage relies on.
int avg(int a, int b) { return (a + b + 1) >> 1; }

// The pattern repeats every two rows and columns: B Gb on even rows, Gr R on odd rows. A site that
// is neither blue nor red is green. Coordinates must be reflected into the frame first, since the
// remainder of a negative odd number is -1 and not 1.
bool is_blue(int y, int x) { return (y % 2 == 0) && (x % 2 == 0); }
bool is_red(int y, int x) { return (y % 2 == 1) && (x % 2 == 1); }

// Reflection about the first and last column (keeps the Bayer colour).
int col_in(int x, int w) {
  // Column -1 becomes 1 and -2 becomes 2, so odd stays odd and even stays even. Only one
  // reflection is made, so x may lie at most w - 1 columns outside the frame.
  if (x < 0) return -x;
  if (x > w - 1) return 2 * (w - 1) - x;
  return x;
}

// Reflection about the first and last row.
int row_in(int y, int h) {
  if (y < 0) return -y;
  if (y > h - 1) return 2 * (h - 1) - y;
  return y;
}

// Rows of the green interpolation: above the frame the row at the same
// distance below the computed row y, below the frame the reflection about
// the last row.
int green_row(int r, int y, int h) {
  // This differs from row_in for the second row: with y = 1 the row two above, r = -1, becomes 3,
  // where row_in would return 1, the computed row itself. For y = 0 both functions agree.
  if (r < 0) return 2 * y - r;
  if (r > h - 1) return 2 * (h - 1) - r;
  return r;
}

int odd_count(int lo, int hi) {  // odd integers in lo..hi, lo >= 0
  if (hi < lo) return 0;
  // The first term counts the odd integers in 0..hi, the second those below lo. For 2..5 that is 3
  // - 1 = 2, namely 3 and 5.
  return (hi + 1) / 2 - lo / 2;
}

// Both ranges are inclusive, and gather visits just their odd members. The offsets separate the
// position that is being processed from the place where its samples are read.
struct Sampling {
  int p_lo, p_hi;  // gathering line pairs
  int b_lo, b_hi;  // gathering blocks
  int dp;          // sampled line pair = p + dp
  int dc;          // later block C = b + dc, earlier A = C - 1
};

// Each upper bound is chosen with its offset so that p_hi + dp is the last line pair, pairs - 1,
// and b_hi + dc stays below n. The smallest odd b is 1, so the earlier block A is never negative,
// even where b_lo is 0.
Sampling sampling(uint32_t quality, int n, int pairs) {
  switch (quality) {
    case 0: return {1, pairs - 3, 1, n - 4, 2, 2};
    case 1: return {1, pairs - 3, 1, n - 3, 2, 1};
    case 2: return {1, pairs - 2, 1, n - 2, 1, 1};
    default: return {0, pairs - 1, 0, n - 1, 0, 0};
  }
}

// These limits also protect the window arithmetic: either path has at least 8 blocks per row, and
// a height of 12 gives 6 line pairs, so the 8 x 6 window grid never has a cell of size zero to
// divide by.
bool size_ok(int path, int w, int h) {
  if (w < 64 || w > 1280 || w % 8 != 0) return false;
  if (h < 12 || h > 1024 || h % 2 != 0) return false;
  if (path == 8) return true;
  if (path == 16) return w % 16 == 0 && w >= 128;
  return false;
}

// The source must hold w * h bytes with no padding between rows.
Plane plane_from(const uint8_t* px, int w, int h) {
  Plane p(w, h);
  for (std::size_t i = 0; i < p.px.size(); ++i) p.px[i] = px[i];
  return p;
}

// ---- Output placement ----

struct Picture {
  Plane y, u, v;  // source orientation; u and v hold Ho / 2 rows
};

// Mode planes from the full-size ones. chroma_odd selects the chroma row of
// the 2:1 frame: the odd line pair's (qualities 0-2) or the even one's.
Picture picture_for_mode(const Plane& yf, const Plane& uf, const Plane& vf,
                         int mode, bool chroma_odd) {
  Picture out;
  out.y = for_mode(yf, mode);
  if (mode == 0) {
    out.u = uf;
    out.v = vf;
  } else if (mode < 0) {
    out.u = widen_1_2(uf);
    out.v = widen_1_2(vf);
  } else {
    // Chroma row r of the 2:1 frame comes from line pair 2r or 2r + 1; 4:1 keeps
    // every second row and sample of that.
    Plane u2(uf.width / 2, uf.height / 2), v2(u2.width, u2.height);
    // Together with the second halving this sets the 4:1 rows: with chroma_odd, output row 1 is
    // row 2 of the 2:1 plane, which is line pair 5. Columns go in steps of 4 in the same way.
    for (int r = 0; r < u2.height; ++r) {
      int src = chroma_odd ? 2 * r + 1 : 2 * r;
      for (int c = 0; c < u2.width; ++c) {
        u2.at(r, c) = uf.at(src, 2 * c);
        v2.at(r, c) = vf.at(src, 2 * c);
      }
    }
    out.u = mode == 1 ? u2 : for_mode(u2, 1);
    out.v = mode == 1 ? v2 : for_mode(v2, 1);
  }
  return out;
}

// A plane's bytes, mirrored, at the start of dst.
void store(const Plane& a, bool hm, bool vm, std::vector<uint8_t>* dst) {
  const Plane m = mirrored(a, hm, vm);
  // Nothing is resized here, so dst must already have room for the plane. set_geometry sees to
  // that, and bytes beyond the plane keep their earlier value.
  std::copy(m.px.begin(), m.px.end(), dst->begin());
}

void set_geometry(const BayerControls& c, BayerOutput* out) {
  const int d = c.decimation;
  out->out_width = d < 0 ? c.width * 2 : c.width >> d;
  out->out_height = d < 0 ? c.height * 2 : c.height >> d;
  const int pixels = out->out_width * out->out_height;
  // The two chroma sizes differ when the output height is odd. For 64 x 12 at 4:1 the output is 16
  // x 3: 48 / 4 = 12 bytes are allocated per plane, but just 1 * 8 = 8 hold a picture.
  out->out_pixels_div4 = pixels / 4;
  out->chroma_bytes = (out->out_height / 2) * (out->out_width / 2);
  out->y.assign(static_cast<std::size_t>(pixels), 0);
  out->u.assign(static_cast<std::size_t>(out->out_pixels_div4), 0);
  out->v.assign(static_cast<std::size_t>(out->out_pixels_div4), 0);
  out->y_written.assign(out->y.size(), 1);
  out->u_written.assign(out->u.size(), 0);
  // Only the first chroma_bytes entries are flagged, so the tail left by an odd output height
  // counts as untouched.
  std::fill(out->u_written.begin(), out->u_written.begin() + out->chroma_bytes, 1);
  out->v_written = out->u_written;
}

// ---- Substitute frame (qualities above 3) ----
//
// At full size and 2:1 the raw frame as luma (the same placement as a
// converted frame, never mirrored) and every chroma byte of both planes 128;
// at 1:2 and 4:1 nothing of the planes. Then the marker: cw = Wo / 10,
// ch = Ho / 12; when cw is a multiple of the path's block width a ch x cw
// block of 0xFF goes into the V plane at column (q mod 5) x cw, row (q / 5) x
// ch, and the position q moves on (29 wraps to 0); otherwise nothing is drawn
// and q stays.
void substitute(const BayerControls& c, const uint8_t* raw, BayerOutput* out) {
  const Plane s = plane_from(raw, c.width, c.height);
  const Plane grey(c.width / 2, c.height / 2, 128);
  if (c.decimation == 0 || c.decimation == 1) {
    const Picture pic = picture_for_mode(s, grey, grey, c.decimation, false);
    store(pic.y, false, false, &out->y);
    // The whole buffer is filled, including the tail that a converted frame leaves alone, which is
    // why chroma_bytes is raised to the full allocation below.
    for (auto& b : out->u) b = 128;
    for (auto& b : out->v) b = 128;
    out->chroma_bytes = out->out_pixels_div4;
    out->u_written.assign(out->u.size(), 1);
    out->v_written.assign(out->v.size(), 1);
  } else {
    // The other modes write nothing but the marker.
    out->chroma_bytes = 0;
    out->y_written.assign(out->y.size(), 0);
    out->u_written.assign(out->u.size(), 0);
    out->v_written.assign(out->v.size(), 0);
  }

  int32_t q = c.marker_pos;
  const int cw = out->out_width / 10;
  const int ch = out->out_height / 12;
  // The test decides both the drawing and the advance of q. An output width of 640 gives cw = 64,
  // which suits either path; 176 gives 17, which suits neither.
  if (cw % c.path == 0) {
    const int stride = out->out_width / 2;
    // Five columns and six rows of blocks stay inside the half-size V plane as long as q is in
    // 0..29, which accepts checks. For 640 x 480 and q = 7 the block starts at row 40, column 128,
    // so its first index is 40 * 320 + 128 = 12928.
    const int top = (q / 5) * ch;
    const int left = (q % 5) * cw;
    for (int r = 0; r < ch; ++r)
      for (int x = 0; x < cw; ++x) {
        const std::size_t i = static_cast<std::size_t>((top + r) * stride + left + x);
        // The marker has to come after the grey fill and the reset of the flags, since both would
        // otherwise wipe it out.
        out->v[i] = 0xFF;
        out->v_written[i] = 1;
      }
    q = (q + 1) % 30;
  }
  out->marker_pos = q;
}

// ---- Statistics ----

struct CellSamples {
  int b, gb, gr, r;
};

// x must be the even column of a blue sample. The initialiser order follows the members b, gb, gr,
// r.
CellSamples cell_at(const Plane& f, int pair, int x) {
  return {f.at(2 * pair, x), f.at(2 * pair, x + 1), f.at(2 * pair + 1, x),
          f.at(2 * pair + 1, x + 1)};
}

// Used for the signed colour differences, with both ends included.
bool in_band(int v, const Band& band) { return band.min <= v && v <= band.max; }

// Level band as the byte test does it: (x - min) mod 256 <= max - min.
bool in_level(int v, const Band& band) {
  // A band whose max is below its min wraps around. With min = 250 and max = 5 the span is 11: the
  // value 2 gives 8 and passes, while 100 gives 106 and fails.
  return ((v - band.min) & 0xFF) <= ((band.max - band.min) & 0xFF);
}

// Every test has to hold: the two differences within the cell, their sum, their difference, and
// the level of each sample. Both greens are held against the same green band.
bool qual_pass(const BayerControls& c, const CellSamples& s) {
  const int e1 = s.b - s.gb;
  const int e2 = s.gr - s.r;
  return in_band(e1, c.qual_bmgb) && in_band(e2, c.qual_grmr) &&
         in_band(e1 + e2, c.qual_bmgb_p_grmr) && in_band(e1 - e2, c.qual_bmgb_m_grmr) &&
         in_level(s.b, c.qual_b) && in_level(s.gb, c.qual_g) &&
         in_level(s.gr, c.qual_g) && in_level(s.r, c.qual_r);
}

// A cell is dropped only when all four samples lie beyond the same limit. With a band of 16..235,
// the samples 240, 240, 240, 200 still pass, whereas 240, 240, 240, 236 do not. An upper limit of
// 255 or a lower limit of 0 rejects nothing.
bool qae_pass(const BayerControls& c, const CellSamples& s) {
  const int lo = c.qae.min;
  const int hi = c.qae.max;
  const bool below = s.b < lo && s.gb < lo && s.gr < lo && s.r < lo;
  const bool above = s.b > hi && s.gb > hi && s.gr > hi && s.r > hi;
  return !((below && lo != 0) || (above && hi != 255));
}

// Each odd line pair and odd block position gathers from two neighbouring blocks. The qual figures
// and histograms are tested and summed on raw samples, the qae and window figures on corrected
// ones. Everything is added to st, so the caller must pass statistics that start from zero.
void gather(const BayerControls& c, const Plane& raw, const Plane& cor,
            uint32_t scale, BayerStats* st) {
  const int path = c.path;
  const int n = c.width / path;
  const int pairs = c.height / 2;
  // Both divisions round down. Blocks and line pairs left over at the right and bottom belong to
  // no window and are counted in region 48.
  const int cell_blocks = n / 8;
  const int cell_pairs = pairs / 6;
  const int per_block = path / 4;
  // One position covers 4 cells on path 8 and 8 cells on path 16, so the shift turns a sum into a
  // bin: at most 1020 >> 2 = 255 or 2040 >> 3 = 255. bin_add is that same number of cells.
  const int shift = path == 8 ? 2 : 3;
  const uint32_t bin_add = path == 8 ? 4 : 8;
  const Sampling smp = sampling(c.quality, n, pairs);
  // Whole-frame sums are kept in 64 bits because they are multiplied by the scale before the
  // shift.
  uint64_t whole[3] = {0, 0, 0};

  for (int p = smp.p_lo; p <= smp.p_hi; ++p) {
    if (p % 2 == 0) continue;
    for (int b = smp.b_lo; b <= smp.b_hi; ++b) {
      if (b % 2 == 0) continue;
      const int sp = p + smp.dp;
      const int cb = b + smp.dc;
      uint32_t s_gb = 0, s_r = 0, s_b = 0, s_gr = 0;
      uint32_t t_r = 0, t_g = 0, t_b = 0;
      for (int blk = cb - 1; blk <= cb; ++blk) {
        for (int k = 0; k < per_block; ++k) {
          // The path is a multiple of 4, so x is 2 modulo 4 everywhere: every second cell of a
          // block is sampled.
          const int x = blk * path + 4 * k + 2;
          const CellSamples rc = cell_at(raw, sp, x);
          if (qual_pass(c, rc)) {
            ++st->n_qual_2x2;
            s_gb += static_cast<uint32_t>(rc.gb);
            s_r += static_cast<uint32_t>(rc.r);
            s_b += static_cast<uint32_t>(rc.b);
            s_gr += static_cast<uint32_t>(rc.gr);
          }
          const CellSamples cc = cell_at(cor, sp, x);
          if (qae_pass(c, cc)) {
            ++st->n_qae_2x2;
            st->qae_rgb[0] += static_cast<uint32_t>(cc.r);
            st->qae_rgb[1] += static_cast<uint32_t>(cc.gb + cc.gr);
            st->qae_rgb[2] += static_cast<uint32_t>(cc.b);
          }
          t_r += static_cast<uint32_t>(cc.r);
          t_g += static_cast<uint32_t>(cc.gb + cc.gr);
          t_b += static_cast<uint32_t>(cc.b);
        }
      }
      st->qual_rgb[0] += s_r;
      st->qual_rgb[1] += s_gb + s_gr;
      st->qual_rgb[2] += s_b;
      // The divisor is fixed, so cells that fail qual_pass count as zero. If two of four cells
      // pass with a green of 200 each, the bin is 400 >> 2 = 100. Green receives two entries per
      // position, one for each of its sites, red and blue one.
      st->g_histogram[s_gb >> shift] += bin_add;
      st->r_histogram[s_r >> shift] += bin_add;
      st->b_histogram[s_b >> shift] += bin_add;
      st->g_histogram[s_gr >> shift] += bin_add;

      if (c.quality == 3) {
        whole[0] += t_r;
        whole[1] += t_g;
        whole[2] += t_b;
      } else {
        int region = 48;
        // The window follows the gathering position, not the sampled one. For 640 x 480 on path 8
        // a window is 40 pairs by 10 blocks, so p = 45, b = 23 falls into 1 * 8 + 2 = 10, although
        // at quality 0 the samples come from pair 47 and blocks 24 and 25.
        if (p < 6 * cell_pairs && b < 8 * cell_blocks) region = (p / cell_pairs) * 8 + b / cell_blocks;
        uint32_t* cell = region < 48 ? st->win_rgb[region] : st->outside_rgb;
        // The count goes up by all cells read, whether or not they passed the qual and qae tests,
        // to match the unconditional t sums.
        st->win_cells[region] += static_cast<uint32_t>(2 * per_block);
        cell[0] += t_r;
        cell[1] += t_g;
        cell[2] += t_b;
      }
    }
  }
  if (c.quality == 3)
    for (int i = 0; i < 3; ++i)
      st->whole_frame_rgb[i] = static_cast<uint32_t>((whole[i] * scale) >> 8);
}

}  // namespace

// ---- Public functions ----

Plane::Plane(int w, int h, uint8_t fill)
    : width(w), height(h), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

uint8_t Plane::at(int y, int x) const {
  // The check vanishes when NDEBUG is defined, so callers have to reflect or bound their
  // coordinates themselves.
  assert(y >= 0 && y < height && x >= 0 && x < width);
  return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)];
}

uint8_t& Plane::at(int y, int x) {
  assert(y >= 0 && y < height && x >= 0 && x < width);
  return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)];
}

BayerControls::BayerControls() {
  // The default table is the identity, so the lookup in correct_sample changes nothing until a
  // caller fills in another curve.
  for (int i = 0; i < 256; ++i) rgb_gamma[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
}

BayerControls::BayerControls(int w, int h) : BayerControls() {
  width = w;
  height = h;
}

// Quality is deliberately left out: any value above 3 is valid and selects the substitute frame.
// The marker range is needed by substitute, which computes its block position from it without
// further checks.
bool accepts(const BayerControls& c) {
  return size_ok(c.path, c.width, c.height) && c.decimation >= -1 && c.decimation <= 2 &&
         c.marker_pos >= 0 && c.marker_pos < 30;
}

uint32_t sampled_cells(int path, uint32_t quality, int width, int height) {
  if (!size_ok(path, width, height) || quality > 3) return 0;
  const int n = width / path;
  const int pairs = height / 2;
  const Sampling s = sampling(quality, n, pairs);
  // This has to mirror the loops of gather: odd positions only, and path / 2 cells for each of
  // them. A change to one needs the same change in the other.
  const int rows = odd_count(s.p_lo, s.p_hi);
  const int cols = odd_count(s.b_lo, s.b_hi);
  return static_cast<uint32_t>((path / 2) * rows * cols);
}

uint32_t stats_scale(int path, uint32_t quality, int width, int height) {
  const uint32_t cells = sampled_cells(path, quality, width, height);
  if (cells == 0) return 0;
  // The result is the ratio of all cells to sampled cells with 8 fraction bits, as 64 * w * h is
  // 256 times the w * h / 4 cells of the frame. For 640 x 480 on path 8 at quality 3, 4 * 120 * 40
  // = 19200 cells are sampled out of 76800, giving 1024, or 4.0. The product fits 32 bits for the
  // largest accepted frame.
  return 64u * static_cast<uint32_t>(width) * static_cast<uint32_t>(height) / cells;
}

namespace {

// Saturates rather than wraps, so an oversized total stays at the maximum.
uint32_t cap32(uint64_t v) { return v > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(v); }

// Means carry 8 fraction bits and are rounded to nearest. A red sum of 402 over 4 cells gives
// 25728, which is 100.5 * 256. No cells gives zero means.
void means_of(const uint32_t sum[3], uint32_t n, uint32_t out[3]) {
  if (n == 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  out[0] = static_cast<uint32_t>((uint64_t{sum[0]} * 256 + n / 2) / n);
  // The green sum holds two samples per cell, hence the divisor 2n and n as its half.
  out[1] = static_cast<uint32_t>((uint64_t{sum[1]} * 256 + n) / (2 * uint64_t{n}));
  out[2] = static_cast<uint32_t>((uint64_t{sum[2]} * 256 + n / 2) / n);
}

}  // namespace

BayerMeans frame_means(const BayerControls& c, const BayerFrame& f) {
  const BayerStats& st = f.stats;
  BayerMeans m;
  const uint64_t scale = f.stats_scale;
  // gather fills either the whole-frame sums (quality 3) or the window and outside sums (lower
  // qualities), so adding both kinds serves every quality.
  uint64_t total[3] = {st.whole_frame_rgb[0], st.whole_frame_rgb[1], st.whole_frame_rgb[2]};
  for (int i = 0; i <= 48; ++i) {
    const uint32_t* s = i < 48 ? st.win_rgb[i] : st.outside_rgb;
    // Each region is scaled and truncated on its own before it is added, so the total can be
    // slightly below what scaling the complete sum would give.
    for (int ch = 0; ch < 3; ++ch) total[ch] += cap32((s[ch] * scale) >> 8);
  }
  const uint64_t n = static_cast<uint64_t>(c.width) * static_cast<uint64_t>(c.height);
  if (n / 4 > 0) {
    // A frame of n pixels has n / 4 red, n / 4 blue and n / 2 green samples; the added term is
    // half of each divisor, for rounding.
    m.whole_frame_rgb[0] = static_cast<uint32_t>((cap32(total[0]) * uint64_t{256} + n / 8) / (n / 4));
    m.whole_frame_rgb[1] = static_cast<uint32_t>((cap32(total[1]) * uint64_t{256} + n / 4) / (n / 2));
    m.whole_frame_rgb[2] = static_cast<uint32_t>((cap32(total[2]) * uint64_t{256} + n / 8) / (n / 4));
  }

  const Plane cor = plane_from(f.corrected.data(), c.width, c.height);
  const int n_blocks = c.width / c.path, pairs = c.height / 2;
  const int cell_blocks = n_blocks / 8, cell_pairs = pairs / 6;
  // gather reads pair p + dp for odd p, so qualities 0 and 1 (dp = 2) sample odd pairs and quality
  // 2 (dp = 1) even ones. The fill below keeps to the same pairs.
  const int parity = (1 + sampling(c.quality, n_blocks, pairs).dp) % 2;
  const bool fill = c.mean_collection && c.quality <= 2 && !f.corrected.empty();
  for (int i = 0; i < 48; ++i) {
    uint32_t sum[3] = {st.win_rgb[i][0], st.win_rgb[i][1], st.win_rgb[i][2]};
    uint32_t cells = st.win_cells[i];
    // Small frames can leave windows without a gathering position: when a window is one block
    // wide, those over even blocks get none. They are filled here from the corrected frame.
    if (fill && cells == 0) {
      const int row = i / 8, col = i % 8;
      for (int p = row * cell_pairs; p < (row + 1) * cell_pairs; ++p) {
        // A window one line pair high uses that pair whatever its parity; otherwise half of such
        // windows would stay empty.
        if (p % 2 != parity && cell_pairs > 1) continue;
        for (int x = col * cell_blocks * c.path; x < (col + 1) * cell_blocks * c.path; ++x) {
          // Same columns as in gather, but every block of the window takes part, not just the
          // sampled ones.
          if (x % 4 != 2) continue;
          const CellSamples cc = cell_at(cor, p, x);
          sum[0] += static_cast<uint32_t>(cc.r);
          sum[1] += static_cast<uint32_t>(cc.gb + cc.gr);
          sum[2] += static_cast<uint32_t>(cc.b);
          ++cells;
        }
      }
    }
    m.win_cells[i] = cells;
    means_of(sum, cells, m.win_rgb[i]);
    // Windows that are still empty add zero and are nevertheless counted in the division by 48
    // that follows.
    for (int ch = 0; ch < 3; ++ch) m.all_windows_rgb[ch] += m.win_rgb[i][ch];
  }
  // 341 / 16384 stands in for 1 / 48 and comes out a little low: 48 windows of 25600 sum to
  // 1228800, which gives 25575 instead of 25600.
  for (uint32_t& a : m.all_windows_rgb) a = static_cast<uint32_t>((uint64_t{a} * 341) >> 14);
  m.win_cells[48] = st.win_cells[48];
  means_of(st.outside_rgb, st.win_cells[48], m.outside_rgb);
  means_of(st.qae_rgb, st.n_qae_2x2, m.qae_rgb);
  // Scaled from the sampled cells to an estimate for the whole frame, unlike the mean above, which
  // divides by the unscaled count.
  m.n_qae_2x2 = cap32((scale * st.n_qae_2x2) >> 8);
  means_of(st.qual_rgb, st.n_qual_2x2, m.qual_rgb);
  m.n_qual_2x2 = cap32((scale * st.n_qual_2x2) >> 8);
  return m;
}

// The position alone decides which gain and delta apply, so x and y must be frame coordinates with
// the blue site at (0, 0).
uint8_t correct_sample(const BayerControls& c, int y, int x, uint8_t raw) {
  uint16_t gain;
  int16_t delta;
  if (y % 2 == 0) {
    gain = x % 2 == 0 ? c.gain_b : c.gain_g;
    delta = x % 2 == 0 ? c.delta_b : c.delta_g;
  } else {
    gain = x % 2 == 0 ? c.gain_g : c.gain_r;
    delta = x % 2 == 0 ? c.delta_g : c.delta_r;
  }
  // The gain has 5 fraction bits, so 32 leaves a sample unchanged. The product wraps at 16 bits
  // before the shift: raw 255 with gain 257 gives 65535 >> 5 = 2047, but gain 258 wraps to 254 >>
  // 5 = 7.
  const uint32_t product = (static_cast<uint32_t>(raw) * gain) & 0xFFFFu;
  const int v = static_cast<int>(product >> 5);
  // The delta is added after the shift, in output levels. Clamping before the lookup keeps the
  // index inside the 256 entries.
  return c.rgb_gamma[static_cast<std::size_t>(sat8(v + delta))];
}

// Green sites are copied. At red and blue sites green is estimated along the direction with the
// smaller green step, corrected by how the site differs from its own colour two samples away.
Plane green_plane(const Plane& s) {
  const int w = s.width;
  const int h = s.height;
  Plane g(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!is_blue(y, x) && !is_red(y, x)) {
        g.at(y, x) = s.at(y, x);
        continue;
      }
      const int gu = s.at(green_row(y - 1, y, h), x);
      const int gd = s.at(green_row(y + 1, y, h), x);
      const int cu2 = s.at(green_row(y - 2, y, h), x);
      const int cd2 = s.at(green_row(y + 2, y, h), x);
      const int gl = s.at(y, col_in(x - 1, w));
      const int gr = s.at(y, col_in(x + 1, w));
      const int cl2 = s.at(y, col_in(x - 2, w));
      const int cr2 = s.at(y, col_in(x + 2, w));
      // Twice the vertical estimate without the centre sample's share. The centre joins later as s
      // / 2, which makes the whole (gu + gd) / 2 plus a quarter of 2s - cu2 - cd2.
      const int v2 = gu + gd - ((cu2 + cd2) >> 1);
      const int h2 = gl + gr - ((cl2 + cr2) >> 1);
      const int gv = std::abs(gu - gd);
      const int gh = std::abs(gl - gr);
      const int mx = gv > gh ? gv : gh;
      const int mn = gv > gh ? gh : gv;
      int e;
      // A direction is chosen only when one gradient is above 30 and the other below 30; gv = 4
      // with gh = 50 takes the vertical estimate. When both are small, both are large, or one is
      // exactly 30, the two directions are averaged.
      if (mx > 30 && mn < 30)
        e = asr(gh >= gv ? v2 : h2, 1);
      else
        e = asr(v2 + h2, 2);
      // On a flat area with green 80 and a centre colour of 100, v2 and h2 are both 60, so e is
      // 120 >> 2 = 30 and the result is 50 + 30 = 80. The clamp is needed because the correction
      // can overshoot near strong edges.
      g.at(y, x) = static_cast<uint8_t>(sat8((s.at(y, x) >> 1) + e));
    }
  }
  return g;
}

// Red and blue are interpolated as differences to green, then added to the green of the pixel. g
// must be complete beforehand, since neighbours on the rows above and below are read. r and b are
// replaced at the start, so they must not be the same planes as s or g.
void colour_differences(const Plane& s, const Plane& g, Plane* r, Plane* b) {
  const int w = s.width;
  const int h = s.height;
  *r = Plane(w, h);
  *b = Plane(w, h);
  // Difference of a sample to its green, at reflected coordinates.
  auto diff = [&](int y, int x) {
    // Reflection keeps the parity of both coordinates, so the sample found at a border has the
    // colour the formula expects.
    const int yy = row_in(y, h);
    const int xx = col_in(x, w);
    return static_cast<int>(s.at(yy, xx)) - static_cast<int>(g.at(yy, xx));
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int gv = g.at(y, x);
      int rv, bv;
      if (is_blue(y, x)) {
        bv = s.at(y, x);
        // Red sits on the four diagonals of a blue site. Differences 10, 12, -3 and -6 sum to 13,
        // and 13 >> 2 = 3 is added to the green.
        rv = sat8(gv + asr(diff(y - 1, x - 1) + diff(y - 1, x + 1) + diff(y + 1, x - 1) +
                               diff(y + 1, x + 1),
                           2));
      } else if (is_red(y, x)) {
        rv = s.at(y, x);
        bv = sat8(gv + asr(diff(y - 1, x - 1) + diff(y - 1, x + 1) + diff(y + 1, x - 1) +
                               diff(y + 1, x + 1),
                           2));
      } else if (y % 2 == 0) {  // green on a B G row
        // On this row the red neighbours are above and below and the blue ones left and right; on
        // a G R row it is the other way round.
        rv = sat8(gv + asr(diff(y - 1, x) + diff(y + 1, x), 1));
        bv = sat8(gv + asr(diff(y, x - 1) + diff(y, x + 1), 1));
      } else {  // green on a G R row
        rv = sat8(gv + asr(diff(y, x - 1) + diff(y, x + 1), 1));
        bv = sat8(gv + asr(diff(y - 1, x) + diff(y + 1, x), 1));
      }
      r->at(y, x) = static_cast<uint8_t>(rv);
      b->at(y, x) = static_cast<uint8_t>(bv);
    }
  }
}

// Frames are processed two rows at a time. v0 and v1 average the rows around the upper and lower
// line, h0 and h1 the columns beside the pixel; the missing colours are built from these four.
void bilinear_rgb(const Plane& s, Plane* r, Plane* g, Plane* b) {
  const int w = s.width;
  const int h = s.height;
  *r = Plane(w, h);
  *g = Plane(w, h);
  *b = Plane(w, h);
  auto px = [&](int y, int x) { return static_cast<int>(s.at(row_in(y, h), col_in(x, w))); };
  for (int y0 = 0; y0 < h; y0 += 2) {
    const int y1 = y0 + 1;
    auto v0 = [&](int x) { return avg(px(y0 - 1, x), px(y1, x)); };
    // On the last line pair row y0 + 2 lies outside and reflects back to y0, so the average is
    // simply the sample of y0.
    auto v1 = [&](int x) { return avg(px(y0 + 2, x), px(y0, x)); };
    auto h0 = [&](int x) { return avg(px(y0, x + 1), px(y0, x - 1)); };
    auto h1 = [&](int x) { return avg(px(y1, x + 1), px(y1, x - 1)); };
    for (int x = 0; x < w; ++x) {
      int rv, gv, bv;
      if (x % 2 == 0) {  // B site
        bv = px(y0, x);
        // The nested average rounds up at both stages: horizontal neighbours 10 and 11 give 11,
        // vertical ones 10 and 10 give 10, and the result is 11, although the true mean is 10.25.
        // A single four-sample average would not match.
        gv = avg(h0(x), v0(x));
        // The four diagonals are averaged vertically first and horizontally second; the order
        // matters because of the rounding.
        rv = avg(v0(x + 1), v0(x - 1));
      } else {  // Gb site
        gv = px(y0, x);
        bv = h0(x);
        rv = v0(x);
      }
      r->at(y0, x) = static_cast<uint8_t>(rv);
      g->at(y0, x) = static_cast<uint8_t>(gv);
      b->at(y0, x) = static_cast<uint8_t>(bv);
      if (x % 2 == 0) {  // Gr site
        gv = px(y1, x);
        rv = h1(x);
        bv = v1(x);
      } else {  // R site
        rv = px(y1, x);
        gv = avg(h1(x), v1(x));
        bv = avg(v1(x + 1), v1(x - 1));
      }
      r->at(y1, x) = static_cast<uint8_t>(rv);
      g->at(y1, x) = static_cast<uint8_t>(gv);
      b->at(y1, x) = static_cast<uint8_t>(bv);
    }
  }
}

// Nothing is interpolated across cells: red and blue are repeated over all four pixels, and the
// two greens stay at their own sites.
void cell_rgb(const Plane& s, Plane* r, Plane* g, Plane* b) {
  const int w = s.width;
  const int h = s.height;
  *r = Plane(w, h);
  *g = Plane(w, h);
  *b = Plane(w, h);
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w; x += 2) {
      const uint8_t bs = s.at(y, x), gb = s.at(y, x + 1);
      const uint8_t gr = s.at(y + 1, x), rs = s.at(y + 1, x + 1);
      const uint8_t ga = static_cast<uint8_t>(avg(gb, gr));
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          r->at(y + dy, x + dx) = rs;
          b->at(y + dy, x + dx) = bs;
        }
      // The B and R sites take the mean of both greens. The quality 3 branch of rgb_colours reads
      // that mean back from the B site.
      g->at(y, x) = ga;
      g->at(y, x + 1) = gb;
      g->at(y + 1, x) = gr;
      g->at(y + 1, x + 1) = ga;
    }
  }
}

// Coefficients have 6 fraction bits, and the sum wraps at 16 bits before the shift. The value is
// clamped to 0..255 before 16 is added, so the result lies in 16..235; 230, for example, becomes
// 246 and is cut to 235.
uint8_t luma(const BayerControls& c, int r, int g, int b) {
  const int sum = c.yuv_coef[0][0] * r + c.yuv_coef[0][1] * g + c.yuv_coef[0][2] * b +
                  c.yuv_y_offset;
  const int u = sat8(asr(wrap16(sum), 6));
  return static_cast<uint8_t>(u + 16 > 235 ? 235 : u + 16);
}

namespace {
uint8_t chroma(const int16_t row[3], int r, int g, int b) {
  // 32 is half of the 64 removed by the shift, so the result is rounded to nearest.
  const int sum = row[0] * r + row[1] * g + row[2] * b + 32;
  // The clamp to a signed byte precedes the offset of 128; the final limit then narrows 0..255 to
  // 16..240. A sum of -100 gives -2 and so 126.
  const int c = sats8(asr(wrap16(sum), 6));
  const int out = c + 128;
  return static_cast<uint8_t>(out < 16 ? 16 : (out > 240 ? 240 : out));
}
}  // namespace

uint8_t chroma_u(const BayerControls& c, int r, int g, int b) {
  return chroma(c.yuv_coef[1], r, g, b);
}

uint8_t chroma_v(const BayerControls& c, int r, int g, int b) {
  return chroma(c.yuv_coef[2], r, g, b);
}

// Adds a scaled signed gradient over the 3 x 3 neighbourhood to each pixel. All reads come from
// the input plane, so pixels already enhanced do not influence later ones.
Plane edge_enhance(const Plane& y, int16_t threshold, int16_t factor) {
  const int w = y.width;
  const int h = y.height;
  Plane out(w, h);
  auto at = [&](int r, int x) { return static_cast<int>(y.at(row_in(r, h), col_in(x, w))); };
  for (int r = 0; r < h; ++r) {
    for (int x = 0; x < w; ++x) {
      // Bottom row minus top row. On the first and last row of the frame both reflect to the same
      // row, so dv is zero there; dh vanishes likewise in the first and last column.
      const int dv = (at(r + 1, x - 1) + at(r + 1, x) + at(r + 1, x + 1)) -
                     (at(r - 1, x - 1) + at(r - 1, x) + at(r - 1, x + 1));
      const int dh = (at(r - 1, x + 1) - at(r - 1, x - 1)) + (at(r, x + 1) - at(r, x - 1)) +
                     (at(r + 1, x + 1) - at(r + 1, x - 1));
      // The threshold looks at the magnitudes, the correction uses the signed sum, so dv = 40 and
      // dh = -40 cancel out. With dv = 30, dh = 10, a threshold of 20 and a factor of 16 the pixel
      // rises by 640 >> 6 = 10.
      const int t = std::abs(dv) + std::abs(dh) > threshold ? dv + dh : 0;
      out.at(r, x) = static_cast<uint8_t>(sat8(at(r, x) + asr(t * factor, 6)));
    }
  }
  return out;
}

// Source samples land on the odd columns of the even rows, with averages to their left, so a row
// 10, 20 becomes 10, 10, 15, 20. The result is not symmetric, which is why mirroring before or
// after widening makes a difference.
Plane widen_1_2(const Plane& a) {
  Plane out(a.width * 2, a.height * 2);
  for (int k = 0; k < a.height; ++k) {
    for (int i = 0; i < a.width; ++i) {
      const int left = i == 0 ? a.at(k, 0) : a.at(k, i - 1);
      out.at(2 * k, 2 * i) = static_cast<uint8_t>(avg(left, a.at(k, i)));
      out.at(2 * k, 2 * i + 1) = a.at(k, i);
    }
  }
  // A second pass, because each odd row needs the finished even row below it. The last row has
  // none and repeats the row above.
  for (int k = 0; k < a.height; ++k) {
    for (int x = 0; x < out.width; ++x) {
      out.at(2 * k + 1, x) = k + 1 < a.height
                                 ? static_cast<uint8_t>(avg(out.at(2 * k, x), out.at(2 * k + 2, x)))
                                 : out.at(2 * k, x);
    }
  }
  return out;
}

Plane for_mode(const Plane& full, int mode) {
  if (mode == 0) return full;
  if (mode < 0) return widen_1_2(full);
  // Samples are dropped, not averaged. The size rounds down: 14 rows at mode 2 leave 3, taken from
  // rows 0, 4 and 8.
  const int step = 1 << mode;
  Plane out(full.width / step, full.height / step);
  for (int i = 0; i < out.height; ++i)
    for (int j = 0; j < out.width; ++j) out.at(i, j) = full.at(step * i, step * j);
  return out;
}

Plane upside_down(const Plane& a) { return mirrored(a, false, true); }

Plane mirrored(const Plane& a, bool h, bool v) {
  Plane out(a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      out.at(y, x) = a.at(v ? a.height - 1 - y : y, h ? a.width - 1 - x : x);
  return out;
}

// Runs correction, statistics and interpolation at full size; decimation and mirroring are left to
// the callers. When the controls are refused, f is not touched.
bool demosaic(const BayerControls& c, const uint8_t* raw, BayerFrame* f) {
  if (!accepts(c)) return false;
  *f = BayerFrame();
  f->marker_pos = c.marker_pos;
  const int w = c.width;
  const int h = c.height;
  if (c.quality > 3) {
    // For a substitute frame the corrected samples are simply the raw ones, and neither statistics
    // nor colour planes are produced.
    f->corrected.assign(raw, raw + w * h);
    return true;
  }

  const Plane rawp = plane_from(raw, w, h);
  Plane s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.at(y, x) = correct_sample(c, y, x, rawp.at(y, x));
  f->corrected = s.px;

  // The scale is recorded even when no statistics are collected.
  f->stats_scale = stats_scale(c.path, c.quality, w, h);
  f->scale_recorded = true;
  // Both versions of the frame are passed because the two cell tests work on different data: raw
  // for qual, corrected for qae.
  if (c.mean_collection) gather(c, rawp, s, f->stats_scale, &f->stats);

  if (c.quality <= 1) {
    f->g = green_plane(s);
    colour_differences(s, f->g, &f->r, &f->b);
  } else if (c.quality == 2) {
    bilinear_rgb(s, &f->r, &f->g, &f->b);
  } else {
    cell_rgb(s, &f->r, &f->g, &f->b);
  }
  f->result = 1;
  return true;
}

namespace {

// Steps 3 and 4 for the luma: Y of every pixel, and Y' (edge-enhanced at quality 0).
void luma_planes(const BayerControls& c, const BayerFrame& f, Plane* y, Plane* y_final) {
  *y = Plane(c.width, c.height);
  for (int r = 0; r < c.height; ++r)
    for (int x = 0; x < c.width; ++x) y->at(r, x) = luma(c, f.r.at(r, x), f.g.at(r, x), f.b.at(r, x));
  *y_final = c.quality == 0 ? edge_enhance(*y, c.edge_threshold, c.edge_factor) : *y;
}

}  // namespace

bool bayer_to_i420(const BayerControls& c, const uint8_t* raw, BayerOutput* out) {
  if (!accepts(c)) return false;
  *out = BayerOutput();
  // The return value can be ignored, as the same controls were accepted above. demosaic resets
  // only the BayerFrame part of out, so the full reset has to come first.
  demosaic(c, raw, out);
  // Sizes the output buffers, which both substitute and store write into without resizing.
  set_geometry(c, out);
  if (c.quality > 3) {
    substitute(c, raw, out);
    return true;
  }

  const int w = c.width;
  const int h = c.height;
  luma_planes(c, *out, &out->luma, &out->luma_final);

  out->u_full = Plane(w / 2, h / 2);
  out->v_full = Plane(w / 2, h / 2);
  for (int p = 0; p < h / 2; ++p)
    for (int j = 0; j < w / 2; ++j) {
      // Chroma comes from the pixel at the blue site of each cell, not from an average of the four
      // pixels.
      const int rv = out->r.at(2 * p, 2 * j), gv = out->g.at(2 * p, 2 * j),
                bv = out->b.at(2 * p, 2 * j);
      out->u_full.at(p, j) = chroma_u(c, rv, gv, bv);
      out->v_full.at(p, j) = chroma_v(c, rv, gv, bv);
    }

  // At 1:2 v_mirror widens the upside-down picture (the repeated row stays the bottom
  // one); everywhere else it reverses the rows of the stored picture.
  const bool flip_first = c.decimation < 0 && c.v_mirror;
  const Picture pic =
      flip_first ? picture_for_mode(upside_down(out->luma_final), upside_down(out->u_full),
                                    upside_down(out->v_full), c.decimation, c.quality < 3)
                 : picture_for_mode(out->luma_final, out->u_full, out->v_full, c.decimation,
                                    c.quality < 3);
  const bool vm = c.v_mirror && !flip_first;
  store(pic.y, c.h_mirror, vm, &out->y);
  store(pic.u, c.h_mirror, vm, &out->u);
  store(pic.v, c.h_mirror, vm, &out->v);
  return true;
}

uint8_t rgb_col(const BayerControls& c, int row, int r, int g, int b) {
  const int16_t* m = c.rgb_matrix[row];
  // Wrapping the single products does not alter the result, since the total is reduced modulo
  // 65536 again before the shift; it follows the lanes step by step.
  const int sum = wrap16(m[0] * r) + wrap16(m[1] * g) + wrap16(m[2] * b) + c.rgb_matrix_round;
  return static_cast<uint8_t>(sat8(asr(wrap16(sum), 6)));
}

// cb and cr are returned as signed values in -128..127 without an offset, unlike the bytes from
// chroma_u and chroma_v.
void rgb_to_ycc(const BayerControls& c, int r, int g, int b, int* y, int* cb, int* cr) {
  auto dot = [&](int row, int term) {
    const int16_t* m = c.rgb_ycc[row];
    return asr(wrap16(wrap16(m[0] * r) + wrap16(m[1] * g) + wrap16(m[2] * b) + term), 6);
  };
  *y = sat8(dot(0, c.ycc_y_offset));
  *cb = sats8(dot(1, 32));
  *cr = sats8(dot(2, 32));
}

// Coefficients have 7 fraction bits, so 128 is 1.0. Cb and Cr are expected as signed values.
void rgb_from_ycc(int y, int cb, int cr, int* r, int* g, int* b) {
  // Every addition saturates at 16 bits, so the order of the terms matters. For y = 255, cb = 127,
  // cr = -128 the green sum is cut from 44032 to 32767 before -5461 is added, which ends at 213;
  // without the cut it would be 255.
  auto s = [](int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); };
  *r = sat8(asr(s(s(s(128 * y + 0 * cb) + 175 * cr) + 32), 7));
  *g = sat8(asr(s(s(s(-89 * cr + 128 * y) + -43 * cb) + 32), 7));
  *b = sat8(asr(s(s(s(128 * y + 222 * cb) + 0 * cr) + 32), 7));
}

namespace {

// The output colour of every pixel, source orientation (qualities 0-3).
void rgb_colours(const BayerControls& c, RgbOutput* out) {
  const int w = c.width, h = c.height;
  out->out_r = Plane(w, h), out->out_g = Plane(w, h), out->out_b = Plane(w, h);
  auto put = [&](int y, int x, int r, int g, int b) {
    out->out_r.at(y, x) = static_cast<uint8_t>(r);
    out->out_g.at(y, x) = static_cast<uint8_t>(g);
    out->out_b.at(y, x) = static_cast<uint8_t>(b);
  };
  // Quality 0 takes a detour through luma and colour differences so that just the luma is
  // sharpened. The other qualities apply the matrix directly.
  if (c.quality == 0) {
    out->luma = Plane(w, h), out->cb = Plane(w, h), out->cr = Plane(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int yy, cb, cr;
        rgb_to_ycc(c, out->r.at(y, x), out->g.at(y, x), out->b.at(y, x), &yy, &cb, &cr);
        out->luma.at(y, x) = static_cast<uint8_t>(yy);
        // The signed value is stored as its byte pattern, -3 as 253, and the casts to int8_t below
        // restore the sign. Reading the plane as unsigned would be wrong.
        out->cb.at(y, x) = static_cast<uint8_t>(cb);
        out->cr.at(y, x) = static_cast<uint8_t>(cr);
      }
    out->luma_final = edge_enhance(out->luma, c.edge_threshold, c.edge_factor);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int r, g, b;
        rgb_from_ycc(out->luma_final.at(y, x), static_cast<int8_t>(out->cb.at(y, x)),
                     static_cast<int8_t>(out->cr.at(y, x)), &r, &g, &b);
        put(y, x, r, g, b);
      }
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = out->r.at(y, x), b = out->b.at(y, x), g = out->g.at(y, x);
      // Quality 3: R' and B' of the cell from its mean green, the green at its B site.
      const int gc = c.quality == 3 ? out->g.at(y & ~1, x & ~1) : g;
      put(y, x, rgb_col(c, 0, r, gc, b), rgb_col(c, 1, r, g, b), rgb_col(c, 2, r, gc, b));
    }
}

// The frame's bytes from a per-pixel picture in memory order (row 0 first).
void store_rgb(const Plane& r, const Plane& g, const Plane& b, bool hm, RgbOutput* out) {
  for (int m = 0; m < r.height; ++m)
    for (int k = 0; k < r.width; ++k) {
      // Mirroring is done on the reading side, so the bytes are still written from left to right.
      const int x = hm ? r.width - 1 - k : k;
      const std::size_t i = static_cast<std::size_t>(out->bpp) *
                            (static_cast<std::size_t>(m) * static_cast<std::size_t>(r.width) +
                             static_cast<std::size_t>(k));
      // Pixels are stored blue first, with a zero fourth byte at 4 bytes per pixel. Rows follow
      // each other without padding, and bytes must already have its final size.
      out->bytes[i] = b.at(m, x);
      out->bytes[i + 1] = g.at(m, x);
      out->bytes[i + 2] = r.at(m, x);
      if (out->bpp == 4) out->bytes[i + 3] = 0;
    }
}

}  // namespace

bool bayer_to_rgb(const BayerControls& c, int bpp, const uint8_t* raw, RgbOutput* out) {
  if (!accepts(c) || (bpp != 3 && bpp != 4)) return false;
  *out = RgbOutput();
  demosaic(c, raw, out);
  out->bpp = bpp;
  const int d = c.decimation;
  out->out_width = d < 0 ? c.width * 2 : c.width >> d;
  out->out_height = d < 0 ? c.height * 2 : c.height >> d;
  const std::size_t n = static_cast<std::size_t>(bpp) * static_cast<std::size_t>(out->out_width) *
                        static_cast<std::size_t>(out->out_height);
  out->bytes.assign(n, 0);
  out->written.assign(n, 1);

  if (c.quality > 3) {
    // The substitute picture exists at full size for both pixel sizes and at 2:1 for 4 bytes per
    // pixel alone. In the remaining cases the call succeeds with every byte flagged as unwritten.
    const int step = d == 0 ? 1 : (bpp == 4 && d == 1 ? 2 : 0);
    if (step == 0) {
      out->written.assign(n, 0);
      return true;
    }
    // Bottom-up, the even samples of the even rows at 2:1.
    const Plane s = upside_down(for_mode(plane_from(raw, c.width, c.height), step == 1 ? 0 : 1));
    // The same plane in all three channels gives a grey picture. The mirror settings play no part
    // here.
    store_rgb(s, s, s, false, out);
    return true;
  }

  rgb_colours(c, out);
  auto memory_order = [&](const Plane& p) {
    // Rows are stored bottom-up unless v_mirror is set. At 1:2 the flip comes before the widening,
    // so that the repeated row ends up last in memory.
    if (d < 0) return widen_1_2(c.v_mirror ? p : upside_down(p));
    // Decimation picks its rows before the flip. With 14 rows at 4:1 it keeps 0, 4 and 8; flipping
    // first would pick 13, 9 and 5 instead.
    return mirrored(for_mode(p, d), false, !c.v_mirror);
  };
  store_rgb(memory_order(out->out_r), memory_order(out->out_g), memory_order(out->out_b),
            c.h_mirror, out);
  return true;
}

// ---- Packed 4:2:2 ----

bool bayer_to_packed(const BayerControls& c, const uint8_t* raw, bool uyvy, PackedOutput* out) {
  if (!accepts(c)) return false;
  *out = PackedOutput();
  demosaic(c, raw, out);
  const int w = c.width;
  const int h = c.height;
  const int d = c.decimation;
  out->out_width = d < 0 ? 2 * w : w >> d;
  out->out_height = d < 0 ? 2 * h : h >> d;
  const int row_bytes = 2 * out->out_width;
  out->bytes.assign(static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(out->out_height), 0);
  out->written.assign(out->bytes.size(), 1);
  const int luma_at = uyvy ? 1 : 0;  // byte of the luma in each pixel's two bytes

  if (c.quality > 3) {
    if (d == 0) {
      for (int k = 0; k < w * h; ++k) {
        out->bytes[static_cast<std::size_t>(2 * k + luma_at)] = raw[k];
        out->bytes[static_cast<std::size_t>(2 * k + 1 - luma_at)] = 128;
      }
    } else if (d == 1) {
      for (int i = 0; i < h / 2; ++i)
        for (int x = 0; x < w; ++x) {
          const std::size_t at = static_cast<std::size_t>(i * row_bytes + x);
          // At 2:1 a row has w bytes, and the luma byte at x is raw sample x of row 2i. The luma
          // therefore comes from even columns when it is stored first and from odd columns when
          // chroma is.
          out->bytes[at] = x % 2 == luma_at ? raw[2 * i * w + x] : 128;
        }
    } else {
      out->written.assign(out->bytes.size(), 0);
    }
    return true;
  }

  luma_planes(c, *out, &out->luma, &out->luma_final);
  // Chroma is halved across but not down, since 4:2:2 has its own chroma on every row.
  out->u_full = Plane(w / 2, h);
  out->v_full = Plane(w / 2, h);
  for (int y = 0; y < h; ++y)
    for (int j = 0; j < w / 2; ++j) {
      // Quality 3: the cell's colour, as its blue pixel has it.
      const int cy = c.quality == 3 ? y & ~1 : y;
      const int rv = out->r.at(cy, 2 * j), gv = out->g.at(cy, 2 * j), bv = out->b.at(cy, 2 * j);
      out->u_full.at(y, j) = chroma_u(c, rv, gv, bv);
      out->v_full.at(y, j) = chroma_v(c, rv, gv, bv);
    }

  const bool flip_first = d < 0 && c.v_mirror;
  auto place = [&](const Plane& full) {
    // Luma and chroma go through the same steps, so they stay aligned: after decimation or
    // widening a chroma plane is still half as wide as the luma.
    const Plane p = for_mode(flip_first ? upside_down(full) : full, d);
    return mirrored(p, c.h_mirror, c.v_mirror && !flip_first);
  };
  const Plane py = place(out->luma_final), pu = place(out->u_full), pv = place(out->v_full);
  for (int r = 0; r < out->out_height; ++r)
    for (int m = 0; m < out->out_width / 2; ++m) {
      // Four bytes carry two pixels that share one U and one V. With luma_at = 0 the order is Y U
      // Y V, with luma_at = 1 it is U Y V Y.
      uint8_t* q = &out->bytes[static_cast<std::size_t>(r * row_bytes + 4 * m)];
      q[luma_at] = py.at(r, 2 * m);
      q[1 - luma_at] = pu.at(r, m);
      q[2 + luma_at] = py.at(r, 2 * m + 1);
      q[3 - luma_at] = pv.at(r, m);
    }
  return true;
}

}  // namespace oracle
