// The row plan of the Bayer engine's output, the same for every family: for a decimation
// mode and the mirrors, which output row each source row goes to, the rows 1:2 adds
// between rows and the repeated last row.
//
// A plane is rows of `stride` bytes. Its picture runs top-down in memory, or bottom-up
// (`up`: a family's natural direction, RGB, flipped by v_mirror). Source row i of a plane
// (a frame row, or for I420's chroma planes a line pair) goes, by mode:
//  0   to row i;
//  1   to row i >> 1 when i is even (or odd, by the family's phase), else nowhere;
//  2   to row i >> 2 when i mod 4 is the phase, else nowhere;
//  -1  widened to row 2i, with row 2i - 1 the mean of rows 2i - 2 and 2i, and the last
//      row in memory a copy of the one before it. Bottom-up, the picture is the same
//      rule applied to the upside-down rows, so that the copy is again the last one.
// Rows past the picture (the black lines that the geometry adds) are never formed.
#pragma once
#include <cstdint>

namespace orvelin::bayer {

struct plane {
  uint8_t* base;
  int stride;
  int rows;  // rows in memory
  bool up;
  uint8_t* row(int r) const { return base + (up ? rows - 1 - r : r) * stride; }
};

// Mode 0 to 2: the row source row i goes to, or null; `limit` rows of the picture.
inline uint8_t* kept_row(const plane& pl, int mode, int i, int phase, int limit) {
  if (mode == 0) return pl.row(i);
  const int mask = (1 << mode) - 1;
  return (i & mask) == phase && (i >> mode) < limit ? pl.row(i >> mode) : nullptr;
}

// 1:2: the widened row of source row i, the row before it (the mean of prev and out;
// none for the first row) and the repeated row (for the last row, bottom-up the first).
struct widened_row {
  uint8_t *out, *btw, *prev, *copy;
};
inline widened_row widened(const plane& pl, int i, int last) {
  const int o = pl.up ? 1 : 0;
  widened_row w;
  w.out = pl.row(2 * i + o);
  w.btw = i > 0 ? pl.row(2 * i - 1 + o) : nullptr;
  w.prev = i > 0 ? pl.row(2 * i - 2 + o) : nullptr;
  w.copy = (pl.up ? i == 0 : i == last) ? pl.row(pl.up ? 0 : 2 * i + 1) : nullptr;
  return w;
}

}  // namespace orvelin::bayer
