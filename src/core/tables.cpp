// The correction tables: gamma, contrast and dekneel.
#include <cstring>

#include "core/core.h"

namespace orvelin {

#include "core/gamma_tables.inc"

// Fills the table along straight segments through (0, 0), (x, y), (255 - x, 255 - y) and (255,
// 255). With x = 64 and y = 32, entry 32 falls on the first segment and becomes 16, while entry
// 128 falls on the middle one and stays 128.
void build_contrast_curve(uint8_t table[256], uint32_t x, uint32_t y) {
  // Points in 1/16 of a level. Arithmetic wraps at 32 bits for extreme y, as the curve's
  // definition allows; unsigned operations keep that wrap defined.
  struct pt {
    int32_t x, y;
  };
  auto wrap = [](uint32_t v) { return static_cast<int32_t>(v); };
  const int32_t xs = wrap(16u * x), ys = wrap(16u * y);
  const pt p0{0, 0}, p1{xs, ys}, p2{wrap(16u * (255u - x)), wrap(16u * (255u - y))},
      p3{16 * 255, 16 * 255};
  for (int k = 0; k < 256; ++k) {
    const int32_t t = 16 * k;
    pt a, b;
    // With x = 0 the first segment would have no width and divide by zero at t = 0, so a single
    // line from y to 255 - y covers the whole range.
    if (x == 0) {
      a = {0, ys};
      b = {16 * 255, wrap(16u * (255u - y))};
    } else if (t <= p1.x) {
      a = p0, b = p1;
    } else if (t <= p2.x) {
      a = p1, b = p2;
    } else {
      // For x from 128 to 255, p2 lies left of p1: the middle segment is never chosen and this one
      // takes every t past p1.x.
      a = p2, b = p3;
    }
    // The slope carries 12 fraction bits: a rise of 512 over 1024 gives 2048, and at t = 512 the
    // product shifted by 12 is 256, which is level 16.
    const int32_t slope =
        wrap((static_cast<uint32_t>(b.y) - static_cast<uint32_t>(a.y)) * 4096u) / (b.x - a.x);
    const int32_t prod = wrap(static_cast<uint32_t>(t - a.x) * static_cast<uint32_t>(slope));
    const int32_t value = wrap(static_cast<uint32_t>(prod >> 12) + static_cast<uint32_t>(a.y));
    table[k] = static_cast<uint8_t>(value >> 4);
  }
}

// Contrast comes first and its result indexes gamma. Both composed tables depend on it, so the
// contrast and gamma loaders call this after each copy.
void compose_contrast_gamma(ppl_context* c) {
  for (int i = 0; i < 256; ++i) {
    c->rgb_contrast_gamma_table[i] = c->rgb_gamma_table[c->contrast_table[i]];
    c->yuv_contrast_gamma_table[i] = c->yuv_gamma_table[c->contrast_table[i]];
  }
}

}  // namespace orvelin

using namespace orvelin;

extern "C" {

PPL_GETTER(uint8_t*, ppl_r_dekneel_table, r_dekneel_table)
PPL_GETTER(uint8_t*, ppl_g_dekneel_table, g_dekneel_table)
PPL_GETTER(uint8_t*, ppl_b_dekneel_table, b_dekneel_table)
// The dekneel loaders report 0 although they always copy.
uint8_t ppl_copy_r_dekneel_table(ppl_context* c, const uint8_t* src) {
  PPL_REFUSE_NULL(c, src);
  std::memcpy(c->r_dekneel_table, src, 256);
  return 0;
}
uint8_t ppl_copy_g_dekneel_table(ppl_context* c, const uint8_t* src) {
  PPL_REFUSE_NULL(c, src);
  std::memcpy(c->g_dekneel_table, src, 256);
  return 0;
}
uint8_t ppl_copy_b_dekneel_table(ppl_context* c, const uint8_t* src) {
  PPL_REFUSE_NULL(c, src);
  std::memcpy(c->b_dekneel_table, src, 256);
  return 0;
}
void ppl_reset_rgb_dekneel_table(ppl_context* c) {
  PPL_REFUSE_NULL_VOID(c);
  for (int i = 0; i < 256; ++i)
    c->r_dekneel_table[i] = c->g_dekneel_table[i] = c->b_dekneel_table[i] =
        static_cast<uint8_t>(i);
}

PPL_GETTER(uint8_t*, ppl_contrast_table, contrast_table)
PPL_GETTER(uint8_t*, ppl_yuv_contrast_gamma_table, yuv_contrast_gamma_table)
PPL_GETTER(uint8_t*, ppl_rgb_contrast_gamma_table, rgb_contrast_gamma_table)
uint8_t ppl_copy_contrast_table(ppl_context* c, const uint8_t* src) {
  PPL_REFUSE_NULL(c, src);
  std::memcpy(c->contrast_table, src, 256);
  compose_contrast_gamma(c);
  return 1;
}

PPL_GETTER(uint8_t*, ppl_yuv_gamma_table, yuv_gamma_table)
PPL_GETTER(uint8_t*, ppl_rgb_gamma_table, rgb_gamma_table)

int32_t ppl_nf20_12_gamma(ppl_context* c, int32_t* step_out, int32_t* min_out,
                          int32_t* max_out) {
  // Each output pointer may be null. The limits are those of the step ppl_set_gamma takes, whereas
  // the return value is the stored exponent, 0 after a direct table load.
  PPL_REFUSE_NULL(c);
  if (step_out) *step_out = 1;
  if (min_out) *min_out = -32;
  if (max_out) *max_out = 32;
  return c->gamma_nf20_12;
}

uint8_t ppl_copy_yuv_gamma_table(ppl_context* c, const uint8_t* src) {
  PPL_REFUSE_NULL(c, src);
  std::memcpy(c->yuv_gamma_table, src, 256);
  compose_contrast_gamma(c);
  c->gamma_nf20_12 = 0;
  return 1;
}

uint8_t ppl_copy_rgb_gamma_table(ppl_context* c, const uint8_t* src) {
  PPL_REFUSE_NULL(c, src);
  std::memcpy(c->rgb_gamma_table, src, 256);
  compose_contrast_gamma(c);
  c->gamma_nf20_12 = 0;
  return 1;
}

uint8_t ppl_set_gamma(ppl_context* c, int32_t g) {
  PPL_REFUSE_NULL(c);
  // Steps -32 to 32 select rows 0 to 64; others are refused before anything is stored.
  if (g < -32 || g > 32) return 0;
  ppl_copy_yuv_gamma_table(c, yuv_gamma_tables[g + 32]);
  ppl_copy_rgb_gamma_table(c, rgb_gamma_tables[g + 32]);
  // Must follow both copies, because each of them zeroes gamma_nf20_12.
  c->gamma_nf20_12 = gamma_exponents[g + 32];
  return 1;
}

void ppl_reset_gamma(ppl_context* c) { ppl_set_gamma(c, 0); }

}  // extern "C"
