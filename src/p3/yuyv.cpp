// Bayer to YUYV on the 8-pixel path.
#include "p3/kernels.h"
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

const bayer::border_kernel<P3, bayer_yuyv> blrtoyuyv_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtoyuyv_p3, P3, bayer_yuyv);

uint8_t blrtoyuyv_p3(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<P3, bayer_yuyv>(ctx, src, {dst}, blrtoyuyv_p3_kernels);
}

}  // namespace orvelin
