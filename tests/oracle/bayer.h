// Scalar model of the Bayer converters of both vector paths.
//
// The second, independent reading of the converters' arithmetic: whole-frame
// loops, one pixel at a time, explicit edge rules, no vectors, no line rings,
// nothing but the standard library. The 8-pixel and the 16-pixel engines must
// reproduce these bytes exactly: the output and the corrected source are the
// same on both paths at qualities 0 to 3; the statistics differ by block
// granularity and histogram binning, the substitute frame by its marker rule.
//
// Steps 1, 2 and 7 are common to every output family (demosaic below); steps
// 3 to 6 are I420's (bayer_to_i420). Another family adds its own colour
// conversion and placement to the demosaiced frame.
//
// Arithmetic (every stage): lane values are 16 bits; products and sums that a
// stage states as 16-bit wrap modulo 65536 and are read signed; >> is an
// arithmetic (floor) shift; sat8 limits to 0..255, sats8 to -128..127;
// avg(a, b) = (a + b + 1) >> 1, nested averages round at every step.
//
// Source: W x H bytes, even rows B G B G ..., odd rows G R G R ...
//
// 1. Correction, every sample once, in place (qualities 0..3 only):
//    v = ((s * gain_lane) mod 65536) >> 5, c = clamp(v + delta, 0, 255)
//    (exact sum: the offset never wraps), s' = gamma[c].
//
// 2. Full-size colour of every pixel from the corrected frame S.
//    Qualities 0, 1 (direction-adaptive). Out-of-frame taps: a column -k is
//    column k, column W-1+k is W-1-k; a row below H-1 is its reflection about
//    H-1; a row above 0 is the row at the same distance below the row being
//    computed (so the green of row 1 takes row 3 for row -1).
//    Green at a B or R site (y, x), own sample X:
//      V2 = S(y-1,x) + S(y+1,x) - ((S(y-2,x) + S(y+2,x)) >> 1), gV = |S(y-1,x) - S(y+1,x)|
//      H2 = S(y,x-1) + S(y,x+1) - ((S(y,x-2) + S(y,x+2)) >> 1), gH = |S(y,x-1) - S(y,x+1)|
//      directional when max(gV,gH) > 30 and min(gV,gH) < 30:
//        e = (gH >= gV ? V2 : H2) >> 1, else e = (V2 + H2) >> 2
//      G = sat8((X >> 1) + e); green sites keep G = S.
//    R and B from the differences D = S - G at R and B sites (mean of the
//    nearest two or four, >> 1 or >> 2, added to the pixel's G, sat8).
//    Quality 2: bilinear byte averages; row -1 is row 1, row H is row H-2,
//    column -1 is column 1, column W is column W-2.
//    Quality 3: one colour per 2x2 cell (B, Gb / Gr, R): R and B of the cell;
//    G = Ga = avg(Gb, Gr) at the B and R pixels, the own green elsewhere.
//
// 3. Y = min(sat8(wrap16(yR R + yG G + yB B + y_offset) >> 6) + 16, 235);
//    chroma of every even pixel of every even row:
//    c = sats8(wrap16(cR R + cG G + cB B + 32) >> 6), byte = clamp(c + 128, 16, 240).
//    Full-size chroma row p is that of row 2p; sample j that of pixel 2j.
//
// 4. Quality 0 only, edge enhancement of Y (reflection at every edge:
//    row -1 is row 1, row H is H-2, column -1 is 1, column W is W-2):
//      Dv = sum3(row below) - sum3(row above), Dh = sum over the three rows
//      of (Y(x+1) - Y(x-1)); t = Dv + Dh when |Dv| + |Dh| > threshold, else 0;
//      Y' = sat8(Y + ((t * factor) >> 6)) with the product exact (no wrap).
//
// 5. Output, in source orientation first (Wo x Ho luma, Ho/2 chroma rows of
//    Wo/2 samples), then mirrored, then stored row after row:
//      mode 0:  the full-size planes.
//      mode 1:  Y(i, j) = Yfull(2i, 2j); chroma (r, c) = full chroma row 2r+1
//               (qualities 0-2: the even row of each odd line pair) or row 2r
//               (quality 3: the cell of each even line pair), sample 2c.
//      mode 2:  the mode-1 planes keeping their even pixels, rows, samples
//               and chroma rows.
//      mode -1: the mode-0 planes widened 1:2: out[2i+1] = a[i],
//               out[2i] = avg(a[i-1], a[i]) with a[-1] = a[0]; row 2k is the
//               widened row k, row 2k+1 the average of rows 2k and 2k+2, the
//               last row a copy of the one above.
//      h_mirror reverses every row, v_mirror the row order of each plane;
//      at mode -1 v_mirror widens the upside-down mode-0 planes instead, so
//      that the repeated row is again the bottom one.
//    With an odd Ho the bytes of a chroma plane past its Ho/2 rows are not
//    written by the converter (the model leaves them 0; see chroma_bytes).
//
// 6. Qualities above 3: the substitute frame (section in bayer.cpp), result 0.
//
// 7. Statistics: see BayerStats and stats_scale below.
//
// Packed 4:2:2 (bayer_to_packed, YUYV and UYVY: one model, two byte orders)
// replaces steps 3, 5 and 6 of I420:
// 3p. Y and Y' as in steps 3 and 4. Chroma of every row y, sample j (pixel
//     pair j): qualities 0-2 that of pixel (y, 2j), quality 3 that of its
//     cell, i.e. of the even row's pixel (y & ~1, 2j), whose green is the mean
//     of the cell's greens (the odd row's pixel 2j is a green site).
// 5p. Planes in source orientation, Y (Wo x Ho) and U, V (Wo/2 x Ho), each
//     its full-size plane at the mode as for_mode places it: mode 1 the even
//     pixels of the even rows (pair k of row i the chroma of pixel (2i, 4k)),
//     mode 2 every fourth of every fourth, mode -1 widened 1:2 (the chroma as
//     its clamped bytes, one widened sample per output pixel pair).
//     h_mirror reverses every row of each plane, v_mirror the row order (at
//     mode -1 v_mirror widens the upside-down planes). Each output row is
//     then, pair m by pair m: YUYV Y(2m) U(m) Y(2m+1) V(m), UYVY U(m) Y(2m)
//     V(m) Y(2m+1). Every byte of the frame is written.
// 6p. Qualities above 3: top-down, unmirrored, no marker. Mode 0: pixel k
//     is raw sample k with U = V = 128. Mode 1: output row i is source row
//     2i, each byte at a luma position the raw sample at the same byte
//     position of the row (YUYV: the even columns, UYVY: the odd ones), each
//     other byte 128. Modes -1 and 2: nothing written.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace oracle {

struct Band {
  int32_t min;
  int32_t max;
};

// The values the converter reads, as the per-path parameter block holds them.
struct BayerControls {
  int width = 0;
  int height = 0;

  // Raw-sample correction: gain lanes (gain >> 3) and offsets (low 16 bits).
  uint16_t gain_r = 32, gain_g = 32, gain_b = 32;
  int16_t delta_r = 0, delta_g = 0, delta_b = 0;
  std::array<uint8_t, 256> rgb_gamma{};  // identity after construction

  // Colour conversion: rows Y, U, V; columns R, G, B; in 64ths.
  int16_t yuv_coef[3][3] = {{17, 32, 6}, {-9, -18, 28}, {28, -23, -4}};
  int16_t yuv_y_offset = 32;

  // RGB output: the RGB matrix (rows R', G', B'; columns R, G, B; in 64ths) and the
  // term added before its shift; quality 0's full-range YCbCr matrix (rows Y, Cb, Cr)
  // and its luma term.
  int16_t rgb_matrix[3][3] = {{64, 0, 0}, {0, 64, 0}, {0, 0, 64}};
  int16_t rgb_matrix_round = 32;
  int16_t rgb_ycc[3][3] = {{19, 38, 7}, {-11, -22, 33}, {33, -27, -5}};
  int16_t ycc_y_offset = 32;

  // Edge enhancement lanes: the threshold and the factor >> 2.
  int16_t edge_threshold = 100;
  int16_t edge_factor = 8;

  // Qual bands (difference bands -32767..32766, level bands 0..255) and the
  // qAE band (0..255), as the builders accepted them.
  Band qual_bmgb{-25, 25};
  Band qual_grmr{-25, 25};
  Band qual_bmgb_p_grmr{-30, 30};
  Band qual_bmgb_m_grmr{-30, 30};
  Band qual_r{0, 255};
  Band qual_g{0, 255};
  Band qual_b{0, 255};
  Band qae{0, 255};

  uint32_t quality = 3;
  int32_t decimation = 0;  // -1, 0, 1, 2
  bool h_mirror = false;
  bool v_mirror = false;
  bool mean_collection = true;
  int path = 8;            // block width of the path: 8 or 16
  int32_t marker_pos = 0;  // the path's substitute-frame marker, 0..29

  BayerControls();
  BayerControls(int w, int h);
};

// Raw statistics as the driver leaves them, before the dispatcher turns them
// into means. Only the driver's additions; the dispatcher clears beforehand.
//
// A step is taken at an odd line pair p and an odd block b (blocks of the
// path: n = W / path), over the interior blocks of the gathering line pairs:
//   quality 0: p in 1..P-3, b in 1..n-4, cells of line pair p+2, blocks b+1, b+2
//   quality 1: p in 1..P-3, b in 1..n-3, line pair p+2, blocks b, b+1
//   quality 2: p in 1..P-2, b in 1..n-2, line pair p+1, blocks b, b+1
//   quality 3: p in 0..P-1, b in 0..n-1, line pair p, blocks b-1, b
// (P = H / 2). From each of the two blocks (the earlier A, the later C) the
// cells at block columns 4k+2 (k < path / 4) are taken: 4 cells per step on
// the 8-pixel path, 8 on the 16-pixel path. Both blocks' raw cells are the
// camera's samples; both blocks' corrected cells are fully corrected (after
// the gamma table).
//   raw cells:  qual test; n_qual_2x2 += passing cells; qual_rgb += their
//               samples (G gets Gb and Gr); for each of the sums SGb, SR, SB,
//               SGr over the passing cells (failing cells count 0) the bin
//               sum >> 2 (8-pixel) or sum >> 3 (16-pixel) of its histogram
//               gets 4 or 8.
//   corrected:  qAE test; n_qae_2x2 and qae_rgb likewise; all cells' sums go
//               to the grid cell of (p, b) (qualities 0-2: cell
//               (p / cell_pairs, b / cell_blocks) inside the 8 x 6 grid of
//               cell_blocks = n / 8, cell_pairs = P / 6, else outside_rgb).
//   quality 3:  whole_frame_rgb = floor(sum of all corrected cells' samples
//               x stats_scale / 256) per channel, set at the end of the frame
//               (four times the sums whenever stats_scale is 1024).
struct BayerStats {
  uint32_t win_rgb[48][3] = {};
  uint32_t outside_rgb[3] = {};
  uint32_t win_cells[49] = {};  // 2 x 2 cells summed into each sub-window, then the sink
  uint32_t whole_frame_rgb[3] = {};
  uint32_t qae_rgb[3] = {};
  uint32_t n_qae_2x2 = 0;
  uint32_t qual_rgb[3] = {};
  uint32_t n_qual_2x2 = 0;
  uint32_t r_histogram[256] = {};
  uint32_t g_histogram[256] = {};
  uint32_t b_histogram[256] = {};
};

struct Plane {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;

  Plane() = default;
  Plane(int w, int h, uint8_t fill = 0);
  uint8_t at(int y, int x) const;
  uint8_t& at(int y, int x);
};

// What every family's frame shares: the source corrected, the statistics gathered
// and the full-size colour of every pixel.
struct BayerFrame {
  uint8_t result = 0;  // 1 demosaiced, 0 at the qualities of the substitute frame
  std::vector<uint8_t> corrected;  // the source buffer afterwards
  BayerStats stats;
  bool scale_recorded = false;  // false for the substitute frame
  uint32_t stats_scale = 0;
  int32_t marker_pos = 0;  // the path's marker position after the frame

  // R, G and B of every pixel in source orientation (qualities 0-3; empty above).
  Plane r, g, b;
};

struct BayerOutput : BayerFrame {
  int out_width = 0;
  int out_height = 0;
  int out_pixels_div4 = 0;  // size of each chroma plane
  int chroma_bytes = 0;     // bytes of each chroma plane the converter writes
  std::vector<uint8_t> y;   // out_width x out_height
  std::vector<uint8_t> u;   // out_pixels_div4
  std::vector<uint8_t> v;   // out_pixels_div4
  // 1 for each byte of a plane that the converter writes, 0 for the bytes it leaves
  // as they were (the chroma tails of an odd Ho, the substitute frame's other modes).
  std::vector<uint8_t> y_written, u_written, v_written;

  // Full-size intermediates in source orientation (qualities 0-3): the luma
  // before and after edge enhancement and the full-size chroma bytes (H/2 rows
  // of W/2).
  Plane luma, luma_final, u_full, v_full;
};

// An RGB24 (3 bytes a pixel: B, G, R) or RGB32 (4: B, G, R, 0) frame.
struct RgbOutput : BayerFrame {
  int bpp = 3;
  int out_width = 0;
  int out_height = 0;
  std::vector<uint8_t> bytes;    // bpp x out_width x out_height
  std::vector<uint8_t> written;  // 1 for each byte the converter writes
  // Full-size, source orientation (qualities 0-3): the output colour of every pixel, and
  // quality 0's luma before and after enhancement and its chroma.
  Plane out_r, out_g, out_b;
  Plane luma, luma_final, cb, cr;  // cb, cr hold the signed bytes
};

// True when the model (and the path) can convert this size and mode:
// width a multiple of 8 in 64..1280, height even in 12..1024, decimation
// -1..2, marker 0..29; the 16-pixel path needs a width that is a multiple
// of 16 and at least 128 (its statistics grid), the dispatcher sends other
// widths to the 8-pixel path.
bool accepts(const BayerControls& c);

// Steps 1, 2 and 7 of one frame: corrects the source, gathers the statistics and
// records their scale, and demosaics at the quality. Above quality 3 it only
// records that the frame is a substitute (result 0, source and scale untouched)
// and leaves the marker to the family. Returns false, touching nothing, when
// !accepts(c).
bool demosaic(const BayerControls& c, const uint8_t* raw, BayerFrame* f);

// Converts one frame to I420: demosaic, then steps 3 to 6. Returns false,
// touching nothing, when !accepts(c).
bool bayer_to_i420(const BayerControls& c, const uint8_t* raw, BayerOutput* out);

// A packed 4:2:2 frame: W x H bytes a row of 2 x out_width, out_height rows.
struct PackedOutput : BayerFrame {
  int out_width = 0;
  int out_height = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> written;  // 1 for each byte the converter writes
  // Full-size intermediates in source orientation (qualities 0-3): the luma
  // before and after edge enhancement, the chroma bytes of every row (W/2 x H).
  Plane luma, luma_final, u_full, v_full;
};

// Converts one frame to YUYV (uyvy false) or UYVY: demosaic, then steps 3p,
// 5p and 6p. Returns false, touching nothing, when !accepts(c).
bool bayer_to_packed(const BayerControls& c, const uint8_t* raw, bool uyvy, PackedOutput* out);

// Converts one frame to RGB24 (bpp 3) or RGB32 (bpp 4). Returns false, touching
// nothing, when !accepts(c) or bpp is neither.
//
// The colour c(x, y) of each pixel (all sums as in the arithmetic above):
//   qualities 1, 2: col(row, R, G, B) = sat8(wrap16(M[row] . (R, G, B) + round) >> 6)
//     for the rows R', G', B' of rgb_matrix, from the demosaiced R, G, B;
//   quality 3: per 2x2 cell (B, Gb / Gr, R) with Ga = avg(Gb, Gr): R' = col(0, R, Ga, B)
//     and B' = col(2, R, Ga, B) at all four pixels, G' = col(1, R, g, B) with g the
//     pixel's own green (Ga at the B and R sites);
//   quality 0: Y = sat8(wrap16(Yrow . (R, G, B) + ycc_y_offset) >> 6), Cb, Cr =
//     sats8(wrap16(row . (R, G, B) + 32) >> 6) at every pixel; Y' the edge enhancement
//     of Y (step 4); then rgb_from_ycc.
// Placement: the frame runs bottom-up (v_mirror: top-down), rows of bpp x Wo bytes.
//   modes 0, 1, 2: picture P = for_mode(c, mode); memory row m holds P row (v_mirror ?
//     m : Ho - 1 - m).
//   mode -1: the memory-ordered rows (c upside down, or c itself with v_mirror) widened
//     by widen_1_2, so that the last row in memory repeats the one before it.
//   h_mirror reverses every row.
// Qualities above 3: grey pixels (s, s, s) of the raw samples, bottom-up and unmirrored,
// at mode 0, and for RGB32 also at mode 1 (the even samples of the even rows); nothing
// at the other modes.
bool bayer_to_rgb(const BayerControls& c, int bpp, const uint8_t* raw, RgbOutput* out);

// The statistics scale recorded at qualities 0-3, chosen so that the sampled
// cells stand for the whole frame:
//   s = floor(64 x W x H / C), C = (path / 2) x rows x cols, the number of
//   2x2 cells sampled (steps of the table above: rows = odd line pairs,
//   cols = odd blocks of the gathering ranges):
//     quality 0: rows (P-2)/2, cols (n-3)/2
//     quality 1: rows (P-2)/2, cols (n-2)/2
//     quality 2: rows (P-1)/2, cols (n-1)/2
//     quality 3: rows P/2,     cols n/2    (1024 when P and n are even)
//   (integer divisions). 0 for a size or quality the path does not take.
uint32_t stats_scale(int path, uint32_t quality, int width, int height);

// Number of 2x2 cells that one frame samples (C above).
uint32_t sampled_cells(int path, uint32_t quality, int width, int height);

// The means that the dispatcher makes of one frame's raw sums (f.stats), which the
// statistics accessors return. All 8.8, N = W x H, and for a sum S over n cells
//   R, B = floor((256 S + n / 2) / n), G = floor((256 S + n) / (2 n)), 0 when n = 0.
//   whole frame: the walk's sums alone, T = sum over the 49 regions of
//     min(2^32 - 1, floor(S x stats_scale / 256)) (quality 3: whole_frame_rgb), then
//     R, B = floor((256 T + N / 8) / (N / 4)), G = floor((256 T + N / 4) / (N / 2)).
//   sub-windows (qualities 0 to 2, mean collection on): a window the walk left without
//     a cell first takes the corrected cells in the walk's pattern inside it: the line
//     pairs of the parity the walk samples (that of p + dp for odd p: odd at qualities 0
//     and 1, even at 2), or its only line pair when it has one of the other parity; in
//     each the cells at columns 4k + 2. Window (row r, column c) covers the line pairs
//     r x cell_pairs .. + cell_pairs - 1 and the columns c x cell_blocks x path ..
//     + cell_blocks x path - 1. Then each region's mean over its own cells.
//   all sub-windows: floor(sum of the 48 means x 341 / 2^14).
//   qAE, qual: the means of their sums over their cells; the counts become
//     min(2^32 - 1, floor(n x stats_scale / 256)).
struct BayerMeans {
  uint32_t win_rgb[48][3] = {};
  uint32_t win_cells[49] = {};
  uint32_t outside_rgb[3] = {};
  uint32_t all_windows_rgb[3] = {};
  uint32_t whole_frame_rgb[3] = {};
  uint32_t qae_rgb[3] = {};
  uint32_t n_qae_2x2 = 0;
  uint32_t qual_rgb[3] = {};
  uint32_t n_qual_2x2 = 0;
};
BayerMeans frame_means(const BayerControls& c, const BayerFrame& f);

// ---- Stages, exposed so that each rule can be pinned on its own. ----

// Correction of one raw sample at row y, column x (its colour by position).
uint8_t correct_sample(const BayerControls& c, int y, int x, uint8_t raw);

// Direction-adaptive green plane (qualities 0 and 1).
Plane green_plane(const Plane& s);

// R and B of every pixel from the colour differences (qualities 0 and 1).
void colour_differences(const Plane& s, const Plane& g, Plane* r, Plane* b);

// Bilinear demosaic (quality 2).
void bilinear_rgb(const Plane& s, Plane* r, Plane* g, Plane* b);

// Cell colours (quality 3).
void cell_rgb(const Plane& s, Plane* r, Plane* g, Plane* b);

// Luma byte (16..235) and chroma bytes (16..240) of one colour.
uint8_t luma(const BayerControls& c, int r, int g, int b);
uint8_t chroma_u(const BayerControls& c, int r, int g, int b);
uint8_t chroma_v(const BayerControls& c, int r, int g, int b);

// Edge enhancement of a luma plane; factor is the lane (factor >> 2).
Plane edge_enhance(const Plane& y, int16_t threshold, int16_t factor);

// One channel of the RGB matrix (row 0 R', 1 G', 2 B').
uint8_t rgb_col(const BayerControls& c, int row, int r, int g, int b);

// Full-range YCbCr of one colour (quality 0 of RGB output); cb and cr -128..127.
void rgb_to_ycc(const BayerControls& c, int r, int g, int b, int* y, int* cb, int* cr);

// The fixed way back from Y' (0..255), Cb, Cr (-128..127), in 1/128 with each sum
// saturated to 16 bits in the order
//   R = S(S(S(128 Y + 0 Cb) + 175 Cr) + 32) >> 7
//   G = S(S(S(-89 Cr + 128 Y) - 43 Cb) + 32) >> 7
//   B = S(S(S(128 Y + 222 Cb) + 0 Cr) + 32) >> 7
// and each clamped to 0..255.
void rgb_from_ycc(int y, int cb, int cr, int* r, int* g, int* b);

// ---- Placement, for every family's output of a per-pixel plane. ----

// The 1:2 widening of a plane (twice as wide and twice as high).
Plane widen_1_2(const Plane& a);

// A full-size per-pixel plane at a decimation mode: itself at 0, widened 1:2
// at -1, the even pixels of the even rows at 1, every fourth of every fourth at 2.
Plane for_mode(const Plane& full, int mode);

// The rows of a plane in reverse order.
Plane upside_down(const Plane& a);

// A plane with its rows reversed (h) and its row order reversed (v).
Plane mirrored(const Plane& a, bool h, bool v);

}  // namespace oracle
