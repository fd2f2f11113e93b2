// Bayer to UYVY on the 8-pixel path.
#include "p3/kernels.h"
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

const bayer::border_kernel<P3, bayer_uyvy> blrtouyvy_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtouyvy_p3, P3, bayer_uyvy);

uint8_t blrtouyvy_p3(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<P3, bayer_uyvy>(ctx, src, {dst}, blrtouyvy_p3_kernels);
}

}  // namespace orvelin
