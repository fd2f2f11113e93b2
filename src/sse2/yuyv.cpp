// Bayer to YUYV on the 16-pixel path.
#include <cstdint>

#include "sse2/kernels.h"
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

const bayer::border_kernel<Sse2, bayer_yuyv> blrtoyuyv_sse2_kernels[bayer::kernel_count] =
    PPL_BAYER_KERNEL_TABLE(blrtoyuyv_sse2, Sse2, bayer_yuyv);

uint8_t blrtoyuyv_sse2(ppl_context* ctx, uint8_t* src, uint8_t* dst) {
  return bayer::bayer_frame_driver<Sse2, bayer_yuyv>(ctx, src, {dst}, blrtoyuyv_sse2_kernels);
}

// Whole 16-pixel blocks: the walk then covers every column, at every quality and mode.
// The packed rows are stored block by block without alignment, so their width needs no
// more; a width 8 more than a multiple of 16 goes to the 8-pixel path.
bool blrtoyuyv_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}

}  // namespace orvelin
