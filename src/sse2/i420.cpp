// Bayer to I420 on the 16-pixel path.
#include <cstdint>

#include "sse2/kernels.h"
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

using bayer_i420_sse2 = bayer::i420_family;

const bayer::border_kernel<Sse2, bayer_i420_sse2> blrtoi420_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtoi420_sse2, Sse2, bayer_i420_sse2);

uint8_t blrtoi420_sse2(ppl_context* ctx, uint8_t* src, uint8_t* y, uint8_t* u) {
  return bayer::bayer_frame_driver<Sse2, bayer_i420_sse2>(ctx, src, {y, u},
                                                          blrtoi420_sse2_kernels);
}

// Whole 16-pixel blocks, and every row the path stores 16-byte aligned: with the
// planes aligned (the base test) that is the input width and both output row widths.
// Then every store group is complete, at every quality and mode; other frames go to
// the 8-pixel path.
bool blrtoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  if (!sse2_base_eligible(ctx, p)) return false;
  return ctx->in_width % 16 == 0 && ctx->out_width % 16 == 0 && (ctx->out_width / 2) % 16 == 0;
}

}  // namespace orvelin
