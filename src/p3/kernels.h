// The border kernels of the Bayer families on the 8-pixel path, by name.
#pragma once
#include "bayer/i420.h"
#include "bayer/rgb.h"
#include "p3/path.h"

namespace orvelin {

extern const bayer::border_kernel<P3, bayer::i420_family> blrtoi420_p3_kernels[bayer::kernel_count];

extern const bayer::border_kernel<P3, bayer::rgb_family<3>>
    blrtorgb24_p3_kernels[bayer::kernel_count];
extern const bayer::border_kernel<P3, bayer::rgb_family<4>>
    blrtorgb32_p3_kernels[bayer::kernel_count];

}  // namespace orvelin
