// Bayer to RGB24 and RGB32, 8-pixel path: not built yet.
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

uint8_t blrtorgb24_p3(ppl_context* ctx, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t blrtorgb32_p3(ppl_context* ctx, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }

}  // namespace orvelin
