// The raw-sample correction tables of the Bayer engine: a sample s of row parity r and
// column parity c becomes gamma[sat8(((s x gain) mod 2^16 >> 5) + delta)], the offset
// added without a wrap. It depends on nothing else, so each sample costs one lookup.
#pragma once
#include <cstdint>

#include "core/core.h"

namespace orvelin::bayer {

// By row parity and place j in a group of four samples from an even column, the corrected
// byte already at its place (shifted by 8 j), so that a group is the or of four lookups.
using correction_table = uint32_t[2][4][256];

// The lanes a table is built from: gains and offsets of the even row (B, G) and of the
// odd row (G, R), and the gamma table.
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

// The tables of a context for these lanes: kept from frame to frame and rebuilt only when
// the lanes differ from those they were built from. The context must not be converting
// on another thread.
const correction_table& correction_for(const ppl_context* ctx, const correction_key& key);

}  // namespace orvelin::bayer
