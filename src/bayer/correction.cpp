// The correction tables of each context, kept between frames.
#include "bayer/correction.h"

#include <cstring>

namespace orvelin::bayer {
namespace {

struct cached_tables {
  alignas(64) correction_table t;
  correction_key key;
  bool built;
};
// One per slot of the pool, and one for a context that lives elsewhere.
cached_tables cache[pool_slots + 1];

bool same_key(const correction_key& a, const correction_key& b) {
  return std::memcmp(a.gain, b.gain, sizeof a.gain) == 0 &&
         std::memcmp(a.delta, b.delta, sizeof a.delta) == 0 &&
         std::memcmp(a.gamma, b.gamma, sizeof a.gamma) == 0;
}

void build(correction_table& t, const correction_key& k) {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      for (uint32_t s = 0; s < 256; ++s) {
        const int32_t v = static_cast<int32_t>(((s * k.gain[r][c]) & 0xffffu) >> 5) + k.delta[r][c];
        const uint32_t out = k.gamma[v < 0 ? 0 : v > 255 ? 255 : v];
        t[r][c][s] = out << (8 * c);
        t[r][c + 2][s] = out << (8 * c + 16);
      }
}

}  // namespace

const correction_table& correction_for(const ppl_context* ctx, const correction_key& key) {
  const ppl_context* const pool = ppl_context_pool;
  const bool in_pool = ctx >= pool && ctx < pool + pool_slots;
  cached_tables& c = cache[in_pool ? ctx - pool : pool_slots];
  if (!c.built || !same_key(c.key, key)) {
    build(c.t, key);
    c.key = key;
    c.built = true;
  }
  return c.t;
}

}  // namespace orvelin::bayer
