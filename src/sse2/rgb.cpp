// Bayer to RGB24 and RGB32 on the 16-pixel path.
#include "sse2/kernels.h"
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

using bayer_rgb24_sse2 = bayer::rgb_family<3>;
using bayer_rgb32_sse2 = bayer::rgb_family<4>;

const bayer::border_kernel<Sse2, bayer_rgb24_sse2> blrtorgb24_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb24_sse2, Sse2, bayer_rgb24_sse2);
const bayer::border_kernel<Sse2, bayer_rgb32_sse2> blrtorgb32_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb32_sse2, Sse2, bayer_rgb32_sse2);

uint8_t blrtorgb24_sse2(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<Sse2, bayer_rgb24_sse2>(ctx, src, {dst},
                                                           blrtorgb24_sse2_kernels);
}
uint8_t blrtorgb32_sse2(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<Sse2, bayer_rgb32_sse2>(ctx, src, {dst},
                                                           blrtorgb32_sse2_kernels);
}

// Whole 16-pixel blocks. Every group the path stores is stored exactly, unaligned, so
// any row width serves, at every quality and mode; other frames go to the 8-pixel path.
bool blrtorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p) && ctx->in_width % 16 == 0;
}
bool blrtorgb32_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return blrtorgb24_sse2_eligible(ctx, p);
}

}  // namespace orvelin
