// The named frame drivers of both paths and the 16-pixel path's eligibility tests.
// Each family defines its own in src/p3/<family>.cpp and src/sse2/<family>.cpp.
#pragma once
#include "core/core.h"

namespace orvelin {

// Declares, for each format pair, an 8-pixel driver, a 16-pixel driver and the eligibility test of
// the latter, which the driver table then refers to by name. One macro per signature writes a
// declaration, and PPL_BOTH applies it to both paths. A small template at the end serves families
// that have no driver of their own.
#define PPL_BAYER_I420_DRIVER(name) uint8_t name(ppl_context*, uint8_t*, uint8_t*, uint8_t*);
// The Bayer source is not const, unlike the others, because these drivers correct it in place.
#define PPL_BAYER_PACKED_DRIVER(name) uint8_t name(ppl_context*, uint8_t*, uint8_t*);
#define PPL_I420_DRIVER(name) uint8_t name(ppl_context*, const uint8_t*, uint8_t*, uint8_t*);
#define PPL_PACKED_DRIVER(name) uint8_t name(ppl_context*, const uint8_t*, uint8_t*);
#define PPL_INTL_DRIVER(name) \
  uint8_t name(ppl_context*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*);
#define PPL_INTL_I420_DRIVER(name)                                                   \
  uint8_t name(ppl_context*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, \
               uint8_t*);
// The signature has to match sse2_eligible_fn, or the function cannot be stored in a driver_pair.
#define PPL_ELIGIBLE(name) bool name##_eligible(const ppl_context*, const frame_ptrs&);

// KIND is itself a macro name: PPL_BOTH(PPL_I420_DRIVER, yuyvtoi420) declares yuyvtoi420_p3,
// yuyvtoi420_sse2 and yuyvtoi420_sse2_eligible.
#define PPL_BOTH(KIND, base) KIND(base##_p3) KIND(base##_sse2) PPL_ELIGIBLE(base##_sse2)

// Each kind must agree with the type of the same-named member of driver_table, otherwise the
// table's initialiser fails to compile.
PPL_BOTH(PPL_BAYER_I420_DRIVER, blrtoi420)
PPL_BOTH(PPL_BAYER_PACKED_DRIVER, blrtoyuyv)
PPL_BOTH(PPL_BAYER_PACKED_DRIVER, blrtouyvy)
PPL_BOTH(PPL_BAYER_PACKED_DRIVER, blrtorgb24)
PPL_BOTH(PPL_BAYER_PACKED_DRIVER, blrtorgb32)
PPL_BOTH(PPL_I420_DRIVER, yuyvtoi420)
PPL_BOTH(PPL_I420_DRIVER, uyvytoi420)
PPL_BOTH(PPL_I420_DRIVER, yuyvyyyytoi420)
PPL_BOTH(PPL_I420_DRIVER, uyvyyyyytoi420)
PPL_BOTH(PPL_PACKED_DRIVER, yuyvtorgb24)
PPL_BOTH(PPL_PACKED_DRIVER, uyvytorgb24)
PPL_BOTH(PPL_PACKED_DRIVER, rgb24torgb32)
PPL_BOTH(PPL_INTL_DRIVER, intlyuyvtoyuyv)
PPL_BOTH(PPL_INTL_DRIVER, intlyuyvtoyuyv_no_motion)
PPL_BOTH(PPL_INTL_DRIVER, intluyvytouyvy)
PPL_BOTH(PPL_INTL_DRIVER, intluyvytouyvy_no_motion)
PPL_BOTH(PPL_INTL_DRIVER, intluyvytoyuyv)
PPL_BOTH(PPL_INTL_DRIVER, intluyvytoyuyv_no_motion)
PPL_BOTH(PPL_INTL_DRIVER, intlyuyvtorgb24)
PPL_BOTH(PPL_INTL_DRIVER, intlyuyvtorgb24_no_motion)
PPL_BOTH(PPL_INTL_DRIVER, intluyvytorgb24)
PPL_BOTH(PPL_INTL_DRIVER, intluyvytorgb24_no_motion)
PPL_BOTH(PPL_INTL_I420_DRIVER, intlyuyvtoi420)
PPL_BOTH(PPL_INTL_I420_DRIVER, intlyuyvtoi420_no_motion)
PPL_BOTH(PPL_INTL_I420_DRIVER, intluyvytoi420)
PPL_BOTH(PPL_INTL_I420_DRIVER, intluyvytoi420_no_motion)

#undef PPL_BOTH
#undef PPL_ELIGIBLE
#undef PPL_INTL_I420_DRIVER
#undef PPL_INTL_DRIVER
#undef PPL_PACKED_DRIVER
#undef PPL_I420_DRIVER
#undef PPL_BAYER_PACKED_DRIVER
#undef PPL_BAYER_I420_DRIVER

// A driver whose family is not built yet: it counts the frame, writes nothing and
// reports that nothing was converted.
template <class Path>
inline uint8_t unbuilt_driver(ppl_context* ctx) {
  // The count rises although the result is 0, so frame_count alone does not show that output was
  // written.
  ++ctx->frame_count;
  Path::end();
  return 0;
}

}  // namespace orvelin
