// Bayer to I420 on the 8-pixel path.
#include "p3/kernels.h"
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

using bayer_i420_p3 = bayer::i420_family;

// The extern declaration in p3/kernels.h gives this const array external linkage; without it the
// array would be local to this source.
const bayer::border_kernel<P3, bayer_i420_p3> blrtoi420_p3_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtoi420_p3, P3, bayer_i420_p3);

// The driver receives two output pointers, y and u.
uint8_t blrtoi420_p3(ppl_context* ctx, uint8_t* src, uint8_t* y, uint8_t* u) {
  return bayer::bayer_frame_driver<P3, bayer_i420_p3>(ctx, src, {y, u}, blrtoi420_p3_kernels);
}

}  // namespace orvelin
