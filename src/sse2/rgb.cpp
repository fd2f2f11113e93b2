// Bayer to RGB24 and RGB32 on the 16-pixel path.
#include <cstdint>

#include "sse2/kernels.h"
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

const bayer::border_kernel<Sse2, bayer_rgb24> blrtorgb24_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb24_sse2, Sse2, bayer_rgb24);
const bayer::border_kernel<Sse2, bayer_rgb32> blrtorgb32_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb32_sse2, Sse2, bayer_rgb32);

uint8_t blrtorgb24_sse2(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<Sse2, bayer_rgb24>(ctx, src, {dst}, blrtorgb24_sse2_kernels);
}
uint8_t blrtorgb32_sse2(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<Sse2, bayer_rgb32>(ctx, src, {dst}, blrtorgb32_sse2_kernels);
}

// Whole 16-pixel blocks: the walk then covers every column, at every quality and mode.
// Every group of pixels is stored exactly and without alignment, so the row width needs
// no more; a width 8 more than a multiple of 16 goes to the 8-pixel path.
bool blrtorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
bool blrtorgb32_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return blrtorgb24_sse2_eligible(ctx, p);
}

}  // namespace orvelin
