// The border kernels of Bayer to I420 on both paths, by name.
#pragma once
#include "bayer/i420.h"
#include "p3/path.h"
#include "sse2/path.h"

namespace orvelin {

extern const bayer::border_kernel<P3, bayer::i420_family> blrtoi420_p3_kernels[bayer::kernel_count];
extern const bayer::border_kernel<Sse2, bayer::i420_family>
    blrtoi420_sse2_kernels[bayer::kernel_count];

}  // namespace orvelin
