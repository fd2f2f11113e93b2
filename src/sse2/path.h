// The 16-pixel path: 128-bit SSE2 vectors, blocks of 16 source pixels, params_sse2 and
// the 16-byte constant set.
#pragma once
#include "core/core.h"
#include "simd/simd.h"

namespace orvelin {

struct Sse2 {
  using V = simd::v128;
  using params = ppl_params_sse2;
  static constexpr int block = 16;
  static params& block_of(ppl_context* c) { return c->params_sse2; }
  static const params& block_of(const ppl_context* c) { return c->params_sse2; }
  static const sse2_constant_set& constants() { return sse2_constants; }
  static void end() {}
};

}  // namespace orvelin
