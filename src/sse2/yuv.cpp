// YUV-input and interlaced converters, 16-pixel path: not built yet.
#include "core/drivers.h"
#include "sse2/path.h"

namespace orvelin {

uint8_t yuyvtoi420_sse2(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool yuyvtoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t uyvytoi420_sse2(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool uyvytoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t yuyvyyyytoi420_sse2(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool yuyvyyyytoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t uyvyyyyytoi420_sse2(ppl_context* ctx, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool uyvyyyyytoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t yuyvtorgb24_sse2(ppl_context* ctx, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool yuyvtorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t uyvytorgb24_sse2(ppl_context* ctx, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool uyvytorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t rgb24torgb32_sse2(ppl_context* ctx, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool rgb24torgb32_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intlyuyvtoyuyv_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intlyuyvtoyuyv_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intlyuyvtoyuyv_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intlyuyvtoyuyv_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytouyvy_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytouyvy_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytouyvy_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytouyvy_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytoyuyv_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytoyuyv_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytoyuyv_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytoyuyv_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intlyuyvtorgb24_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intlyuyvtorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intlyuyvtorgb24_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intlyuyvtorgb24_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytorgb24_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytorgb24_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytorgb24_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytorgb24_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intlyuyvtoi420_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intlyuyvtoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intlyuyvtoi420_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intlyuyvtoi420_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytoi420_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytoi420_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}
uint8_t intluyvytoi420_no_motion_sse2(ppl_context* ctx, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) { return unbuilt_driver<Sse2>(ctx); }
bool intluyvytoi420_no_motion_sse2_eligible(const ppl_context* ctx, const frame_ptrs& p) {
  return sse2_base_eligible(ctx, p);
}

}  // namespace orvelin
