// The correction tables of each context, kept between frames.
#include "bayer/correction.h"

#include <cstring>

namespace orvelin::bayer {
namespace {

struct cached_tables {
  alignas(64) pair_tables pairs;
  alignas(64) sample_tables samples;
  correction_key key;
  bool built, pairs_built;
};
// One per slot of the pool, and one for a context that lives elsewhere.
cached_tables cache[pool_slots + 1];

bool same_key(const correction_key& a, const correction_key& b) {
  return std::memcmp(a.gain, b.gain, sizeof a.gain) == 0 &&
         std::memcmp(a.delta, b.delta, sizeof a.delta) == 0 &&
         std::memcmp(a.gamma, b.gamma, sizeof a.gamma) == 0;
}

uint32_t corrected(const correction_key& k, int r, int c, uint32_t s) {
  const int32_t v = static_cast<int32_t>(((s * k.gain[r][c]) & 0xffffu) >> 5) + k.delta[r][c];
  return k.gamma[v < 0 ? 0 : v > 255 ? 255 : v];
}

void build_samples(sample_tables& t, const correction_key& k) {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      for (uint32_t s = 0; s < 256; ++s) {
        const uint32_t out = corrected(k, r, c, s);
        t[r][c][s] = out << (8 * c);
        t[r][c + 2][s] = out << (8 * c + 16);
      }
}

// Four entries to a store: the even sample's bytes at every entry of a word, the odd
// sample's byte in all four places.
void build_pairs(pair_tables& t, const sample_tables& s) {
  for (int r = 0; r < 2; ++r) {
    uint64_t even[64];
    for (int a = 0; a < 64; ++a) {
      even[a] = 0;
      for (int j = 0; j < 4; ++j) even[a] |= uint64_t{s[r][0][4 * a + j]} << (16 * j);
    }
    uint16_t* row = t[r];
    for (int b = 0; b < 256; ++b, row += 256) {
      const uint64_t odd = uint64_t{s[r][1][b]} * 0x0001000100010001ull;
      for (int a = 0; a < 64; ++a) {
        const uint64_t w = even[a] | odd;
        std::memcpy(row + 4 * a, &w, 8);
      }
    }
  }
}

}  // namespace

correction_tables correction_for(const ppl_context* ctx, const correction_key& key) {
  const ppl_context* const pool = ppl_context_pool;
  const bool in_pool = ctx >= pool && ctx < pool + pool_slots;
  cached_tables& c = cache[in_pool ? ctx - pool : pool_slots];
  if (!c.built || !same_key(c.key, key)) {
    build_samples(c.samples, key);
    c.key = key;
    c.built = true;
    c.pairs_built = false;
  } else if (!c.pairs_built) {
    build_pairs(c.pairs, c.samples);
    c.pairs_built = true;
  }
  return {&c.samples, c.pairs_built ? &c.pairs : nullptr};
}

}  // namespace orvelin::bayer
