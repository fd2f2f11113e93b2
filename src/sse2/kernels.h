// The border kernels of the Bayer families on the 16-pixel path, by name.
#pragma once
#include "bayer/i420.h"
#include "bayer/packed.h"
#include "bayer/rgb.h"
#include "sse2/path.h"

namespace orvelin {

using bayer_yuyv = bayer::packed_family<bayer::packed_order::yuyv>;
using bayer_uyvy = bayer::packed_family<bayer::packed_order::uyvy>;
using bayer_rgb24 = bayer::rgb_family<3>;
using bayer_rgb32 = bayer::rgb_family<4>;

// The extern keeps one shared table: a const array at namespace scope would otherwise be local to
// each file that includes this header.
extern const bayer::border_kernel<Sse2, bayer::i420_family>
    blrtoi420_sse2_kernels[bayer::kernel_count];
// The two packed 4:2:2 tables differ only in the packed_order argument of their family.
extern const bayer::border_kernel<Sse2, bayer_yuyv> blrtoyuyv_sse2_kernels[bayer::kernel_count];
extern const bayer::border_kernel<Sse2, bayer_uyvy> blrtouyvy_sse2_kernels[bayer::kernel_count];

// The family argument is 3 here and 4 for rgb32, in step with 24 and 32 bits.
extern const bayer::border_kernel<Sse2, bayer_rgb24> blrtorgb24_sse2_kernels[bayer::kernel_count];
extern const bayer::border_kernel<Sse2, bayer_rgb32> blrtorgb32_sse2_kernels[bayer::kernel_count];

}  // namespace orvelin
