// The raw-sample correction tables of the Bayer engine: a sample s of row parity r and
// column parity c becomes gamma[sat8(((s x gain) mod 2^16 >> 5) + delta)], the offset
// added without a wrap. It depends on nothing else, so a sample costs a table lookup.
#pragma once
#include <cstdint>

#include "core/core.h"

namespace orvelin::bayer {

// Two forms of the same tables, by row parity. Sample tables: by place j in a group of
// four samples from an even column, the corrected byte already at its place (shifted by
// 8 j), so that a group is the or of four lookups; cheap to build. Pair tables: the
// corrected bytes of a pair of samples from an even column (the even sample in the low
// byte of the index and of the entry), one lookup a pair; 256 KB to fill.
using sample_tables = uint32_t[2][4][256];
using pair_tables = uint16_t[2][65536];

// The tables of a frame: the pair tables where they are built for its lanes, else the
// sample tables.
struct correction_tables {
  const sample_tables* samples;
  const pair_tables* pairs;  // null until built
};

// The lanes the tables are built from: gains and offsets of the even row (B, G) and of
// the odd row (G, R), and the gamma table.
struct correction_key {
  uint16_t gain[2][2];
  int16_t delta[2][2];
  uint8_t gamma[256];
};
template <class Params>
correction_key correction_key_of(const ppl_context* ctx, const Params& par) {
  correction_key k;
  for (int c = 0; c < 2; ++c) {
    k.gain[0][c] = par.gain_vec_even[c], k.gain[1][c] = par.gain_vec_odd[c];
    k.delta[0][c] = par.delta_vec_even[c], k.delta[1][c] = par.delta_vec_odd[c];
  }
  for (int i = 0; i < 256; ++i) k.gamma[i] = ctx->rgb_gamma_table[i];
  return k;
}

// The tables of a context for these lanes, kept from frame to frame: the sample tables
// are rebuilt when the lanes change, the pair tables once the same lanes serve a second
// frame (a control loop that changes the gains every frame never pays for them). The
// context must not be converting on another thread.
correction_tables correction_for(const ppl_context* ctx, const correction_key& key);

}  // namespace orvelin::bayer
