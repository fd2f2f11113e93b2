// Bayer to RGB24 and RGB32 on the 8-pixel path.
#include "p3/kernels.h"
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

// Const arrays default to internal linkage; the extern declarations in p3/kernels.h are what make
// both tables visible to other sources.
const bayer::border_kernel<P3, bayer_rgb24> blrtorgb24_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb24_p3, P3, bayer_rgb24);
const bayer::border_kernel<P3, bayer_rgb32> blrtorgb32_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb32_p3, P3, bayer_rgb32);

// Pixels are packed, so the driver gets a single output pointer, and the table must belong to the
// same family as the template argument.
uint8_t blrtorgb24_p3(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<P3, bayer_rgb24>(ctx, src, {dst}, blrtorgb24_p3_kernels);
}
uint8_t blrtorgb32_p3(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<P3, bayer_rgb32>(ctx, src, {dst}, blrtorgb32_p3_kernels);
}

}  // namespace orvelin
