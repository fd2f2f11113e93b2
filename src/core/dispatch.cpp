// Per-frame dispatch: geometry, statistics, the choice of path, the driver.
#include <cstdint>

#include "core/core.h"
#include "core/drivers.h"
#include "platform/cpuid.h"

namespace orvelin {

// Runs one frame through the driver for its format pair. Each ppl_process_ entry forwards to a
// helper shared by its kind of input and output, which refuses nulls, brings the context to the
// given size, chooses the 8-pixel or 16-pixel driver from the table and calls it. The Bayer
// helpers also clear the statistics before the driver and postprocess them after it. The size step
// must come first, because the chroma offset and the choice of path both read the context it
// updates.
#define PPL_PAIR(base) {base##_p3, base##_sse2, base##_sse2_eligible}
// The initialiser is positional, so the pairs must follow the member order of driver_table. The
// compiler does not catch a swap of two entries of the same type, such as yuyvtorgb24 and
// uyvytorgb24.
constexpr driver_table ppl_default_drivers_init = {
    PPL_PAIR(blrtoi420),
    PPL_PAIR(blrtoyuyv), PPL_PAIR(blrtouyvy), PPL_PAIR(blrtorgb24), PPL_PAIR(blrtorgb32),
    PPL_PAIR(yuyvtoi420), PPL_PAIR(uyvytoi420), PPL_PAIR(yuyvyyyytoi420), PPL_PAIR(uyvyyyyytoi420),
    PPL_PAIR(yuyvtorgb24), PPL_PAIR(uyvytorgb24), PPL_PAIR(rgb24torgb32),
    PPL_PAIR(intlyuyvtoyuyv), PPL_PAIR(intlyuyvtoyuyv_no_motion),
    PPL_PAIR(intluyvytouyvy), PPL_PAIR(intluyvytouyvy_no_motion),
    PPL_PAIR(intluyvytoyuyv), PPL_PAIR(intluyvytoyuyv_no_motion),
    PPL_PAIR(intlyuyvtorgb24), PPL_PAIR(intlyuyvtorgb24_no_motion),
    PPL_PAIR(intluyvytorgb24), PPL_PAIR(intluyvytorgb24_no_motion),
    PPL_PAIR(intlyuyvtoi420), PPL_PAIR(intlyuyvtoi420_no_motion),
    PPL_PAIR(intluyvytoi420), PPL_PAIR(intluyvytoi420_no_motion),
};
#undef PPL_PAIR
// Stays constant, so an entry replaced in ppl_drivers can be restored from it. Both tables are
// built from the same constexpr value, and neither waits for the other at start-up.
const driver_table ppl_default_drivers = ppl_default_drivers_init;
// Read anew on each call, so a replaced entry takes effect with the next frame.
driver_table ppl_drivers = ppl_default_drivers_init;

namespace {

// A null pointer passes, so an absent previous field does not by itself rule out the 16-pixel
// path.
bool aligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

}  // namespace

// Width 128 qualifies, 120 is too narrow and 136 leaves a remainder of 8. The pointers are not
// needed here, but the signature must match sse2_eligible_fn.
bool sse2_base_eligible(const ppl_context* c, const frame_ptrs&) {
  return c->in_width >= sse2_min_width && c->in_width % 16 == 0;
}

namespace {

// A failed test never refuses the frame, it only selects the 8-pixel driver. The driver's own test
// runs last, when alignment and CPU support are already established.
template <class Fn>
bool use_sse2(const ppl_context* c, const driver_pair<Fn>& d, const frame_ptrs& p) {
  // nsrc keeps the loop off the null placeholders that single-source callers put in the other two
  // slots.
  for (int i = 0; i < p.nsrc; ++i)
    if (!aligned16(p.src[i])) return false;
  if (!aligned16(p.dst)) return false;
  // p3_only in the context forces the 8-pixel path even on a processor with SSE2.
  if (!cpu_has(cpu_sse2) || c->p3_only) return false;
  return d.sse2_eligible(c, p);
}

// A size the geometry refuses is refused on every call, also when it equals the stored
// one: a context that never had an accepted size stores 0 x 0. Only an accepted size is
// ever stored, so one that passes here and equals it has its entries built.
bool bayer_size(ppl_context* c, uint32_t w, uint32_t h) {
  if (!input_size_ok(w, h)) return false;
  if (static_cast<int64_t>(w) == c->in_width && static_cast<int64_t>(h) == c->in_height) return true;
  return ppl_new_frame_size(c, w, h) != 0;
}

bool pair_size(ppl_context* c, uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  if (!input_size_ok(iw, ih)) return false;
  // Widening keeps an unsigned side positive: an output width of 4294967295 cannot match a stored
  // -1. All four sides must match, so a change of output size alone also goes through
  // ppl_new_frame_sizes.
  if (static_cast<int64_t>(iw) == c->in_width && static_cast<int64_t>(ih) == c->in_height &&
      static_cast<int64_t>(ow) == c->out_width && static_cast<int64_t>(oh) == c->out_height)
    return true;
  // The output size has not been checked up to here; this call's result decides whether the pair
  // is accepted.
  return ppl_new_frame_sizes(c, iw, ih, ow, oh) != 0;
}

uint8_t bayer_i420(ppl_context* c, uint8_t* src, uint8_t* dst, uint32_t w, uint32_t h) {
  PPL_REFUSE_NULL(c, src, dst);
  if (!bayer_size(c, w, h)) return 0;
  // Cleared only after the size is accepted, so a refused frame leaves the previous statistics in
  // place.
  clear_frame_stats(c);
  const driver_pair<bayer_i420_driver>& d = ppl_drivers.blrtoi420;
  // Luma takes one byte per output pixel, so chroma starts right after it: at dst + 307200 when
  // out_pixels is 307200. Read before bayer_size, the offset could belong to the previous size.
  uint8_t* u = dst + c->out_pixels;
  // Kept in a variable because the postprocessing must be told the same path that the driver took.
  const bool sse2 = use_sse2(c, d, frame_ptrs{{src, nullptr, nullptr}, 1, dst});
  const uint8_t r = (sse2 ? d.sse2 : d.p3)(c, src, dst, u);
  // Runs whatever the driver returned. It is given src because the driver has left the corrected
  // Bayer frame there.
  postprocess_frame_stats(c, src, sse2);
  return r;
}

uint8_t bayer_packed(const driver_pair<bayer_packed_driver>& d, ppl_context* c, uint8_t* src,
                     uint8_t* dst, uint32_t w, uint32_t h) {
  PPL_REFUSE_NULL(c, src, dst);
  if (!bayer_size(c, w, h)) return 0;
  clear_frame_stats(c);
  const bool sse2 = use_sse2(c, d, frame_ptrs{{src, nullptr, nullptr}, 1, dst});
  const uint8_t r = (sse2 ? d.sse2 : d.p3)(c, src, dst);
  postprocess_frame_stats(c, src, sse2);
  return r;
}

// Progressive input gathers no statistics here, so the driver's result is returned directly.
uint8_t prog_i420(const driver_pair<i420_driver>& d, ppl_context* c, const uint8_t* src,
                  uint8_t* dst, uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  PPL_REFUSE_NULL(c, src, dst);
  if (!pair_size(c, iw, ih, ow, oh)) return 0;
  uint8_t* u = dst + c->out_pixels;
  const bool sse2 = use_sse2(c, d, frame_ptrs{{src, nullptr, nullptr}, 1, dst});
  return (sse2 ? d.sse2 : d.p3)(c, src, dst, u);
}

uint8_t prog_packed(const driver_pair<packed_driver>& d, ppl_context* c, const uint8_t* src,
                    uint8_t* dst, uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  PPL_REFUSE_NULL(c, src, dst);
  if (!pair_size(c, iw, ih, ow, oh)) return 0;
  const bool sse2 = use_sse2(c, d, frame_ptrs{{src, nullptr, nullptr}, 1, dst});
  return (sse2 ? d.sse2 : d.p3)(c, src, dst);
}

uint8_t intl_packed(const driver_pair<intl_driver>& d, bool motion, ppl_context* c,
                    const uint8_t* prev, const uint8_t* even, const uint8_t* odd, uint8_t* dst,
                    uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  if (intl_null_refused(c, motion, prev, even, odd, dst)) return 0;
  if (!pair_size(c, iw, ih, ow, oh)) return 0;
  // All three fields and dst must be 16-byte aligned; one that is not sends the whole frame to the
  // 8-pixel driver. This includes prev where the motion test is not run.
  const bool sse2 = use_sse2(c, d, frame_ptrs{{prev, even, odd}, 3, dst});
  return (sse2 ? d.sse2 : d.p3)(c, prev, even, odd, dst);
}

uint8_t intl_i420(const driver_pair<intl_i420_driver>& d, bool motion, ppl_context* c,
                  const uint8_t* prev, const uint8_t* even, const uint8_t* odd, uint8_t* dst,
                  uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  if (intl_null_refused(c, motion, prev, even, odd, dst)) return 0;
  if (!pair_size(c, iw, ih, ow, oh)) return 0;
  uint8_t* u = dst + c->out_pixels;
  const bool sse2 = use_sse2(c, d, frame_ptrs{{prev, even, odd}, 3, dst});
  return (sse2 ? d.sse2 : d.p3)(c, prev, even, odd, dst, u);
}

}  // namespace

// One name selects the table entry and, through its ending, the null rule, so the two cannot
// disagree. kind must suit the entry's driver type, or the call does not compile.
#define PPL_INTL_FORWARD(name, kind) \
  uint8_t ppl_process_##name(PPL_INTL_ARGS) { \
    return kind(ppl_drivers.name, runs_motion_test(#name), ctx, prev_field, even_field, \
                odd_field, dst, in_width, in_height, out_width, out_height); \
  }
// These eight are declared inside the namespace; the entries further down have C linkage.
PPL_INTL_FORWARD(intlyuyvtoyuyv_no_motion, intl_packed)
PPL_INTL_FORWARD(intluyvytouyvy_no_motion, intl_packed)
PPL_INTL_FORWARD(intluyvytoyuyv, intl_packed)
PPL_INTL_FORWARD(intluyvytoyuyv_no_motion, intl_packed)
PPL_INTL_FORWARD(intlyuyvtorgb24_no_motion, intl_packed)
PPL_INTL_FORWARD(intluyvytorgb24_no_motion, intl_packed)
PPL_INTL_FORWARD(intlyuyvtoi420_no_motion, intl_i420)
PPL_INTL_FORWARD(intluyvytoi420_no_motion, intl_i420)

}  // namespace orvelin

using namespace orvelin;

#define PPL_PROG_FORWARD(name, kind) \
  uint8_t ppl_process_##name(PPL_PROG_ARGS) { \
    return kind(ppl_drivers.name, ctx, src, dst, in_width, in_height, out_width, out_height); \
  }

extern "C" {

// The only Bayer entry with planar output, so its helper names the table entry itself instead of
// taking it as a parameter.
uint8_t ppl_process_blrtoi420(PPL_BAYER_ARGS) { return bayer_i420(ctx, src, dst, width, height); }
uint8_t ppl_process_blrtoyuyv(PPL_BAYER_ARGS) {
  return bayer_packed(ppl_drivers.blrtoyuyv, ctx, src, dst, width, height);
}
uint8_t ppl_process_blrtouyvy(PPL_BAYER_ARGS) {
  return bayer_packed(ppl_drivers.blrtouyvy, ctx, src, dst, width, height);
}
uint8_t ppl_process_blrtorgb24(PPL_BAYER_ARGS) {
  return bayer_packed(ppl_drivers.blrtorgb24, ctx, src, dst, width, height);
}
uint8_t ppl_process_blrtorgb32(PPL_BAYER_ARGS) {
  return bayer_packed(ppl_drivers.blrtorgb32, ctx, src, dst, width, height);
}
PPL_PROG_FORWARD(yuyvtoi420, prog_i420)
PPL_PROG_FORWARD(uyvytoi420, prog_i420)
PPL_PROG_FORWARD(yuyvyyyytoi420, prog_i420)
PPL_PROG_FORWARD(uyvyyyyytoi420, prog_i420)
PPL_PROG_FORWARD(yuyvtorgb24, prog_packed)
PPL_PROG_FORWARD(uyvytorgb24, prog_packed)
PPL_PROG_FORWARD(rgb24torgb32, prog_packed)
PPL_INTL_FORWARD(intlyuyvtoyuyv, intl_packed)
PPL_INTL_FORWARD(intluyvytouyvy, intl_packed)
PPL_INTL_FORWARD(intlyuyvtoi420, intl_i420)
PPL_INTL_FORWARD(intluyvytoi420, intl_i420)
PPL_INTL_FORWARD(intlyuyvtorgb24, intl_packed)
PPL_INTL_FORWARD(intluyvytorgb24, intl_packed)

}  // extern "C"
