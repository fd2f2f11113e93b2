// YUV-input and interlaced converters, 8-pixel path: not built yet.
#include "core/drivers.h"
#include "p3/path.h"

namespace orvelin {

uint8_t yuyvtoi420_p3(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t uyvytoi420_p3(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t yuyvyyyytoi420_p3(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t uyvyyyyytoi420_p3(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t yuyvtorgb24_p3(ppl_context* ctx, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t uyvytorgb24_p3(ppl_context* ctx, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t rgb24torgb32_p3(ppl_context* ctx, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intlyuyvtoyuyv_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intlyuyvtoyuyv_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytouyvy_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytouyvy_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytoyuyv_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytoyuyv_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intlyuyvtorgb24_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intlyuyvtorgb24_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytorgb24_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytorgb24_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intlyuyvtoi420_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intlyuyvtoi420_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytoi420_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }
uint8_t intluyvytoi420_no_motion_p3(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<P3>(ctx); }

}  // namespace orvelin
