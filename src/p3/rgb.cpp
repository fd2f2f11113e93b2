// Bayer to RGB24 and RGB32 on the 8-pixel path.
#include "p3/kernels.h"
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

using bayer_rgb24_p3 = bayer::rgb_family<3>;
using bayer_rgb32_p3 = bayer::rgb_family<4>;

const bayer::border_kernel<P3, bayer_rgb24_p3> blrtorgb24_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb24_p3, P3, bayer_rgb24_p3);
const bayer::border_kernel<P3, bayer_rgb32_p3> blrtorgb32_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtorgb32_p3, P3, bayer_rgb32_p3);

uint8_t blrtorgb24_p3(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<P3, bayer_rgb24_p3>(ctx, src, {dst}, blrtorgb24_p3_kernels);
}
uint8_t blrtorgb32_p3(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<P3, bayer_rgb32_p3>(ctx, src, {dst}, blrtorgb32_p3_kernels);
}

}  // namespace orvelin
