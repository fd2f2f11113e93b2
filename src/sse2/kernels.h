// The border kernels of the Bayer families on the 16-pixel path, by name.
#pragma once
#include "bayer/i420.h"
#include "bayer/rgb.h"
#include "sse2/path.h"

namespace orvelin {

extern const bayer::border_kernel<Sse2, bayer::i420_family>
    blrtoi420_sse2_kernels[bayer::kernel_count];

extern const bayer::border_kernel<Sse2, bayer::rgb_family<3>>
    blrtorgb24_sse2_kernels[bayer::kernel_count];
extern const bayer::border_kernel<Sse2, bayer::rgb_family<4>>
    blrtorgb32_sse2_kernels[bayer::kernel_count];

}  // namespace orvelin
