// YUV-input and interlaced converters, 16-pixel path, and the frames it takes: every row it
// touches 16-byte aligned (the dispatcher has checked the frame pointers, the base test the
// chroma planes; whole steps keep every row start aligned) and output rows of whole steps
// (32 pixels for I420, 16 otherwise). Other frames, width 720 to I420 among them, take the
// 8-pixel path.
#include "core/drivers.h"
#include "sse2/path.h"
#include "yuv/frames.h"

namespace orvelin {

PPL_YUV_DRIVERS(Sse2, sse2)

namespace {
bool fits_sse2(const ppl_context* c, const frame_ptrs& p, yuv::out_kind o) {
  return sse2_base_eligible(c, p) && yuv::fits<Sse2>(c, o);
}
}  // namespace

#define PPL_YUV_ELIGIBLE(name, kind)                                    \
  bool name##_sse2_eligible(const ppl_context* c, const frame_ptrs& p) { \
    return fits_sse2(c, p, yuv::out_kind::kind);                        \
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
