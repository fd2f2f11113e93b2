// Bayer to I420 on the 16-pixel path.
#include <cstdint>

#include "sse2/kernels.h"
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

using bayer_i420_sse2 = bayer::i420_family;

// Including sse2/kernels.h matters here: its extern declaration gives this const array external
// linkage, which a namespace-scope const otherwise lacks.
const bayer::border_kernel<Sse2, bayer_i420_sse2> blrtoi420_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtoi420_sse2, Sse2, bayer_i420_sse2);

uint8_t blrtoi420_sse2(ppl_context* ctx, uint8_t* src, uint8_t* y, uint8_t* u) {
  // Only the y and u pointers go to the driver; no separate V pointer is passed.
  return bayer::bayer_frame_driver<Sse2, bayer_i420_sse2>(ctx, src, {y, u},
                                                          blrtoi420_sse2_kernels);
}

// Adds no I420-specific condition to the shared base check.
bool blrtoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}

}  // namespace orvelin
