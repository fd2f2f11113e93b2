// YUV-input and interlaced converters, 16-pixel path. It takes every frame of the family
// whose buffers start 16-byte aligned (the dispatcher's test): plane and row starts off the
// boundary are stored unaligned, and a row that its steps do not close ends in a tail store.
#include "core/drivers.h"
#include "sse2/path.h"
#include "yuv/frames.h"

namespace orvelin {

PPL_YUV_DRIVERS(Sse2, sse2)

#define PPL_YUV_ELIGIBLE(name, kind)                                    \
  bool name##_sse2_eligible(const ppl_context* c, const frame_ptrs&) { \
    return yuv::fits(c, yuv::out_kind::kind);                      \
  }
PPL_YUV_ELIGIBLE(yuyvtoi420, i420)
PPL_YUV_ELIGIBLE(uyvytoi420, i420)
PPL_YUV_ELIGIBLE(yuyvyyyytoi420, i420)
PPL_YUV_ELIGIBLE(uyvyyyyytoi420, i420)
PPL_YUV_ELIGIBLE(yuyvtorgb24, rgb24)
PPL_YUV_ELIGIBLE(uyvytorgb24, rgb24)
PPL_YUV_ELIGIBLE(rgb24torgb32, packed)
PPL_YUV_ELIGIBLE(intlyuyvtoyuyv, packed)
PPL_YUV_ELIGIBLE(intlyuyvtoyuyv_no_motion, packed)
PPL_YUV_ELIGIBLE(intluyvytouyvy, packed)
PPL_YUV_ELIGIBLE(intluyvytouyvy_no_motion, packed)
PPL_YUV_ELIGIBLE(intluyvytoyuyv, packed)
PPL_YUV_ELIGIBLE(intluyvytoyuyv_no_motion, packed)
PPL_YUV_ELIGIBLE(intlyuyvtorgb24, rgb24)
PPL_YUV_ELIGIBLE(intlyuyvtorgb24_no_motion, rgb24)
PPL_YUV_ELIGIBLE(intluyvytorgb24, rgb24)
PPL_YUV_ELIGIBLE(intluyvytorgb24_no_motion, rgb24)
PPL_YUV_ELIGIBLE(intlyuyvtoi420, i420)
PPL_YUV_ELIGIBLE(intlyuyvtoi420_no_motion, i420)
PPL_YUV_ELIGIBLE(intluyvytoi420, i420)
PPL_YUV_ELIGIBLE(intluyvytoi420_no_motion, i420)
#undef PPL_YUV_ELIGIBLE

}  // namespace orvelin
