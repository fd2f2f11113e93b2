// Bayer to RGB24 and RGB32, 16-pixel path: not built yet.
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

uint8_t blrtorgb24_sse2(ppl_context* ctx, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool blrtorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t blrtorgb32_sse2(ppl_context* ctx, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool blrtorgb32_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}

}  // namespace orvelin
