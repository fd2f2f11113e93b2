// The 8-pixel path: 64-bit vectors with the integer SSE instructions, blocks of 8
// source pixels, params_p3 and the 8-byte constant set.
#pragma once
#include "core/core.h"
#include "simd/simd.h"

namespace orvelin {

struct P3 {
  using V = simd::v64;
  using params = ppl_params_p3;
  static constexpr int block = 8;
  static params& block_of(ppl_context* c) { return c->params_p3; }
  static const params& block_of(const ppl_context* c) { return c->params_p3; }
  static const p3_constant_set& constants() { return p3_constants; }
  static void end() { _mm_empty(); }
};

}  // namespace orvelin
