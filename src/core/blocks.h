// Writing the lanes of a parameter-block entry; the same code builds both blocks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/core.h"

namespace orvelin {

template <class T, size_t N>
inline void fill_lanes(T (&entry)[N], T value) {
  for (size_t i = 0; i < N; ++i) entry[i] = value;
}
// Lane pattern a, b, a, b, ...
template <class T, size_t N>
inline void fill_pairs(T (&entry)[N], T a, T b) {
  for (size_t i = 0; i < N; i += 2) {
    entry[i] = a;
    entry[i + 1] = b;
  }
}

// Source pixels of one block of the path whose parameter block is B.
template <class B>
constexpr int block_pixels() {
  return static_cast<int>(sizeof(B::gain_vec_even));
}

// Defines name_p3 and name_sse2 from one template name_t<Block>.
#define PPL_DEFINE_BUILDER(name)                                                      \
  uint8_t name##_p3(ppl_context* ctx) { return name##_t<ppl_params_p3>(ctx, ctx->params_p3); } \
  uint8_t name##_sse2(ppl_context* ctx) {                                             \
    return name##_t<ppl_params_sse2>(ctx, ctx->params_sse2);                          \
  }

}  // namespace orvelin
